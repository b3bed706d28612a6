#ifndef MAYA_MFNBASE_H
#define MAYA_MFNBASE_H

#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

class MFnBase {
public:
  MFnBase() = default;
  virtual ~MFnBase() = default;
  virtual MFn::Type type() const { return MFn::kBase; }
  bool hasObj(MFn::Type type) const;
  bool hasObj(const MObject& object) const;
  MObject object(MStatus* status = nullptr) const;
  virtual MStatus setObject(const MObject& object);

protected:
  // True when the object may be attached to this function set.
  virtual bool accepts(const MObject& object) const;
  MObject obj_;
};

#endif
