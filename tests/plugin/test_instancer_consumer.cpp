// The instancer as Maya's particle instancer sees it: a node connected to instanceData that
// reads what is published, over sub-frames, whole frames and empty files, and recomputes
// whenever an input that changes the published data changes.
#include "test_instancer_util.h"

#include "sprinx4MayaShared.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPxNode.h>
#include <maya/MTypeId.h>

#include <sys/stat.h>

#include <map>

namespace {

using namespace insttest;

// What a consumer of the instance data last saw: every array by name.
struct Seen
{
    // Counts compute() calls since SetUp(), which alone resets it; compute() clears the maps but
    // keeps this, so a test can compare it before and after a pull.
    int computes = 0;
    std::map<std::string, std::vector<MVector>> vectors;
    std::map<std::string, std::vector<double>> doubles;
};
// Global because the node is created through creator() and the tests hold no pointer to it.
// consume() returns a reference to this same object, so a result kept from one pull changes with
// the next.
Seen seen;

class InstanceConsumer : public MPxNode
{
public:
    static void* creator() { return new InstanceConsumer; }
    static MStatus initialize()
    {
        MFnTypedAttribute tAttr;
        MFnNumericAttribute nAttr;
        aInput = tAttr.create("inputPoints", "inp", MFnData::kDynArrayAttrs);
        aArrays = nAttr.create("arrays", "arr", MFnNumericData::kInt, 0);
        nAttr.setWritable(false);
        addAttribute(aInput);
        addAttribute(aArrays);
        // Carries dirtiness from the input to the output. Without it a change in the instancer
        // would neither dirty consumer1.arrays nor make the next pull run compute().
        return attributeAffects(aInput, aArrays);
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug != aArrays) return MS::kUnknownParameter;
        ++seen.computes;
        // Emptied first, so an array that is no longer published does not linger from the previous
        // evaluation.
        seen.vectors.clear();
        seen.doubles.clear();
        MObject data = block.inputValue(aInput).data();
        MFnArrayAttrsData fn(data);
        const MStringArray names = fn.list();
        for (unsigned int k = 0; k < names.length(); ++k) {
            const std::string name = names[k].asChar();
            MFnArrayAttrsData::Type type;
            fn.checkArrayExist(names[k], type);
            if (type == MFnArrayAttrsData::kVectorArray) {
                const MVectorArray values = fn.getVectorData(names[k]);
                // Indexing the map creates the entry even when the array has no elements, so an
                // empty array still counts as published. The double branch relies on the same
                // effect.
                std::vector<MVector>& out = seen.vectors[name];
                for (unsigned int i = 0; i < values.length(); ++i) out.push_back(values[i]);
            } else if (type == MFnArrayAttrsData::kDoubleArray) {
                const MDoubleArray values = fn.getDoubleData(names[k]);
                std::vector<double>& out = seen.doubles[name];
                for (unsigned int i = 0; i < values.length(); ++i) out.push_back(values[i]);
            }
        }
        // The number of published names, including arrays of types that the two branches above do
        // not copy. The tests look at seen instead; this output exists so that there is something
        // to pull.
        block.outputValue(aArrays).set(static_cast<int>(names.length()));
        block.setClean(plug);
        return MS::kSuccess;
    }
    static MObject aInput;
    static MObject aArrays;
};
MObject InstanceConsumer::aInput;
MObject InstanceConsumer::aArrays;

class InstancerConsumerTest : public InstancerTest
{
protected:
    void SetUp() override
    {
        InstancerTest::SetUp();
        // Reset before the node exists, so computes starts at 0 for each test and nothing of an
        // earlier one remains.
        seen = Seen();
        MObject pluginObject = SprinxTestHost::pluginObject();
        MFnPlugin plugin(pluginObject);
        // The type has to be registered before a node of it can be created, and both attributes
        // must exist before they can be connected, which fixes the order of these three steps.
        ASSERT_TRUE(plugin.registerNode("instanceConsumer", MTypeId(0x7F0011), InstanceConsumer::creator,
                                        InstanceConsumer::initialize));
        ASSERT_NE(SprinxTestHost::createPluginNode("instanceConsumer", "consumer1"), nullptr);
        ASSERT_TRUE(SprinxTestHost::connect("sprinxInstancer1.instanceData", "consumer1.inputPoints"));
    }

    // Pulls the consumer's output, as the viewport would, and gives what it saw.
    const Seen& consume()
    {
        // Only a dirty output leads to compute(), so pulling twice without a change in between
        // leaves seen as it was.
        SprinxTestHost::evaluate("consumer1.arrays");
        return seen;
    }

