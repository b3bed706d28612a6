#ifndef MAYA_MTYPES_H
#define MAYA_MTYPES_H

#include <cstdint>

// The stand-in stands for the 2013 devkit, the API this plug-in targets; its declarations
// follow the 2016 devkit where the two could not be compared.
#define MAYA_API_VERSION 201300

#ifndef NULL
#define NULL 0L
#endif

#define PLUGIN_EXPORT __attribute__((visibility("default")))

class MStatus;
class MSyntax;

typedef uintptr_t MUintPtrSz;

typedef void* (*MCreatorFunction)();
typedef MSyntax (*MCreateSyntaxFunction)();
typedef MStatus (*MInitializeFunction)();

typedef float float2[2];
typedef float float3[3];
typedef double double2[2];
typedef double double3[3];

#endif
