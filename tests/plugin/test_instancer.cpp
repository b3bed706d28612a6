// sprinxInstancer: its attributes, loading a frame's file on pull, the instance data it
// publishes (positions moved between frames, ids, rotations, scales, object indexes), and
// the missing files and attributes.
#include "test_instancer_util.h"

#include "sprinx4MayaShared.h"

#include <maya/MFnUnitAttribute.h>

#include <cmath>
#include <cstring>

namespace {

using namespace insttest;

// position (k, 0, 0), velocity (48, 0, 0), integer ids 100 + k.
std::vector<Column> moving(float x0 = 0.0f)
{
    return {
        {"position", Sprinx::VECTOR, 3, [x0](int k, int c) { return c == 0 ? x0 + k : 0.0f; }},
        {"velocity", Sprinx::VECTOR, 3, [](int, int c) { return c == 0 ? 48.0f : 0.0f; }},
        {"id", Sprinx::INT, 1, [](int k, int) { return 100.0f + k; }},
    };
}

TEST_F(InstancerTest, AttributesAndWhatTheyAffect)
{
    struct Row
    {
        const char* name;
        const char* shortName;
        bool keyable;
        double def;
    };
    const Row rows[] = {
        {"updateCache", "upc", false, 0},
        {"iconSize", "isz", false, 0.25},
        {"flipYZ", "fyz", true, 0},
        {"cacheDir", "cachD", true, 0},
        {"cachePrefix", "cachP", true, 0},
        {"cacheOffset", "coff", true, 0},
        {"staticCache", "statC", true, 0},
        {"cacheActive", "cAct", true, 1},
        {"cacheFormat", "cachFmt", false, 4},
        {"pointSize", "ptsz", true, 2},
        {"drawStyle", "drwStyl", false, 0},
        {"forceReload", "frel", false, 0},
        {"rotationFrom", "rfrm", true, -1},
        {"lastRotationFrom", "lrfrm", true, -1},
        {"scaleFrom", "sfrm", true, -1},
        {"lastScaleFrom", "lsfrm", true, -1},
        {"indexFrom", "ifrm", true, -1},
        {"shaderIndexFrom", "sifrm", true, -1},
        {"instanceData", "instd", false, 0},
        {"computeVeloPos", "cvp", false, 0},
        {"time", "tm", true, 0},
        {"renderCachePath", "rcp", false, 0},
        {"sprinxCacheAttributes", "spxCAts", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const standin::Attribute* a = standin::findAttribute(node, row.shortName);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->name, row.name);
        EXPECT_EQ(a->keyable, row.keyable);
        EXPECT_DOUBLE_EQ(a->def.n[0], row.def);
    }
    EXPECT_TRUE(standin::findAttribute(node, "upc")->hidden);
    EXPECT_TRUE(standin::findAttribute(node, "rcp")->hidden);
    const standin::Attribute* data = standin::findAttribute(node, "instd");
    EXPECT_EQ(data->dataType, MFnData::kDynArrayAttrs);
    EXPECT_FALSE(data->storable);
    EXPECT_FALSE(data->hidden);
    EXPECT_EQ(standin::findAttribute(node, "tm")->unitType, MFnUnitAttribute::kTime);
    const standin::Attribute* names = standin::findAttribute(node, "spxCAts");
    EXPECT_TRUE(names->array && names->usesBuilder);
    const standin::Attribute* style = standin::findAttribute(node, "drwStyl");
    const std::vector<std::pair<std::string, short>> styles = {{"points", 0}, {"index#", 1}, {"boundingBox", 3}};
    EXPECT_EQ(style->fields, styles);
    EXPECT_TRUE(style->channelBox);
    const standin::Attribute* format = standin::findAttribute(node, "cachFmt");
    ASSERT_EQ(format->fields.size(), 12u);
    EXPECT_EQ(format->fields[4], std::make_pair(std::string("PDC"), short(4)));

    EXPECT_TRUE(shape->isBounded());
    EXPECT_EQ(sprinxInstancer::id.id(), 0x116ED5u);

    // Unset paths fail; an inactive cache and a plug the node does not compute do nothing.
    EXPECT_EQ(compute(), MS::kFailure);
    EXPECT_EQ(compute("instanceData"), MS::kFailure);
    useCache("none.0001.bgeo", 0);
    EXPECT_EQ(compute("renderCachePath"), MS::kUnknownParameter);
    set("cacheActive", 0);
    EXPECT_EQ(compute(), MS::kSuccess);
    EXPECT_TRUE(dirty("updateCache"));
    set("cacheActive", 1);

    SprinxTestHost::evaluate("sprinxInstancer1.updateCache");
    EXPECT_FALSE(dirty("updateCache"));
    EXPECT_FALSE(dirty("instanceData"));
    set("time", 3);
    EXPECT_TRUE(dirty("updateCache"));
    EXPECT_TRUE(dirty("instanceData"));
    SprinxTestHost::evaluate("sprinxInstancer1.instanceData");
    set("cacheActive", 0);
    EXPECT_FALSE(dirty("instanceData"));
}

TEST_F(InstancerTest, LoadsAndPublishesTheFramesFile)
{
    // pdc keeps integer ids as the bit patterns of floats; they come back as written.
    writeCache(dir.file("p.2500.pdc"), 4, moving());
    writeCache(dir.file("p.2750.pdc"), 2, moving(10.0f));
    useCache("p.0001.pdc", 4);
    set("time", 10);

    SprinxTestHost::drawShape("sprinxInstancer1");
    const std::string path = dir.path() + "/p.2500.pdc";
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning), std::vector<std::string>{"SprinxInstancer->Loading: " + path});
    EXPECT_EQ(SprinxTestHost::messages(Kind::Info), std::vector<std::string>{"SprinxInstancer-> LOADED: 4 particles"});
    EXPECT_EQ(SprinxTestHost::getString("sprinxInstancer1.renderCachePath"), path);
    EXPECT_FALSE(dirty("updateCache"));

    const std::vector<MVector> expected = {MVector(0, 0, 0), MVector(1, 0, 0), MVector(2, 0, 0), MVector(3, 0, 0)};
    EXPECT_EQ(vectors("position"), expected);
    EXPECT_EQ(doubles("id"), (std::vector<double>{100, 101, 102, 103}));
    EXPECT_EQ(instanceData().count(), 2u); // nothing chosen: only positions and ids
    const MBoundingBox box = shape->boundingBox();
    EXPECT_EQ(box.max().x, 3.0);
    EXPECT_EQ(SprinxTestHost::getString("sprinxInstancer1.spxCAts[0]"), "position");
    EXPECT_EQ(SprinxTestHost::getString("sprinxInstancer1.spxCAts[2]"), "id");

    // The same frame again reads nothing; the next frame reads its own file.
    SprinxTestHost::clearMessages();
    set("pointSize", 5);
    update();
    EXPECT_TRUE(SprinxTestHost::messages().empty());
    set("time", 11);
    EXPECT_EQ(vectors("position"), (std::vector<MVector>{MVector(10, 0, 0), MVector(11, 0, 0)}));
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning).size(), 1u);

    // A frame without a file: the last arrays stay published, the box is empty.
    SprinxTestHost::clearMessages();
    set("time", 12);
    EXPECT_EQ(vectors("position"), (std::vector<MVector>{MVector(10, 0, 0), MVector(11, 0, 0)}));
    EXPECT_EQ(update().particles, nullptr);
    EXPECT_EQ(shape->boundingBox().max().x, 0.0);
    EXPECT_EQ(SprinxTestHost::getString("sprinxInstancer1.renderCachePath"), dir.path() + "/p.3000.pdc");
    EXPECT_TRUE(SprinxTestHost::messages().empty());
    EXPECT_FALSE(dirty("updateCache"));

    // Back to a frame with a file, and forceReload reading the same file again.
    set("time", 10);
    EXPECT_EQ(vectors("position"), expected);
    SprinxTestHost::clearMessages();
    set("forceReload", 1);
    update();
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning), std::vector<std::string>{"SprinxInstancer->Loading: " + path});
    EXPECT_EQ(get("forceReload"), 0.0);
}

