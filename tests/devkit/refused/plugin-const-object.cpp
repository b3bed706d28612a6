// MFnPlugin's constructor from a const MObject is private.
#include <maya/MFnPlugin.h>
void f(const MObject& o) { MFnPlugin plugin(o); }
