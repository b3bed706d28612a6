/*
 * Checks how bgeo files are read and written: the attributes and values that come back, the size
 * and bytes of what is written, and the text reported when something is refused. Reading tests
 * start from fixtures, through readQuietly where no message matters or readCapturing where the
 * error text is compared. Tests that write files do so in a TempDir, then look at the raw bytes,
 * read the file back, or both. The raw bytes matter because a reader and a writer that agree on a
 * wrong layout would still pass a round trip.
 */
#include "Houdini.h"
#include "HoudiniTestUtil.h"

#include <sstream>

using namespace Sprinx;
using namespace houdinitest;
using testutil::fixture;

namespace {

// EdgeFiles reads the same fixture in full and gets a message about the repeated string. With
// headers only, the attribute's type and count must still arrive.
TEST(BgeoFormat, HeadersOnlyOfARepeatedStringSaysNothing)
{
    Particles p = readQuietly(readBGEO, fixture("bgeo/duplicate-string.bgeo"), true);
    ASSERT_TRUE(p);
    expectAttribute(*p, 1, "tag", INDEXEDSTR, 1);
}

TEST(BgeoFormat, EdgeFiles)
{
    {
        // Without points there are no values to compare, but the attribute definitions must
        // survive. Position counts as attribute 0, hence three in all.
        Particles p = readQuietly(readBGEO, fixture("bgeo/zero-points.bgeo"));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->numParticles(), 0);
        ASSERT_EQ(p->numAttributes(), 3);
        expectAttribute(*p, 1, "v", VECTOR, 3);
        expectAttribute(*p, 2, "state", INDEXEDSTR, 1);
    }
    {
        // The file's own "position" is refused; its words are skipped and the next attribute reads right.
        std::string err;
        Particles p = readCapturing(readBGEO, fixture("bgeo/own-position.bgeo"), false, err);
        ASSERT_TRUE(p);
        EXPECT_EQ(err, "Sprinx: addAttribute failed because attr 'position' already exists\n");
        ASSERT_EQ(p->numAttributes(), 2);
        EXPECT_EQ(componentFloat(*p, "position", 1, 0), 2.0f);
        EXPECT_EQ(componentFloat(*p, "position", 1, 2), 3.0f);
        // Mass comes after the refused attribute, so 5 and 6 show that the reader stepped over
        // exactly the refused words for both points.
        EXPECT_EQ(componentFloat(*p, "mass", 0, 0), 5.0f);
        EXPECT_EQ(componentFloat(*p, "mass", 1, 0), 6.0f);
    }
    {
        std::string err;
        Particles p = readCapturing(readBGEO, fixture("bgeo/duplicate-string.bgeo"), false, err);
        ASSERT_TRUE(p);
        // The file lists "a" again as its third string, at index 2, but registering it returns the
        // 0 it already has. The table therefore keeps two entries, and the first point's index 1
        // still means "b". The text is compared letter for letter, so its spelling must match the
        // reader's.
        EXPECT_EQ(err, "Sprinx: error on read, expected registeerIndexStr to return index 2 but got 0 for string a\n");
        ParticleAttribute tag;
        ASSERT_TRUE(p->attributeInfo("tag", tag));
        EXPECT_EQ(p->indexedStrs(tag), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(componentBits(*p, "tag", 0, 0), 1u);
    }
    {
        Particles p = readQuietly(readBGEO, fixture("bgeo/odd-attributes.bgeo"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numAttributes(), 4);
        expectAttribute(*p, 1, "mass", FLOAT, 1); // the name ends at its zero byte
        expectAttribute(*p, 2, "pair", VECTOR, 2);
        expectAttribute(*p, 3, "empty", INT, 0);
        EXPECT_EQ(componentFloat(*p, "position", 0, 2), 3.0f);
        EXPECT_EQ(componentFloat(*p, "mass", 0, 0), 7.5f);
        EXPECT_EQ(componentFloat(*p, "pair", 0, 1), -2.0f);
    }
}

// Indices run from 0 to n - 1, so 65536 points still fit two bytes (the last is 65535, FF FF). One
// more point needs index 65536, and all indices take four bytes (00 01 00 00).
TEST(BgeoFormat, IndicesWidenPast65536Points)
{
    testutil::TempDir dir;
    for (int n : {0, 65536, 65537}) {
        Particles particles(create());
        const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
        particles->addParticles(n);
        for (int p = 0; p < n; ++p) particles->mutableValuesOf<float>(position, p)[0] = static_cast<float>(p);
        const std::string path = dir.file("many.bgeo");
        ASSERT_TRUE(writeBGEO(path.c_str(), *particles, false));
        const std::string bytes = testutil::readFile(path);
        const size_t width = n > 65536 ? 4 : 2;
        // Offset of the first index: 41 bytes of header, 16 for each point, then the fixed parts
        // up to and including the four-byte index count. Without points it is 76, and the whole
        // file is 76 + 6 = 82 bytes.
        const size_t indices = 41 + 16 * static_cast<size_t>(n) + 11 + 2 + 4 + 4 + 6 + 4 + 4;
        ASSERT_EQ(bytes.size(), indices + width * n + 6) << n;
        // The count just before the indices is big-endian: 65537 is 00 01 00 01.
        EXPECT_EQ(bytes.substr(indices - 4, 4),
                  std::string("\0\0\0\0", 4)
                      .replace(0, 4, std::string({char(n >> 24), char(n >> 16), char(n >> 8), char(n)})));
        if (n > 0) {
            std::string last(width, '\0');
            for (size_t b = 0; b < width; ++b) last[width - 1 - b] = static_cast<char>((n - 1) >> (8 * b));
            EXPECT_EQ(bytes.substr(indices + width * (n - 1), width), last) << n;
        }
        EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\0\0\0\0\0\xff", 6));
        Particles back = readQuietly(readBGEO, path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->numParticles(), n);
        if (n > 0) { EXPECT_EQ(componentFloat(*back, "position", n - 1, 0), static_cast<float>(n - 1)); }
    }
}

TEST(BgeoFormat, WriterWithoutPositionKeepsHeaderAndDefinitions)
{
    Particles particles(create());
    particles->addAttribute("mass", FLOAT, 1);
    particles->addParticles(3);
    testutil::TempDir dir;
    const std::string path = dir.file("nopos.bgeo");
    std::string err;
    // The write fails yet leaves a file behind, so callers must go by the result and not by the
    // file's existence.
    EXPECT_FALSE(writeCapturing(writeBGEO, path, *particles, false, err));
    EXPECT_EQ(err, "Sprinx: didn't find attr 'position' while trying to write GEO\n");
    const std::string bytes = testutil::readFile(path);
    // 57 bytes: the header, two bytes of name length, the four letters of "mass", and ten more for
    // the rest of its definition. No point data follows.
    EXPECT_EQ(bytes.size(), 41u + 2 + 4 + 2 + 4 + 4);
    EXPECT_EQ(bytes.substr(0, 5), "BgeoV");
    EXPECT_EQ(bytes.substr(41, 6), std::string("\0\4mass", 6));
}

TEST(BgeoFormat, WriterFillsWhatAttributesLackAndSkipsWhatItCannotHold)
{
    Particles particles(create());
    fillShortPositionAndMass(*particles, {{"wide", FLOAT, 70000}, {"empty", FLOAT, 0}}); // empty: no defaults, no words
    testutil::TempDir dir;
    const std::string path = dir.file("odd.bgeo");
    std::string err;
    ASSERT_TRUE(writeCapturing(writeBGEO, path, *particles, false, err));
    // 70000 components are more than a 16-bit size can count (65535). Only that attribute is
    // dropped: the write still succeeds, and mass reads back as 5, so the records stay aligned
    // without it.
    EXPECT_EQ(err, "Sprinx: bgeo cannot hold attribute 'wide' (FLOAT 70000); not written to " + path + "\n");
    Particles back = readQuietly(readBGEO, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->numAttributes(), 4);
    expectAttribute(*back, 1, "nothing", FLOAT, 2);
    expectAttribute(*back, 2, "empty", FLOAT, 0);
    expectAttribute(*back, 3, "mass", FLOAT, 1);
    EXPECT_EQ(componentFloat(*back, "position", 1, 0), 2.0f);
    EXPECT_EQ(componentFloat(*back, "position", 1, 2), 0.0f);
    EXPECT_EQ(componentFloat(*back, "nothing", 1, 1), 0.0f);
    EXPECT_EQ(componentFloat(*back, "mass", 1, 0), 5.0f);
}

TEST(BgeoFormat, HoudiniStringsCarryTheLowSixteenBitsOfTheirLength)
{
    std::ostringstream out;
    writeHoudiniStr(out, "abc");
    writeHoudiniStr(out, "");
    // 65537 is 0x10001, so the length field holds 1 while all 65537 letters follow it.
    writeHoudiniStr(out, std::string(65537, 'x'));
    const std::string bytes = out.str();
    EXPECT_EQ(bytes.substr(0, 7), std::string("\0\3abc\0\0", 7));
    EXPECT_EQ(bytes.substr(7, 3), std::string("\0\1x", 3));
    EXPECT_EQ(bytes.size(), 7u + 2 + 65537);
}

TEST(BgeoFormat, HostileFilesFailWithOneMessage)
{
    // Most texts stop where the file's path would follow. Counts are weighed against what the file
    // can hold, so even a count of 2 or 4 can be refused.
    const std::vector<Refused> cases = {
        {"bgeo/bad-magic.bgeo", "Sprinx: Magic number '1114072433 of '"},
        {"bgeo/bad-version.bgeo", "Sprinx: BGEO must be version 5"},
        {"bgeo/string-type.bgeo", "Sprinx: found attr of type 'string', aborting"},
        {"bgeo/unknown-type.bgeo", "Sprinx: unknown attribute 3 type... aborting"},
        {"bgeo/truncated-header.bgeo", "Sprinx: Unexpected end of file "},
        {"bgeo/negative-points.bgeo", "Sprinx: Negative point count -1 in file "},
        {"bgeo/huge-points.bgeo", "Sprinx: point count 2000000000 is more than file "},
        {"bgeo/negative-attributes.bgeo", "Sprinx: Negative point attribute count -3 in file "},
        {"bgeo/huge-attributes.bgeo", "Sprinx: point attribute count 2000000000 is more than file "},
        {"bgeo/name-past-end.bgeo", "Sprinx: attribute name length 1000 is more than file "},
        {"bgeo/huge-size.bgeo", "Sprinx: point count 2 is more than file "},
        {"bgeo/huge-string-count.bgeo", "Sprinx: string count 2000000000 is more than file "},
        {"bgeo/negative-string-count.bgeo", "Sprinx: Negative string count -2 in file "},
        {"bgeo/truncated-records.bgeo", "Sprinx: point count 4 is more than file "},
        {"bgeo/missing.bgeo", "Sprinx: Unable to open file "},
    };
    expectRefused(readBGEO, cases);
    std::string err;
    readCapturing(readBGEO, fixture("bgeo/bad-magic.bgeo"), false, err);
    // The magic is printed as a big-endian number: the letters "Bgeo" are 0x4267656F, or
    // 1114072431. The fixture's last letter is two higher.
    EXPECT_EQ(err, "Sprinx: Magic number '1114072433 of '" + fixture("bgeo/bad-magic.bgeo") +
                       "' doesn't match bgeo magic '1114072431\n");
}

TEST(BgeoFormat, CorruptCompressedDataFails)
{
    testutil::TempDir dir;
    const std::string path = dir.file("corrupt.bgeo");
    std::string bytes = testutil::readFile(fixture("bgeo/basic.bgeo.gz"));
    // Bytes 0 to 29 stay as they were, so the gzip signature is intact and the damage lies further
    // in. The fixture must hold at least 50 bytes for this loop.
    for (size_t i = 30; i < 50; ++i) bytes[i] = static_cast<char>(0xFF);
    testutil::writeFile(path, bytes);
    std::string err;
    EXPECT_FALSE(readCapturing(readBGEO, path, false, err));
    expectFailureLines(err, "corrupt");
}

} // namespace
