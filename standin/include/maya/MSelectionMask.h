#ifndef MAYA_MSELECTIONMASK_H
#define MAYA_MSELECTIONMASK_H

#include <maya/MStatus.h>

namespace standin {
struct Access;
}

class MSelectionMask
{
public:
    // 2016 numbers; only the ones used here are declared.
    enum SelectionType
    {
        kSelectHandles = 0,
        kSelectLocalAxis = 1,
        kSelectMeshes = 12,
        kSelectParticleShapes = 15,
        kSelectLocators = 28,
        kSelectObjectsMask = 29,
        kSelectComponentsMask = 62
    };
    MSelectionMask() = default;
    MSelectionMask(SelectionType type) : type_(type) {}
    MSelectionMask(const MSelectionMask& other) = default;
    virtual ~MSelectionMask() = default;
    MSelectionMask& operator=(const MSelectionMask& other) = default;
    bool intersects(SelectionType type, MStatus* ReturnStatus = NULL) const
    {
        if (ReturnStatus) *ReturnStatus = MStatus::kSuccess;
        return type == type_;
    }

private:
    friend struct standin::Access;
    SelectionType type_ = kSelectObjectsMask;
};

#endif
