/*
 * Loads the particle file for the current frame and turns its attributes into colour, opacity and
 * radius arrays for the viewport. A request for the cache or the bounding box pulls updateCache,
 * which makes Maya run compute() when an input has changed. compute() notes whether the source
 * changed, loads the file if due, rebuilds the arrays whose inputs differ and publishes the
 * attribute names. The steps share pvCache, the seen values and cacheChanged, so their order
 * matters.
 */
#include "sprinxVisualizer.h"

#include "sprinx4MayaShared.h"
#include "sprinxShapeCore.h"

#include <maya/MDataHandle.h>
#include <maya/MDistance.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPoint.h>
#include <maya/MSceneMessage.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>

// Scene files identify the node type by this number, so changing it would cut saved scenes off
// from their nodes.
MTypeId sprinxVisualizer::id(0x116ECF);

// These handles belong to the class, not to a node: initialize() fills them once, and each node
// finds its own value by pairing one with its MObject in a plug or data block.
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
    // A count of 0 makes chosenAttribute() refuse the attribute, so components of another size are
    // never read as floats.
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
        // base stays null here, so the reading operators must not be called; the rebuild loops
        // test their source pointer first.
        if (!attribute) return;
        const int count = particles.numParticles();
        if (count > 0) base = static_cast<const char*>(particles.dataInternal(*attribute, 0));
        // The stride is measured, not computed from the type. If particle 0's value lies at 1000
        // and particle 1's at 1040, component 2 of particle 3 is at 1000 + 3 * 40 + 8 = 1128. A
        // single particle needs no stride, since only i = 0 is read.
        if (count > 1) stride = static_cast<const char*>(particles.dataInternal(*attribute, 1)) - base;
    }
    float operator()(int i, int k) const
    {
        float value;
        // Copying the bytes avoids any demand on alignment. Nothing is converted: an integer 1
        // would come out as a tiny float, not as 1.0.
        std::memcpy(&value, base + static_cast<std::ptrdiff_t>(i) * stride + 4 * k, sizeof value);
        return value;
    }
    float luminance(int i) const
    {
        // The weights add up to 1, so a grey of 0.5 stays 0.5, while pure red gives 0.2126.
        // Components 0 to 2 are read, so the attribute needs at least three.
        return static_cast<float>(0.2126 * (*this)(i, 0) + 0.7152 * (*this)(i, 1) + 0.0722 * (*this)(i, 2));
    }

private:
    const char* base = nullptr;
    std::ptrdiff_t stride = 0;
};

// The attribute an index picks, recorded in held; none for an index past the container's
// attributes or an attribute that stores nothing.
const Sprinx::ParticleAttribute* chosenAttribute(const Sprinx::ParticlesData& particles, int index,
                                                 Sprinx::ParticleAttribute& held)
{
    // An index of -1 means that no attribute is chosen. In that case held keeps its former record,
    // so the returned pointer, not held, tells whether there is a source.
    if (index < 0 || index >= particles.numAttributes()) return nullptr;
    particles.attributeInfo(index, held);
    return floatComponents(held) >= 1 ? &held : nullptr;
}

} // namespace

// The colour pointers must start as null: resizeArrays() passes them to realloc(), which then
// allocates, and the destructor can free them even if nothing was loaded.
sprinxVizReaderCache::sprinxVizReaderCache() : particles(nullptr), rgbColors(nullptr), rgbaColors(nullptr)
{
    bbox.clear();
}

// The seen values are what the rebuild functions compare their inputs with. Their starting values
// need not match the arrays, because the first file loaded sets cacheChanged and so forces all
// three rebuilds.
sprinxVisualizer::sprinxVisualizer()
    : iconSizeCm(1.0f), cacheChanged(false), loadedFile(""), seenCacheDir(""), seenCachePrefix(""), seenExtension(""),
      seenStaticCache(false), seenColorFrom(-1), seenOpacityFrom(-1), seenRadiusFrom(-1), seenDefaultAlpha(0.0f),
      seenInvertAlpha(false), seenDefaultRadius(1.0f), seenFlipYZ(false), lastUpdateValue(0)
{
    for (MCallbackId& callback : sceneCallbackIds) callback = 0;
    seenDefaultColor[0] = 1.0f;
    seenDefaultColor[1] = 0.0f;
    seenDefaultColor[2] = 0.0f;
}

