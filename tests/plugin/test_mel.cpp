// MEL built from names: only valid Maya attribute and node names reach the interpreter.
#include "CommandTestUtil.h"

#include "Names.h"
#include "sprinxMel.h"

namespace {

using namespace cmdtest;

// Checks which attribute and node names may be put into MEL, from the name predicates up to the
// import command that uses them. The plain tests hand strings straight to the predicates and to
// the command builder, which returns an empty command for a refused name. The fixture then writes
// a small pdc cache and imports it with malformed names, expecting an error message and an empty
// MEL log while the particles still load. SprinxTestHost keeps the messages and the log between
// calls, so what a test compares is whatever has gathered since the last reset.
TEST(MelNames, AttributeNames)
{
    for (const char* name : {"rgbPP", "_a", "a1", "A_b_2", "opacityPP", "x"})
        EXPECT_TRUE(sprinx4Maya::isMayaAttributeName(name)) << name;
    // A newline at the very end has to be refused too, as does a letter outside ASCII, here two
    // UTF-8 bytes.
    for (const char* name : {"", "1a", "rgb;PP", "a b", "a\"b", "a'b", "a-b", "a.b", "a:b", "a|b", "a\n", "a\tb", "a$b",
                             "a`b", "a\\b", "caf\xc3\xa9", "a;deleteAll", "a)"})
        EXPECT_FALSE(sprinx4Maya::isMayaAttributeName(name)) << name;
}

// The library leaves out of its renderer files the names the plug-in keeps out of MEL.
TEST(MelNames, TheLibraryTakesTheSameAttributeNames)
{
    // The two predicates are compared with each other, not with a fixed answer, so the list mixes
    // good and bad names. Widening one rule alone fails here for the first listed name on which
    // they differ.
    for (const char* name :
         {"rgbPP", "_a",  "a1",  "A_b_2", "x",   "",    "1a",   "rgb;PP",      "a b", "a\"b", "a'b", "a-b", "a.b",
          "a:b",   "a|b", "a\n", "a\tb",  "a$b", "a`b", "a\\b", "caf\xc3\xa9", "a)",  "a[0]", "#a",  "_1",  "9"})
        EXPECT_EQ(Sprinx::isIdentifier(name), sprinx4Maya::isMayaAttributeName(name)) << name;
}

TEST(MelNames, NodeNames)
{
    // A leading colon is accepted at the start and straight after a bar, but a colon or bar must
    // be followed by a name: "|:root|_x" passes while "|:", "a:" and "a::b" do not.
    for (const char* name : {"particleShape1", "|particle1|particleShape1", "ns:particleShape1", ":particleShape1",
                             "|ns:particle1|ns:particleShape1", "a:b:c", "|:root|_x"})
        EXPECT_TRUE(sprinx4Maya::isMayaNodeName(name)) << name;
    for (const char* name : {"", "|", "a|", "a||b", "a:", "::a", "a::b", "1abc", "ns:1a", "a;b", "a b", "a\"b",
                             "|:", "a|:", "x;print(\"hi\")", "a.b", "a\nb", "a*"})
        EXPECT_FALSE(sprinx4Maya::isMayaNodeName(name)) << name;
}

TEST(MelNames, AddPPAttrCommand)
{
    // There is no fixture here to reset the host, and the message checks below count from this
    // point.
    SprinxTestHost::reset();
    EXPECT_EQ(
        std::string(sprinx4Maya::addPPAttrCommand("rgbPP", sprinx4Maya::kVectorArrayPP, "particleShape1").asChar()),
        "spxEmAddPPAttr rgbPP vectorArray particleShape1;");
    EXPECT_EQ(
        std::string(sprinx4Maya::addPPAttrCommand("opacityPP", sprinx4Maya::kDoubleArrayPP, "|p1|ns:pShape").asChar()),
        "spxEmAddPPAttr opacityPP doubleArray |p1|ns:pShape;");
    EXPECT_TRUE(SprinxTestHost::messages().empty());

    // Refusal shows as a command of length 0, never as a partly built statement, and leaves one
    // error per call.
    EXPECT_EQ(sprinx4Maya::addPPAttrCommand("rgb;PP", sprinx4Maya::kVectorArrayPP, "particleShape1").length(), 0u);
    EXPECT_EQ(sprinx4Maya::addPPAttrCommand("rgbPP", sprinx4Maya::kDoubleArrayPP, "p\";x").length(), 0u);
    EXPECT_EQ(messages(Kind::Error),
              (std::vector<std::string>{"sprinx4Maya-> not a valid attribute name, nothing run: rgb;PP",
                                        "sprinx4Maya-> not a valid particle object name, nothing run: p\";x"}));
}

// Writes a two-particle pdc file that each test imports under names of its own.
class MelImportTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        path = dir.file("colors.pdc");
        Sprinx::ParticlesDataMutable* p = Sprinx::create();
        p->addParticles(2);
        Sprinx::ParticleAttribute position = p->addAttribute("position", Sprinx::VECTOR, 3);
        Sprinx::ParticleAttribute color = p->addAttribute("pointColor", Sprinx::VECTOR, 3);
        Sprinx::ParticleAttribute opacity = p->addAttribute("opacity", Sprinx::FLOAT, 1);
        for (int k = 0; k < 2; ++k) {
            for (int c = 0; c < 3; ++c) {
                // Particle 1 lands on (1, 2, 3), particle 0 on (0, 1, 2).
                p->mutableValuesOf<float>(position, k)[c] = static_cast<float>(k + c);
                p->mutableValuesOf<float>(color, k)[c] = 0.5f;
            }
            p->mutableValuesOf<float>(opacity, k)[0] = 0.25f;
        }
        Sprinx::write(path.c_str(), *p);
        p->release();
        // Where the library cannot read pdc back, the tests skip instead of failing.
        readable = readBack(path) != nullptr;
    }

    std::string path;
    bool readable = false;
};

