/*
 * Defines the handle that is passed around for nodes, attributes and data. Copies share one
 * implementation object through a shared_ptr, so equality means the same object, not equal
 * contents.
 */
#ifndef MAYA_MOBJECT_H
#define MAYA_MOBJECT_H

#include <maya/MFn.h>
#include <maya/MStatus.h>

#include <memory>

namespace standin {
class ObjectImpl;
}

// A handle to something the host owns: a node, an attribute, a data object.
class MObject {
public:
  // A default handle holds no implementation, and two such handles compare equal.
  MObject() = default;
  explicit MObject(std::shared_ptr<standin::ObjectImpl> impl) : impl_(std::move(impl)) {}

  bool isNull() const;
  MFn::Type apiType() const;
  const char* apiTypeStr() const;
  bool hasFn(MFn::Type type) const;
  bool operator==(const MObject& other) const { return impl_ == other.impl_; }
  bool operator!=(const MObject& other) const { return impl_ != other.impl_; }

  static const MObject kNullObj;

  // The raw pointer does not keep the object alive; use standinShared for that.
  standin::ObjectImpl* standinImpl() const { return impl_.get(); }
  const std::shared_ptr<standin::ObjectImpl>& standinShared() const { return impl_; }

private:
  std::shared_ptr<standin::ObjectImpl> impl_;
};

#endif
