/*
 * Provides the point array on top of the ValueArray base, adding an append that takes separate
 * coordinates.
 */
#ifndef MAYA_MPOINTARRAY_H
#define MAYA_MPOINTARRAY_H

#include <maya/StandinArray.h>
#include <maya/MPoint.h>

class MPointArray : public standin::ValueArray<MPoint> {
public:
  using standin::ValueArray<MPoint>::ValueArray;
  MPointArray() = default;
  MStatus copy(const MPointArray& source) {
    *p_ = *source.p_;
    return MS::kSuccess;
  }
  /* Declaring this append hides the base versions, so the using declaration below is needed to
     keep append(MPoint) callable. */
  MStatus append(double x, double y, double z, double w = 1.0) {
    return standin::ValueArray<MPoint>::append(MPoint(x, y, z, w));
  }
  using standin::ValueArray<MPoint>::append;
};

inline std::ostream& operator<<(std::ostream& out, const MPointArray& a) { return standin::printArray(out, a); }

#endif
