/*
 * Makes a Maya particle object follow a Sprinx cache: at each evaluation the frame's file is read
 * and its particles are matched to the object's by id, then moved, deleted or emitted. compute
 * checks the plug and the times, followCache picks and loads the file, and a CacheFrame made for
 * that one evaluation does the matching. The particle object is written directly through its
 * function set, while the emitter's own output stays empty. The per-particle array sprinxID ties
 * one evaluation to the next, so it has to exist on the object before compute can work; the
 * connection callback adds it.
 */
#include "sprinxEmitter.h"

#include "Sprinx.h"
#include "sprinx4MayaShared.h"
#include "sprinxShapeCore.h"
#include "sprinxMel.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDGMessage.h>
#include <maya/MDataHandle.h>
#include <maya/MDistance.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPlugArray.h>
#include <maya/MPointArray.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Maya writes this number into binary scene files to identify the node type, so changing it stops
// saved scenes from finding their emitters. connectionMadeCallbk also compares against it to
// recognise an emitter at the source end of a connection.
MTypeId sprinxEmitter::id(0x116ED0);

// These handles are shared by all emitters and stay null until initialize() creates the
// attributes.
MObject sprinxEmitter::aCacheDir;
MObject sprinxEmitter::aCacheFile;
MObject sprinxEmitter::aCacheOffset;
MObject sprinxEmitter::aCacheActive;
MObject sprinxEmitter::aCacheFormat;
MObject sprinxEmitter::aCacheStatic;
MObject sprinxEmitter::aUseEmitterTransform;
MObject sprinxEmitter::aSize;
MObject sprinxEmitter::aFlipYZ;
MObject sprinxEmitter::aJitterPos;
MObject sprinxEmitter::aJitterFreq;
MObject sprinxEmitter::aSprinxAttributes;
MObject sprinxEmitter::aMayaPPAttributes;

namespace {

using sprinx4Maya::componentOf;
using sprinx4Maya::findAttribute;
using sprinx4Maya::readable;

// Element plugIndex of an inherited multi input, read with read, or the fallback when it
// can't be read.
template <class T, class Read>
T elementValue(MDataBlock& block, const MObject& attribute, int plugIndex, T fallback, Read read)
{
    // One status serves three steps that can each fail: the array, the element and the element's
    // value. The fallback is returned at the first failure, so read never receives an invalid
    // handle.
    MStatus status;
    MArrayDataHandle mhValue = block.inputArrayValue(attribute, &status);
    if (!status) return fallback;
    // jumpToElement takes a logical index, not a position among the existing elements, so the
    // caller passes the output plug's logical index unchanged.
    status = mhValue.jumpToElement(static_cast<unsigned int>(plugIndex));
    if (!status) return fallback;
    MDataHandle hValue = mhValue.inputValue(&status);
    if (!status) return fallback;
    return read(hValue);
}

// A failed call is reported on the error stream as "ERROR in <call>."; true when it failed.
bool failed(const MStatus& status, const char* call)
{
    if (status) return false;
    std::cerr << "ERROR in " << call << "." << '\n';
    return true;
}

// First component of an id attribute, its four bytes taken as a signed integer whatever
// the type: pdc files carry integer ids in float slots bit for bit.
int idOf(const Sprinx::ParticlesData& particles, const Sprinx::ParticleAttribute& attribute, int index)
{
    // The attribute needs at least one four-byte component, which findAttributes ensures by asking
    // for one. memcpy moves the bits without a numeric conversion: a float slot holding the bit
    // pattern of integer 7 gives 7, whereas a cast from float would turn that tiny value into 0.
    int id;
    std::memcpy(&id, particles.dataInternal(attribute, static_cast<Sprinx::ParticleIndex>(index)), sizeof id);
    return id;
}

// Reads three consecutive floats, so the attribute must have at least three components. The
// position and velocity attributes used here were both looked up with a minimum of three.
MVector vectorOf(const Sprinx::ParticlesData& particles, const Sprinx::ParticleAttribute& attribute, int index)
{
    const float* v = particles.valuesOf<float>(attribute, static_cast<Sprinx::ParticleIndex>(index));
    return MVector(v[0], v[1], v[2]);
}

// A stored sprinxID as an int, truncated; false when the double holds no int.
bool idFromDouble(double value, int& id)
{
    // The cast truncates toward zero, so the open bounds lie one beyond the int range:
    // 2147483647.9 is accepted and becomes 2147483647, while 2147483648.0 is refused. Casting a
    // value outside the range would be undefined. The test is written as a negated conjunction so
    // that NaN, which fails both comparisons, is refused too.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
    id = static_cast<int>(value);
    return true;
}

// Drops element k of a where keep[k] is false, keeping the order of the rest.
template <class Array> void compact(Array& a, const std::vector<char>& keep)
{
    // out is the next slot to fill and never runs ahead of k, so no element is overwritten before
    // it has been read. With {a, b, c} and keep {1, 0, 1}, c moves to slot 1 and the length
    // becomes 2. Elements beyond the end of keep are retained.
    unsigned int out = 0;
    const unsigned int n = a.length();
    for (unsigned int k = 0; k < n; ++k)
        if (k >= keep.size() || keep[k]) {
            if (out != k) a[out] = a[k];
            ++out;
        }
    a.setLength(out);
}

// Forces one element per particle, because the loops that follow index these arrays by particle
// number up to count without checking their lengths.
template <class Array> void fitTo(Array& a, unsigned int count)
{
    if (a.length() != count) a.setLength(count);
}

// A per-particle array of the object that the evaluation does not write itself (age, mass,
// rgbPP, the user's own, initial-state companions), carried along when particles are deleted.
struct CarriedArray
{
    // Says which of the three arrays below holds the data; the other two stay empty. It has no
    // default, so it must be set before length() or compactTo() is called, as otherParticleArrays
    // does.
    enum Kind
    {
        kDouble,
        kVector,
        kInt
    };
    MString name;
    MObject attribute;
    Kind kind;
    MDoubleArray doubles;
    MVectorArray vectors;
    MIntArray ints;

