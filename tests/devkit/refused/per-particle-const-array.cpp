// setPerParticleAttribute takes a non-const array.
#include <maya/MDoubleArray.h>
#include <maya/MFnParticleSystem.h>
void f(MFnParticleSystem& p, const MDoubleArray& values) { p.setPerParticleAttribute("lifespanPP", values); }
