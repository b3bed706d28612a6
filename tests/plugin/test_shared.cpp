// Cache file naming, the format list and the existence test.
#include "sprinx4MayaShared.h"

#include "Sprinx.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

using namespace sprinx4Maya;

namespace {

// Tests how a cache path is composed from a sample file name, a directory, a frame and a format
// number, and whether such a path exists on disk. The helpers turn MString results into
// std::string so that table rows can be compared with literals. Another set of helpers builds an
// mc file byte by byte, which lets a composed name be tried on the library's own reader. Format
// numbers are row numbers in the extension table, so the naming tests rest on the order that the
// first test pins.
std::string str(const MString& s) { return std::string(s.asChar(), s.length()); }

struct Paths
{
    // No case expects -99, so an output that was not filled in is noticed.
    int padding = -99;
    std::string ext, frame, render;
};

// Gathers the four outputs of updateFileName into one value, so a check can name a single member.
// Note the order: offset comes before the format, and time is last.
Paths paths(const std::string& prefix, const std::string& dir, bool staticCache, int offset, short format, int time)
{
    Paths p;
    MString ext, frame, render;
    updateFileName(MString(prefix.c_str()), MString(dir.c_str()), staticCache, offset, format, time, p.padding, ext,
                   frame, render);
    p.ext = str(ext);
    p.frame = str(frame);
    p.render = str(render);
    return p;
}

// Appends the most significant byte first whatever the machine's own order: 40 becomes 00 00 00 28
// in hex.
void be32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

// Appends one channel as three chunks: name, element count and tagged data. The data is not
// padded, so callers pass whole multiples of four bytes, here 16 and 24.
void channel(std::string& out, const std::string& name, const char* tag, uint32_t count, const std::string& data)
{
    std::string padded = name + '\0';
    // Rounds up to a multiple of four. "particleShape1_id" has 17 characters, 18 with its zero,
    // and is padded to 20; the length written below is still 18.
    padded.resize((padded.size() + 3) / 4 * 4, '\0');
    out += "CHNM";
    be32(out, static_cast<uint32_t>(name.size() + 1));
    out += padded;
    out += "SIZE";
    be32(out, 4);
    be32(out, count);
    out += tag;
    be32(out, static_cast<uint32_t>(data.size()));
    out += data;
}

// A one-frame channel file of two particles with ids 5, 6 and positions (1,2,3), (4,5,6).
std::string twoParticleMc()
{
    std::string ids, positions;
    for (double id : {5.0, 6.0}) {
        uint64_t bits;
        std::memcpy(&bits, &id, 8);
        // The high word goes first, which together with be32 gives a big-endian double.
        be32(ids, static_cast<uint32_t>(bits >> 32));
        be32(ids, static_cast<uint32_t>(bits));
    }
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        be32(positions, bits);
    }
    // The group is built before the file around it because its length, tag included, has to be
    // written ahead of it.
    std::string group = "MYCH";
    channel(group, "particleShape1_id", "DBLA", 2, ids);
    // The count is in particles, not components: 2 for six floats.
    channel(group, "particleShape1_position", "FVCA", 2, positions);
    std::string file = "FOR4";
    be32(file, 40);
    file += std::string(40, '\0');
    file += "FOR4";
    be32(file, static_cast<uint32_t>(group.size()));
    return file + group;
}

// Row numbers of the formats the tests refer to by name; others appear as plain numbers, such as 2
// for pda.
constexpr short BGEO = 0, GEO = 1, PDB = 3, PDC = 4, MC = 5, PCD = 11;

} // namespace

TEST(SharedFormats, TableHasTheTwelveRowsInOrder)
{
    const char* expected[] = {"bgeo", "geo", "pda", "pdb", "pdc", "mc", "bin", "prt", "ptc", "pts", "xyz", "pcd"};
    std::map<short, MString> formats;
    // Row 4 lies inside the table and must be overwritten with pdc, while row 40 lies outside and
    // must survive, which makes 12 + 1 rows.
    formats[4] = "old";
    formats[40] = "other";
    buildSupportedExtensionList(formats, false);
    ASSERT_EQ(formats.size(), 13u);
    for (short i = 0; i < 12; ++i) {
        EXPECT_EQ(str(formats[i]), expected[i]) << i;
        EXPECT_EQ(str(setExt(i)), expected[i]) << i;
    }
    EXPECT_EQ(str(formats[40]), "other"); // rows outside the table are left alone
    // The first number on either side of the table gives an empty extension.
    EXPECT_EQ(str(setExt(-1)), "");
    EXPECT_EQ(str(setExt(12)), "");
}

