// The emitter's two string lists: the file's attribute names, the user's Maya names for
// them, the per-particle values those names receive, and the MEL that keeps them in line.
#include "EmitterTestUtil.h"

namespace {

using namespace emittertest;

// id, position, velocity, pointColor (3 values) and opacity (1 value).
const std::vector<Column>& colourColumns()
{
    static const std::vector<Column> columns = {
        {"pointColor", Sprinx::VECTOR, 3, [](int k, int c) { return 0.125f * (k + 1) + c; }},
        {"opacity", Sprinx::FLOAT, 1, [](int k, int) { return 0.75f - 0.25f * k; }},
    };
    return columns;
}

const std::vector<std::string> kColourNames = {"id", "position", "velocity", "pointColor", "opacity"};

std::vector<std::string> idleQueue() { return SprinxTestHost::idleQueue(); }

class EmitterListTest : public EmitterTest
{
protected:
    // The object (ids 1 and 2) after a first evaluation of a frame with the colour columns.
    standin::ParticleArrays* firstEvaluation()
    {
        standin::ParticleArrays* p = connectParticles(2, {1, 2});
        useCache();
        for (int frame = 2; frame <= 4; ++frame) writeFrame(pdcFrame(frame), particlesWithIds({2, 3}), colourColumns());
        SprinxTestHost::setTime(2.0);
        EXPECT_TRUE(computeOutput());
        return p;
    }
    void setMaya(int index, const std::string& name)
    {
        SprinxTestHost::setAttr("sprinxEmitter1.mayaPPAttributes[" + std::to_string(index) + "]", name);
    }
};

TEST_F(EmitterListTest, TheFirstEvaluationListsTheFilesAttributes)
{
    firstEvaluation();
    EXPECT_EQ(elements("sprinxCacheAttributes"), kColourNames);
    EXPECT_EQ(elements("mayaPPAttributes"), std::vector<std::string>(5, ""));
    // The removal command is queued even with nothing to remove; refreshAE runs at once.
    EXPECT_EQ(idleQueue(), (std::vector<std::string>{""}));
    ASSERT_EQ(SprinxTestHost::melLog().size(), 1u);
    const SprinxTestHost::MelCall& refresh = SprinxTestHost::melLog()[0];
    EXPECT_EQ(refresh.command, "refreshAE;");
    EXPECT_FALSE(refresh.fromIdle || refresh.displayEnabled || refresh.undoEnabled);

    // The same files again: no rebuild, no MEL.
    SprinxTestHost::runIdle();
    SprinxTestHost::clearMelLog();
    SprinxTestHost::setTime(3.0);
    EXPECT_TRUE(computeOutput());
    EXPECT_TRUE(SprinxTestHost::melLog().empty());
    EXPECT_TRUE(idleQueue().empty());
}

TEST_F(EmitterListTest, NamedMayaAttributesAreAddedThenFilled)
{
    standin::ParticleArrays* p = firstEvaluation();
    SprinxTestHost::runIdle();
    SprinxTestHost::clearMessages();
    setMaya(3, "rgbPP");
    setMaya(4, "opacityPP");

    // Missing on the object: asked for on idle, once per evaluation, until they exist.
    SprinxTestHost::setTime(3.0);
    EXPECT_TRUE(computeOutput());
    EXPECT_TRUE(computeOutput());
    const std::vector<std::string> adds = {"spxEmAddPPAttr rgbPP vectorArray particleShape1;",
                                           "spxEmAddPPAttr opacityPP doubleArray particleShape1;"};
    EXPECT_EQ(idleQueue(), (std::vector<std::string>{adds[0], adds[1], adds[0], adds[1]}));
    EXPECT_TRUE(SprinxTestHost::hasMessage(Kind::Info, "sprinxEmitter->adding ppAttr rgbPP"));
    EXPECT_TRUE(SprinxTestHost::hasMessage(Kind::Info, "SprinxEmiter->adding ppAttr opacityPP"));
    SprinxTestHost::runIdle();
    ASSERT_TRUE(p->has("rgbPP", ArrayKind::Vector));
    ASSERT_TRUE(p->has("opacityPP", ArrayKind::Double));

    // Now filled for the follower and the newcomer alike: ids 2 and 3 are file particles 0 and 1.
    SprinxTestHost::clearMessages();
    writeFrame(pdcFrame(4), particlesWithIds({3, 2, 4}), colourColumns());
    SprinxTestHost::setTime(4.0);
    EXPECT_TRUE(computeOutput());
    EXPECT_TRUE(idleQueue().empty());
    ASSERT_EQ(ids(p), (std::vector<double>{2, 3, 4}));
    const int fileIndex[] = {1, 0, 2};
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const int k = fileIndex[j];
        expectNear(p->vectors("rgbPP")[j], MVector(0.125 * (k + 1), 0.125 * (k + 1) + 1, 0.125 * (k + 1) + 2));
        EXPECT_NEAR(p->doubles("opacityPP")[j], 0.75 - 0.25 * k, 1e-6);
    }
}

