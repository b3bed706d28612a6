/*
 * Checks the PDC reader and writer, and the bit-level float and double conversions, against
 * fixtures, hand-built byte strings and what the FPU computes. Most tests write a particle set to
 * a temporary directory and read it back, or read a fixture, and compare bit patterns where a
 * float comparison would hide a difference. The written bytes are compared with widenFloatBits,
 * which has its own test against the hardware, so a failure there also puts the widening test in
 * doubt. FlushToZero changes the thread's FPU mode and must be scoped around just the calls under
 * test.
 */
#include "FloatBits.h"
#include "GoldenSets.h"
#include "MayaFormatsTestUtil.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>
#include <xmmintrin.h>

using namespace Sprinx;
using namespace mayatest;
using testutil::fixture;

namespace {

// Sets flush-to-zero and denormals-are-zero for the scope, then restores the mode.
class FlushToZero
{
public:
    // 0x8000 is flush-to-zero and 0x0040 is denormals-are-zero in the SSE control register. Or-ing
    // them in keeps the caller's rounding mode and exception masks.
    FlushToZero() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040); }
    // The whole register goes back, so exception flags raised inside the scope vanish too, and a
    // test can compare the register before and after for equality.
    ~FlushToZero() { _mm_setcsr(saved); }

private:
    unsigned saved;
};

void expectBasic(const ParticlesData& particles, const std::string& context)
{
    expectBasicSet(particles, Values::Exact, Ids::FloatBits, context);
}

// Integer ids ride in the bits of floats: denormal, NaN and infinity patterns included.
TEST(PdcFormat, IdsSurviveFlushToZeroAndDenormalsAreZero)
{
    // As float bits, 0x7FFFFF is the largest denormal, 0x800000 the smallest normal, 2139095040
    // infinity and 2139095041 a signalling NaN. On the negative side, INT32_MIN is -0.0,
    // 0x80000001 the smallest denormal and -4194305 (0xFFBFFFFF) a signalling NaN.
    const int32_t ids[] = {
        0,          1,          2,         42, 0x7FFFFF, 0x800000, 2139095040, 2139095041,
        2143289343, 2143289344, INT32_MAX, -1, -4194305, -8388607, INT32_MIN,  static_cast<int32_t>(0x80000001u)};
    const int n = static_cast<int>(sizeof ids / sizeof ids[0]);
    testutil::TempDir dir;
    const unsigned before = _mm_getcsr();
    {
        // The mode covers writing and reading, so a conversion through the FPU in either direction
        // would show: id 1 is the denormal 0x00000001, which this mode turns into 0.
        FlushToZero mode;
        for (bool compressed : {false, true}) {
            Particles particles(create());
            const ParticleAttribute id = particles->addAttribute("id", INT, 1);
            particles->addParticles(n);
            for (int p = 0; p < n; ++p) *particles->mutableValuesOf<int32_t>(id, p) = ids[p];
            const std::string path = dir.file(compressed ? "ids.pdc.gz" : "ids.pdc");
            ASSERT_TRUE(writePDC(path.c_str(), *particles, compressed));
            Particles back = readQuietly(readPDC, path);
            ASSERT_TRUE(back);
            // Bits are compared, not floats: a NaN never equals itself, and in this mode a
            // denormal equals zero.
            for (int p = 0; p < n; ++p) EXPECT_EQ(componentBits(*back, "id", p, 0), bitsOf(ids[p])) << ids[p];
        }
        Particles golden = readQuietly(readPDC, fixture("pdc/basic.pdc"));
        ASSERT_TRUE(golden);
        expectBasic(*golden, "golden under flush-to-zero");
    }
    EXPECT_EQ(_mm_getcsr(), before);
}