TEST(SharedNaming, SplitsSampleNames)
{
    struct Row
    {
        const char* sample;
        // In order: base name, separator before the digits, separator before the extension,
        // extension, one # per digit, and the digits. With a dotted extension but no digits the
        // fifth element is "-1". A minus sign is not part of the digits, so "x.-5.pdc" keeps it in
        // the base name.
        const char* parts[6];
    } rows[] = {
        {"particles.0001.pdc", {"particles", ".", ".", "pdc", "####", "0001"}},
        {"part_12.bgeo", {"part", "_", ".", "bgeo", "##", "12"}},
        {"part12.bgeo", {"part", "", ".", "bgeo", "##", "12"}},
        {"particles.pdc", {"particles", "", ".", "pdc", "-1", ""}},
        {"particles.0001", {"particles.0001", "", "", "", "", ""}},
        {"seq-0001-pdc", {"seq-0001-", "", "", "pdc", "", ""}},
        {"particles.0001.bgeo.gz", {"particles.0001.bgeo", "", ".", "gz", "-1", ""}},
        // Runs that reach the start of the name take all of it.
        {"pdc", {"", "", "", "pdc", "", ""}},
        {"0001.pdc", {"", "", ".", "pdc", "####", "0001"}},
        {"_7_pdc", {"", "_", "_", "pdc", "#", "7"}},
        {"", {"", "", "", "", "", ""}},
        {"x.-5.pdc", {"x.-", "", ".", "pdc", "#", "5"}},
    };
    for (const Row& row : rows) {
        MStringArray parts = sprinxGetBaseFileName(MString(row.sample));
        // Checked first because the loop below indexes all six elements.
        ASSERT_EQ(parts.length(), 6u) << row.sample;
        for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(str(parts[i]), row.parts[i]) << row.sample << " element " << i;
    }
}

TEST(SharedNaming, BuildsFramePaths)
{
    struct Row
    {
        const char* prefix;
        short format;
        // A static cache keeps the sample's digits and ignores time and offset. For pdc they are
        // rewritten at width 1 without the factor 250, so 0001 becomes 1.
        bool staticCache;
        // The offset is added before pdc's factor: (12 + 1) * 250 = 3250.
        int time, offset;
        const char* frame;
        const char* render;
        // Follows the digits of the sample, so 0001 gives 4; pdc uses 1 whatever the sample has,
        // and a dotted sample without digits gives 2.
        int padding;
    } rows[] = {
        {"particles.0001.pdc", BGEO, false, 12, 0, "/c/particles.0012.bgeo", "/c/particles.<frame>.bgeo", 4},
        {"particles.0001.pdc", PDC, false, 12, 1, "/c/particles.3250.pdc", "/c/particles.<frame>.pdc", 1},
        {"particles.0001.pdc", PDC, true, 12, 1, "/c/particles.1.pdc", "/c/particles.0001.pdc", 1},
        {"particles.0001.pdc", BGEO, true, 12, 0, "/c/particles.0001.bgeo", "/c/particles.0001.bgeo", 4},
        {"particles.pdc", PDB, false, 7, 0, "/c/particles07.pdb", "/c/particles<frame>.pdb", 2},
        {"particles.0001", GEO, false, 3, 0, "/c/particles.00013geo", "/c/particles.0001<frame>geo", 0},
        {"p.0001.pdc", PDC, false, 1, 0, "/c/p.250.pdc", "/c/p.<frame>.pdc", 1},
        {"p.0001.pdc", PDC, false, 0, 0, "/c/p.0.pdc", "/c/p.<frame>.pdc", 1},
        {"p.0001.pdc", PDC, false, 10, -2, "/c/p.2000.pdc", "/c/p.<frame>.pdc", 1},
        {"p.0001.pdc", PDC, false, -1, 0, "/c/p.-250.pdc", "/c/p.<frame>.pdc", 1},
        // Negative frames keep their sign within the width, as printf's zero fill does.
        {"particles.0001.pdc", BGEO, false, -5, 0, "/c/particles.-005.bgeo", "/c/particles.<frame>.bgeo", 4},
        {"particles.0001.pdc", BGEO, false, 0, -12345, "/c/particles.-12345.bgeo", "/c/particles.<frame>.bgeo", 4},
        {"particles.0001.pdc", PCD, false, 123456, 0, "/c/particles.123456.pcd", "/c/particles.<frame>.pcd", 4},
        // A static cache without frame digits keeps the running frame.
        {"particles.pdc", PDB, true, 7, 0, "/c/particles07.pdb", "/c/particles.pdb", 2},
        {"particles.0001.pdc", BGEO, true, 99, 5, "/c/particles.0001.bgeo", "/c/particles.0001.bgeo", 4},
        // An unknown format leaves the path ending in its separator.
        {"particles.0001.pdc", 12, false, 12, 0, "/c/particles.0012.", "/c/particles.<frame>.", 4},
        {"particles.0001.pdc", -1, false, 12, 0, "/c/particles.0012.", "/c/particles.<frame>.", 4},
        // Large pdc frames times 250 stay exact.
        {"p.0001.pdc", PDC, false, 10000000, 0, "/c/p.2500000000.pdc", "/c/p.<frame>.pdc", 1},
    };
    for (const Row& row : rows) {
        Paths p = paths(row.prefix, "/c/", row.staticCache, row.offset, row.format, row.time);
        SCOPED_TRACE(std::string(row.prefix) + " -> " + row.frame);
        EXPECT_EQ(p.frame, row.frame);
        EXPECT_EQ(p.render, row.render);
        EXPECT_EQ(p.padding, row.padding);
        EXPECT_EQ(p.ext, str(setExt(row.format)));
    }
}

