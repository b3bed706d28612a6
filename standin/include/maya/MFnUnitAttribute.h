#ifndef MAYA_MFNUNITATTRIBUTE_H
#define MAYA_MFNUNITATTRIBUTE_H

#include <maya/MDistance.h>
#include <maya/MFnAttribute.h>
#include <maya/MTime.h>

// Values are held in internal units: centimetres, radians and seconds.
class MFnUnitAttribute : public MFnAttribute
{
public:
    enum Type
    {
        kInvalid,
        kAngle,
        kDistance,
        kTime,
        kLast
    };

    MFnUnitAttribute() = default;
    MFnUnitAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kUnitAttribute; }

    MObject create(const MString& fullName, const MString& briefName, Type unitType, double defaultValue = 0.0,
                   MStatus* status = nullptr);
    MObject create(const MString& fullName, const MString& briefName, const MTime& defaultValue,
                   MStatus* status = nullptr);
    MObject create(const MString& fullName, const MString& briefName, const MDistance& defaultValue,
                   MStatus* status = nullptr);
    Type unitType(MStatus* status = nullptr) const;
    MStatus setDefault(double value);
    MStatus setDefault(const MTime& value);
    MStatus setDefault(const MDistance& value);
    MStatus getDefault(double& defaultValue);
    MStatus setMin(double value);
    MStatus setMax(double value);
    MStatus setSoftMin(double value);
    MStatus setSoftMax(double value);
};

#endif
