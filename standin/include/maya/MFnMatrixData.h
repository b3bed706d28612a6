#ifndef MAYA_MFNMATRIXDATA_H
#define MAYA_MFNMATRIXDATA_H

#include <maya/MFnData.h>
#include <maya/MMatrix.h>

class MFnMatrixData : public MFnData
{
public:
    MFnMatrixData() = default;
    MFnMatrixData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kMatrixData; }
    MObject create(const MMatrix& value, MStatus* status = nullptr);
    MObject create(MStatus* status = nullptr) { return create(MMatrix(), status); }
    const MMatrix& matrix(MStatus* status = nullptr) const;
    MStatus set(const MMatrix& value);
};

#endif
