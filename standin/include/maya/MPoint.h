#ifndef MAYA_MPOINT_H
#define MAYA_MPOINT_H

#include <maya/MVector.h>

#include <cmath>
#include <ostream>

class MPoint
{
public:
    MPoint() = default;
    MPoint(double xx, double yy, double zz = 0.0, double ww = 1.0) : x(xx), y(yy), z(zz), w(ww) {}
    MPoint(const MVector& v) : x(v.x), y(v.y), z(v.z) {}
    MPoint(const double d[4]) : x(d[0]), y(d[1]), z(d[2]), w(d[3]) {}

    double& operator[](unsigned int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    double operator[](unsigned int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

    MPoint operator+(const MVector& v) const { return MPoint(x + v.x, y + v.y, z + v.z, w); }
    MPoint operator-(const MVector& v) const { return MPoint(x - v.x, y - v.y, z - v.z, w); }
    MVector operator-(const MPoint& o) const { return MVector(x - o.x, y - o.y, z - o.z); }
    MPoint& operator+=(const MVector& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    MPoint& operator-=(const MVector& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    MPoint operator*(double s) const { return MPoint(x * s, y * s, z * s, w * s); }
    bool operator==(const MPoint& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const MPoint& o) const { return !(*this == o); }
    bool isEquivalent(const MPoint& o, double tolerance = 1.0e-10) const
    {
        return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance && std::fabs(z - o.z) <= tolerance &&
               std::fabs(w - o.w) <= tolerance;
    }
    MPoint& cartesianize()
    {
        if (w != 0.0 && w != 1.0) {
            x /= w;
            y /= w;
            z /= w;
            w = 1.0;
        }
        return *this;
    }
    double distanceTo(const MPoint& o) const { return (*this - o).length(); }
    MStatus get(double d[4]) const
    {
        d[0] = x, d[1] = y, d[2] = z, d[3] = w;
        return MS::kSuccess;
    }

    static const MPoint origin;

    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

/* Defined here because it reads the members of MPoint, which has to be complete first. */
inline MVector::MVector(const MPoint& p) : x(p.x), y(p.y), z(p.z) {}
std::ostream& operator<<(std::ostream& out, const MPoint& p);

#endif
