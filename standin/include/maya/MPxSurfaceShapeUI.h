#ifndef MAYA_MPXSURFACESHAPEUI_H
#define MAYA_MPXSURFACESHAPEUI_H

#include <maya/M3dView.h>
#include <maya/MDrawData.h>
#include <maya/MDrawInfo.h>
#include <maya/MDrawRequest.h>
#include <maya/MDrawRequestQueue.h>
#include <maya/MPointArray.h>
#include <maya/MPxSurfaceShape.h>
#include <maya/MSelectInfo.h>
#include <maya/MSelectionList.h>

namespace standin {
struct Access;
}

class MPxSurfaceShapeUI
{
public:
    MPxSurfaceShapeUI() = default;
    virtual ~MPxSurfaceShapeUI() = default;

    virtual void getDrawRequests(const MDrawInfo& info, bool objectAndActiveOnly, MDrawRequestQueue& requests)
    {
        (void)info, (void)objectAndActiveOnly, (void)requests;
    }
    virtual void draw(const MDrawRequest& request, M3dView& view) const { (void)request, (void)view; }
    virtual bool select(MSelectInfo& selectInfo, MSelectionList& selectionList, MPointArray& worldSpaceSelectPts) const
    {
        (void)selectInfo, (void)selectionList, (void)worldSpaceSelectPts;
        return false;
    }

    MPxSurfaceShape* surfaceShape() const { return shape_; }
    void getDrawData(const void* geom, MDrawData& data) { setGeometry(data, const_cast<void*>(geom)); }

private:
    friend struct standin::Access;
    static void setGeometry(MDrawData& data, void* geometry);
    MPxSurfaceShape* shape_ = nullptr;
};

#endif
