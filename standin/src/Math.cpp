#include <maya/MAnimControl.h>
#include <maya/MDistance.h>
#include <maya/MPoint.h>
#include <maya/MTime.h>
#include <maya/MVector.h>

#include <SprinxTestHost.h>

#include <cmath>

const MVector MVector::zero(0.0, 0.0, 0.0);
const MVector MVector::one(1.0, 1.0, 1.0);
const MVector MVector::xAxis(1.0, 0.0, 0.0);
const MVector MVector::yAxis(0.0, 1.0, 0.0);
const MVector MVector::zAxis(0.0, 0.0, 1.0);
const MPoint MPoint::origin(0.0, 0.0, 0.0, 1.0);

std::ostream& operator<<(std::ostream& out, const MVector& v)
{
    return out << "[" << v.x << ", " << v.y << ", " << v.z << "]";
}
std::ostream& operator<<(std::ostream& out, const MPoint& p)
{
    return out << "[" << p.x << ", " << p.y << ", " << p.z << ", " << p.w << "]";
}

// ---- MTime

namespace {
MTime::Unit gTimeUiUnit = MTime::kFilm;
// setUIUnit stores only units with a positive factor, so internalToUI can divide by the factor of
// this one without a check.
MDistance::Unit gDistanceUiUnit = MDistance::kCentimeters;
} // namespace

namespace {
// 0 for kInvalid, kUserDef and kLast.
double unitsPerSecond(MTime::Unit unit)
{
    // The numbers are counts per second, so units longer than a second are fractions: one hour is
    // 1 / (1/3600) = 3600 seconds.
    switch (unit) {
    case MTime::kHours: return 1.0 / 3600.0;
    case MTime::kMinutes: return 1.0 / 60.0;
    case MTime::kSeconds: return 1.0;
    case MTime::kMilliseconds: return 1000.0;
    case MTime::kGames: return 15.0;
    case MTime::kFilm: return 24.0;
    case MTime::kPALFrame: return 25.0;
    case MTime::kNTSCFrame: return 30.0;
    case MTime::kShowScan: return 48.0;
    case MTime::kPALField: return 50.0;
    case MTime::kNTSCField: return 60.0;
    case MTime::k2FPS: return 2.0;
    case MTime::k3FPS: return 3.0;
    case MTime::k4FPS: return 4.0;
    case MTime::k5FPS: return 5.0;
    case MTime::k6FPS: return 6.0;
    case MTime::k8FPS: return 8.0;
    case MTime::k10FPS: return 10.0;
    case MTime::k12FPS: return 12.0;
    case MTime::k16FPS: return 16.0;
    case MTime::k20FPS: return 20.0;
    case MTime::k40FPS: return 40.0;
    case MTime::k75FPS: return 75.0;
    case MTime::k80FPS: return 80.0;
    case MTime::k100FPS: return 100.0;
    case MTime::k120FPS: return 120.0;
    case MTime::k125FPS: return 125.0;
    case MTime::k150FPS: return 150.0;
    case MTime::k200FPS: return 200.0;
    case MTime::k240FPS: return 240.0;
    case MTime::k250FPS: return 250.0;
    case MTime::k300FPS: return 300.0;
    case MTime::k375FPS: return 375.0;
    case MTime::k400FPS: return 400.0;
    case MTime::k500FPS: return 500.0;
    case MTime::k600FPS: return 600.0;
    case MTime::k750FPS: return 750.0;
    case MTime::k1200FPS: return 1200.0;
    case MTime::k1500FPS: return 1500.0;
    case MTime::k2000FPS: return 2000.0;
    case MTime::k3000FPS: return 3000.0;
    case MTime::k6000FPS: return 6000.0;
    default: return 0.0;
    }
}
} // namespace

MTime::MTime(double value, Unit unit) : value_(value), unit_(unit) {}

double MTime::seconds() const
{
    double u = unitsPerSecond(unit_);
    // 48 in kFilm gives 48 / 24 = 2 seconds. A unit without a rate gives 0 rather than a division
    // by zero.
    return u > 0 ? value_ / u : 0.0;
}

// 48 in kFilm is 2 seconds, hence 60 in kNTSCFrame. An unconvertible target gives 0, with no error
// reported.
double MTime::as(Unit unit) const { return seconds() * unitsPerSecond(unit); }

MStatus MTime::setValue(double value)
{
    value_ = value;
    return MS::kSuccess;
}

MStatus MTime::setUnit(Unit unit)
{
    if (unitsPerSecond(unit) <= 0) return MS::kInvalidParameter;
    // The moment stays the same and the number changes: 24 in kFilm becomes 1 in kSeconds. This
    // must come before unit_ is replaced, because as() still reads the old unit.
    value_ = as(unit);
    unit_ = unit;
    return MS::kSuccess;
}

MTime::Unit MTime::uiUnit() { return gTimeUiUnit; }
MStatus MTime::setUIUnit(Unit unit)
{
    if (unitsPerSecond(unit) <= 0) return MS::kInvalidParameter;
    gTimeUiUnit = unit;
    return MS::kSuccess;
}