TEST_F(EmitterListTest, AFileWithFewerAttributesRemovesTheSurplusOnIdle)
{
    firstEvaluation();
    SprinxTestHost::runIdle();
    setMaya(3, "rgbPP");
    writeFrame(pdcFrame(3), particlesWithIds({2, 3}));
    SprinxTestHost::setTime(3.0);
    EXPECT_TRUE(computeOutput());
    EXPECT_EQ(idleQueue(), (std::vector<std::string>{
                               "removeMultiInstance -b true sprinxEmitter1.spxCAts[3];removeMultiInstance -b true "
                               "sprinxEmitter1.spxMPPAts[3]; removeMultiInstance -b true "
                               "sprinxEmitter1.spxCAts[4];removeMultiInstance -b true sprinxEmitter1.spxMPPAts[4]; "}));
    SprinxTestHost::runIdle();
    EXPECT_EQ(elements("sprinxCacheAttributes"), (std::vector<std::string>{"id", "position", "velocity"}));
    EXPECT_EQ(elements("mayaPPAttributes"), std::vector<std::string>(3, ""));
}

TEST_F(EmitterListTest, ChangingTheFileSetClearsTheUsersChoices)
{
    firstEvaluation();
    SprinxTestHost::runIdle();
    setMaya(3, "rgbPP");

    // Another directory without the frame: the change is only remembered.
    testutil::TempDir other;
    SprinxTestHost::setAttr("sprinxEmitter1.cacheDir", other.path() + "/");
    EXPECT_TRUE(computeOutput());
    EXPECT_EQ(elements("mayaPPAttributes")[3], "rgbPP");
    // Back to the first directory: a change again, read this time, so the lists are rebuilt.
    SprinxTestHost::setAttr("sprinxEmitter1.cacheDir", cacheDir());
    EXPECT_TRUE(computeOutput());
    EXPECT_EQ(elements("mayaPPAttributes")[3], "");

    // The same for the format (pdc to bgeo) with a file of the same attribute count.
    setMaya(3, "rgbPP");
    writeFrame(paddedFrame(2, "bgeo"), particlesWithIds({2, 3}), colourColumns());
    SprinxTestHost::setAttr("sprinxEmitter1.cacheFormat", 0.0);
    SprinxTestHost::setAttr("sprinxEmitter1.cachePrefix", "frames.0001.bgeo");
    EXPECT_TRUE(computeOutput());
    EXPECT_EQ(elements("mayaPPAttributes")[3], "");
}