    unsigned int length() const
    {
        return kind == kDouble ? doubles.length() : kind == kVector ? vectors.length() : ints.length();
    }
    void compactTo(const std::vector<char>& keep)
    {
        if (kind == kDouble) compact(doubles, keep);
        if (kind == kVector) compact(vectors, keep);
        if (kind == kInt) compact(ints, keep);
    }
};

// Every per-particle array of the object with one value per particle, except the named ones.
std::vector<CarriedArray> otherParticleArrays(const MFnParticleSystem& part, const MObject& object,
                                              const std::set<std::string>& written, unsigned int count)
{
    // Tries each attribute of the node as a vector, double or integer per-particle array and skips
    // whatever is none of these. The values are read before any deletion, while the indices still
    // match the keep mask.
    std::vector<CarriedArray> out;
    std::set<std::string> seen;
    MFnDependencyNode node(object);
    const unsigned int attributes = node.attributeCount();
    for (unsigned int a = 0; a < attributes; ++a) {
        CarriedArray carried;
        carried.attribute = node.attribute(a);
        carried.name = MFnAttribute(carried.attribute).name();
        const std::string key = carried.name.asChar();
        // Names in written are handled by writeBack itself; carrying them as well would write them
        // twice, from two different copies. The seen set keeps an attribute name from being
        // carried more than once.
        if (written.count(key) || !seen.insert(key).second) continue;
        MStatus status;
        if (part.isPerParticleVectorAttribute(carried.name)) {
            carried.kind = CarriedArray::kVector;
            part.getPerParticleAttribute(carried.name, carried.vectors, &status);
        } else if (part.isPerParticleDoubleAttribute(carried.name)) {
            carried.kind = CarriedArray::kDouble;
            part.getPerParticleAttribute(carried.name, carried.doubles, &status);
        } else if (part.isPerParticleIntAttribute(carried.name)) {
            carried.kind = CarriedArray::kInt;
            part.getPerParticleAttribute(carried.name, carried.ints, &status);
        } else {
            continue;
        }
        // An array of another length has no one-to-one relation to the particles, so the keep mask
        // would not fit it. With 10 particles, an array of 8 values is left out.
        if (status && carried.length() == count) out.push_back(carried);
    }
    return out;
}

// Puts a compacted array back when the count change has cut it to the survivors' count.
void putBack(MFnParticleSystem& part, const MObject& object, CarriedArray& entry, unsigned int survivors)
{
    // Must run after setCount, since the array's present length is the test. With 10 particles and
    // 3 deleted, an array that now reads 7 values gets its compacted copy, and one that still
    // reads 10 is left as it is.
    MStatus status;
    if (entry.kind == CarriedArray::kVector) {
        MVectorArray now;
        if (part.getPerParticleAttribute(entry.name, now, &status) == survivors && status)
            part.setPerParticleAttribute(entry.name, entry.vectors);
    } else if (entry.kind == CarriedArray::kDouble) {
        MDoubleArray now;
        if (part.getPerParticleAttribute(entry.name, now, &status) == survivors && status)
            part.setPerParticleAttribute(entry.name, entry.doubles);
    } else {
        // The function set writes no integer arrays; their plug takes array data.
        MIntArray now;
        if (part.getPerParticleAttribute(entry.name, now, &status) == survivors && status) {
            MFnIntArrayData fnData;
            MObject data = fnData.create(entry.ints, &status);
            if (status) MPlug(object, entry.attribute).setValue(data);
        }
    }
}

// The emitter's place and the file's motion between frames.
struct FrameMotion
{
    // Signed distance in frames from the whole frame whose file was loaded to the current time. It
    // is negative when that frame lies ahead of the current time.
    float frameDelta = 0.0f;
    bool isSubFrame = false;
    long seed = 0;
    MVector translation;
    double inheritFactor = 0.0;
    float jitterPos = 0.0f;
    float jitterFreq = 1.0f;
    bool useEmitterTransform = false;
};

// One frame's file and the particle object's arrays it is written into.
class CacheFrame
{
public:
    // Keeps a reference, not a copy, so the particle data must outlive this object. followCache
    // declares the owning guard first, which makes it the last of the two to be destroyed.
    explicit CacheFrame(const Sprinx::ParticlesData& particles) : file(particles) {}

    // The file's ids (or, without them, its particle numbers), position and velocity; false,
    // reported, when the position or the velocity is missing.
    bool findAttributes();
    // Which file attribute each Maya array named in mayaPPAttributes receives; a missing
    // array is added on idle and filled from the next frame on.
    void mapMayaArrays(const MFnParticleSystem& part, const MString& particleName, const MPlug& mayaAttributesPlug);
    // Moves the object's particles to the file's, deletes those the file lacks and emits
    // those the object lacks.
    void follow(MFnParticleSystem& part, const MObject& particleNode, const FrameMotion& motion);

private:
    void readObjectArrays(const MFnParticleSystem& part);
    void moveMatched(const FrameMotion& motion);
    std::vector<CarriedArray> compactDeleted(const MFnParticleSystem& part, const MObject& particleNode);
    void addNew(const FrameMotion& motion);
    void writeBack(MFnParticleSystem& part, const MObject& particleNode, std::vector<CarriedArray>& carried);
    // The source needs three readable components. mapMayaArrays guarantees this by dropping vector
    // arrays whose file attribute has fewer.
    MVector mapped(const Sprinx::ParticleAttribute& source, int i) const
    {
        return MVector(componentOf(file, source, i, 0), componentOf(file, source, i, 1),
                       componentOf(file, source, i, 2));
    }

