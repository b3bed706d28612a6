#ifndef MAYA_MDAGPATH_H
#define MAYA_MDAGPATH_H

#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

// Every DAG node of the stand-in has one parent at most, so a path is its end node.
namespace standin {
struct Access;
}

class MDagPath
{
public:
    MDagPath() = default;

    bool isValid(MStatus* status = nullptr) const;
    MObject node(MStatus* status = nullptr) const;
    MObject transform(MStatus* status = nullptr) const;
    MFn::Type apiType(MStatus* status = nullptr) const;
    bool hasFn(MFn::Type type, MStatus* status = nullptr) const;
    unsigned int length(MStatus* status = nullptr) const;
    unsigned int childCount(MStatus* status = nullptr) const;
    MObject child(unsigned int index, MStatus* status = nullptr) const;
    MStatus push(const MObject& child);
    MStatus pop(unsigned int levels = 1);
    MStatus extendToShape();
    MString fullPathName(MStatus* status = nullptr) const;
    MString partialPathName(MStatus* status = nullptr) const;
    bool operator==(const MDagPath& other) const { return node_ == other.node_; }

    static MStatus getAPathTo(const MObject& node, MDagPath& path);

private:
    friend struct standin::Access;
    MObject node_;
};

#endif
