#ifndef MAYA_MFNVECTORARRAYDATA_H
#define MAYA_MFNVECTORARRAYDATA_H

#include <maya/MFnData.h>
#include <maya/MVectorArray.h>

class MFnVectorArrayData : public MFnData
{
public:
    MFnVectorArrayData() = default;
    MFnVectorArrayData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kVectorArrayData; }
    MObject create(const MVectorArray& values, MStatus* status = nullptr);
    MObject create(MStatus* status = nullptr) { return create(MVectorArray(), status); }
    // Shares the data's storage.
    MVectorArray array(MStatus* ReturnStatus = NULL);
    unsigned int length(MStatus* status = nullptr) const;
    MStatus set(const MVectorArray& values);
    MStatus copyTo(MVectorArray& values) const;
};

#endif
