#include "sprinxInstancer.h"

#include "sprinx4MayaShared.h"
#include "sprinxInstancerValues.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPoint.h>
#include <maya/MSceneMessage.h>
#include <maya/MTime.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <map>

using namespace sprinxInstancerValues;

MTypeId sprinxInstancer::id(0x116ED5);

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

// Where a failed call on the instance data is reported. The numbers are fixed: scripts that
// watch the log for these reports key on them, so they do not follow edits of this file.
enum ApiCallLine {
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

void reportApiError(const MStatus& status, int line)
{
    if (status == MS::kSuccess) return;
    std::cerr << "\nAPI error detected in " << __FILE__ << " at line " << line << std::endl;
    status.perror("");
}

// The first of the names whose attribute has at least minCount readable components.
bool findAttribute(const Sprinx::ParticlesData& particles, std::initializer_list<const char*> names, int minCount,
                   Sprinx::ParticleAttribute& found)
{
    for (const char* name : names) {
        Sprinx::ParticleAttribute attribute;
        if (particles.attributeInfo(name, attribute) && readable(attribute, minCount)) {
            found = attribute;
            return true;
        }
    }
    return false;
}

// An index past the container's attributes counts as none.
int usable(int index, int attributeCount) { return index < attributeCount ? index : -1; }

// Rotation or scale from the attribute chosen, extrapolated from its last value between
// frames when the last value is chosen too and velocities were found.
void fillTriples(MVectorArray& values, const Sprinx::ParticlesData& particles, const Sprinx::ParticleAttribute& attr,
                 bool extrapolate, const Sprinx::ParticleAttribute& last, float frameDelta)
{
    const int count = particles.numParticles();
    if (attr.count == 1) {
        // An attribute that stores nothing gives nothing to read.
        if (!readable(attr, 1)) return;
        const bool moved = extrapolate && last.count == 1 && readable(last, 1);
        for (int i = 0; i < count; ++i) {
            float v = component(particles, attr, i, 0);
            if (moved) v = v + (v - component(particles, last, i, 0)) * frameDelta;
            values.append(MVector(v, v, v));
        }
    } else if (attr.count > 2) {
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

} // namespace

sprinxInstReaderCache::sprinxInstReaderCache() : particles(nullptr) { bbox.clear(); }

sprinxInstancer::sprinxInstancer()
    : iconSizeCm(1.0f), cacheChanged(false), loadedFile(""), seenCacheDir(""), seenCachePrefix(""),
      seenExtension(""), seenFlipYZ(false), seenRotationFrom(-1), seenScaleFrom(-1), seenIndexFrom(-1),
      seenShaderIndexFrom(-1), builtAtSubFrame(false), hasVelocity(false), lastUpdateValue(0)
{
    for (MCallbackId& callback : sceneCallbackIds) callback = 0;
    MStatus status;
    pvCache.instanceDataObject = pvCache.instanceDataFn.create(&status);
    reportApiError(status, kDataObjectCreated);
}

sprinxInstancer::~sprinxInstancer()
{
    dropParticles();
    for (MCallbackId callback : sceneCallbackIds) MMessage::removeCallback(callback);
}

void* sprinxInstancer::creator() { return new sprinxInstancer; }

MStatus sprinxInstancer::initialize()
{
    MFnNumericAttribute nAttr;
    MFnTypedAttribute tAttr;
    MFnEnumAttribute eAttr;
    MFnUnitAttribute uAttr;

    aUpdateCache = nAttr.create("updateCache", "upc", MFnNumericData::kInt, 0);
    nAttr.setHidden(true);

    aSize = uAttr.create("iconSize", "isz", MFnUnitAttribute::kDistance, 0.25);

    aFlipYZ = nAttr.create("flipYZ", "fyz", MFnNumericData::kBoolean, 0);
    nAttr.setKeyable(true);

    aCacheDir = tAttr.create("cacheDir", "cachD", MFnData::kString);
    tAttr.setReadable(true);
    tAttr.setWritable(true);
    tAttr.setKeyable(true);
    tAttr.setConnectable(true);
    tAttr.setStorable(true);

    aCacheFile = tAttr.create("cachePrefix", "cachP", MFnData::kString);
    tAttr.setReadable(true);
    tAttr.setWritable(true);
    tAttr.setKeyable(true);
    tAttr.setConnectable(true);
    tAttr.setStorable(true);

    aCacheOffset = nAttr.create("cacheOffset", "coff", MFnNumericData::kInt, 0);
    nAttr.setKeyable(true);

    aCacheStatic = nAttr.create("staticCache", "statC", MFnNumericData::kBoolean, 0);
    nAttr.setKeyable(true);

    aCacheActive = nAttr.create("cacheActive", "cAct", MFnNumericData::kBoolean, 1);
    nAttr.setKeyable(true);

    aCacheFormat = sprinx4Maya::createCacheFormatAttribute(eAttr);

    aSprinxAttributes = tAttr.create("sprinxCacheAttributes", "spxCAts", MFnData::kString);
    tAttr.setArray(true);
    tAttr.setUsesArrayDataBuilder(true);

    aPointSize = nAttr.create("pointSize", "ptsz", MFnNumericData::kInt, 2);
    nAttr.setKeyable(true);

    aDrawStyle = eAttr.create("drawStyle", "drwStyl", 0);
    eAttr.addField("points", 0);
    eAttr.addField("index#", 1);
    eAttr.addField("boundingBox", 3);
    eAttr.setChannelBox(true);

    aForceReload = nAttr.create("forceReload", "frel", MFnNumericData::kBoolean, 0);
    nAttr.setKeyable(false);

    aRenderCachePath = tAttr.create("renderCachePath", "rcp", MFnData::kString);
    tAttr.setHidden(true);

    aRotationFrom = nAttr.create("rotationFrom", "rfrm", MFnNumericData::kInt, -1);
    nAttr.setKeyable(true);
    aLastRotationFrom = nAttr.create("lastRotationFrom", "lrfrm", MFnNumericData::kInt, -1);
    nAttr.setKeyable(true);
    aScaleFrom = nAttr.create("scaleFrom", "sfrm", MFnNumericData::kInt, -1);
    nAttr.setKeyable(true);
    aLastScaleFrom = nAttr.create("lastScaleFrom", "lsfrm", MFnNumericData::kInt, -1);
    nAttr.setKeyable(true);
    aIndexFrom = nAttr.create("indexFrom", "ifrm", MFnNumericData::kInt, -1);
    nAttr.setKeyable(true);
    aShaderIndexFrom = nAttr.create("shaderIndexFrom", "sifrm", MFnNumericData::kInt, -1);
    nAttr.setKeyable(true);

    aInstanceData = tAttr.create("instanceData", "instd", MFnArrayAttrsData::kDynArrayAttrs);
    tAttr.setReadable(true);
    tAttr.setKeyable(false);
    tAttr.setStorable(false);
    tAttr.setHidden(false);

    aComputeVeloPos = nAttr.create("computeVeloPos", "cvp", MFnNumericData::kBoolean, 0);

    time = uAttr.create("time", "tm", MFnUnitAttribute::kTime, 0.0);
    uAttr.setKeyable(true);

    addAttribute(aUpdateCache);
    addAttribute(aSize);
    addAttribute(aFlipYZ);
    addAttribute(aCacheDir);
    addAttribute(aCacheFile);
    addAttribute(aCacheOffset);
    addAttribute(aCacheStatic);
    addAttribute(aCacheActive);
    addAttribute(aCacheFormat);
    addAttribute(aSprinxAttributes);
    addAttribute(aPointSize);
    addAttribute(aDrawStyle);
    addAttribute(aForceReload);
    addAttribute(aRenderCachePath);
    addAttribute(aRotationFrom);
    addAttribute(aLastRotationFrom);
    addAttribute(aScaleFrom);
    addAttribute(aLastScaleFrom);
    addAttribute(aIndexFrom);
    addAttribute(aShaderIndexFrom);
    addAttribute(aInstanceData);
    addAttribute(aComputeVeloPos);
    addAttribute(time);

    attributeAffects(aCacheDir, aUpdateCache);
    attributeAffects(aSize, aUpdateCache);
    attributeAffects(aFlipYZ, aUpdateCache);
    attributeAffects(aCacheFile, aUpdateCache);
    attributeAffects(aCacheOffset, aUpdateCache);
    attributeAffects(aCacheStatic, aUpdateCache);
    attributeAffects(aCacheFormat, aUpdateCache);
    attributeAffects(aPointSize, aUpdateCache);
    attributeAffects(aDrawStyle, aUpdateCache);
    attributeAffects(aForceReload, aUpdateCache);
    attributeAffects(aInstanceData, aUpdateCache);
    attributeAffects(aRotationFrom, aUpdateCache);
    attributeAffects(aLastRotationFrom, aUpdateCache);
    attributeAffects(aScaleFrom, aUpdateCache);
    attributeAffects(aLastScaleFrom, aUpdateCache);
    attributeAffects(aIndexFrom, aUpdateCache);
    attributeAffects(aShaderIndexFrom, aUpdateCache);
    attributeAffects(aComputeVeloPos, aUpdateCache);
    attributeAffects(time, aUpdateCache);
    attributeAffects(time, aInstanceData);
    // Whatever chooses the file or what is built from it changes the published data too.
    for (const MObject* input : {&aCacheDir, &aCacheFile, &aCacheOffset, &aCacheStatic, &aCacheFormat, &aFlipYZ,
                                 &aForceReload, &aRotationFrom, &aLastRotationFrom, &aScaleFrom, &aLastScaleFrom,
                                 &aIndexFrom, &aShaderIndexFrom, &aComputeVeloPos})
        attributeAffects(*input, aInstanceData);
    return MS::kSuccess;
}

void sprinxInstancer::postConstructor()
{
    setRenderable(true);
    sceneCallbackIds[0] = MSceneMessage::addCallback(MSceneMessage::kAfterOpen, reInit, this);
    sceneCallbackIds[1] = MSceneMessage::addCallback(MSceneMessage::kAfterImport, reInit, this);
    // Registered by number: its name differs between interface versions.
    sceneCallbackIds[2] = MSceneMessage::addCallback(static_cast<MSceneMessage::Message>(12), reInit, this);
}

void sprinxInstancer::reInit(void* data) { static_cast<sprinxInstancer*>(data)->initCallback(); }

void sprinxInstancer::initCallback()
{
    const MObject self = thisMObject();
    short format = 0;
    MPlug(self, aCacheFormat).getValue(format);
    seenExtension = sprinx4Maya::setExt(format);
    MPlug(self, aCacheDir).getValue(seenCacheDir);
    MPlug(self, aCacheFile).getValue(seenCachePrefix);
    MPlug(self, aSize).getValue(iconSizeCm);
    cacheChanged = false;
}

bool sprinxInstancer::isBounded() const { return true; }

MBoundingBox sprinxInstancer::boundingBox() const
{
    const sprinxInstReaderCache* cache = const_cast<sprinxInstancer*>(this)->updateParticleCache();
    return MBoundingBox(cache->bbox.min(), cache->bbox.max());
}

bool sprinxInstancer::GetPlugData()
{
    int value = 0;
    MPlug(thisMObject(), aUpdateCache).getValue(value);
    const bool changed = value != lastUpdateValue;
    lastUpdateValue = value;
    return changed;
}

sprinxInstReaderCache* sprinxInstancer::updateParticleCache()
{
    GetPlugData();
    return &pvCache;
}

void sprinxInstancer::dropParticles()
{
    if (pvCache.particles) pvCache.particles->release();
    pvCache.particles = nullptr;
    forgetAttributes();
}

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

MStatus sprinxInstancer::compute(const MPlug& plug, MDataBlock& block)
{
    const int rotationFromIn = block.inputValue(aRotationFrom).asInt();
    const int lastRotationFromIn = block.inputValue(aLastRotationFrom).asInt();
    const int scaleFromIn = block.inputValue(aScaleFrom).asInt();
    const int lastScaleFromIn = block.inputValue(aLastScaleFrom).asInt();
    const int indexFromIn = block.inputValue(aIndexFrom).asInt();
    const int shaderIndexFrom = block.inputValue(aShaderIndexFrom).asInt();
    if (!block.inputValue(aCacheActive).asBool()) return MS::kSuccess;

    if (plug != aUpdateCache && plug != aInstanceData) return MS::kUnknownParameter;

    const MString cacheDir = block.inputValue(aCacheDir).asString();
    const MString cachePrefix = block.inputValue(aCacheFile).asString();
    if (cacheDir.length() == 0 || cachePrefix.length() == 0) return MS::kFailure;

    const bool staticCache = block.inputValue(aCacheStatic).asBool();
    const int cacheOffset = block.inputValue(aCacheOffset).asInt();
    const short cacheFormat = block.inputValue(aCacheFormat).asShort();
    const bool forceReload = block.inputValue(aForceReload).asBool();
    const double t = block.inputValue(time).asTime().value();
    const bool flipYZ = block.inputValue(aFlipYZ).asBool();
    const MString renderCachePath = block.inputValue(aRenderCachePath).asString();
    const bool computeVeloPos = block.inputValue(aComputeVeloPos).asBool();

    const int integerFrame = static_cast<int>(std::floor(t + 0.52));
    const float frameDelta = static_cast<float>(t - integerFrame);
    const bool isSubFrame = frameDelta != 0.0f;

    int cachePadding = 0;
    MString formatExt, framePath, renderPath;
    sprinx4Maya::updateFileName(cachePrefix, cacheDir, staticCache, cacheOffset, cacheFormat, integerFrame,
                                cachePadding, formatExt, framePath, renderPath);

    // The instancer hands the renderer this frame's own file, not the path with its token.
    if (renderCachePath != framePath || renderCachePath != loadedFile)
        block.outputValue(aRenderCachePath).set(framePath);

    cacheChanged = false;
    if (formatExt != seenExtension || cacheDir != seenCacheDir || cachePrefix != seenCachePrefix ||
        flipYZ != seenFlipYZ || forceReload) {
        cacheChanged = true;
        seenExtension = formatExt;
        seenCacheDir = cacheDir;
        seenCachePrefix = cachePrefix;
        seenFlipYZ = flipYZ;
        block.outputValue(aForceReload).set(false);
    }

    const bool exists = sprinx4Maya::sprinxCacheExists(framePath.asChar());
    if (!exists) {
        dropParticles();
        pvCache.bbox.clear();
        loadedFile = "";
    }

    MFnArrayAttrsData& data = pvCache.instanceDataFn;
    if (framePath.length() != 0 && exists && (framePath != loadedFile || forceReload)) {
        cacheChanged = true;
        MGlobal::displayWarning(MString("SprinxInstancer->Loading: ") + framePath);

        dropParticles();
        pvCache.particles = Sprinx::read(framePath.asChar());
        loadedFile = framePath;

        const int count = pvCache.particles ? pvCache.particles->numParticles() : 0;
        if (count == 0) {
            // The box of the file held before would outlive its particles.
            pvCache.bbox.clear();
        } else {
            char text[64];
            std::snprintf(text, sizeof text, "%d", count);
            MGlobal::displayInfo(MString("SprinxInstancer-> LOADED: ") + text + " particles");
            block.outputValue(aForceReload).set(false);
            block.setClean(aForceReload);
            data.clear();
        }
    }

    // A file without particles instances nothing: the arrays of the file before must not
    // be published with it.
    if (pvCache.particles && pvCache.particles->numParticles() == 0) {
        emptyArrays(data);
        block.outputValue(aInstanceData).set(pvCache.instanceDataObject);
        block.setClean(aInstanceData);
        block.setClean(plug);
        return MS::kSuccess;
    }

    if (pvCache.particles) {
        const Sprinx::ParticlesData& particles = *pvCache.particles;
        const int count = particles.numParticles();
        const int n = particles.numAttributes();
        MFnArrayAttrsData::Type arrayType;
        MStatus status;

        hasVelocity = false;
        if (computeVeloPos) {
            // A velocity without three components cannot move a position.
            hasVelocity = findAttribute(particles, {"velocity", "Velocity", "V"}, 3, pvCache.velocityAttr);
            if (!hasVelocity)
                MGlobal::displayWarning("SprinxInstancer->Failed to find velocity attribute motion blur will be impaired ");
        }

        pvCache.bbox.clear();
        // Positions are read as three floats per particle; fewer components are no position.
        if (!findAttribute(particles, {"position", "Position"}, 3, pvCache.positionAttr)) {
            // Kept, but the draw class must not read it with a record of another container.
            pvCache.positionAttr = Sprinx::ParticleAttribute();
            MGlobal::displayError("SprinxInstancer->Failed to find position attribute ");
            return MS::kFailure;
        }
        const bool positionFound = data.checkArrayExist("position", arrayType);
        MVectorArray positions =
            positionFound ? data.getVectorData("position", &status) : data.vectorArray("position", &status);
        reportApiError(status, positionFound ? kPositionFound : kPositionCreated);
        positions.clear();
        const bool moving = hasVelocity && isSubFrame;
        // Whole frames a second; a time unit longer than a second (minutes, hours) keeps its
        // fraction, where the whole number would be 0 and the positions infinite.
        const double unitsPerSecond = MTime(1.0, MTime::kSeconds).asUnits(MTime::uiUnit());
        const double fps = unitsPerSecond >= 1.0 ? static_cast<int>(static_cast<float>(unitsPerSecond)) : unitsPerSecond;
        for (int i = 0; i < count; ++i) {
            double p[3];
            for (int k = 0; k < 3; ++k) {
                p[k] = component(particles, pvCache.positionAttr, i, k);
                if (moving) p[k] += component(particles, pvCache.velocityAttr, i, k) / fps * frameDelta;
            }
            positions.append(MVector(p[0], p[1], p[2]));
            pvCache.bbox.expand(MPoint(p[0], p[1], p[2], 1.0));
        }

        // An id must hold the four bytes that are read as its value.
        if (!findAttribute(particles, {"id", "ID", "particleId", "ParticleId"}, 1, pvCache.idAttr)) {
            MGlobal::displayError("SprinxInstancer->Failed to find id attribute ");
            return MS::kFailure;
        }
        const bool idFound = data.checkArrayExist("id", arrayType);
        MDoubleArray ids = idFound ? data.getDoubleData("id", &status) : data.doubleArray("id", &status);
        reportApiError(status, idFound ? kIdFound : kIdCreated);
        ids.clear();
        for (int i = 0; i < count; ++i) ids.append(static_cast<double>(bits(particles, pvCache.idAttr, i)));

        // The name step below still sees the indexes as given, to set those past the names back.
        const int rotationFrom = usable(rotationFromIn, n);
        const int lastRotationFrom = usable(lastRotationFromIn, n);
        const int scaleFrom = usable(scaleFromIn, n);
        const int lastScaleFrom = usable(lastScaleFromIn, n);
        const int indexFrom = usable(indexFromIn, n);

        // After a sub-frame the arrays hold extrapolated values, which a whole frame replaces.
        if (isSubFrame || builtAtSubFrame || cacheChanged || rotationFrom != seenRotationFrom ||
            scaleFrom != seenScaleFrom || indexFrom != seenIndexFrom || shaderIndexFrom != seenShaderIndexFrom) {
            if (rotationFrom >= 0) {
                const bool found = data.checkArrayExist("rotation", arrayType);
                MVectorArray rotations =
                    found ? data.getVectorData("rotation", &status) : data.vectorArray("rotation", &status);
                reportApiError(status, found ? kRotationFound : kRotationCreated);
                rotations.clear();
                particles.attributeInfo(rotationFrom, pvCache.rotationAttr);
                if (lastRotationFrom >= 0) particles.attributeInfo(lastRotationFrom, pvCache.lastRotationAttr);
                fillTriples(rotations, particles, pvCache.rotationAttr, lastRotationFrom >= 0 && hasVelocity,
                            pvCache.lastRotationAttr, frameDelta);
            }
            if (scaleFrom >= 0) {
                const bool found = data.checkArrayExist("scale", arrayType);
                MVectorArray scales = found ? data.getVectorData("scale", &status) : data.vectorArray("scale", &status);
                reportApiError(status, found ? kScaleFound : kScaleCreated);
                scales.clear();
                particles.attributeInfo(scaleFrom, pvCache.scaleAttr);
                if (lastScaleFrom >= 0) particles.attributeInfo(lastScaleFrom, pvCache.lastScaleAttr);
                fillTriples(scales, particles, pvCache.scaleAttr, lastScaleFrom >= 0 && hasVelocity,
                            pvCache.lastScaleAttr, frameDelta);
            }
            if (indexFrom >= 0) {
                const bool found = data.checkArrayExist("objectIndex", arrayType);
                MDoubleArray indexes =
                    found ? data.getDoubleData("objectIndex", &status) : data.doubleArray("objectIndex", &status);
                reportApiError(status, found ? kObjectIndexFound : kObjectIndexCreated);
                indexes.clear();
                particles.attributeInfo(indexFrom, pvCache.indexAttr);
                const Sprinx::ParticleAttribute& source = pvCache.indexAttr;
                if (source.count == 1 && source.type == Sprinx::FLOAT) {
                    for (int i = 0; i < count; ++i) indexes.append(truncated(component(particles, source, i, 0)));
                } else if (source.count == 1 && source.type == Sprinx::INT) {
                    for (int i = 0; i < count; ++i) indexes.append(bits(particles, source, i));
                } else if (source.count > 2 && readable(source, 3)) {
                    for (int i = 0; i < count; ++i) indexes.append(truncated(component(particles, source, i, 0)));
                }
            }
            seenRotationFrom = rotationFrom;
            seenScaleFrom = scaleFrom;
            seenIndexFrom = indexFrom;
            seenShaderIndexFrom = shaderIndexFrom;
            builtAtSubFrame = isSubFrame;
        }
    }

    block.outputValue(aInstanceData).set(pvCache.instanceDataObject);
    block.setClean(aInstanceData);

    if (pvCache.particles) {
        const Sprinx::ParticlesData& particles = *pvCache.particles;
        const int n = particles.numAttributes();
        const MObject self = thisMObject();
        MPlug namesPlug(self, aSprinxAttributes);
        const unsigned int m = namesPlug.numElements();
        // Indexes past the names published so far (or below -1) are given back as -1.
        const std::pair<int, const MObject*> indexes[] = {
            {rotationFromIn, &aRotationFrom},   {scaleFromIn, &aScaleFrom}, {lastRotationFromIn, &aLastRotationFrom},
            {lastScaleFromIn, &aLastScaleFrom}, {indexFromIn, &aIndexFrom}, {shaderIndexFrom, &aShaderIndexFrom}};
        for (const auto& index : indexes)
            if (static_cast<unsigned int>(index.first) + 1u > m) block.outputValue(*index.second).set(-1);

        if (cacheChanged || m != static_cast<unsigned int>(n)) {
            attributeNames.clear();
            for (int i = 0; i < n; ++i) {
                Sprinx::ParticleAttribute attribute;
                particles.attributeInfo(i, attribute);
                const MString name(attribute.name.c_str());
                namesPlug.elementByLogicalIndex(static_cast<unsigned int>(i)).setValue(name);
                attributeNames.append(name);
            }
            MIntArray existing;
            namesPlug.getExistingArrayAttributeIndices(existing);
            MArrayDataHandle hNames = block.outputArrayValue(aSprinxAttributes);
            MArrayDataBuilder bNames = hNames.builder();
            for (unsigned int k = 0; k < existing.length(); ++k)
                if (existing[k] >= n) bNames.removeElement(static_cast<unsigned int>(existing[k]));
            hNames.set(bNames);
        }
    }

    block.setClean(plug);
    return MS::kSuccess;
}
