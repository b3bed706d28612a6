#ifndef MAYA_MDATAHANDLE_H
#define MAYA_MDATAHANDLE_H

#include <maya/MDistance.h>
#include <maya/MFloatVector.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

namespace standin {
class Node;
class Attribute;
struct Access;
} // namespace standin

// Reads and writes one value of a node (an attribute, or one element of an array attribute).
class MDataHandle
{
public:
    MDataHandle() = default;

    bool isNumeric() const;
    MFnData::Type type() const;
    MFnNumericData::Type numericType() const;

    bool& asBool() const;
    char& asChar() const;
    short& asShort() const;
    int& asLong() const;
    int& asInt() const;
    float& asFloat() const;
    double& asDouble() const;
    MDistance asDistance() const;
    MTime asTime() const;
    float3& asFloat3() const;
    double3& asDouble3() const;
    MFloatVector& asFloatVector() const;
    MVector& asVector() const;
    MMatrix& asMatrix() const;
    MString& asString() const;
    MObject data();

    void set(bool value);
    void set(char value);
    void set(short value);
    void set(int value);
    void set(float value);
    void set(double value);
    void set(const MDistance& value);
    void set(const MTime& value);
    void set(float a, float b, float c);
    void set(double a, double b, double c);
    void set(const MFloatVector& value);
    void set(const MVector& value);
    void set(const MString& value);
    MStatus set(const MObject& data);
    void setString(const MString& value) { set(value); }
    MStatus setMObject(const MObject& data) { return set(data); }
    void setClean();

private:
    friend struct standin::Access;
    MDataHandle(standin::Node* node, const standin::Attribute* attr, int index)
        : node_(node), attr_(attr), index_(index)
    {}
    standin::Node* node_ = nullptr;
    const standin::Attribute* attr_ = nullptr;
    int index_ = -1;
    // asFloat3 and the other reference getters hand out these.
    mutable float f3_[3] = {0, 0, 0};
    mutable double d3_[3] = {0, 0, 0};
    mutable MFloatVector fv_;
    mutable MVector v_;
    mutable MString s_;
    mutable MMatrix m_;
    mutable bool b_ = false;
    mutable char c_ = 0;
    mutable short sh_ = 0;
    mutable int i_ = 0;
    mutable float f_ = 0;
    mutable double d_ = 0;
};

#endif
