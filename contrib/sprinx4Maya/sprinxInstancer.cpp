/*
 * Reads one particle file per frame and turns it into named arrays for a particle instancer. A
 * pull of updateCache or instanceData runs compute, which gathers the plugs into Inputs, resolves
 * the whole frame's file, notes whether the source changed, reloads the container when needed and
 * refills the arrays from it. All steps share pvCache: the container, the attribute records that
 * describe it, the bounding box and one long-lived data object. The order matters, since
 * cacheChanged is reset before loading and then decides how much is rebuilt. Bounding box queries
 * go through the same pull, so they may load a file.
 */
#include "sprinxInstancer.h"

#include "sprinx4MayaShared.h"
#include "sprinxShapeCore.h"
#include "sprinxInstancerValues.h"

#include <maya/MDataHandle.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPoint.h>
#include <maya/MTime.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cmath>
#include <initializer_list>
#include <iostream>
#include <map>

using namespace sprinxInstancerValues;

// Scene files in binary form identify the node by this number, so changing it would orphan nodes
// already saved.
MTypeId sprinxInstancer::id(0x116ED5);

// These handles are shared by all nodes of the type and stay null until initialize has filled
// them.
MObject sprinxInstancer::aUpdateCache;
MObject sprinxInstancer::aSize;
MObject sprinxInstancer::aFlipYZ;
MObject sprinxInstancer::aCacheDir;
MObject sprinxInstancer::aCacheFile;
MObject sprinxInstancer::aCacheOffset;
MObject sprinxInstancer::aCacheStatic;
MObject sprinxInstancer::aCacheActive;
MObject sprinxInstancer::aCacheFormat;
MObject sprinxInstancer::aSprinxAttributes;
MObject sprinxInstancer::aPointSize;
MObject sprinxInstancer::aDrawStyle;
MObject sprinxInstancer::aForceReload;
MObject sprinxInstancer::aRenderCachePath;
MObject sprinxInstancer::aRotationFrom;
MObject sprinxInstancer::aLastRotationFrom;
MObject sprinxInstancer::aScaleFrom;
MObject sprinxInstancer::aLastScaleFrom;
MObject sprinxInstancer::aIndexFrom;
MObject sprinxInstancer::aShaderIndexFrom;
MObject sprinxInstancer::aInstanceData;
MObject sprinxInstancer::aComputeVeloPos;
MObject sprinxInstancer::time;

