#ifndef MAYA_MDRAWINFO_H
#define MAYA_MDRAWINFO_H

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MDrawRequest.h>

class MPxSurfaceShapeUI;

namespace standin {
struct Access;
}

class MDrawInfo
{
public:
    MDrawInfo() = default;
    MDrawInfo(const MDrawInfo& other) = default;
    virtual ~MDrawInfo() = default;

    MDrawRequest getPrototype(const MPxSurfaceShapeUI& ui) const
    {
        (void)ui;
        MDrawRequest r;
        r.setDisplayStyle(style_);
        r.setDisplayStatus(status_);
        r.setMultiPath(path_);
        M3dView view = view_;
        r.setView(view);
        return r;
    }
    M3dView view() const { return view_; }
    const MDagPath multiPath() const { return path_; }
    M3dView::DisplayStyle displayStyle() const { return style_; }
    M3dView::DisplayStatus displayStatus() const { return status_; }
    bool objectDisplayStatus(M3dView::DisplayObjects type) const
    {
        return (objects_ & static_cast<unsigned int>(type)) != 0;
    }
    bool inUserInteraction() const { return false; }

private:
    friend struct standin::Access;
    M3dView view_;
    MDagPath path_;
    M3dView::DisplayStyle style_ = M3dView::kGouraudShaded;
    M3dView::DisplayStatus status_ = M3dView::kDormant;
    unsigned int objects_ = ~0u;
};

#endif
