/*
 * Pins down how MString, MStringArray and MStatus treat edge cases such as empty input, indices
 * out of range and text that is not a number. The tests build their own values and share no state,
 * so they can run in any order.
 */
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <gtest/gtest.h>

#include <sstream>

TEST(MStringTest, SubstringIsInclusiveAndClamped)
{
    MString s("particles.0001.pdc");
    struct Case
    {
        int start, end;
        const char* want;
    };
    // The text has 18 characters, at 0 to 17, and the end index is included, so 0..8 gives nine
    // characters. A negative start counts as 0 and an end past 17 as 17. A reversed range or a
    // start at 18 gives an empty string.
    const Case cases[] = {
        {0, 8, "particles"}, {10, 13, "0001"}, {15, 17, "pdc"}, {15, 100, "pdc"},
        {-3, 1, "pa"},       {5, 4, ""},       {17, 17, "c"},   {18, 20, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(s.substring(c.start, c.end).asChar()), c.want) << c.start << ".." << c.end;
    EXPECT_EQ(MString().substring(0, 0).length(), 0u);
}

TEST(MStringTest, IndexAndRindex)
{
    MString s("a.b.c");
    EXPECT_EQ(s.index('.'), 1);
    EXPECT_EQ(s.rindex('.'), 3);
    EXPECT_EQ(s.index('x'), -1);
    EXPECT_EQ(s.rindex('x'), -1);
    EXPECT_EQ(MString("").rindex('.'), -1);
}

TEST(MStringTest, SplitDropsEmptyPiecesAndReplacesResult)
{
    MStringArray parts;
    parts.append("stale");
    // Four commas make five pieces, three of them empty and dropped. The "stale" entry must
    // vanish, since split replaces the array's contents.
    EXPECT_TRUE(MString(",a,,b c,").split(',', parts));
    ASSERT_EQ(parts.length(), 2u);
    EXPECT_EQ(parts[0], "a");
    EXPECT_EQ(parts[1], "b c");
    MString("").split(',', parts);
    EXPECT_EQ(parts.length(), 0u);
    // Text without the delimiter comes back whole as one piece, while the empty string above gives
    // none.
    MString("nodelim").split(',', parts);
    ASSERT_EQ(parts.length(), 1u);
    EXPECT_EQ(parts[0], "nodelim");
}

TEST(MStringTest, WideIndexingCountsCharacters)
{
    MString s("\xC3\xA9t\xC3\xA9.pdc"); // "été.pdc"
    // Each é takes two bytes in UTF-8, so there are 9 bytes but 7 characters. The plain calls
    // count bytes and the W calls count characters, which puts the dot at 5 or at 3; an index from
    // one family must not be passed to the other.
    EXPECT_EQ(s.length(), 9u);
    EXPECT_EQ(s.numChars(), 7u);
    EXPECT_EQ(s.indexW('.'), 3);
    EXPECT_EQ(s.index('.'), 5);
    EXPECT_EQ(s.substringW(0, 2), MString("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(s.substringW(4, 99), MString("pdc"));
}

TEST(MStringTest, NumbersCaseAndConcatenation)
{
    EXPECT_TRUE(MString("42").isInt());
    // Surrounding spaces are accepted, but the rest must be a number in full. asInt is looser: it
    // reads the leading digits, and gives 0 when there are none.
    EXPECT_TRUE(MString(" -7 ").isInt());
    EXPECT_FALSE(MString("4x").isInt());
    EXPECT_FALSE(MString("").isInt());
    EXPECT_FALSE(MString("1.5").isInt());
    EXPECT_TRUE(MString("1.5").isDouble());
    EXPECT_TRUE(MString("-2e3").isDouble());
    EXPECT_FALSE(MString("abc").isDouble());
    EXPECT_EQ(MString("12abc").asInt(), 12);
    EXPECT_EQ(MString("abc").asInt(), 0);
    EXPECT_DOUBLE_EQ(MString("2.5").asDouble(), 2.5);
    EXPECT_FLOAT_EQ(MString("0.25").asFloat(), 0.25f);

    EXPECT_EQ(MString("PdC").toLowerCase(), "pdc");
    EXPECT_EQ(MString("bgeo").toUpperCase(), "BGEO");
    MString format("Bgeo");
    // The conversion changes the string itself as well as returning it.
    format.toLowerCase();
    EXPECT_EQ(format, "bgeo");

    MString s = "a";
    s += MString("b");
    // Numbers are appended as text, not added: "ab", then "3", then "0.5". A whole double such as
    // 7.0 is written without a decimal point.
    s += 3;
    s += 0.5;
    EXPECT_EQ(s, "ab30.5");
    EXPECT_EQ("x" + MString("y") + "z", MString("xyz"));
    MString d;
    d = 7.0;
    EXPECT_EQ(d, "7");
    EXPECT_TRUE(MString("a") != "b");
    std::ostringstream out;
    out << MString("hi");
    EXPECT_EQ(out.str(), "hi");
}

TEST(MStringArrayTest, EditsKeepOrder)
{
    MStringArray a;
    a.append("a");
    a.append("c");
    EXPECT_TRUE(a.insert("b", 1));
    // Inserting at an index equal to the length, here 3, appends. Index 9 lies beyond that and is
    // refused.
    EXPECT_TRUE(a.insert("d", 3));
    EXPECT_FALSE(a.insert("x", 9));
    ASSERT_EQ(a.length(), 4u);
    EXPECT_EQ(a[1], "b");
    EXPECT_TRUE(a.remove(0));
    // Three elements remain after the removal, so 2 is the last valid index.
    EXPECT_FALSE(a.remove(3));
    EXPECT_EQ(a[0], "b");
    a.setLength(5);
    EXPECT_EQ(a.length(), 5u);
    EXPECT_EQ(a[4], "");
    // In this style the death test re-runs the test program in a child process. The abort happens
    // there, so this process goes on to the clear below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(a[5], "array index 5 past the end");
    a.clear();
    EXPECT_EQ(a.length(), 0u);
}

TEST(MStatusTest, CodesAndTruth)
{
    // A default status means success and converts to true; error() is the opposite view of the
    // same code.
    MStatus ok;
    EXPECT_TRUE(ok);
    EXPECT_FALSE(ok.error());
    MStatus bad(MStatus::kInvalidParameter);
    EXPECT_FALSE(bad);
    EXPECT_TRUE(bad.error());
    EXPECT_EQ(bad.statusCode(), MS::kInvalidParameter);
    EXPECT_TRUE(bad == MS::kInvalidParameter);
    EXPECT_TRUE(bad != MStatus::kSuccess);
    EXPECT_EQ(MStatus(MS::kFailure).errorString(), "Failure");
}
