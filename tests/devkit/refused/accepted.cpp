// The forms that every devkit accepts: the harness compiles this one.
#include <maya/MDoubleArray.h>
#include <maya/MFnParticleSystem.h>
#include <maya/MPlug.h>
#include <maya/MVectorArray.h>
void f(MFnParticleSystem& p, MVectorArray& v, MDoubleArray& d, const MPlug& plug, MObject& o)
{
    v.append(MVector(1.0, 2.0, 3.0));
    p.setPerParticleAttribute("velocity", v);
    p.setPerParticleAttribute("lifespanPP", d);
    p.setCount(plug.asInt());
    MFnParticleSystem other(o);
}