namespace {

using sprinx4Maya::findAttribute;

// Where a failed call on the instance data is reported. The numbers are fixed: scripts that
// watch the log for these reports key on them, so they do not follow edits of this file.
enum ApiCallLine
{
    kDataObjectCreated = 130,
    kPositionFound = 525,
    kPositionCreated = 530,
    kIdFound = 573,
    kIdCreated = 578,
    kRotationFound = 627,
    kRotationCreated = 632,
    kScaleFound = 686,
    kScaleCreated = 691,
    kObjectIndexFound = 745,
    kObjectIndexCreated = 750,
};

// Only logs: callers carry on with whatever array they got, so a failed call does not stop the
// evaluation.
void reportApiError(const MStatus& status, int line)
{
    if (status == MS::kSuccess) return;
    std::cerr << "\nAPI error detected in " << __FILE__ << " at line " << line << std::endl;
    status.perror("");
}

// An index past the container's attributes counts as none.
int usable(int index, int attributeCount) { return index < attributeCount ? index : -1; }

// Rotation or scale from the attribute chosen, extrapolated from its last value between
// frames when the last value is chosen too and velocities were found.
void fillTriples(MVectorArray& values, const Sprinx::ParticlesData& particles, const Sprinx::ParticleAttribute& attr,
                 bool extrapolate, const Sprinx::ParticleAttribute& last, float frameDelta)
{
    const int count = particles.numParticles();
    // One component is spread over all three axes, so a scale of 2 becomes (2, 2, 2). An attribute
    // with two components matches neither branch and leaves the array as the caller cleared it,
    // empty.
    if (attr.count == 1) {
        // An attribute that stores nothing gives nothing to read.
        if (!readable(attr, 1)) return;
        // The last value must have the same shape as the current one; otherwise the current value
        // is used unmoved.
        const bool moved = extrapolate && last.count == 1 && readable(last, 1);
        for (int i = 0; i < count; ++i) {
            float v = component(particles, attr, i, 0);
            // Continues the change since the last value: with v = 10, a last value of 8 and
            // frameDelta 0.25 the result is 10 + 2 * 0.25 = 10.5. On a whole frame frameDelta is 0
            // and v stays 10.
            if (moved) v = v + (v - component(particles, last, i, 0)) * frameDelta;
            values.append(MVector(v, v, v));
        }
    } else if (attr.count > 2) {
        // Further components, such as a fourth, are accepted but not read.
        if (!readable(attr, 3)) return;
        const bool moved = extrapolate && last.count > 2 && readable(last, 3);
        for (int i = 0; i < count; ++i) {
            double c[3];
            for (int k = 0; k < 3; ++k) {
                const float v = component(particles, attr, i, k);
                c[k] = moved ? v + static_cast<double>((v - component(particles, last, i, k)) * frameDelta) : v;
            }
            values.append(MVector(c[0], c[1], c[2]));
        }
    }
}

// Leaves the data object without values. Whether clearing removes the arrays or only
// empties them is not the node's to rely on: whatever is left is emptied.
void emptyArrays(MFnArrayAttrsData& data)
{
    data.clear();
    const MStringArray names = data.list();
    // Each array must be emptied through the getter of its own type, so the type is asked for by
    // name first.
    for (unsigned int k = 0; k < names.length(); ++k) {
        MFnArrayAttrsData::Type type;
        if (!data.checkArrayExist(names[k], type)) continue;
        if (type == MFnArrayAttrsData::kVectorArray)
            data.getVectorData(names[k]).clear();
        else if (type == MFnArrayAttrsData::kDoubleArray)
            data.getDoubleData(names[k]).clear();
        else if (type == MFnArrayAttrsData::kIntArray)
            data.getIntData(names[k]).clear();
    }
}

// The data object's vector array of that name, created when it has none. The array is the
// object's own (returned as a prvalue: a copy would be filled in vain).
MVectorArray vectorArrayOf(MFnArrayAttrsData& data, const char* name, bool& found, MStatus& status)
{
    MFnArrayAttrsData::Type type;
    // The caller uses found to pick the report number, one for fetching an array and one for
    // creating it.
    found = data.checkArrayExist(name, type);
    return found ? data.getVectorData(name, &status) : data.vectorArray(name, &status);
}

// The counterpart of vectorArrayOf for doubles, with the same rule: the returned array stands for
// the data object's own storage, so clearing and appending change what is published.
MDoubleArray doubleArrayOf(MFnArrayAttrsData& data, const char* name, bool& found, MStatus& status)
{
    MFnArrayAttrsData::Type type;
    found = data.checkArrayExist(name, type);
    return found ? data.getDoubleData(name, &status) : data.doubleArray(name, &status);
}

// Whole frames a second; a time unit longer than a second (minutes, hours) keeps its
// fraction, where the whole number would be 0 and the positions infinite.
double framesPerSecond()
{
    // At 24 frames a second this gives 24 and at 29.97 it gives 29. With minutes as the unit it is
    // 1/60, kept as it is. Going through float first lets a value a hair under a whole number,
    // such as 23.9999999999, round to 24 before it is cut.
    const double unitsPerSecond = MTime(1.0, MTime::kSeconds).asUnits(MTime::uiUnit());
    return unitsPerSecond >= 1.0 ? static_cast<int>(static_cast<float>(unitsPerSecond)) : unitsPerSecond;
}

} // namespace

// A null container means that nothing is loaded, which compute and loadFrame test for before
// reading particles.
sprinxInstReaderCache::sprinxInstReaderCache() : particles(nullptr) { bbox.clear(); }