    // Every published array has one element per particle.
    static void expectCounts(const Seen& s, size_t n, size_t arrays)
    {
        EXPECT_EQ(s.vectors.size() + s.doubles.size(), arrays);
        for (const auto& entry : s.vectors) EXPECT_EQ(entry.second.size(), n) << entry.first;
        for (const auto& entry : s.doubles) EXPECT_EQ(entry.second.size(), n) << entry.first;
    }
};

// Attributes: position 0, velocity 1, id 2, rot 3, lastRot 4, scale 5, lastScale 6, index 7.
std::vector<Column> frameColumns(float rotation, float position)
{
    // The last* columns hold the values one frame earlier, 10 degrees and 1 scale unit lower, so a
    // sub-frame sample has something to blend with. Every particle of a file gets the same values,
    // so one expected value serves for each element.
    return {column("position", Sprinx::VECTOR, 3, position),
            column("velocity", Sprinx::VECTOR, 3, 24.0f),
            column("id", Sprinx::INT, 1, 5.0f),
            column("rot", Sprinx::FLOAT, 1, rotation),
            column("lastRot", Sprinx::FLOAT, 1, rotation - 10.0f),
            column("scale", Sprinx::VECTOR, 3, 2.0f),
            column("lastScale", Sprinx::VECTOR, 3, 1.0f),
            column("index", Sprinx::INT, 1, 4.0f)};
}

TEST_F(InstancerConsumerTest, SubFrameWholeFrameEmptyFileAndFile)
{
    writeCache(dir.file("f.0010.bgeo"), 3, frameColumns(30.0f, 1.0f));
    writeCache(dir.file("f.0011.bgeo"), 0, frameColumns(0.0f, 0.0f));
    writeCache(dir.file("f.0012.bgeo"), 2, frameColumns(50.0f, 7.0f));
    useCache("f.0001.bgeo", 0);
    set("computeVeloPos", 1);
    const std::pair<const char*, int> chosen[] = {
        {"rotationFrom", 3}, {"lastRotationFrom", 4}, {"scaleFrom", 5}, {"lastScaleFrom", 6}, {"indexFrom", 7}};
    // The names are published by a first evaluation; the indexes are chosen from them.
    set("time", 10);
    consume();
    for (const auto& c : chosen) set(c.first, c.second);

    struct Step
    {
        double time;
        size_t count;
        double rotation, scale, x;
    };
    // At 9.75 three quarters of the way from last to current is reached: rotation 20 + 0.75 * 10 =
    // 27.5 and scale 1 + 0.75 * 1 = 1.75. The position goes back along the velocity, 24 units a
    // second at 24 frames a second: 1 - 0.25 = 0.75. Frame 11 comes twice, after three particles
    // and after two, to show that neither set stays behind.
    const Step steps[] = {
        {9.75, 3, 27.5, 1.75, 0.75}, // frame 10's file, a quarter frame back
        {10.0, 3, 30.0, 2.0, 1.0},   // the same file at its whole frame: the file's values
        {11.0, 0, 0, 0, 0},          // a file without particles instances nothing
        {12.0, 2, 50.0, 2.0, 7.0},   {11.0, 0, 0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time);
        set("time", s.time);
        const Seen& got = consume();
        // The pull through the connection must also have cleaned the instancer's own output.
        EXPECT_FALSE(dirty("instanceData"));
        if (s.count == 0) {
            // Passing the sum itself leaves the number of arrays open; what is checked is that
            // each one present is empty.
            expectCounts(got, 0, got.vectors.size() + got.doubles.size());
            EXPECT_EQ(shape->boundingBox().max().x, 0.0);
            continue;
        }
        // The five are position, id, rotation, scale and objectIndex; the velocity and last*
        // columns feed the calculation and are not published themselves.
        expectCounts(got, s.count, 5);
        for (size_t i = 0; i < s.count; ++i) {
            // rot has a single component in the file, yet it is published as a vector with that
            // value on all three axes.
            EXPECT_EQ(got.vectors.at("rotation")[i], MVector(s.rotation, s.rotation, s.rotation));
            EXPECT_EQ(got.vectors.at("scale")[i], MVector(s.scale, s.scale, s.scale));
            EXPECT_EQ(got.vectors.at("position")[i], MVector(s.x, s.x, s.x));
            EXPECT_EQ(got.doubles.at("id")[i], 5.0);
            EXPECT_EQ(got.doubles.at("objectIndex")[i], 4.0);
        }
    }
}