// Floats are widened in groups where they can be; every value, at every place in a group of
// one class or of mixed classes, comes out as the exact double, big-endian, in either FPU mode.
TEST(PdcFormat, WrittenDoublesAreTheExactWidening)
{
    const uint32_t specials[] = {0u,          0x80000000u,                           // zeros
                                 1u,          0x807FFFFFu, 0x00400000u, 0x803FFFFFu, // denormals
                                 0x00800000u, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x80800000u, // the smallest and largest normals
                                 0x7F800000u, 0xFF800000u,                           // infinities
                                 0x7F800001u, 0xFFBFFFFFu, 0x7FA00000u, 0xFF800001u, // signalling NaNs
                                 0x7FC00000u, 0x7FC00001u, 0xFFFFFFFFu};             // quiet NaNs
    const size_t specialCount = sizeof specials / sizeof specials[0];
    std::mt19937 random(11);
    // Random sign and mantissa with an exponent field of 1 to 254, which leaves out 0 (zeros and
    // denormals) and 255 (infinities and NaNs).
    const auto normal = [&] { return (random() & 0x807FFFFFu) | ((1 + random() % 254) << 23); };
    // The exponent field stays 0, and the low bit is forced on so that the value can't be a zero.
    const auto denormal = [&] { return (random() & 0x807FFFFFu) | 1u; };
    std::vector<uint32_t> patterns;
    // 120 groups of four, with the kind of group chosen by the group number modulo 5. The 24
    // groups of specials start one entry further along the 19-entry table each time, so every
    // special gets a turn at each of the four places.
    for (int group = 0; group < 120; ++group)
        for (int k = 0; k < 4; ++k) switch (group % 5) {
            case 0: patterns.push_back(normal()); break;
            case 1: patterns.push_back(denormal()); break;
            // Group 2 gives 8, 9, 10 and 11. The largest here is 471, so as floats these are all
            // tiny denormals.
            case 2: patterns.push_back(static_cast<uint32_t>(group * 4 + k)); break; // small integer ids
            case 3: patterns.push_back(specials[(group * 4 + k) % specialCount]); break;
            // One special sits among three normals, its place moving with the group number: group
            // 9 has specials[9], 0x80800000, at place 1.
            default: patterns.push_back(k == group % 4 ? specials[group % specialCount] : normal());
            }
    // This makes 481 values, one more than a multiple of four.
    patterns.push_back(0x7F800001u); // a tail shorter than a group
    Particles particles(create());
    const ParticleAttribute value = particles->addAttribute("v", FLOAT, 1);
    particles->addParticles(static_cast<int>(patterns.size()));
    for (size_t p = 0; p < patterns.size(); ++p)
        std::memcpy(particles->mutableValuesOf<float>(value, p), &patterns[p], 4);
    testutil::TempDir dir;
    const std::string path = dir.file("widen.pdc");
    for (bool flushing : {false, true}) {
        {
            // The guard lives on the heap because it is needed in one pass of the two. Its block
            // closes before the file is read, so the checks run in the default mode both times.
            std::unique_ptr<FlushToZero> mode(flushing ? new FlushToZero : nullptr);
            ASSERT_TRUE(writePDC(path.c_str(), *particles, false));
        }
        const std::string bytes = testutil::readFile(path);
        // 28 bytes of file header, then the name's length (4), the name "v" (1) and the type code
        // (4). The doubles start at byte 37, and 481 of them make a file of 3885 bytes.
        const size_t start = 28 + 4 + 1 + 4;
        ASSERT_EQ(bytes.size(), start + 8 * patterns.size());
        for (size_t p = 0; p < patterns.size(); ++p) {
            uint64_t written = 0;
            // The cast to unsigned char matters: a byte of 0x80 or more could otherwise be
            // sign-extended and set all the bits above it.
            for (int b = 0; b < 8; ++b) written = written << 8 | static_cast<unsigned char>(bytes[start + 8 * p + b]);
            EXPECT_EQ(written, widenFloatBits(patterns[p])) << std::hex << patterns[p] << " flushing " << flushing;
        }
    }
}