// The seen indexes start at -1, the same value as the plugs' default for no choice. The first load
// still builds the arrays, because it sets cacheChanged.
sprinxInstancer::sprinxInstancer()
    : iconSizeCm(1.0f), cacheChanged(false), loadedFile(""), seenCacheDir(""), seenCachePrefix(""), seenExtension(""),
      seenFlipYZ(false), seenRotationFrom(-1), seenScaleFrom(-1), seenIndexFrom(-1), seenShaderIndexFrom(-1),
      builtAtSubFrame(false), hasVelocity(false), lastUpdateValue(0)
{
    for (MCallbackId& callback : sceneCallbackIds) callback = 0;
    MStatus status;
    // The function set stays attached to this one object for the node's life. The build steps
    // write through instanceDataFn, and compute publishes instanceDataObject.
    pvCache.instanceDataObject = pvCache.instanceDataFn.create(&status);
    reportApiError(status, kDataObjectCreated);
}

// The callbacks carry a raw pointer to this node, so they must be gone before it is; otherwise a
// later scene message would reach freed memory.
sprinxInstancer::~sprinxInstancer()
{
    dropParticles();
    sprinx4Maya::removeCallbacks(sceneCallbackIds);
}

void* sprinxInstancer::creator() { return new sprinxInstancer; }

sprinx4Maya::CacheAttributes sprinxInstancer::cacheAttributes()
{
    return {aCacheDir, aCacheFile, aCacheOffset, aCacheStatic, aCacheFormat};
}

// Runs once, when the node type is registered. It has three stages that cannot be swapped: create
// the attributes, add them, then declare which ones affect the outputs.
MStatus sprinxInstancer::initialize()
{
    MFnNumericAttribute nAttr;
    MFnTypedAttribute tAttr;
    MFnEnumAttribute eAttr;
    MFnUnitAttribute uAttr;

    // The list is matched by position, so its order must follow the one the shared helper expects.
    sprinx4Maya::createShapeAttributes({aUpdateCache, aSize, aFlipYZ, aCacheDir, aCacheFile, aCacheOffset, aCacheStatic,
                                        aCacheActive, aCacheFormat, aSprinxAttributes, aPointSize, aForceReload,
                                        aRenderCachePath});

    aDrawStyle = eAttr.create("drawStyle", "drwStyl", 0);
    eAttr.addField("points", 0);
    eAttr.addField("index#", 1);
    // The value 3 is what scenes store for this entry, so closing the gap at 2 would change the
    // meaning of saved settings.
    eAttr.addField("boundingBox", 3);
    eAttr.setChannelBox(true);

    // These six plugs share one form: an index into the file's attributes, where -1 stands for
    // none.
    const struct
    {
        MObject* attribute;
        const char* longName;
        const char* shortName;
    } indexes[] = {{&aRotationFrom, "rotationFrom", "rfrm"}, {&aLastRotationFrom, "lastRotationFrom", "lrfrm"},
                   {&aScaleFrom, "scaleFrom", "sfrm"},       {&aLastScaleFrom, "lastScaleFrom", "lsfrm"},
                   {&aIndexFrom, "indexFrom", "ifrm"},       {&aShaderIndexFrom, "shaderIndexFrom", "sifrm"}};
    for (const auto& index : indexes) {
        *index.attribute = nAttr.create(index.longName, index.shortName, MFnNumericData::kInt, -1);
        nAttr.setKeyable(true);
    }

    // Computed from the file on demand, so it is not stored with the scene.
    aInstanceData = tAttr.create("instanceData", "instd", MFnArrayAttrsData::kDynArrayAttrs);
    tAttr.setReadable(true);
    tAttr.setKeyable(false);
    tAttr.setStorable(false);
    tAttr.setHidden(false);

    aComputeVeloPos = nAttr.create("computeVeloPos", "cvp", MFnNumericData::kBoolean, 0);

    time = uAttr.create("time", "tm", MFnUnitAttribute::kTime, 0.0);
    uAttr.setKeyable(true);

    // Maya accepts attributeAffects only for attributes already added, so this loop must stay
    // ahead of the ones below.
    for (const MObject* attribute : {&aUpdateCache,  &aSize,
                                     &aFlipYZ,       &aCacheDir,
                                     &aCacheFile,    &aCacheOffset,
                                     &aCacheStatic,  &aCacheActive,
                                     &aCacheFormat,  &aSprinxAttributes,
                                     &aPointSize,    &aDrawStyle,
                                     &aForceReload,  &aRenderCachePath,
                                     &aRotationFrom, &aLastRotationFrom,
                                     &aScaleFrom,    &aLastScaleFrom,
                                     &aIndexFrom,    &aShaderIndexFrom,
                                     &aInstanceData, &aComputeVeloPos,
                                     &time})
        addAttribute(*attribute);

    // Drawing settings such as size, point size and draw style dirty updateCache only; they are
    // left out of the instanceData list below because they do not alter the arrays.
    for (const MObject* input :
         {&aCacheDir, &aSize, &aFlipYZ, &aCacheFile, &aCacheOffset, &aCacheStatic, &aCacheFormat, &aPointSize,
          &aDrawStyle, &aForceReload, &aInstanceData, &aRotationFrom, &aLastRotationFrom, &aScaleFrom, &aLastScaleFrom,
          &aIndexFrom, &aShaderIndexFrom, &aComputeVeloPos, &time})
        attributeAffects(*input, aUpdateCache);
    attributeAffects(time, aInstanceData);
    // Whatever chooses the file or what is built from it changes the published data too.
    for (const MObject* input :
         {&aCacheDir, &aCacheFile, &aCacheOffset, &aCacheStatic, &aCacheFormat, &aFlipYZ, &aForceReload, &aRotationFrom,
          &aLastRotationFrom, &aScaleFrom, &aLastScaleFrom, &aIndexFrom, &aShaderIndexFrom, &aComputeVeloPos})
        attributeAffects(*input, aInstanceData);
    return MS::kSuccess;
}

