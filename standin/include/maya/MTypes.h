/*
 * Names the function pointer types for creators and the callback id type.
 */
#ifndef MAYA_MTYPES_H
#define MAYA_MTYPES_H

#include <maya/MStatus.h>

class MSyntax;

typedef void* (*MCreatorFunction)();
typedef MSyntax (*MCreateSyntaxFunction)();
typedef unsigned int MCallbackId;

#ifndef NULL
#define NULL nullptr
#endif

#endif
