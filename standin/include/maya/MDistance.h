#ifndef MAYA_MDISTANCE_H
#define MAYA_MDISTANCE_H

#include <maya/MStatus.h>

class MDistance
{
public:
    enum Unit
    {
        kInvalid,
        kInches,
        kFeet,
        kYards,
        kMiles,
        kMillimeters,
        kCentimeters,
        kKilometers,
        kMeters,
        kLast
    };

    MDistance() = default;
    MDistance(double value, Unit unit = kCentimeters) : value_(value), unit_(unit) {}

    double value() const { return value_; }
    Unit unit() const { return unit_; }
    MStatus setValue(double value)
    {
        value_ = value;
        return MS::kSuccess;
    }
    MStatus setUnit(Unit unit);
    double as(Unit unit, MStatus* status = nullptr) const;
    double asInches() const { return as(kInches); }
    double asFeet() const { return as(kFeet); }
    double asYards() const { return as(kYards); }
    double asMiles() const { return as(kMiles); }
    double asMillimeters() const { return as(kMillimeters); }
    double asCentimeters() const { return as(kCentimeters); }
    double asKilometers() const { return as(kKilometers); }
    double asMeters() const { return as(kMeters); }

    static Unit uiUnit();
    static MStatus setUIUnit(Unit unit);
    static Unit internalUnit() { return kCentimeters; }
    static double uiToInternal(double value);
    static double internalToUI(double value);

private:
    double value_ = 0.0;
    Unit unit_ = kCentimeters;
};

#endif