// Maya ties the node to its MObject only after the constructor, so setup that needs the finished
// node belongs here.
void sprinxInstancer::postConstructor()
{
    setRenderable(true);
    sprinx4Maya::addSceneCallbacks(sceneCallbackIds, reInit, this);
}

void sprinxInstancer::reInit(void* data) { static_cast<sprinxInstancer*>(data)->initCallback(); }

// Refreshes only the values used for comparison and the icon size. The container and the arrays
// stay as they are until the next compute.
void sprinxInstancer::initCallback()
{
    const MObject self = thisMObject();
    seenSource().readFrom(self, cacheAttributes());
    MPlug(self, aSize).getValue(iconSizeCm);
    cacheChanged = false;
}

bool sprinxInstancer::isBounded() const { return true; }

// Asking for the box can load a file and rebuild the arrays, hence the const_cast. The box
// encloses the positions as published, including their shift between frames.
MBoundingBox sprinxInstancer::boundingBox() const
{
    const sprinxInstReaderCache* cache = const_cast<sprinxInstancer*>(this)->updateParticleCache();
    return MBoundingBox(cache->bbox.min(), cache->bbox.max());
}

bool sprinxInstancer::GetPlugData()
{
    return sprinx4Maya::pullUpdateCache(thisMObject(), aUpdateCache, lastUpdateValue);
}

// The change flag is dropped, as callers here want the record either way. The pointer is to a
// member, so it lives as long as the node, but its container may be null.
sprinxInstReaderCache* sprinxInstancer::updateParticleCache()
{
    GetPlugData();
    return &pvCache;
}

// Both steps belong together: the records describe the layout of the container being released.
// loadFrame also hands this method to the reload helper.
void sprinxInstancer::dropParticles()
{
    sprinx4Maya::releaseHeld(pvCache.particles);
    forgetAttributes();
}

