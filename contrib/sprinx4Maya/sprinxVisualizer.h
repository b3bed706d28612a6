// The shape sprinxVisualizer and its draw class: shows one particle cache file per frame in
// the viewport as points, circles, disks or its bounding box, coloured, faded and sized from
// file attributes picked by index.
#ifndef SPRINX_VISUALIZER_H
#define SPRINX_VISUALIZER_H

#include "Sprinx.h"
#include "sprinxShapeCore.h"

#include <maya/M3dView.h>
#include <maya/MBoundingBox.h>
#include <maya/MDataBlock.h>
#include <maya/MDrawInfo.h>
#include <maya/MDrawRequest.h>
#include <maya/MDrawRequestQueue.h>
#include <maya/MFloatArray.h>
#include <maya/MMessage.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPointArray.h>
#include <maya/MPxSurfaceShape.h>
#include <maya/MPxSurfaceShapeUI.h>
#include <maya/MSelectInfo.h>
#include <maya/MSelectionList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MTypeId.h>
#include <maya/MVector.h>

// What the draw class draws: the node owns the container and the two colour blocks; this
// record only points at them (its destructor frees nothing).
struct sprinxVizReaderCache
{
    sprinxVizReaderCache();

    MBoundingBox bbox;
    Sprinx::ParticlesData* particles;
    Sprinx::ParticleAttribute positionAttr;
    Sprinx::ParticleAttribute colorAttr;
    Sprinx::ParticleAttribute opacityAttr;
    Sprinx::ParticleAttribute radiusAttr;
    float* rgbColors;  // r, g, b per particle
    float* rgbaColors; // r, g, b, a per particle
    MFloatArray radii;
};

class sprinxVisualizer : public MPxSurfaceShape
{
    friend class sprinxVisualizerUI;

public:
    sprinxVisualizer();
    ~sprinxVisualizer() override;

    void postConstructor() override;
    MStatus compute(const MPlug& plug, MDataBlock& block) override;
    bool isBounded() const override;
    MBoundingBox boundingBox() const override;

    static void* creator();
    static MStatus initialize();

    // Scene-message callback: client data is the node.
    static void reInit(void* data);
    void initCallback();

    // Pulls updateCache (which runs compute when it is dirty); true when its value changed.
    bool GetPlugData();
    // Brings the cache record up to date and returns it.
    sprinxVizReaderCache* updateParticleCache();

    static MTypeId id;

    static MObject time;
    static MObject aUpdateCache;
    static MObject aSize;
    static MObject aFlipYZ;
    static MObject aDrawSkip;
    static MObject aCacheDir;
    static MObject aCacheFile;
    static MObject aCacheOffset;
    static MObject aCacheStatic;
    static MObject aCacheActive;
    static MObject aCacheFormat;
    static MObject aSprinxAttributes;
    static MObject aColorFrom;
    static MObject aAlphaFrom;
    static MObject aRadiusFrom;
    static MObject aPointSize;
    static MObject aDefaultPointColor;
    static MObject aDefaultAlpha;
    static MObject aInvertAlpha;
    static MObject aDefaultRadius;
    static MObject aDrawStyle;
    static MObject aForceReload;
    static MObject aRenderCachePath;

private:
    sprinx4Maya::CacheSource seenSource() { return {seenExtension, seenCacheDir, seenCachePrefix}; }
    struct Inputs;

    static sprinx4Maya::CacheAttributes cacheAttributes();
    void dropParticles();
    // Sizes the colour blocks and radii for count particles; false when memory ran out.
    bool resizeArrays(int count);

    // The steps of compute.
    void readDrawInputs(MDataBlock& block, Inputs& in);
    void noteSourceChange(MDataBlock& block, const Inputs& in, const sprinx4Maya::CacheFrame& frame);
    // Reads the frame's file when it is due; false when compute ends here, with status.
    bool loadFrame(MDataBlock& block, const sprinx4Maya::CacheFrame& frame, bool forceReload, MStatus& status);
    // Indexes past the container's attributes are given back as -1 here.
    void rebuildColors(MDataBlock& block, Inputs& in);
    void rebuildOpacities(const Inputs& in);
    void rebuildRadii(const Inputs& in);

    MCallbackId sceneCallbackIds[3];
    float iconSizeCm;
    bool cacheChanged;
    sprinxVizReaderCache pvCache;
    MString loadedFile;
    MString seenCacheDir;
    MString seenCachePrefix;
    MString seenExtension;
    bool seenStaticCache;
    int seenColorFrom;
    int seenOpacityFrom;
    int seenRadiusFrom;
    float seenDefaultColor[3];
    float seenDefaultAlpha;
    bool seenInvertAlpha;
    float seenDefaultRadius;
    bool seenFlipYZ;
    MStringArray attributeNames;
    int lastUpdateValue;
};

class sprinxVisualizerUI : public MPxSurfaceShapeUI
{
public:
    sprinxVisualizerUI();
    ~sprinxVisualizerUI() override;

    void getDrawRequests(const MDrawInfo& info, bool objectAndActiveOnly, MDrawRequestQueue& requests) override;
    void draw(const MDrawRequest& request, M3dView& view) const override;
    bool select(MSelectInfo& selectInfo, MSelectionList& selectionList,
                MPointArray& worldSpaceSelectPts) const override;

    static void* creator();

    void drawBoundingBox() const;
    void drawBillboardCircleAtPoint(MVector position, float radius, int numSegments, int style) const;
    void drawSprinx(sprinxVizReaderCache* cache, int style) const;
};

#endif
