/*
 * An array of unsigned integers that takes its storage and element access from ValueArray.
 */
#ifndef MAYA_MUINTARRAY_H
#define MAYA_MUINTARRAY_H

#include <maya/StandinArray.h>


class MUintArray : public standin::ValueArray<unsigned int> {
public:
  using standin::ValueArray<unsigned int>::ValueArray;
  MUintArray() = default;
  /* Writes into the existing storage, so an array sharing that storage sees the new values. */
  MStatus copy(const MUintArray& source) {
    *p_ = *source.p_;
    return MS::kSuccess;
  }
};

inline std::ostream& operator<<(std::ostream& out, const MUintArray& a) { return standin::printArray(out, a); }

#endif