// Covers each attribute record in sprinxInstReaderCache; a record added there needs a line here
// too. The box and the instance data are not touched.
void sprinxInstancer::forgetAttributes()
{
    pvCache.positionAttr = Sprinx::ParticleAttribute();
    pvCache.idAttr = Sprinx::ParticleAttribute();
    pvCache.velocityAttr = Sprinx::ParticleAttribute();
    pvCache.rotationAttr = Sprinx::ParticleAttribute();
    pvCache.lastRotationAttr = Sprinx::ParticleAttribute();
    pvCache.scaleAttr = Sprinx::ParticleAttribute();
    pvCache.lastScaleAttr = Sprinx::ParticleAttribute();
    pvCache.indexAttr = Sprinx::ParticleAttribute();
}

// This evaluation's inputs, besides the cache location.
struct sprinxInstancer::Inputs
{
    // As given: the published names step sets those past the names back to -1.
    int rotationFrom = -1;
    int lastRotationFrom = -1;
    int scaleFrom = -1;
    int lastScaleFrom = -1;
    int indexFrom = -1;
    int shaderIndexFrom = -1;
    sprinx4Maya::CacheLocation location;
    // A copy taken before noteSourceChange switches the plug off, so the request still reaches
    // loadFrame.
    bool forceReload = false;
    bool flipYZ = false;
    // The path on the plug before this evaluation, compared with the resolved one to decide
    // whether to write it.
    MString renderCachePath;
    bool computeVeloPos = false;
    // The whole frame nearest to the time, which chooses the file.
    int integerFrame = 0;
    // Signed distance from integerFrame, from about -0.52 up to just under 0.48.
    float frameDelta = 0.0f;
    bool isSubFrame = false;
};

// One pass serves both outputs, whichever was asked for. Failure returns leave the requested plug
// without setClean.
MStatus sprinxInstancer::compute(const MPlug& plug, MDataBlock& block)
{
    Inputs in;
    in.rotationFrom = block.inputValue(aRotationFrom).asInt();
    in.lastRotationFrom = block.inputValue(aLastRotationFrom).asInt();
    in.scaleFrom = block.inputValue(aScaleFrom).asInt();
    in.lastScaleFrom = block.inputValue(aLastScaleFrom).asInt();
    in.indexFrom = block.inputValue(aIndexFrom).asInt();
    in.shaderIndexFrom = block.inputValue(aShaderIndexFrom).asInt();
    // An inactive cache returns before the plug is even looked at: no file is loaded, nothing is
    // published and no plug is set clean here.
    if (!block.inputValue(aCacheActive).asBool()) return MS::kSuccess;

    // Tells Maya that this node does not compute the plug, so default handling applies.
    if (plug != aUpdateCache && plug != aInstanceData) return MS::kUnknownParameter;

    if (!sprinx4Maya::readCacheLocation(block, cacheAttributes(), in.location)) return MS::kFailure;
    readFrameInputs(block, in);

    // Only the whole frame goes in; the remainder in frameDelta is used later to move the values
    // read from that file.
    const sprinx4Maya::CacheFrame frame = sprinx4Maya::resolveCacheFrame(in.location, in.integerFrame);
    // The instancer hands the renderer this frame's own file, not the path with its token.
    if (in.renderCachePath != frame.framePath || in.renderCachePath != loadedFile)
        block.outputValue(aRenderCachePath).set(frame.framePath);
    // Must precede loadFrame: this step resets cacheChanged, and a load then sets it again. In the
    // other order a fresh load would be forgotten and rotation, scale and object index could be
    // skipped.
    noteSourceChange(block, in, frame);
    loadFrame(block, frame, in.forceReload);

    // A file without particles instances nothing: the arrays of the file before must not
    // be published with it.
    if (pvCache.particles && pvCache.particles->numParticles() == 0) {
        // The data object outlives the file, so it still holds the earlier arrays at this point.
        emptyArrays(pvCache.instanceDataFn);
        block.outputValue(aInstanceData).set(pvCache.instanceDataObject);
        // Both outputs are marked clean, so a following pull of the other one need not repeat the
        // work.
        block.setClean(aInstanceData);
        block.setClean(plug);
        return MS::kSuccess;
    }
    // The rebuild dereferences the container, so it is entered only when there is one. A missing
    // position or id fails the evaluation before anything is published.
    if (pvCache.particles && !rebuildArrays(in)) return MS::kFailure;

    block.outputValue(aInstanceData).set(pvCache.instanceDataObject);
    block.setClean(aInstanceData);
    if (pvCache.particles)
        sprinx4Maya::publishAttributeNames(block, thisMObject(), aSprinxAttributes, *pvCache.particles, cacheChanged,
                                           attributeNames,
                                           {{in.rotationFrom, &aRotationFrom},
                                            {in.scaleFrom, &aScaleFrom},
                                            {in.lastRotationFrom, &aLastRotationFrom},
                                            {in.lastScaleFrom, &aLastScaleFrom},
                                            {in.indexFrom, &aIndexFrom},
                                            {in.shaderIndexFrom, &aShaderIndexFrom}});
    block.setClean(plug);
    return MS::kSuccess;
}

