// Function sets cannot be copied.
#include <maya/MFnDependencyNode.h>
void f(const MFnDependencyNode& fn) { MFnDependencyNode copy(fn); }
