// The MEL command sprinxExport: one particle file per frame from a particle object.
#ifndef SPRINX_EXPORT_H
#define SPRINX_EXPORT_H

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MSyntax.h>

class SprinxExport : public MPxCommand
{
public:
    SprinxExport() {}
    ~SprinxExport() override;

    MStatus doIt(const MArgList& args) override;

    static void* creator();
    static MSyntax createSyntax();
    static void printUsage();
};

#endif
