/*
 * Reads PDB particle files in their 32-bit and 64-bit layouts and checks which layout is chosen,
 * which channels become attributes and how damaged files are refused. readPDB finds out the layout
 * by itself, while readPDB32 and readPDB64 are tied to one. Most cases read small fixtures; others
 * write a particle set, read it back and compare. Channels follow one another in the file, so
 * several tests look at the channel after a dropped one to see that its values were passed over by
 * the right length.
 */
#include "ByteIO.h"
#include "GoldenSets.h"
#include "MayaFormatsTestUtil.h"

#include <sstream>

using namespace Sprinx;
using namespace mayatest;
using testutil::fixture;

namespace {

std::string pdbFixture(const std::string& name) { return fixture("pdb/" + name); }

void expectBasic(const ParticlesData& particles, const std::string& context)
{
    expectBasicSet(particles, Values::Exact, Ids::Integers, context);
}

// A pointer stored in the header tells the layouts apart, and its value is arbitrary, so a 32-bit
// file can come close to looking like a 64-bit one. The same content is expected from the fixed
// reader and from the one that decides.
TEST(PdbFormat, PointersChooseTheLayout)
{
    struct Case
    {
        ReaderFunction reader;
        const char* file;
    };
    // The golden files of either layout: test_conformance.cpp. These have pointers of their own.
    const Case cases[] = {
        {readPDB32, "pointers32.pdb"},
        {readPDB, "pointers32.pdb"},  // the pointer's low half B0 A0 is above 1
        {readPDB, "high-byte32.pdb"}, // low half 1, but the pointer's last byte is above 5
    };
    for (const Case& c : cases) {
        Particles particles = readQuietly(c.reader, pdbFixture(c.file));
        ASSERT_TRUE(particles) << c.file;
        expectBasic(*particles, c.file);
    }
}

// What "pdb64" writes, "pdb" reads.
TEST(PdbFormat, SixtyFourBitFilesReadThroughPdb)
{
    testutil::TempDir dir;
    Particles particles(create());
    fillBasic(*particles);
    const std::string wide = dir.file("wide.pdb");
    ASSERT_TRUE(writePDB64(wide.c_str(), *particles, false));
    // The name ends in plain .pdb and says nothing of the layout, so the content has to decide it.
    Particles back(read(wide.c_str()));
    ASSERT_TRUE(back);
    expectBasic(*back, "64-bit file through pdb");
}

TEST(PdbFormat, EdgeFiles)
{
    for (const char* file : {"zero-channels32.pdb", "zero-channels64.pdb"}) {
        Particles p = readQuietly(readPDB, pdbFixture(file));
        ASSERT_TRUE(p) << file;
        // The particle count comes from the header and holds even when no channel follows.
        EXPECT_EQ(p->numParticles(), 5);
        EXPECT_EQ(p->numAttributes(), 0);
    }
    {
        Particles p = readQuietly(readPDB64, pdbFixture("zero-channels64.pdb"));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->numParticles(), 5);
    }
    // Without particles there are no values, yet the channels still declare their attributes with
    // type and count.
    for (ReaderFunction reader : {readPDB, readPDB64}) {
        Particles p = readQuietly(reader, pdbFixture("zero-particles64.pdb"));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->numParticles(), 0);
        ASSERT_EQ(p->numAttributes(), 2);
        expectAttribute(*p, 0, "position", VECTOR, 3);
        expectAttribute(*p, 1, "radius", FLOAT, 1);
    }
    {
        // The channel record's code decides; the data record's code and count do not.
        Particles p = readQuietly(readPDB, pdbFixture("data-record-ignored64.pdb"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 2);
        expectAttribute(*p, 0, "v", VECTOR, 2);
        EXPECT_EQ(componentFloat(*p, "v", 1, 0), 3.0f);
        EXPECT_EQ(componentFloat(*p, "v", 1, 1), 4.0f);
    }
}

