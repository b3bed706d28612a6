/*
 * Declares the function set for attributes whose values are data objects, such as strings or
 * arrays, rather than plain numbers. The kind of data is fixed by an MFnData::Type given to
 * create.
 */
#ifndef MAYA_MFNTYPEDATTRIBUTE_H
#define MAYA_MFNTYPEDATTRIBUTE_H

#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>

class MFnTypedAttribute : public MFnAttribute {
public:
  MFnTypedAttribute() = default;
  MFnTypedAttribute(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override { return MFn::kTypedAttribute; }

  MObject create(const MString& fullName, const MString& briefName, MFnData::Type type, MStatus* status = nullptr);
  /* The default value is itself a data object, so it has to be made first, for example with
     MFnStringData::create. */
  MObject create(const MString& fullName, const MString& briefName, MFnData::Type type, const MObject& defaultData,
                 MStatus* status = nullptr);
  MFnData::Type attrType(MStatus* status = nullptr) const;
  MStatus setDefault(const MObject& defaultData);
  MStatus getDefault(MObject& defaultData) const;

protected:
  bool accepts(const MObject& object) const override;
};

#endif
