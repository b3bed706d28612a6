/*
 * Holds the steps the cache nodes have in common, from creating their attributes to deciding
 * whether a frame's file must be read. In an evaluation a node reads its location, resolves it to
 * a frame path, loads the file if due and finally publishes the container's attribute names. The
 * functions keep no state of their own: what was last seen or loaded lies in the node's fields,
 * which they reach through references.
 */
#include "sprinxShapeCore.h"

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDistance.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPoint.h>
#include <maya/MSceneMessage.h>
#include <maya/MSelectionMask.h>

#include <cstdio>

namespace sprinx4Maya {

MObject createCacheStringAttribute(MFnTypedAttribute& tAttr, const char* longName, const char* shortName, bool keyable)
{
    // create() attaches the function set to the new attribute, so the set calls below act on this
    // one until the caller creates another.
    MObject attribute = tAttr.create(longName, shortName, MFnData::kString);
    tAttr.setReadable(true);
    tAttr.setWritable(true);
    tAttr.setKeyable(keyable);
    tAttr.setConnectable(true);
    tAttr.setStorable(true);
    return attribute;
}

void createShapeAttributes(const ShapeAttributes& attributes)
{
    MFnNumericAttribute nAttr;
    MFnTypedAttribute tAttr;
    MFnEnumAttribute eAttr;
    MFnUnitAttribute uAttr;

    // One function set serves several attributes in turn. Each flag has to be set before the next
    // create() on the same set, or it would land on the wrong attribute.
    attributes.updateCache = nAttr.create("updateCache", "upc", MFnNumericData::kInt, 0);
    nAttr.setHidden(true);

    attributes.size = uAttr.create("iconSize", "isz", MFnUnitAttribute::kDistance, 0.25);

    attributes.flipYZ = nAttr.create("flipYZ", "fyz", MFnNumericData::kBoolean, 0);
    nAttr.setKeyable(true);

    attributes.cacheDir = createCacheStringAttribute(tAttr, "cacheDir", "cachD", true);
    attributes.cacheFile = createCacheStringAttribute(tAttr, "cachePrefix", "cachP", true);

    attributes.cacheOffset = nAttr.create("cacheOffset", "coff", MFnNumericData::kInt, 0);
    nAttr.setKeyable(true);

    attributes.cacheStatic = nAttr.create("staticCache", "statC", MFnNumericData::kBoolean, 0);
    nAttr.setKeyable(true);

    attributes.cacheActive = nAttr.create("cacheActive", "cAct", MFnNumericData::kBoolean, 1);
    nAttr.setKeyable(true);

    attributes.cacheFormat = createCacheFormatAttribute(eAttr);

    attributes.sprinxAttributes = tAttr.create("sprinxCacheAttributes", "spxCAts", MFnData::kString);
    tAttr.setArray(true);
    // publishAttributeNames() asks this array for a builder, which Maya grants only to attributes
    // marked this way.
    tAttr.setUsesArrayDataBuilder(true);

    attributes.pointSize = nAttr.create("pointSize", "ptsz", MFnNumericData::kInt, 2);
    nAttr.setKeyable(true);

    attributes.forceReload = nAttr.create("forceReload", "frel", MFnNumericData::kBoolean, 0);
    nAttr.setKeyable(false);

    attributes.renderCachePath = tAttr.create("renderCachePath", "rcp", MFnData::kString);
    tAttr.setHidden(true);
}

void addSceneCallbacks(MCallbackId (&ids)[3], MMessage::MBasicFunction reInit, void* node)
{
    // node comes back to reInit as its client data. The ids must be kept and given to
    // removeCallbacks() before the node goes away, or a later scene event would call into a dead
    // object.
    ids[0] = MSceneMessage::addCallback(MSceneMessage::kAfterOpen, reInit, node);
    ids[1] = MSceneMessage::addCallback(MSceneMessage::kAfterImport, reInit, node);
    ids[2] = MSceneMessage::addCallback(static_cast<MSceneMessage::Message>(12), reInit, node);
}

void removeCallbacks(const MCallbackId (&ids)[3])
{
    for (MCallbackId callback : ids) MMessage::removeCallback(callback);
}

void CacheSource::readFrom(const MObject& node, const CacheAttributes& attributes) const
{
    // The format number is turned into an extension because that is what record() compares later.
    // Reading through plugs lets this run outside compute(), where there is no data block.
    short format = 0;
    MPlug(node, attributes.cacheFormat).getValue(format);
    extension = setExt(format);
    MPlug(node, attributes.cacheDir).getValue(dir);
    MPlug(node, attributes.cacheFile).getValue(prefix);
}

bool CacheSource::record(const MString& newExtension, const MString& newDir, const MString& newPrefix) const
{
    // The three are compared before any is written, so one difference refreshes them all and the
    // same change is reported once.
    if (newExtension == extension && newDir == dir && newPrefix == prefix) return false;
    extension = newExtension;
    dir = newDir;
    prefix = newPrefix;
    return true;
}

bool readCacheLocation(MDataBlock& block, const CacheAttributes& attributes, CacheLocation& location)
{
    location.dir = block.inputValue(attributes.cacheDir).asString();
    location.prefix = block.inputValue(attributes.cacheFile).asString();
    // On false the static flag, offset and format keep their defaults, so the location must not be
    // used.
    if (location.dir.length() == 0 || location.prefix.length() == 0) return false;
    location.staticCache = block.inputValue(attributes.cacheStatic).asBool();
    location.offset = block.inputValue(attributes.cacheOffset).asInt();
    location.format = block.inputValue(attributes.cacheFormat).asShort();
    return true;
}

CacheFrame resolveCacheFrame(const CacheLocation& location, int frame)
{
    CacheFrame out;
    // updateFileName() wants somewhere to put the padding; the value is not passed on.
    int cachePadding = 0;
    updateFileName(location.prefix, location.dir, location.staticCache, location.offset, location.format, frame,
                   cachePadding, out.formatExt, out.framePath, out.renderPath);
    return out;
}

bool needsLoad(const CacheFrame& frame, bool exists, const MString& loadedFile, bool forceReload)
{
    // The path held is compared with the path wanted, so stepping to another frame loads while a
    // redraw of the same frame does not. A forced reload still needs an existing file.
    return frame.framePath.length() != 0 && exists && (frame.framePath != loadedFile || forceReload);
}

void reportLoaded(const char* node, int count)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d", count);
    MGlobal::displayInfo(MString(node) + "-> LOADED: " + text + " particles");
}