    const Sprinx::ParticlesData& file;
    // After moveMatched it holds just the ids that no particle of the object carried, and addNew
    // emits those.
    std::map<int, int> idMap; // file id -> particle of the file
    Sprinx::ParticleAttribute positionAttribute, velocityAttribute;
    std::map<std::string, Sprinx::ParticleAttribute> mayaToCache; // Maya attribute name -> file attribute
    // Keyed by Maya attribute name, and filled just for arrays the particle object already has.
    // Each key here also has an entry in mayaToCache, which supplies the source of its values.
    std::map<std::string, MDoubleArray> doubleArrays;
    std::map<std::string, MVectorArray> vectorArrays;
    // The object's particle count before this evaluation deletes or emits anything. It is not
    // updated afterwards; from compactDeleted on, the survivors' count is positions.length().
    unsigned int count = 0;
    // positions, velocities and lifespans cover the object's existing particles and never receive
    // the new ones, whereas sprinxIds and the mapped arrays grow in addNew. writeBack relies on
    // this difference.
    MVectorArray positions, velocities;
    MDoubleArray lifespans, sprinxIds;
    MPointArray newPoints;
    MVectorArray newVelocities;
    MIntArray deleteList;
};

// Must succeed before follow(), which reads positionAttribute and velocityAttribute without
// checking them. A false result makes followCache, and with it compute, fail.
bool CacheFrame::findAttributes()
{
    const int fileCount = file.numParticles();
    Sprinx::ParticleAttribute idAttribute;
    const bool haveIds = findAttribute(file, {"id", "Id", "particleId", "ParticleId"}, 1, idAttribute);
    for (int i = 0; i < fileCount; ++i) {
        int particleId = i;
        if (haveIds)
            particleId = idOf(file, idAttribute, i);
        else
            MGlobal::displayWarning("Loaded Sprinx cache has a non-standard or non-existant id attribute, this may "
                                    "render things unstable");
        // When an id occurs twice in the file, the later particle replaces the earlier one: id 5
        // at particles 0 and 1 leaves idMap[5] = 1. The map therefore has at most one particle per
        // id, and may be smaller than the file.
        idMap[particleId] = i;
    }

    if (!findAttribute(file, {"position", "Position"}, 3, positionAttribute)) {
        std::cerr << "Failed to find position attribute " << std::endl;
        return false;
    }
    if (!findAttribute(file, {"velocity", "Velocity"}, 3, velocityAttribute)) {
        std::cerr << "Failed to find velocity attribute " << std::endl;
        return false;
    }
    return true;
}

// Logical element i of mayaPPAttributes names the Maya array for file attribute i, so the pairing
// rests entirely on the index. An empty name means that the file attribute is not wanted.
void CacheFrame::mapMayaArrays(const MFnParticleSystem& part, const MString& particleName,
                               const MPlug& mayaAttributesPlug)
{
    const int numAttributes = file.numAttributes();
    MStatus status;
    for (int i = 0; i < numAttributes; ++i) {
        Sprinx::ParticleAttribute attribute;
        file.attributeInfo(i, attribute);
        MString m = mayaAttributesPlug.elementByLogicalIndex(static_cast<unsigned int>(i)).asString();
        // Recorded before the kind is checked, so with a repeated name the entry always describes
        // the last file attribute that uses it. The loops at the end of this method depend on
        // that.
        mayaToCache[m.asChar()] = attribute;
        if (m.length() == 0) continue;
        const bool stored = Sprinx::componentSize(attribute.type) == 4;
        // The component count must match exactly: 3 goes to a vector array and 1 to a double
        // array. A named attribute with 2 or 4 components, or with components that are not four
        // bytes, is reported and skipped.
        if (stored && attribute.count == 3) {
            if (!part.isPerParticleVectorAttribute(m)) {
                const MString command = sprinx4Maya::addPPAttrCommand(m, sprinx4Maya::kVectorArrayPP, particleName);
                if (command.length() == 0) continue;
                MGlobal::displayInfo(MString("sprinxEmitter->adding ppAttr ") + m);
                // The attribute is added when Maya is idle, so the particle node does not change
                // its structure in the middle of this evaluation. Nothing is put into vectorArrays
                // now; a later evaluation finds the array and fills it.
                MGlobal::executeCommandOnIdle(command, false);
            } else {
                MVectorArray values;
                part.getPerParticleAttribute(m, values, &status);
                if (!status)
                    MGlobal::displayError("SprinxEmitter->could not get vector PP array ");
                else
                    vectorArrays[m.asChar()] = values;
            }
        } else if (stored && attribute.count == 1) {
            if (!part.isPerParticleDoubleAttribute(m)) {
                const MString command = sprinx4Maya::addPPAttrCommand(m, sprinx4Maya::kDoubleArrayPP, particleName);
                if (command.length() == 0) continue;
                MGlobal::displayInfo(MString("SprinxEmiter->adding ppAttr ") + m);
                MGlobal::executeCommandOnIdle(command, false);
            } else {
                MDoubleArray values;
                part.getPerParticleAttribute(m, values, &status);
                if (!status)
                    MGlobal::displayError("SprinxEmitter->could not get double PP array ");
                else
                    doubleArrays[m.asChar()] = values;
            }
        } else {
            MGlobal::displayError(MString("SprinxEmitter->skipping attr: ") + attribute.name.c_str());
        }
    }
    // A Maya name given to several file attributes keeps the last of them; when that one
    // has too few values for the Maya array's kind, the array is left alone this time.
    for (auto it = vectorArrays.begin(); it != vectorArrays.end();)
        it = readable(mayaToCache[it->first], 3) ? std::next(it) : vectorArrays.erase(it);
    // One component is enough here, so a double array whose last source is a three-component
    // attribute stays and takes component 0.
    for (auto it = doubleArrays.begin(); it != doubleArrays.end();)
        it = readable(mayaToCache[it->first], 1) ? std::next(it) : doubleArrays.erase(it);
}

// The steps depend on this order. With object ids {1, 2, 3} and file ids {2, 3, 4}, moveMatched
// marks particle 0 for deletion and leaves id 4 in idMap; compactDeleted shortens the arrays to
// {2, 3}; addNew appends 4 to sprinxIds, giving {2, 3, 4}; writeBack then lowers the count to 2
// and emits one particle.
void CacheFrame::follow(MFnParticleSystem& part, const MObject& particleNode, const FrameMotion& motion)
{
    readObjectArrays(part);
    moveMatched(motion);
    std::vector<CarriedArray> carried = compactDeleted(part, particleNode);
    addNew(motion);
    writeBack(part, particleNode, carried);
}

void CacheFrame::readObjectArrays(const MFnParticleSystem& part)
{
    // Everything read below is brought to this length, including the arrays mapMayaArrays fetched
    // earlier, so one index j addresses the same particle in all of them.
    count = part.count();
    part.position(positions);
    part.velocity(velocities);
    part.lifespan(lifespans);
    MString idName("sprinxID");
    part.getPerParticleAttribute(idName, sprinxIds);
    fitTo(positions, count);
    fitTo(velocities, count);
    fitTo(lifespans, count);
    fitTo(sprinxIds, count);
    for (auto& entry : doubleArrays) fitTo(entry.second, count);
    for (auto& entry : vectorArrays) fitTo(entry.second, count);
}

// A particle whose id the file holds takes the file's values; the others are marked for
// deletion. The ids matched leave idMap, which keeps the particles still to emit.
void CacheFrame::moveMatched(const FrameMotion& motion)
{
    for (unsigned int j = 0; j < count; ++j) {
        int particleId = 0;
        // A stored value that holds no int cannot match a file id and is treated like an id the
        // file lacks: its particle is deleted.
        auto match = idFromDouble(sprinxIds[j], particleId) ? idMap.find(particleId) : idMap.end();
        if (match == idMap.end()) {
            deleteList.append(static_cast<int>(j));
            continue;
        }
        // From here j numbers the object's particle and i the file's. The jitter is computed from
        // i, not from the id, and addNew does the same, so a particle that keeps its place in the
        // file keeps its noise input.
        const int i = match->second;
        const MVector jitter =
            sprinx4Maya::jitterPoint(i, motion.jitterFreq, static_cast<float>(motion.seed), motion.jitterPos);
        const MVector fileVelocity = vectorOf(file, velocityAttribute, i);
        MVector position = vectorOf(file, positionAttribute, i) + jitter;
        // Adds the emitter's world translation alone; its rotation and scale have no effect on the
        // particles.
        if (motion.useEmitterTransform) position += motion.translation;
        // A fixed 24 frames per second, whatever the scene's rate.
        if (motion.isSubFrame)
            position += MVector(fileVelocity.x / 24.0 * motion.frameDelta, fileVelocity.y / 24.0 * motion.frameDelta,
                                fileVelocity.z / 24.0 * motion.frameDelta);
        // The position is rebuilt from the file each time and not added to the old one, so jitter
        // and translation do not pile up over successive evaluations.
        positions[j] = position;
        velocities[j] = fileVelocity;
        for (auto& entry : doubleArrays) entry.second[j] = componentOf(file, mayaToCache[entry.first], i, 0);
        for (auto& entry : vectorArrays) entry.second[j] = mapped(mayaToCache[entry.first], i);
        // Besides leaving the unmatched ids for addNew, this means a second object particle with
        // the same id finds nothing and is deleted. The iterator is invalid from here on.
        idMap.erase(match);
    }
}

// Lowering the count cuts every array at its end, so each other per-particle array is
// compacted as the written ones are and put back; one that the count change leaves
// alone (an initial state of another length, say) is not written.
std::vector<CarriedArray> CacheFrame::compactDeleted(const MFnParticleSystem& part, const MObject& particleNode)
{
    std::vector<CarriedArray> carried;
    // Without deletions the count is never lowered, no array is cut, and there is nothing to
    // carry.
    if (deleteList.length() == 0) return carried;
    // These four names and the mapped arrays are the ones writeBack sets itself. A further array
    // written there must be listed here too, or it would also be carried and put back.
    std::set<std::string> written = {"position", "velocity", "lifespanPP", "sprinxID"};
    for (const auto& entry : doubleArrays) written.insert(entry.first);
    for (const auto& entry : vectorArrays) written.insert(entry.first);
    carried = otherParticleArrays(part, particleNode, written, count);

    // One mask is applied to every array, so element k still means the same particle in all of
    // them afterwards. Deleting indices 0 and 2 of four gives {0, 1, 0, 1}, and old particles 1
    // and 3 become 0 and 1.
    std::vector<char> keep(count, 1);
    for (unsigned int k = 0; k < deleteList.length(); ++k) keep[static_cast<unsigned int>(deleteList[k])] = 0;
    compact(positions, keep);
    compact(velocities, keep);
    compact(lifespans, keep);
    compact(sprinxIds, keep);
    for (auto& entry : doubleArrays) compact(entry.second, keep);
    for (auto& entry : vectorArrays) compact(entry.second, keep);
    for (CarriedArray& entry : carried) entry.compactTo(keep);
    return carried;
}

// Runs after compactDeleted, so what is appended lands directly behind the survivors. idMap yields
// ascending ids, and newPoints, sprinxIds and the mapped arrays are extended in the same pass,
// which keeps the emitted particles aligned with their ids and values.
void CacheFrame::addNew(const FrameMotion& motion)
{
    for (const auto& entry : idMap) {
        const int i = entry.second;
        MVector position = vectorOf(file, positionAttribute, i);
        if (motion.useEmitterTransform) position += motion.translation;
        position += sprinx4Maya::jitterPoint(i, motion.jitterFreq, static_cast<float>(motion.seed), motion.jitterPos);
        newPoints.append(MPoint(position.x, position.y, position.z, 1.0));
        // The factor scales the velocity given at emission. When the input can't be read it is
        // 0.0, and the particle starts at rest.
        newVelocities.append(vectorOf(file, velocityAttribute, i) * motion.inheritFactor);
        // A double represents every 32-bit integer exactly, so idFromDouble recovers this same id
        // at the next evaluation.
        sprinxIds.append(static_cast<double>(entry.first));
        for (auto& values : doubleArrays) values.second.append(componentOf(file, mayaToCache[values.first], i, 0));
        for (auto& values : vectorArrays) values.second.append(mapped(mayaToCache[values.first], i));
    }
}

// The object is brought down to the survivors, whose arrays are written back; the
// emission then appends the new particles behind them.
void CacheFrame::writeBack(MFnParticleSystem& part, const MObject& particleNode, std::vector<CarriedArray>& carried)
{
    // setCount drops particles from the end, which is right because positions and the other arrays
    // have already been compacted to the front. With 10 particles and 3 deleted, the count becomes
    // 7.
    if (deleteList.length() > 0) part.setCount(positions.length());
    // These three arrays hold the survivors alone, so they are written while the object's count
    // equals their length, before emit raises it.
    part.setPerParticleAttribute("position", positions);
    part.setPerParticleAttribute("velocity", velocities);
    part.setPerParticleAttribute("lifespanPP", lifespans);
    for (CarriedArray& entry : carried) putBack(part, particleNode, entry, positions.length());

    MString emitting("SprinxEmitter->Emitting  ");
    emitting += static_cast<double>(newPoints.length());
    emitting += " new particles";
    MGlobal::displayInfo(emitting);

    part.emit(newPoints, newVelocities);

    // sprinxIds and the mapped arrays already contain values for the new particles, so they fit
    // only after the emission. Written earlier, they would be longer than the object's particle
    // count.
    part.setPerParticleAttribute("sprinxID", sprinxIds);
    for (auto& entry : doubleArrays) part.setPerParticleAttribute(entry.first.c_str(), entry.second);
    for (auto& entry : vectorArrays) part.setPerParticleAttribute(entry.first.c_str(), entry.second);
}
} // namespace

