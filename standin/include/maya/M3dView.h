#ifndef MAYA_M3DVIEW_H
#define MAYA_M3DVIEW_H

#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <GL/gl.h>

// A view over whatever OpenGL context is current (the tests make one offscreen).
namespace standin {
struct Access;
}

class M3dView
{
public:
    enum DisplayStyle
    {
        kBoundingBox,
        kFlatShaded,
        kGouraudShaded,
        kWireFrame,
        kPoints
    };
    enum DisplayStatus
    {
        kActive,
        kLive,
        kDormant,
        kInvisible,
        kHilite,
        kTemplate,
        kActiveTemplate,
        kActiveComponent,
        kLead,
        kIntermediateObject,
        kActiveAffected,
        kNoStatus
    };
    enum ColorTable
    {
        kActiveColors = kActive,
        kDormantColors = kDormant,
        kTemplateColor = kTemplate,
        kBackgroundColor
    };
    enum TextPosition
    {
        kLeft,
        kCenter,
        kRight
    };
    enum DisplayObjects
    {
        kDisplayEverything = ~0,
        kDisplayNurbsCurves = 1 << 0,
        kDisplayNurbsSurfaces = 1 << 1,
        kDisplayMeshes = 1 << 2,
        kDisplayPlanes = 1 << 3,
        kDisplayLights = 1 << 4,
        kDisplayCameras = 1 << 5,
        kDisplayJoints = 1 << 6,
        kDisplayIkHandles = 1 << 7,
        kDisplayDeformers = 1 << 8,
        kDisplayDynamics = 1 << 9,
        kDisplayParticleInstancers = 1 << 10,
        kDisplayLocators = 1 << 11,
        kDisplayDimensions = 1 << 12,
        kDisplaySelectHandles = 1 << 13,
        kDisplayPivots = 1 << 14,
        kDisplayTextures = 1 << 15,
        kDisplayGrid = 1 << 16
    };

    M3dView() = default;
    virtual ~M3dView() = default;

    static M3dView active3dView(MStatus* status = nullptr);

    MStatus beginGL();
    MStatus endGL();
    MStatus drawText(const MString& text, const MPoint position, TextPosition textPosition = kLeft);
    MStatus setDrawColor(unsigned int index, ColorTable table = kActiveColors);
    DisplayStyle displayStyle(MStatus* status = nullptr) const
    {
        if (status) *status = MS::kSuccess;
        return style_;
    }
    int portWidth(MStatus* status = NULL)
    {
        if (status) *status = MS::kSuccess;
        return width_;
    }
    int portHeight(MStatus* status = NULL)
    {
        if (status) *status = MS::kSuccess;
        return height_;
    }
    MStatus refresh(bool all = false, bool force = false);

private:
    friend struct standin::Access;
    int width_ = 0;
    int height_ = 0;
    DisplayStyle style_ = kGouraudShaded;
};

#endif