TEST_F(MelImportTest, BadAttributeNamesRunNoStatement)
{
    if (!readable) GTEST_SKIP() << "pdc files are not read back";
    SprinxTestHost::createParticle("target", 1);
    ASSERT_TRUE(runImport("-p targetShape -atr pointColor \"rgb;PP\" -atr opacity \"o\\\"pacity\" " + path));
    EXPECT_TRUE(SprinxTestHost::melLog().empty());
    // A statement deferred to idle time would not be in the log yet, so the queue is checked as
    // well.
    EXPECT_TRUE(SprinxTestHost::idleQueue().empty());
    EXPECT_EQ(messages(Kind::Error),
              (std::vector<std::string>{"sprinx4Maya-> not a valid attribute name, nothing run: rgb;PP",
                                        "sprinx4Maya-> not a valid attribute name, nothing run: o\"pacity"}));
    // The particles themselves still come in.
    standin::ParticleArrays& a = *SprinxTestHost::particles("targetShape");
    // The target began with one particle, so 2 has to come from the file.
    EXPECT_EQ(a.count(), 2u);
    EXPECT_FALSE(a.has("rgb;PP"));
    EXPECT_EQ(a.initialStateSaves, 1u);
}

TEST_F(MelImportTest, BadObjectNameRunsNoStatement)
{
    if (!readable) GTEST_SKIP() << "pdc files are not read back";
    standin::Node* shape = SprinxTestHost::createParticle("x;y", 1);
    ASSERT_NE(shape, nullptr);
    // The attribute name is valid here, which leaves the object name as the one reason for
    // refusal.
    ASSERT_TRUE(runImport("-p \"" + shape->name + "\" -atr pointColor rgbPP " + path));
    EXPECT_TRUE(SprinxTestHost::melLog().empty());
    EXPECT_EQ(messages(Kind::Error),
              std::vector<std::string>{"sprinx4Maya-> not a valid particle object name, nothing run: " + shape->name});
    EXPECT_FALSE(shape->particles->has("rgbPP"));
    EXPECT_EQ(shape->particles->count(), 2u);
}

} // namespace
