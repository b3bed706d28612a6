#ifndef MAYA_MARRAYDATAHANDLE_H
#define MAYA_MARRAYDATAHANDLE_H

#include <maya/MArrayDataBuilder.h>
#include <maya/MDataHandle.h>
#include <maya/MStatus.h>

#include <vector>

class MArrayDataHandle
{
public:
    MArrayDataHandle(const MArrayDataHandle& other) = default;
    MArrayDataHandle& operator=(const MArrayDataHandle& other) = default;

    MDataHandle inputValue(MStatus* status = nullptr);
    MDataHandle outputValue(MStatus* status = nullptr);
    MStatus next();
    unsigned int elementCount(MStatus* status = nullptr);
    unsigned int elementIndex(MStatus* status = nullptr);
    MStatus jumpToElement(unsigned int index);
    MStatus jumpToArrayElement(unsigned int position);
    MStatus setClean();
    MStatus setAllClean();
    MArrayDataBuilder builder(MStatus* status = nullptr);
    MStatus set(MArrayDataBuilder& builder);

private:
    friend struct standin::Access;
    MArrayDataHandle(standin::Node* node, const standin::Attribute* attr, bool input);
    void refresh();
    standin::Node* node_ = nullptr;
    const standin::Attribute* attr_ = nullptr;
    bool input_ = true;
    std::vector<int> indices_;
    size_t position_ = 0;
};

#endif
