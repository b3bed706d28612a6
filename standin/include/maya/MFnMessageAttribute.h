#ifndef MAYA_MFNMESSAGEATTRIBUTE_H
#define MAYA_MFNMESSAGEATTRIBUTE_H

#include <maya/MFnAttribute.h>

class MFnMessageAttribute : public MFnAttribute
{
public:
    MFnMessageAttribute() = default;
    MFn::Type type() const override { return MFn::kMessageAttribute; }
    MObject create(const MString& fullName, const MString& briefName, MStatus* status = nullptr);
};

#endif
