/*
 * Array of MFloatPoint values whose storage and constructors come from the shared value-array
 * template.
 */
#ifndef MAYA_MFLOATPOINTARRAY_H
#define MAYA_MFLOATPOINTARRAY_H

#include <maya/MFloatPoint.h>
#include <maya/StandinArray.h>

class MFloatPointArray : public standin::ValueArray<MFloatPoint> {
public:
  using standin::ValueArray<MFloatPoint>::ValueArray;
  MFloatPointArray() = default;
};

#endif