// Frame and sub-frame: which file is read and how far positions move along the velocity
// (at 24 frames a second, 48 units a second are two units a frame).
TEST_F(InstancerTest, SubFramesMovePositionsAlongTheVelocity)
{
    writeCache(dir.file("m.0010.bgeo"), 2, moving(0.0f));
    writeCache(dir.file("m.0011.bgeo"), 2, moving(100.0f));
    useCache("m.0001.bgeo", 0);
    set("computeVeloPos", 1);

    struct Case
    {
        double time;
        double x0; // published x of particle 0
    };
    const Case cases[] = {
        {10.0, 0.0},
        {10.5, 100.0 - 1.0}, // frame 11's file, half a frame back
        {10.47, 2.0 * static_cast<double>(static_cast<float>(10.47 - 10))},
        {9.5, 0.0 - 1.0}, // floor(10.02): frame 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        set("time", c.time);
        const std::vector<MVector> p = vectors("position");
        ASSERT_EQ(p.size(), 2u);
        EXPECT_NEAR(p[0].x, c.x0, 1e-9);
        EXPECT_NEAR(p[1].x, c.x0 + 1.0, 1e-9);
        EXPECT_NEAR(shape->boundingBox().min().x, c.x0, 1e-9);
    }
    EXPECT_TRUE(SprinxTestHost::messages(Kind::Warning).size() >= 2u);

    // A unit longer than a second: half a minute back at 48 units a second, not infinity.
    MTime::setUIUnit(MTime::kMinutes);
    set("time", 10.5);
    EXPECT_NEAR(vectors("position")[0].x, 100.0 - 48.0 * 30.0, 1e-6);
    MTime::setUIUnit(MTime::kFilm);
    set("time", 9.5);
    EXPECT_NEAR(vectors("position")[0].x, -1.0, 1e-9);

    // Off: no lookup, no warning, the file's positions even between frames.
    set("computeVeloPos", 0);
    SprinxTestHost::clearMessages();
    set("time", 10.5);
    EXPECT_EQ(vectors("position")[0].x, 100.0);
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning),
              std::vector<std::string>{"SprinxInstancer->Loading: " + dir.path() + "/m.0011.bgeo"});

    // No velocity in the file: a warning at every evaluation, nothing moved.
    writeCache(dir.file("s.0010.bgeo"), 1,
               {column("position", Sprinx::VECTOR, 3, 5.0f), column("particleId", Sprinx::INT, 1, 7.0f),
                column("v2", Sprinx::FLOAT, 2, 1.0f)});
    useCache("s.0001.bgeo", 0);
    set("computeVeloPos", 1);
    const std::string noVelocity = "SprinxInstancer->Failed to find velocity attribute motion blur will be impaired ";
    set("time", 9.75);
    EXPECT_EQ(vectors("position"), std::vector<MVector>{MVector(5, 5, 5)});
    EXPECT_TRUE(SprinxTestHost::hasMessage(Kind::Warning, noVelocity));
    SprinxTestHost::clearMessages();
    set("time", 9.8);
    EXPECT_EQ(vectors("position"), std::vector<MVector>{MVector(5, 5, 5)});
    EXPECT_EQ(doubles("id"), std::vector<double>{7});
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning), std::vector<std::string>{noVelocity});
}

