#ifndef MAYA_MARRAYDATABUILDER_H
#define MAYA_MARRAYDATABUILDER_H

#include <maya/MDataHandle.h>
#include <maya/MStatus.h>

// Writes go straight to the node's elements.
class MArrayDataBuilder
{
public:
    MArrayDataBuilder(const MArrayDataBuilder& other) = default;
    MArrayDataBuilder& operator=(const MArrayDataBuilder& other) = default;

    MDataHandle addElement(unsigned int index, MStatus* status = nullptr);
    MDataHandle addLast(MStatus* status = nullptr);
    MStatus removeElement(unsigned int index);
    unsigned int elementCount(MStatus* status = nullptr) const;
    MStatus growArray(unsigned int amount)
    {
        (void)amount;
        return MS::kSuccess;
    }
    MStatus setGrowSize(unsigned int size)
    {
        (void)size;
        return MS::kSuccess;
    }

private:
    friend struct standin::Access;
    MArrayDataBuilder(standin::Node* node, const standin::Attribute* attr) : node_(node), attr_(attr) {}
    standin::Node* node_ = nullptr;
    const standin::Attribute* attr_ = nullptr;
};

#endif
