// Value noise and the emitter's jitter.
#include "sprinx4MayaShared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace sprinx4Maya;

namespace {

// The lazy fill behind noiseAtValue is expected to give the same table as this seed, so the two
// have to stay equal.
constexpr long kSeed = 23479015;

// Expected noise at the whole number i. The mask folds negative and large indices into the table:
// -1 becomes 255 and 256 becomes 0. It reads valueTable1 directly, so the tables must be filled
// first.
float lattice(int i) { return valueTable1[permtable[i & kTableMask]]; }

} // namespace

TEST(SharedNoise, PermutationTable)
{
    EXPECT_EQ(kTableMask, 255);
    // Sorting a copy and comparing it with 0 to 255 proves that no value is missing or repeated.
    std::vector<int> sorted(permtable, permtable + 256);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 256; ++i) ASSERT_EQ(sorted[i], i);
    // Spot rows: the first, one in the middle and the last.
    const int row0[] = {254, 91, 242, 186, 90, 204, 85, 133, 233, 50, 187, 49, 182, 224, 144, 166};
    const int row6[] = {134, 15, 160, 238, 64, 6, 11, 196, 232, 26, 89, 0, 219, 112, 68, 30};
    const int row15[] = {158, 120, 17, 103, 248, 225, 230, 250, 208, 181, 151, 237, 201, 59, 136, 209};
    // Rows are 16 entries wide, so row 6 starts at index 96 and row 15 at 240.
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(permtable[c], row0[c]);
        EXPECT_EQ(permtable[96 + c], row6[c]);
        EXPECT_EQ(permtable[240 + c], row15[c]);
    }
}

TEST(SharedNoise, SplineIsCatmullRom)
{
    // x runs from k1 to k2; k0 and k3 are the outer neighbours. In the third row the weights at
    // 0.5 are -1, 9, 9 and -1 sixteenths, which gives (0 + 9 + 9 - 0) / 16 = 1.125.
    struct Row
    {
        float x, k0, k1, k2, k3, expected;
    } rows[] = {
        {0.0f, 3.0f, -1.0f, 7.0f, 2.0f, -1.0f}, // passes through k1 at 0
        {1.0f, 3.0f, -1.0f, 7.0f, 2.0f, 7.0f},  // and k2 at 1
        {0.5f, 0.0f, 1.0f, 1.0f, 0.0f, 1.125f}, // overshoot between equal knots
        {0.5f, 0.0f, 1.0f, 2.0f, 3.0f, 1.5f},   // linear knots stay linear
        {0.25f, 0.0f, 1.0f, 2.0f, 3.0f, 1.25f},     {0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f},
        {0.25f, 1.0f, 0.0f, 0.0f, 1.0f, -0.09375f},
    };
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(spline(r.x, r.k0, r.k1, r.k2, r.k3), r.expected) << r.x << " " << r.k0 << r.k1 << r.k2 << r.k3;
}

TEST(SharedNoise, TablesComeFromTheSeed)
{
    initTable(kSeed);
    EXPECT_EQ(isInitialized, 1);
    std::vector<float> first(valueTable1, valueTable1 + 256);

    // Entry i of each table is draw 3i, 3i + 1, 3i + 2 of the seeded generator.
    std::srand(static_cast<unsigned>(kSeed));
    // The draws are separate statements because their order decides which table gets which number.
    // Dividing in double and then narrowing to float must match initTable for exact equality.
    for (int i = 0; i < 256; ++i) {
        const float a = static_cast<float>(std::rand() / static_cast<double>(RAND_MAX));
        const float b = static_cast<float>(std::rand() / static_cast<double>(RAND_MAX));
        const float c = static_cast<float>(std::rand() / static_cast<double>(RAND_MAX));
        ASSERT_EQ(valueTable1[i], a) << i;
        ASSERT_EQ(valueTable2[i], b) << i;
        ASSERT_EQ(valueTable3[i], c) << i;
        ASSERT_GE(a, 0.0f);
        ASSERT_LE(a, 1.0f);
    }

    // A different seed must change the table and the first seed bring it back, even though
    // isInitialized is already 1.
    initTable(kSeed + 1);
    EXPECT_NE(std::memcmp(first.data(), valueTable1, sizeof valueTable1), 0);
    initTable(kSeed);
    EXPECT_EQ(std::memcmp(first.data(), valueTable1, sizeof valueTable1), 0);
}

TEST(SharedNoise, FirstUseFillsTablesFromTheFixedSeed)
{
    initTable(kSeed);
    std::vector<float> expected(valueTable1, valueTable1 + 256);
    // The zeroed table and cleared flag imitate a first use, so the expected copy is taken
    // beforehand.
    std::fill(valueTable1, valueTable1 + 256, 0.0f);
    isInitialized = 0;
    const float n = noiseAtValue(3.0f);
    EXPECT_EQ(isInitialized, 1);
    EXPECT_EQ(std::memcmp(expected.data(), valueTable1, sizeof valueTable1), 0);
    EXPECT_EQ(n, lattice(3));
}