// The callback ids stay 0 until postConstructor registers the callbacks.
sprinxEmitter::sprinxEmitter()
    : connectionCallbackId(0), seenCacheDir(""), seenCachePrefix(""), seenExtension(""), cacheChanged(false)
{
    for (MCallbackId& callback : sceneCallbackIds) callback = 0;
}

// The scene callbacks carry this node's pointer as client data, so they must go before the node
// does; otherwise reInit would be called with a dangling pointer.
sprinxEmitter::~sprinxEmitter()
{
    sprinx4Maya::removeCallbacks(sceneCallbackIds);
    MMessage::removeCallback(connectionCallbackId);
}

void* sprinxEmitter::creator() { return new sprinxEmitter; }

MStatus sprinxEmitter::initialize()
{
    MFnTypedAttribute tAttr;
    MFnNumericAttribute nAttr;
    MFnEnumAttribute eAttr;
    MFnUnitAttribute uAttr;

    aCacheDir = sprinx4Maya::createCacheStringAttribute(tAttr, "cacheDir", "cachD", false);
    aCacheFile = sprinx4Maya::createCacheStringAttribute(tAttr, "cachePrefix", "cachP", false);

    aCacheOffset = nAttr.create("cacheOffset", "coff", MFnNumericData::kInt, 0);
    nAttr.setKeyable(true);

    aCacheActive = nAttr.create("cacheActive", "cAct", MFnNumericData::kBoolean, 1);
    nAttr.setKeyable(true);

    aCacheStatic = nAttr.create("staticCache", "statC", MFnNumericData::kBoolean, 0);
    nAttr.setKeyable(true);

    aCacheFormat = sprinx4Maya::createCacheFormatAttribute(eAttr);
    eAttr.setKeyable(false);

    aUseEmitterTransform = nAttr.create("useEmitterTransform", "uet", MFnNumericData::kBoolean, 0);
    nAttr.setKeyable(true);

    // An attribute of distance type, so Maya shows it in the scene's linear unit; draw() converts
    // it to centimetres.
    aSize = uAttr.create("iconSize", "isz", MFnUnitAttribute::kDistance, 0.0);
    uAttr.setDefault(0.25);

    aFlipYZ = nAttr.create("flipYZ", "fyz", MFnNumericData::kBoolean, 0);
    nAttr.setKeyable(true);
    nAttr.setDefault(false);

    aJitterPos = nAttr.create("jitterPos", "jpos", MFnNumericData::kFloat, 0);
    nAttr.setKeyable(true);
    nAttr.setDefault(0.0f);
    nAttr.setMin(0.0f);
    nAttr.setSoftMax(999.0f);

    aJitterFreq = nAttr.create("jitterFreq", "jfreq", MFnNumericData::kFloat, 1.0);
    nAttr.setKeyable(true);
    nAttr.setDefault(1.0f);

    // This list and the next are parallel: element i here is the name of file attribute i, and
    // element i of mayaPPAttributes is the Maya array that receives it. publishAttributeLists
    // fills and trims both together.
    aSprinxAttributes = tAttr.create("sprinxCacheAttributes", "spxCAts", MFnData::kString);
    tAttr.setArray(true);

    aMayaPPAttributes = tAttr.create("mayaPPAttributes", "spxMPPAts", MFnData::kString);
    tAttr.setArray(true);

    addAttribute(aCacheDir);
    addAttribute(aCacheFile);
    addAttribute(aCacheOffset);
    addAttribute(aCacheActive);
    addAttribute(aCacheStatic);
    addAttribute(aCacheFormat);
    addAttribute(aUseEmitterTransform);
    addAttribute(aSize);
    addAttribute(aFlipYZ);
    addAttribute(aJitterPos);
    addAttribute(aJitterFreq);
    addAttribute(aSprinxAttributes);
    addAttribute(aMayaPPAttributes);

    MStatus status;
    // Each of these relations marks the output dirty when the input changes, so that the cache is
    // evaluated again.
    status = attributeAffects(aCacheDir, mOutput);
    status = attributeAffects(aCacheFile, mOutput);
    status = attributeAffects(aCacheOffset, mOutput);
    status = attributeAffects(aCacheStatic, mOutput);
    status = attributeAffects(aCacheFormat, mOutput);
    status = attributeAffects(aUseEmitterTransform, mOutput);
    status = attributeAffects(aJitterPos, mOutput);
    status = attributeAffects(aJitterFreq, mOutput);
    return status;
}