sprinxVisualizer::~sprinxVisualizer()
{
    dropParticles();
    // These arrays come from realloc(), so they go back through free(), not delete.
    std::free(pvCache.rgbColors);
    std::free(pvCache.rgbaColors);
    pvCache.rgbColors = nullptr;
    pvCache.rgbaColors = nullptr;
    pvCache.radii.clear();
    sprinx4Maya::removeCallbacks(sceneCallbackIds);
}

void* sprinxVisualizer::creator() { return new sprinxVisualizer; }

sprinx4Maya::CacheAttributes sprinxVisualizer::cacheAttributes()
{
    // The struct holds references to the static members, so it must be used with attributes that
    // initialize() has already created.
    return {aCacheDir, aCacheFile, aCacheOffset, aCacheStatic, aCacheFormat};
}

MStatus sprinxVisualizer::initialize()
{
    MFnNumericAttribute nAttr;
    MFnTypedAttribute tAttr;
    MFnEnumAttribute eAttr;
    MFnUnitAttribute uAttr;

    // The order must follow the fields of ShapeAttributes. They all have the same type, so two
    // swapped entries would still compile and give each attribute the other's settings.
    sprinx4Maya::createShapeAttributes({aUpdateCache, aSize, aFlipYZ, aCacheDir, aCacheFile, aCacheOffset, aCacheStatic,
                                        aCacheActive, aCacheFormat, aSprinxAttributes, aPointSize, aForceReload,
                                        aRenderCachePath});

    aDrawSkip = nAttr.create("drawSkip", "dsk", MFnNumericData::kInt, 0);
    nAttr.setKeyable(true);
    nAttr.setReadable(true);
    nAttr.setWritable(true);
    nAttr.setConnectable(true);
    nAttr.setStorable(true);
    nAttr.setMin(0);
    nAttr.setMax(1000);

    // -1 stands for no attribute, in which case the default colour below is used; opacityFrom and
    // radiusFrom follow the same rule.
    aColorFrom = nAttr.create("colorFrom", "cfrm", MFnNumericData::kInt, -1);
    nAttr.setKeyable(true);

    aAlphaFrom = nAttr.create("opacityFrom", "ofrm", MFnNumericData::kInt, -1);
    nAttr.setKeyable(true);

    aRadiusFrom = nAttr.create("radiusFrom", "rfrm", MFnNumericData::kInt, -1);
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

    // Scenes store the number, not the label, so renumbering a field would change how saved nodes
    // are drawn.
    aDrawStyle = eAttr.create("drawStyle", "drwStyl", 0);
    eAttr.addField("points", 0);
    eAttr.addField("radius", 1);
    eAttr.addField("disk", 2);
    eAttr.addField("boundingBox", 3);
    eAttr.setChannelBox(true);

    time = nAttr.create("time", "tm", MFnNumericData::kInt, 0);
    nAttr.setKeyable(true);

    for (const MObject* attribute : {&aUpdateCache,
                                     &aSize,
                                     &aFlipYZ,
                                     &aDrawSkip,
                                     &aCacheDir,
                                     &aCacheFile,
                                     &aCacheOffset,
                                     &aCacheStatic,
                                     &aCacheActive,
                                     &aCacheFormat,
                                     &aSprinxAttributes,
                                     &aColorFrom,
                                     &aAlphaFrom,
                                     &aRadiusFrom,
                                     &aPointSize,
                                     &aDefaultPointColor,
                                     &aDefaultAlpha,
                                     &aInvertAlpha,
                                     &aDefaultRadius,
                                     &aDrawStyle,
                                     &aForceReload,
                                     &aRenderCachePath,
                                     &time})
        addAttribute(*attribute);

    // Both ends of a dependency must already have been added to the node. An input that compute()
    // reads needs an entry here for its change to make updateCache dirty and so bring about a new
    // evaluation.
    for (const MObject* input : {&aCacheDir, &aSize, &aFlipYZ, &aCacheFile, &aCacheOffset, &aCacheStatic, &aCacheFormat,
                                 &aColorFrom, &aAlphaFrom, &aRadiusFrom, &aPointSize, &aDefaultPointColor,
                                 &aDefaultAlpha, &aInvertAlpha, &aDefaultRadius, &aDrawStyle, &aForceReload, &time})
        attributeAffects(*input, aUpdateCache);
    attributeAffects(time, aRenderCachePath);
    return MS::kSuccess;
}

