/*
 * Array of doubles built on the shared value-array template, with copying and stream output added.
 */
#ifndef MAYA_MDOUBLEARRAY_H
#define MAYA_MDOUBLEARRAY_H

#include <maya/StandinArray.h>


class MDoubleArray : public standin::ValueArray<double> {
public:
  using standin::ValueArray<double>::ValueArray;
  MDoubleArray() = default;
  /* Copies what p_ points at, not p_ itself, so copying does not make the arrays share storage. */
  MStatus copy(const MDoubleArray& source) {
    *p_ = *source.p_;
    return MS::kSuccess;
  }
};

inline std::ostream& operator<<(std::ostream& out, const MDoubleArray& a) { return standin::printArray(out, a); }

#endif
