#ifndef MAYA_MFNPOINTARRAYDATA_H
#define MAYA_MFNPOINTARRAYDATA_H

#include <maya/MFnData.h>
#include <maya/MPointArray.h>

class MFnPointArrayData : public MFnData
{
public:
    MFnPointArrayData() = default;
    MFnPointArrayData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kPointArrayData; }
    MObject create(const MPointArray& values, MStatus* status = nullptr);
    MObject create(MStatus* status = nullptr) { return create(MPointArray(), status); }
    // Shares the data's storage.
    MPointArray array(MStatus* ReturnStatus = NULL);
    unsigned int length(MStatus* status = nullptr) const;
    MStatus set(const MPointArray& values);
    MStatus copyTo(MPointArray& values) const;
};

#endif
