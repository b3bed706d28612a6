/*
 * Declares the callback signatures and the calls that remove callbacks by id. The clientData
 * pointer is untyped, so a callback has to cast it to the type that was registered.
 */
#ifndef MAYA_MMESSAGE_H
#define MAYA_MMESSAGE_H

#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/StandinArray.h>

class MPlug;

class MCallbackIdArray : public standin::ValueArray<MCallbackId> {
public:
  using standin::ValueArray<MCallbackId>::ValueArray;
  MCallbackIdArray() = default;
};

class MMessage {
public:
  typedef void (*MBasicFunction)(void* clientData);
  typedef void (*MConnFunction)(MPlug& srcPlug, MPlug& destPlug, bool made, void* clientData);

  static MStatus removeCallback(MCallbackId id);
  static MStatus removeCallbacks(MCallbackIdArray& ids);
};

#endif
