#ifndef MAYA_MTYPEID_H
#define MAYA_MTYPEID_H

#include <maya/MStatus.h>

class MTypeId
{
public:
    MTypeId() = default;
    MTypeId(unsigned int id) : id_(id) {}
    MTypeId(unsigned int prefix, unsigned int id) : id_((prefix << 8) | (id & 0xffu)) {}
    unsigned int id(MStatus* status = nullptr) const
    {
        if (status) *status = MS::kSuccess;
        return id_;
    }
    bool operator==(const MTypeId& other) const { return id_ == other.id_; }
    bool operator!=(const MTypeId& other) const { return id_ != other.id_; }

private:
    unsigned int id_ = 0;
};

#endif
