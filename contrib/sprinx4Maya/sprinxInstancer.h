// The shape sprinxInstancer and its draw class: feeds a particle instancer from one particle
// cache file per frame (positions, ids, rotations, scales and object indexes picked by index,
// moved along the velocity between frames) and draws the file's particles as white points.
#ifndef SPRINX_INSTANCER_H
#define SPRINX_INSTANCER_H

#include "Sprinx.h"
#include "sprinxShapeCore.h"

#include <maya/M3dView.h>
#include <maya/MBoundingBox.h>
#include <maya/MDataBlock.h>
#include <maya/MDrawInfo.h>
#include <maya/MDrawRequest.h>
#include <maya/MDrawRequestQueue.h>
#include <maya/MFnArrayAttrsData.h>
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

// What the draw class reads; the node owns the container.
struct sprinxInstReaderCache
{
    sprinxInstReaderCache();

    MBoundingBox bbox;
    Sprinx::ParticlesData* particles;
    Sprinx::ParticleAttribute positionAttr;
    Sprinx::ParticleAttribute idAttr;
    Sprinx::ParticleAttribute velocityAttr;
    Sprinx::ParticleAttribute rotationAttr;
    Sprinx::ParticleAttribute lastRotationAttr;
    Sprinx::ParticleAttribute scaleAttr;
    Sprinx::ParticleAttribute lastScaleAttr;
    Sprinx::ParticleAttribute indexAttr;
    MFnArrayAttrsData instanceDataFn;
    MObject instanceDataObject;
};

class sprinxInstancer : public MPxSurfaceShape
{
    friend class sprinxInstancerUI;

public:
    sprinxInstancer();
    ~sprinxInstancer() override;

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
    sprinxInstReaderCache* updateParticleCache();

    static MTypeId id;

    static MObject aUpdateCache;
    static MObject aSize;
    static MObject aFlipYZ;
    static MObject aCacheDir;
    static MObject aCacheFile;
    static MObject aCacheOffset;
    static MObject aCacheStatic;
    static MObject aCacheActive;
    static MObject aCacheFormat;
    static MObject aSprinxAttributes;
    static MObject aPointSize;
    static MObject aDrawStyle;
    static MObject aForceReload;
    static MObject aRenderCachePath;
    static MObject aRotationFrom;
    static MObject aLastRotationFrom;
    static MObject aScaleFrom;
    static MObject aLastScaleFrom;
    static MObject aIndexFrom;
    static MObject aShaderIndexFrom;
    static MObject aInstanceData;
    static MObject aComputeVeloPos;
    static MObject time;

private:
    sprinx4Maya::CacheSource seenSource() { return {seenExtension, seenCacheDir, seenCachePrefix}; }
    struct Inputs;

    static sprinx4Maya::CacheAttributes cacheAttributes();
    void dropParticles();
    // The per-file records of an earlier container must not be read with a new one.
    void forgetAttributes();

    // The steps of compute.
    void readFrameInputs(MDataBlock& block, Inputs& in);
    void noteSourceChange(MDataBlock& block, const Inputs& in, const sprinx4Maya::CacheFrame& frame);
    void loadFrame(MDataBlock& block, const sprinx4Maya::CacheFrame& frame, bool forceReload);
    // Rebuilds the instance data from the container held; false when it has no position or id.
    bool rebuildArrays(const Inputs& in);
    bool buildPositions(const Inputs& in);
    bool buildIds();
    void buildTriples(const char* name, int foundLine, int createdLine, int from, int lastFrom,
                      Sprinx::ParticleAttribute& attr, Sprinx::ParticleAttribute& last, float frameDelta);
    void buildObjectIndexes(int indexFrom);

    MCallbackId sceneCallbackIds[3];
    float iconSizeCm;
    bool cacheChanged;
    sprinxInstReaderCache pvCache;
    MString loadedFile;
    MString seenCacheDir;
    MString seenCachePrefix;
    MString seenExtension;
    bool seenFlipYZ;
    MStringArray attributeNames;
    int seenRotationFrom;
    int seenScaleFrom;
    int seenIndexFrom;
    int seenShaderIndexFrom;
    // Rotation, scale and object index were last built between frames (extrapolated).
    bool builtAtSubFrame;
    bool hasVelocity;
    int lastUpdateValue;
};

class sprinxInstancerUI : public MPxSurfaceShapeUI
{
public:
    sprinxInstancerUI();
    ~sprinxInstancerUI() override;

    void getDrawRequests(const MDrawInfo& info, bool objectAndActiveOnly, MDrawRequestQueue& requests) override;
    void draw(const MDrawRequest& request, M3dView& view) const override;
    bool select(MSelectInfo& selectInfo, MSelectionList& selectionList,
                MPointArray& worldSpaceSelectPts) const override;

    static void* creator();

    void drawBoundingBox() const;
    void drawSprinx(sprinxInstReaderCache* cache, int style, M3dView& view) const;
};

#endif
