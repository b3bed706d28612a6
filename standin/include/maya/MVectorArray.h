/*
 * An array of MVector built on ValueArray, with an extra append that takes three coordinates.
 */
#ifndef MAYA_MVECTORARRAY_H
#define MAYA_MVECTORARRAY_H

#include <maya/StandinArray.h>
#include <maya/MVector.h>

class MVectorArray : public standin::ValueArray<MVector> {
public:
  using standin::ValueArray<MVector>::ValueArray;
  MVectorArray() = default;
  MStatus copy(const MVectorArray& source) {
    *p_ = *source.p_;
    return MS::kSuccess;
  }
  /* Declaring append here hides the base-class version, so the using-declaration below is needed
     to keep appending whole vectors possible. */
  MStatus append(double x, double y, double z) { return standin::ValueArray<MVector>::append(MVector(x, y, z)); }
  using standin::ValueArray<MVector>::append;
};

inline std::ostream& operator<<(std::ostream& out, const MVectorArray& a) { return standin::printArray(out, a); }

#endif