// Attributes: position 0, velocity 1, id 2, rot 3, lastRot 4, rot3 5, lastRot3 6, index 7,
// findex 8, vindex 9.
std::vector<Column> chosen()
{
    return {
        column("position", Sprinx::VECTOR, 3, 0.0f),
        column("velocity", Sprinx::VECTOR, 3, 0.0f),
        column("id", Sprinx::INT, 1, 1.0f),
        column("rot", Sprinx::FLOAT, 1, 30.0f),
        column("lastRot", Sprinx::FLOAT, 1, 20.0f),
        {"rot3", Sprinx::FLOAT, 3, [](int, int c) { return 10.0f * (c + 1); }},
        column("lastRot3", Sprinx::VECTOR, 3, 8.0f),
        column("index", Sprinx::INT, 1, 3.0f),
        column("findex", Sprinx::FLOAT, 1, 2.9f),
        {"vindex", Sprinx::VECTOR, 3, [](int, int c) { return c ? 0.0f : -1.5f; }},
    };
}

TEST_F(InstancerTest, RotationScaleAndObjectIndexFromChosenAttributes)
{
    writeCache(dir.file("r.0010.bgeo"), 2, chosen());
    useCache("r.0001.bgeo", 0);
    set("time", 10);
    set("computeVeloPos", 1);
    // Indexes are picked from the names published: an index set before them is set back.
    set("rotationFrom", 3);
    update();
    EXPECT_EQ(get("rotationFrom"), -1.0);

    set("rotationFrom", 3);
    EXPECT_EQ(vectors("rotation"), std::vector<MVector>(2, MVector(30, 30, 30)));
    set("lastRotationFrom", 4);
    set("time", 10.25);
    EXPECT_EQ(vectors("rotation"), std::vector<MVector>(2, MVector(32.5, 32.5, 32.5)));

    // Three components with a three-component last value.
    set("rotationFrom", 5);
    set("lastRotationFrom", 6);
    EXPECT_EQ(vectors("rotation"), std::vector<MVector>(2, MVector(10.5, 23.0, 35.5)));
    // A last value of another count: not extrapolated.
    set("lastRotationFrom", 3);
    EXPECT_EQ(vectors("rotation"), std::vector<MVector>(2, MVector(10, 20, 30)));

    // Scale with lastScaleFrom -1: as in the file at every time.
    set("scaleFrom", 5);
    EXPECT_EQ(vectors("scale"), std::vector<MVector>(2, MVector(10, 20, 30)));
    set("time", 10.4);
    EXPECT_EQ(vectors("scale"), std::vector<MVector>(2, MVector(10, 20, 30)));
    set("lastScaleFrom", 6);
    EXPECT_NEAR(vectors("scale")[0].x, 10.0 + static_cast<double>(2.0f * static_cast<float>(10.4 - 10)), 1e-6);

    struct IndexCase
    {
        int from;
        double value;
    };
    for (const IndexCase& c : {IndexCase{7, 3.0}, IndexCase{8, 2.0}, IndexCase{9, -1.0}}) {
        set("indexFrom", c.from);
        EXPECT_EQ(doubles("objectIndex"), std::vector<double>(2, c.value)) << c.from;
    }
    // A count of 2 gives nothing.
    writeCache(dir.file("r.0011.bgeo"), 2,
               {column("position", Sprinx::VECTOR, 3, 0.0f), column("id", Sprinx::INT, 1, 1.0f),
                column("two", Sprinx::FLOAT, 2, 4.0f)});
    set("time", 11);
    set("indexFrom", 2);
    set("rotationFrom", 2);
    EXPECT_TRUE(doubles("objectIndex").empty());
    EXPECT_TRUE(vectors("rotation").empty());
}

