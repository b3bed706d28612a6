#ifndef MAYA_MFNPARTICLESYSTEM_H
#define MAYA_MFNPARTICLESYSTEM_H

#include <maya/MDoubleArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MIntArray.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MString.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

// Attaches to particle and nParticle shapes. Maya's reference is silent on the following, which
// are the stand-in's assumptions: setPerParticleAttribute takes arrays of one element per
// particle and sets nothing (kInvalidParameter) otherwise; emit appends particles, the new
// ones getting fresh ids and every other per-particle array its default; setCount only ever
// lowers the count (a higher count is ignored), cutting every per-particle array to it.
class MFnParticleSystem : public MFnDagNode
{
public:
    MFnParticleSystem();
    MFnParticleSystem(MObject& object, MStatus* ReturnStatus = NULL);
    MFnParticleSystem(const MObject& object, MStatus* ReturnStatus = NULL);
    MFnParticleSystem(const MDagPath& path, MStatus* ReturnStatus = NULL);
    ~MFnParticleSystem() override;
    MFn::Type type() const override;

    bool isValid() const;
    unsigned int count() const;
    MString particleName() const;

    void position(MVectorArray& result) const;
    void velocity(MVectorArray& result) const;
    void acceleration(MVectorArray& result) const;
    void particleIds(MIntArray& result) const;
    void mass(MDoubleArray& result) const;
    void lifespan(MDoubleArray& result) const;
    void age(MDoubleArray& result) const;
    void radius(MDoubleArray& result) const;
    void opacity(MDoubleArray& result) const;
    void rgb(MVectorArray& result) const;
    void emission(MVectorArray& result) const;

    bool isPerParticleIntAttribute(const MString& name, MStatus* ReturnStatus = NULL) const;
    bool isPerParticleDoubleAttribute(const MString& name, MStatus* ReturnStatus = NULL) const;
    bool isPerParticleVectorAttribute(const MString& name, MStatus* ReturnStatus = NULL) const;
    unsigned int getPerParticleAttribute(const MString& name, MIntArray& result, MStatus* ReturnStatus = NULL) const;
    unsigned int getPerParticleAttribute(const MString& name, MDoubleArray& result, MStatus* ReturnStatus = NULL) const;
    unsigned int getPerParticleAttribute(const MString& name, MVectorArray& result, MStatus* ReturnStatus = NULL) const;
    void setPerParticleAttribute(const MString& attrName, MVectorArray& values, MStatus* status = NULL) const;
    void setPerParticleAttribute(const MString& attrName, MDoubleArray& values, MStatus* status = NULL) const;

    void setCount(unsigned int count) const;
    MStatus emit(const MPoint& position);
    MStatus emit(const MPoint& position, const MVector& velocity);
    MStatus emit(const MPointArray& positions);
    MStatus emit(const MPointArray& positions, const MVectorArray& velocities);
    MStatus saveInitialState() const;

private:
    MFnParticleSystem(const MFnParticleSystem&);
    MFnParticleSystem& operator=(const MFnParticleSystem&);
};

#endif