void sprinxVisualizer::postConstructor()
{
    // This waits until after construction because Maya links the node's MObject to the instance
    // only then.
    setRenderable(true);
    sprinx4Maya::addSceneCallbacks(sceneCallbackIds, reInit, this);
}

// Maya takes a plain function pointer, so this static method turns the client data back into the
// node registered in postConstructor().
void sprinxVisualizer::reInit(void* data) { static_cast<sprinxVisualizer*>(data)->initCallback(); }

// Takes the stored settings of an opened or imported scene as already seen, so they don't count as
// edits. loadedFile is left alone, so the frame's file is still loaded when updateCache is next
// evaluated.
void sprinxVisualizer::initCallback()
{
    const MObject self = thisMObject();
    seenSource().readFrom(self, cacheAttributes());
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
    // The evaluation comes first so that the box fits the current frame. It changes the node,
    // hence the cast in a const method.
    const sprinxVizReaderCache* cache = const_cast<sprinxVisualizer*>(this)->updateParticleCache();
    return MBoundingBox(cache->bbox.min(), cache->bbox.max());
}

bool sprinxVisualizer::GetPlugData()
{
    return sprinx4Maya::pullUpdateCache(thisMObject(), aUpdateCache, lastUpdateValue);
}

// Returns the node's own record after bringing it up to date. The pointer is never null, though
// the particles inside may be, and it stays valid only as long as the node.
sprinxVizReaderCache* sprinxVisualizer::updateParticleCache()
{
    GetPlugData();
    return &pvCache;
}

void sprinxVisualizer::dropParticles() { sprinx4Maya::releaseHeld(pvCache.particles); }

bool sprinxVisualizer::resizeArrays(int count)
{
    const size_t n = static_cast<size_t>(count);
    // The result goes into a local first: when realloc() fails it leaves the old block alive, and
    // pvCache must still own it. For 1000 particles the blocks take 12000 and 16000 bytes with
    // 4-byte floats. loadFrame() turns away a count of 0 beforehand, so a null result here means
    // failure.
    float* rgb = static_cast<float*>(std::realloc(pvCache.rgbColors, n * 3 * sizeof(float)));
    if (!rgb) return false;
    pvCache.rgbColors = rgb;
    float* rgba = static_cast<float*>(std::realloc(pvCache.rgbaColors, n * 4 * sizeof(float)));
    if (!rgba) return false;
    pvCache.rgbaColors = rgba;
    pvCache.radii.clear();
    // Neither the radii nor the colour blocks hold values for the new particles yet; the rebuild
    // functions fill them, as cacheChanged is set by then.
    pvCache.radii.setLength(static_cast<unsigned int>(count));
    return true;
}

// This evaluation's inputs, besides the cache location.
struct sprinxVisualizer::Inputs
{
    // rebuildColors() may put these three back to -1, and the later steps of the same evaluation
    // then work with that.
    int colorFrom = -1;
    int opacityFrom = -1;
    int radiusFrom = -1;
    sprinx4Maya::CacheLocation location;
    float defaultColor[3] = {0.0f, 0.0f, 0.0f};
    float defaultAlpha = 0.0f;
    bool invertAlpha = false;
    float defaultRadius = 0.0f;
    bool forceReload = false;
    int frame = 0;
    bool flipYZ = false;
    // The path published so far, read so that compute() writes the output only when it differs or
    // a reload is forced.
    MString renderCachePath;
};

