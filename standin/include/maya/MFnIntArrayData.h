#ifndef MAYA_MFNINTARRAYDATA_H
#define MAYA_MFNINTARRAYDATA_H

#include <maya/MFnData.h>
#include <maya/MIntArray.h>

class MFnIntArrayData : public MFnData
{
public:
    MFnIntArrayData() = default;
    MFnIntArrayData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kIntArrayData; }
    MObject create(const MIntArray& values, MStatus* status = nullptr);
    MObject create(MStatus* status = nullptr) { return create(MIntArray(), status); }
    // Shares the data's storage.
    MIntArray array(MStatus* ReturnStatus = NULL);
    unsigned int length(MStatus* status = nullptr) const;
    MStatus set(const MIntArray& values);
    MStatus copyTo(MIntArray& values) const;
};

#endif
