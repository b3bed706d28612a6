#ifndef MAYA_MPXLOCATORNODE_H
#define MAYA_MPXLOCATORNODE_H

#include <maya/M3dView.h>
#include <maya/MBoundingBox.h>
#include <maya/MDagPath.h>
#include <maya/MPxNode.h>

class MPxLocatorNode : public MPxNode
{
public:
    MPxLocatorNode() = default;
    Type type() const override { return kLocatorNode; }
    virtual void draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle style, M3dView::DisplayStatus status)
    {
        (void)view, (void)path, (void)style, (void)status;
    }
    virtual bool isBounded() const { return false; }
    virtual MBoundingBox boundingBox() const { return MBoundingBox(); }
};

#endif
