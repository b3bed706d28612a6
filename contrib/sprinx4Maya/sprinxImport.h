// The MEL command sprinxImport: one particle file into a new or given particle object.
#ifndef SPRINX_IMPORT_H
#define SPRINX_IMPORT_H

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MSyntax.h>

class SprinxImport : public MPxCommand
{
public:
    SprinxImport() {}
    ~SprinxImport() override;

    MStatus doIt(const MArgList& args) override;

    static void* creator();
    static MSyntax createSyntax();
    static void printUsage();
};

#endif
