/*
 * Checks how GEO text is read and written, from single words up to whole files. Fixtures and
 * generated text go through readGEO, and the particles that come back are compared by value or by
 * raw bits. writeGEO is checked by the exact text it leaves on disk, and in one case by reading
 * that text again. Message text is compared as well, so rewording a message in the reader or
 * writer breaks tests here. Broken input must end in a null result with its message, while a file
 * without points is a successful read.
 */
#include "Houdini.h"
#include "HoudiniTestUtil.h"
#include "NumberWords.h"

#include <sstream>

using namespace Sprinx;
using namespace houdinitest;
using testutil::fixture;

namespace {

// A full read of this fixture also reports the repeated string; with headers only, that second
// message must not appear.
TEST(GeoFormat, HeadersOnlyOfARepeatedStringSaysNoMoreThanItsNote)
{
    Particles p = readQuietly(readGEO, fixture("geo/duplicate-string.geo"), true,
                              "Sprinx: attr 'tag' of type index (string) found, treating as integer\n");
    ASSERT_TRUE(p);
}

// Each block reads one fixture, and the last argument of readQuietly is the complete message text
// expected, empty where the read must be silent. The ASSERT on the pointer guards the uses after
// it; when it fails, the remaining blocks do not run.
TEST(GeoFormat, EdgeFiles)
{
    {
        // No point attributes: no "PointAttrib" line and no parentheses, and the points still read.
        Particles p = readQuietly(readGEO, fixture("geo/position-only.geo"), false, "");
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 4);
        ASSERT_EQ(p->numAttributes(), 1);
        EXPECT_EQ(componentFloat(*p, "position", 1, 1), -2.25f);
        EXPECT_EQ(componentFloat(*p, "position", 3, 0), -7.0f);
    }
    {
        Particles p = readQuietly(readGEO, fixture("geo/free-layout.geo"), false,
                                  "Sprinx: attr 'label' of type index (string) found, treating as integer\n");
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 2);
        ASSERT_EQ(p->numAttributes(), 4);
        // Attribute 0 is the position, which the reader adds itself, so the file's own attributes
        // are checked from 1.
        expectAttribute(*p, 1, "Cd", FLOAT, 3);
        expectAttribute(*p, 2, "label", INDEXEDSTR, 1); // an index is one integer whatever its size says
        expectAttribute(*p, 3, "n", INT, 1);
        ParticleAttribute label;
        p->attributeInfo("label", label);
        // The strings keep the file's order, so the index 1 checked below stands for "two words".
        EXPECT_EQ(p->indexedStrs(label), (std::vector<std::string>{"plain", "two words"}));
        EXPECT_EQ(componentFloat(*p, "Cd", 0, 2), 0.75f);
        EXPECT_EQ(componentBits(*p, "label", 0, 0), 1u);
        // Raw bits are compared, so the expected -3 is turned into its 32-bit pattern first.
        EXPECT_EQ(componentBits(*p, "n", 0, 0), bitsOf(int32_t(-3)));
        EXPECT_EQ(componentFloat(*p, "position", 1, 0), 4.0f);
        EXPECT_EQ(componentFloat(*p, "position", 1, 2), 6.0f);
        EXPECT_EQ(componentBits(*p, "n", 1, 0), 7u);
    }
    {
        // The entry at index 2 repeats "a", which is already registered as 0. That is reported but
        // does not fail the read, and the table keeps only the two distinct strings.
        Particles p =
            readQuietly(readGEO, fixture("geo/duplicate-string.geo"), false,
                        "Sprinx: attr 'tag' of type index (string) found, treating as integer\n"
                        "Sprinx: error on read, expected registeerIndexStr to return index 2 but got 0 for string a\n");
        ASSERT_TRUE(p);
        ParticleAttribute tag;
        p->attributeInfo("tag", tag);
        EXPECT_EQ(p->indexedStrs(tag), (std::vector<std::string>{"a", "b"}));
    }
    {
        // The file declares a "position" of its own. The second one is refused with a message, the
        // read goes on, and two attributes remain: the position already there and mass.
        Particles p = readQuietly(readGEO, fixture("geo/own-position.geo"), false,
                                  "Sprinx: addAttribute failed because attr 'position' already exists\n");
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numAttributes(), 2);
        EXPECT_EQ(componentFloat(*p, "position", 0, 2), 3.0f);
        EXPECT_EQ(componentFloat(*p, "mass", 0, 0), 5.0f);
    }
    {
        // Without any keyword the read still succeeds, with no points and just the position
        // attribute. The truncation test accepts such results for the same reason.
        Particles p = readQuietly(readGEO, fixture("geo/no-keywords.geo"), false, "");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->numParticles(), 0);
        ASSERT_EQ(p->numAttributes(), 1);
        expectAttribute(*p, 0, "position", VECTOR, 3);
    }
    {
        // An unterminated quoted string ends with the input.
        Particles p = readQuietly(readGEO, fixture("geo/unterminated-string.geo"), false,
                                  "Sprinx: attr 'tag' of type index (string) found, treating as integer\n");
        ASSERT_TRUE(p);
        ParticleAttribute tag;
        p->attributeInfo("tag", tag);
        // The newline before the end of the input belongs to the string, since no closing quote
        // came first.
        EXPECT_EQ(p->indexedStrs(tag), (std::vector<std::string>{"never closed\n"}));
    }
}