TEST(SharedNaming, DirectoryIsUsedVerbatim)
{
    // No slash is added between directory and name, so callers have to end the directory with one.
    EXPECT_EQ(paths("particles.0001.pdc", "/c", false, 0, 2, 3).frame, "/cparticles.0003.pda");
    EXPECT_EQ(paths("particles.0001.pdc", "", false, 0, 2, 3).frame, "particles.0003.pda");
}

// mc caches are sequences of one-frame files <stem>Frame<N>.mc.
TEST(SharedNaming, McPathNamesTheOneFrameFile)
{
    struct Row
    {
        // The stem ends at the last "Frame" in the name: "myFrameworkFrame1.mc" keeps the earlier
        // one inside "Framework".
        const char* prefix;
        bool staticCache;
        // Offset and time are simply added, 7 + 3 = 10, with neither zero fill nor a factor.
        int time, offset;
        const char* frame;
        const char* render;
    } rows[] = {
        {"particleShape1Frame12.mc", false, 7, 0, "/c/particleShape1Frame7.mc", "/c/particleShape1Frame<frame>.mc"},
        {"particleShape1Frame12.mc", false, 7, 3, "/c/particleShape1Frame10.mc", "/c/particleShape1Frame<frame>.mc"},
        {"particleShape1Frame12.mc", true, 7, 3, "/c/particleShape1Frame12.mc", "/c/particleShape1Frame12.mc"},
        {"particleShape1Frame12.mc", false, -2, 0, "/c/particleShape1Frame-2.mc", "/c/particleShape1Frame<frame>.mc"},
        {"myFrameworkFrame1.mc", false, 250, 0, "/c/myFrameworkFrame250.mc", "/c/myFrameworkFrame<frame>.mc"},
        // A sub-frame sample still leads to the whole-frame files.
        {"nCacheFrame12Tick6000.mc", false, 5, 0, "/c/nCacheFrame5.mc", "/c/nCacheFrame12Tick<frame>.mc"},
        // A sample of another sequence: its base name becomes the stem.
        {"particles.0001.pdc", false, 12, 0, "/c/particlesFrame12.mc", "/c/particles.<frame>.mc"},
    };
    for (const Row& row : rows) {
        Paths p = paths(row.prefix, "/c/", row.staticCache, row.offset, MC, row.time);
        SCOPED_TRACE(row.prefix);
        EXPECT_EQ(p.frame, row.frame);
        EXPECT_EQ(p.render, row.render);
        EXPECT_EQ(p.padding, 1);
        EXPECT_EQ(p.ext, "mc");
    }

    // The composed name is the file the mc reader takes.
    testutil::TempDir dir;
    // The file is for frame 8 while the sample names frame 1, so finding it proves that the number
    // was replaced.
    testutil::writeFile(dir.file("particleShape1Frame8.mc"), twoParticleMc());
    Paths p = paths("particleShape1Frame1.mc", dir.path() + "/", false, 0, MC, 8);
    ASSERT_TRUE(sprinxCacheExists(p.frame.c_str())) << p.frame;
    Sprinx::ParticlesDataMutable* particles = Sprinx::read(p.frame.c_str());
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->numParticles(), 2);
    Sprinx::ParticleAttribute position;
    ASSERT_TRUE(particles->attributeInfo("position", position));
    // The z of the second particle is the last float written, so it is right only if sizes,
    // padding and byte order are too.
    EXPECT_EQ(particles->valuesOf<float>(position, 1)[2], 6.0f);
    particles->release();
}

