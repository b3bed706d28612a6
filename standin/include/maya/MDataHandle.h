/*
 * Refers to one value by node, attribute and element index, and reads or writes it as the type the
 * caller asks for. Scalar getters return by value, while the array, vector, string and matrix
 * getters return references to caches inside the handle. The caches are mutable because those
 * getters are const.
 */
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
#include <maya/MVector.h>

namespace standin {
class Node;
class Attribute;
}

// C arrays cannot be returned by value, which is why asFloat3 and asDouble3 return references.
typedef float float2[2];
typedef float float3[3];
typedef double double2[2];
typedef double double3[3];

// Reads and writes one value of a node (an attribute, or one element of an array attribute).
class MDataHandle {
public:
  MDataHandle() = default;
  MDataHandle(standin::Node* node, const standin::Attribute* attr, int index) : node_(node), attr_(attr), index_(index) {}

  bool isNumeric() const;
  MFnData::Type type() const;
  MFnNumericData::Type numericType() const;

  bool asBool() const;
  char asChar() const;
  short asShort() const;
  int asInt() const;
  int asLong() const { return asInt(); }
  float asFloat() const;
  double asDouble() const;
  const MDistance asDistance() const;
  const MTime asTime() const;
  // The reference lives only as long as this handle, so copy the value out before the handle goes
  // away, above all when the handle is a temporary.
  float3& asFloat3() const;
  double3& asDouble3() const;
  MFloatVector& asFloatVector() const;
  MVector& asVector() const;
  MString& asString() const;
  MObject data() const;
  const MMatrix& asMatrix() const;

  // The argument's type picks the overload: set(1) writes an int, set(1.0f) a float and set(1.0) a
  // double.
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

  // False for a default-constructed handle, which refers to no node.
  bool standinValid() const { return node_ != nullptr; }

private:
  // Neither the node nor the attribute is owned; both have to outlive the handle.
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
};

#endif