TEST(GeoFormat, PointValuesReadAsTheParsersTakeTheirWords)
{
    // Point lines of every layout the tokens allow, over several of the reader's blocks: the
    // common ones are read where they lie, the others word by word, to the same values. An
    // attribute of no values comes first.
    std::mt19937 random(31);
    // The header declares five attributes, counting "none", which has no values and so takes no
    // words on the point lines. The position is not among the five, because it is written before
    // the parenthesis.
    std::string text = "PGEOMETRY V5\nNPoints 12000 NPrims 1\nNPointGroups 0 NPrimGroups 0\n"
                       "NPointAttrib 5 NVertexAttrib 0 NPrimAttrib 1 NAttrib 0\nPointAttrib\n"
                       "none 0 float\nv 3 vector 0 0 0\nm 1 float 0\nn 1 int 0\ns 1 index 2 \"a\" \"b\"\n";
    const char* const names[] = {"position", "v", "m", "n", "s"};
    const int counts[] = {3, 3, 1, 1, 1};
    // One flat list per attribute: component c of a point sits at point * counts[a] + c.
    std::vector<std::vector<uint32_t>> expected(5);
    // Gives the first choice three times in four, so common layouts prevail while rarer ones still
    // turn up often.
    const auto either = [&random](const char* a, const std::string& b) { return random() % 4 ? a : b; };
    for (int point = 0; point < 12000; ++point) {
        // The fourth word follows x, y and z on each line. It must parse but is not kept in
        // expected; it is "1" seven times in eight and otherwise any float word. Once in four
        // lines nothing separates it from the parenthesis, as in "1(".
        for (int c = 0; c < 4; ++c) {
            const std::string word = c == 3 && random() % 8 ? "1" : numberwords::floatWord(random);
            float value;
            // The expected value comes from the parser itself, so the test shows that the reader
            // agrees with parseFloat, not that parseFloat is right.
            ASSERT_TRUE(parseFloat(word, value)) << word;
            if (c < 3) expected[0].push_back(bitsOf(value));
            text += word + (c < 3 ? numberwords::blank(random) : either(" ", ""));
        }
        text += std::string("(") + either("", numberwords::blank(random));
        for (int a = 1; a < 5; ++a) {
            for (int c = 0; c < counts[a]; ++c) {
                // Attributes 3 and 4, n and s, take integers. The words for s are not held here to
                // its two strings, as the stored index is compared as a plain number.
                const bool integer = a >= 3;
                const std::string word = integer ? numberwords::integerWord(random) : numberwords::floatWord(random);
                if (integer) {
                    int64_t value;
                    ASSERT_TRUE(parseInteger(word, value)) << word;
                    // The parser gives 64 bits and the attribute holds 32, so the value is
                    // narrowed before comparing.
                    expected[a].push_back(bitsOf(static_cast<int32_t>(value)));
                } else {
                    float value;
                    ASSERT_TRUE(parseFloat(word, value)) << word;
                    expected[a].push_back(bitsOf(value));
                }
                text += word;
                // A random blank separates the components of one attribute, a tab separates
                // attributes, and nothing follows the last value: v v v, tab, m, tab, n, tab, s.
                if (a < 4 || c + 1 < counts[a]) text += c + 1 < counts[a] ? numberwords::blank(random) : "\t";
            }
        }
        // A blank may come before the closing parenthesis, and about one line in four ends in a
        // carriage return and newline.
        text += either("", numberwords::blank(random)) + ")" + either("\n", "\r\n");
    }
    text += "PrimitiveAttrib\n";
    testutil::TempDir dir;
    const std::string path = dir.file("layouts.geo");
    testutil::writeFile(path, text);
    // At least 786432 bytes are needed for the points to span several blocks; a shorter text would
    // no longer test words and lines that cross a block's edge.
    ASSERT_GT(text.size(), size_t(3) << 18);
    Particles p =
        readQuietly(readGEO, path, false, "Sprinx: attr 's' of type index (string) found, treating as integer\n");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->numParticles(), 12000);
    // Bits tell 0 from -0, which a float comparison would not. ASSERT stops at the first mismatch,
    // where EXPECT could report up to 108000.
    for (int a = 0; a < 5; ++a)
        for (int point = 0; point < 12000; ++point)
            for (int c = 0; c < counts[a]; ++c)
                ASSERT_EQ(componentBits(*p, names[a], point, c), expected[a][point * counts[a] + c])
                    << names[a] << " of point " << point;
}

