// The emitter node sprinxEmitter: makes a connected particle or nParticle object follow a
// sequence of particle cache files, one per frame, matching particles by their file id.
#ifndef SPRINX_EMITTER_H
#define SPRINX_EMITTER_H

#include "Sprinx.h"
#include "sprinxShapeCore.h"

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MDataBlock.h>
#include <maya/MFnParticleSystem.h>
#include <maya/MMessage.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPoint.h>
#include <maya/MPxEmitterNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>

class sprinxEmitter : public MPxEmitterNode
{
public:
    sprinxEmitter();
    ~sprinxEmitter() override;

    void postConstructor() override;
    MStatus compute(const MPlug& plug, MDataBlock& block) override;
    void draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle style, M3dView::DisplayStatus status) override;

    static void* creator();
    static MStatus initialize();

    // Scene-message callback: client data is the node.
    static void reInit(void* data);
    void initCallback();

    // Gives every particle object connected to an emitter its sprinxID array.
    static void connectionMadeCallbk(MPlug& srcPlug, MPlug& destPlug, bool made, void* clientData);

    // Adds a per-particle attribute and its initial-state companion (names + "0").
    // kind: 0 int array, 1 double array, 2 vector array.
    static MStatus createPPAttr(MFnParticleSystem& part, MString longName, MString shortName, int kind);

    MStatus getWorldPosition(MPoint& point);

    // Element plugIndex of the inherited multi inputs, or the fallback when it can't be read.
    long seedValue(int plugIndex, MDataBlock& block);
    double inheritFactorValue(int plugIndex, MDataBlock& block);
    MTime startTimeValue(int plugIndex, MDataBlock& block);
    MTime deltaTimeValue(int plugIndex, MDataBlock& block);

    static MTypeId id;

    static MObject aCacheDir;
    static MObject aCacheFile;
    static MObject aCacheOffset;
    static MObject aCacheActive;
    static MObject aCacheFormat;
    static MObject aCacheStatic;
    static MObject aUseEmitterTransform;
    static MObject aSize;
    static MObject aFlipYZ;
    static MObject aJitterPos;
    static MObject aJitterFreq;
    static MObject aSprinxAttributes;
    static MObject aMayaPPAttributes;

private:
    sprinx4Maya::CacheSource seenSource() { return {seenExtension, seenCacheDir, seenCachePrefix}; }
    struct EmitterInputs;

    // The steps of compute.
    // The particle object of this output takes no more particles now.
    bool isFull(MDataBlock& block, unsigned int plugIndex);
    // Makes the particle object follow this frame's file; false when the file has no
    // position or velocity.
    bool followCache(const EmitterInputs& in, MDataBlock& block, int plugIndex, const MTime& currentTime,
                     MFnParticleSystem& part, const MObject& particleNode);
    // The file's attribute names in sprinxCacheAttributes, with mayaPPAttributes emptied.
    void publishAttributeLists(const Sprinx::ParticlesData& file);

    MCallbackId sceneCallbackIds[3];
    MCallbackId connectionCallbackId;
    MString seenCacheDir;
    MString seenCachePrefix;
    MString seenExtension;
    bool cacheChanged;
};

#endif
