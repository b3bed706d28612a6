#ifndef MAYA_MFLOATVECTOR_H
#define MAYA_MFLOATVECTOR_H

#include <maya/MVector.h>

#include <cmath>

class MFloatVector
{
public:
    MFloatVector() = default;
    MFloatVector(float xx, float yy, float zz = 0.0f) : x(xx), y(yy), z(zz) {}
    MFloatVector(const MVector& v) : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z))
    {}
    float& operator[](unsigned int i) { return i == 0 ? x : i == 1 ? y : z; }
    float operator[](unsigned int i) const { return i == 0 ? x : i == 1 ? y : z; }
    MFloatVector operator+(const MFloatVector& o) const { return MFloatVector(x + o.x, y + o.y, z + o.z); }
    MFloatVector operator-(const MFloatVector& o) const { return MFloatVector(x - o.x, y - o.y, z - o.z); }
    MFloatVector operator*(float s) const { return MFloatVector(x * s, y * s, z * s); }
    bool operator==(const MFloatVector& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const MFloatVector& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

#endif
