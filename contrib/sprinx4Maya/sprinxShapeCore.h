// What the cache nodes share: the cache attributes and how they are read, the scene
// callbacks, the frame path and the reload decision, the published attribute names, and the
// two shapes' draw request and selection.
#ifndef SPRINX_SHAPE_CORE_H
#define SPRINX_SHAPE_CORE_H

#include "Sprinx.h"
#include "sprinx4MayaShared.h"

#include <maya/MBoundingBox.h>
#include <maya/MDataBlock.h>
#include <maya/MDrawData.h>
#include <maya/MDrawInfo.h>
#include <maya/MDrawRequest.h>
#include <maya/MDrawRequestQueue.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MMessage.h>
#include <maya/MObject.h>
#include <maya/MPointArray.h>
#include <maya/MSelectInfo.h>
#include <maya/MSelectionList.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <initializer_list>
#include <utility>

namespace sprinx4Maya {

// The attributes that say where a node's cache lies. They refer to the node class's static
// members, which initialize() fills in.
struct CacheAttributes
{
    const MObject& cacheDir;
    const MObject& cacheFile;
    const MObject& cacheOffset;
    const MObject& cacheStatic;
    const MObject& cacheFormat;
};

// The attributes both shapes have, created alike; each shape adds them in its own order.
struct ShapeAttributes
{
    MObject& updateCache;
    MObject& size;
    MObject& flipYZ;
    MObject& cacheDir;
    MObject& cacheFile;
    MObject& cacheOffset;
    MObject& cacheStatic;
    MObject& cacheActive;
    MObject& cacheFormat;
    MObject& sprinxAttributes;
    MObject& pointSize;
    MObject& forceReload;
    MObject& renderCachePath;
};

void createShapeAttributes(const ShapeAttributes& attributes);

// A string attribute naming the cache: readable, writable, connectable and storable.
MObject createCacheStringAttribute(MFnTypedAttribute& tAttr, const char* longName, const char* shortName, bool keyable);

// After a scene is opened or imported the node takes its attributes as seen. The third
// message is registered by number: its name differs between interface versions.
void addSceneCallbacks(MCallbackId (&ids)[3], MMessage::MBasicFunction reInit, void* node);
void removeCallbacks(const MCallbackId (&ids)[3]);

// A node's seenExtension, seenCacheDir and seenCachePrefix: the cache's extension, directory
// and prefix as last seen. A change of any is a new source.
struct CacheSource
{
    MString& extension;
    MString& dir;
    MString& prefix;

    // Takes the node's current values as seen.
    void readFrom(const MObject& node, const CacheAttributes& attributes) const;
    // Records the values; true when any differs from what was seen.
    bool record(const MString& newExtension, const MString& newDir, const MString& newPrefix) const;
};

// Records now as seen; true when it differs.
template <class T> bool recordChange(T& seen, const T& now)
{
    if (seen == now) return false;
    seen = now;
    return true;
}

// The location inputs of this evaluation.
struct CacheLocation
{
    MString dir;
    MString prefix;
    bool staticCache = false;
    int offset = 0;
    short format = 0;
};

// Reads the directory and prefix, and when both are given the static flag, offset and format;
// false (the rest not read) when either is empty.
bool readCacheLocation(MDataBlock& block, const CacheAttributes& attributes, CacheLocation& location);

// This frame's file, its format's extension and the render path.
struct CacheFrame
{
    MString formatExt;
    MString framePath;
    MString renderPath;
};

CacheFrame resolveCacheFrame(const CacheLocation& location, int frame);

// The frame's file is read now: it exists and is not the file held, or a reload is forced.
bool needsLoad(const CacheFrame& frame, bool exists, const MString& loadedFile, bool forceReload);

// Brings the file a shape holds to the frame: without the frame's file nothing is held
// (dropped, box cleared, loadedFile empty); a file that is due is read into particles after
// the warning "<node>->Loading: <path>". True when a file was read, whether or not it gave a
// container.
template <class Drop> bool reloadHeldFile(const char* node, const CacheFrame& frame, bool forceReload,
                                          MString& loadedFile, Sprinx::ParticlesData*& particles, MBoundingBox& bbox,
                                          Drop drop)
{
    const bool exists = sprinxCacheExists(frame.framePath.asChar());
    if (!exists) {
        drop();
        bbox.clear();
        loadedFile = "";
    }
    if (!needsLoad(frame, exists, loadedFile, forceReload)) return false;

    MGlobal::displayWarning(MString(node) + "->Loading: " + frame.framePath);
    drop();
    particles = Sprinx::read(frame.framePath.asChar());
    loadedFile = frame.framePath;
    return true;
}

// "<node>-> LOADED: <count> particles"
void reportLoaded(const char* node, int count);

// Pulls updateCache (which runs compute when it is dirty); true when its value changed.
bool pullUpdateCache(const MObject& node, const MObject& aUpdateCache, int& lastValue);

// An index attribute's value and the attribute.
typedef std::pair<int, const MObject*> IndexInput;

// Gives back as -1 the indexes past the names published so far (or below -1), then publishes
// the container's attribute names when the source changed or their number differs.
void publishAttributeNames(MDataBlock& block, const MObject& node, const MObject& aSprinxAttributes,
                           const Sprinx::ParticlesData& particles, bool cacheChanged, MStringArray& names,
                           std::initializer_list<IndexInput> indexes);

// The shape's one draw request, carrying its cache record, in the colour of its display status.
template <class Shape, class UI> void addShapeDrawRequest(UI& ui, const MDrawInfo& info, MDrawRequestQueue& requests)
{
    MDrawRequest request = info.getPrototype(ui);
    Shape* shape = static_cast<Shape*>(ui.surfaceShape());
    MDrawData data;
    ui.getDrawData(shape->updateParticleCache(), data);
    request.setDrawData(data);

    if (!info.objectDisplayStatus(M3dView::kDisplayLocators)) return;

    setRequestColor(request, info.displayStatus());
    requests.add(request);
}

// Reads the icon size, in centimetres, into iconSizeCm and returns the draw style.
int readDrawSettings(const MObject& node, const MObject& aSize, const MObject& aDrawStyle, float& iconSizeCm);

// The shapes are picked as a whole, at their origin.
bool selectShape(MSelectInfo& selectInfo, MSelectionList& selectionList, MPointArray& worldSpaceSelectPts);

} // namespace sprinx4Maya

#endif
