#ifndef MAYA_MFNDOUBLEARRAYDATA_H
#define MAYA_MFNDOUBLEARRAYDATA_H

#include <maya/MFnData.h>
#include <maya/MDoubleArray.h>

class MFnDoubleArrayData : public MFnData
{
public:
    MFnDoubleArrayData() = default;
    MFnDoubleArrayData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kDoubleArrayData; }
    MObject create(const MDoubleArray& values, MStatus* status = nullptr);
    MObject create(MStatus* status = nullptr) { return create(MDoubleArray(), status); }
    // Shares the data's storage.
    MDoubleArray array(MStatus* ReturnStatus = NULL);
    unsigned int length(MStatus* status = nullptr) const;
    MStatus set(const MDoubleArray& values);
    MStatus copyTo(MDoubleArray& values) const;
};

#endif
