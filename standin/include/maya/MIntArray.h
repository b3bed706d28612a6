/*
 * Provides the integer array on top of the shared ValueArray base.
 */
#ifndef MAYA_MINTARRAY_H
#define MAYA_MINTARRAY_H

#include <maya/StandinArray.h>


class MIntArray : public standin::ValueArray<int> {
public:
  using standin::ValueArray<int>::ValueArray;
  MIntArray() = default;
  /* Assigns the contents behind p_ and leaves p_ itself unchanged. */
  MStatus copy(const MIntArray& source) {
    *p_ = *source.p_;
    return MS::kSuccess;
  }
};

inline std::ostream& operator<<(std::ostream& out, const MIntArray& a) { return standin::printArray(out, a); }

#endif
