/*
 * Loads the particle cache file for the current frame into a Maya shape and turns chosen
 * attributes into colour, alpha and radius arrays with one entry per particle. The work is done in
 * compute, which Maya runs when updateCache is pulled while dirty; boundingBox and
 * updateParticleCache make that pull and then use pvCache. loadedFile and the seen fields remember
 * the inputs of earlier work, so the file is read again and each array rebuilt only when something
 * it depends on has changed. The node owns the container and the arrays in pvCache, and the
 * destructor gives them back.
 */
#include "sprinxVisualizer.h"

#include "sprinx4MayaShared.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MDistance.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPoint.h>
#include <maya/MSceneMessage.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

// Binary scene files identify the node type by this number, so changing it would leave nodes in
// saved scenes unrecognised.
MTypeId sprinxVisualizer::id(0x116ECF);

MObject sprinxVisualizer::time;
MObject sprinxVisualizer::aUpdateCache;
MObject sprinxVisualizer::aSize;
MObject sprinxVisualizer::aFlipYZ;
MObject sprinxVisualizer::aDrawSkip;
MObject sprinxVisualizer::aCacheDir;
MObject sprinxVisualizer::aCacheFile;
MObject sprinxVisualizer::aCacheOffset;
MObject sprinxVisualizer::aCacheStatic;
MObject sprinxVisualizer::aCacheActive;
MObject sprinxVisualizer::aCacheFormat;
MObject sprinxVisualizer::aSprinxAttributes;
MObject sprinxVisualizer::aColorFrom;
MObject sprinxVisualizer::aAlphaFrom;
MObject sprinxVisualizer::aRadiusFrom;
MObject sprinxVisualizer::aPointSize;
MObject sprinxVisualizer::aDefaultPointColor;
MObject sprinxVisualizer::aDefaultAlpha;
MObject sprinxVisualizer::aInvertAlpha;
MObject sprinxVisualizer::aDefaultRadius;
MObject sprinxVisualizer::aDrawStyle;
MObject sprinxVisualizer::aForceReload;
MObject sprinxVisualizer::aRenderCachePath;

namespace {

// Components that can be read as 4-byte floats; 0 for a type that stores nothing.
int floatComponents(const Sprinx::ParticleAttribute& attribute)
{
    return Sprinx::componentSize(attribute.type) == 4 ? attribute.count : 0;
}

// One attribute's values read as 4-byte floats whatever its type. Every container keeps its
// particles in one block, so particle i's value lies i strides after particle 0's.
class FloatColumn
{
public:
    // Without an attribute nothing is looked at and nothing may be read.
    FloatColumn(const Sprinx::ParticlesData& particles, const Sprinx::ParticleAttribute* attribute)
    {
        // Both members keep their defaults, a null base and a zero stride, so a caller must test
        // its source before asking for a value.
        if (!attribute) return;
        const int count = particles.numParticles();
        if (count > 0) base = static_cast<const char*>(particles.dataInternal(*attribute, 0));
        // The stride is measured as the distance between the first two particles. With a single
        // particle it stays 0, which is enough because only index 0 is then read.
        if (count > 1) stride = static_cast<const char*>(particles.dataInternal(*attribute, 1)) - base;
    }
    float operator()(int i, int k) const
    {
        float value;
        // With a stride of 28 bytes, component 2 of particle 5 lies at 5 * 28 + 8 = 148 bytes from
        // base. Widening i before the multiplication matters for large files: 100 million
        // particles at that stride pass the int range. Neither i nor k is checked, so callers must
        // stay within the particle and component counts.
        std::memcpy(&value, base + static_cast<std::ptrdiff_t>(i) * stride + 4 * k, sizeof value);
        return value;
    }
    // Rec. 709 weights, which add up to 1, so white gives 1 and (1, 0.5, 0) gives 0.5702. It reads
    // components 0 to 2, so the attribute must have at least three.
    float luminance(int i) const
    {
        return static_cast<float>(0.2126 * (*this)(i, 0) + 0.7152 * (*this)(i, 1) + 0.0722 * (*this)(i, 2));
    }

private:
    const char* base = nullptr;
    std::ptrdiff_t stride = 0;
};

// A position must have three readable components: every drawing reads three floats.
bool findPosition(const Sprinx::ParticlesData& particles, Sprinx::ParticleAttribute& found)
{
    // The lower-case name is preferred, but if it has fewer than three readable components the
    // search goes on to the other spelling. On failure the caller's record is left untouched.
    for (const char* name : {"position", "Position"}) {
        Sprinx::ParticleAttribute attribute;
        if (particles.attributeInfo(name, attribute) && floatComponents(attribute) >= 3) {
            found = attribute;
            return true;
        }
    }
    return false;
}

} // namespace

