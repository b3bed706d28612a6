/*
 * Holds the ptc reader and writer to one exact file format: readPTC gets fixtures and hand-built
 * bytes, while writePTC gets particle sets made in memory, whose output is inspected at fixed
 * offsets and read back. The offsets come from a single layout: a 188-byte header with the point
 * count at byte 8 and the box at bytes 16 to 39, then the declaration lines, then records of 20
 * bytes plus 4 for each declared float. Tests that look into records assert the file size first,
 * since the decoding helpers check no bounds. Compressed output goes through an outside gzip
 * before its bytes are compared.
 */
#include "GoldenSets.h"
#include "MayaFormatsTestUtil.h"
#include "TextIO.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace Sprinx;
using namespace mayatest;
using testutil::fixture;

namespace {

// Decodes two bytes, low byte first, which is how a record stores each half of a normal: bytes
// 0x00 0x80 give 0x8000, or 32768. Both offset and offset + 1 must lie inside the string.
uint16_t code(const std::string& bytes, size_t offset)
{
    // Plain char may be signed, and 0xFF would then widen to an int with all its high bits set and
    // swamp the other byte in the OR. Going through unsigned char keeps each byte between 0 and
    // 255.
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                 static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

float floatAt(const std::string& bytes, size_t offset)
{
    float value;
    // Copying the four bytes avoids a misaligned read: an 11-byte declaration line puts the
    // records at odd offsets, such as 199 + 16 = 215. The bytes are taken in the machine's own
    // order.
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST(PtcFormat, EdgeFiles)
{
    {
        Particles p = readQuietly(readPTC, fixture("ptc/no-declarations.ptc"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 2);
        ASSERT_EQ(p->numAttributes(), 3);
        // A file that declares nothing still yields these three attributes in this order, so
        // declared ones start at index 3 in the blocks that follow.
        expectAttribute(*p, 0, "position", VECTOR, 3);
        expectAttribute(*p, 1, "normal", VECTOR, 3);
        expectAttribute(*p, 2, "radius", FLOAT, 1);
        EXPECT_EQ(componentFloat(*p, "position", 1, 2), 6.0f);
        EXPECT_EQ(componentFloat(*p, "normal", 0, 2), 1.0f);
        EXPECT_EQ(componentFloat(*p, "radius", 1, 0), 0.5f);
    }
    {
        // Clashing names get the first free number; blanks and '\r' before the newline stay.
        Particles p = readQuietly(readPTC, fixture("ptc/names.ptc"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 1);
        // The declared values count up through the record, so each entry's first value is the
        // previous first plus the previous width: Cs starts at 2 with three floats, so Cs1 starts
        // at 5. A reader that misjudged one width would shift the values behind it.
        const struct
        {
            const char* name;
            ParticleAttributeType type;
            int count;
            float first;
        } expected[] = {{"radius1", FLOAT, 1, 1}, {"Cs", FLOAT, 3, 2},     {"Cs1", FLOAT, 3, 5}, {"Cs2", FLOAT, 3, 8},
                        {"area", FLOAT, 1, 11},   {"N", VECTOR, 3, 12},    {"v", VECTOR, 3, 15}, {"p", VECTOR, 3, 18},
                        {"crlf\r", FLOAT, 1, 21}, {"trail ", FLOAT, 1, 22}};
        ASSERT_EQ(p->numAttributes(), 13);
        for (int i = 0; i < 10; ++i) {
            expectAttribute(*p, 3 + i, expected[i].name, expected[i].type, expected[i].count);
            for (int c = 0; c < expected[i].count; ++c)
                EXPECT_EQ(componentFloat(*p, expected[i].name, 0, c), expected[i].first + c) << expected[i].name;
        }
        EXPECT_EQ(componentFloat(*p, "radius", 0, 0), 1.0f);
    }
    {
        Particles p = readQuietly(readPTC, fixture("ptc/zero-in-name.ptc"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numAttributes(), 5);
        expectAttribute(*p, 3, "a", FLOAT, 1);
        expectAttribute(*p, 4, "a1", FLOAT, 1);
        EXPECT_EQ(componentFloat(*p, "a1", 0, 0), 2.0f);
    }
    {
        // The header keeps the count as a double, so a fraction is possible; it is no error, and a
        // whole number of points is read.
        Particles p = readQuietly(readPTC, fixture("ptc/fractional-count.ptc"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 2);
        EXPECT_EQ(componentFloat(*p, "m", 1, 0), 8.0f);
    }
    // A negative or NaN count means no points rather than a failure, and the attributes are still
    // set up. NaN is a case of its own because it compares false with everything, so a plain test
    // for less than zero would let it through.
    for (const char* name : {"ptc/negative-count-and-version.ptc", "ptc/nan-count.ptc"}) {
        Particles p = readQuietly(readPTC, fixture(name));
        ASSERT_TRUE(p) << name;
        EXPECT_EQ(p->numParticles(), 0) << name;
        EXPECT_GE(p->numAttributes(), 3) << name;
    }
}

TEST(PtcFormat, HostileFilesFailWithOneMessage)
{
    // Each entry pairs a fixture with the start or the whole of its message. The two large point
    // counts differ in kind: 2000000000 still fits an int (limit 2147483647) and can be turned
    // down only by comparing it with the file size, whereas 1e+300 has to be compared as a double,
    // since converting it to int first would be undefined.
    const std::vector<Refused> cases = {
        {"ptc/bad-magic.ptc", "Sprinx: Magic number '1668575345' of '"},
        {"ptc/version3.ptc", "Sprinx: ptc reader only supports version 2 or less\n"},
        {"ptc/datasize-mismatch.ptc", "Sprinx: error with PTC, computed dataSize (4) different from read one (5)\n"},
        {"ptc/negative-datasize.ptc", "Sprinx: error with PTC, computed dataSize (0) different from read one (-1)\n"},
        {"ptc/unknown-type.ptc", "Sprinx: "},
        {"ptc/declaration-past-end.ptc", "Sprinx: Unexpected end of file "},
        {"ptc/huge-count.ptc", "Sprinx: point count 2000000000 is more than file "},
        {"ptc/count-past-int.ptc", "Sprinx: point count 1e+300 is more than file "},
        {"ptc/huge-variables.ptc", "Sprinx: variable count 2000000000 is more than file "},
        {"ptc/truncated-header.ptc", "Sprinx: Unexpected end of file "},
        {"ptc/truncated-records.ptc", "Sprinx: point count 4 is more than file "},
        {"ptc/missing.ptc", "Sprinx: Unable to open file "},
    };
    expectRefused(readPTC, cases);
    std::string err;
    const std::string badMagic = fixture("ptc/bad-magic.ptc");
    EXPECT_FALSE(readCapturing(readPTC, badMagic, false, err));
    EXPECT_EQ(err, "Sprinx: Magic number '1668575345' of '" + badMagic + "' doesn't match pptc magic '1668575344'\n");
    const std::string unknown = fixture("ptc/unknown-type.ptc");
    EXPECT_FALSE(readCapturing(readPTC, unknown, false, err));
    EXPECT_EQ(err, "Sprinx: " + unknown + " had unknown attribute spec string name\n");
    // Without a blank the whole line, newline included, is the type word.
    const std::string noBlank = fixture("ptc/no-blank.ptc");
    EXPECT_FALSE(readCapturing(readPTC, noBlank, false, err));
    EXPECT_EQ(err, "Sprinx: " + noBlank + " had unknown attribute spec float\n \n");
}

// Points claimed with records too short for the declarations: refused at the first declaration
// that widens the records past the file, before the next one is read or given storage.
TEST(PtcFormat, DeclarationsAreCheckedAgainstTheRecordsAsTheyCome)
{
    std::string bytes;
    auto put = [&bytes](const void* value, size_t n) { bytes.append(static_cast<const char*>(value), n); };
    const int32_t magic = 0x63747070, version = 0, variables = 2, dataSize = 17;
    const double points = 1000;
    put(&magic, 4);
    put(&version, 4);
    put(&points, 8);
    // Bytes 16 to 179 of the header: 24 for the box and 35 values of four bytes. The two integers
    // that follow bring it to 188.
    bytes.append(24 + 35 * 4, '\0'); // box, matrices, image format
    put(&variables, 4);
    put(&dataSize, 4);
    // The second declaration has a type the reader does not know. Were it read, the message would
    // be about the attribute spec, so getting the point count message proves that reading stopped
    // after the matrix line.
    bytes += "matrix m\nbogus x\n";
    // At the fixed 20 bytes a record, 1000 points fit exactly, so the count passes until the
    // matrix is read. Its 16 floats add 64 bytes, and the 84000 bytes then needed exceed the 20000
    // present.
    bytes.append(1000 * 20, '\0'); // records without the matrix values
    testutil::TempDir dir;
    const std::string path = dir.file("wide.ptc");
    testutil::writeFile(path, bytes);
    // Reading the headers alone must refuse the file as well, so the check cannot be left to the
    // code that loads records.
    for (bool headersOnly : {false, true}) {
        std::string err;
        EXPECT_FALSE(readCapturing(readPTC, path, headersOnly, err));
        EXPECT_EQ(err.rfind("Sprinx: point count 1000 is more than file ", 0), 0u) << err;
        expectFailureLines(err, "wide.ptc");
    }
}

TEST(PtcFormat, NormalCodes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row gives a normal and the two codes it must be written as. The codes fit 65535 times a
    // fraction, rounded: b uses (z + 1) / 2, so z = 0 gives 32767.5 and hence 32768; a uses the
    // angle in the xy plane as a share of the full turn, with +y at one half, so (1, 0, 0) sits at
    // three quarters, 49151.25, and becomes 49151.
    const struct
    {
        float normal[3];
        uint16_t a, b;
    } cases[] = {
        {{0, 0, 1}, 32768, 65535},
        {{0, 0, -1}, 32768, 0},
        {{1, 0, 0}, 49151, 32768},
        {{0, 1, 0}, 32768, 32768},
        {{0, -1, 0}, 65535, 32768},
        {{0, 0, 0}, 65535, 65535},
        {{0, -1e-4f, 1}, 0, 65535}, // would be (65535, 65535), which means "no normal"
        {{0, 0, 5}, 32768, 65535},  // not normalised
        {{0, 0, 1e-30f}, 32768, 65535},
        {{0, 0, -1e-30f}, 32768, 0}, // the length underflows
        {{nan, 0, 0}, 0, 0},
    };
    const int n = static_cast<int>(sizeof cases / sizeof cases[0]);
    Particles particles(create());
    const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    const ParticleAttribute normal = particles->addAttribute("normal", VECTOR, 3);
    particles->addAttribute("radius", FLOAT, 1);
    particles->addParticles(n);
    for (int p = 0; p < n; ++p) {
        std::memcpy(particles->mutableValuesOf<float>(normal, p), cases[p].normal, 12);
        particles->mutableValuesOf<float>(position, p)[0] = static_cast<float>(p);
    }
    testutil::TempDir dir;
    const std::string path = dir.file("normals.ptc");
    ASSERT_TRUE(writePTC(path.c_str(), *particles, false));
    const std::string bytes = testutil::readFile(path);
    // With nothing declared, 11 rows make 188 + 220 = 408 bytes. The test must stop on another
    // size, because the loop indexes by it: 12 bytes of position put the codes at 12 and 14 of
    // each record.
    ASSERT_EQ(bytes.size(), 188u + 20u * n);
    for (int p = 0; p < n; ++p) {
        EXPECT_EQ(code(bytes, 188 + 20 * p + 12), cases[p].a) << p;
        EXPECT_EQ(code(bytes, 188 + 20 * p + 14), cases[p].b) << p;
    }
    Particles back = readQuietly(readPTC, path);
    ASSERT_TRUE(back);
    // Bits are compared because 0 and -0 are equal as floats: straight up must return with plain
    // zeros beside the 1, and row 5, the zero vector, must come back from the no-normal codes as
    // three plain zeros.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(componentBits(*back, "normal", 0, c), bitsOf(cases[0].normal[c])); // (32768, 65535) is exact
        EXPECT_EQ(componentBits(*back, "normal", 5, c), 0u);
    }
}

TEST(PtcFormat, UnitNormalsComeBackWithinTheCodePrecision)
{
    std::mt19937 random(11);
    std::normal_distribution<float> gauss;
    const int n = 2000;
    Particles particles(create());
    particles->addAttribute("position", VECTOR, 3);
    const ParticleAttribute normal = particles->addAttribute("normal", VECTOR, 3);
    particles->addParticles(n);
    for (int p = 0; p < n; ++p) {
        // Three independent normal deviates scaled to length 1 spread evenly over the sphere, so
        // no direction is favoured and the regions near the poles get their share.
        float v[3] = {gauss(random), gauss(random), gauss(random)};
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (float& c : v) c /= length;
        std::memcpy(particles->mutableValuesOf<float>(normal, p), v, 12);
    }
    testutil::TempDir dir;
    const std::string path = dir.file("unit.ptc");
    std::string err;
    ASSERT_TRUE(writeCapturing(writePTC, path, *particles, false, err));
    // The tolerance used below follows from the height code: its step is 2 / 65535, about 3.05e-5,
    // and rounding can move z by half of that. A normal rounded onto a pole can thus lose a
    // sideways part of up to sqrt(3.05e-5), about 5.5e-3, just under 6e-3.
    Particles back = readQuietly(readPTC, path);
    ASSERT_TRUE(back);
    // The height code is linear in z, so near the poles the error grows as the square root of its step.
    for (int p = 0; p < n; ++p)
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(componentFloat(*back, "normal", p, c), particles->valuesOf<float>(normal, p)[c], 6e-3)
                << p << " " << c;
}

TEST(PtcFormat, WriterDefaultsAndAttributesItCannotDeclare)
{
    Particles particles(create());
    const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    const ParticleAttribute id = particles->addAttribute("id", INT, 1);
    particles->addAttribute("pair", FLOAT, 2);
    particles->addAttribute("nothing", NONE, 1);
    particles->addAttribute("ids", INT, 3);
    // The one attribute here besides position that a ptc file can declare. It is added last, so
    // the four passed over before it must not shift its values.
    const ParticleAttribute mass = particles->addAttribute("mass", FLOAT, 1);
    particles->addParticles(2);
    for (int p = 0; p < 2; ++p) {
        particles->mutableValuesOf<float>(position, p)[1] = 1.0f + p;
        *particles->mutableValuesOf<int32_t>(id, p) = 9;
        *particles->mutableValuesOf<float>(mass, p) = 3.0f + p;
    }
    testutil::TempDir dir;
    const std::string path = dir.file("defaults.ptc");
    std::string err;
    ASSERT_TRUE(writeCapturing(writePTC, path, *particles, false, err));
    // Defaults and skipped attributes are reported without failing the write. The order counts in
    // this comparison: first the missing fixed attributes, then the undeclarable ones in the order
    // they were added.
    EXPECT_EQ(err, "Sprinx: failed to find attr 'normal' for PTC output, using 0,0,0\n"
                   "Sprinx: failed to find attr 'radius' for PTC output, using 1\n"
                   "Sprinx: Unable to write data type INT[1] to a ptc file\n"
                   "Sprinx: Unable to write data type FLOAT[2] to a ptc file\n"
                   "Sprinx: Unable to write data type NONE[1] to a ptc file\n"
                   "Sprinx: Unable to write data type INT[3] to a ptc file\n");
    const std::string bytes = testutil::readFile(path);
    // Only mass is declared: its line, float mass and a newline, takes 11 bytes, and its one float
    // widens the record from 20 to 24. Records therefore start at 188 + 11 = 199.
    ASSERT_EQ(bytes.size(), 188u + 11u + 2u * 24u);
    for (int p = 0; p < 2; ++p) {
        const size_t record = 199 + 24 * p;
        EXPECT_EQ(code(bytes, record + 12), 65535);
        EXPECT_EQ(code(bytes, record + 14), 65535);
        EXPECT_EQ(floatAt(bytes, record + 16), 1.0f);
    }
    Particles back = readQuietly(readPTC, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->numAttributes(), 4);
    expectAttribute(*back, 3, "mass", FLOAT, 1);
    EXPECT_EQ(componentFloat(*back, "mass", 1, 0), 4.0f);
    EXPECT_EQ(componentFloat(*back, "position", 1, 1), 2.0f);
    EXPECT_EQ(componentFloat(*back, "radius", 0, 0), 1.0f);
}

TEST(PtcFormat, ZeroParticlesAndMissingPosition)
{
    testutil::TempDir dir;
    {
        Particles particles(create());
        particles->addAttribute("position", VECTOR, 3);
        particles->addAttribute("normal", VECTOR, 3);
        particles->addAttribute("radius", FLOAT, 1);
        const std::string path = dir.file("empty.ptc");
        ASSERT_TRUE(writePTC(path.c_str(), *particles, false));
        const std::string bytes = testutil::readFile(path);
        ASSERT_EQ(bytes.size(), 188u);
        double count;
        std::memcpy(&count, bytes.data() + 8, 8);
        EXPECT_EQ(count, 0.0);
        // With no point to narrow it, the box keeps its starting values, which are inverted: the
        // minimum is FLT_MAX and the maximum -FLT_MAX, so that a first point would replace both.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(floatAt(bytes, 16 + 4 * i), FLT_MAX);
            EXPECT_EQ(floatAt(bytes, 28 + 4 * i), -FLT_MAX);
        }
        Particles back = readQuietly(readPTC, path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->numParticles(), 0);
    }
    // An attribute called P does not stand in for position. Unlike a missing normal or radius, a
    // missing position has no default, so the write fails, plain or compressed.
    for (bool compressed : {false, true}) {
        Particles particles(create());
        particles->addAttribute("P", VECTOR, 3);
        particles->addParticles(3);
        const std::string path = dir.file("noposition.ptc");
        std::string err;
        EXPECT_FALSE(writeCapturing(writePTC, path, *particles, compressed, err));
        EXPECT_EQ(err, "Sprinx: failed to find attr 'position' for PTC output\n");
        const std::string plain = dir.file("noposition.plain");
        if (compressed) {
            // A zero exit from gzip shows that even the failed write ended its compressed stream
            // properly; a cut-off stream would make gzip report an error.
            EXPECT_EQ(testutil::run("gzip -dc < '" + path + "' > '" + plain + "'"), 0);
        } else {
            EXPECT_EQ(testutil::run("cp '" + path + "' '" + plain + "'"), 0);
        }
        const std::string bytes = testutil::readFile(plain);
        // These 16 bytes are the magic, the version and the point count: the missing position is
        // noticed before the box is written.
        ASSERT_EQ(bytes.size(), 16u) << compressed;
        EXPECT_EQ(bytes.substr(0, 4), "pptc");
    }
}

TEST(PtcFormat, WriterFillsWhatShortFixedAttributesLack)
{
    // A two-component position, a one-component normal and a NONE radius: nothing past their storage.
    Particles particles(create());
    const ParticleAttribute position = particles->addAttribute("position", VECTOR, 2);
    const ParticleAttribute normal = particles->addAttribute("normal", FLOAT, 1);
    particles->addAttribute("radius", NONE, 1);
    particles->addParticles(2);
    for (int p = 0; p < 2; ++p) {
        particles->mutableValuesOf<float>(position, p)[0] = 5.0f + p;
        particles->mutableValuesOf<float>(position, p)[1] = 6.0f;
        *particles->mutableValuesOf<float>(normal, p) = 1.0f;
    }
    testutil::TempDir dir;
    const std::string path = dir.file("short.ptc");
    ASSERT_TRUE(writePTC(path.c_str(), *particles, false));
    Particles back = readQuietly(readPTC, path);
    ASSERT_TRUE(back);
    EXPECT_EQ(componentFloat(*back, "position", 1, 0), 6.0f);
    EXPECT_EQ(componentFloat(*back, "position", 1, 2), 0.0f);
    EXPECT_NEAR(componentFloat(*back, "normal", 1, 0), 1.0f, 1e-4);
    // A radius that exists but holds no values is written as 0, whereas a radius missing
    // altogether becomes 1.
    EXPECT_EQ(componentFloat(*back, "radius", 1, 0), 0.0f);
    const std::string bytes = testutil::readFile(path);
    EXPECT_EQ(floatAt(bytes, 28), 6.0f); // box maximum x
}

// The file's bytes, decompressed when the writer was asked to compress.
std::string writtenBytes(const testutil::TempDir& dir, const std::string& path, bool compressed)
{
    if (!compressed) return testutil::readFile(path);
    const std::string plain = dir.file("decompressed.ptc");
    // EXPECT and not ASSERT, because ASSERT contains a bare return and does not compile in a
    // function that returns a value.
    EXPECT_EQ(testutil::run("gzip -dc < '" + path + "' > '" + plain + "'"), 0);
    return testutil::readFile(plain);
}

// The box keeps, of equal bounds, the first point's (0 before -0 or -0 before 0) and passes
// over NaN, wherever the points fall among the groups the writer takes them in.
TEST(PtcFormat, BoxKeepsTheFirstOfEqualBoundsAndPassesOverNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::vector<std::array<float, 3>> points;
        std::array<float, 6> box; // compared bit for bit
    };
    std::vector<Case> cases;
    {
        // 13 points: three groups of four, then one alone. The first zero comes before a
        // zero of the other sign that the point order puts ahead in its group.
        Case c;
        // Here x rises from 1 to 13, y stays at 2 and z falls from -1 to -13, before single values
        // are overridden. After that the smallest x is a zero, met first at point 1 as -0, and the
        // y minimum of -5 sits in point 12, the one outside the groups of four.
        for (int p = 0; p < 13; ++p) c.points.push_back({{1.0f + p, 2.0f, -1.0f - p}});
        c.points[1][0] = -0.0f, c.points[4][0] = 0.0f, c.points[9][0] = 0.0f;
        c.points[5][1] = nan, c.points[12][1] = -5.0f, c.points[6][1] = 9.0f;
        c.points[1][2] = -0.0f, c.points[4][2] = 0.0f;
        c.box = {{-0.0f, -5.0f, -13.0f, 13.0f, 9.0f, -0.0f}};
        cases.push_back(c);
    }
    {
        // -0 first on z, alone on x; NaN everywhere on y but one point.
        Case c;
        for (int p = 0; p < 8; ++p) c.points.push_back({{0.0f, nan, p == 0 ? -0.0f : 0.0f}});
        c.points[6][1] = 3.0f;
        // The x bounds stay 0, since this -0 comes after an equal value; z begins with -0 and so
        // keeps it for both bounds.
        c.points[3][0] = -0.0f;
        c.box = {{0.0f, 3.0f, -0.0f, 0.0f, 3.0f, -0.0f}};
        cases.push_back(c);
    }
    {
        // Only NaN: the box stays as it starts.
        Case c;
        for (int p = 0; p < 5; ++p) c.points.push_back({{nan, nan, nan}});
        c.box = {{FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX}};
        cases.push_back(c);
    }
    testutil::TempDir dir;
    for (size_t k = 0; k < cases.size(); ++k)
        for (bool interleaved : {false, true})
            for (bool compressed : {false, true}) {
                const std::string context = "case " + std::to_string(k) + (interleaved ? ", interleaved" : "") +
                                            (compressed ? ", compressed" : "");
                const Case& c = cases[k];
                Particles particles(interleaved ? createInterleave() : create());
                const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
                particles->addAttribute("normal", VECTOR, 3);
                particles->addAttribute("radius", FLOAT, 1);
                particles->addParticles(static_cast<int>(c.points.size()));
                for (size_t p = 0; p < c.points.size(); ++p)
                    std::memcpy(particles->mutableValuesOf<float>(position, p), c.points[p].data(), 12);
                const std::string path = dir.file("box.ptc");
                ASSERT_TRUE(writePTC(path.c_str(), *particles, compressed)) << context;
                const std::string bytes = writtenBytes(dir, path, compressed);
                ASSERT_EQ(bytes.size(), 188u + 20u * c.points.size()) << context;
                for (int i = 0; i < 6; ++i)
                    EXPECT_EQ(bitsOf(floatAt(bytes, 16 + 4 * i)), bitsOf(c.box[i])) << context << ", bound " << i;
            }
}

// More points than the writer puts together at once, of every field kind: the records read
// back as written and the box is that of the positions, in either layout, plain or compressed.
TEST(PtcFormat, ManyPointsReadBackExactly)
{
    // 5003 is prime, so whatever number of points the writer puts together at once, the last batch
    // is incomplete. It also leaves three points over from groups of four.
    const int n = 5003;
    testutil::TempDir dir;
    for (bool interleaved : {false, true})
        for (bool compressed : {false, true}) {
            const std::string context =
                std::string(interleaved ? "interleaved" : "columns") + (compressed ? ", compressed" : "");
            Particles particles(interleaved ? createInterleave() : create());
            const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
            const ParticleAttribute velocity = particles->addAttribute("velocity", VECTOR, 3);
            const ParticleAttribute radius = particles->addAttribute("radius", FLOAT, 1);
            const ParticleAttribute matrix = particles->addAttribute("frame", FLOAT, 16);
            particles->addParticles(n);
            // Seeding inside the loops gives the four combinations the same values, so a failure
            // in just one of them points at its layout or its compression.
            std::mt19937 random(11);
            std::uniform_real_distribution<float> spread(-50.0f, 50.0f);
            float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
            for (int p = 0; p < n; ++p) {
                float* x = particles->mutableValuesOf<float>(position, p);
                for (int c = 0; c < 3; ++c) {
                    x[c] = spread(random);
                    lo[c] = std::min(lo[c], x[c]);
                    hi[c] = std::max(hi[c], x[c]);
                    particles->mutableValuesOf<float>(velocity, p)[c] = spread(random);
                }
                *particles->mutableValuesOf<float>(radius, p) = spread(random);
                for (int c = 0; c < 16; ++c) particles->mutableValuesOf<float>(matrix, p)[c] = spread(random);
            }
            const std::string path = dir.file("many.ptc");
            std::string err;
            ASSERT_TRUE(writeCapturing(writePTC, path, *particles, compressed, err)) << context;
            const std::string bytes = writtenBytes(dir, path, compressed);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(floatAt(bytes, 16 + 4 * c), lo[c]) << context;
                EXPECT_EQ(floatAt(bytes, 28 + 4 * c), hi[c]) << context;
            }
            Particles back = readQuietly(readPTC, path);
            ASSERT_TRUE(back) << context;
            ASSERT_EQ(back->numParticles(), n) << context;
            // Mismatches are counted instead of reported singly: 24 comparisons for each of 5003
            // points could otherwise print 120072 failures.
            int wrong = 0;
            for (int p = 0; p < n; ++p) {
                for (int c = 0; c < 3; ++c) {
                    wrong += componentBits(*back, "position", p, c) != componentBits(*particles, "position", p, c);
                    wrong += componentBits(*back, "velocity", p, c) != componentBits(*particles, "velocity", p, c);
                }
                wrong += componentBits(*back, "radius", p, 0) != componentBits(*particles, "radius", p, 0);
                for (int c = 0; c < 16; ++c)
                    wrong += componentBits(*back, "frame", p, c) != componentBits(*particles, "frame", p, c);
                // No normal was added, so the records hold the no-normal codes and must read back
                // as plain 0.
                wrong += componentBits(*back, "normal", p, 0) != 0;
            }
            EXPECT_EQ(wrong, 0) << context;
        }
}

TEST(PtcFormat, ParseSpecSplitsTypeAndName)
{
    // The type ends at the first blank, the blanks after it are dropped, and the rest up to the
    // newline is the name, with its inner blanks and any carriage return kept. A line without a
    // blank is all type, newline included.
    const struct
    {
        const char* line;
        const char* type;
        const char* name;
    } cases[] = {{"float  area\n", "float", "area"},
                 {"color Cs", "color", "Cs"},
                 {"float\n", "float\n", ""},
                 {"float a b \r\n", "float", "a b \r"},
                 {"", "", ""},
                 {"point   ", "point", ""}};
    for (const auto& c : cases) {
        // Starting from old shows that both outputs are overwritten even when they end up empty.
        // The call also returns true for the empty line and for a type with a newline in it, so
        // the result does not tell whether the type is a known one.
        std::string type = "old", name = "old";
        EXPECT_TRUE(ParseSpec(c.line, type, name));
        EXPECT_EQ(type, c.type) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
    }
}

} // namespace
