#ifndef MAYA_MDGCONTEXT_H
#define MAYA_MDGCONTEXT_H

#include <maya/MStatus.h>

// The stand-in evaluates in the normal context only.
class MDGContext
{
public:
    MDGContext();
    MDGContext(const MDGContext& in);
    virtual ~MDGContext();
    MDGContext& operator=(const MDGContext& other);
    bool isNormal(MStatus* ReturnStatus = NULL) const;

    static MDGContext fsNormal;
};

#endif