TEST_F(InstancerConsumerTest, EveryInputOfTheDataRecomputesTheConsumer)
{
    // One file per setting, each with its own particle count, so the count tells which was read.
    const std::vector<Column> columns = frameColumns(30.0f, 1.0f);
    const std::string other = dir.path() + "/other";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    writeCache(dir.file("p.0002.bgeo"), 2, columns);
    writeCache(dir.file("p.0001.bgeo"), 3, columns); // staticCache: the sample's own frame
    writeCache(dir.file("p.0003.bgeo"), 4, columns); // cacheOffset 1
    writeCache(dir.file("q.0003.bgeo"), 5, columns); // cachePrefix q, with the offset
    writeCache(other + "/q.0003.bgeo", 6, columns);  // cacheDir
    writeCache(other + "/q.0003.geo", 7, columns);   // cacheFormat geo
    useCache("p.0001.bgeo", 0);
    set("time", 2);
    // Besides checking the start, this pull leaves the consumer clean, so the first dirty check in
    // the loop can only be answered by the change itself.
    ASSERT_EQ(consume().vectors.at("position").size(), 2u);

    struct Change
    {
        const char* input;
        std::function<void()> apply;
        size_t count;      // particles then published
        const char* array; // an array that then appears, or null
    };
    // The changes add up, so their order matters. At time 2 an offset of 1 gives frame 3, hence
    // p.0003 with 4 particles; the prefix then leads to q.0003 with 5, the directory to the 6 of
    // other, and the format to the .geo file with 7. From there on the same file is read and the
    // count stays 7.
    const Change changes[] = {
        {"staticCache", [&] { set("staticCache", 1); }, 3, nullptr},
        {"staticCache", [&] { set("staticCache", 0); }, 2, nullptr},
        {"cacheOffset", [&] { set("cacheOffset", 1); }, 4, nullptr},
        {"cachePrefix", [&] { SprinxTestHost::setAttr("sprinxInstancer1.cachePrefix", "q.0001.bgeo"); }, 5, nullptr},
        {"cacheDir", [&] { SprinxTestHost::setAttr("sprinxInstancer1.cacheDir", other + "/"); }, 6, nullptr},
        {"cacheFormat", [&] { set("cacheFormat", 1); }, 7, nullptr},
        {"rotationFrom", [&] { set("rotationFrom", 3); }, 7, "rotation"},
        {"scaleFrom", [&] { set("scaleFrom", 5); }, 7, "scale"},
        {"indexFrom", [&] { set("indexFrom", 7); }, 7, "objectIndex"},
        {"lastRotationFrom", [&] { set("lastRotationFrom", 4); }, 7, nullptr},
        {"lastScaleFrom", [&] { set("lastScaleFrom", 6); }, 7, nullptr},
        {"shaderIndexFrom", [&] { set("shaderIndexFrom", 2); }, 7, nullptr},
        {"computeVeloPos", [&] { set("computeVeloPos", 1); }, 7, nullptr},
        {"flipYZ", [&] { set("flipYZ", 1); }, 7, nullptr},
        {"forceReload", [&] { set("forceReload", 1); }, 7, nullptr},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.input);
        // Copied as a number, because got below refers to seen itself and would always equal its
        // own count.
        const int before = seen.computes;
        c.apply();
        // Has to be asked before consume(), which cleans the plug again.
        EXPECT_TRUE(SprinxTestHost::isDirty("consumer1.arrays"));
        const Seen& got = consume();
        // Exactly one more: a pull must recompute after the change, and must not do so twice.
        EXPECT_EQ(got.computes, before + 1);
        ASSERT_EQ(got.vectors.count("position"), 1u);
        EXPECT_EQ(got.vectors.at("position").size(), c.count);
        // Both maps are searched because rotation and scale arrive as vectors while objectIndex
        // arrives as doubles.
        if (c.array) { EXPECT_TRUE(got.vectors.count(c.array) || got.doubles.count(c.array)); }
    }
    // Drawing settings change no data.
    for (const char* input : {"pointSize", "drawStyle", "iconSize"}) {
        // The last consume() left the plug clean and nothing is pulled here, so a dirty plug could
        // only come from one of these settings.
        SCOPED_TRACE(input);
        set(input, 3);
        EXPECT_FALSE(SprinxTestHost::isDirty("consumer1.arrays"));
    }
}

} // namespace
