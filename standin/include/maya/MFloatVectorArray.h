/*
 * Array of MFloatVector values whose storage and constructors come from the shared value-array
 * template.
 */
#ifndef MAYA_MFLOATVECTORARRAY_H
#define MAYA_MFLOATVECTORARRAY_H

#include <maya/MFloatVector.h>
#include <maya/StandinArray.h>

class MFloatVectorArray : public standin::ValueArray<MFloatVector> {
public:
  using standin::ValueArray<MFloatVector>::ValueArray;
  MFloatVectorArray() = default;
};

#endif
