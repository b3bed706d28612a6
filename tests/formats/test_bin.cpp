/*
 * Checks the bin reader and writer against fixtures, exact byte sizes and round trips. A bin file
 * has a fixed set of fifteen fields, so the tests look at what happens when a particle set has
 * fewer, other or oddly shaped attributes: missing fields take defaults, and unknown names are
 * only reported. Writing goes through writeQuietly, which keeps the writer's progress text out of
 * the log and expects no error text. Most tests then read the file back and compare values, and
 * expectDefaults states what an absent field must hold.
 */
#include "GoldenSets.h"
#include "MayaFormatsTestUtil.h"

#include <cmath>
#include <iostream>
#include <limits>

using namespace Sprinx;
using namespace mayatest;
using testutil::fixture;

namespace {

std::string binFixture(const std::string& name) { return fixture("bin/" + name); }

// The writer reports its progress on the standard output; keep it out of the test log.
bool writeQuietly(const std::string& path, const ParticlesData& particles, bool compressed, std::string* out = nullptr)
{
    testutil::captureOutput();
    std::string err;
    const bool written = writeCapturing(writeBIN, path, particles, compressed, err);
    const std::string printed = testutil::capturedOutput();
    if (out) *out = printed;
    // Any error text fails the test here, even if the write returned true. The result itself is
    // passed on for the caller to assert.
    EXPECT_EQ(err, "") << path;
    return written;
}

// A particle as the writer leaves it when the set gives nothing but these.
void expectDefaults(const ParticlesData& particles, int p, bool positionGiven)
{
    // Adds the particle's index to the messages of the checks below, which would otherwise name
    // only the field.
    SCOPED_TRACE(p);
    for (const char* vector : {"position", "velocity", "force", "vorticity", "normal", "uvw"}) {
        // A set that gives positions checks them itself; the other vectors must still be zero.
        if (positionGiven && std::string(vector) == "position") continue;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(componentFloat(particles, vector, p, c), 0.0f) << vector;
    }
    // Defaults are not all zero: neighbors and age start at 0, while the six scalars below start
    // at 1.
    EXPECT_EQ(componentFloat(particles, "neighbors", p, 0), 0.0f);
    EXPECT_EQ(componentFloat(particles, "age", p, 0), 0.0f);
    for (const char* scalar : {"isolationTime", "viscosity", "density", "pressure", "mass", "temperature"})
        EXPECT_EQ(componentFloat(particles, scalar, p, 0), 1.0f) << scalar;
    // A missing id becomes the particle's index. It is compared as bits because the field is an
    // integer, not a float.
    EXPECT_EQ(componentBits(particles, "id", p, 0), bitsOf(int32_t(p)));
}

// basic.bin: test_conformance.cpp. Another header text changes nothing.
TEST(BinFormat, OtherHeaderTextReadsEveryFieldFromItsOffset)
{
    Particles p = readQuietly(readBIN, binFixture("other-header.bin"));
    ASSERT_TRUE(p);
    expectBinFields(*p, 1, "other-header.bin");
}

// The written file itself: test_conformance.cpp.
TEST(BinFormat, WriterReportsOnStandardOutput)
{
    testutil::TempDir dir;
    for (bool compressed : {false, true}) {
        Particles particles(create());
        fillBasic(*particles); // position, velocity, id and "radius", which has no field
        std::string printed;
        ASSERT_TRUE(writeQuietly(dir.file("basic.bin"), *particles, compressed, &printed));
        std::string expected;
        // Expected for each of the four particles: its index, the attribute names, and the note
        // after "radius". The two blanks in "that  we" belong to the text, and compressing must
        // not change any of it.
        for (int i = 0; i < 4; ++i)
            expected +=
                std::to_string(i) + "\nposition\nvelocity\nid\nradius\nAttribute found that  we don't support yet\n";
        EXPECT_EQ(printed, expected) << compressed;
    }
}

// Past the tens, hundreds and thousands, and over more particles than the writer puts
// together at once, in either layout: every index's lines, and every record as written.
TEST(BinFormat, ManyParticlesReportAndReadBackEveryIndex)
{
    const int n = 2345;
    testutil::TempDir dir;
    for (bool interleaved : {false, true}) {
        Particles particles(interleaved ? createInterleave() : create());
        // The order of these four calls is the order in which the names must appear in the printed
        // report.
        const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
        particles->addAttribute("spin", FLOAT, 1);
        const ParticleAttribute neighbors = particles->addAttribute("neighbors", FLOAT, 1);
        const ParticleAttribute id = particles->addAttribute("id", INT, 1);
        particles->addParticles(n);
        for (int p = 0; p < n; ++p) {
            // Halves of this size are exact in a float, so the values can be compared with ==
            // later. Neighbors get a fraction that writing must drop (particle 10 has 1.75 and
            // reads back 1), and ids start below zero, at -1000.
            for (int c = 0; c < 3; ++c) particles->mutableValuesOf<float>(position, p)[c] = 0.5f * p + c;
            *particles->mutableValuesOf<float>(neighbors, p) = p % 9 + 0.75f;
            *particles->mutableValuesOf<int32_t>(id, p) = 7 * p - 1000;
        }
        std::string printed;
        const std::string path = dir.file("many.bin");
        ASSERT_TRUE(writeQuietly(path, *particles, false, &printed)) << interleaved;
        std::string expected;
        for (int p = 0; p < n; ++p)
            expected += std::to_string(p) + "\nposition\nspin\nAttribute found that  we don't support yet\n"
                                            "neighbors\nid\n";
        EXPECT_TRUE(printed == expected) << interleaved; // too long to print a difference
        Particles back = readQuietly(readBIN, path);
        ASSERT_TRUE(back) << interleaved;
        ASSERT_EQ(back->numParticles(), n);
        // Mismatches are counted and checked once, so a broken layout gives one failure instead of
        // thousands.
        int wrong = 0;
        for (int p = 0; p < n; ++p) {
            for (int c = 0; c < 3; ++c) wrong += componentFloat(*back, "position", p, c) != 0.5f * p + c;
            wrong += componentFloat(*back, "neighbors", p, 0) != static_cast<float>(p % 9);
            wrong += componentBits(*back, "id", p, 0) != bitsOf(int32_t(7 * p - 1000));
            // The set has no mass, so this checks that the default reaches every record, not just
            // the first ones.
            wrong += componentFloat(*back, "mass", p, 0) != 1.0f;
        }
        EXPECT_EQ(wrong, 0) << interleaved;
    }
}

TEST(BinFormat, PositionAloneReadsBackWithEveryDefault)
{
    Particles particles(create());
    const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    particles->addParticles(2);
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 3; ++c) particles->mutableValuesOf<float>(position, p)[c] = 1.0f + 3 * p + c;
    testutil::TempDir dir;
    const std::string path = dir.file("position.bin");
    ASSERT_TRUE(writeQuietly(path, *particles, false));
    // Comparing whole files also covers bytes that the reader does not turn into attributes. It
    // needs the writer's output to be the same on every run.
    EXPECT_TRUE(testutil::readFile(path) == testutil::readFile(binFixture("written-position.bin")));
    Particles back = readQuietly(readBIN, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->numParticles(), 2);
    expectFifteen(*back);
    for (int p = 0; p < 2; ++p) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(componentFloat(*back, "position", p, c), 1.0f + 3 * p + c);
        expectDefaults(*back, p, true);
    }
}