// writeString puts a backslash before quotes and backslashes, and scanString must undo that, also
// for an empty string and for one holding tabs and newlines.
TEST(GeoFormat, QuotedStringsRoundTrip)
{
    const std::string texts[] = {"plain", "say \"hi\"", "back\\slash", "", "two words\tand\nlines", "\\\""};
    std::ostringstream out;
    for (const std::string& text : texts) writeString(out, text.c_str()) << ' ';
    // The first 20 characters are the first two strings: 7 for "plain" with its quotes, a blank,
    // and 12 for the second with its two escapes.
    EXPECT_EQ(out.str().substr(0, 20), "\"plain\" \"say \\\"hi\\\"\"");
    std::istringstream in(out.str() + " bare words\n\"open");
    for (const std::string& text : texts) EXPECT_EQ(scanString(in), text);
    EXPECT_EQ(scanString(in), "bare");
    EXPECT_EQ(in.peek(), 'w'); // the blank that ends a bare word is consumed
    EXPECT_EQ(scanString(in), "words");
    EXPECT_EQ(scanString(in), "open");
    // At the end of the input the result is empty, the same as for a quoted empty string, so the
    // result alone does not tell them apart.
    EXPECT_EQ(scanString(in), "");

    std::istringstream escaped("\"a\\bc\" x\\y");
    // Inside quotes a backslash only makes the next character literal: \b gives the letter b, not
    // a backspace.
    EXPECT_EQ(scanString(escaped), "abc");
    EXPECT_EQ(scanString(escaped), "x\\y"); // escapes mean something only inside quotes

    // The explicit length of 10 keeps the null and what follows; without it the string would stop
    // after "ab". The word is cut at the null, and its rest, "cd", is consumed, not returned as a
    // word of its own.
    std::istringstream zero(std::string("ab\0cd next", 10));
    EXPECT_EQ(scanString(zero), "ab");
    EXPECT_EQ(scanString(zero), "next");

    // A token keeps at most 4095 characters, bare or quoted. The other 905 of the 5000 are
    // consumed too, or the next call would return them instead of "after".
    std::istringstream longToken(std::string(5000, 'x') + " after \"" + std::string(5000, 'y') + "\" end");
    EXPECT_EQ(scanString(longToken), std::string(4095, 'x'));
    EXPECT_EQ(scanString(longToken), "after");
    EXPECT_EQ(scanString(longToken), std::string(4095, 'y'));
    EXPECT_EQ(scanString(longToken), "end");
}

// The write returns false, yet the header and the attribute definitions stay in the file. No point
// line follows them, and no "PrimitiveAttrib".
TEST(GeoFormat, WriterWithoutPositionKeepsCountAndDefinitionLines)
{
    Particles particles(create());
    particles->addAttribute("mass", FLOAT, 1);
    particles->addParticles(3);
    testutil::TempDir dir;
    const std::string path = dir.file("nopos.geo");
    std::string err;
    EXPECT_FALSE(writeCapturing(writeGEO, path, *particles, false, err));
    EXPECT_EQ(err, "Sprinx: didn't find attr 'position' while trying to write GEO\n");
    EXPECT_EQ(testutil::readFile(path), "PGEOMETRY V5\nNPoints 3 NPrims 1\nNPointGroups 0 NPrimGroups 0\n"
                                        "NPointAttrib 1 NVertexAttrib 0 NPrimAttrib 1 NAttrib 0\nPointAttrib\n"
                                        "mass 1 float 0\n");
}

