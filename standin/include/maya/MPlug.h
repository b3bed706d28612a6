/*
 * Declares the address of a value on a node, together with the calls that walk arrays and
 * components, follow connections and read or write the value. A plug holds handles to the node and
 * the attribute plus two integers that narrow it to an element or a component. Copying a plug
 * therefore copies an address, not the value found there.
 */
#ifndef MAYA_MPLUG_H
#define MAYA_MPLUG_H

#include <maya/MDistance.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTime.h>

// Only declared here, because MPlugArray.h includes this header and needs the complete MPlug.
class MPlugArray;

// A node and an attribute, an element of an array attribute (logical index), or one
// component of a colour or point attribute (child).
class MPlug {
public:
  MPlug() = default;
  MPlug(const MObject& node, const MObject& attribute);

  bool isNull(MStatus* status = nullptr) const;
  MObject node(MStatus* status = nullptr) const;
  MObject attribute(MStatus* status = nullptr) const;
  // "node.shortName[index]"
  MString name(MStatus* status = nullptr) const;
  MString partialName(bool includeNodeName = false, bool includeNonMandatoryIndices = false,
                      bool includeInstancedIndices = false, bool useAlias = false, bool useFullAttributePath = false,
                      bool useLongNames = false, MStatus* status = nullptr) const;

  bool isArray(MStatus* status = nullptr) const;
  bool isElement(MStatus* status = nullptr) const;
  bool isCompound(MStatus* status = nullptr) const;
  bool isChild(MStatus* status = nullptr) const;
  bool isConnected(MStatus* status = nullptr) const;
  bool isDestination(MStatus* status = nullptr) const;
  bool isSource(MStatus* status = nullptr) const;
  // Reports false with success for every plug.
  bool isNetworked(MStatus* status = nullptr) const { if (status) *status = MS::kSuccess; return false; }
  unsigned int logicalIndex(MStatus* status = nullptr) const;
  // Logical indices may have gaps and physical ones do not. With elements at logical 2 and 7,
  // logical index 7 is physical index 1.
  MPlug elementByLogicalIndex(unsigned int logicalIndex, MStatus* status = nullptr) const;
  MPlug elementByPhysicalIndex(unsigned int physicalIndex, MStatus* status = nullptr) const;
  // Takes a physical index, so a loop from 0 to numElements() - 1 fits it, but a value from
  // logicalIndex does not.
  MPlug operator[](unsigned int physicalIndex) const { return elementByPhysicalIndex(physicalIndex); }
  unsigned int numElements(MStatus* status = nullptr) const;
  // Gives the same count as numElements, with no extra evaluation step of its own.
  unsigned int evaluateNumElements(MStatus* status = nullptr) const { return numElements(status); }
  int getExistingArrayAttributeIndices(MIntArray& indices, MStatus* status = nullptr) const;
  MPlug array(MStatus* status = nullptr) const;
  unsigned int numChildren(MStatus* status = nullptr) const;
  MPlug child(unsigned int index, MStatus* status = nullptr) const;
  MPlug parent(MStatus* status = nullptr) const;
  bool connectedTo(MPlugArray& array, bool asDst, bool asSrc, MStatus* status = nullptr) const;
  MPlug source(MStatus* status = nullptr) const;

  // The argument is a non-const reference, so the variable's type picks the overload and has to
  // match one of them exactly.
  MStatus getValue(bool& value) const;
  MStatus getValue(char& value) const;
  MStatus getValue(short& value) const;
  MStatus getValue(int& value) const;
  MStatus getValue(float& value) const;
  MStatus getValue(double& value) const;
  MStatus getValue(MString& value) const;
  MStatus getValue(MObject& value) const;
  MStatus getValue(MDistance& value) const;
  MStatus getValue(MTime& value) const;
  MStatus setValue(bool value);
  MStatus setValue(char value);
  MStatus setValue(short value);
  MStatus setValue(int value);
  MStatus setValue(float value);
  MStatus setValue(double value);
  MStatus setValue(const MString& value);
  // Without this overload a string literal would convert to bool, since a built-in conversion is
  // preferred to constructing an MString.
  MStatus setValue(const char* value) { return setValue(MString(value)); }
  MStatus setValue(const MObject& value);
  MStatus setValue(const MDistance& value);
  MStatus setValue(const MTime& value);

  // These forms return the value itself, so failure can be seen only through the optional status.
  bool asBool(MStatus* status = nullptr) const;
  char asChar(MStatus* status = nullptr) const;
  short asShort(MStatus* status = nullptr) const;
  int asInt(MStatus* status = nullptr) const;
  float asFloat(MStatus* status = nullptr) const;
  double asDouble(MStatus* status = nullptr) const;
  MString asString(MStatus* status = nullptr) const;
  MObject asMObject(MStatus* status = nullptr) const;
  MDistance asMDistance(MStatus* status = nullptr) const;
  MTime asMTime(MStatus* status = nullptr) const;

  bool operator==(const MPlug& other) const;
  bool operator!=(const MPlug& other) const { return !(*this == other); }
  // True for the attribute's plug and for its elements and components.
  bool operator==(const MObject& attribute) const;
  bool operator!=(const MObject& attribute) const { return !(*this == attribute); }

  // The stand-in's addressing.
  int standinIndex() const { return index_; }
  // An index or component of -1 is the initial state, in which the plug is not narrowed.
  int standinComponent() const { return component_; }
  // Works on a copy, so this plug keeps its address and the result refers to the same node and
  // attribute. Both numbers are replaced, so pass the current standinIndex() to change only the
  // component.
  MPlug standinWith(int index, int component) const {
    MPlug p(*this);
    p.index_ = index;
    p.component_ = component;
    return p;
  }

private:
  MObject node_;
  MObject attr_;
  // Signed, so that -1 can stand apart from element 0.
  int index_ = -1;
  int component_ = -1;
};

#endif
