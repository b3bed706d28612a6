#ifndef MAYA_MSELECTIONLIST_H
#define MAYA_MSELECTIONLIST_H

#include <maya/MDagPath.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <vector>

class MSelectionList
{
public:
    enum MergeStrategy
    {
        kMergeNormal,
        kXORWithList,
        kRemoveFromList
    };

    MSelectionList() = default;

    MStatus clear();
    bool isEmpty(MStatus* status = nullptr) const
    {
        if (status) *status = MS::kSuccess;
        return items_.empty();
    }
    unsigned int length(MStatus* status = nullptr) const;
    // A node name or DAG path ("|particle1|particleShape1"); kInvalidParameter when nothing matches.
    MStatus add(const MString& matchString, bool searchChildNamespacesToo = false);
    MStatus add(const MObject& object, bool mergeWithExisting = false);
    MStatus add(const MDagPath& path, const MObject& component = MObject::kNullObj, bool mergeWithExisting = false);
    MStatus remove(unsigned int index);
    MStatus getDependNode(unsigned int index, MObject& depNode) const;
    MStatus getDagPath(unsigned int index, MDagPath& dagPath, MObject& component = MObject::kNullObj) const;
    // For "node.attribute" items (an element as "node.attribute[3]").
    MStatus getPlug(unsigned int index, MPlug& plug) const;
    MStatus getSelectionStrings(MStringArray& array) const;
    MStatus getSelectionStrings(unsigned int index, MStringArray& array) const;
    bool hasItem(const MObject& item, MStatus* status = nullptr) const;

private:
    struct Item
    {
        MObject node;
        MString attribute; // set for "node.attribute" items
    };
    std::vector<Item> items_;
};

#endif