// A position short of its third component is written with 0 there, and an attribute without values
// is written as zeros. In "1 2 0 1 (0 0\t4)" the third word is the filled z, the fourth the
// constant 1, then come the two zeros of "nothing" and the mass 4.
TEST(GeoFormat, WriterFillsWhatAttributesLackAndSkipsWhatItCannotHold)
{
    Particles particles(create());
    fillShortPositionAndMass(*particles, {{"two words", FLOAT, 1}, {"pair", INDEXEDSTR, 2}});
    testutil::TempDir dir;
    const std::string path = dir.file("odd.geo");
    std::string err;
    ASSERT_TRUE(writeCapturing(writeGEO, path, *particles, false, err));
    // Definition lines are split at blanks, so a name with a blank would not read back, and an
    // index holds a single integer, so a pair of them has no form. Both are reported and left out,
    // but the write still succeeds.
    EXPECT_EQ(err, "Sprinx: geo cannot hold attribute 'two words' (FLOAT 1); not written to " + path +
                       "\nSprinx: geo cannot hold attribute 'pair' (INDEXEDSTR 2); not written to " + path + "\n");
    const std::string text = testutil::readFile(path);
    // The count covers only the attributes written. The blank after 2 keeps a number such as 20
    // from matching.
    EXPECT_NE(text.find("NPointAttrib 2 "), std::string::npos);
    // The text is searched as one piece starting at a line break, so a definition left between or
    // after the two would make it fail.
    const std::string lines = "\nnothing 2 int 0 0\nmass 1 float 0\n1 2 0 1 (0 0\t4)\n2 2 0 1 (0 0\t5)\n";
    EXPECT_NE(text.find(lines), std::string::npos) << text;
    Particles back = readQuietly(readGEO, path, false, "");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->numAttributes(), 3);
    expectAttribute(*back, 1, "nothing", INT, 2);
    EXPECT_EQ(componentFloat(*back, "position", 1, 0), 2.0f);
    EXPECT_EQ(componentFloat(*back, "mass", 1, 0), 5.0f);
}

// Each case is a fixture with the message it must give. Negative counts, counts too large for the
// file and words that are not numbers are all refused; "1.5" is refused where an integer is due.
TEST(GeoFormat, HostileFilesFailWithOneMessage)
{
    const std::vector<Refused> cases = {
        {"geo/missing-group.geo", "Sprinx: Expected '(' in point 1 of file ", true},
        {"geo/unknown-type.geo", "Sprinx: unknown attribute string type... aborting"},
        {"geo/negative-points.geo", "Sprinx: Negative point count -1 in file "},
        {"geo/huge-points.geo", "Sprinx: point count 2000000000 is more than file ", true},
        {"geo/huge-attributes.geo", "Sprinx: point attribute count 2000000000 is more than file "},
        {"geo/negative-size.geo", "Sprinx: Negative attribute size -4 in file "},
        {"geo/huge-string-count.geo", "Sprinx: string count 2000000000 is more than file "},
        {"geo/not-a-number.geo", "Sprinx: Not a number 'zero' in file ", true},
        {"geo/bad-integer.geo", "Sprinx: Not a number '1.5' in file ", true},
        {"geo/count-not-a-number.geo", "Sprinx: Not a number 'many' in file "},
        {"geo/missing.geo", "Sprinx: Can't open particle data file: "},
    };
    expectRefused(readGEO, cases);
}

// Cuts the file at every length from 0 to one byte short of whole, and reads each piece in full
// and with headers only. A piece may fail with proper messages or give no points; a full read that
// does give points must hold all of them with the right values.
TEST(GeoFormat, EveryTruncationFailsOrReadsNoPoints)
{
    testutil::TempDir dir;
    const std::string path = dir.file("cut.geo");
    const std::string plain = testutil::readFile(fixture("geo/basic.geo"));
    // Nothing after the point lines is read: cuts there still read whole.
    const size_t pointsEnd = plain.find("PrimitiveAttrib");
    for (const char* name : {"geo/basic.geo", "geo/basic.geo.gz"}) {
        const std::string bytes = testutil::readFile(fixture(name));
        // A length in compressed bytes cannot be compared with an offset in the plain text, so the
        // check on where the cut falls applies to the plain file only.
        const bool compressed = std::string(name).find(".gz") != std::string::npos;
        for (size_t length = 0; length < bytes.size(); ++length) {
            testutil::writeFile(path, bytes.substr(0, length));
            for (bool headersOnly : {false, true}) {
                std::string err;
                Particles p = readCapturing(readGEO, path, headersOnly, err);
                const std::string context = std::string(name) + " cut at " + std::to_string(length);
                if (!p) {
                    expectFailureLines(withoutIndexNotes(err), context);
                    continue;
                }
                // A cut before the point count is complete leaves a file without one.
                if (p->numParticles() == 0) continue;
                // Headers may give the point count without the values, so there is nothing more to
                // compare.
                if (headersOnly) continue;
                // One less than pointsEnd, because the last point line is complete without the
                // line break that follows it.
                EXPECT_TRUE(compressed || length >= pointsEnd - 1) << context;
                expectHoudini(*p, false, context);
            }
        }
    }
}

} // namespace
