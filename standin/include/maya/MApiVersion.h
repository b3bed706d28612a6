#ifndef MAYA_MAPIVERSION_H
#define MAYA_MAPIVERSION_H

// Every source that includes this (through MFnPlugin.h) defines the version string Maya reads
// before it calls anything, unless it defines MNoVersionString first.
#ifndef MNoVersionString
#include <maya/MTypes.h>

#define _versionString1(x) #x
#define _versionString2(x) _versionString1(x)
extern "C" {
PLUGIN_EXPORT char MApiVersion[] = _versionString2(MAYA_API_VERSION);
}
#undef _versionString1
#undef _versionString2
#endif

#endif