TEST_F(InstancerTest, IndexesPastTheAttributesAreSetBack)
{
    writeCache(dir.file("r.0010.bgeo"), 2, chosen());
    writeCache(dir.file("f.0010.bgeo"), 2,
               {column("position", Sprinx::VECTOR, 3, 1.0f), column("id", Sprinx::INT, 1, 1.0f),
                column("a", Sprinx::FLOAT, 1, 4.0f), column("b", Sprinx::FLOAT, 1, 5.0f),
                column("c", Sprinx::FLOAT, 1, 6.0f)});
    useCache("r.0001.bgeo", 0);
    set("time", 10);
    set("rotationFrom", 3);
    set("indexFrom", 7);
    EXPECT_EQ(vectors("rotation"), std::vector<MVector>(2, MVector(30, 30, 30)));

    // Another file of 5 attributes: loading empties the data object and builds it again.
    useCache("f.0001.bgeo", 0);
    set("rotationFrom", 9);
    set("indexFrom", 4);
    update();
    EXPECT_TRUE(vectors("rotation").empty());
    EXPECT_EQ(doubles("objectIndex"), std::vector<double>(2, 6.0));
    EXPECT_EQ(get("indexFrom"), 4.0);
    EXPECT_EQ(SprinxTestHost::plug("sprinxInstancer1.spxCAts").numElements(), 5u);

    // Setting an index past the file on the same file leaves its array as it was.
    set("rotationFrom", 2);
    update();
    EXPECT_EQ(vectors("rotation"), std::vector<MVector>(2, MVector(4, 4, 4)));
    set("rotationFrom", 9);
    update();
    EXPECT_EQ(vectors("rotation"), std::vector<MVector>(2, MVector(4, 4, 4)));
    EXPECT_EQ(get("rotationFrom"), -1.0);
}