TEST(PdbFormat, UnmappedChannelsArePassedOverAndLaterOnesRead)
{
    // The messages and the attribute list must be the same in both modes; only the values are
    // missing after a headers-only read.
    for (bool headersOnly : {false, true}) {
        std::string err;
        Particles p = readCapturing(readPDB, pdbFixture("unmapped32.pdb"), headersOnly, err);
        ASSERT_TRUE(p);
        EXPECT_EQ(err, "Sprinx: Attribute 'nothing' cannot map type\nSprinx: Attribute 'odd' cannot map type\n");
        ASSERT_EQ(p->numAttributes(), 2);
        expectAttribute(*p, 0, "radius", FLOAT, 1);
        expectAttribute(*p, 1, "mass", FLOAT, 1);
        if (headersOnly) continue;
        EXPECT_EQ(componentFloat(*p, "radius", 1, 0), 2.0f);
        // mass comes out right only if the values of the unmapped channels were skipped by their
        // full length.
        EXPECT_EQ(componentFloat(*p, "mass", 0, 0), 5.0f);
        EXPECT_EQ(componentFloat(*p, "mass", 1, 0), 6.0f);
    }
}

TEST(PdbFormat, RepeatedNameIsDroppedAndTheNextChannelReadsRight)
{
    std::string err;
    Particles p = readCapturing(readPDB32, pdbFixture("duplicate-name32.pdb"), false, err);
    ASSERT_TRUE(p);
    EXPECT_EQ(err, "Sprinx: addAttribute failed because attr 'radius' already exists\n");
    ASSERT_EQ(p->numAttributes(), 2);
    expectAttribute(*p, 0, "radius", FLOAT, 1);
    // The first radius keeps its values, and those of the repeated channel are skipped, so mass
    // still starts at 5.
    EXPECT_EQ(componentFloat(*p, "radius", 1, 0), 2.0f);
    EXPECT_EQ(componentFloat(*p, "mass", 0, 0), 5.0f);
    EXPECT_EQ(componentFloat(*p, "mass", 1, 0), 6.0f);
}

TEST(PdbFormat, IndexedStringsTravelAsIntegersAndNoneAsZeros)
{
    Particles particles(create());
    const ParticleAttribute name = particles->addAttribute("name", INDEXEDSTR, 1);
    particles->addAttribute("nothing", NONE, 2); // no storage: the writer must not read any
    const ParticleAttribute radius = particles->addAttribute("radius", FLOAT, 1);
    particles->addParticles(3);
    const int first = particles->registerIndexedStr(name, "first");
    const int second = particles->registerIndexedStr(name, "second");
    // Each particle stores the index of its string, not the text. Particle 1 gets the second
    // string, the others the first.
    for (int p = 0; p < 3; ++p) {
        *particles->mutableValuesOf<int32_t>(name, p) = p == 1 ? second : first;
        *particles->mutableValuesOf<float>(radius, p) = 0.5f * p;
    }
    testutil::TempDir dir;
    for (WriterFunction writer : {writePDB32, writePDB64}) {
        const bool wide = writer == writePDB64;
        const std::string path = dir.file(wide ? "s.pdb64" : "s.pdb32");
        ASSERT_TRUE(writer(path.c_str(), *particles, false));
        const std::string bytes = testutil::readFile(path);
        // Sizes in bytes of the file header and of the two records each channel has. The wide
        // layout is larger in all three.
        const size_t header = wide ? 64 : 60, channel = wide ? 56 : 36, data = wide ? 24 : 20;
        const size_t codeAt = header + 6 + (wide ? 8 : 4);
        ASSERT_GT(bytes.size(), codeAt);
        EXPECT_EQ(bytes[codeAt], 3);
        // This steps over the whole first channel: 5 bytes are "name" with its zero, 3 * 4 its
        // values. In the 32-bit layout the first code is at 70 and the second at 149, in the wide
        // one at 78 and 181.
        const size_t secondCodeAt = header + 6 + channel + 5 + data + 3 * 4 + 6 + (wide ? 8 : 4);
        EXPECT_EQ(bytes[secondCodeAt], 0);
        // 5, 8 and 7 are the names with their zero bytes. The channel without storage still takes
        // two four-byte values per particle, 3 * 8 in all. That makes 314 bytes in the 32-bit
        // layout and 390 in the wide one.
        EXPECT_EQ(bytes.size(), header + 3 * (6 + channel + data) + 5 + 8 + 7 + 3 * 4 + 3 * 8 + 3 * 4);

        std::string err;
        Particles back = readCapturing(readPDB, path, false, err);
        ASSERT_TRUE(back);
        EXPECT_EQ(err, "Sprinx: Attribute 'nothing' cannot map type\n");
        ASSERT_EQ(back->numAttributes(), 2);
        // The strings themselves are not in the file, so the attribute comes back as INT and holds
        // the bare indices.
        expectAttribute(*back, 0, "name", INT, 1);
        expectAttribute(*back, 1, "radius", FLOAT, 1);
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(componentBits(*back, "name", p, 0), bitsOf(int32_t(p == 1 ? second : first)));
            EXPECT_EQ(componentFloat(*back, "radius", p, 0), 0.5f * p);
        }
    }
}