TEST(BinFormat, NeighborsAreTruncatedTowardZeroWithinTheIntegerRange)
{
    // The file stores neighbors as integers, and C++ leaves converting a NaN or an out-of-range
    // float to an integer undefined, so the writer has to handle those values itself.
    const float written[] = {2.7f, -2.7f, 0.5f, 1e10f, -1e10f, std::numeric_limits<float>::quiet_NaN(), 16777216.0f};
    // -2.7 gives -2, not -3. 1e10 is held at the largest integer, 2147483647, which becomes
    // 2147483648 as a float because floats of that size are 128 or more apart. NaN gives 0.
    const float read[] = {2.0f, -2.0f, 0.0f, 2147483648.0f, -2147483648.0f, 0.0f, 16777216.0f};
    const int n = 7;
    Particles particles(create());
    const ParticleAttribute neighbors = particles->addAttribute("neighbors", FLOAT, 1);
    particles->addParticles(n);
    for (int p = 0; p < n; ++p) *particles->mutableValuesOf<float>(neighbors, p) = written[p];
    testutil::TempDir dir;
    const std::string path = dir.file("neighbors.bin");
    ASSERT_TRUE(writeQuietly(path, *particles, false));
    Particles back = readQuietly(readBIN, path);
    ASSERT_TRUE(back);
    for (int p = 0; p < n; ++p) EXPECT_EQ(componentFloat(*back, "neighbors", p, 0), read[p]) << written[p];

    // Integer neighbors are taken as integers, not as the bits of a float.
    Particles counted(create());
    // Taken as the bits of a float, 12 would be a tiny fraction and be truncated to 0.
    const ParticleAttribute intNeighbors = counted->addAttribute("neighbors", INT, 1);
    counted->addParticles(1);
    *counted->mutableValuesOf<int32_t>(intNeighbors, 0) = 12;
    ASSERT_TRUE(writeQuietly(path, *counted, false));
    back = readQuietly(readBIN, path);
    ASSERT_TRUE(back);
    EXPECT_EQ(componentFloat(*back, "neighbors", 0, 0), 12.0f);
}

