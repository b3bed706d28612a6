#ifndef MAYA_MTIME_H
#define MAYA_MTIME_H

#include <maya/MStatus.h>

#include <ostream>

class MTime
{
public:
    // As 2013 to 2016 number them: the 23.976, 29.97 and 59.94 fps units arrive only in 2022.
    enum Unit
    {
        kInvalid,
        kHours,
        kMinutes,
        kSeconds,
        kMilliseconds,
        kGames,     // 15 fps
        kFilm,      // 24 fps
        kPALFrame,  // 25 fps
        kNTSCFrame, // 30 fps
        kShowScan,  // 48 fps
        kPALField,  // 50 fps
        kNTSCField, // 60 fps
        k2FPS,
        k3FPS,
        k4FPS,
        k5FPS,
        k6FPS,
        k8FPS,
        k10FPS,
        k12FPS,
        k16FPS,
        k20FPS,
        k40FPS,
        k75FPS,
        k80FPS,
        k100FPS,
        k120FPS,
        k125FPS,
        k150FPS,
        k200FPS,
        k240FPS,
        k250FPS,
        k300FPS,
        k375FPS,
        k400FPS,
        k500FPS,
        k600FPS,
        k750FPS,
        k1200FPS,
        k1500FPS,
        k2000FPS,
        k3000FPS,
        k6000FPS,
        kUserDef,
        kLast
    };

    MTime() = default;
    MTime(const MTime& other) = default;
    MTime& operator=(const MTime& other) = default;
    // The default unit is film (24 fps), not the user-interface unit.
    MTime(double time_val, Unit unit = kFilm);

    double value() const { return value_; }
    Unit unit() const { return unit_; }
    double as(Unit unit) const;
    double asUnits(Unit unit) const { return as(unit); }
    MStatus setValue(double value);
    // Maya does not say whether this converts the value or only relabels it; the stand-in
    // converts: the moment stays, only how it is expressed changes.
    MStatus setUnit(Unit unit);

    static Unit uiUnit();
    static MStatus setUIUnit(Unit unit);

    MTime operator+(const MTime& o) const;
    MTime operator-(const MTime& o) const;
    MTime operator*(double s) const { return MTime(value_ * s, unit_); }
    MTime operator/(double s) const { return MTime(value_ / s, unit_); }
    MTime& operator+=(const MTime& o);
    MTime& operator-=(const MTime& o);
    bool operator==(const MTime& o) const;
    bool operator!=(const MTime& o) const { return !(*this == o); }
    bool operator<(const MTime& o) const;
    bool operator>(const MTime& o) const { return o < *this; }
    bool operator<=(const MTime& o) const { return !(o < *this); }
    bool operator>=(const MTime& o) const { return !(*this < o); }

private:
    double seconds() const;
    double value_ = 0.0;
    Unit unit_ = kFilm;
};

std::ostream& operator<<(std::ostream& out, const MTime& t);

#endif
