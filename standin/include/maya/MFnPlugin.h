/*
 * Declares the function set through which a plug-in registers its node types, shapes and commands
 * with the host and later removes them. Registration hands over plain function pointers, which
 * create instances, set up a type's attributes or build a command's syntax. Nodes are removed by
 * type id and commands by name, so unloading has to use the same id or name as loading.
 */
#ifndef MAYA_MFNPLUGIN_H
#define MAYA_MFNPLUGIN_H

#include <maya/MFnBase.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>
#include <maya/MTypes.h>

class MFnPlugin : public MFnBase {
public:
  MFnPlugin() = default;
  MFnPlugin(const MObject& object, const char* vendor = "Unknown", const char* version = "Unknown",
            const char* requiredApiVersion = "Any", MStatus* status = nullptr);

  MStatus registerNode(const MString& typeName, const MTypeId& typeId, MCreatorFunction creatorFunction,
                       MInitializeFunction initFunction, MPxNode::Type type = MPxNode::kDependNode,
                       const MString* classification = nullptr);
  /* A shape takes a second creator for its user-interface object. It has no removal call of its
     own, so its type id goes to deregisterNode. */
  MStatus registerShape(const MString& typeName, const MTypeId& typeId, MCreatorFunction creatorFunction,
                        MInitializeFunction initFunction, MCreatorFunction uiCreatorFunction,
                        const MString* classification = nullptr);
  MStatus deregisterNode(const MTypeId& typeId);
  MStatus registerCommand(const MString& commandName, MCreatorFunction creatorFunction,
                          MCreateSyntaxFunction createSyntaxFunction = nullptr);
  MStatus deregisterCommand(const MString& commandName);

  MString vendor(MStatus* status = nullptr) const;
  MString version(MStatus* status = nullptr) const;
  MString apiVersion(MStatus* status = nullptr) const;
  MString name(MStatus* status = nullptr) const;

protected:
  bool accepts(const MObject& object) const override;

private:
  MString vendor_, version_, apiVersion_;
};

#endif
