// MString has no ordering.
#include <maya/MString.h>
bool f(const MString& a, const MString& b) { return a < b; }
