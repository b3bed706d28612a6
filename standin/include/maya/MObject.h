#ifndef MAYA_MOBJECT_H
#define MAYA_MOBJECT_H

#include <maya/MFn.h>
#include <maya/MStatus.h>

#include <memory>

namespace standin {
class ObjectImpl;
struct Access;
} // namespace standin

// A handle to something the host owns: a node, an attribute, a data object.
class MObject
{
public:
    MObject();
    MObject(const MObject& other);
    ~MObject();
    MObject& operator=(const MObject& other);

    bool isNull() const;
    MFn::Type apiType() const;
    const char* apiTypeStr() const;
    bool hasFn(MFn::Type type) const;
    bool operator==(const MObject& other) const { return impl_ == other.impl_; }
    bool operator!=(const MObject& other) const { return impl_ != other.impl_; }

    static MObject kNullObj;

private:
    friend struct standin::Access;
    std::shared_ptr<standin::ObjectImpl> impl_;
};

#endif