TEST(PdbFormat, HostileFilesFailWithOneMessage)
{
    // Counts and sizes in a file are not to be believed: each must be checked against what the
    // file can hold, for compressed files too.
    expectRefused(
        readPDB,
        {
            {"pdb/missing.pdb", "Sprinx: Unable to open file "},
            {"pdb/bad-magic.pdb", "Sprinx: failed to get PDB magic"},
            {"pdb/short-magic.pdb", "Sprinx: Unexpected end of file "},
            {"pdb/truncated-record32.pdb", "Sprinx: Unexpected end of file "},
            {"pdb/truncated-values32.pdb", "Sprinx: particle count 4 is more than file "},
            {"pdb/truncated-values64.pdb.gz", "Sprinx: particle count 4 is more than file "},
            {"pdb/negative-particles32.pdb", "Sprinx: Negative particle count -1 in file "},
            {"pdb/huge-particles32.pdb", "Sprinx: particle count 2000000000 is more than file "},
            {"pdb/huge-bytes32.pdb", "Sprinx: particle count 2 is more than file "},
            {"pdb/negative-bytes32.pdb", "Sprinx: Negative bytes per particle -4 of channel 'radius' in file "},
            {"pdb/odd-bytes32.pdb", "Sprinx: Bytes per particle 6 of channel 'radius' are no whole number"},
            {"pdb/huge-channels32.pdb", "Sprinx: Unexpected end of file "},
            {"pdb/skip-past-end32.pdb", "Sprinx: particle count 2 is more than file "},
            {"pdb/name-to-end32.pdb", ""}, // a cut-off channel name gives up quietly
        });
    expectRefused(readPDB32, {{"pdb/missing.pdb", "Sprinx: Unable to open file "}, {"pdb/name-to-end32.pdb", ""}});
    // The last case gives a 32-bit file to the 64-bit reader. Its header has 60 bytes where 64 are
    // needed, and with no channels nothing follows to fill the gap.
    expectRefused(readPDB64, {
                                 {"pdb/bad-magic.pdb", "Sprinx: failed to get PDB magic"},
                                 {"pdb/truncated-header64.pdb", "Sprinx: Unexpected end of file "},
                                 {"pdb/zero-channels32.pdb", "Sprinx: Unexpected end of file "},
                             });
}

TEST(PdbFormat, GetStringEndsAtTheZeroByteOrFailsAtTheEnd)
{
    bool error = false;
    // The length is given because the literal contains a zero byte, at which a plain conversion
    // from char pointer would stop.
    std::istringstream terminated(std::string("name\0rest", 9));
    EXPECT_EQ(GetString(terminated, error), "name");
    EXPECT_FALSE(error);
    // Text cut off by the end of the stream is still returned, so callers have to look at the flag
    // and not at the string.
    EXPECT_EQ(GetString(terminated, error), "rest");
    EXPECT_TRUE(error);
    std::istringstream empty(std::string("\0", 1));
    // The flag is still true from the call before, so GetString has to clear it on success and not
    // only set it on failure. An empty name is valid.
    EXPECT_EQ(GetString(empty, error), "");
    EXPECT_FALSE(error);
}

} // namespace
