/*
 * Drives a simulated Maya session through the ordinary Maya API and then reads back what the
 * session recorded, such as the MEL log, idle queue, messages, results and nodes. The session is
 * reached through static calls, so all the tests here share it and the fixture resets it before
 * each one. MEL text goes in through MGlobal, and either a registered handler or built-in commands
 * such as particle answer it. A small command class at the end covers the plug-in route, from
 * argument text through parsing to the stored result.
 */
#include <maya/MAnimControl.h>
#include <maya/MArgDatabase.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnParticleSystem.h>
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>
#include <maya/MSelectionList.h>

#include <SprinxTestHost.h>

#include <gtest/gtest.h>

namespace {

using Kind = SprinxTestHost::MessageKind;

class HostTest : public ::testing::Test
{
protected:
    // The tests compare exact log sizes and node names, so anything left by an earlier test would
    // break them. A leftover particleShape1, for instance, would shift the numbering of new
    // shapes.
    void SetUp() override { SprinxTestHost::reset(); }
};

TEST_F(HostTest, MelIsLoggedAndDispatchedByFirstWord)
{
    std::vector<std::vector<std::string>> seen;
    // The lambda holds seen by reference, so it must not be called once this test body has
    // returned.
    SprinxTestHost::setMelHandler("myCmd", [&](const std::vector<std::string>& w, SprinxTestHost::MelResult& r) {
        seen.push_back(w);
        r.setInt(7);
        return MStatus(MS::kSuccess);
    });
    int result = 0;
    // The semicolon inside the quotes does not end a statement, so this text makes two calls, and
    // the quotes are gone from the word the handler sees. The last two arguments are display and
    // undo; the log keeps the undo one.
    EXPECT_TRUE(MGlobal::executeCommand("myCmd -x \"a;b\"; myCmd 2", result, false, true));
    EXPECT_EQ(result, 7);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::vector<std::string>{"myCmd", "-x", "a;b"}));
    EXPECT_EQ(seen[1], (std::vector<std::string>{"myCmd", "2"}));

    EXPECT_FALSE(MGlobal::executeCommand("noSuchProc 1"));
    // The log has one entry per executeCommand call, not per statement: the first call ran the
    // handler twice but counts once. A command that nobody answers is logged too, with a failed
    // status.
    ASSERT_EQ(SprinxTestHost::melLog().size(), 2u);
    EXPECT_EQ(SprinxTestHost::melLog()[0].command, "myCmd -x \"a;b\"; myCmd 2");
    EXPECT_TRUE(SprinxTestHost::melLog()[0].undoEnabled);
    EXPECT_TRUE(SprinxTestHost::melLog()[0].status);
    EXPECT_FALSE(SprinxTestHost::melLog()[1].status);

    // An array result does not fit a single value.
    MString text;
    EXPECT_FALSE(MGlobal::executeCommand("particle -n p", text));
}

TEST_F(HostTest, IdleQueueRunsLaterInOrder)
{
    MGlobal::executeCommandOnIdle("refreshAE;");
    MGlobal::executeCommandOnIdle("source a.mel");
    // Queuing alone must leave the log empty; the commands reach it only when runIdle drains the
    // queue, first in, first out.
    EXPECT_TRUE(SprinxTestHost::melLog().empty());
    EXPECT_EQ(SprinxTestHost::idleQueue(), (std::vector<std::string>{"refreshAE;", "source a.mel"}));
    EXPECT_EQ(SprinxTestHost::runIdle(), 2u);
    EXPECT_TRUE(SprinxTestHost::idleQueue().empty());
    EXPECT_EQ(SprinxTestHost::melCommands(), (std::vector<std::string>{"refreshAE;", "source a.mel"}));
    EXPECT_TRUE(SprinxTestHost::melLog()[1].fromIdle);
}

