/*
 * Array of floats built on the shared value-array template, with copying and stream output added.
 */
#ifndef MAYA_MFLOATARRAY_H
#define MAYA_MFLOATARRAY_H

#include <maya/StandinArray.h>


class MFloatArray : public standin::ValueArray<float> {
public:
  using standin::ValueArray<float>::ValueArray;
  MFloatArray() = default;
  /* Replaces the contents behind p_, not the pointer, so copying sets up no shared storage. */
  MStatus copy(const MFloatArray& source) {
    *p_ = *source.p_;
    return MS::kSuccess;
  }
};

inline std::ostream& operator<<(std::ostream& out, const MFloatArray& a) { return standin::printArray(out, a); }

#endif
