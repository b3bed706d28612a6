/*
 * Provides an array of plugs, with its storage and constructors taken from the ValueArray base.
 */
#ifndef MAYA_MPLUGARRAY_H
#define MAYA_MPLUGARRAY_H

#include <maya/MPlug.h>
#include <maya/StandinArray.h>

class MPlugArray : public standin::ValueArray<MPlug> {
public:
  using standin::ValueArray<MPlug>::ValueArray;
  MPlugArray() = default;
};

#endif