MStatus sprinxVisualizer::compute(const MPlug& plug, MDataBlock& block)
{
    Inputs in;
    in.colorFrom = block.inputValue(aColorFrom).asInt();
    in.opacityFrom = block.inputValue(aAlphaFrom).asInt();
    in.radiusFrom = block.inputValue(aRadiusFrom).asInt();
    // With the cache switched off nothing is loaded or rebuilt, and pvCache keeps what it held.
    if (!block.inputValue(aCacheActive).asBool()) return MS::kSuccess;

    if (plug != aUpdateCache) return MS::kUnknownParameter;

    if (!sprinx4Maya::readCacheLocation(block, cacheAttributes(), in.location)) return MS::kFailure;
    readDrawInputs(block, in);

    const sprinx4Maya::CacheFrame frame = sprinx4Maya::resolveCacheFrame(in.location, in.frame);
    if (in.renderCachePath != frame.renderPath || in.forceReload)
        block.outputValue(aRenderCachePath).set(frame.renderPath);
    // This has to run before loadFrame(): it starts by clearing cacheChanged, which loadFrame()
    // sets again after reading a file. In the other order a new frame would keep the old frame's
    // colours.
    noteSourceChange(block, in, frame);

    MStatus status;
    // A false result ends the evaluation here. The status need not be a failure: a file with no
    // particles also stops the work but reports success.
    if (!loadFrame(block, frame, in.forceReload, status)) return status;
    // There is no file for this frame, or reading it gave no container. That is a normal result,
    // and the rebuild steps below would dereference a null pointer.
    if (!pvCache.particles) {
        block.setClean(plug);
        return MS::kSuccess;
    }

    // Colours come first because this step checks all three indexes against the container and may
    // reset them in the inputs that the next two read.
    rebuildColors(block, in);
    rebuildOpacities(in);
    rebuildRadii(in);
    sprinx4Maya::publishAttributeNames(
        block, thisMObject(), aSprinxAttributes, *pvCache.particles, cacheChanged, attributeNames,
        {{in.colorFrom, &aColorFrom}, {in.opacityFrom, &aAlphaFrom}, {in.radiusFrom, &aRadiusFrom}});
    block.setClean(plug);
    return MS::kSuccess;
}

void sprinxVisualizer::readDrawInputs(MDataBlock& block, Inputs& in)
{
    {
        MDataHandle hColor = block.inputValue(aDefaultPointColor);
        const float3& c = hColor.asFloat3();
        // The colour is copied out, so the inputs don't depend on the handle or its data after
        // this block.
        for (int k = 0; k < 3; ++k) in.defaultColor[k] = c[k];
    }
    in.defaultAlpha = block.inputValue(aDefaultAlpha).asFloat();
    in.invertAlpha = block.inputValue(aInvertAlpha).asBool();
    in.defaultRadius = block.inputValue(aDefaultRadius).asFloat();
    in.forceReload = block.inputValue(aForceReload).asBool();
    in.frame = block.inputValue(time).asInt();
    in.flipYZ = block.inputValue(aFlipYZ).asBool();
    in.renderCachePath = block.inputValue(aRenderCachePath).asString();
}

void sprinxVisualizer::noteSourceChange(MDataBlock& block, const Inputs& in, const sprinx4Maya::CacheFrame& frame)
{
    cacheChanged = false;
    bool changed = seenSource().record(frame.formatExt, in.location.dir, in.location.prefix);
    // Each comparison is a statement of its own because it also records the new value. Joined with
    // ||, the first difference would skip the rest, and their old values would show up as another
    // change in the next evaluation.
    if (sprinx4Maya::recordChange(seenFlipYZ, in.flipYZ)) changed = true;
    if (sprinx4Maya::recordChange(seenStaticCache, in.location.staticCache)) changed = true;
    if (changed || in.forceReload) {
        cacheChanged = true;
        // The switch acts once and then falls back to off. The copy in the inputs keeps its value,
        // so loadFrame() still sees the request.
        block.outputValue(aForceReload).set(false);
    }
}