TEST_F(HostTest, ParticleCommandCreatesNamedObjects)
{
    MStringArray result;
    ASSERT_TRUE(MGlobal::executeCommand("particle -n sprinxImport -p 0 0 0", result));
    ASSERT_EQ(result.length(), 2u);
    // The result lists the transform first and the shape second. Repeating the same name below
    // gives the shape a numeric suffix instead of failing, and each -p adds one particle.
    EXPECT_EQ(result[0], "sprinxImport");
    EXPECT_EQ(result[1], "sprinxImportShape");
    ASSERT_TRUE(MGlobal::executeCommand("particle -n sprinxImport -p 1 2 3 -p 4 5 6", result));
    EXPECT_EQ(result[1], "sprinxImportShape1");
    standin::ParticleArrays* p = SprinxTestHost::particles("sprinxImportShape1");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count(), 2u);
    EXPECT_EQ(p->vectors("position")[1], MVector(4, 5, 6));
    // Lookup also accepts the transform's name. It still finds the first object with its single
    // particle, so the second command did not touch it.
    EXPECT_EQ(SprinxTestHost::particles("sprinxImport")->count(), 1u);
    // A trailing number moves behind "Shape", so particle1 yields particleShape1. When that is
    // taken the number goes up, giving particleShape2.
    EXPECT_EQ(SprinxTestHost::createParticle("particle1")->name, "particleShape1");
    EXPECT_EQ(SprinxTestHost::createParticle("particle1")->name, "particleShape2");
}

TEST_F(HostTest, AddPPAttrAddsTheAttributeAndItsCompanion)
{
    SprinxTestHost::createParticle("particle1", 3);
    EXPECT_TRUE(MGlobal::executeCommand("spxEmAddPPAttr rgbPP vectorArray particleShape1;"));
    // The target may be named by its transform as well as by its shape; both calls change the same
    // arrays.
    EXPECT_TRUE(MGlobal::executeCommand("spxEmAddPPAttr opacityPP doubleArray particle1"));
    standin::ParticleArrays* p = SprinxTestHost::particles("particleShape1");
    EXPECT_TRUE(p->has("rgbPP", standin::ParticleArrays::Kind::Vector));
    EXPECT_TRUE(p->has("rgbPP0", standin::ParticleArrays::Kind::Vector));
    EXPECT_TRUE(p->has("opacityPP", standin::ParticleArrays::Kind::Double));
    // The companion is the attribute name plus "0". It already holds three values, one for each
    // particle created above.
    EXPECT_EQ(p->doubles("opacityPP0").size(), 3u);
    // Three separate refusals: an unsupported type, an unknown node, and a name that already
    // exists with another type.
    EXPECT_FALSE(MGlobal::executeCommand("spxEmAddPPAttr x intArray particleShape1"));
    EXPECT_FALSE(MGlobal::executeCommand("spxEmAddPPAttr x doubleArray nobody"));
    EXPECT_FALSE(MGlobal::executeCommand("spxEmAddPPAttr rgbPP doubleArray particleShape1"));
}

TEST_F(HostTest, MessagesTimeAndCommandResults)
{
    MGlobal::displayInfo("i");
    MGlobal::displayWarning("w");
    MPxCommand::displayError("e");
    EXPECT_EQ(SprinxTestHost::messages().size(), 3u);
    EXPECT_TRUE(SprinxTestHost::hasMessage(Kind::Warning, "w"));
    EXPECT_EQ(SprinxTestHost::messages(Kind::Error), std::vector<std::string>{"e"});

    std::vector<double> hookFrames;
    SprinxTestHost::onTimeChange([&](const MTime& t) { hookFrames.push_back(t.as(MTime::kFilm)); });
    EXPECT_EQ(MAnimControl::currentTime().as(MTime::kFilm), 0.0);
    // Both ways of changing time land on frame 12, since half a second at 24 film frames per
    // second is 12. The hook fires for the second call although the time stays the same, and only
    // viewFrame adds to viewedFrames.
    MGlobal::viewFrame(12.0);
    MAnimControl::setCurrentTime(MTime(0.5, MTime::kSeconds));
    EXPECT_DOUBLE_EQ(MAnimControl::currentTime().as(MTime::kFilm), 12.0);
    EXPECT_EQ(hookFrames, (std::vector<double>{12.0, 12.0}));
    ASSERT_EQ(SprinxTestHost::viewedFrames().size(), 1u);
    MTime t(36.0, MTime::kFilm);
    // 36 film frames at 24 per second last 1.5 seconds, which is 45 frames at the 30 per second of
    // kNTSCFrame.
    EXPECT_DOUBLE_EQ(t.as(MTime::kNTSCFrame), 45.0);
    EXPECT_TRUE(MTime(1.0, MTime::kSeconds) == MTime(24.0, MTime::kFilm));

    MPxCommand::setResult(3);
    // Appending to a single result turns it into an array and keeps the earlier value, with the
    // number 3 held as text.
    MPxCommand::appendToResult(MString("x"));
    EXPECT_TRUE(SprinxTestHost::commandResult().isArray);
    EXPECT_EQ(SprinxTestHost::commandResult().values, (std::vector<std::string>{"3", "x"}));
}