// Registration waits until here because an MPxNode has no MObject yet while its constructor runs,
// and initCallback needs thisMObject().
void sprinxEmitter::postConstructor()
{
    sprinx4Maya::addSceneCallbacks(sceneCallbackIds, reInit, this);
    // No node pointer is passed, since the callback works from the two plugs alone.
    connectionCallbackId = MDGMessage::addConnectionCallback(connectionMadeCallbk, nullptr);
}

void sprinxEmitter::reInit(void* data) { static_cast<sprinxEmitter*>(data)->initCallback(); }

void sprinxEmitter::initCallback()
{
    // Takes the node's present settings as the source already seen. publishAttributeLists blanks
    // the user's Maya names when a change of source is recorded, so this baseline matters for
    // names that were loaded with a scene.
    seenSource().readFrom(thisMObject(), {aCacheDir, aCacheFile, aCacheOffset, aCacheStatic, aCacheFormat});
    cacheChanged = false;
}

// Maya calls this for connections anywhere in the scene, hence the filters on the source's type id
// and the destination's type name. With several emitters it runs once per registered callback; the
// repeats do no harm because createPPAttr adds nothing when the attribute exists.
void sprinxEmitter::connectionMadeCallbk(MPlug& srcPlug, MPlug& destPlug, bool made, void* clientData)
{
    (void)made;
    (void)clientData;
    const MObject srcNode = srcPlug.node();
    MObject destNode = destPlug.node();
    MFnDependencyNode fnSrc(srcNode);
    MFnDependencyNode fnDest(destNode);
    if (fnSrc.typeId() != id) return;
    const MString destType = fnDest.typeName();
    if (destType != "particle" && destType != "nParticle") return;
    MFnParticleSystem part(destNode);
    createPPAttr(part, "sprinxID", "spxID", 1);
}