TEST_F(EmitterListTest, AnOpenedSceneKeepsTheStoredChoices)
{
    // A scene as loaded: inputs and both lists stored, then the scene-opened message.
    for (int message : {6, 4, 12, -1}) {
        SCOPED_TRACE(message);
        SetUp();
        standin::ParticleArrays* p = connectParticles(2, {2, 3});
        p->addVectorAttribute("rgbPP");
        useCache();
        writeFrame(pdcFrame(2), particlesWithIds({2, 3}), colourColumns());
        for (int i = 0; i < 5; ++i) {
            SprinxTestHost::setAttr("sprinxEmitter1.sprinxCacheAttributes[" + std::to_string(i) + "]", kColourNames[i]);
            setMaya(i, i == 3 ? "rgbPP" : "");
        }
        if (message >= 0) SprinxTestHost::sendSceneMessage(message);
        SprinxTestHost::setTime(2.0);
        EXPECT_TRUE(computeOutput());
        if (message >= 0) {
            EXPECT_EQ(elements("mayaPPAttributes")[3], "rgbPP");
            expectNear(p->vectors("rgbPP")[0], MVector(0.125, 1.125, 2.125));
            EXPECT_TRUE(SprinxTestHost::melLog().empty());
        } else {
            // A new node's first evaluation takes the inputs for a change.
            EXPECT_EQ(elements("mayaPPAttributes")[3], "");
            expectNear(p->vectors("rgbPP")[0], MVector());
        }
        TearDown();
    }
}

TEST_F(EmitterListTest, MappingsThatCantBeFilledAreLeftOut)
{
    standin::ParticleArrays* p = connectParticles(1, {2});
    p->addVectorAttribute("rgbPP", MVector(9, 9, 9));
    p->addDoubleAttribute("countPP");
    useCache("frames.0001.bgeo", 0);
    const std::vector<Column> columns = {
        {"pointColor", Sprinx::VECTOR, 3, [](int, int c) { return 1.0f + c; }},
        {"opacity", Sprinx::FLOAT, 1, [](int, int) { return 0.5f; }},
        {"uv", Sprinx::FLOAT, 2, [](int, int c) { return 0.5f * c; }},
        {"hits", Sprinx::INT, 1, [](int k, int) { return 40.0f + k; }},
    };
    writeFrame(paddedFrame(2, "bgeo"), particlesWithIds({2}), columns);
    SprinxTestHost::setTime(2.0);
    EXPECT_TRUE(computeOutput());
    SprinxTestHost::runIdle();
    SprinxTestHost::clearMelLog();
    SprinxTestHost::clearMessages();

    // rgbPP is given a three-value and then a one-value attribute: the last one wins and
    // can't fill a vector array, so rgbPP stays as it was. uv has two values: skipped.
    // A bad name goes nowhere near MEL. Integer values arrive as numbers.
    setMaya(3, "rgbPP");
    setMaya(4, "rgbPP");
    setMaya(5, "uvPP");
    setMaya(6, "countPP");
    setMaya(0, "bad name;");
    EXPECT_TRUE(computeOutput());
    expectNear(p->vectors("rgbPP")[0], MVector(9, 9, 9), 0.0);
    EXPECT_EQ(p->doubles("countPP"), (std::vector<double>{40}));
    EXPECT_TRUE(SprinxTestHost::hasMessage(Kind::Error, "SprinxEmitter->skipping attr: uv"));
    EXPECT_TRUE(
        SprinxTestHost::hasMessage(Kind::Error, "sprinx4Maya-> not a valid attribute name, nothing run: bad name;"));
    EXPECT_EQ(idleQueue(), (std::vector<std::string>{"spxEmAddPPAttr rgbPP doubleArray particleShape1;"}));
}

TEST_F(EmitterListTest, AnEmitterNameThatIsNoMayaNameRunsNoRemoval)
{
    firstEvaluation();
    SprinxTestHost::runIdle();
    emitter->name = "bad;name";
    writeFrame(pdcFrame(3), particlesWithIds({2, 3}));
    SprinxTestHost::setTime(3.0);
    EXPECT_TRUE(computeOutput());
    EXPECT_TRUE(SprinxTestHost::hasMessage(Kind::Error, "sprinx4Maya-> not a valid node name, nothing run: bad;name"));
    EXPECT_EQ(idleQueue(), (std::vector<std::string>{""}));
    emitter->name = "sprinxEmitter1";
}

} // namespace
