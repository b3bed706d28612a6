#ifndef MAYA_MFNDEPENDENCYNODE_H
#define MAYA_MFNDEPENDENCYNODE_H

#include <maya/MFnBase.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class MPxNode;

class MFnDependencyNode : public MFnBase
{
public:
    enum MAttrClass
    {
        kLocalDynamicAttr = 1,
        kNormalAttr,
        kExtensionAttr,
        kInvalidAttr
    };

    MFnDependencyNode() = default;
    MFnDependencyNode(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kDependencyNode; }

    MString name(MStatus* status = nullptr) const;
    MString setName(const MString& name, bool createNamespace = false, MStatus* status = nullptr);
    MString typeName(MStatus* status = nullptr) const;
    MTypeId typeId(MStatus* status = nullptr) const;
    bool hasAttribute(const MString& name, MStatus* status = nullptr) const;
    bool isFromReferencedFile(MStatus* status = nullptr) const;

    MPlug findPlug(const MString& attributeName, bool wantNetworkedPlug, MStatus* status = nullptr) const;
    MPlug findPlug(const MString& attributeName, MStatus* status = nullptr) const;
    MPlug findPlug(const MObject& attribute, bool wantNetworkedPlug, MStatus* status = nullptr) const;
    MPlug findPlug(const MObject& attribute, MStatus* status = nullptr) const;
    MObject attribute(const MString& attributeName, MStatus* status = nullptr) const;
    unsigned int attributeCount(MStatus* status = nullptr) const;
    MObject attribute(unsigned int index, MStatus* status = nullptr) const;
    MStatus addAttribute(const MObject& attr);
    MStatus addAttribute(const MObject& attr, MAttrClass type);
    MStatus removeAttribute(const MObject& attr);
    MStatus removeAttribute(const MObject& attr, MAttrClass type);
    MPxNode* userNode(MStatus* status = nullptr) const;
};

#endif