// The result keeps the unit of the left operand: 1 in kSeconds plus 12 in kFilm is 1.5 in
// kSeconds.
MTime MTime::operator+(const MTime& o) const { return MTime(value_ + o.as(unit_), unit_); }
MTime MTime::operator-(const MTime& o) const { return MTime(value_ - o.as(unit_), unit_); }
MTime& MTime::operator+=(const MTime& o) { return *this = *this + o; }
MTime& MTime::operator-=(const MTime& o) { return *this = *this - o; }
// Compared in the host's ticks (6000 a second), as the host keeps time.
bool MTime::operator==(const MTime& o) const { return std::llround(as(k6000FPS)) == std::llround(o.as(k6000FPS)); }
// Rounds exactly as operator== does, so two times within one tick are equal and neither is less.
// One kFilm frame is 250 ticks.
bool MTime::operator<(const MTime& o) const { return std::llround(as(k6000FPS)) < std::llround(o.as(k6000FPS)); }

std::ostream& operator<<(std::ostream& out, const MTime& t) { return out << t.value(); }

// ---- MDistance

namespace {
// 0 for kInvalid and kLast.
double centimetresPer(MDistance::Unit unit)
{
    // Each factor is the size of one unit, the inverse of the time table, so conversion multiplies
    // by the source factor and divides by the target's.
    switch (unit) {
    case MDistance::kInches: return 2.54;
    case MDistance::kFeet: return 30.48;
    case MDistance::kYards: return 91.44;
    case MDistance::kMiles: return 160934.4;
    case MDistance::kMillimeters: return 0.1;
    case MDistance::kCentimeters: return 1.0;
    case MDistance::kKilometers: return 100000.0;
    case MDistance::kMeters: return 100.0;
    default: return 0.0;
    }
}
} // namespace

MStatus MDistance::setUnit(Unit unit)
{
    if (centimetresPer(unit) <= 0) return MS::kInvalidParameter;
    // Unlike MTime::setUnit, this keeps the number and changes the length it stands for: 2 in
    // kInches becomes 2 in kMeters.
    unit_ = unit;
    return MS::kSuccess;
}

double MDistance::as(Unit unit, MStatus* status) const
{
    double to = centimetresPer(unit);
    if (to <= 0) {
        if (status) *status = MS::kInvalidParameter;
        return 0.0;
    }
    if (status) *status = MS::kSuccess;
    // One foot in inches is 1 * 30.48 / 2.54 = 12.
    return value_ * centimetresPer(unit_) / to;
}

MDistance::Unit MDistance::uiUnit() { return gDistanceUiUnit; }
MStatus MDistance::setUIUnit(Unit unit)
{
    if (centimetresPer(unit) <= 0) return MS::kInvalidParameter;
    gDistanceUiUnit = unit;
    return MS::kSuccess;
}
// Internal values are centimetres: with kMeters as UI unit, 2 becomes 200, and internalToUI turns
// 200 back into 2.
double MDistance::uiToInternal(double value) { return value * centimetresPer(gDistanceUiUnit); }
double MDistance::internalToUI(double value) { return value / centimetresPer(gDistanceUiUnit); }

// Reset with the rest of the host.
void standinResetUnits()
{
    // Keep these equal to the initial values of the globals, so that a reset host starts like a
    // new one.
    gTimeUiUnit = MTime::kFilm;
    gDistanceUiUnit = MDistance::kCentimeters;
}

// ---- MAnimControl

MTime MAnimControl::currentTime() { return SprinxTestHost::time(); }
MStatus MAnimControl::setCurrentTime(const MTime& time)
{
    SprinxTestHost::moveTime(time, false);
    return MS::kSuccess;
}
MTime MAnimControl::minTime() { return SprinxTestHost::minTime(); }
MTime MAnimControl::maxTime() { return SprinxTestHost::maxTime(); }
MStatus MAnimControl::setMinTime(MTime time)
{
    // The host sets both ends together, so the end that should not move is read and handed back.
    SprinxTestHost::setTimeRange(time, SprinxTestHost::maxTime());
    return MS::kSuccess;
}
MStatus MAnimControl::setMaxTime(MTime time)
{
    SprinxTestHost::setTimeRange(SprinxTestHost::minTime(), time);
    return MS::kSuccess;
}
MStatus MAnimControl::setMinMaxTime(MTime min, MTime max)
{
    SprinxTestHost::setTimeRange(min, max);
    return MS::kSuccess;
}
MTime MAnimControl::animationStartTime() { return SprinxTestHost::minTime(); }
MTime MAnimControl::animationEndTime() { return SprinxTestHost::maxTime(); }
// The animation range and the playback range are one pair in the host, so this also changes what
// minTime returns.
MStatus MAnimControl::setAnimationStartTime(MTime time) { return setMinTime(time); }
MStatus MAnimControl::setAnimationEndTime(MTime time) { return setMaxTime(time); }
