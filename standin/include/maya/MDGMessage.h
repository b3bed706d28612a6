#ifndef MAYA_MDGMESSAGE_H
#define MAYA_MDGMESSAGE_H

#include <maya/MMessage.h>

class MDGMessage : public MMessage
{
public:
    // Called for every connection made or broken anywhere in the scene.
    static MCallbackId addConnectionCallback(MMessage::MPlugFunction func, void* clientData = NULL,
                                             MStatus* ReturnStatus = NULL);
};

#endif