// Splits the time into a whole frame, which selects the file, and a signed remainder, which moves
// the particles.
void sprinxInstancer::readFrameInputs(MDataBlock& block, Inputs& in)
{
    in.forceReload = block.inputValue(aForceReload).asBool();
    const double t = block.inputValue(time).asTime().value();
    in.flipYZ = block.inputValue(aFlipYZ).asBool();
    in.renderCachePath = block.inputValue(aRenderCachePath).asString();
    in.computeVeloPos = block.inputValue(aComputeVeloPos).asBool();

    // Time 10.25 gives floor(10.77) = 10 and a remainder of 0.25; time 10.5 gives floor(11.02) =
    // 11 and -0.5. Using floor rather than a cast keeps this right for negative times, where a
    // cast would round towards zero.
    in.integerFrame = static_cast<int>(std::floor(t + 0.52));
    in.frameDelta = static_cast<float>(t - in.integerFrame);
    // The exact comparison works because a whole time minus the same whole number is exactly 0.
    in.isSubFrame = in.frameDelta != 0.0f;
}

// Decides whether this evaluation counts as a change of source, which forces the arrays that are
// otherwise reused to be rebuilt.
void sprinxInstancer::noteSourceChange(MDataBlock& block, const Inputs& in, const sprinx4Maya::CacheFrame& frame)
{
    cacheChanged = false;
    // The two checks are separate statements, not joined by ||, so the flip setting is still
    // compared and noted when the path has changed as well.
    bool changed = seenSource().record(frame.formatExt, in.location.dir, in.location.prefix);
    if (sprinx4Maya::recordChange(seenFlipYZ, in.flipYZ)) changed = true;
    if (changed || in.forceReload) {
        cacheChanged = true;
        // The switch works once per request: it turns itself off, so the next evaluation does not
        // reload again.
        block.outputValue(aForceReload).set(false);
    }
}

// When the helper returns false, the rest is skipped and cacheChanged keeps what noteSourceChange
// found.
void sprinxInstancer::loadFrame(MDataBlock& block, const sprinx4Maya::CacheFrame& frame, bool forceReload)
{
    if (!sprinx4Maya::reloadHeldFile("SprinxInstancer", frame, forceReload, loadedFile, pvCache.particles, pvCache.bbox,
                                     [this] { dropParticles(); }))
        return;
    cacheChanged = true;

    // A null container is treated like a file with no particles.
    const int count = pvCache.particles ? pvCache.particles->numParticles() : 0;
    if (count == 0) {
        // The box of the file held before would outlive its particles.
        pvCache.bbox.clear();
        return;
    }
    sprinx4Maya::reportLoaded("SprinxInstancer", count);
    block.outputValue(aForceReload).set(false);
    block.setClean(aForceReload);
    // Arrays whose source is set to none are not refilled later, so without this they would keep
    // the values and the particle count of the file before.
    pvCache.instanceDataFn.clear();
}

