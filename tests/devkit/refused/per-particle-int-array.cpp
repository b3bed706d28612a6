// setPerParticleAttribute has no MIntArray form.
#include <maya/MFnParticleSystem.h>
#include <maya/MIntArray.h>
void f(MFnParticleSystem& p, MIntArray& ids) { p.setPerParticleAttribute("ids", ids); }
