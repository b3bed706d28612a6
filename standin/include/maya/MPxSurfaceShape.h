/*
 * Defines the base class for shape nodes, adding bounds and a renderable flag to MPxNode. Both are
 * off unless a subclass overrides isBounded or calls setRenderable.
 */
#ifndef MAYA_MPXSURFACESHAPE_H
#define MAYA_MPXSURFACESHAPE_H

#include <maya/MBoundingBox.h>
#include <maya/MPxNode.h>

class MPxSurfaceShape : public MPxNode {
public:
  MPxSurfaceShape() = default;
  Type type() const override { return kSurfaceShape; }
  virtual bool isBounded() const { return false; }
  virtual MBoundingBox boundingBox() const { return MBoundingBox(); }
  /* Only records the flag, which standinRenderable reads back. */
  MStatus setRenderable(bool state) {
    renderable_ = state;
    return MS::kSuccess;
  }
  bool standinRenderable() const { return renderable_; }

private:
  bool renderable_ = false;
};

#endif