// The array pointers must start as null: the first realloc in resizeArrays then acts as malloc,
// and free in the destructor is harmless if no file was ever loaded.
sprinxVizReaderCache::sprinxVizReaderCache() : particles(nullptr), rgbColors(nullptr), rgbaColors(nullptr)
{
    bbox.clear();
}

// The empty loadedFile differs from any real path, so the first compute that finds a file reads it
// and, through cacheChanged, builds all the arrays whatever the seen fields hold.
sprinxVisualizer::sprinxVisualizer()
    : iconSizeCm(1.0f), cacheChanged(false), loadedFile(""), seenCacheDir(""), seenCachePrefix(""),
      seenExtension(""), seenStaticCache(false), seenColorFrom(-1), seenOpacityFrom(-1), seenRadiusFrom(-1),
      seenDefaultAlpha(0.0f), seenInvertAlpha(false), seenDefaultRadius(1.0f), seenFlipYZ(false),
      lastUpdateValue(0)
{
    for (MCallbackId& callback : sceneCallbackIds) callback = 0;
    seenDefaultColor[0] = 1.0f;
    seenDefaultColor[1] = 0.0f;
    seenDefaultColor[2] = 0.0f;
}

sprinxVisualizer::~sprinxVisualizer()
{
    // The container is given back through its own release, while the colour arrays come from
    // realloc and so need free.
    if (pvCache.particles) pvCache.particles->release();
    pvCache.particles = nullptr;
    std::free(pvCache.rgbColors);
    std::free(pvCache.rgbaColors);
    pvCache.rgbColors = nullptr;
    pvCache.rgbaColors = nullptr;
    pvCache.radii.clear();
    // The callbacks carry this node's address as client data, so they must be gone before the
    // object is.
    for (MCallbackId callback : sceneCallbackIds) MMessage::removeCallback(callback);
}

void* sprinxVisualizer::creator() { return new sprinxVisualizer; }

