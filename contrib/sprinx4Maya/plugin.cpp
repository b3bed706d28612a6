// The entry points Maya calls when it loads and unloads the plug-in.
#include "sprinxEmitter.h"
#include "sprinxExport.h"
#include "sprinxImport.h"
#include "sprinxInstancer.h"
#include "sprinxVisualizer.h"

// MFnPlugin.h defines the exported MApiVersion string Maya reads before it calls anything, so
// it is included here and in no other source.
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace {

const char* const vendorText = "Sprinx developers";
const char* const versionText = "0.9.3b(vorn)";

// Attribute-editor templates and utilities; Maya finds them on its script path. A missing
// script must not stop the load, so their results are ignored.
const char* const scripts[] = {"AEsprinxEmitterTemplate.mel", "AEsprinxVisualizerTemplate.mel",
                               "AEsprinxInstancerTemplate.mel", "sprinxExportGui.mel", "sprinxUtils.mel"};

} // namespace

// Exported explicitly so that Maya can find it by name even if the build hides symbols by default.
// Registration stops at the first failure and returns that status, with what was registered before
// it left in place.
__attribute__((visibility("default"))) MStatus initializePlugin(MObject obj)
{
    // The two false arguments keep the commands from being echoed and from entering the undo
    // queue.
    for (const char* script : scripts) MGlobal::executeCommand(MString("source ") + script, false, false);

    MStatus status = MS::kSuccess;
    MFnPlugin plugin(obj, vendorText, versionText, "Any");

    // A shape needs two creators, one for the node and one for the UI class that draws and selects
    // it. Maya calls the initialize function during registration to set up the node's attributes.
    status = plugin.registerShape("sprinxVisualizer", sprinxVisualizer::id, &sprinxVisualizer::creator,
                                  &sprinxVisualizer::initialize, &sprinxVisualizerUI::creator);
    if (!status) {
        status.perror("registerNode sprinxVisualizer failed");
        return status;
    }
    status = plugin.registerShape("sprinxInstancer", sprinxInstancer::id, &sprinxInstancer::creator,
                                  &sprinxInstancer::initialize, &sprinxInstancerUI::creator);
    if (!status) {
        status.perror("registerNode sprinxInstancer failed");
        return status;
    }
    // The node type argument makes Maya treat this as a particle emitter; the default would
    // register a plain dependency node.
    status = plugin.registerNode("sprinxEmitter", sprinxEmitter::id, &sprinxEmitter::creator,
                                 &sprinxEmitter::initialize, MPxNode::kEmitterNode);
    if (!status) {
        status.perror("registerNode sprinxEmitter failed");
        return status;
    }
    // The syntax function tells Maya which flags the command takes, so they can be parsed through
    // an argument database.
    status = plugin.registerCommand("sprinxExport", SprinxExport::creator, SprinxExport::createSyntax);
    if (!status) {
        status.perror("registerCommand sprinxExport failed");
        return status;
    }
    status = plugin.registerCommand("sprinxImport", SprinxImport::creator, SprinxImport::createSyntax);
    if (!status) {
        status.perror("registerCommand sprinxImport failed");
        return status;
    }
    return status;
}

// Counterpart of initializePlugin: whatever is registered there needs a matching call here. The
// first failure returns at once, so the items after it stay registered.
__attribute__((visibility("default"))) MStatus uninitializePlugin(MObject obj)
{
    MStatus status = MS::kSuccess;
    MFnPlugin plugin(obj, "Unknown", "Unknown", "Any");

    // Shapes are removed with the same call as ordinary nodes, by type id.
    status = plugin.deregisterNode(sprinxVisualizer::id);
    if (!status) {
        status.perror("deregisterNode sprinxVisualizer failed");
        return status;
    }
    status = plugin.deregisterNode(sprinxInstancer::id);
    if (!status) {
        status.perror("deregisterNode sprinxInstancer failed");
        return status;
    }
    status = plugin.deregisterNode(sprinxEmitter::id);
    if (!status) {
        status.perror("deregisterNode sprinxEmitter failed");
        return status;
    }
    // Commands are removed by name, so this string must equal the one used to register it.
    status = plugin.deregisterCommand("sprinxExport");
    if (!status) {
        status.perror("deregisterCommand sprinxExport failed");
        return status;
    }
    status = plugin.deregisterCommand("sprinxImport");
    if (!status) {
        status.perror("deregisterCommand sprinxImport failed");
        return status;
    }
    return status;
}