// Positions and ids are refilled on each call. Rotation, scale and object index are refilled only
// when the file, a choice or the sub-frame state calls for it.
bool sprinxInstancer::rebuildArrays(const Inputs& in)
{
    const Sprinx::ParticlesData& particles = *pvCache.particles;
    // Reset each time, so turning computeVeloPos off stops the movement of positions and the
    // extrapolation of rotation and scale alike.
    hasVelocity = false;
    if (in.computeVeloPos) {
        // A velocity without three components cannot move a position.
        hasVelocity = findAttribute(particles, {"velocity", "Velocity", "V"}, 3, pvCache.velocityAttr);
        if (!hasVelocity)
            MGlobal::displayWarning("SprinxInstancer->Failed to find velocity attribute motion blur will be impaired ");
    }
    // Positions come after the velocity search because they depend on hasVelocity.
    if (!buildPositions(in) || !buildIds()) return false;

    // Choices are checked against this file's attributes: with 5 attributes an index of 7 becomes
    // -1. The last-value choices are missing from the test below because on a whole frame
    // frameDelta is 0 and they add nothing.
    const int n = particles.numAttributes();
    const int rotationFrom = usable(in.rotationFrom, n);
    const int scaleFrom = usable(in.scaleFrom, n);
    const int indexFrom = usable(in.indexFrom, n);
    // After a sub-frame the arrays hold extrapolated values, which a whole frame replaces.
    if (!in.isSubFrame && !builtAtSubFrame && !cacheChanged && rotationFrom == seenRotationFrom &&
        scaleFrom == seenScaleFrom && indexFrom == seenIndexFrom && in.shaderIndexFrom == seenShaderIndexFrom)
        return true;

    if (rotationFrom >= 0)
        buildTriples("rotation", kRotationFound, kRotationCreated, rotationFrom, usable(in.lastRotationFrom, n),
                     pvCache.rotationAttr, pvCache.lastRotationAttr, in.frameDelta);
    if (scaleFrom >= 0)
        buildTriples("scale", kScaleFound, kScaleCreated, scaleFrom, usable(in.lastScaleFrom, n), pvCache.scaleAttr,
                     pvCache.lastScaleAttr, in.frameDelta);
    if (indexFrom >= 0) buildObjectIndexes(indexFrom);
    // The checked indexes are stored, not the raw ones, so the next comparison is like with like.
    seenRotationFrom = rotationFrom;
    seenScaleFrom = scaleFrom;
    seenIndexFrom = indexFrom;
    seenShaderIndexFrom = in.shaderIndexFrom;
    // Makes the next whole frame rebuild even if nothing else changed, since the arrays now hold
    // moved values.
    builtAtSubFrame = in.isSubFrame;
    return true;
}

bool sprinxInstancer::buildPositions(const Inputs& in)
{
    const Sprinx::ParticlesData& particles = *pvCache.particles;
    // Cleared before the search, so a file without positions leaves an empty box and not the last
    // one.
    pvCache.bbox.clear();
    // Positions are read as three floats per particle; fewer components are no position.
    if (!findAttribute(particles, {"position", "Position"}, 3, pvCache.positionAttr)) {
        // Kept, but the draw class must not read it with a record of another container.
        pvCache.positionAttr = Sprinx::ParticleAttribute();
        MGlobal::displayError("SprinxInstancer->Failed to find position attribute ");
        return false;
    }
    bool found = false;
    MStatus status;
    MVectorArray positions = vectorArrayOf(pvCache.instanceDataFn, "position", found, status);
    reportApiError(status, found ? kPositionFound : kPositionCreated);
    // The array still holds the previous evaluation's values, and appending without this would
    // double its length.
    positions.clear();
    // On a whole frame the positions are taken from the file unchanged, even when a velocity was
    // found.
    const bool moving = hasVelocity && in.isSubFrame;
    const double fps = framesPerSecond();
    const int count = particles.numParticles();
    for (int i = 0; i < count; ++i) {
        double p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = component(particles, pvCache.positionAttr, i, k);
            // Velocity is in units per second and frameDelta in frames: a speed of 48 at 24 frames
            // a second with frameDelta 0.25 moves the particle 48 / 24 * 0.25 = 0.5 units.
            if (moving) p[k] += component(particles, pvCache.velocityAttr, i, k) / fps * in.frameDelta;
        }
        positions.append(MVector(p[0], p[1], p[2]));
        // Grown from the moved position, so the box fits what is published between frames.
        pvCache.bbox.expand(MPoint(p[0], p[1], p[2], 1.0));
    }
    return true;
}

