// sprinxImport: files of every writer into a new and a given particle object, the MEL and
// messages it produces, and its refusals, which leave the scene as it was.
#include "CommandTestUtil.h"
#include "ShapeTestUtil.h"

#include "Readers.h"

#include <maya/MVector.h>

#include <algorithm>
#include <functional>

namespace {

using namespace cmdtest;

using plugintest::Column;
using plugintest::writeCache;

const std::vector<Column>& standardColumns()
{
    // Each function takes the particle index k and the component c. Particle 2 gets id 102,
    // position (2, 2.5, 3), velocity (-2, -2.25, -2.5) and opacity 0.25. The steps are binary
    // fractions, which floats hold exactly, so tests can compare with equality instead of a
    // tolerance.
    static const std::vector<Column> columns = {
        {"id", Sprinx::INT, 1, [](int k, int) { return 100.0f + k; }},
        {"position", Sprinx::VECTOR, 3, [](int k, int c) { return k + 0.5f * c; }},
        {"velocity", Sprinx::VECTOR, 3, [](int k, int c) { return -k - 0.25f * c; }},
        {"pointColor", Sprinx::VECTOR, 3, [](int k, int c) { return 0.125f * (k + c); }},
        {"opacity", Sprinx::FLOAT, 1, [](int k, int) { return 0.75f - 0.25f * k; }},
    };
    return columns;
}

// Needs at least three components: at() throws on a shorter attribute rather than reading past its
// end. Widening float to double loses nothing, so the result can be compared exactly with the
// object's arrays.
std::vector<MVector> asVectors(const Sprinx::ParticlesData& p, const char* name)
{
    std::vector<MVector> out;
    for (int k = 0; k < p.numParticles(); ++k) {
        std::vector<float> v = valuesOf(p, name, k);
        out.push_back(MVector(v.at(0), v.at(1), v.at(2)));
    }
    return out;
}

// Takes the first component of each particle, which is the whole value for the one-component
// attributes it is used on.
std::vector<double> asDoubles(const Sprinx::ParticlesData& p, const char* name)
{
    std::vector<double> out;
    for (int k = 0; k < p.numParticles(); ++k) out.push_back(valuesOf(p, name, k).at(0));
    return out;
}

// Tests that pass "-p targetShape" must call makeTarget first, and again after a host reset.
class ImportTest : public CommandTest
{
protected:
    // A given object of five particles, with an "rgbPP" of its own.
    standin::Node* makeTarget()
    {
        // The tests address this object through its shape, "targetShape". Five particles is more
        // than any file here holds, so a successful import has to shrink the arrays and a refused
        // one must leave the count at 5.
        standin::Node* target = SprinxTestHost::createParticle("target", 5);
        target->particles->addVectorAttribute("rgbPP");
        // Marks the last particle, so that arrays which were emptied and resized back to five
        // would not compare equal to the original ones.
        target->particles->vectors("position")[4] = MVector(9, 9, 9);
        return target;
    }
};

// Every writer the library has, read back by its reader; a format the library cannot read
// back yet (or at all) is left out.
TEST_F(ImportTest, FilesOfEveryWriterIntoNewAndGivenObjects)
{
    // Remembers which formats were really checked, so that a run which skipped them all does not
    // count as a pass.
    std::vector<std::string> tested;
    for (const auto& row : Sprinx::writers()) {
        const std::string& ext = row.first;
        const std::string path = dir.file("cache.0001." + ext);
        // Keeps reader and writer complaints about a format out of the test output. The capture
        // has to end before the continue below, because GoogleTest allows one stderr capture at a
        // time and the next round starts another.
        testing::internal::CaptureStderr();
        writeCache(path, 3, standardColumns());
        Particles file = readBack(path);
        testing::internal::GetCapturedStderr();
        if (!file) continue;
        tested.push_back(ext);
        Sprinx::ParticleAttribute color, opacity, velocity;
        // A format may drop an attribute or store it with another count, so the expectations below
        // follow what the file really holds, not what was asked of the writer.
        const bool hasColor = file->attributeInfo("pointColor", color) && color.count == 3;
        const bool hasOpacity = file->attributeInfo("opacity", opacity) && opacity.count == 1;
        const bool hasVelocity = file->attributeInfo("velocity", velocity);

        for (bool given : {false, true}) {
            SCOPED_TRACE(ext + (given ? " into a given object" : " into a new object"));
            // Clears the previous round's commands, messages and objects. It must come before
            // makeTarget, which would otherwise lose its object.
            SprinxTestHost::reset();
            standin::Node* target = given ? makeTarget() : nullptr;
            ASSERT_TRUE(runImport(std::string(given ? "-p targetShape " : "") +
                                  "-atr pointColor rgbPP -atr opacity opacityPP " + path));

            const std::string object = given ? "targetShape" : "sprinxImportShape";
            std::vector<std::string> mel;
            if (!given) mel.push_back("particle -n sprinxImport -p 0 0 0");
            // The lists are compared whole, so order counts: loading messages first, then one
            // message per added attribute in the order of the -atr pairs.
            std::vector<std::string> info = {"SprinxImport-> LOADING: " + path, "SprinxImport-> LOADED: 3 particles"};
            // The given object already has rgbPP, so only a new object needs it added. opacityPP
            // is on neither object and is therefore expected in both rounds.
            if (hasColor && !given) {
                info.push_back("sprinxImport->adding ppAttr rgbPP");
                mel.push_back("spxEmAddPPAttr rgbPP vectorArray " + object + ";");
            }
            if (hasOpacity) {
                info.push_back("SprinxEmiter->adding ppAttr opacityPP");
                mel.push_back("spxEmAddPPAttr opacityPP doubleArray " + object + ";");
            }
            EXPECT_EQ(SprinxTestHost::melCommands(), mel);
            EXPECT_EQ(messages(Kind::Info), info);
            EXPECT_EQ(messages(Kind::Error), std::vector<std::string>{});
            // A missing velocity is a warning and not an error: the import still succeeds. The
            // text is matched exactly, including its trailing space.
            EXPECT_EQ(messages(Kind::Warning),
                      hasVelocity ? std::vector<std::string>{}
                                  : std::vector<std::string>{"SprinxImport->Failed to find Velocity attribute "});

            standin::ParticleArrays* arrays = SprinxTestHost::particles(object);
            ASSERT_NE(arrays, nullptr);
            // The same arrays as before the import, so the given object was filled and not
            // replaced. The target is null in the other round.
            if (given) { EXPECT_EQ(arrays, target->particles.get()); }
            EXPECT_EQ(arrays->count(), 3u);
            EXPECT_EQ(arrays->vectors("position"), asVectors(*file, "position"));
            if (hasVelocity) { EXPECT_EQ(arrays->vectors("velocity"), asVectors(*file, "velocity")); }
            if (hasColor) { EXPECT_EQ(arrays->vectors("rgbPP"), asVectors(*file, "pointColor")); }
            if (hasOpacity) { EXPECT_EQ(arrays->doubles("opacityPP"), asDoubles(*file, "opacity")); }
            // One save and one emit for the whole import, not one per particle or attribute.
            EXPECT_EQ(arrays->initialStateSaves, 1u);
            EXPECT_EQ(arrays->emitCalls, 1u);
            // A made object is emptied as well: it starts with a particle at the origin.
            EXPECT_EQ(arrays->setCountCalls.front(), 0u);
        }
    }
    if (tested.empty()) GTEST_SKIP() << "no writer whose files the library reads back";
}

// Integers reach double and vector attributes as the numbers they are, in every format whose
// reader keeps them integers, into a new object and into one that has the attributes.
TEST_F(ImportTest, IntegerAttributesArriveByValue)
{
    // Particle 1 has heat 299 and cell (1, -1, 1001). The integers would show at once if their
    // bits were taken for a float: 300 would become about 4.2e-43 and -1 a NaN.
    const std::vector<Column> columns = {
        {"position", Sprinx::VECTOR, 3, [](int k, int c) { return k + 0.5f * c; }},
        {"heat", Sprinx::INT, 1, [](int k, int) { return 300.0f - k; }},
        {"cell", Sprinx::INT, 3, [](int k, int c) { return c == 0   ? k
                                                           : c == 1 ? -k
                                                                    : 1000.0f + k; }},
    };
    // Written out rather than read back, since the conversion from integer to double is itself
    // under test.
    const std::vector<double> heat = {300, 299, 298};
    const std::vector<MVector> cell = {MVector(0, 0, 1000), MVector(1, -1, 1001), MVector(2, -2, 1002)};
    std::vector<std::string> tested;
    for (const auto& row : Sprinx::writers()) {
        const std::string path = dir.file("ints.0001." + row.first);
        testing::internal::CaptureStderr();
        writeCache(path, 3, columns);
        Particles file = readBack(path);
        testing::internal::GetCapturedStderr();
        Sprinx::ParticleAttribute heatIn, cellIn;
        // Formats that turn integers into floats, or lose one of the attributes, say nothing about
        // integer conversion and are passed over. The null check comes first because the later
        // tests use the file.
        if (!file || !file->attributeInfo("heat", heatIn) || heatIn.type != Sprinx::INT ||
            !file->attributeInfo("cell", cellIn) || cellIn.type != Sprinx::INT || cellIn.count != 3)
            continue;
        tested.push_back(row.first);
        for (bool given : {false, true}) {
            SCOPED_TRACE(row.first + (given ? " into a given object" : " into a new object"));
            SprinxTestHost::reset();
            // With heatPP and cellPP already present the import writes into existing arrays;
            // without them it has to add a double attribute for one component and a vector
            // attribute for three.
            if (given) {
                standin::Node* target = makeTarget();
                target->particles->addDoubleAttribute("heatPP");
                target->particles->addVectorAttribute("cellPP");
            }
            ASSERT_TRUE(
                runImport(std::string(given ? "-p targetShape " : "") + "-atr heat heatPP -atr cell cellPP " + path));
            standin::ParticleArrays& a = *SprinxTestHost::particles(given ? "targetShape" : "sprinxImportShape");
            EXPECT_EQ(a.doubles("heatPP"), heat);
            EXPECT_EQ(a.vectors("cellPP"), cell);
        }
    }
    // Keeps the test from passing with every format skipped: bgeo at least must keep both
    // attributes as integers.
    EXPECT_NE(std::find(tested.begin(), tested.end(), "bgeo"), tested.end());
}

// A string attribute's values are indices into its table: they arrive as those numbers.
TEST_F(ImportTest, StringIndicesArriveByValue)
{
    const std::string path = dir.file("tags.0001.bgeo");
    Sprinx::ParticlesDataMutable* p = Sprinx::create();
    p->addParticles(3);
    const Sprinx::ParticleAttribute position = p->addAttribute("position", Sprinx::VECTOR, 3);
    const Sprinx::ParticleAttribute tag = p->addAttribute("tag", Sprinx::INDEXEDSTR, 1);
    // Indices follow the order of registration: "smoke" is 0 and "fire" is 1. Swapping these two
    // lines would change the numbers expected at the end.
    const int smoke = p->registerIndexedStr(tag, "smoke");
    const int fire = p->registerIndexedStr(tag, "fire");
    const int tags[] = {fire, smoke, fire};
    for (int k = 0; k < 3; ++k) {
        float* xyz = p->mutableValuesOf<float>(position, k);
        xyz[0] = xyz[1] = xyz[2] = static_cast<float>(k);
        p->mutableValuesOf<int>(tag, k)[0] = tags[k];
    }
    Sprinx::write(path.c_str(), *p);
    p->release();
    Particles file = readBack(path);
    Sprinx::ParticleAttribute tagIn;
    ASSERT_TRUE(file && file->attributeInfo("tag", tagIn));
    // Had the format turned the attribute into a plain integer, the check below could pass without
    // touching string indices.
    ASSERT_EQ(tagIn.type, Sprinx::INDEXEDSTR);

    ASSERT_TRUE(runImport("-atr tag tagPP " + path));
    EXPECT_EQ(SprinxTestHost::particles("sprinxImportShape")->doubles("tagPP"), (std::vector<double>{1, 0, 1}));
}

// The scalar columns hold constant 1 and 5, so choosing one of them by mistake cannot give the
// expected vectors. For particle 1, "Position" gives (10, 11, 12) and "vel" gives (1, 0, -1).
TEST_F(ImportTest, PositionAndVelocityFallbacks)
{
    const std::string path = dir.file("fallback.pda");
    // A one-component "position" or "velocity" cannot give three coordinates: the next name is used.
    writeCache(path, 2,
               {{"position", Sprinx::FLOAT, 1, [](int, int) { return 1.0f; }},
                {"Position", Sprinx::VECTOR, 3, [](int k, int c) { return 10.0f * k + c; }},
                {"velocity", Sprinx::FLOAT, 1, [](int, int) { return 5.0f; }},
                {"vel", Sprinx::VECTOR, 3, [](int k, int c) { return k - c * 1.0f; }}});
    if (!readBack(path)) GTEST_SKIP() << "pda files are not read back";
    makeTarget();
    // -flp changes nothing; a file attribute that is not there is passed over silently.
    ASSERT_TRUE(runImport("-p targetShape -flp -atr nothere foo " + path));
    standin::ParticleArrays& a = *SprinxTestHost::particles("targetShape");
    EXPECT_EQ(a.vectors("position"), (std::vector<MVector>{MVector(0, 1, 2), MVector(10, 11, 12)}));
    EXPECT_EQ(a.vectors("velocity"), (std::vector<MVector>{MVector(0, -1, -2), MVector(1, 0, -1)}));
    // Nothing is created for "foo", because its source is not in the file, and "vel" is enough to
    // avoid the velocity warning.
    EXPECT_TRUE(SprinxTestHost::melCommands().empty());
    EXPECT_EQ(messages(Kind::Warning), std::vector<std::string>{});
    EXPECT_EQ(messages(Kind::Error), std::vector<std::string>{});
}

// "velocity v" pairs velocity with velocity, which the object has: no MEL, no "v".
TEST_F(ImportTest, VelocityPairKeepsItsOwnName)
{
    const std::string path = dir.file("pairs.pdc");
    writeCache(path, 3, standardColumns());
    Particles file = readBack(path);
    if (!file) GTEST_SKIP() << "pdc files are not read back";
    makeTarget();
    // Three cases in one run: a velocity pair, a source the file lacks, and an ordinary pair which
    // shows that the pairs after the first two are still handled.
    ASSERT_TRUE(runImport("-p targetShape -atr velocity v -atr worldVelocity w -atr opacity opacityPP " + path));
    standin::ParticleArrays& a = *SprinxTestHost::particles("targetShape");
    EXPECT_FALSE(a.has("v"));
    EXPECT_FALSE(a.has("w"));
    EXPECT_EQ(a.vectors("velocity"), asVectors(*file, "velocity"));
    EXPECT_EQ(SprinxTestHost::melCommands(),
              std::vector<std::string>{"spxEmAddPPAttr opacityPP doubleArray targetShape;"});
}

// The velocity array is resized from five to two along with the positions and filled with zeros,
// so no old velocities remain.
TEST_F(ImportTest, WithoutVelocityParticlesStandStill)
{
    const std::string path = dir.file("still.pdc");
    writeCache(path, 2, {{"position", Sprinx::VECTOR, 3, [](int k, int c) { return k + c * 1.0f; }}});
    if (!readBack(path)) GTEST_SKIP() << "pdc files are not read back";
    makeTarget();
    ASSERT_TRUE(runImport("-p targetShape " + path));
    EXPECT_EQ(messages(Kind::Warning), std::vector<std::string>{"SprinxImport->Failed to find Velocity attribute "});
    standin::ParticleArrays& a = *SprinxTestHost::particles("targetShape");
    EXPECT_EQ(a.count(), 2u);
    EXPECT_EQ(a.vectors("velocity"), (std::vector<MVector>{MVector(), MVector()}));
    EXPECT_TRUE(SprinxTestHost::melCommands().empty());
}

// Every refusal leaves the given object as it was and runs no MEL.
TEST_F(ImportTest, RefusalsChangeNothing)
{
    const std::string good = dir.file("good.pdc");
    writeCache(good, 3, standardColumns());
    if (!readBack(good)) GTEST_SKIP() << "pdc files are not read back";
    const std::string garbage = dir.file("garbage.pdc");
    testutil::writeFile(garbage, "this is not a particle file");
    // A properly written file with no particles, which is refused with the same message as one
    // that cannot be read.
    const std::string empty = dir.file("empty.pdc");
    writeCache(empty, 0, standardColumns());
    const std::string noPosition = dir.file("nopos.pdc");
    writeCache(noPosition, 2, {{"velocity", Sprinx::VECTOR, 3, [](int, int) { return 1.0f; }}});
    // Has a position of one component and no other name to fall back on, so it ends in the same
    // error as a file with no position at all.
    const std::string scalarPosition = dir.file("scalarpos.pda");
    writeCache(scalarPosition, 2, {{"position", Sprinx::FLOAT, 1, [](int, int) { return 1.0f; }}});
    const std::string missing = dir.file("missing.pdc");

    // Only the beginning of the help text is compared, so the descriptions after it can change
    // freely.
    const std::string usageStart = "\n-----------------------------------------------------------------------------\n"
                                   "\tsprinxImport -p/particle";
    const std::string unreadable = "Particle Cache cannot be read, or does not Contain any particles";
    const std::string noShape = "SprinxImport-> can't find your PARTICLESHAPE.";
    const std::string noPos = "SprinxImport->Failed to find position attribute ";
    struct Case
    {
        std::string line;
        // All errors expected, in order; empty for -h, which fails without reporting one.
        std::vector<std::string> errors;
        bool usage;
    };
    // Bad syntax gives two errors, the specific one and then a general one. The last two lines
    // name no object, so they show that a bad file is refused before a new object is made.
    const Case cases[] = {
        {"-p targetShape -bogus " + good, {"Invalid flag: -bogus", "Error parsing arguments"}, false},
        {"-p targetShape " + good + " extra", {"Too many arguments: extra", "Error parsing arguments"}, false},
        {"-h -p targetShape " + good, {}, true},
        {"-p \"\" " + good, {"Please supply particleShape argument"}, true},
        {"-p targetShape " + missing, {"Particle Cache Does not exist"}, false},
        {"-p targetShape", {"Particle Cache Does not exist"}, false},
        {"-p nothing " + good, {noShape}, false},
        {"-p plain " + good, {noShape}, false},
        {"-p targetShape " + garbage, {unreadable}, false},
        {"-p targetShape " + empty, {unreadable}, false},
        {"-p targetShape " + noPosition, {noPos}, false},
        {"-p targetShape " + scalarPosition, {noPos}, false},
        {garbage, {unreadable}, false},
        {noPosition, {noPos}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SprinxTestHost::reset();
        // A node that exists but is no particle shape; it must be refused just like "nothing",
        // which does not exist.
        SprinxTestHost::createNode("plain", "transform", MFn::kTransform);
        standin::Node* target = makeTarget();
        // A copy, so later changes to the object's array cannot reach it.
        const std::vector<MVector> before = target->particles->vectors("position");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(runImport(c.line));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(messages(Kind::Error), c.errors);
        if (c.usage) {
            // Stops here when there is no message, since the next line reads the first one.
            ASSERT_FALSE(messages(Kind::Info).empty());
            EXPECT_EQ(messages(Kind::Info)[0].substr(0, usageStart.size()), usageStart);
        }
        // The usage comes before the error it explains.
        if (c.usage && !c.errors.empty()) { EXPECT_EQ(allMessages().back(), "E: " + c.errors.back()); }
        EXPECT_TRUE(SprinxTestHost::melCommands().empty());
        EXPECT_EQ(target->particles->count(), 5u);
        EXPECT_EQ(target->particles->vectors("position"), before);
        // Catches a resize to zero and back to five, which the count alone would not show.
        EXPECT_TRUE(target->particles->setCountCalls.empty());
        EXPECT_EQ(SprinxTestHost::findNode("sprinxImport"), nullptr);
    }
}

TEST_F(ImportTest, FailedObjectCreationIsAnError)
{
    const std::string good = dir.file("good.pdc");
    writeCache(good, 3, standardColumns());
    if (!readBack(good)) GTEST_SKIP() << "pdc files are not read back";
    // Creation is tried only after the file has loaded, so both loading messages come before the
    // error.
    const std::vector<std::string> loaded = {"I: SprinxImport-> LOADING: " + good,
                                             "I: SprinxImport-> LOADED: 3 particles"};
    const std::string error = "E: SprinxImport-> could not create a particle object";

    SprinxTestHost::setMelHandler(
        "particle", [](const std::vector<std::string>&, SprinxTestHost::MelResult&) { return MStatus(MS::kFailure); });
    EXPECT_FALSE(runImport(good));
    std::vector<std::string> expected = loaded;
    expected.push_back(error);
    EXPECT_EQ(allMessages(), expected);

    SprinxTestHost::clearMessages();
    // This handler replaces the failing one. It reports success, but returns a single name and
    // makes no node, and the command must treat that as a failure too.
    SprinxTestHost::setMelHandler("particle", [](const std::vector<std::string>&, SprinxTestHost::MelResult& result) {
        result.setStrings({"particle1"});
        return MStatus(MS::kSuccess);
    });
    EXPECT_FALSE(runImport(good));
    EXPECT_EQ(allMessages(), expected);
    // clearMessages leaves the MEL record alone, so the commands of both attempts are listed.
    EXPECT_EQ(SprinxTestHost::melCommands(),
              (std::vector<std::string>{"particle -n sprinxImport -p 0 0 0", "particle -n sprinxImport -p 0 0 0"}));
}

TEST_F(ImportTest, NParticleShapeAndExistingAttributes)
{
    const std::string path = dir.file("colors.pdc");
    writeCache(path, 3, standardColumns());
    if (!readBack(path)) GTEST_SKIP() << "pdc files are not read back";
    // Starts with one particle, so here the import has to grow the arrays to three. Both targets
    // exist beforehand, hence no MEL and no messages about added attributes.
    standin::Node* shape = SprinxTestHost::createParticle("fluid", 1, true);
    shape->particles->addVectorAttribute("rgbPP");
    shape->particles->addDoubleAttribute("opacityPP");
    ASSERT_TRUE(runImport("-p fluidShape -atr pointColor rgbPP -atr opacity opacityPP " + path));
    EXPECT_TRUE(SprinxTestHost::melCommands().empty());
    EXPECT_EQ(messages(Kind::Info),
              (std::vector<std::string>{"SprinxImport-> LOADING: " + path, "SprinxImport-> LOADED: 3 particles"}));
    EXPECT_EQ(shape->particles->doubles("opacityPP"), (std::vector<double>{0.75, 0.5, 0.25}));
}

} // namespace
