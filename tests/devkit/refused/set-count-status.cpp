// setCount returns nothing.
#include <maya/MFnParticleSystem.h>
MStatus f(MFnParticleSystem& p) { return p.setCount(1); }