TEST(SharedNoise, LatticeValuesPeriodAndWrap)
{
    initTable(kSeed);
    // The range runs past both ends of the 256-entry table. 0.375 is exact in binary, so adding
    // 256 loses no bits and the comparison can be exact.
    for (int i = -300; i <= 300; ++i) {
        const float x = static_cast<float>(i);
        ASSERT_EQ(noiseAtValue(x), lattice(i)) << i;
        ASSERT_EQ(noiseAtValue(x + 0.375f), noiseAtValue(x + 256.0f + 0.375f)) << i;
    }
    // -0.5 lies between lattice points -1 and 0: table indices 255 and 0.
    EXPECT_EQ(noiseAtValue(-0.5f), spline(0.5f, lattice(254), lattice(255), lattice(0), lattice(1)));
    EXPECT_EQ(noiseAtValue(10.25f), spline(0.25f, lattice(9), lattice(10), lattice(11), lattice(12)));
    // Beyond the int range floats are whole multiples of 256.
    EXPECT_EQ(noiseAtValue(3.0e9f), lattice(0));
    EXPECT_EQ(noiseAtValue(-3.0e12f), lattice(0));
}

TEST(SharedNoise, NoiseIsContinuousAndBounded)
{
    initTable(kSeed);
    float previous = noiseAtValue(-20.0f);
    // For table values from 0 to 1 the spline peaks at 1.125 with knots 0, 1, 1, 0 and dips to
    // -0.125 with 1, 0, 0, 1. The walk crosses the seams at 0 and 256, where a wrong wrap would
    // show as a jump.
    for (float x = -20.0f; x < 280.0f; x += 0.01f) {
        const float n = noiseAtValue(x);
        ASSERT_GE(n, -0.125f) << x;
        ASSERT_LE(n, 1.125f) << x;
        ASSERT_LT(std::fabs(n - previous), 0.05f) << x;
        previous = n;
    }
}

TEST(SharedJitter, ZeroMagnitudeLeavesTablesUntouched)
{
    // With the flag cleared, a single noise lookup would fill the tables and set it to 1, so
    // finding 0 afterwards proves the early return.
    isInitialized = 0;
    std::fill(valueTable1, valueTable1 + 256, 0.0f);
    for (float magnitude : {0.0f, -1.0f, -0.0f}) {
        MVector v = jitterPoint(17, 1.0f, 3.0f, magnitude);
        EXPECT_EQ(v.x, 0.0);
        EXPECT_EQ(v.y, 0.0);
        EXPECT_EQ(v.z, 0.0);
    }
    EXPECT_EQ(isInitialized, 0);
    // The tables are global, so they are filled again for the tests that follow.
    initTable(kSeed);
}

TEST(SharedJitter, OffsetsFollowTheNoise)
{
    initTable(kSeed);
    const int id = 41;
    const float freq = 0.7f, seed = 5.0f, mag = 2.0f;
    MVector v = jitterPoint(id, freq, seed, mag);
    // The grouping matters: x is summed in double, while y and z add their integer offsets before
    // the conversion to float.
    const float xIn = static_cast<float>(id + 0.124 + seed) * freq;
    const float yIn = (static_cast<float>(id + 1042321) + seed) * freq;
    const float zIn = (static_cast<float>(id - 2350212) + seed) * freq;
    EXPECT_DOUBLE_EQ(v.x, (noiseAtValue(xIn) - 0.5) * 2.0 * mag);
    EXPECT_DOUBLE_EQ(v.y, (noiseAtValue(yIn) - 0.5) * 2.0 * mag);
    EXPECT_DOUBLE_EQ(v.z, (noiseAtValue(zIn) - 0.5) * 2.0 * mag);

    // Repeatable, bounded, and distinct per particle.
    int differing = 0;
    for (int i = -50; i < 200; ++i) {
        MVector a = jitterPoint(i, 0.3f, 1.5f, 0.8f);
        MVector b = jitterPoint(i, 0.3f, 1.5f, 0.8f);
        ASSERT_EQ(a.x, b.x);
        ASSERT_EQ(a.y, b.y);
        ASSERT_EQ(a.z, b.z);
        // The noise peaks at 1.125, and (1.125 - 0.5) * 2 = 1.25 times the magnitude.
        for (double c : {a.x, a.y, a.z}) ASSERT_LE(std::fabs(c), 1.25 * 0.8 + 1e-9) << i;
        MVector next = jitterPoint(i + 1, 0.3f, 1.5f, 0.8f);
        if (next.x != a.x || next.y != a.y || next.z != a.z) ++differing;
    }
    EXPECT_GT(differing, 240);

    // Ids near the ends of the int range wrap in 32 bits.
    MVector high = jitterPoint(2147483647, 1.0f, 0.0f, 1.0f);
    EXPECT_TRUE(std::isfinite(high.x) && std::isfinite(high.y) && std::isfinite(high.z));
    MVector low = jitterPoint(-2147483647 - 1, 1.0f, 0.0f, 1.0f);
    EXPECT_TRUE(std::isfinite(low.x) && std::isfinite(low.y) && std::isfinite(low.z));
}
