#ifndef MAYA_MDRAWDATA_H
#define MAYA_MDRAWDATA_H

namespace standin {
struct Access;
}

class MDrawData
{
public:
    MDrawData() = default;
    MDrawData(const MDrawData& other) = default;
    ~MDrawData() = default;
    void* geometry() { return geometry_; }

protected:
    MDrawData& operator=(const MDrawData& other) = default;

private:
    friend struct standin::Access;
    friend class MDrawRequest;
    void* geometry_ = nullptr;
};

#endif