bool pullUpdateCache(const MObject& node, const MObject& aUpdateCache, int& lastValue)
{
    int value = 0;
    // Asking the plug for its value is what makes Maya evaluate a dirty updateCache.
    MPlug(node, aUpdateCache).getValue(value);
    const bool changed = value != lastValue;
    lastValue = value;
    return changed;
}

void publishAttributeNames(MDataBlock& block, const MObject& node, const MObject& aSprinxAttributes,
                           const Sprinx::ParticlesData& particles, bool cacheChanged, MStringArray& names,
                           std::initializer_list<IndexInput> indexes)
{
    const int n = particles.numAttributes();
    MPlug namesPlug(node, aSprinxAttributes);
    const unsigned int m = namesPlug.numElements();
    // The limit is the number of names published before this call. With m = 5, index 4 stays and 5
    // becomes -1. Casting before adding makes -1 wrap to 0, which passes, while -2 becomes the
    // largest unsigned value and is reset.
    for (const IndexInput& index : indexes)
        if (static_cast<unsigned int>(index.first) + 1u > m) block.outputValue(*index.second).set(-1);

    if (!cacheChanged && m == static_cast<unsigned int>(n)) return;
    names.clear();
    for (int i = 0; i < n; ++i) {
        Sprinx::ParticleAttribute attribute;
        particles.attributeInfo(i, attribute);
        const MString name(attribute.name.c_str());
        namesPlug.elementByLogicalIndex(static_cast<unsigned int>(i)).setValue(name);
        names.append(name);
    }
    // Elements left from a container with more attributes are removed: going from 7 names to 5
    // drops logical indexes 5 and 6. The indexes are collected first, so the removal doesn't
    // disturb the walk, and the result takes effect only when the builder is set back on the
    // handle.
    MIntArray existing;
    namesPlug.getExistingArrayAttributeIndices(existing);
    MArrayDataHandle hNames = block.outputArrayValue(aSprinxAttributes);
    MArrayDataBuilder bNames = hNames.builder();
    for (unsigned int k = 0; k < existing.length(); ++k)
        if (existing[k] >= n) bNames.removeElement(static_cast<unsigned int>(existing[k]));
    hNames.set(bNames);
}

int readDrawSettings(const MObject& node, const MObject& aSize, const MObject& aDrawStyle, float& iconSizeCm)
{
    // Reading an MDistance keeps the size independent of the scene's display unit.
    MDistance size;
    MPlug(node, aSize).getValue(size);
    iconSizeCm = static_cast<float>(size.asCentimeters());
    int drawStyle = 0;
    MPlug(node, aDrawStyle).getValue(drawStyle);
    return drawStyle;
}

bool selectShape(MSelectInfo& selectInfo, MSelectionList& selectionList, MPointArray& worldSpaceSelectPts)
{
    MSelectionList item;
    item.add(selectInfo.selectPath());
    const MPoint point(0.0, 0.0, 0.0, 1.0);
    const MSelectionMask mask(static_cast<MSelectionMask::SelectionType>(29));
    selectInfo.addSelection(item, point, selectionList, worldSpaceSelectPts, mask, false);
    // No particle is tested here, so the result is the same whatever the cache holds.
    return true;
}

} // namespace sprinx4Maya
