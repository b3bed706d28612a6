// Loading and unloading the plug-in: what is registered, in which order, and what a failure leaves.
#include "SprinxTestHost.h"

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Drives the plug-in's load and unload entry points against SprinxTestHost, which logs MEL, tracks
// registered node types and commands, and can be told to fail a given name. A load sources five
// scripts and registers three node types and then two commands in a fixed order. The failure cases
// rely on that order, since each expects exactly the names that come before the failing one to
// remain. A failing step ends the load or unload and leaves the earlier steps as they are.
MStatus initializePlugin(MObject obj);
// Maya looks the entry points up by name, so they are declared by hand; the parameter type must
// match the definition or the test will not link.
MStatus uninitializePlugin(MObject obj);
// Defined by MFnPlugin.h in the plug-in source that includes it.
extern "C" char MApiVersion[];

namespace {

// Compared with the log as a whole, so adding, dropping or reordering a script in the plug-in
// needs the same change here.
const std::vector<std::string> sources = {"source AEsprinxEmitterTemplate.mel", "source AEsprinxVisualizerTemplate.mel",
                                          "source AEsprinxInstancerTemplate.mel", "source sprinxExportGui.mel",
                                          "source sprinxUtils.mel"};

// Resets on both sides, so that a MEL handler or a planned failure does not reach the next test.
class PluginTest : public testing::Test
{
protected:
    void SetUp() override { SprinxTestHost::reset(); }
    void TearDown() override { SprinxTestHost::reset(); }
};

TEST_F(PluginTest, LoadSourcesTheScriptsAndRegistersEverything)
{
    EXPECT_STREQ(MApiVersion, "201300");
    // Scripts that are not on the script path do not stop the load.
    SprinxTestHost::setMelHandler(
        "source", [](const std::vector<std::string>&, SprinxTestHost::MelResult&) { return MStatus(MS::kFailure); });
    testing::internal::CaptureStderr();
    EXPECT_TRUE(initializePlugin(SprinxTestHost::pluginObject()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::vector<std::string> ran;
    for (const SprinxTestHost::MelCall& call : SprinxTestHost::melLog()) {
        ran.push_back(call.command);
        EXPECT_FALSE(call.displayEnabled);
        EXPECT_FALSE(call.undoEnabled);
    }
    // The handler fails each source call, yet the full list ran: one failure does not cut the rest
    // short.
    EXPECT_EQ(ran, sources);
    for (const char* type : {"sprinxVisualizer", "sprinxInstancer", "sprinxEmitter"})
        EXPECT_TRUE(SprinxTestHost::isNodeTypeRegistered(type)) << type;
    for (const char* command : {"sprinxExport", "sprinxImport"})
        EXPECT_TRUE(SprinxTestHost::isCommandRegistered(command)) << command;

    EXPECT_TRUE(uninitializePlugin(SprinxTestHost::pluginObject()));
    EXPECT_TRUE(SprinxTestHost::registeredNodeTypes().empty());
    EXPECT_TRUE(SprinxTestHost::registeredCommands().empty());
}

struct FailureCase
{
    const char* failing;
    const char* message;
    std::vector<std::string> left; // what stays registered
};

TEST_F(PluginTest, AFailedRegistrationStopsTheLoadAndKeepsWhatWasMade)
{
    const FailureCase cases[] = {
        {"sprinxVisualizer", "registerNode sprinxVisualizer failed", {}},
        {"sprinxInstancer", "registerNode sprinxInstancer failed", {"sprinxVisualizer"}},
        {"sprinxEmitter", "registerNode sprinxEmitter failed", {"sprinxVisualizer", "sprinxInstancer"}},
        {"sprinxExport",
         "registerCommand sprinxExport failed",
         {"sprinxVisualizer", "sprinxInstancer", "sprinxEmitter"}},
        {"sprinxImport",
         "registerCommand sprinxImport failed",
         {"sprinxVisualizer", "sprinxInstancer", "sprinxEmitter", "sprinxExport"}},
    };
    for (const FailureCase& c : cases) {
        // SetUp runs once per test, not per case, so the names left by the previous case have to
        // be cleared here.
        SprinxTestHost::reset();
        SprinxTestHost::failRegistration(c.failing);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(initializePlugin(SprinxTestHost::pluginObject())) << c.failing;
        const std::string err = testing::internal::GetCapturedStderr();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and further text may follow.
        EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
        std::vector<std::string> left = SprinxTestHost::registeredNodeTypes();
        for (const std::string& command : SprinxTestHost::registeredCommands()) left.push_back(command);
        std::vector<std::string> expected = c.left;
        // Sorting takes the host's listing order out of the comparison.
        std::sort(left.begin(), left.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(left, expected) << c.failing;
    }
}

TEST_F(PluginTest, AFailedDeregistrationStopsTheUnload)
{
    ASSERT_TRUE(initializePlugin(SprinxTestHost::pluginObject()));
    SprinxTestHost::failDeregistration("sprinxInstancer");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(uninitializePlugin(SprinxTestHost::pluginObject()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("deregisterNode sprinxInstancer failed", 0), 0u) << err;
    // Unloading starts with the visualizer too: it is gone when the instancer fails, and what
    // comes later is untouched.
    EXPECT_FALSE(SprinxTestHost::isNodeTypeRegistered("sprinxVisualizer"));
    EXPECT_TRUE(SprinxTestHost::isNodeTypeRegistered("sprinxInstancer"));
    EXPECT_TRUE(SprinxTestHost::isNodeTypeRegistered("sprinxEmitter"));
    EXPECT_TRUE(SprinxTestHost::isCommandRegistered("sprinxExport"));
    EXPECT_TRUE(SprinxTestHost::isCommandRegistered("sprinxImport"));
}

} // namespace
