/*
 * Holds what is needed to draw one item later: geometry, path, view, display state, token and
 * colour. It is a plain value, so a copy has its own settings but still points at the same
 * geometry.
 */
#ifndef MAYA_MDRAWREQUEST_H
#define MAYA_MDRAWREQUEST_H

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MDrawData.h>

class MDrawRequest {
public:
  MDrawRequest() = default;

  // Returns a copy; a change to it reaches the request only through setDrawData.
  MDrawData drawData() const { return data_; }
  void setDrawData(const MDrawData& data) { data_ = data; }
  int token() const { return token_; }
  // The number is stored and returned as it is; its meaning is up to the code that sets and reads
  // it.
  void setToken(int token) { token_ = token; }
  M3dView::DisplayStyle displayStyle() const { return style_; }
  void setDisplayStyle(M3dView::DisplayStyle style) { style_ = style; }
  M3dView::DisplayStatus displayStatus() const { return status_; }
  void setDisplayStatus(M3dView::DisplayStatus status) { status_ = status; }
  MDagPath multiPath() const { return path_; }
  void setMultiPath(const MDagPath& path) { path_ = path; }
  M3dView view() const { return view_; }
  void setView(const M3dView& view) { view_ = view; }
  // An index has meaning only within its table, so both are stored. The flag tells a chosen index
  // 0 from the initial 0.
  void setColor(short colorIndex, int table = M3dView::kActiveColors) {
    colorIndex_ = colorIndex;
    colorTable_ = table;
    colorSet_ = true;
  }
  int color() const { return colorIndex_; }

  // The stand-in records the colour a request was given.
  bool standinColorSet() const { return colorSet_; }
  int standinColorTable() const { return colorTable_; }

private:
  MDrawData data_;
  int token_ = 0;
  M3dView::DisplayStyle style_ = M3dView::kGouraudShaded;
  M3dView::DisplayStatus status_ = M3dView::kDormant;
  MDagPath path_;
  M3dView view_;
  short colorIndex_ = 0;
  int colorTable_ = 0;
  bool colorSet_ = false;
};

#endif