TEST_F(InstancerTest, IdsAndPositionsUnderOtherNamesOrMissing)
{
    struct Case
    {
        const char* file;
        std::vector<Column> columns;
        const char* error; // null: instanced
    };
    const Case cases[] = {
        {"a.0001.pdb",
         {column("Position", Sprinx::VECTOR, 3, 2.0f), column("particleId", Sprinx::INT, 1, 9.0f)},
         nullptr},
        {"b.0001.pdb",
         {column("position", Sprinx::VECTOR, 3, 2.0f), column("ParticleId", Sprinx::FLOAT, 1, 1.0f)},
         nullptr},
        {"c.0001.pdb",
         {column("position", Sprinx::VECTOR, 3, 2.0f), column("idx", Sprinx::INT, 1, 9.0f)},
         "SprinxInstancer->Failed to find id attribute "},
        {"d.0001.pdb",
         {column("P", Sprinx::VECTOR, 3, 2.0f), column("id", Sprinx::INT, 1, 9.0f)},
         "SprinxInstancer->Failed to find position attribute "},
        // Fewer than three components cannot be read as a position.
        {"e.0001.pdb",
         {column("position", Sprinx::FLOAT, 2, 2.0f), column("id", Sprinx::INT, 1, 9.0f)},
         "SprinxInstancer->Failed to find position attribute "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SetUp();
        writeCache(dir.file(c.file), 1, c.columns);
        ASSERT_TRUE(sprinx4Maya::sprinxCacheExists(dir.file(c.file).c_str()));
        useCache(c.file, 3);
        set("time", 1);
        SprinxTestHost::evaluate("sprinxInstancer1.updateCache");
        if (!c.error) {
            EXPECT_EQ(vectors("position"), std::vector<MVector>{MVector(2, 2, 2)});
            float one = 1.0f;
            int32_t bits;
            std::memcpy(&bits, &one, 4);
            EXPECT_EQ(doubles("id")[0], c.file[0] == 'a' ? 9.0 : static_cast<double>(bits));
            EXPECT_FALSE(dirty("updateCache"));
            continue;
        }
        EXPECT_EQ(SprinxTestHost::messages(Kind::Error), std::vector<std::string>{c.error});
        EXPECT_TRUE(dirty("updateCache"));
        EXPECT_TRUE(dirty("instanceData"));
        // Still held and still failing: the next evaluation reports again.
        EXPECT_EQ(compute(), MS::kFailure);
        EXPECT_EQ(SprinxTestHost::messages(Kind::Error).size(), 2u);
        EXPECT_NE(update().particles, nullptr);
    }
}

TEST_F(InstancerTest, AFailedCallOnTheInstanceDataIsReportedAndTheEvaluationGoesOn)
{
    writeCache(dir.file("p.0001.bgeo"), 1,
               {column("position", Sprinx::VECTOR, 3, 1.0f), column("id", Sprinx::INT, 1, 4.0f)});
    useCache("p.0001.bgeo", 0);
    set("time", 1);
    update();
    // Someone put a double array under the name of the positions.
    MFnArrayAttrsData fn = instanceData();
    fn.clear();
    fn.doubleArray("position");
    set("pointSize", 3);
    testing::internal::CaptureStderr();
    update();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\nAPI error detected in "), std::string::npos) << err;
    EXPECT_NE(err.find("sprinxInstancer.cpp at line 525\n"), std::string::npos) << err;
    EXPECT_EQ(doubles("id"), std::vector<double>{4});
    EXPECT_FALSE(dirty("updateCache"));
}

TEST_F(InstancerTest, UnreadableAndEmptyFiles)
{
    writeCache(dir.file("p.0001.bgeo"), 2,
               {column("position", Sprinx::VECTOR, 3, 1.0f), column("id", Sprinx::INT, 1, 4.0f)});
    writeCache(dir.file("p.0003.bgeo"), 0,
               {column("position", Sprinx::VECTOR, 3, 1.0f), column("id", Sprinx::INT, 1, 4.0f)});
    testutil::writeFile(dir.file("p.0002.bgeo"), "not a particle file");
    useCache("p.0001.bgeo", 0);
    set("time", 1);
    EXPECT_EQ(vectors("position").size(), 2u);

    // Unreadable: nothing held, an empty box, the last arrays still published, and the file
    // not read again for the same frame.
    SprinxTestHost::clearMessages();
    testing::internal::CaptureStderr();
    set("time", 2);
    EXPECT_EQ(vectors("position").size(), 2u);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(update().particles, nullptr);
    EXPECT_EQ(shape->boundingBox().max().x, 0.0);
    set("pointSize", 3);
    update();
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning).size(), 1u);
    EXPECT_FALSE(dirty("updateCache"));

    // No particles: held, success, empty instance data published and the plug clean.
    set("time", 3);
    MDataBlock block = standin::Access::dataBlock(node);
    EXPECT_EQ(shape->compute(SprinxTestHost::plug("sprinxInstancer1.updateCache"), block), MS::kSuccess);
    EXPECT_FALSE(dirty("updateCache"));
    EXPECT_FALSE(dirty("instanceData"));
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning).size(), 2u);
    EXPECT_TRUE(SprinxTestHost::messages(Kind::Info).empty());
    // The next evaluation keeps the empty container and publishes no particles.
    ASSERT_NE(update().particles, nullptr);
    EXPECT_EQ(update().particles->numParticles(), 0);
    EXPECT_TRUE(vectors("position").empty());
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning).size(), 2u);
}