TEST(PdcFormat, BitConversionsAgreeWithTheHardwareInDefaultMode)
{
    // Every 4099th pattern, every denormal below 2^12 and the edges: widening is exact and
    // keeps NaN payloads, narrowing it back gives the same bits.
    std::vector<uint32_t> patterns;
    // The counter is 64 bits wide because a 32-bit one would wrap and never exceed 0xFFFFFFFF. The
    // step is odd, so the low bits vary over the million or so samples.
    for (uint64_t f = 0; f <= 0xFFFFFFFFu; f += 4099) patterns.push_back(static_cast<uint32_t>(f));
    for (uint32_t f = 0; f < 4096; ++f) patterns.push_back(f), patterns.push_back(f | 0x80000000u);
    for (uint32_t f :
         {0x007FFFFFu, 0x00800000u, 0x7F7FFFFFu, 0x7F800000u, 0x7F800001u, 0x7FBFFFFFu, 0x7FC00000u, 0xFFFFFFFFu})
        patterns.push_back(f);
    for (uint32_t f : patterns) {
        const uint64_t wide = widenFloatBits(f);
        float value;
        std::memcpy(&value, &f, 4);
        // NaNs skip the hardware comparison because the FPU sets the quiet bit of a signalling NaN
        // while converting it. The round trip further down still covers them.
        if (!std::isnan(value)) {
            const double hardware = value;
            uint64_t hardwareBits;
            std::memcpy(&hardwareBits, &hardware, 8);
            ASSERT_EQ(wide, hardwareBits) << std::hex << f;
        }
        ASSERT_EQ(narrowDoubleBits(wide), f) << std::hex << f;
    }
    // Doubles that are not floats round to nearest, ties to even, as the hardware does.
    std::mt19937_64 random(7);
    std::vector<uint64_t> doubles;
    for (int i = 0; i < 200000; ++i) {
        // Exponents around the float's range, where rounding, denormals and overflow happen.
        const uint64_t exponent = 1023 - 160 + random() % 300;
        // The exponent field runs from 863 to 1162, powers of two from -160 to 139. That reaches
        // below the smallest float denormal, 2^-149, and above the largest finite float, just
        // under 2^128.
        doubles.push_back((random() & 0x800FFFFFFFFFFFFFull) | exponent << 52);
    }
    // The first two are ties: 1 + 2^-24 goes down to 1, and 1 + 3 * 2^-24 goes up to 0x3F800002.
    // The third lies halfway between the largest float and 2^128 and becomes infinity, while the
    // fourth, one bit less, stays finite. 0x3690000000000001 is just over half the smallest
    // denormal and rounds up to it.
    for (uint64_t d : {0x3FF0000010000000ull, 0x3FF0000030000000ull, 0x47EFFFFFF0000000ull, 0x47EFFFFFEFFFFFFFull,
                       0x36A0000000000000ull, 0x3690000000000001ull, 0x0000000000000001ull, 0x7FEFFFFFFFFFFFFFull})
        doubles.push_back(d);
    for (uint64_t d : doubles) {
        double value;
        std::memcpy(&value, &d, 8);
        ASSERT_EQ(narrowDoubleBits(d), bitsOf(static_cast<float>(value))) << std::hex << d;
    }
    // NaN doubles stay NaN floats, with the payload's upper bits.
    EXPECT_EQ(narrowDoubleBits(0x7FF0000000000001ull), 0x7FC00000u);
    // The NaN above has its one payload bit among the 29 that narrowing drops; without the quiet
    // bit it would turn into infinity. Here bit 29 survives as bit 0, hence 0xFFC00001.
    EXPECT_EQ(narrowDoubleBits(0xFFF8000020000000ull), 0xFFC00001u);
}

