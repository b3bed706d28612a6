/*
 * Turns command lines into parsed flags, arguments and objects and checks the results.
 * SprinxTestHost::args splits a line into an MArgList, and constructing an MArgDatabase from a
 * syntax and that list does the parsing, with success or failure given through the status
 * argument. Several tests share the syntax from exportLikeSyntax, and others build a smaller one
 * for a single rule. The fixture resets the host before each of its tests, because error messages,
 * nodes and the selection are kept there.
 */
#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MSelectionList.h>
#include <maya/MSyntax.h>

#include <SprinxTestHost.h>

#include <gtest/gtest.h>

namespace {

// The error cases below rely on these shapes: -p may be given once, -atr and -pair repeatedly,
// -pair takes two values per use, and the single addArg makes a second bare word one too many.
MSyntax exportLikeSyntax()
{
    MSyntax s;
    s.addFlag("-h", "-help");
    s.addFlag("-p", "-path", MSyntax::kString);
    s.addFlag("-atr", "-attribute", MSyntax::kString);
    s.makeFlagMultiUse("-atr");
    s.addFlag("-pair", "-attributePair", MSyntax::kString, MSyntax::kString);
    s.makeFlagMultiUse("-pair");
    s.addFlag("-mnf", "-minFrame", MSyntax::kLong);
    s.addFlag("-sc", "-scale", MSyntax::kDouble);
    s.addFlag("-on", "-enabled", MSyntax::kBoolean);
    s.addArg(MSyntax::kString);
    return s;
}

class ArgParserTest : public ::testing::Test
{
protected:
    void SetUp() override { SprinxTestHost::reset(); }
};

TEST_F(ArgParserTest, ShortAndLongFlagsWithTypedValues)
{
    MStatus st;
    // The quotes keep the path with its space as one word, and -5 must be taken as the value of
    // -mnf although it starts with a dash.
    MArgDatabase db(exportLikeSyntax(),
                    SprinxTestHost::args("-path \"/tmp/out dir\" -mnf -5 -scale 0.5 -on off particleShape1"), &st);
    ASSERT_TRUE(st);
    // Either name finds the flag, with or without the dash, whichever form the line used.
    EXPECT_TRUE(db.isFlagSet("-p"));
    EXPECT_TRUE(db.isFlagSet("-path"));
    EXPECT_TRUE(db.isFlagSet("path"));
    EXPECT_FALSE(db.isFlagSet("-h"));
    MString path;
    EXPECT_TRUE(db.getFlagArgument("-p", 0, path));
    EXPECT_EQ(path, "/tmp/out dir");
    int minFrame = 0;
    EXPECT_TRUE(db.getFlagArgument("-minFrame", 0, minFrame));
    EXPECT_EQ(minFrame, -5);
    double scale = 0;
    EXPECT_TRUE(db.getFlagArgument("-sc", 0, scale));
    EXPECT_DOUBLE_EQ(scale, 0.5);
    bool on = true;
    EXPECT_TRUE(db.getFlagArgument("-on", 0, on));
    EXPECT_FALSE(on);
    MString object;
    EXPECT_TRUE(db.getCommandArgument(0, object));
    EXPECT_EQ(object, "particleShape1");
    EXPECT_FALSE(db.getCommandArgument(1, object));
    // A flag that was not given, or a value index past the flag's values, has nothing to read.
    EXPECT_FALSE(db.getFlagArgument("-h", 0, path));
    EXPECT_FALSE(db.getFlagArgument("-p", 1, path));
    EXPECT_TRUE(SprinxTestHost::messages().empty());
}

TEST_F(ArgParserTest, MultiUseFlagsKeepEveryUseInOrder)
{
    MStatus st;
    MArgDatabase db(exportLikeSyntax(),
                    SprinxTestHost::args("-atr rgbPP -pair pointColor rgbPP -atr velocity -pair opacity opacityPP obj"),
                    &st);
    ASSERT_TRUE(st);
    ASSERT_EQ(db.numberOfFlagUses("-atr"), 2u);
    // Uses are counted per flag, not per spelling: the line says -pair and the long name still
    // finds both.
    ASSERT_EQ(db.numberOfFlagUses("-attributePair"), 2u);
    MArgList use;
    // The index counts uses of this one flag from zero, so use 1 is velocity even though a -pair
    // stands between the two.
    ASSERT_TRUE(db.getFlagArgumentList("-atr", 1, use));
    ASSERT_EQ(use.length(), 1u);
    EXPECT_EQ(use.asString(0), "velocity");
    // The list is reused on purpose: a length of 2 rather than 3 shows that the call replaces the
    // old contents.
    ASSERT_TRUE(db.getFlagArgumentList("-pair", 0, use));
    ASSERT_EQ(use.length(), 2u);
    EXPECT_EQ(use.asString(0), "pointColor");
    EXPECT_EQ(use.asString(1), "rgbPP");
    MStatus s;
    use.asString(2, &s);
    EXPECT_FALSE(s);
    EXPECT_FALSE(db.getFlagArgumentList("-atr", 2, use));
    // The first use answers getFlagArgument.
    MString first;
    EXPECT_TRUE(db.getFlagArgument("-atr", 0, first));
    EXPECT_EQ(first, "rgbPP");
}

TEST_F(ArgParserTest, BadInputFailsWithAnError)
{
    struct Case
    {
        const char* line;
        const char* error;
    };
    // Values are checked strictly against the flag's type: 1.5 is refused for a long flag instead
    // of being cut to 1.
    const Case cases[] = {
        {"-x 1 obj", "Invalid flag: -x"},
        {"-mnf abc obj", "Invalid argument for flag -mnf: abc"},
        {"-mnf 1.5 obj", "Invalid argument for flag -mnf: 1.5"},
        {"-sc fast obj", "Invalid argument for flag -sc: fast"},
        {"-on maybe obj", "Invalid argument for flag -on: maybe"},
        {"-p", "Flag -p needs 1 argument(s)"},
        {"-pair a", "Flag -pair needs 2 argument(s)"},
        {"-p a -p b obj", "Flag -p can be used only once"},
        {"obj extra", "Too many arguments: extra"},
    };
    for (const Case& c : cases) {
        // The check below compares the whole error list, so a message left from the previous row
        // would make this one fail.
        SprinxTestHost::clearMessages();
        MStatus st;
        MArgDatabase db(exportLikeSyntax(), SprinxTestHost::args(c.line), &st);
        EXPECT_FALSE(st) << c.line;
        EXPECT_EQ(SprinxTestHost::messages(SprinxTestHost::MessageKind::Error), std::vector<std::string>{c.error})
            << c.line;
    }
}

TEST_F(ArgParserTest, FlagsStopAtTheFirstArgumentAndMissingArgumentsAreNotAnError)
{
    MStatus st;
    // The syntax has one string argument, yet leaving it out still parses; only reading argument 0
    // fails.
    MArgDatabase help(exportLikeSyntax(), SprinxTestHost::args("-h"), &st);
    EXPECT_TRUE(st);
    EXPECT_TRUE(help.isFlagSet("-help"));
    MString arg;
    EXPECT_FALSE(help.getCommandArgument(0, arg));

    // A negative number is a value, not a flag; after the first argument nothing is a flag.
    MSyntax numbers;
    numbers.addArg(MSyntax::kDouble);
    // Words after the one double are collected as objects, which is where -notAFlag ends up as
    // plain text.
    numbers.setObjectType(MSyntax::kStringObjects);
    MArgDatabase db(numbers, SprinxTestHost::args("-2.5 -notAFlag b"), &st);
    ASSERT_TRUE(st);
    double d = 0;
    EXPECT_TRUE(db.getCommandArgument(0, d));
    EXPECT_DOUBLE_EQ(d, -2.5);
    MStringArray objects;
    db.getObjects(objects);
    ASSERT_EQ(objects.length(), 2u);
    EXPECT_EQ(objects[0], "-notAFlag");
}

TEST_F(ArgParserTest, SelectionListObjectsMustExist)
{
    SprinxTestHost::createParticle("particle1");
    MSyntax s;
    // The two numbers are the least and the most objects allowed, so exactly one is required.
    s.setObjectType(MSyntax::kSelectionList, 1, 1);
    s.useSelectionAsDefault(true);
    MStatus st;
    MArgDatabase given(s, SprinxTestHost::args("particleShape1"), &st);
    ASSERT_TRUE(st);
    MSelectionList list;
    ASSERT_TRUE(given.getObjects(list));
    ASSERT_EQ(list.length(), 1u);

    MArgDatabase missing(s, SprinxTestHost::args("nothing"), &st);
    EXPECT_FALSE(st);

    SprinxTestHost::select({"particle1"});
    // With no words at all, the current selection supplies the required object.
    MArgDatabase fromSelection(s, MArgList(), &st);
    ASSERT_TRUE(st);
    MStringArray names;
    fromSelection.getObjects(names);
    ASSERT_EQ(names.length(), 1u);
    EXPECT_EQ(names[0], "particle1");
}

TEST_F(ArgParserTest, SyntaxRefusesClashingFlags)
{
    MSyntax s;
    EXPECT_TRUE(s.addFlag("-p", "-path", MSyntax::kString));
    // One clashing name is enough: the short name is taken here, the long one on the next line.
    EXPECT_FALSE(s.addFlag("-p", "-particle", MSyntax::kString));
    EXPECT_FALSE(s.addFlag("-pa", "-path"));
    EXPECT_FALSE(s.makeFlagMultiUse("-nope"));
}

TEST(ArgListTest, WordsSplitLikeMel)
{
    // Unescaped, the input holds a, "b c", "", d\e and "q\"x". Quotes group words, an empty pair
    // still counts as a word, a backslash outside quotes stays, and an escaped quote inside them
    // loses its backslash.
    EXPECT_EQ(SprinxTestHost::words("  a \"b c\" \"\" d\\e \"q\\\"x\" "),
              (std::vector<std::string>{"a", "b c", "", "d\\e", "q\"x"}));
    MArgList a = SprinxTestHost::args("-p 1 2 3 x");
    EXPECT_EQ(a.flagIndex("-p", "-position"), 0u);
    EXPECT_EQ(a.flagIndex("-q"), MArgList::kInvalidArgIndex);
    // asVector takes the index by reference and moves it past the three numbers it reads, from 1
    // to 4.
    unsigned int i = 1;
    MVector v = a.asVector(i);
    EXPECT_EQ(v, MVector(1, 2, 3));
    EXPECT_EQ(i, 4u);
    MStatus s;
    // Index 4 holds x, which is not a number, so the status reports failure.
    a.asInt(4, &s);
    EXPECT_FALSE(s);
}

} // namespace
