#ifndef MAYA_MBOUNDINGBOX_H
#define MAYA_MBOUNDINGBOX_H

#include <maya/MPoint.h>

#include <algorithm>

namespace standin {
struct Access;
}

// Empty until the first expand; an empty box has both corners at the origin.
class MBoundingBox
{
public:
    MBoundingBox() = default;
    MBoundingBox(const MPoint& corner1, const MPoint& corner2) : empty_(false)
    {
        min_ = MPoint(std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y), std::min(corner1.z, corner2.z));
        max_ = MPoint(std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y), std::max(corner1.z, corner2.z));
    }
    void clear()
    {
        empty_ = true;
        min_ = max_ = MPoint();
    }
    void expand(const MPoint& p)
    {
        MPoint q = p;
        q.cartesianize();
        if (empty_) {
            min_ = max_ = MPoint(q.x, q.y, q.z);
            empty_ = false;
            return;
        }
        min_ = MPoint(std::min(min_.x, q.x), std::min(min_.y, q.y), std::min(min_.z, q.z));
        max_ = MPoint(std::max(max_.x, q.x), std::max(max_.y, q.y), std::max(max_.z, q.z));
    }
    void expand(const MBoundingBox& b)
    {
        if (b.empty_) return;
        expand(b.min_);
        expand(b.max_);
    }
    bool contains(const MPoint& p) const
    {
        return !empty_ && p.x >= min_.x && p.x <= max_.x && p.y >= min_.y && p.y <= max_.y && p.z >= min_.z &&
               p.z <= max_.z;
    }
    MPoint min() const { return min_; }
    MPoint max() const { return max_; }
    MPoint center() const { return MPoint((min_.x + max_.x) / 2, (min_.y + max_.y) / 2, (min_.z + max_.z) / 2); }
    double width() const { return max_.x - min_.x; }
    double height() const { return max_.y - min_.y; }
    double depth() const { return max_.z - min_.z; }

private:
    friend struct standin::Access;
    MPoint min_, max_;
    bool empty_ = true;
};

#endif