// Brings the held file to the frame and prepares its arrays and box. True lets compute() go on,
// even when nothing had to be read; false ends it with the status given.
bool sprinxVisualizer::loadFrame(MDataBlock& block, const sprinx4Maya::CacheFrame& frame, bool forceReload,
                                 MStatus& status)
{
    status = MS::kSuccess;
    if (!sprinx4Maya::reloadHeldFile("SprinxVisualizer", frame, forceReload, loadedFile, pvCache.particles,
                                     pvCache.bbox, [this] { dropParticles(); }))
        return true;
    // New particles make all derived arrays stale even when no setting changed, so this overrides
    // what noteSourceChange() found.
    cacheChanged = true;
    pvCache.bbox.clear();
    if (!pvCache.particles) return true;

    const int count = pvCache.particles->numParticles();
    // The box of the file held before would outlive its particles.
    if (count == 0) return false;

    sprinx4Maya::reportLoaded("SprinxVisualizer", count);
    // A container whose arrays or position can't be had is dropped rather than kept
    // undrawn; loadedFile keeps its path, so the file is not read again each time.
    if (!resizeArrays(count)) {
        MGlobal::displayError("SprinxVisualizer->unable to allocate new memory for particles");
        dropParticles();
        status = MS::kFailure;
        return false;
    }
    if (!sprinx4Maya::findAttribute(*pvCache.particles, {"position", "Position"}, 3, pvCache.positionAttr)) {
        MGlobal::displayError("SprinxVisualizer->Failed to find position attribute ");
        dropParticles();
        status = MS::kFailure;
        return false;
    }

    // The column needs the record that findAttribute() has just filled in. The box was cleared
    // above, so it grows from empty to enclose this file's particles alone.
    const FloatColumn position(*pvCache.particles, &pvCache.positionAttr);
    for (int i = 0; i < count; ++i) pvCache.bbox.expand(MPoint(position(i, 0), position(i, 1), position(i, 2), 1.0));

    block.outputValue(aForceReload).set(false);
    block.setClean(aForceReload);
    return true;
}

void sprinxVisualizer::rebuildColors(MDataBlock& block, Inputs& in)
{
    // The arrays are kept while neither the source, the chosen attribute nor the default colour
    // differs, so a change of radius alone costs no pass over the colours.
    bool colourInputsChanged = cacheChanged || in.colorFrom != seenColorFrom;
    for (int k = 0; k < 3; ++k)
        if (!(in.defaultColor[k] == seenDefaultColor[k])) colourInputsChanged = true;
    if (!colourInputsChanged) return;

    const Sprinx::ParticlesData& particles = *pvCache.particles;
    const int n = particles.numAttributes();
    // One index past the end resets all three. With five attributes, a radiusFrom of 5 also clears
    // a valid colorFrom of 2, both on the node and in this evaluation's inputs.
    if (in.opacityFrom >= n || in.colorFrom >= n || in.radiusFrom >= n) {
        for (const MObject* attribute : {&aColorFrom, &aAlphaFrom, &aRadiusFrom}) {
            block.outputValue(*attribute).set(-1);
            block.setClean(*attribute);
        }
        in.colorFrom = in.opacityFrom = in.radiusFrom = -1;
    }

    // An attribute that stores nothing gives the default colour.
    const Sprinx::ParticleAttribute* source = chosenAttribute(particles, in.colorFrom, pvCache.colorAttr);
    // A colour is taken from three 4-byte components if the type is VECTOR or there are more than
    // three. Another usable attribute gives a grey from its first component.
    const bool threeComponents =
        source && floatComponents(*source) >= 3 && (source->type == Sprinx::VECTOR || source->count > 3);
    const FloatColumn values(particles, source);
    float* rgb = pvCache.rgbColors;
    float* rgba = pvCache.rgbaColors;
    const int count = particles.numParticles();
    for (int i = 0; i < count; ++i) {
        float c[3] = {in.defaultColor[0], in.defaultColor[1], in.defaultColor[2]};
        if (threeComponents) {
            for (int k = 0; k < 3; ++k) c[k] = values(i, k);
        } else if (source) {
            c[0] = c[1] = c[2] = values(i, 0);
        }
        for (int k = 0; k < 3; ++k) {
            // The two arrays step differently: particle 2 fills rgb 6 to 8 and rgba 8 to 10. Slot
            // 11, its alpha, is left to rebuildOpacities(), so a change of colour doesn't disturb
            // the opacities.
            rgb[3 * i + k] = c[k];
            rgba[4 * i + k] = c[k];
        }
    }
    // The index is recorded after any reset to -1, so the next comparison is with the value that
    // was really used.
    seenColorFrom = in.colorFrom;
    for (int k = 0; k < 3; ++k) seenDefaultColor[k] = in.defaultColor[k];
}