TEST_F(HostTest, SelectionFindsNodesByNameAndPath)
{
    SprinxTestHost::createParticle("particle1", 0, true);
    MSelectionList list;
    EXPECT_TRUE(list.add("particleShape1"));
    EXPECT_TRUE(list.add("|particle1|particleShape1"));
    EXPECT_TRUE(list.add("particle1|particleShape1"));
    EXPECT_FALSE(list.add("particleShape9"));
    // A leading bar anchors the path at the root, and the shape sits below particle1, so this
    // fails. Failed adds leave the list as it was, while the three accepted spellings of one node
    // stay as three entries.
    EXPECT_FALSE(list.add("|particleShape1"));
    ASSERT_EQ(list.length(), 3u);
    MObject o;
    ASSERT_TRUE(list.getDependNode(0, o));
    EXPECT_EQ(o.apiType(), MFn::kNParticle);
    EXPECT_EQ(o.apiType(), MFn::kNParticle);
    // apiType gives the exact type, whereas hasFn also accepts the more general particle type.
    EXPECT_TRUE(o.hasFn(MFn::kParticle));
    EXPECT_EQ(MFnDependencyNode(o).typeName(), "nParticle");
    MDagPath path;
    ASSERT_TRUE(list.getDagPath(0, path));
    EXPECT_EQ(path.fullPathName(), "|particle1|particleShape1");
    EXPECT_EQ(path.partialPathName(), "particleShape1");
    EXPECT_EQ(path.node(), o);
    EXPECT_FALSE(list.getDependNode(3, o));

    MSelectionList transform;
    transform.add("particle1");
    transform.getDependNode(0, o);
    EXPECT_EQ(o.apiType(), MFn::kTransform);
    MDagPath tp;
    transform.getDagPath(0, tp);
    // Changes the path in place, so tp leads to the shape afterwards.
    EXPECT_TRUE(tp.extendToShape());
    EXPECT_EQ(tp.node().apiType(), MFn::kNParticle);

    SprinxTestHost::deleteNode("particle1");
    // By now o refers to the transform, not the shape. Handles taken earlier turn null when their
    // node is deleted, and a reset does the same to the node behind path.
    EXPECT_TRUE(o.isNull());
    SprinxTestHost::reset();
    EXPECT_TRUE(path.node().isNull());
}

// Joins the -name string and one integer argument into a single string result, which makes both
// parsing and result passing visible to the test.
class EchoCommand : public MPxCommand
{
public:
    static void* creator() { return new EchoCommand; }
    static MSyntax newSyntax()
    {
        MSyntax s;
        s.addFlag("-n", "-name", MSyntax::kString);
        s.addArg(MSyntax::kLong);
        return s;
    }
    MStatus doIt(const MArgList& args) override
    {
        MStatus st;
        MArgDatabase db(syntax(), args, &st);
        // The getters below do not check their status, so a failed parse has to leave here, before
        // a result is set.
        if (!st) return st;
        MString name;
        db.getFlagArgument("-n", 0, name);
        int n = 0;
        db.getCommandArgument(0, n);
        // Adding an int to an MString appends its decimal text, so "a" and 12 give "a12".
        setResult(name + n);
        return MS::kSuccess;
    }
};

TEST_F(HostTest, RunCommandGivesTheSyntaxAndKeepsTheResult)
{
    EXPECT_TRUE(SprinxTestHost::runCommand(EchoCommand::creator, EchoCommand::newSyntax, "-name a 12"));
    EXPECT_EQ(SprinxTestHost::commandResult().values, std::vector<std::string>{"a12"});
    EXPECT_FALSE(SprinxTestHost::commandResult().isArray);
    // "twelve" cannot be read as the kLong argument, so parsing fails. The "a12" from the previous
    // run must be gone as well, or a caller could take it for this run's result.
    EXPECT_FALSE(SprinxTestHost::runCommand(EchoCommand::creator, EchoCommand::newSyntax, "-name a twelve"));
    EXPECT_TRUE(SprinxTestHost::commandResult().values.empty());
    EXPECT_TRUE(SprinxTestHost::hasMessage(Kind::Error, "Invalid argument: twelve"));
}

} // namespace
