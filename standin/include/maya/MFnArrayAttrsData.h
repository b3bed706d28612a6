#ifndef MAYA_MFNARRAYATTRSDATA_H
#define MAYA_MFNARRAYATTRSDATA_H

#include <maya/MDoubleArray.h>
#include <maya/MFnData.h>
#include <maya/MIntArray.h>
#include <maya/MStringArray.h>
#include <maya/MVectorArray.h>

// Named arrays in one data object (particle instancer input, emitter output).
class MFnArrayAttrsData : public MFnData {
public:
  enum Type { kInvalid, kVectorArray, kDoubleArray, kIntArray, kStringArray, kLast };

  MFnArrayAttrsData() = default;
  MFnArrayAttrsData(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kDynArrayAttrsData; }

  MObject create(MStatus* status = nullptr);
  unsigned int count() const;
  MStringArray list(MStatus* status = nullptr) const;
  bool checkArrayExist(const MString& name, Type& arrayType, MStatus* status = nullptr) const;
  MStatus clear();
  // These make the array when it is missing and share its storage.
  MVectorArray vectorArray(const MString& name, MStatus* status = nullptr);
  MDoubleArray doubleArray(const MString& name, MStatus* status = nullptr);
  MIntArray intArray(const MString& name, MStatus* status = nullptr);
  // These only find an array that exists.
  MVectorArray getVectorData(const MString& name, MStatus* status = nullptr) const;
  MDoubleArray getDoubleData(const MString& name, MStatus* status = nullptr) const;
  MIntArray getIntData(const MString& name, MStatus* status = nullptr) const;

protected:
  bool accepts(const MObject& object) const override;
};

#endif
