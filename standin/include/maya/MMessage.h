#ifndef MAYA_MMESSAGE_H
#define MAYA_MMESSAGE_H

#include <maya/MStatus.h>
#include <maya/MTypes.h>

class MPlug;
class MCallbackIdArray;

typedef MUintPtrSz MCallbackId;

class MMessage
{
public:
    typedef void (*MBasicFunction)(void* clientData);
    typedef void (*MPlugFunction)(MPlug& srcPlug, MPlug& destPlug, bool made, void* clientData);

    static MStatus removeCallback(MCallbackId id);
    static MStatus removeCallbacks(MCallbackIdArray& ids);
};

#endif
