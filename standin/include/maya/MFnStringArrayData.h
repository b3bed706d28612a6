#ifndef MAYA_MFNSTRINGARRAYDATA_H
#define MAYA_MFNSTRINGARRAYDATA_H

#include <maya/MFnData.h>
#include <maya/MStringArray.h>

class MFnStringArrayData : public MFnData
{
public:
    MFnStringArrayData() = default;
    MFnStringArrayData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kStringArrayData; }
    MObject create(const MStringArray& values, MStatus* status = nullptr);
    MObject create(MStatus* status = nullptr) { return create(MStringArray(), status); }
    MStringArray array(MStatus* ReturnStatus = NULL);
    unsigned int length(MStatus* status = nullptr) const;
    MStatus set(const MStringArray& values);
    MStatus copyTo(MStringArray& values) const;
};

#endif