MStatus sprinxVisualizer::initialize()
{
    MFnNumericAttribute nAttr;
    MFnTypedAttribute tAttr;
    MFnEnumAttribute eAttr;
    MFnUnitAttribute uAttr;

    // The output that drives the node: reading it while it is dirty is what makes Maya call
    // compute.
    aUpdateCache = nAttr.create("updateCache", "upc", MFnNumericData::kInt, 0);
    nAttr.setHidden(true);

    aSize = uAttr.create("iconSize", "isz", MFnUnitAttribute::kDistance, 0.25);

    aFlipYZ = nAttr.create("flipYZ", "fyz", MFnNumericData::kBoolean, 0);
    nAttr.setKeyable(true);

    aDrawSkip = nAttr.create("drawSkip", "dsk", MFnNumericData::kInt, 0);
    nAttr.setKeyable(true);
    nAttr.setReadable(true);
    nAttr.setWritable(true);
    nAttr.setConnectable(true);
    nAttr.setStorable(true);
    nAttr.setMin(0);
    nAttr.setMax(1000);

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
    // Needed for compute to get a builder from the array handle and remove names that no longer
    // apply.
    tAttr.setUsesArrayDataBuilder(true);

    // This index and the two after it number the attributes of the loaded file, in the order
    // published in sprinxCacheAttributes. With -1 no attribute is used and the default value
    // applies.
    aColorFrom = nAttr.create("colorFrom", "cfrm", MFnNumericData::kInt, -1);
    nAttr.setKeyable(true);

    aAlphaFrom = nAttr.create("opacityFrom", "ofrm", MFnNumericData::kInt, -1);
    nAttr.setKeyable(true);

    aRadiusFrom = nAttr.create("radiusFrom", "rfrm", MFnNumericData::kInt, -1);
    nAttr.setKeyable(true);

    aPointSize = nAttr.create("pointSize", "ptsz", MFnNumericData::kInt, 2);
    nAttr.setKeyable(true);

    aDefaultPointColor = nAttr.createColor("defaultPointColor", "dpc");
    nAttr.setDefault(1.0f, 0.0f, 0.0f);
    nAttr.setKeyable(true);

    aDefaultAlpha = nAttr.create("defaultAlpha", "dalf", MFnNumericData::kFloat, 1.0);
    nAttr.setKeyable(true);
    nAttr.setMin(0.0f);
    nAttr.setMax(1.0f);

    aInvertAlpha = nAttr.create("invertAlpha", "ialph", MFnNumericData::kBoolean, 0);
    nAttr.setKeyable(true);

    aDefaultRadius = nAttr.create("defaultRadius", "drad", MFnNumericData::kFloat, 1.0);
    nAttr.setKeyable(true);
    nAttr.setMin(0.0f);

    aDrawStyle = eAttr.create("drawStyle", "drwStyl", 0);
    eAttr.addField("points", 0);
    eAttr.addField("radius", 1);
    eAttr.addField("disk", 2);
    eAttr.addField("boundingBox", 3);
    eAttr.setChannelBox(true);

    aForceReload = nAttr.create("forceReload", "frel", MFnNumericData::kBoolean, 0);
    nAttr.setKeyable(false);

    aRenderCachePath = tAttr.create("renderCachePath", "rcp", MFnData::kString);
    tAttr.setHidden(true);

    time = nAttr.create("time", "tm", MFnNumericData::kInt, 0);
    nAttr.setKeyable(true);

    addAttribute(aUpdateCache);
    addAttribute(aSize);
    addAttribute(aFlipYZ);
    addAttribute(aDrawSkip);
    addAttribute(aCacheDir);
    addAttribute(aCacheFile);
    addAttribute(aCacheOffset);
    addAttribute(aCacheStatic);
    addAttribute(aCacheActive);
    addAttribute(aCacheFormat);
    addAttribute(aSprinxAttributes);
    addAttribute(aColorFrom);
    addAttribute(aAlphaFrom);
    addAttribute(aRadiusFrom);
    addAttribute(aPointSize);
    addAttribute(aDefaultPointColor);
    addAttribute(aDefaultAlpha);
    addAttribute(aInvertAlpha);
    addAttribute(aDefaultRadius);
    addAttribute(aDrawStyle);
    addAttribute(aForceReload);
    addAttribute(aRenderCachePath);
    addAttribute(time);

    // An input listed here marks updateCache dirty when it changes. A new input that compute reads
    // needs its own line, or changing it alone would leave the old arrays in place.
    attributeAffects(aCacheDir, aUpdateCache);
    attributeAffects(aSize, aUpdateCache);
    attributeAffects(aFlipYZ, aUpdateCache);
    attributeAffects(aCacheFile, aUpdateCache);
    attributeAffects(aCacheOffset, aUpdateCache);
    attributeAffects(aCacheStatic, aUpdateCache);
    attributeAffects(aCacheFormat, aUpdateCache);
    attributeAffects(aColorFrom, aUpdateCache);
    attributeAffects(aAlphaFrom, aUpdateCache);
    attributeAffects(aRadiusFrom, aUpdateCache);
    attributeAffects(aPointSize, aUpdateCache);
    attributeAffects(aDefaultPointColor, aUpdateCache);
    attributeAffects(aDefaultAlpha, aUpdateCache);
    attributeAffects(aInvertAlpha, aUpdateCache);
    attributeAffects(aDefaultRadius, aUpdateCache);
    attributeAffects(aDrawStyle, aUpdateCache);
    attributeAffects(aForceReload, aUpdateCache);
    attributeAffects(time, aUpdateCache);
    attributeAffects(time, aRenderCachePath);
    return MS::kSuccess;
}

// Maya calls this once the node's MObject exists; the constructor runs too early to use it, and
// initCallback depends on it through thisMObject.
void sprinxVisualizer::postConstructor()
{
    setRenderable(true);
    sceneCallbackIds[0] = MSceneMessage::addCallback(MSceneMessage::kAfterOpen, reInit, this);
    sceneCallbackIds[1] = MSceneMessage::addCallback(MSceneMessage::kAfterImport, reInit, this);
    // Registered by number: its name differs between interface versions.
    sceneCallbackIds[2] = MSceneMessage::addCallback(static_cast<MSceneMessage::Message>(12), reInit, this);
}