TEST(SharedNaming, UserTextIsNeverAFormat)
{
    // Percent signs in the directory or prefix must come out unchanged; used as a printf format,
    // "%%" would shrink and "%s" would look for an argument.
    Paths p = paths("%s%n%d_%x.0001.pdc", "/c/%n%s%%/", false, 0, BGEO, 2);
    EXPECT_EQ(p.frame, "/c/%n%s%%/%s%n%d_%x.0002.bgeo");
    EXPECT_EQ(p.render, "/c/%n%s%%/%s%n%d_%x.<frame>.bgeo");
    p = paths("%sFrame1.mc", "/%d/", false, 0, MC, 4);
    EXPECT_EQ(p.frame, "/%d/%sFrame4.mc");
}

// Paths go through 512-byte buffers: 511 characters fit, a longer path is refused whole
// rather than cut into the name of some other file.
TEST(SharedNaming, PathsOver511CharactersAreRefused)
{
    const std::string sample = "p.0001.pdc"; // framePath adds "p.0007.bgeo" (11), renderPath "p.<frame>.bgeo" (14)
    const std::string fits(511 - 11, 'd');
    Paths p = paths(sample, fits, false, 0, BGEO, 7);
    EXPECT_EQ(p.frame.size(), 511u);
    EXPECT_EQ(p.frame, fits + "p.0007.bgeo");
    // The two paths are judged separately: the longer render path is refused while the frame path
    // stands.
    EXPECT_EQ(p.render, ""); // 514 characters
    EXPECT_EQ(p.padding, 4);

    // One character more makes 512, and the result is empty.
    p = paths(sample, fits + "d", false, 0, BGEO, 7);
    EXPECT_EQ(p.frame, "");
    EXPECT_FALSE(sprinxCacheExists(p.frame.c_str()));

    const std::string renderFits(511 - 14, 'd');
    p = paths(sample, renderFits, false, 0, BGEO, 7);
    EXPECT_EQ(p.render.size(), 511u);
    EXPECT_EQ(paths(sample, renderFits + "d", false, 0, BGEO, 7).render, "");

    // A wide frame field counts too.
    p = paths("p." + std::string(600, '0') + ".pdc", "/c/", false, 0, BGEO, 7);
    EXPECT_EQ(p.frame, "");
    // The width is still reported although the path was refused.
    EXPECT_EQ(p.padding, 600);

    // The mc composition is bounded the same way.
    EXPECT_EQ(paths("sFrame1.mc", std::string(511 - 10, 'd'), false, 0, MC, 7).frame.size(), 511u);
    EXPECT_EQ(paths("sFrame1.mc", std::string(512 - 10, 'd'), false, 0, MC, 7).frame, "");
}

TEST(SharedCacheExists, FilesAndDirectoriesExist)
{
    testutil::TempDir dir;
    testutil::writeFile(dir.file("p.0001.pdc"), "x");
    // Existence is what counts, so a file of zero bytes passes.
    testutil::writeFile(dir.file("empty.pdc"), "");
    EXPECT_TRUE(sprinxCacheExists(dir.file("p.0001.pdc").c_str()));
    EXPECT_TRUE(sprinxCacheExists(dir.file("empty.pdc").c_str()));
    EXPECT_TRUE(sprinxCacheExists(dir.path().c_str()));
    EXPECT_TRUE(sprinxCacheExists((dir.path() + "/").c_str()));
    EXPECT_FALSE(sprinxCacheExists(dir.file("p.0002.pdc").c_str()));
    // A path that goes on below a plain file does not exist.
    EXPECT_FALSE(sprinxCacheExists(dir.file("p.0001.pdc/x").c_str()));
    EXPECT_FALSE(sprinxCacheExists(""));
    EXPECT_FALSE(sprinxCacheExists(nullptr));

    Paths p = paths("p.0001.pdc", dir.path() + "/", false, 0, BGEO, 1);
    // The pdc file of the same frame is there, but the composed name ends in bgeo. Once that file
    // is written the same call must return true, so an earlier answer may not be remembered.
    EXPECT_FALSE(sprinxCacheExists(p.frame.c_str()));
    testutil::writeFile(p.frame, "x");
    EXPECT_TRUE(sprinxCacheExists(p.frame.c_str()));
}
