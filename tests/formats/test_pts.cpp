// The pts and xyz readers: one line reader, two layouts.
#include "GoldenSets.h"
#include "MayaFormatsTestUtil.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <climits>
#include <locale>

using namespace Sprinx;
using namespace mayatest;
using testutil::fixture;

namespace {

// A stream using this locale takes the comma as decimal sign and would stop reading 1.5 after the
// 1. Made global for one test, it shows up a reader whose number parsing follows the global
// locale.
struct CommaDecimal : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};

// The layouts besides pts/three.pts and xyz/six-columns.xyz (test_conformance.cpp).
TEST(PtsFormat, ColumnLayouts)
{
    {
        Particles p = readQuietly(readPTS, fixture("pts/eight-columns.pts"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 2);
        ASSERT_EQ(p->numAttributes(), 5);
        expectAttribute(*p, 2, "remission", FLOAT, 1);
        expectAttribute(*p, 3, "quality", INT, 1);
        expectAttribute(*p, 4, "pointColor", VECTOR, 3);
        // Expected positions are turned from the file's axes: the words x y z are stored as (x, z,
        // -y), so a line starting -1 -2 -3 is expected as (-1, -3, 2).
        expectPosition(*p, 1, -1, -3, 2);
        EXPECT_EQ(componentFloat(*p, "remission", 1, 0), 0.25f);
        // Quality is stored as INT, so its bits are compared with those of an int32_t; taken as a
        // float they would be a different number.
        EXPECT_EQ(componentBits(*p, "quality", 0, 0), bitsOf(int32_t(2)));
        EXPECT_EQ(componentBits(*p, "quality", 1, 0), bitsOf(int32_t(-2)));
        EXPECT_EQ(componentFloat(*p, "pointColor", 0, 0), 1.0f);
        // Colour channels run from 0 to 255 in the file and are divided by 255, so 51 becomes 0.2.
        EXPECT_EQ(componentFloat(*p, "pointColor", 0, 2), 51.0f / 255.0f);
        EXPECT_EQ(componentFloat(*p, "pointColor", 1, 2), 102.0f / 255.0f);
    }
    {
        Particles p = readQuietly(readPTS, fixture("pts/four-columns.pts"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numAttributes(), 3);
        expectAttribute(*p, 2, "remission", FLOAT, 1);
        EXPECT_EQ(componentFloat(*p, "remission", 0, 0), 0.5f);
    }
    {
        Particles p = readQuietly(readPTS, fixture("pts/seven-columns.pts"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numAttributes(), 4);
        // Without a quality column the colour moves up from index 4 to index 3: an attribute's
        // index depends on the column count, its name does not.
        expectAttribute(*p, 3, "pointColor", VECTOR, 3);
        EXPECT_EQ(componentFloat(*p, "pointColor", 0, 2), 51.0f / 255.0f);
    }
    {
        Particles p = readQuietly(readXYZ, fixture("xyz/four-columns.xyz"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 2);
        // The xyz reader calls the fourth column intensity where the pts reader calls it
        // remission.
        expectAttribute(*p, 2, "intensity", FLOAT, 1);
        EXPECT_EQ(componentFloat(*p, "intensity", 1, 0), 0.75f);
    }
    {
        Particles p = readQuietly(readXYZ, fixture("xyz/seven-columns.xyz"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numAttributes(), 4);
        expectAttribute(*p, 2, "intensity", FLOAT, 1);
        expectAttribute(*p, 3, "pointColor", VECTOR, 3);
    }
    {
        Particles p = readQuietly(readXYZ, fixture("xyz/tabs.xyz"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 2);
        expectPosition(*p, 1, 4, 6, -5);
    }
    {
        // The lines read for the layout end the file: the point is still read.
        Particles p = readQuietly(readXYZ, fixture("xyz/one-line.xyz"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 1);
        expectPosition(*p, 0, 1, 3, -2);
    }
}

TEST(PtsFormat, LinesOfOtherLengthsAreSkippedWithoutAnId)
{
    Particles p = readQuietly(readPTS, fixture("pts/mismatched-lines.pts"));
    ASSERT_TRUE(p);
    // Skipped lines use up no number: the kept points, from lines starting 1 2 3, 4 5 6 and 7 8 9,
    // stand next to each other with no gap for what lay between.
    ASSERT_EQ(p->numParticles(), 3);
    expectIds(*p);
    expectPosition(*p, 0, 1, 3, -2);
    expectPosition(*p, 1, 4, 6, -5);
    expectPosition(*p, 2, 7, 9, -8);
}

TEST(PtsFormat, WordsCountFromTheirLeadingNumberWhateverTheGlobalLocale)
{
    // The call hands back the previous global locale, which is kept for restoring. The new locale
    // owns the facet and deletes it once no locale uses it any more.
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    Particles p = readQuietly(readPTS, fixture("pts/odd-words.pts"));
    // Restored before the first ASSERT, because a failing ASSERT leaves the function at once and
    // later tests would then run with the comma locale.
    std::locale::global(saved);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->numParticles(), 3);
    expectPosition(*p, 0, 1, -30, -2);
    // Overflow ends at the largest finite float and not at infinity, as with stream extraction.
    // The last component is the negated y, so the y word itself came out as +FLT_MAX and the z
    // word as -FLT_MAX.
    expectPosition(*p, 1, 0, -FLT_MAX, -FLT_MAX);
    expectPosition(*p, 2, 0, 5, -4);

    Particles q = readQuietly(readPTS, fixture("pts/quality-range.pts"));
    ASSERT_TRUE(q);
    // Reaching the exact limits shows that quality does not pass through a float, where 2147483647
    // would round up to 2147483648.
    EXPECT_EQ(componentBits(*q, "quality", 0, 0), bitsOf(int32_t(INT32_MAX)));
    EXPECT_EQ(componentBits(*q, "quality", 1, 0), bitsOf(int32_t(INT32_MIN)));
}

// Words of every length and form, at every place in a line and past the reader's blocks of
// points: each is the float nearest to its decimal, as the stream takes it.
TEST(PtsFormat, WordsOfEveryFormGiveTheirNearestFloat)
{
    testutil::TempDir dir;
    const std::string path = dir.file("words.xyz");
    std::mt19937 random(5);
    // Several of these sit at the edges of float: 16777217 is 2^24 + 1 and has to round to
    // 16777216, while 3.4028235e38 and 1.17549435e-38 are the largest float and the smallest
    // normal one.
    const char* const fixed[] = {"0",        "-0",       "7.",         ".5",           "-.25",           "007.50",
                                 "1e3",      "-2.5E-3",  "123456789",  "1234567890",   "16777217",       "12345678.9",
                                 "0.000001", "99999999", "-0.1234567", "3.4028235e38", "1.17549435e-38", "42.000000"};
    std::vector<std::string> words;
    for (const char* word : fixed) words.push_back(word);
    char text[64];
    for (int i = 0; i < 3 * 9000; ++i) {
        // A whole number below 1000000 is scaled by a power of two from 2^-30 to 2^9, which
        // spreads the magnitudes from about 1e-9 to about 5e8, with 0 possible too.
        const double magnitude =
            std::ldexp(static_cast<double>(random() % 1000000), static_cast<int>(random() % 40) - 30);
        const double value = random() % 2 ? -magnitude : magnitude;
        switch (random() % 4) {
        case 0: std::snprintf(text, sizeof text, "%g", value); break;
        case 1: std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 9), value); break;
        case 2: std::snprintf(text, sizeof text, "%.9g", value); break;
        default: std::snprintf(text, sizeof text, "%.*e", static_cast<int>(random() % 8), value); break;
        }
        words.push_back(text);
    }
    while (words.size() % 3) words.push_back("1");
    {
        // The inner block closes the file, and so flushes it, before it is read. Binary mode keeps
        // both kinds of line end as written on any platform.
        std::ofstream out(path, std::ios::binary);
        for (size_t w = 0; w < words.size(); w += 3)
            out << words[w] << (w % 2 ? "\t" : " ") << words[w + 1] << "  " << words[w + 2] << (w % 7 ? "\n" : " \r\n");
    }
    Particles p(readXYZ(path.c_str(), false));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->numParticles(), static_cast<int>(words.size() / 3));
    for (int point = 0; point < p->numParticles(); ++point) {
        // The reference value comes from strtof on the same word. y is negated after rounding: the
        // first point has -0 there, so +0 is expected, which only a comparison of bits can tell.
        const float x = std::strtof(words[3 * point].c_str(), nullptr);
        const float y = std::strtof(words[3 * point + 1].c_str(), nullptr);
        const float z = std::strtof(words[3 * point + 2].c_str(), nullptr);
        EXPECT_EQ(componentBits(*p, "position", point, 0), bitsOf(x)) << words[3 * point];
        EXPECT_EQ(componentBits(*p, "position", point, 1), bitsOf(z)) << words[3 * point + 2];
        EXPECT_EQ(componentBits(*p, "position", point, 2), bitsOf(-y)) << words[3 * point + 1];
    }
    expectIds(*p);
}

// Lines of every length the reader takes, their words in any white space: short lines and long
// ones give the same values, lines of other word counts are passed over wherever they fall, and
// one byte more than the longest line fails the read.
TEST(PtsFormat, LinesOfEveryLengthGiveTheirWords)
{
    testutil::TempDir dir;
    const char* const words[] = {"1.5",      "-0.25", "7",       "-0",     "12345678", "16777217", "-1234.5678",
                                 "0.000123", ".5",    "-7.",     "1.5e3",  "+2",       "3x",       "-",
                                 "1.2.3",    "99.99", "0.00001", "123e-2", "--1",      "8",        "4.25"};
    const char* const blanks[] = {" ", "\t", "  ", " \t ", "\v", "\f", "\r", "   "};
    std::mt19937 random(11);
    std::string text = "0 0 0 0\n"; // the column count is taken at spaces and tabs only
    std::vector<std::vector<std::string>> points = {{"0", "0", "0", "0"}};
    // Seven bytes is the shortest line of four words: four characters and three blanks. The
    // longest accepted is 1023, where a carriage return counts towards the length and the newline
    // does not.
    for (size_t length = 7; length <= 1023; ++length) {
        // Lines of three and five words are mixed in among the good ones. They join the text but
        // not the expected points, so a line wrongly kept would shift the values after it.
        for (int wordCount : {4, 3, 5}) {
            std::vector<std::string> line;
            std::string built = random() % 2 ? " " : "";
            for (int w = 0; w < wordCount; ++w) {
                line.push_back(words[random() % (sizeof words / sizeof words[0])]);
                built += line.back() + (w + 1 < wordCount ? blanks[random() % 8] : "");
            }
            const bool crlf = random() % 3 == 0;
            const size_t body = length - crlf;
            // At small lengths the chosen words may not fit. Such a line is dropped, since the
            // subtraction below is unsigned and would wrap around to a huge padding.
            if (built.size() > body) continue;
            built += std::string(body - built.size(), random() % 2 ? ' ' : '\t');
            text += built + (crlf ? "\r\n" : "\n");
            if (wordCount == 4) points.push_back(line);
        }
    }
    const std::string last = "1 2 3 4"; // the last line, without a break
    text += last;
    points.push_back({"1", "2", "3", "4"});
    const std::string path = dir.file("lengths.xyz");
    testutil::writeFile(path, text);
    std::string err, out;
    Particles p = readCapturing(readXYZ, path, false, err, out);
    ASSERT_TRUE(p);
    EXPECT_EQ(err, "");
    ASSERT_EQ(p->numParticles(), static_cast<int>(points.size()));
    expectIds(*p);
    for (int point = 0; point < p->numParticles(); ++point) {
        float v[4];
        for (int c = 0; c < 4; ++c) {
            // Each word gets a new stream, so that a failure on one, such as a lone minus, does
            // not block the next. Only the leading number counts: 3x gives 3 and 1.2.3 gives 1.2.
            std::istringstream word(points[point][c]);
            word.imbue(std::locale::classic());
            word >> v[c]; // 0 for a word that does not begin with a number
        }
        SCOPED_TRACE(points[point][0] + " " + points[point][1] + " " + points[point][2] + " " + points[point][3]);
        ASSERT_EQ(componentBits(*p, "position", point, 0), bitsOf(v[0]));
        ASSERT_EQ(componentBits(*p, "position", point, 1), bitsOf(v[2]));
        ASSERT_EQ(componentBits(*p, "position", point, 2), bitsOf(-v[1]));
        ASSERT_EQ(componentBits(*p, "intensity", point, 0), bitsOf(v[3]));
    }

    const std::string longer = dir.file("longer.xyz");
    // Swaps the last line for one of 7 + 1017 = 1024 bytes, one over the limit. The good lines
    // before it do not save the read: the result is null, not the points so far.
    testutil::writeFile(longer, text.substr(0, text.size() - last.size()) + "1 2 3 4" + std::string(1017, ' ') + "\n");
    EXPECT_FALSE(readCapturing(readXYZ, longer, false, err, out));
    EXPECT_EQ(err, "Sprinx: Word or line longer than 1023 bytes in file " + longer + "\n");
}

TEST(PtsFormat, HeadersOnlyGiveTheLayoutWithoutPoints)
{
    // The attributes depend on the column count, so even a read of the headers alone has to look
    // at the lines of data; it just keeps no points.
    Particles p = readQuietly(readPTS, fixture("pts/eight-columns.pts"), true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->numParticles(), 0);
    ASSERT_EQ(p->numAttributes(), 5);
    expectAttribute(*p, 0, "id", INT, 1);
    expectAttribute(*p, 4, "pointColor", VECTOR, 3);
    Particles x = readQuietly(readXYZ, fixture("xyz/four-columns.xyz"), true);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->numParticles(), 0);
    EXPECT_EQ(x->numAttributes(), 3);
}

TEST(PtsFormat, RefusedFilesGiveNullWithoutAMessage)
{
    const std::pair<ReaderFunction, const char*> cases[] = {
        {readPTS, "pts/five-columns.pts"}, {readPTS, "pts/nine-columns.pts"},  {readPTS, "pts/commas.pts"},
        {readPTS, "pts/count-only.pts"},   {readXYZ, "xyz/eight-columns.xyz"},
    };
    for (const auto& c : cases) {
        // Null is the only sign of an unsupported layout, and asking for headers alone must not
        // turn it into an empty container.
        for (bool headersOnly : {false, true}) {
            std::string err, out;
            EXPECT_FALSE(readCapturing(c.first, fixture(c.second), headersOnly, err, out)) << c.second;
            EXPECT_EQ(err, "") << c.second;
            EXPECT_EQ(out, "") << c.second;
        }
    }
}

// Every value of a and b, bit for bit, and the same attribute list.
void expectSameParticles(const ParticlesData& a, const ParticlesData& b, const std::string& context)
{
    SCOPED_TRACE(context);
    // The counts are asserted first because the loops run by those of a while reading b as well. A
    // failing ASSERT leaves only this function, so the caller goes on to its next case.
    ASSERT_EQ(a.numParticles(), b.numParticles());
    ASSERT_EQ(a.numAttributes(), b.numAttributes());
    for (int i = 0; i < a.numAttributes(); ++i) {
        ParticleAttribute attribute;
        ASSERT_TRUE(a.attributeInfo(i, attribute));
        expectAttribute(b, i, attribute.name, attribute.type, attribute.count);
        const char* name = attribute.name.c_str();
        for (int p = 0; p < a.numParticles(); ++p)
            for (int c = 0; c < attribute.count; ++c)
                ASSERT_EQ(componentBits(a, name, p, c), componentBits(b, name, p, c)) << name << " " << p << " " << c;
    }
}

TEST(PtsFormat, CompressedFilesReadLikePlainOnes)
{
    // Compressed by an outside gzip, every layout, and a file of many blocks, gives what the plain file gives.
    testutil::TempDir dir;
    // About 1.3 MB of text: a count line, then 40000 lines of eight words. Point 3, for instance,
    // is written as 3 3.5 -3 0.25 3 255 0 51.
    std::string many = "40000\n";
    for (int p = 0; p < 40000; ++p)
        many += std::to_string(p) + " " + std::to_string(p % 7) + ".5 -" + std::to_string(p) + " 0.25 3 255 0 51\n";
    testutil::writeFile(dir.file("many.pts"), many);
    const std::pair<ReaderFunction, std::string> cases[] = {
        {readPTS, fixture("pts/eight-columns.pts")}, {readPTS, fixture("pts/mismatched-lines.pts")},
        {readPTS, fixture("pts/crlf.pts")},          {readPTS, fixture("pts/count-ignored.pts")},
        {readXYZ, fixture("xyz/one-line.xyz")},      {readXYZ, fixture("xyz/seven-columns.xyz")},
        {readXYZ, fixture("xyz/tabs.xyz")},          {readPTS, dir.file("many.pts")},
    };
    for (const auto& c : cases) {
        // The name has no ending to go by, so the readers must recognise the compression from the
        // content.
        const std::string packed = dir.file("packed");
        ASSERT_EQ(testutil::run("gzip -c '" + c.second + "' > '" + packed + "'"), 0) << c.second;
        for (bool headersOnly : {false, true}) {
            const std::string context = c.second + (headersOnly ? " (headers)" : "");
            std::string err, out;
            Particles plain = readCapturing(c.first, c.second, headersOnly, err, out);
            ASSERT_TRUE(plain) << context;
            Particles compressed = readCapturing(c.first, packed, headersOnly, err, out);
            ASSERT_TRUE(compressed) << context;
            EXPECT_EQ(err, "") << context;
            EXPECT_EQ(out, "") << context;
            expectSameParticles(*plain, *compressed, context);
        }
    }

    // The compressed layouts that are refused are refused the same way.
    const std::pair<ReaderFunction, const char*> refused[] = {{readPTS, "pts/five-columns.pts"},
                                                              {readXYZ, "xyz/eight-columns.xyz"}};
    for (const auto& c : refused) {
        const std::string packed = dir.file("refused");
        ASSERT_EQ(testutil::run("gzip -c '" + fixture(c.second) + "' > '" + packed + "'"), 0);
        std::string err, out;
        EXPECT_FALSE(readCapturing(c.first, packed, false, err, out)) << c.second;
        EXPECT_EQ(err, "") << c.second;
    }
}

TEST(PtsFormat, FailuresSayWhy)
{
    const std::pair<ReaderFunction, std::string> cases[] = {
        {readPTS, fixture("pts/long-line.pts")},
        {readPTS, fixture("pts/missing.pts")},
        {readXYZ, fixture("xyz/missing.xyz")},
    };
    // Messages belong to cases by index, so both arrays and the loop's limit of 3 must change
    // together. Unlike a refused layout, these failures are reported, with the path.
    const char* messages[] = {"Sprinx: Word or line longer than 1023 bytes in file ",
                              "Sprinx: Can't open particle data file: ", "Sprinx: Can't open particle data file: "};
    for (size_t i = 0; i < 3; ++i) {
        std::string err, out;
        EXPECT_FALSE(readCapturing(cases[i].first, cases[i].second, false, err, out)) << cases[i].second;
        EXPECT_EQ(err, messages[i] + cases[i].second + "\n");
        EXPECT_EQ(out, "");
    }
}

TEST(PtsFormat, ThroughDispatchAndEveryTruncation)
{
    testutil::TempDir dir;
    const std::string bytes = testutil::readFile(fixture("pts/eight-columns.pts"));
    // The same bytes are stored under both names, so the ending alone decides which reader the
    // dispatch picks.
    for (const char* name : {"cloud.pts", "cloud.xyz"}) {
        const std::string path = dir.file(name);
        testutil::writeFile(path, bytes);
        Particles p(read(path.c_str()));
        Particles h(readHeaders(path.c_str()));
        if (std::string(name) == "cloud.pts") {
            ASSERT_TRUE(p);
            EXPECT_EQ(p->numParticles(), 2);
            ASSERT_TRUE(h);
            EXPECT_EQ(h->numAttributes(), 5);
        } else {
            EXPECT_FALSE(p); // eight columns are pts only
            EXPECT_FALSE(h);
        }
        // Every cut gives a container or null, quietly.
        for (size_t length = 0; length < bytes.size(); ++length) {
            testutil::writeFile(path, bytes.substr(0, length));
            std::string err, out;
            // A cut can shorten the line that sets the layout, so null, other attributes or fewer
            // points are all acceptable, but more than two points are not. For cuts of 0 and 1
            // byte the messages are left unchecked.
            Particles cut = readCapturing(std::string(name) == "cloud.pts" ? readPTS : readXYZ, path, false, err, out);
            if (length >= 2) { EXPECT_EQ(err, "") << name << " cut at " << length; }
            if (cut) { EXPECT_LE(cut->numParticles(), 2); }
        }
    }
}

} // namespace