void sprinxVisualizer::reInit(void* data) { static_cast<sprinxVisualizer*>(data)->initCallback(); }

// Takes the scene's present values as already seen, so that they do not count as changes in the
// next compute. loadedFile is left alone, so a file that is not yet held is still read then.
void sprinxVisualizer::initCallback()
{
    const MObject self = thisMObject();
    short format = 0;
    MPlug(self, aCacheFormat).getValue(format);
    seenExtension = sprinx4Maya::setExt(format);
    MPlug(self, aCacheDir).getValue(seenCacheDir);
    MPlug(self, aCacheFile).getValue(seenCachePrefix);
    MPlug(self, aDefaultAlpha).getValue(seenDefaultAlpha);
    MPlug(self, aDefaultRadius).getValue(seenDefaultRadius);
    MPlug(self, aColorFrom).getValue(seenColorFrom);
    MPlug(self, aAlphaFrom).getValue(seenOpacityFrom);
    MPlug(self, aRadiusFrom).getValue(seenRadiusFrom);
    MPlug(self, aSize).getValue(iconSizeCm);
    MPlug(self, aInvertAlpha).getValue(seenInvertAlpha);
    MPlug(self, aCacheStatic).getValue(seenStaticCache);
    cacheChanged = false;
}

bool sprinxVisualizer::isBounded() const { return true; }

MBoundingBox sprinxVisualizer::boundingBox() const
{
    // Maya declares this method const, but bringing the cache up to date can run compute and
    // change the node, hence the cast.
    const sprinxVizReaderCache* cache = const_cast<sprinxVisualizer*>(this)->updateParticleCache();
    return MBoundingBox(cache->bbox.min(), cache->bbox.max());
}

bool sprinxVisualizer::GetPlugData()
{
    int value = 0;
    // If the plug is dirty, Maya runs compute inside this getValue, so pvCache may hold a
    // different container and differently placed arrays when it returns.
    MPlug(thisMObject(), aUpdateCache).getValue(value);
    const bool changed = value != lastUpdateValue;
    lastUpdateValue = value;
    return changed;
}

// Returns the node's own record, which the caller must not free. Pointers taken out of it hold
// only until the next compute, which may release the container or move the arrays.
sprinxVizReaderCache* sprinxVisualizer::updateParticleCache()
{
    GetPlugData();
    return &pvCache;
}

void sprinxVisualizer::dropParticles()
{
    if (pvCache.particles) pvCache.particles->release();
    // Cleared so that neither a later drop nor the destructor releases the same container twice.
    // The box and loadedFile are left to the caller, because the failure paths treat them
    // differently.
    pvCache.particles = nullptr;
}

// For 1000 particles this asks for 12000 bytes of RGB and 16000 of RGBA. Each realloc result goes
// through a local first: on failure the old block is still allocated, and overwriting its only
// pointer with null would leak it. After a false return the arrays may differ in length, so the
// caller has to drop the particles.
bool sprinxVisualizer::resizeArrays(int count)
{
    const size_t n = static_cast<size_t>(count);
    float* rgb = static_cast<float*>(std::realloc(pvCache.rgbColors, n * 3 * sizeof(float)));
    if (!rgb) return false;
    pvCache.rgbColors = rgb;
    float* rgba = static_cast<float*>(std::realloc(pvCache.rgbaColors, n * 4 * sizeof(float)));
    if (!rgba) return false;
    pvCache.rgbaColors = rgba;
    pvCache.radii.clear();
    pvCache.radii.setLength(static_cast<unsigned int>(count));
    return true;
}

