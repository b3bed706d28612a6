// Up to 2017 a plug's getters take a context before the status.
#include <maya/MPlug.h>
int f(const MPlug& plug, MStatus* status) { return plug.asInt(status); }