TEST(BinFormat, WriterTakesNoMoreThanAnAttributeHolds)
{
    // Known names with fewer components or no storage: what they lack keeps the default.
    Particles particles(create());
    // With two of three components given, the third must read back as 0 and not as whatever lies
    // next in the set's memory.
    const ParticleAttribute velocity = particles->addAttribute("velocity", VECTOR, 2);
    particles->addAttribute("mass", NONE, 1);
    particles->addAttribute("normal", VECTOR, 0);
    const ParticleAttribute age = particles->addAttribute("age", FLOAT, 3);
    particles->addParticles(2);
    for (int p = 0; p < 2; ++p) {
        float* v = particles->mutableValuesOf<float>(velocity, p);
        v[0] = 5.0f + p, v[1] = 6.0f;
        float* a = particles->mutableValuesOf<float>(age, p);
        // The field holds one float, so only the first value may be written; the -1s must not turn
        // up in the file's age.
        a[0] = 9.0f + p, a[1] = -1, a[2] = -1;
    }
    testutil::TempDir dir;
    const std::string path = dir.file("short.bin");
    ASSERT_TRUE(writeQuietly(path, *particles, false));
    // The size depends only on the particle count: 110 bytes for each and 356 for the rest, so 576
    // here, whatever the attributes hold.
    EXPECT_EQ(testutil::readFile(path).size(), 356u + 2 * 110);
    Particles back = readQuietly(readBIN, path);
    ASSERT_TRUE(back);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(componentFloat(*back, "velocity", p, 0), 5.0f + p);
        EXPECT_EQ(componentFloat(*back, "velocity", p, 1), 6.0f);
        EXPECT_EQ(componentFloat(*back, "velocity", p, 2), 0.0f);
        EXPECT_EQ(componentFloat(*back, "mass", p, 0), 1.0f);
        EXPECT_EQ(componentFloat(*back, "normal", p, 0), 0.0f);
        EXPECT_EQ(componentFloat(*back, "age", p, 0), 9.0f + p);
        EXPECT_EQ(componentBits(*back, "id", p, 0), bitsOf(int32_t(p)));
    }
}

TEST(BinFormat, ZeroParticlesHoldTheFifteenFields)
{
    // The fields are fixed by the format, so they must be there without any particles, and in a
    // headers-only read as well.
    for (bool headersOnly : {false, true}) {
        Particles p = readQuietly(readBIN, binFixture("zero-particles.bin"), headersOnly);
        ASSERT_TRUE(p) << headersOnly;
        EXPECT_EQ(p->numParticles(), 0);
        expectFifteen(*p);
    }
}

TEST(BinFormat, HostileFilesFailWithOneMessage)
{
    // Most texts end where the path would follow; the two about the magic are complete. The magic
    // is read little-endian and printed in hexadecimal without leading zeros, so 1F 8B 08 00 shows
    // as 88b1f.
    const std::vector<Refused> cases = {
        {"bin/missing.bin", "Sprinx: Unable to open file "},
        {"bin/bad-magic.bin",
         "Sprinx: Magic number 'fabadb' of '" + binFixture("bad-magic.bin") + "' doesn't match BIN magic 'fabada'\n"},
        // A compressed file is no bin file: its first bytes 1F 8B 08 00 are no magic.
        {"bin/basic.bin.gz",
         "Sprinx: Magic number '88b1f' of '" + binFixture("basic.bin.gz") + "' doesn't match BIN magic 'fabada'\n"},
        {"bin/short-magic.bin", "Sprinx: Unexpected end of file "},
        {"bin/short-header.bin", "Sprinx: Unexpected end of file "},
        {"bin/truncated-records.bin", "Sprinx: particle count 3 is more than file "},
        {"bin/negative-particles.bin", "Sprinx: Negative particle count -1 in file "},
        {"bin/huge-particles.bin", "Sprinx: particle count 2000000000 is more than file "},
    };
    expectRefused(readBIN, cases);
    // The hexadecimal magic leaves the error stream's number format as it was.
    EXPECT_EQ(std::cerr.flags() & std::ios::basefield, std::ios::dec);
}

} // namespace
