#ifndef MAYA_MPXEMITTERNODE_H
#define MAYA_MPXEMITTERNODE_H

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MPxNode.h>

class MPxEmitterNode : public MPxNode
{
public:
    enum MEmitterType
    {
        kDirectional,
        kOmni,
        kSurface,
        kCurve,
        kVolume
    };

    MPxEmitterNode() = default;
    Type type() const override { return kEmitterNode; }
    virtual void draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle style, M3dView::DisplayStatus status)
    {
        (void)view, (void)path, (void)style, (void)status;
    }

    // Inherited by every emitter type.
    static MObject mOutput;        // output, multi, array-attributes data
    static MObject mSeed;          // seed, multi, int
    static MObject mInheritFactor; // inheritFactor, multi, double
    static MObject mStartTime;     // startTime, multi, time
    static MObject mDeltaTime;     // deltaTime, multi, time
    static MObject mIsFull;        // isFull, multi, bool
    static MObject mCurrentTime;   // currentTime, time
    static MObject mRate;          // rate, double
    static MObject mSpeed;         // speed, double
    static MObject mDirection;     // direction, point
    static MObject mMinDistance;   // minDistance, double
    static MObject mMaxDistance;   // maxDistance, double
    static MObject mEmitterType;   // emitterType, enum
    static MObject mWorldMatrix;   // worldMatrix, multi, matrix
};

#endif