TEST(PdcFormat, EdgeFiles)
{
    {
        Particles p = readQuietly(readPDC, fixture("pdc/zero-attributes.pdc"));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->numParticles(), 5);
        // The particle count holds even with no attribute to carry values.
        EXPECT_EQ(p->numAttributes(), 0);
    }
    {
        Particles p = readQuietly(readPDC, fixture("pdc/zero-particles.pdc"));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->numParticles(), 0);
        // With no particles, the attributes are still listed with their names and types.
        ASSERT_EQ(p->numAttributes(), 2);
        expectAttribute(*p, 0, "position", VECTOR, 3);
        expectAttribute(*p, 1, "radius", FLOAT, 1);
    }
    {
        Particles p = readQuietly(readPDC, fixture("pdc/empty-name.pdc"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numAttributes(), 1);
        expectAttribute(*p, 0, "", FLOAT, 1);
        EXPECT_EQ(componentFloat(*p, "", 0, 0), 2.0f);
    }
    {
        // Version, byte order and the spare words mean nothing: the data is big-endian.
        Particles p = readQuietly(readPDC, fixture("pdc/byte-order-2.pdc"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 2);
        EXPECT_EQ(componentFloat(*p, "radius", 0, 0), 1.0f);
        EXPECT_EQ(componentFloat(*p, "radius", 1, 0), 2.0f);
    }
    {
        // Rounding cases in order: inexact, denormal, underflow to zero, overflow to infinity,
        // negative zero, the tie that becomes infinity, a tie down to 1.0, and a tie between one
        // and two denormal steps that goes to the even two, 0x80000002.
        const double written[] = {0.1,
                                  1e-40,
                                  1e-50,
                                  1e39,
                                  -0.0,
                                  3.4028235677973366e38,
                                  1.0 + std::ldexp(1.0, -24),
                                  -1.5 * std::ldexp(1.0, -149)};
        Particles p = readQuietly(readPDC, fixture("pdc/maya-doubles.pdc"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(componentBits(*p, "mass", i, 0), bitsOf(static_cast<float>(written[i]))) << written[i];
    }
}

TEST(PdcFormat, RepeatedNameIsDroppedAndTheNextRecordReadsRight)
{
    std::string err;
    Particles p = readCapturing(readPDC, fixture("pdc/duplicate-name.pdc"), false, err);
    ASSERT_TRUE(p);
    EXPECT_EQ(err, "Sprinx: addAttribute failed because attr 'radius' already exists\n");
    ASSERT_EQ(p->numAttributes(), 2);
    EXPECT_EQ(componentFloat(*p, "radius", 0, 0), 1.0f);
    EXPECT_EQ(componentFloat(*p, "radius", 1, 0), 2.0f);
    // These come out as 5 and 6 only if the dropped record's values were passed over as well as
    // its name.
    EXPECT_EQ(componentFloat(*p, "mass", 0, 0), 5.0f);
    EXPECT_EQ(componentFloat(*p, "mass", 1, 0), 6.0f);
}

// A file that repeats one name many times reports the repeat once, not once per record.
TEST(PdcFormat, ManyRepeatsOfOneNameGiveOneMessage)
{
    auto be32 = [](int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        return std::string{char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    };
    // After the magic come four words that the reader ignores, then 1 particle and 1000
    // attributes.
    std::string bytes = "PDC " + be32(1) + be32(1) + be32(0) + be32(0) + be32(1) + be32(1000);
    // Each record is 17 bytes: name length, "a", type code 3 and one 8-byte double for the single
    // particle.
    for (int r = 0; r < 1000; ++r) bytes += be32(1) + "a" + be32(3) + std::string(8, '\0');
    testutil::TempDir dir;
    const std::string path = dir.file("repeats.pdc");
    testutil::writeFile(path, bytes);
    std::string err;
    Particles p = readCapturing(readPDC, path, false, err);
    ASSERT_TRUE(p);
    EXPECT_EQ(err, "Sprinx: addAttribute failed because attr 'a' already exists\n");
    EXPECT_EQ(p->numAttributes(), 1);
    // A headers-only read lists every record, repeats included, where the full read keeps one.
    Particles headers = readCapturing(readPDC, path, true, err);
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->numAttributes(), 1000);
}

TEST(PdcFormat, HostileFilesFailWithOneMessage)
{
    // Each text is the start of the expected message and stops where the path begins. Counts and
    // lengths that the file can't hold are reported as such, so truncated-values.pdc fails on its
    // particle count.
    const std::vector<Refused> cases = {
        {"pdc/bad-magic.pdc", "Sprinx: Magic number '542196816' of '"},
        {"pdc/truncated-header.pdc", "Sprinx: Unexpected end of file "},
        {"pdc/truncated-values.pdc", "Sprinx: particle count 4 is more than file "},
        {"pdc/negative-particles.pdc", "Sprinx: Negative particle count -1 in file "},
        {"pdc/huge-particles.pdc", "Sprinx: particle count 2000000000 is more than file "},
        {"pdc/negative-attributes.pdc", "Sprinx: Negative attribute count -3 in file "},
        {"pdc/huge-attributes.pdc", "Sprinx: attribute count 2000000000 is more than file "},
        {"pdc/negative-name-length.pdc", "Sprinx: Negative attribute name length -5 in file "},
        {"pdc/name-past-end.pdc", "Sprinx: attribute name length 1000 is more than file "},
        {"pdc/bad-type.pdc", "Sprinx: Unknown type code 4 of attribute 'radius' in file "},
        {"pdc/missing.pdc", "Sprinx: Unable to open file "},
    };
    expectRefused(readPDC, cases);
}

TEST(PdcFormat, CorruptCompressedDataFails)
{
    testutil::TempDir dir;
    const std::string path = dir.file("corrupt.pdc");
    std::string bytes = testutil::readFile(fixture("pdc/basic.pdc.gz"));
    // The damage starts past the 10 fixed bytes of the gzip header, so the file still looks like
    // gzip and the failure comes from its contents.
    for (size_t i = 40; i < 60; ++i) bytes[i] = static_cast<char>(0xFF);
    testutil::writeFile(path, bytes);
    for (bool headersOnly : {false, true}) {
        std::string err;
        EXPECT_FALSE(readCapturing(readPDC, path, headersOnly, err));
        expectFailureLines(err, "corrupt");
    }
}

TEST(PdcFormat, WriterFillsWhatAnAttributeLacks)
{
    // A short vector and a NONE attribute still give records of the size the header states.
    Particles particles(create());
    // A VECTOR record has three doubles per particle, so the missing third component has to be
    // filled with 0.
    const ParticleAttribute pair = particles->addAttribute("pair", VECTOR, 2);
    particles->addAttribute("nothing", NONE, 1);
    // A FLOAT record has one double per particle, so components 1 and 2 are not written and the
    // attribute comes back with a count of 1.
    const ParticleAttribute triple = particles->addAttribute("triple", FLOAT, 3);
    particles->addParticles(2);
    for (int p = 0; p < 2; ++p) {
        float* two = particles->mutableValuesOf<float>(pair, p);
        two[0] = 1.0f + p, two[1] = 2.0f + p;
        float* three = particles->mutableValuesOf<float>(triple, p);
        three[0] = 7.0f + p, three[1] = 8, three[2] = 9;
    }
    testutil::TempDir dir;
    const std::string path = dir.file("odd.pdc");
    ASSERT_TRUE(writePDC(path.c_str(), *particles, false));
    // Each record has 8 bytes for name length and type code, then the name, then the doubles of
    // two particles: 28 + 60 + 31 + 30 = 149 bytes.
    EXPECT_EQ(testutil::readFile(path).size(), 28u + (8 + 4 + 2 * 24) + (8 + 7 + 2 * 8) + (8 + 6 + 2 * 8));
    Particles back = readQuietly(readPDC, path);
    ASSERT_TRUE(back);
    expectAttribute(*back, 0, "pair", VECTOR, 3);
    expectAttribute(*back, 1, "nothing", FLOAT, 1);
    expectAttribute(*back, 2, "triple", FLOAT, 1);
    EXPECT_EQ(componentFloat(*back, "pair", 1, 0), 2.0f);
    EXPECT_EQ(componentFloat(*back, "pair", 1, 1), 3.0f);
    EXPECT_EQ(componentFloat(*back, "pair", 1, 2), 0.0f);
    EXPECT_EQ(componentFloat(*back, "nothing", 1, 0), 0.0f);
    EXPECT_EQ(componentFloat(*back, "triple", 1, 0), 8.0f);
}

} // namespace