TEST_F(InstancerTest, SceneMessagesBringTheSeenInputsInLine)
{
    writeCache(dir.file("p.0001.bgeo"), 1,
               {column("position", Sprinx::VECTOR, 3, 1.0f), column("id", Sprinx::INT, 1, 4.0f)});
    useCache("p.0001.bgeo", 0);
    set("time", 1);
    update();
    set("rotationFrom", 0);
    update();
    EXPECT_EQ(vectors("rotation").size(), 1u);
    SprinxTestHost::sendSceneMessage(6);
    // The file is held already and the file inputs are seen: nothing rebuilt.
    set("pointSize", 7);
    update();
    instanceData().getVectorData("rotation").clear();
    set("pointSize", 8);
    update();
    EXPECT_TRUE(vectors("rotation").empty());
    // flipYZ turns nothing but rebuilds from the file held, without reading it again.
    SprinxTestHost::clearMessages();
    set("flipYZ", 1);
    EXPECT_EQ(vectors("rotation"), std::vector<MVector>{MVector(1, 1, 1)});
    EXPECT_EQ(vectors("position"), std::vector<MVector>{MVector(1, 1, 1)});
    EXPECT_TRUE(SprinxTestHost::messages().empty());
    EXPECT_EQ(SprinxTestHost::callbackCount(), 3u);
    SprinxTestHost::reset();
    EXPECT_EQ(SprinxTestHost::callbackCount(), 0u);
}

} // namespace