// kind is 0 for integer, 1 for double and 2 for vector arrays; any other value fails. It adds a
// pair, for example sprinxID and its initial-state companion sprinxID0. If either is already there
// with that kind, nothing is added and the result is kFailure, so a failure does not by itself
// mean the attribute is absent.
MStatus sprinxEmitter::createPPAttr(MFnParticleSystem& part, MString longName, MString shortName, int kind)
{
    MFnData::Type dataType;
    bool exists;
    const MString companionName = longName + "0";
    switch (kind) {
    case 0:
        dataType = MFnData::kIntArray;
        exists = part.isPerParticleIntAttribute(companionName) || part.isPerParticleIntAttribute(longName);
        break;
    case 1:
        dataType = MFnData::kDoubleArray;
        exists = part.isPerParticleDoubleAttribute(companionName) || part.isPerParticleDoubleAttribute(longName);
        break;
    case 2:
        dataType = MFnData::kVectorArray;
        exists = part.isPerParticleVectorAttribute(companionName) || part.isPerParticleVectorAttribute(longName);
        break;
    default: return MS::kFailure;
    }
    if (exists) return MS::kFailure;

    MStatus status;
    MFnTypedAttribute fnCompanion;
    MObject companion = fnCompanion.create(companionName, shortName + "0", dataType, &status);
    if (!status) return MS::kFailure;
    MFnTypedAttribute fnAttribute;
    MObject attribute = fnAttribute.create(longName, shortName, dataType, &status);
    if (!status) return MS::kFailure;
    // Storable makes both arrays part of the saved scene, so the ids survive a reload and
    // particles can still be matched.
    fnCompanion.setStorable(true);
    fnAttribute.setStorable(true);
    fnAttribute.setKeyable(true);

    const MStatus companionAdded = part.addAttribute(companion, MFnDependencyNode::kLocalDynamicAttr);
    if (!companionAdded)
        MGlobal::displayWarning(MString("SprinxEmitter->error:  was unable to create ") + longName + "0" + " attr");
    const MStatus attributeAdded = part.addAttribute(attribute, MFnDependencyNode::kLocalDynamicAttr);
    if (!attributeAdded)
        MGlobal::displayWarning(MString("SprinxEmitter->error:  was unable to create ") + longName + " attr");
    return (companionAdded && attributeAdded) ? MS::kSuccess : MS::kFailure;
}

// On failure the point is left as the caller set it. followCache relies on this: it starts from
// the origin and ignores the status, so an unreadable matrix means no translation.
MStatus sprinxEmitter::getWorldPosition(MPoint& point)
{
    MStatus status;
    const MObject self = thisMObject();
    MFnDependencyNode fnThis(self);
    MObject worldMatrixAttr = fnThis.attribute("worldMatrix");
    MPlug matrixPlug(self, worldMatrixAttr);
    // worldMatrix has one element per instance of the node; the first instance is the one used.
    matrixPlug = matrixPlug.elementByLogicalIndex(0);

    MObject matrixObject;
    status = matrixPlug.getValue(matrixObject);
    if (!status) {
        status.perror("sprinxEmitter::getWorldPosition: get matrixObject");
        return status;
    }
    MFnMatrixData worldMatrixData(matrixObject, &status);
    if (!status) {
        status.perror("sprinxEmitter::getWorldPosition: get worldMatrixData");
        return status;
    }
    MMatrix worldMatrix = worldMatrixData.matrix(&status);
    if (!status) {
        status.perror("sprinxEmitter::getWorldPosition: get worldMatrix");
        return status;
    }
    // Maya multiplies row vectors by matrices, so the translation is in row 3. The point's w is
    // not touched.
    point.x = worldMatrix(3, 0);
    point.y = worldMatrix(3, 1);
    point.z = worldMatrix(3, 2);
    return MS::kSuccess;
}

