/*
 * Reads and changes the per-particle data of a particle shape. Common channels have their own
 * getters, and others are reached by name as int, double or vector arrays. The getters fill an
 * array supplied by the caller, in which an element's index stands for the particle. Calls that
 * change particles are const too, since the data belongs to the shape and not to this object, so a
 * const function set is no guard against changes.
 */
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

namespace standin {
class ParticleArrays;
}

// Attaches to particle and nParticle shapes. Arrays handed to the set* calls must hold one
// element per particle; emit appends particles; setCount only ever lowers the count.
class MFnParticleSystem : public MFnDagNode {
public:
  MFnParticleSystem() = default;
  MFnParticleSystem(const MObject& object, MStatus* status = nullptr);
  MFnParticleSystem(const MDagPath& path, MStatus* status = nullptr);
  // Also kParticle when attached to an nParticle shape, whose own code is kNParticle, so this
  // cannot tell the two apart.
  MFn::Type type() const override { return MFn::kParticle; }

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

  bool isPerParticleIntAttribute(const MString& name, MStatus* status = nullptr) const;
  bool isPerParticleDoubleAttribute(const MString& name, MStatus* status = nullptr) const;
  bool isPerParticleVectorAttribute(const MString& name, MStatus* status = nullptr) const;
  // The result array's type selects the overload and has to fit the attribute; the isPerParticle
  // calls tell which type that is.
  unsigned int getPerParticleAttribute(const MString& name, MIntArray& result, MStatus* status = nullptr) const;
  unsigned int getPerParticleAttribute(const MString& name, MDoubleArray& result, MStatus* status = nullptr) const;
  unsigned int getPerParticleAttribute(const MString& name, MVectorArray& result, MStatus* status = nullptr) const;
  void setPerParticleAttribute(const MString& name, const MIntArray& values, MStatus* status = nullptr) const;
  void setPerParticleAttribute(const MString& name, const MDoubleArray& values, MStatus* status = nullptr) const;
  void setPerParticleAttribute(const MString& name, const MVectorArray& values, MStatus* status = nullptr) const;

  // With 10 particles, setCount(4) leaves 4, while setCount(20) adds none; use emit for that.
  // Arrays sized for the old count no longer fit the set calls afterwards.
  MStatus setCount(unsigned int count) const;
  MStatus emit(const MPoint& position) const;
  MStatus emit(const MPoint& position, const MVector& velocity) const;
  MStatus emit(const MPointArray& positions) const;
  // velocities[i] goes with positions[i], so both arrays should have the same length.
  MStatus emit(const MPointArray& positions, const MVectorArray& velocities) const;
  // In Maya, emitted particles are gone after a rewind unless the state was saved this way.
  MStatus saveInitialState() const;

protected:
  bool accepts(const MObject& object) const override;

private:
  standin::ParticleArrays* arrays() const;
};

#endif