// Runs in stages: read the inputs, work out the path, load the file if needed, then rebuild
// colour, alpha and radius, and finally publish the attribute names. The order matters, since the
// colour stage may reset the three source indexes that the later stages use.
MStatus sprinxVisualizer::compute(const MPlug& plug, MDataBlock& block)
{
    int colorFrom = block.inputValue(aColorFrom).asInt();
    int opacityFrom = block.inputValue(aAlphaFrom).asInt();
    int radiusFrom = block.inputValue(aRadiusFrom).asInt();
    // While the cache is inactive the node keeps the particles and arrays it already has.
    if (!block.inputValue(aCacheActive).asBool()) return MS::kSuccess;

    if (plug != aUpdateCache) return MS::kUnknownParameter;

    const MString cacheDir = block.inputValue(aCacheDir).asString();
    const MString cachePrefix = block.inputValue(aCacheFile).asString();
    if (cacheDir.length() == 0 || cachePrefix.length() == 0) return MS::kFailure;

    const bool staticCache = block.inputValue(aCacheStatic).asBool();
    const int cacheOffset = block.inputValue(aCacheOffset).asInt();
    const short cacheFormat = block.inputValue(aCacheFormat).asShort();
    float defaultColor[3];
    {
        MDataHandle hColor = block.inputValue(aDefaultPointColor);
        const float3& c = hColor.asFloat3();
        defaultColor[0] = c[0];
        defaultColor[1] = c[1];
        defaultColor[2] = c[2];
    }
    const float defaultAlpha = block.inputValue(aDefaultAlpha).asFloat();
    const bool invertAlpha = block.inputValue(aInvertAlpha).asBool();
    const float defaultRadius = block.inputValue(aDefaultRadius).asFloat();
    const bool forceReload = block.inputValue(aForceReload).asBool();
    const int frame = block.inputValue(time).asInt();
    const bool flipYZ = block.inputValue(aFlipYZ).asBool();
    const MString renderCachePath = block.inputValue(aRenderCachePath).asString();

    int cachePadding = 0;
    MString formatExt, framePath, renderPath;
    // framePath is the file this node loads below; renderPath is only handed on through
    // renderCachePath.
    sprinx4Maya::updateFileName(cachePrefix, cacheDir, staticCache, cacheOffset, cacheFormat, frame, cachePadding,
                                formatExt, framePath, renderPath);

    if (renderCachePath != renderPath || forceReload) block.outputValue(aRenderCachePath).set(renderPath);

    // Describes this run only. Once true, it forces all three arrays and the name list to be
    // rebuilt. A change of flipYZ alone therefore rebuilds them from the container already held,
    // because the file is read again only for a new path or a forced reload.
    cacheChanged = false;
    if (formatExt != seenExtension || cacheDir != seenCacheDir || cachePrefix != seenCachePrefix ||
        flipYZ != seenFlipYZ || staticCache != seenStaticCache || forceReload) {
        cacheChanged = true;
        seenExtension = formatExt;
        seenCacheDir = cacheDir;
        seenCachePrefix = cachePrefix;
        seenFlipYZ = flipYZ;
        seenStaticCache = staticCache;
        block.outputValue(aForceReload).set(false);
    }

    const bool exists = sprinx4Maya::sprinxCacheExists(framePath.asChar());
    // A frame without a file shows nothing rather than the previous frame's particles. Emptying
    // loadedFile lets the same path load again once the file appears.
    if (!exists) {
        dropParticles();
        pvCache.bbox.clear();
        loadedFile = "";
    }

    if (framePath.length() != 0 && exists && (framePath != loadedFile || forceReload)) {
        cacheChanged = true;
        MGlobal::displayWarning(MString("SprinxVisualizer->Loading: ") + framePath);

        // The old container goes first, so the node never holds two at once.
        dropParticles();
        pvCache.particles = Sprinx::read(framePath.asChar());
        // Set even when the read gave null, so an unreadable file is tried once and not at every
        // evaluation; a new path or forceReload tries again.
        loadedFile = framePath;

        if (!pvCache.particles) {
            pvCache.bbox.clear();
        } else {
            const int count = pvCache.particles->numParticles();
            // This must come before resizeArrays: a realloc of zero bytes may return null, which
            // would be reported as a lack of memory.
            if (count == 0) {
                // The box of the file held before would outlive its particles.
                pvCache.bbox.clear();
                return MS::kSuccess;
            }

            char text[64];
            std::snprintf(text, sizeof text, "%d", count);
            MGlobal::displayInfo(MString("SprinxVisualizer-> LOADED: ") + text + " particles");

            // A container whose arrays or position can't be had is dropped rather than kept
            // undrawn; loadedFile keeps its path, so the file is not read again each time.
            if (!resizeArrays(count)) {
                MGlobal::displayError("SprinxVisualizer->unable to allocate new memory for particles");
                dropParticles();
                pvCache.bbox.clear();
                return MS::kFailure;
            }

            // expand only ever enlarges a box, so it has to start empty or it would still enclose
            // the previous file's particles. Clearing it before the position search also leaves it
            // empty if that fails.
            pvCache.bbox.clear();
            if (!findPosition(*pvCache.particles, pvCache.positionAttr)) {
                MGlobal::displayError("SprinxVisualizer->Failed to find position attribute ");
                dropParticles();
                return MS::kFailure;
            }

            const FloatColumn position(*pvCache.particles, &pvCache.positionAttr);
            for (int i = 0; i < count; ++i)
                pvCache.bbox.expand(MPoint(position(i, 0), position(i, 1), position(i, 2), 1.0));

            block.outputValue(aForceReload).set(false);
            block.setClean(aForceReload);
        }
    }

    // Covers a missing frame and a failed read. Marking the plug clean stops each later pull from
    // repeating the work until an input changes; below this point the container is known to exist.
    if (!pvCache.particles) {
        block.setClean(plug);
        return MS::kSuccess;
    }

    const Sprinx::ParticlesData& particles = *pvCache.particles;
    const int n = particles.numAttributes();
    const int count = particles.numParticles();
    float* rgb = pvCache.rgbColors;
    float* rgba = pvCache.rgbaColors;

    bool colourInputsChanged = cacheChanged || colorFrom != seenColorFrom;
    for (int k = 0; k < 3; ++k)
        if (!(defaultColor[k] == seenDefaultColor[k])) colourInputsChanged = true;
    if (colourInputsChanged) {
        // One index past the end resets all three, on the node as well as in the locals. With four
        // attributes the valid indexes are 0 to 3, so a colorFrom of 5 also sends opacityFrom and
        // radiusFrom back to -1.
        if (opacityFrom >= n || colorFrom >= n || radiusFrom >= n) {
            for (const MObject* attribute : {&aColorFrom, &aAlphaFrom, &aRadiusFrom}) {
                block.outputValue(*attribute).set(-1);
                block.setClean(*attribute);
            }
            colorFrom = opacityFrom = radiusFrom = -1;
        }

        const Sprinx::ParticleAttribute* source = nullptr;
        if (colorFrom >= 0) {
            particles.attributeInfo(colorFrom, pvCache.colorAttr);
            // An attribute that stores nothing gives the default colour.
            if (floatComponents(pvCache.colorAttr) >= 1) source = &pvCache.colorAttr;
        }
        // Three separate channels are taken from a VECTOR or from an attribute with more than
        // three components. A FLOAT with exactly three falls to the other branch and gives a grey
        // from its first component.
        const bool threeComponents = source && floatComponents(*source) >= 3 &&
                                     (source->type == Sprinx::VECTOR || source->count > 3);
        const FloatColumn values(particles, source);
        for (int i = 0; i < count; ++i) {
            float c[3] = {defaultColor[0], defaultColor[1], defaultColor[2]};
            if (threeComponents) {
                for (int k = 0; k < 3; ++k) c[k] = values(i, k);
            } else if (source) {
                c[0] = c[1] = c[2] = values(i, 0);
            }
            // Particle 2 fills rgb[6] to rgb[8] and rgba[8] to rgba[10]. Its alpha, rgba[11], is
            // left to the next stage, so a colour change does not disturb alphas already computed.
            for (int k = 0; k < 3; ++k) {
                rgb[3 * i + k] = c[k];
                rgba[4 * i + k] = c[k];
            }
        }
        seenColorFrom = colorFrom;
        for (int k = 0; k < 3; ++k) seenDefaultColor[k] = defaultColor[k];
    }

    // cacheChanged has to be part of this test: after a load, the resized array has no valid
    // alphas for the new particles even if the alpha inputs are the same.
    if (cacheChanged || opacityFrom != seenOpacityFrom || !(defaultAlpha == seenDefaultAlpha) ||
        invertAlpha != seenInvertAlpha) {
        const Sprinx::ParticleAttribute* source = nullptr;
        if (opacityFrom >= 0 && opacityFrom < n) {
            particles.attributeInfo(opacityFrom, pvCache.opacityAttr);
            if (floatComponents(pvCache.opacityAttr) >= 1) source = &pvCache.opacityAttr;
        }
        const int components = source ? floatComponents(*source) : 0;
        // A default of 0.25 becomes 0.75 when inverted. Attribute values are inverted one by one
        // in the loop instead.
        const float fixedAlpha = invertAlpha ? 1.0f - defaultAlpha : defaultAlpha;
        const FloatColumn values(particles, source);
        for (int i = 0; i < count; ++i) {
            float alpha = fixedAlpha;
            if (source) {
                // Exactly four components are taken as RGBA, so the fourth is the alpha. Three, or
                // more than four, are reduced to their luminance.
                if (components == 4)
                    alpha = values(i, 3);
                else if (components >= 3)
                    alpha = values.luminance(i);
                else  // one component, or two, of which the luminance would need a third
                    alpha = values(i, 0);
                if (invertAlpha) alpha = 1.0f - alpha;
            }
            rgba[4 * i + 3] = alpha;
        }
        seenOpacityFrom = opacityFrom;
        seenDefaultAlpha = defaultAlpha;
        seenInvertAlpha = invertAlpha;
    }

    if (cacheChanged || radiusFrom != seenRadiusFrom || !(defaultRadius == seenDefaultRadius)) {
        const Sprinx::ParticleAttribute* source = nullptr;
        if (radiusFrom >= 0 && radiusFrom < n) {
            particles.attributeInfo(radiusFrom, pvCache.radiusAttr);
            if (floatComponents(pvCache.radiusAttr) >= 1) source = &pvCache.radiusAttr;
        }
        const int components = source ? floatComponents(*source) : 0;
        const FloatColumn values(particles, source);
        for (int i = 0; i < count; ++i) {
            // Without a source the default is the radius itself; with one it becomes a scale
            // factor, so a default of 0.5 and an attribute value of 3 give 1.5.
            float radius = defaultRadius;
            if (source) {
                if (components >= 3)
                    radius = values.luminance(i) * defaultRadius;
                else
                    radius = defaultRadius * values(i, 0);
            }
            pvCache.radii[static_cast<unsigned int>(i)] = radius;
        }
        seenRadiusFrom = radiusFrom;
        seenDefaultRadius = defaultRadius;
    }

    const MObject self = thisMObject();
    MPlug namesPlug(self, aSprinxAttributes);
    const unsigned int m = namesPlug.numElements();
    // Indexes past the names published so far (or below -1) are given back as -1.
    if (static_cast<unsigned int>(colorFrom) + 1u > m) block.outputValue(aColorFrom).set(-1);
    // The unsigned sum checks both ends at once. With three names, index 2 gives 3 and is kept,
    // while 3 gives 4 and is reset; -1 wraps to 0 and always passes, and -2 becomes the largest
    // unsigned value and is reset.
    if (static_cast<unsigned int>(opacityFrom) + 1u > m) block.outputValue(aAlphaFrom).set(-1);
    if (static_cast<unsigned int>(radiusFrom) + 1u > m) block.outputValue(aRadiusFrom).set(-1);

    // The count is compared too, so the list is also renewed when the plug has a different number
    // of elements from the file, even though no load took place.
    if (cacheChanged || m != static_cast<unsigned int>(n)) {
        attributeNames.clear();
        for (int i = 0; i < n; ++i) {
            Sprinx::ParticleAttribute attribute;
            particles.attributeInfo(i, attribute);
            const MString name(attribute.name.c_str());
            // The logical index is the attribute's number in the file, so a name's position can be
            // used directly as colorFrom, opacityFrom or radiusFrom.
            namesPlug.elementByLogicalIndex(static_cast<unsigned int>(i)).setValue(name);
            attributeNames.append(name);
        }
        // Removes names left from a file with more attributes: going from six to four drops
        // elements 4 and 5. Existing logical indexes are asked for because a Maya array can be
        // sparse, so counting up to its length could miss some.
        MIntArray existing;
        namesPlug.getExistingArrayAttributeIndices(existing);
        MArrayDataHandle hNames = block.outputArrayValue(aSprinxAttributes);
        MArrayDataBuilder bNames = hNames.builder();
        for (unsigned int k = 0; k < existing.length(); ++k)
            if (existing[k] >= n) bNames.removeElement(static_cast<unsigned int>(existing[k]));
        // The builder's removals reach the data block only when it is set back on the handle.
        hNames.set(bNames);
    }

    block.setClean(plug);
    return MS::kSuccess;
}