// Like the getters below, this reads the element belonging to one connected particle object.
// plugIndex is the logical index of the output plug, and the fallback applies when the element
// can't be read.
long sprinxEmitter::seedValue(int plugIndex, MDataBlock& block)
{
    return elementValue(block, mSeed, plugIndex, 0L, [](MDataHandle& h) { return h.asInt(); });
}

double sprinxEmitter::inheritFactorValue(int plugIndex, MDataBlock& block)
{
    return elementValue(block, mInheritFactor, plugIndex, 0.0, [](MDataHandle& h) { return h.asDouble(); });
}

MTime sprinxEmitter::startTimeValue(int plugIndex, MDataBlock& block)
{
    return elementValue(block, mStartTime, plugIndex, MTime(0.0, MTime::kFilm),
                        [](MDataHandle& h) { return h.asTime(); });
}

MTime sprinxEmitter::deltaTimeValue(int plugIndex, MDataBlock& block)
{
    return elementValue(block, mDeltaTime, plugIndex, MTime(0.0, MTime::kFilm),
                        [](MDataHandle& h) { return h.asTime(); });
}

void sprinxEmitter::draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle style,
                         M3dView::DisplayStatus status)
{
    (void)path;
    (void)style;
    (void)status;
    // drawSprinxLogo needs a current GL context, which exists between beginGL and endGL.
    view.beginGL();
    MDistance size;
    MPlug(thisMObject(), aSize).getValue(size);
    sprinx4Maya::drawSprinxLogo(static_cast<float>(size.asCentimeters()));
    view.endGL();
}

// This evaluation's inputs.
struct sprinxEmitter::EmitterInputs
{
    int cacheOffset = 0;
    short cacheFormat = 0;
    float jitterPos = 0.0f;
    float jitterFreq = 1.0f;
    bool useEmitterTransform = false;
    bool staticCache = false;
    MString cacheDir;
    MString cachePrefix;
    MString particleName;
};

MStatus sprinxEmitter::compute(const MPlug& plug, MDataBlock& block)
{
    // While inactive, the evaluation ends before anything is read from disk or written, so the
    // particle object keeps its present state.
    if (!block.inputValue(aCacheActive).asBool()) return MS::kSuccess;

    EmitterInputs in;
    in.cacheOffset = block.inputValue(aCacheOffset).asInt();
    in.cacheFormat = block.inputValue(aCacheFormat).asShort();
    in.jitterPos = block.inputValue(aJitterPos).asFloat();
    in.jitterFreq = block.inputValue(aJitterFreq).asFloat();
    in.useEmitterTransform = block.inputValue(aUseEmitterTransform).asBool();
    in.staticCache = block.inputValue(aCacheStatic).asBool();
    in.cacheDir = block.inputValue(aCacheDir).asString();
    in.cachePrefix = block.inputValue(aCacheFile).asString();

    if (!(plug == mOutput)) return MS::kUnknownParameter;

    MPlugArray destinations;
    // The flags ask for the plugs this output feeds, not for those feeding it. Just the first
    // destination is used, and its node is the particle object that gets modified.
    plug.connectedTo(destinations, false, true);
    if (destinations.length() == 0) return MS::kFailure;
    MObject particleNode = destinations[0].node();
    MFnParticleSystem part(particleNode);
    if (!part.isPerParticleDoubleAttribute("sprinxID")) {
        MGlobal::displayWarning("SprinxEmitter->error:  was unable to create/find sprinxID attr");
        return MS::kFailure;
    }
    in.particleName = part.particleName();

    if (in.cacheDir.length() == 0 || in.cachePrefix.length() == 0) return MS::kFailure;

    MStatus status;
    // The same logical index selects this object's element in the output and in the inherited
    // multi inputs such as the seed, start time and full flag.
    const unsigned int plugIndex = plug.logicalIndex(&status);
    if (failed(status, "plug.logicalIndex")) return MS::kFailure;
    MArrayDataHandle hOutArray = block.outputArrayValue(mOutput, &status);
    if (failed(status, "hOutArray = block.outputArrayValue")) return MS::kFailure;
    MArrayDataBuilder bOutArray = hOutArray.builder(&status);
    if (failed(status, "bOutArray = hOutArray.builder")) return MS::kFailure;
    MDataHandle hOut = bOutArray.addElement(plugIndex, &status);
    if (failed(status, "hOut = bOutArray.addElement")) return MS::kFailure;
    MFnArrayAttrsData fnOutput;
    MObject dOutput = fnOutput.create(&status);
    if (failed(status, "fnOutput.create")) return MS::kFailure;
    // Maya's own emission from this node adds nothing: the output stays empty.
    auto finish = [&]() {
        hOut.set(dOutput);
        block.setClean(plug);
        return MStatus(MS::kSuccess);
    };

    if (isFull(block, plugIndex)) return MS::kSuccess;
    MTime currentTime(0.0, MTime::kFilm);
    {
        MDataHandle hTime = block.inputValue(mCurrentTime, &status);
        if (status) currentTime = hTime.asTime();
    }
    // At the start time itself nothing is loaded: with a start at frame 1, frame 1 returns the
    // empty output and later times read the cache.
    if (currentTime <= startTimeValue(static_cast<int>(plugIndex), block)) return finish();

    // False means that a loaded file lacked position or velocity. A missing or unreadable file
    // still counts as handled, so the output is finished and the particles stay as they were.
    if (!followCache(in, block, static_cast<int>(plugIndex), currentTime, part, particleNode)) return MS::kFailure;
    return finish();
}

