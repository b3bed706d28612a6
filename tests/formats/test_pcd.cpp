/*
 * Checks the PCD reader and writer by comparing what they produce with fixture files, with values
 * computed in the tests, and with what the point cloud library's converter writes. Writer tests
 * build a particle set in memory, write it to a temporary directory, then compare the text or read
 * it back. Reader tests take fixtures or text made on the spot and look at attribute layout,
 * values, standard output and the error text. Numbers that lose digits in decimal text are
 * compared through throughText, while integers and zero signs are compared by their bits. The
 * tests share no state, so they can run in any order.
 */
#include "GoldenSets.h"
#include "MayaFormatsTestUtil.h"
#include "NumberWords.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>

using namespace Sprinx;
using namespace mayatest;
using testutil::fixture;

namespace {

// The position attribute is declared although no particle is added, so the header still has fields
// to name. The result must match the fixture byte for byte, and HeaderVariants reads that same
// fixture back, which ties both directions to one file.
TEST(PcdFormat, WriterOfAPositionWithoutPointsGivesTheEmptyFile)
{
    testutil::TempDir dir;
    Particles empty(create());
    empty->addAttribute("position", VECTOR, 3);
    const std::string path = dir.file("empty.pcd");
    ASSERT_TRUE(writePCD(path.c_str(), *empty, false));
    EXPECT_EQ(testutil::readFile(path), testutil::readFile(fixture("pcd/empty.pcd")));
}

// The round trip is not symmetric: three attributes go in and five come out. The writer splits the
// normal into normal_x, normal_y and normal_z, and the reader joins x, y and z into a position but
// leaves the three normal fields as separate floats.
TEST(PcdFormat, NormalsComeBackAsThreeFloats)
{
    Particles particles(create());
    const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    const ParticleAttribute normal = particles->addAttribute("normal", VECTOR, 3);
    const ParticleAttribute id = particles->addAttribute("id", INT, 1);
    particles->addParticles(2);
    for (int p = 0; p < 2; ++p) {
        for (int c = 0; c < 3; ++c) {
            // Thirds have no finite decimal form, so these values show any rounding done by the
            // text. For p = 1 and c = 2 the value is about 5.3333.
            particles->mutableValuesOf<float>(position, p)[c] = 1.0f / 3.0f + static_cast<float>(p * 3 + c);
            // 1 and -0.25 are exact both in binary and in short decimal text, so the check below
            // can compare them directly without throughText.
            particles->mutableValuesOf<float>(normal, p)[c] = c == p ? 1.0f : -0.25f;
        }
        *particles->mutableValuesOf<int32_t>(id, p) = p ? -17 : 2147483647;
    }
    testutil::TempDir dir;
    const std::string path = dir.file("normals.pcd");
    ASSERT_TRUE(writePCD(path.c_str(), *particles, false));
    const std::string text = testutil::readFile(path);
    // Seven columns are expected: three for the position, three for the normal and one for the id.
    // The leading newline makes the match begin at the start of a line, and the four header lines
    // must follow one another without a gap.
    EXPECT_NE(text.find("\nFIELDS  x y z normal_x normal_y normal_z id\nSIZE  4 4 4 4 4 4 4\nTYPE  F F F F F F I\n"
                        "COUNT  1 1 1 1 1 1 1\n"),
              std::string::npos)
        << text;
    Particles back = readQuietly(readPCD, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->numAttributes(), 5);
    expectAttribute(*back, 0, "position", VECTOR, 3);
    const char* normals[3] = {"normal_x", "normal_y", "normal_z"};
    for (int c = 0; c < 3; ++c) expectAttribute(*back, 1 + c, normals[c], FLOAT, 1);
    expectAttribute(*back, 4, "id", INT, 1);
    for (int p = 0; p < 2; ++p) {
        for (int c = 0; c < 3; ++c) {
            const float written = 1.0f / 3.0f + static_cast<float>(p * 3 + c);
            // The file holds decimal text, so the expected value must take the same trip through
            // text before an exact comparison is fair.
            EXPECT_EQ(componentFloat(*back, "position", p, c), throughText(written));
            EXPECT_EQ(componentFloat(*back, normals[c], p, 0), c == p ? 1.0f : -0.25f);
        }
        // Compared as bits because 2147483647 has no exact float: as a float it would become
        // 2147483648 and hide an error of one.
        EXPECT_EQ(componentBits(*back, "id", p, 0), bitsOf(int32_t(p ? -17 : 2147483647)));
    }
}

// Each block reads one fixture into its own particle set, so a block can be added or removed
// without touching the others. The ASSERT lines guard the accesses after them, and a failed one
// ends the whole test, including the blocks further down.
TEST(PcdFormat, HeaderVariants)
{
    {
        Particles p = readQuietly(readPCD, fixture("pcd/rgb.pcd"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 2);
        ASSERT_EQ(p->numAttributes(), 2);
        expectAttribute(*p, 0, "position", VECTOR, 3);
        expectAttribute(*p, 1, "rgb", FLOAT, 1);
        EXPECT_EQ(componentFloat(*p, "position", 1, 2), 6.0f);
        EXPECT_EQ(componentFloat(*p, "rgb", 1, 0), 0.25f);
    }
    {
        // Height and viewpoint are passed over; "U" is a float like every letter but "I".
        Particles p = readQuietly(readPCD, fixture("pcd/library-style.pcd"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 2);
        expectAttribute(*p, 1, "rgb", FLOAT, 1);
        // NaN differs from itself, so EXPECT_EQ could not check this component.
        EXPECT_TRUE(std::isnan(componentFloat(*p, "position", 0, 1)));
        // 4278190080 is 255 * 2^24, which a float holds exactly. It lies above the int32_t maximum
        // of 2147483647, so it could not be kept as an INT value.
        EXPECT_EQ(componentFloat(*p, "rgb", 0, 0), 4278190080.0f);
        EXPECT_EQ(componentFloat(*p, "position", 1, 1), 2e-05f);
        EXPECT_EQ(componentFloat(*p, "position", 1, 2), 1e10f);
    }
    {
        Particles p = readQuietly(readPCD, fixture("pcd/intensity-first.pcd"));
        ASSERT_TRUE(p);
        expectAttribute(*p, 0, "intensity", FLOAT, 1);
        expectAttribute(*p, 1, "position", VECTOR, 3);
        EXPECT_EQ(componentFloat(*p, "intensity", 1, 0), 0.75f);
        EXPECT_EQ(componentFloat(*p, "position", 1, 0), 4.0f);
    }
    {
        Particles p = readQuietly(readPCD, fixture("pcd/int-field.pcd"));
        ASSERT_TRUE(p);
        expectAttribute(*p, 1, "label", INT, 1);
        EXPECT_EQ(componentBits(*p, "label", 0, 0), bitsOf(int32_t(-7)));
        EXPECT_EQ(componentBits(*p, "label", 1, 0), bitsOf(int32_t(2147483647)));
    }
    {
        Particles p = readQuietly(readPCD, fixture("pcd/vector-field.pcd"));
        ASSERT_TRUE(p);
        // A single field of three values becomes one VECTOR attribute, unlike the separate
        // normal_x, normal_y and normal_z fields of the round trip above, which stay three floats.
        expectAttribute(*p, 1, "normal", VECTOR, 3);
        EXPECT_EQ(componentFloat(*p, "normal", 0, 2), 0.3f);
    }
    {
        Particles p = readQuietly(readPCD, fixture("pcd/version-0.1.pcd"));
        ASSERT_TRUE(p);
        EXPECT_EQ(componentFloat(*p, "position", 0, 2), 3.0f);
    }
    {
        Particles p = readQuietly(readPCD, fixture("pcd/negative-zero.pcd"));
        ASSERT_TRUE(p);
        // The bits are compared because -0.0f == 0.0f is true, so a float comparison would also
        // pass for a stored -0, whose bits are 0x80000000.
        for (int c = 0; c < 3; ++c) EXPECT_EQ(componentBits(*p, "position", 0, c), 0u) << c;
        EXPECT_EQ(componentBits(*p, "r", 0, 0), 0u);
    }
    {
        // Type and count lists shorter than the fields: a is an integer vector, the rest floats.
        Particles p = readQuietly(readPCD, fixture("pcd/short-lists.pcd"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numAttributes(), 4);
        // With a count of three the attribute is a VECTOR even though the field's type is integer,
        // so its components are read as floats below. A count of two keeps INT, as "pair" in
        // count-two.pcd shows.
        expectAttribute(*p, 0, "a", VECTOR, 3);
        expectAttribute(*p, 3, "d", FLOAT, 1);
        EXPECT_EQ(componentFloat(*p, "a", 0, 2), 3.0f);
        EXPECT_EQ(componentFloat(*p, "b", 0, 0), 4.5f);
        EXPECT_EQ(componentFloat(*p, "d", 0, 0), 6.0f);
    }
    {
        Particles p = readQuietly(readPCD, fixture("pcd/no-data-word.pcd"));
        ASSERT_TRUE(p);
        EXPECT_EQ(componentFloat(*p, "position", 0, 0), 1.0f);
    }
    {
        Particles p = readQuietly(readPCD, fixture("pcd/empty.pcd"));
        ASSERT_TRUE(p);
        // A file without points gives a set with zero particles and its attributes in place, not a
        // null result. Null is kept for files that could not be read.
        EXPECT_EQ(p->numParticles(), 0);
        expectAttribute(*p, 0, "position", VECTOR, 3);
    }
    {
        std::string err, out;
        // A repeated field name costs an error line but not the read. The attribute exists once,
        // and b must still get its own 6 and 12 rather than a neighbouring number, so the repeat's
        // values have to be stepped over in the data.
        Particles p = readCapturing(readPCD, fixture("pcd/duplicate-field.pcd"), false, err, out);
        ASSERT_TRUE(p);
        EXPECT_EQ(err, "Sprinx: addAttribute failed because attr 'a' already exists\n");
        ASSERT_EQ(p->numAttributes(), 3);
        EXPECT_EQ(componentFloat(*p, "a", 1, 0), 10.0f);
        EXPECT_EQ(componentFloat(*p, "b", 0, 0), 6.0f);
        EXPECT_EQ(componentFloat(*p, "b", 1, 0), 12.0f);
    }
}

TEST(PcdFormat, ValuesReadAsTheParsersTakeTheirWords)
{
    // Values of every form and spacing over several of the reader's blocks: the common ones are
    // read where they lie, the others word by word, to the same values (-0 stored as +0).
    std::mt19937 random(41);
    // The counts add up to seven values per point: x, y, z, three for v, and n. The arithmetic
    // with 7 below depends on this header, so both must change together.
    std::string text = "VERSION .7\nFIELDS x y z v n\nSIZE 4 4 4 4 4\nTYPE F F F F I\nCOUNT 1 1 1 3 1\n"
                       "WIDTH 16000\nPOINTS 16000\nDATA ascii\n";
    std::vector<uint32_t> expected;
    // One flat loop makes 7 * 16000 = 112000 words. The remainder of value by 7 is the column, and
    // column 6 is the integer n.
    for (int value = 0; value < 7 * 16000; ++value) {
        const bool integer = value % 7 == 6;
        const std::string word = integer ? numberwords::integerWord(random) : numberwords::floatWord(random);
        if (integer) {
            int64_t parsed;
            // The expected value comes from parsing the word on its own with the library's parser.
            // The test therefore checks that reading from the file agrees with that parser, not
            // that the parser itself is right.
            ASSERT_TRUE(parseInteger(word, parsed)) << word;
            expected.push_back(bitsOf(static_cast<int32_t>(parsed)));
        } else {
            float parsed;
            ASSERT_TRUE(parseFloat(word, parsed)) << word;
            // parsed == 0 holds for -0 as well, so both zeros are expected as all-zero bits. Other
            // values keep their exact bits.
            expected.push_back(parsed == 0 ? 0u : bitsOf(parsed));
        }
        // The integer is the last value of a point, so it ends the line. The other words are
        // followed by a random blank.
        text += word + (integer ? "\n" : numberwords::blank(random));
    }
    testutil::TempDir dir;
    const std::string path = dir.file("forms.pcd");
    testutil::writeFile(path, text);
    // 3 << 18 is 786432 bytes, a little over seven per value. The check keeps the text long enough
    // to cross the reader's block boundaries, so shorter words or fewer points would make it fail
    // instead of quietly weakening the test.
    ASSERT_GT(text.size(), size_t(3) << 18);
    Particles p = readQuietly(readPCD, path);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->numParticles(), 16000);
    // ASSERT is used in place of EXPECT so that one misplaced value stops the test at once and
    // does not report thousands of shifted values after it.
    for (int point = 0; point < 16000; ++point) {
        for (int c = 0; c < 3; ++c) {
            // The expected list is flat, seven entries per point. For point 2, position component
            // 1 is entry 15, v component 1 is entry 18, and n is entry 20.
            ASSERT_EQ(componentBits(*p, "position", point, c), expected[7 * point + c]) << point;
            ASSERT_EQ(componentBits(*p, "v", point, c), expected[7 * point + 3 + c]) << point;
        }
        ASSERT_EQ(componentBits(*p, "n", point, 0), expected[7 * point + 6]) << point;
    }
}

// Every value goes to the field at its place, whatever the order of x, y and z and the counts.
TEST(PcdFormat, ValuesGoToTheFieldAtTheirPlace)
{
    struct Attribute
    {
        const char* name;
        ParticleAttributeType type;
        int count;
        // The entries past count are zero-filled by the initializer and are not compared. INT
        // values are held here as floats too, so they must be small enough to be exact.
        float first[3]; // the first point's values
    };
    struct Case
    {
        const char* file;
        std::vector<Attribute> attributes;
        const char* err;
    };
    // The attributes are listed in the order the reader creates them, since the loop below
    // compares them by index. A position stands where the reader puts it, whatever the order of
    // its coordinates in the file.
    const Case cases[] = {
        {"coordinates-apart.pcd", {{"intensity", FLOAT, 1, {0.5f}}, {"position", VECTOR, 3, {1, 2, 3}}}, ""},
        {"coordinates-reversed.pcd", {{"position", VECTOR, 3, {1, 2, 3}}}, ""},
        {"count-two.pcd",
         {{"position", VECTOR, 3, {1, 2, 3}},
          {"uv", FLOAT, 2, {0.25f, 0.5f}},
          {"pair", INT, 2, {-7, 8}},
          {"w", FLOAT, 1, {9.5f}}},
         ""},
        // Without all three coordinates, or with one twice, x, y and z are fields like any other.
        {"no-z.pcd", {{"x", FLOAT, 1, {1}}, {"y", FLOAT, 1, {2}}}, ""},
        {"repeated-x.pcd",
         {{"x", FLOAT, 1, {1}}, {"y", FLOAT, 1, {2}}, {"z", FLOAT, 1, {3}}},
         "Sprinx: addAttribute failed because attr 'x' already exists\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string err, out;
        Particles p = readCapturing(readPCD, fixture(std::string("pcd/") + c.file), false, err, out);
        ASSERT_TRUE(p);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(out, "");
        // This must be an ASSERT: the loop below asks for attributes by index and would run past
        // the end if the reader made fewer.
        ASSERT_EQ(p->numAttributes(), static_cast<int>(c.attributes.size()));
        for (size_t a = 0; a < c.attributes.size(); ++a) {
            const Attribute& e = c.attributes[a];
            expectAttribute(*p, static_cast<int>(a), e.name, e.type, e.count);
            for (int component = 0; component < e.count; ++component) {
                const float value = e.first[component];
                // INT components are compared as integer bits after converting the table's float,
                // so -7.0f is expected as the int32_t -7.
                if (e.type == INT)
                    EXPECT_EQ(componentBits(*p, e.name, 0, component), bitsOf(static_cast<int32_t>(value))) << e.name;
                else
                    EXPECT_EQ(componentFloat(*p, e.name, 0, component), value) << e.name << " " << component;
            }
        }
    }
    // The second point of coordinates-apart.pcd: no value moves from one line to the next.
    Particles apart = readQuietly(readPCD, fixture("pcd/coordinates-apart.pcd"));
    ASSERT_TRUE(apart);
    EXPECT_EQ(componentFloat(*apart, "intensity", 1, 0), 0.75f);
    EXPECT_EQ(componentFloat(*apart, "position", 1, 0), 4.0f);
    EXPECT_EQ(componentFloat(*apart, "position", 1, 2), 6.0f);
}

// Binary data is not read as text: the reader refuses it at once, naming the kind (cut when long).
TEST(PcdFormat, OtherDataKindsAreRefusedAtOnce)
{
    testutil::TempDir dir;
    std::string longKind = testutil::readFile(fixture("pcd/binary-data.pcd"));
    // The 6 is the length of "binary", and the first occurrence in the fixture has to be the DATA
    // kind, since that is the one replaced. The kind becomes 100000 letters long.
    longKind.replace(longKind.find("binary"), 6, std::string(100000, 'b'));
    testutil::writeFile(dir.file("long-kind.pcd"), longKind);
    // The second string is the kind as the message must print it. For the long one that is its
    // first 64 letters, so the error line stays short however long the word in the file is.
    const std::pair<std::string, std::string> cases[] = {
        {fixture("pcd/binary-data.pcd"), "binary"},
        {fixture("pcd/binary-compressed-data.pcd"), "binary_compressed"},
        {dir.file("long-kind.pcd"), std::string(64, 'b')},
    };
    for (const auto& c : cases) {
        std::string err, out;
        EXPECT_FALSE(readCapturing(readPCD, c.first, false, err, out)) << c.first;
        EXPECT_EQ(err,
                  "Sprinx: Unsupported DATA kind '" + c.second + "' in file " + c.first + " (only ascii is read)\n");
        EXPECT_EQ(out, "");
        // The header itself is sound: its count is given.
        Particles headers = readQuietly(readPCD, c.first, true);
        ASSERT_TRUE(headers) << c.first;
        EXPECT_EQ(headers->numParticles(), 2);
    }
}

// BadFiles refuses both of these cut files in a full read, while a headers-only read accepts them.
// The count is 5 when the cut comes after the POINTS line, and stays 0 when the cut comes before
// it. No attributes are created in either case.
TEST(PcdFormat, HeadersOnlyGiveTheCountAlone)
{
    const std::pair<const char*, int> cases[] = {{"cut-after-points.pcd", 5}, {"cut-before-points.pcd", 0}};
    for (const auto& c : cases) {
        Particles p = readQuietly(readPCD, fixture(std::string("pcd/") + c.first), true);
        ASSERT_TRUE(p) << c.first;
        EXPECT_EQ(p->numParticles(), c.second) << c.first;
        EXPECT_EQ(p->numAttributes(), 0) << c.first;
    }
}

// A header without fields leaves nothing to read per point.
TEST(PcdFormat, NoValueFieldsGiveTheCountAtOnce)
{
    testutil::TempDir dir;
    const std::string path = dir.path() + "/empty-fields.pcd";
    // The text stops after "POINTS " so that each use below can append its own count. WIDTH stays
    // 1 while POINTS says 50, which shows that the particle count is taken from POINTS.
    const std::string header = "VERSION .7\nFIELDS\nSIZE\nTYPE\nCOUNT\nWIDTH 1\nPOINTS ";
    testutil::writeFile(path, header + "50\nDATA ascii\n");
    Particles p = readQuietly(readPCD, path);
    ASSERT_TRUE(p);
    // The whole file is 63 bytes long, so 50 points stay within the limit on the particle count
    // that the second half of this test checks.
    EXPECT_EQ(p->numParticles(), 50);
    EXPECT_EQ(p->numAttributes(), 0);
    // Points that take no bytes still cannot outnumber the file's bytes.
    testutil::writeFile(path, header + "2147483647\nDATA ascii\n");
    // The limit has to hold in a headers-only read too, because the count is what such a read
    // hands to its caller.
    for (bool headersOnly : {false, true}) {
        std::string err;
        EXPECT_FALSE(readCapturing(readPCD, path, headersOnly, err));
        EXPECT_EQ(err, "Sprinx: particle count 2147483647 is more than file " + path + " can hold\n");
    }
}

TEST(PcdFormat, BadFiles)
{
    struct Case
    {
        const char* file;
        // A start is enough because the messages go on with the file's path, which depends on
        // where the fixtures are. Null demands that nothing at all is written as an error.
        const char* err; // start of the one error line; null: none
        const char* out; // the whole standard output
        // False leaves out the headers-only read. For the two cut files and binary-data.pcd that
        // read succeeds, as the tests above show, because their faults lie beyond what it needs.
        bool headersOnlyToo;
    };
    // The refusals fall into two groups: those with a null err fail silently or with a short note
    // on standard output, and the others fail with an error line and an empty standard output.
    const Case cases[] = {
        {"version-0.05.pcd", nullptr, "", true},
        {"no-version.pcd", nullptr, "", true},
        {"no-fields.pcd", nullptr, "no FIELDS\n", true},
        {"missing-type.pcd", nullptr, "missing TYPE\n", true},
        {"bad-size.pcd", nullptr, "missing TYPE\n", true},
        {"cut-before-points.pcd", nullptr, "", false},
        {"cut-after-points.pcd", nullptr, "", false},
        {"truncated-values.pcd", "Sprinx: Unexpected end of file ", "", false},
        {"not-a-number.pcd", "Sprinx: Not a number '5,5' in file ", "", false},
        {"int-out-of-range.pcd", "Sprinx: Not an integer '3000000000' in file ", "", false},
        {"int-not-integer.pcd", "Sprinx: Not an integer '2.5' in file ", "", false},
        {"binary-data.pcd", "Sprinx: Unsupported DATA kind 'binary' in file ", "", false},
        {"count-not-a-number.pcd", "Sprinx: COUNT 'many' of field 'r' in file ", "", false},
        {"negative-count.pcd", "Sprinx: Negative particle count -4 in file ", "", true},
        {"huge-count.pcd", "Sprinx: particle count 2000000000 is more than file ", "", false},
        {"count-past-int.pcd", "Sprinx: particle count 4294967295 is more than file ", "", true},
        {"missing.pcd", "Sprinx: Can't open particle data file: ", "", true},
    };
    for (const Case& c : cases) {
        for (bool headersOnly : {false, true}) {
            if (headersOnly && !c.headersOnlyToo) continue;
            const std::string context = std::string(c.file) + (headersOnly ? " (headers)" : "");
            std::string err, out;
            Particles p = readCapturing(readPCD, fixture(std::string("pcd/") + c.file), headersOnly, err, out);
            EXPECT_FALSE(p) << context;
            EXPECT_EQ(out, c.out) << context;
            // A silent refusal ends here, since there is no message to match. Its standard output
            // has already been compared above.
            if (!c.err) {
                EXPECT_EQ(err, "") << context;
                continue;
            }
            // rfind with position 0 can match only at the very start, so a result of 0 means that
            // err begins with the expected text. The comparison does not search the rest of the
            // string.
            EXPECT_EQ(err.rfind(c.err, 0), 0u) << context << ": " << err;
            expectFailureLines(err, context);
        }
    }
}

// Attributes that cannot be written cost one error line each, but the write still succeeds with
// the position and the label. The skipped ones must leave no trace in the header or in the data
// columns.
TEST(PcdFormat, WriterSkipsWhatItsHeaderCannotDescribe)
{
    Particles particles(create());
    // Names matter as well as types and counts: FIELDS is a list separated by blanks, so "two
    // words" would read as two fields, and "SIZE" is itself a header keyword.
    fillPositionAndLabel(*particles, {{"nothing", NONE, 1},
                                      {"triple", FLOAT, 3},
                                      {"pair", VECTOR, 2},
                                      {"normal", FLOAT, 2},
                                      {"ints", INT, 2},
                                      {"two words", FLOAT, 1},
                                      {"SIZE", FLOAT, 1}});
    testutil::TempDir dir;
    const std::string path = dir.file("odd.pcd");
    std::string err;
    ASSERT_TRUE(writeCapturing(writePCD, path, *particles, false, err));
    std::string expected;
    // Each fragment closes the quote that the text in the loop opens, so the first one gives
    // "attribute 'nothing' (NONE 1); not written to". The order is that of the attributes above,
    // because the whole error text is compared at once.
    for (const char* skipped : {"nothing' (NONE 1", "triple' (FLOAT 3", "pair' (VECTOR 2", "normal' (FLOAT 2",
                                "ints' (INT 2", "two words' (FLOAT 1", "SIZE' (FLOAT 1"})
        expected += std::string("Sprinx: pcd cannot hold attribute '") + skipped + "); not written to " + path + "\n";
    EXPECT_EQ(err, expected);
    // The comparison covers the complete file, including the blank after the last value of each
    // data line.
    EXPECT_EQ(testutil::readFile(path), "# .PCD v.7 - Point Cloud Data file format\nVERSION .7\nFIELDS  x y z label\n"
                                        "SIZE  4 4 4 4\nTYPE  F F F I\nCOUNT  1 1 1 1\nWIDTH 2\nPOINTS 2\n"
                                        "DATA ascii\n1 2 3 0 \n2 2 3 1 \n");
}

// The point cloud library's converter reads what the writer makes: same fields, same numbers.
TEST(PcdFormat, WrittenFilesReadByThePointCloudLibrary)
{
    const std::string tool = "pcl_convert_pcd_ascii_binary";
    // command -v returns nonzero when the shell cannot find the tool. GTEST_SKIP then leaves the
    // test, so machines without the converter report a skip and not a failure.
    if (testutil::run("command -v " + tool + " >/dev/null 2>&1") != 0) GTEST_SKIP() << tool << " not installed";
    testutil::TempDir dir;
    Particles particles(create());
    fillBasic(*particles);
    const ParticleAttribute normal = particles->addAttribute("normal", VECTOR, 3);
    // The normals are multiples of one half, from -1 (p = 0, c = 2) to 1.5 (p = 3, c = 0). They
    // survive decimal text exactly and are compared below without throughText.
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 3; ++c) particles->mutableValuesOf<float>(normal, p)[c] = 0.5f * static_cast<float>(p - c);
    const std::string ours = dir.file("ours.pcd");
    const std::string theirs = dir.file("theirs.pcd");
    ASSERT_TRUE(writePCD(ours.c_str(), *particles, false));
    // The last argument, 0, asks the converter for ascii output, which the line parser below
    // needs. The quotes keep each path a single shell argument.
    ASSERT_EQ(testutil::run(tool + " '" + ours + "' '" + theirs + "' 0 >/dev/null 2>&1"), 0);

    // Their header names the same fields; their data lines hold the same numbers.
    std::istringstream lines(testutil::readFile(theirs));
    std::string line;
    std::vector<std::vector<double>> rows;
    bool data = false;
    while (std::getline(lines, line)) {
        if (data) {
            std::istringstream words(line);
            words.imbue(std::locale::classic());
            // Doubles hold any 32-bit integer exactly, so the id column can share a row with the
            // float columns without being rounded.
            std::vector<double> row;
            std::string word;
            while (words >> word) row.push_back(std::strtod(word.c_str(), nullptr));
            rows.push_back(row);
        } else if (line.rfind("FIELDS ", 0) == 0) {
            EXPECT_EQ(line, "FIELDS x y z velocity id radius normal_x normal_y normal_z");
        } else if (line.rfind("COUNT ", 0) == 0) {
            // The two vectors are laid out differently: velocity is one field with a count of
            // three, while the normal is three fields with a count of one.
            EXPECT_EQ(line, "COUNT 1 1 1 3 1 1 1 1 1");
        } else if (line.rfind("POINTS ", 0) == 0) {
            EXPECT_EQ(line, "POINTS 4");
        }
        // The flag is set after the line has been handled, so the DATA line itself is not taken
        // for a row of numbers. Once set, it stays set.
        data = data || line == "DATA ascii";
    }
    ASSERT_EQ(rows.size(), 4u);
    for (int p = 0; p < 4; ++p) {
        // Eleven columns: position in 0 to 2, velocity in 3 to 5, id in 6, radius in 7 and normals
        // in 8 to 10. The indices below rely on this order.
        ASSERT_EQ(rows[p].size(), 11u) << p;
        for (int c = 0; c < 3; ++c) {
            // The row's double is narrowed to float first, since the decimal text read as a double
            // generally differs from the nearest float.
            EXPECT_EQ(static_cast<float>(rows[p][c]), throughText(basicPosition[p][c])) << p;
            EXPECT_EQ(static_cast<float>(rows[p][3 + c]), throughText(basicVelocity[p][c])) << p;
            EXPECT_EQ(static_cast<float>(rows[p][8 + c]), 0.5f * static_cast<float>(p - c)) << p;
        }
        EXPECT_EQ(rows[p][6], static_cast<double>(basicId[p])) << p;
        EXPECT_EQ(static_cast<float>(rows[p][7]), throughText(basicRadius[p])) << p;
    }

    // A set without particles is a valid, empty cloud for them too.
    Particles empty(create());
    empty->addAttribute("position", VECTOR, 3);
    ASSERT_TRUE(writePCD(ours.c_str(), *empty, false));
    EXPECT_EQ(testutil::run(tool + " '" + ours + "' '" + theirs + "' 0 >/dev/null 2>&1"), 0);
    EXPECT_NE(testutil::readFile(theirs).find("\nPOINTS 0\n"), std::string::npos);
}

// The point cloud library takes the layouts by place and count too: what it writes of them reads
// to the same values, and its binary forms are refused by name.
TEST(PcdFormat, LayoutsAsThePointCloudLibraryWritesThem)
{
    const std::string tool = "pcl_convert_pcd_ascii_binary";
    if (testutil::run("command -v " + tool + " >/dev/null 2>&1") != 0) GTEST_SKIP() << tool << " not installed";
    testutil::TempDir dir;
    for (const char* name : {"coordinates-apart.pcd", "coordinates-reversed.pcd", "count-two.pcd", "no-z.pcd"}) {
        SCOPED_TRACE(name);
        const std::string ours = fixture(std::string("pcd/") + name);
        // This one path is written three times per layout: first as ascii, then in the two binary
        // forms. The ascii comparison must be finished before the binary runs replace the file.
        const std::string theirs = dir.file("theirs.pcd");
        ASSERT_EQ(testutil::run(tool + " '" + ours + "' '" + theirs + "' 0 >/dev/null 2>&1"), 0);
        // Both files go through the same reader, so this shows that the two texts mean the same to
        // it. The values themselves are checked against fixed numbers in
        // ValuesGoToTheFieldAtTheirPlace.
        Particles expected = readQuietly(readPCD, ours);
        Particles got = readQuietly(readPCD, theirs);
        ASSERT_TRUE(expected);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->numParticles(), expected->numParticles());
        ASSERT_EQ(got->numAttributes(), expected->numAttributes());
        for (int a = 0; a < expected->numAttributes(); ++a) {
            ParticleAttribute attribute;
            ASSERT_TRUE(expected->attributeInfo(a, attribute));
            // Name, type and count must agree before the values are compared, because the loops
            // below use the expected count to index both sets.
            expectAttribute(*got, a, attribute.name, attribute.type, attribute.count);
            for (int p = 0; p < expected->numParticles(); ++p)
                for (int c = 0; c < attribute.count; ++c)
                    EXPECT_EQ(componentBits(*got, attribute.name.c_str(), p, c),
                              componentBits(*expected, attribute.name.c_str(), p, c))
                        << attribute.name << " " << p << " " << c;
        }
        // The first string is the converter's mode argument, and the second is the DATA kind that
        // the reader must name when it refuses the result.
        const std::pair<const char*, const char*> binaries[] = {{"1", "binary"}, {"2", "binary_compressed"}};
        for (const auto& binary : binaries) {
            ASSERT_EQ(testutil::run(tool + " '" + ours + "' '" + theirs + "' " + binary.first + " >/dev/null 2>&1"), 0);
            std::string err, out;
            EXPECT_FALSE(readCapturing(readPCD, theirs, false, err, out));
            EXPECT_EQ(err, std::string("Sprinx: Unsupported DATA kind '") + binary.second + "' in file " + theirs +
                               " (only ascii is read)\n");
        }
    }
}

} // namespace
