/*
 * Wraps a single selection type, kSelectObjectsMask by default; the one-argument constructor is
 * implicit, so a bare enum value can stand where a mask is expected.
 */
#ifndef MAYA_MSELECTIONMASK_H
#define MAYA_MSELECTIONMASK_H

class MSelectionMask {
public:
  enum SelectionType { kSelectHandles, kSelectLocalAxis, kSelectObjectsMask, kSelectComponentsMask, kSelectMeshes = 12, kSelectLocators = 15, kSelectParticleShapes = 33 };
  MSelectionMask() = default;
  MSelectionMask(SelectionType type) : type_(type) {}
  SelectionType standinType() const { return type_; }

private:
  SelectionType type_ = kSelectObjectsMask;
};

#endif