bool sprinxEmitter::isFull(MDataBlock& block, unsigned int plugIndex)
{
    // An element that can't be read counts as full: nothing is emitted into it.
    return elementValue(block, mIsFull, static_cast<int>(plugIndex), true, [](MDataHandle& h) { return h.asBool(); });
}

bool sprinxEmitter::followCache(const EmitterInputs& in, MDataBlock& block, int plugIndex, const MTime& currentTime,
                                MFnParticleSystem& part, const MObject& particleNode)
{
    // Rounds to the nearest frame with a slight bias upward: 10.25 gives floor(10.77) = 10, and
    // 10.5 gives floor(11.02) = 11. The remainder below is therefore at least -0.52 and less than
    // 0.48, 0.25 and -0.5 in these two cases.
    const int integerFrame = static_cast<int>(std::floor(currentTime.value() + 0.52));
    int cachePadding = 0;
    MString formatExt, framePath, renderPath;
    sprinx4Maya::updateFileName(in.cachePrefix, in.cacheDir, in.staticCache, in.cacheOffset, in.cacheFormat,
                                integerFrame, cachePadding, formatExt, framePath, renderPath);

    FrameMotion motion;
    motion.frameDelta = static_cast<float>(currentTime.value() - integerFrame);
    motion.isSubFrame = motion.frameDelta != 0.0f;
    motion.seed = seedValue(plugIndex, block);
    MPoint emitterPosition(0.0, 0.0, 0.0, 1.0);
    getWorldPosition(emitterPosition);
    motion.translation = MVector(emitterPosition.x, emitterPosition.y, emitterPosition.z);
    motion.inheritFactor = inheritFactorValue(plugIndex, block);
    motion.jitterPos = in.jitterPos;
    motion.jitterFreq = in.jitterFreq;
    motion.useEmitterTransform = in.useEmitterTransform;

    // Must come before publishAttributeLists, which uses cacheChanged to decide whether the lists
    // are rebuilt.
    cacheChanged = seenSource().record(formatExt, in.cacheDir, in.cachePrefix);

    // The path is also empty when it would have been too long, so both cases end in the same
    // message.
    if (framePath.length() == 0 || !sprinx4Maya::sprinxCacheExists(framePath.asChar())) {
        MGlobal::displayError(
            "SprinxEmitter->Error loading the Cache file, it does not exist on disk, check path/file.");
        return true;
    }

    MGlobal::displayInfo(MString("sprinxEmitter->Loading: ") + framePath);
    const sprinx4Maya::ParticlesGuard particles(Sprinx::read(framePath.asChar()));
    if (!particles) return true;

    CacheFrame frame(*particles);
    if (!frame.findAttributes()) return false;
    // Comes before mapMayaArrays because it may blank the Maya names that method reads. In the
    // other order, names chosen for the previous cache would be applied to whatever attributes now
    // have the same indices.
    publishAttributeLists(*particles);
    frame.mapMayaArrays(part, in.particleName, MPlug(thisMObject(), aMayaPPAttributes));
    frame.follow(part, particleNode, motion);
    return true;
}

void sprinxEmitter::publishAttributeLists(const Sprinx::ParticlesData& file)
{
    const MObject self = thisMObject();
    MPlug cacheAttributesPlug(self, aSprinxAttributes);
    MPlug mayaAttributesPlug(self, aMayaPPAttributes);
    const int numAttributes = file.numAttributes();
    // The lists are left alone while the source and the number of attributes stay the same, which
    // is what preserves the user's Maya names from frame to frame.
    if (!cacheChanged && cacheAttributesPlug.numElements() == static_cast<unsigned int>(numAttributes)) return;

    for (int i = 0; i < numAttributes; ++i) {
        Sprinx::ParticleAttribute attribute;
        file.attributeInfo(i, attribute);
        cacheAttributesPlug.elementByLogicalIndex(static_cast<unsigned int>(i))
            .setValue(MString(attribute.name.c_str()));
        // The name is cleared because index i may now stand for a different file attribute; the
        // user has to assign it anew.
        mayaAttributesPlug.elementByLogicalIndex(static_cast<unsigned int>(i)).setValue(MString(""));
    }
    MString removals;
    const unsigned int elements = cacheAttributesPlug.numElements();
    if (elements > static_cast<unsigned int>(numAttributes)) {
        const MString nodeName = MFnDependencyNode(self).name();
        // The node's name becomes part of MEL text below, so a name that fails the check is
        // reported and no removal command is built.
        if (!sprinx4Maya::isMayaNodeName(nodeName)) {
            MGlobal::displayError(MString("sprinx4Maya-> not a valid node name, nothing run: ") + nodeName);
        } else {
            const MString cacheName = cacheAttributesPlug.name();
            const MString mayaName = mayaAttributesPlug.name();
            // With 4 file attributes and 6 list elements, indices 4 and 5 are removed from both
            // lists, which keeps them parallel.
            for (unsigned int i = static_cast<unsigned int>(numAttributes); i < elements; ++i) {
                MString index;
                index += i;
                removals += MString("removeMultiInstance -b true ") + cacheName + "[" + index + "]" +
                            ";removeMultiInstance -b true " + mayaName + "[" + index + "]" + "; ";
            }
        }
    }
    // The elements are removed when Maya is idle, not during this evaluation, so they are still
    // present when mapMayaArrays runs. That method goes by the file's attribute count and does not
    // look at them. The text is empty when nothing is left over.
    MGlobal::executeCommandOnIdle(removals, false);
    // Refreshes the Attribute Editor so that it shows the rebuilt lists.
    MGlobal::executeCommand("refreshAE;", false, false);
}
