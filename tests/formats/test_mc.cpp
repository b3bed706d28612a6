/*
 * Reads mc fixtures and compares the particle sets and messages that come out with known ones. One
 * test goes through the general read() and the next two use readMC directly, so the choice of
 * reader and the reader itself are checked apart. Accepted files may still lose an attribute with
 * a message, while refused files are listed with the beginning of their message. The last test
 * covers two helpers for null-terminated string arrays.
 */
#include "GoldenSets.h"
#include "MayaFormatsTestUtil.h"

#include <climits>

using namespace Sprinx;
using namespace mayatest;
using testutil::fixture;

namespace {

// The bits are copied, not converted, so negative values and the extremes come back unchanged:
// 0x80000000 reads as INT_MIN.
int32_t intAt(const ParticlesData& particles, const char* name, ParticleIndex index)
{
    const uint32_t bits = componentBits(particles, name, index, 0);
    int32_t value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// basic.mc plain and compressed, with and without values: test_conformance.cpp.
TEST(McFormat, ReadsThroughDispatch)
{
    Particles through(read(fixture("mc/basic.mc").c_str()));
    ASSERT_TRUE(through);
    expectMcBasic(*through, "mc/basic.mc through dispatch");
}

TEST(McFormat, EdgeFiles)
{
    {
        Particles p = readQuietly(readMC, fixture("mc/one-particle.mc"));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->numParticles(), 1);
        EXPECT_EQ(p->numAttributes(), 0);
    }
    {
        Particles p = readQuietly(readMC, fixture("mc/no-id.mc"));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->numParticles(), 0);
        ASSERT_EQ(p->numAttributes(), 2);
        expectAttribute(*p, 0, "position", VECTOR, 3);
        expectAttribute(*p, 1, "mass", FLOAT, 1);
    }
    {
        std::string err;
        Particles p = readCapturing(readMC, fixture("mc/unmapped-tag.mc"), false, err);
        ASSERT_TRUE(p);
        // A channel without a matching attribute type costs that channel alone; the other
        // attributes keep their values.
        EXPECT_EQ(err, "Sprinx: Attribute 'velocity DVCA' cannot map type\n");
        ASSERT_EQ(p->numAttributes(), 2);
        EXPECT_EQ(componentFloat(*p, "mass", 1, 0), 0.25f);
    }
    {
        // Only the first channel group counts.
        Particles p = readQuietly(readMC, fixture("mc/two-groups.mc"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 2);
        EXPECT_EQ(intAt(*p, "id", 1), 2);
    }
    {
        Particles p = readQuietly(readMC, fixture("mc/no-underscore.mc"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numAttributes(), 2);
        expectAttribute(*p, 0, "id", INT, 1);
        expectAttribute(*p, 1, "b_c", FLOAT, 1);
    }
    {
        Particles p = readQuietly(readMC, fixture("mc/extreme-ids.mc"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 4);
        // Converting a floating-point value outside the range of int is undefined in C++, so the
        // reader has to clamp it to the nearest limit; NaN has no nearest limit and becomes 0.
        EXPECT_EQ(intAt(*p, "id", 0), 0); // NaN
        EXPECT_EQ(intAt(*p, "id", 1), INT_MAX);
        EXPECT_EQ(intAt(*p, "id", 2), INT_MIN);
        EXPECT_EQ(intAt(*p, "id", 3), 0);
    }
}

TEST(McFormat, HostileFilesFailWithOneMessage)
{
    // Two of the numbers sit at the edges of 32 bits: 4294967276 is 20 short of 2^32, and
    // 3000000000 does not fit a signed int.
    const std::vector<Refused> cases = {
        {"mc/bad-magic.mc", "Sprinx: Magic number '1179603512' of '"},
        {"mc/truncated-channel.mc", "Sprinx: channel group size "},
        {"mc/truncated-header.mc", "Sprinx: Unexpected end of file "},
        {"mc/block-past-group.mc", "Sprinx: Channel runs past the end of its group in file "},
        {"mc/name-length-huge.mc", "Sprinx: Channel runs past the end of its group in file "},
        {"mc/group-size-huge.mc", "Sprinx: channel group size 4294967276 is more than file "},
        {"mc/short-block.mc", "Sprinx: Channel 'position' holds 2 values for 3 particles in file ", true},
        {"mc/id-count-past-int.mc", "Sprinx: particle count 3000000000 is more than file "},
        {"mc/missing.mc", "Sprinx: Unable to open file "},
    };
    expectRefused(readMC, cases);
}

TEST(McFormat, CharArrayHelpers)
{
    char abc[] = "abc";
    char a[] = "a";
    char ab[] = "ab";
    char* two[] = {abc, a, nullptr};
    char* three[] = {abc, a, ab, nullptr};
    EXPECT_EQ(CharArrayLen(two), 2);
    EXPECT_EQ(CharArrayLen(nullptr), 0);
    // The array holds "abc" and "a", so neither a longer entry nor a shorter one counts as a match
    // for "ab".
    EXPECT_FALSE(IsStringInCharArray("ab", two));
    EXPECT_TRUE(IsStringInCharArray("ab", three));
    EXPECT_FALSE(IsStringInCharArray("ab", nullptr));
}

} // namespace