// Ids do not depend on the sub-frame, so this step needs nothing from Inputs.
bool sprinxInstancer::buildIds()
{
    const Sprinx::ParticlesData& particles = *pvCache.particles;
    // An id must hold the four bytes that are read as its value.
    if (!findAttribute(particles, {"id", "ID", "particleId", "ParticleId"}, 1, pvCache.idAttr)) {
        MGlobal::displayError("SprinxInstancer->Failed to find id attribute ");
        return false;
    }
    bool found = false;
    MStatus status;
    MDoubleArray ids = doubleArrayOf(pvCache.instanceDataFn, "id", found, status);
    reportApiError(status, found ? kIdFound : kIdCreated);
    ids.clear();
    const int count = particles.numParticles();
    // The stored bytes are taken as they are, with no conversion from float. A double holds each
    // 32-bit whole number exactly, so no id is rounded.
    for (int i = 0; i < count; ++i) ids.append(static_cast<double>(bits(particles, pvCache.idAttr, i)));
    return true;
}

// Serves both rotation and scale. The two records are references into pvCache, so they remain
// there after the call.
void sprinxInstancer::buildTriples(const char* name, int foundLine, int createdLine, int from, int lastFrom,
                                   Sprinx::ParticleAttribute& attr, Sprinx::ParticleAttribute& last, float frameDelta)
{
    const Sprinx::ParticlesData& particles = *pvCache.particles;
    bool found = false;
    MStatus status;
    MVectorArray values = vectorArrayOf(pvCache.instanceDataFn, name, found, status);
    reportApiError(status, found ? foundLine : createdLine);
    // Comes before the attribute is examined, so one with an unsuitable shape leaves an empty
    // array under this name and not old values.
    values.clear();
    // The caller has already checked that the index lies within this container's attributes.
    particles.attributeInfo(from, attr);
    // Without a last choice the record keeps its old content, which does no harm because the flag
    // passed below is then false.
    if (lastFrom >= 0) particles.attributeInfo(lastFrom, last);
    // The velocity's values are not used here; hasVelocity only serves as the switch for motion
    // between frames.
    fillTriples(values, particles, attr, lastFrom >= 0 && hasVelocity, last, frameDelta);
}

// Chooses for each particle the object to instance. The index is never extrapolated, as a value
// between two objects would name neither of them.
void sprinxInstancer::buildObjectIndexes(int indexFrom)
{
    const Sprinx::ParticlesData& particles = *pvCache.particles;
    bool found = false;
    MStatus status;
    MDoubleArray indexes = doubleArrayOf(pvCache.instanceDataFn, "objectIndex", found, status);
    reportApiError(status, found ? kObjectIndexFound : kObjectIndexCreated);
    indexes.clear();
    particles.attributeInfo(indexFrom, pvCache.indexAttr);
    const Sprinx::ParticleAttribute& source = pvCache.indexAttr;
    const int count = particles.numParticles();
    // The stored type decides how the bytes are read: a float goes through component and is then
    // cut to a whole number, while an integer is taken directly from its bits.
    if (source.count == 1 && source.type == Sprinx::FLOAT) {
        for (int i = 0; i < count; ++i) indexes.append(truncated(component(particles, source, i, 0)));
    } else if (source.count == 1 && source.type == Sprinx::INT) {
        for (int i = 0; i < count; ++i) indexes.append(bits(particles, source, i));
    } else if (source.count > 2 && readable(source, 3)) {
        // Only the first component of a wider attribute is used. One with two components, or a
        // single one of another type, leaves the array empty.
        for (int i = 0; i < count; ++i) indexes.append(truncated(component(particles, source, i, 0)));
    }
}
