#ifndef MAYA_MPXSURFACESHAPE_H
#define MAYA_MPXSURFACESHAPE_H

#include <maya/MBoundingBox.h>
#include <maya/MPxNode.h>

namespace standin {
struct Access;
}

class MPxSurfaceShape : public MPxNode
{
public:
    MPxSurfaceShape() = default;
    Type type() const override { return kSurfaceShape; }
    virtual bool isBounded() const { return false; }
    virtual MBoundingBox boundingBox() const { return MBoundingBox(); }
    void setRenderable(bool state) { renderable_ = state; }

private:
    friend struct standin::Access;
    bool renderable_ = false;
};

#endif