void sprinxVisualizer::rebuildOpacities(const Inputs& in)
{
    // Returning early is sound because rebuildColors() never writes the alpha slots; only a new
    // file replaces what they stand for, and that sets cacheChanged.
    if (!cacheChanged && in.opacityFrom == seenOpacityFrom && in.defaultAlpha == seenDefaultAlpha &&
        in.invertAlpha == seenInvertAlpha)
        return;

    const Sprinx::ParticlesData& particles = *pvCache.particles;
    const Sprinx::ParticleAttribute* source = chosenAttribute(particles, in.opacityFrom, pvCache.opacityAttr);
    const int components = source ? floatComponents(*source) : 0;
    // The inversion applies to the default as well: 0.25 becomes 0.75.
    const float fixedAlpha = in.invertAlpha ? 1.0f - in.defaultAlpha : in.defaultAlpha;
    const FloatColumn values(particles, source);
    const int count = particles.numParticles();
    for (int i = 0; i < count; ++i) {
        float alpha = fixedAlpha;
        if (source) {
            // Exactly four components are taken as a colour with its own alpha. Three, or more
            // than four, give their luminance, so (1, 0, 0) yields 0.2126, or 0.7874 when
            // inverted.
            if (components == 4)
                alpha = values(i, 3);
            else if (components >= 3)
                alpha = values.luminance(i);
            else // one component, or two, of which the luminance would need a third
                alpha = values(i, 0);
            if (in.invertAlpha) alpha = 1.0f - alpha;
        }
        pvCache.rgbaColors[4 * i + 3] = alpha;
    }
    seenOpacityFrom = in.opacityFrom;
    seenDefaultAlpha = in.defaultAlpha;
    seenInvertAlpha = in.invertAlpha;
}

void sprinxVisualizer::rebuildRadii(const Inputs& in)
{
    // The default radius is compared even when an attribute is chosen, since it also scales the
    // attribute's values.
    if (!cacheChanged && in.radiusFrom == seenRadiusFrom && in.defaultRadius == seenDefaultRadius) return;

    const Sprinx::ParticlesData& particles = *pvCache.particles;
    const Sprinx::ParticleAttribute* source = chosenAttribute(particles, in.radiusFrom, pvCache.radiusAttr);
    const int components = source ? floatComponents(*source) : 0;
    const FloatColumn values(particles, source);
    const int count = particles.numParticles();
    for (int i = 0; i < count; ++i) {
        float radius = in.defaultRadius;
        if (source) {
            // The attribute is a factor, not a length: a value of 0.5 with a default radius of 2
            // gives 1. From three components up the factor is their luminance, with no exception
            // for four as in rebuildOpacities().
            if (components >= 3)
                radius = values.luminance(i) * in.defaultRadius;
            else
                radius = in.defaultRadius * values(i, 0);
        }
        pvCache.radii[static_cast<unsigned int>(i)] = radius;
    }
    seenRadiusFrom = in.radiusFrom;
    seenDefaultRadius = in.defaultRadius;
}
