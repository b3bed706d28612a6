#ifndef MAYA_MDRAWREQUEST_H
#define MAYA_MDRAWREQUEST_H

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MDrawData.h>

namespace standin {
struct Access;
}

class MDrawRequest
{
public:
    MDrawRequest() = default;
    MDrawRequest(const MDrawRequest& other) = default;
    virtual ~MDrawRequest() = default;
    MDrawRequest& operator=(const MDrawRequest& other) = default;

    MDrawData drawData() const { return data_; }
    void setDrawData(MDrawData& data) { data_.geometry_ = data.geometry_; }
    int token() const { return token_; }
    void setToken(int token) { token_ = token; }
    M3dView::DisplayStyle displayStyle() const { return style_; }
    void setDisplayStyle(M3dView::DisplayStyle style) { style_ = style; }
    M3dView::DisplayStatus displayStatus() const { return status_; }
    void setDisplayStatus(M3dView::DisplayStatus status) { status_ = status; }
    const MDagPath multiPath() const { return path_; }
    void setMultiPath(const MDagPath& path) { path_ = path; }
    M3dView view() const { return view_; }
    void setView(M3dView& view) { view_ = view; }
    // The stand-in keeps one index and the table it was given with.
    void setColor(int colorIndex, M3dView::ColorTable table)
    {
        colorIndex_ = colorIndex;
        colorTable_ = table;
        colorSet_ = true;
    }
    int color(M3dView::ColorTable table) const { return colorSet_ && table == colorTable_ ? colorIndex_ : 0; }

private:
    friend struct standin::Access;
    MDrawData data_;
    int token_ = 0;
    M3dView::DisplayStyle style_ = M3dView::kGouraudShaded;
    M3dView::DisplayStatus status_ = M3dView::kDormant;
    MDagPath path_;
    M3dView view_;
    int colorIndex_ = 0;
    M3dView::ColorTable colorTable_ = M3dView::kActiveColors;
    bool colorSet_ = false;
};

#endif
