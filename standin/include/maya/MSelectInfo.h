#ifndef MAYA_MSELECTINFO_H
#define MAYA_MSELECTINFO_H

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MDrawInfo.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>
#include <maya/MSelectionMask.h>

namespace standin {
struct Access;
}

class MSelectInfo : public MDrawInfo
{
public:
    MSelectInfo() = default;
    MSelectInfo(const MSelectInfo& other) = default;
    ~MSelectInfo() override = default;

    M3dView view() { return MDrawInfo::view(); }
    MDagPath selectPath() const { return multiPath(); }
    bool singleSelection() const { return single_; }
    bool selectClosest() const { return single_; }
    bool selectable(MSelectionMask& mask) const
    {
        (void)mask;
        return true;
    }
    bool isRay() const { return false; }
    void addSelection(const MSelectionList& item, const MPoint& point, MSelectionList& list, MPointArray& points,
                      const MSelectionMask& mask, bool isComponent)
    {
        (void)mask, (void)isComponent;
        for (unsigned int i = 0; i < item.length(); ++i) {
            MObject o;
            item.getDependNode(i, o);
            list.add(o);
            points.append(point);
        }
    }

private:
    friend struct standin::Access;
    bool single_ = true;
};

#endif
