/*
 * Checks the PRT reader and writer on fixtures, on fixtures with patched header bytes and on files
 * written here. The tests rely on one layout, little-endian: a 64-bit particle count at byte 48,
 * the channel count at 60, then from byte 68 one 44-byte record per channel, with the name at its
 * start, the type code at 32, the arity at 36 and the value offset at 40. A zlib stream with the
 * particles' values follows the records. Tests of bad input copy a good fixture, change a field
 * with putLE32, write the result to a temporary file and demand a null result and one message
 * line. Headers-only reads are held to the same header checks but must not depend on the stream.
 */
#include "MayaFormatsTestUtil.h"

#include <random>

using namespace Sprinx;
using namespace mayatest;
using testutil::fixture;

namespace {

// A failed prt read or write says so in exactly one line: the library's, or zlib's own.
void expectOneFailureLine(const std::string& err, const std::string& context)
{
    std::istringstream lines(err);
    std::string line;
    int all = 0;
    while (std::getline(lines, line)) {
        ++all;
        // Calling rfind with position 0 tests for a prefix. The form without a colon is the one
        // the writer uses when it can't open its file.
        EXPECT_TRUE(line.rfind("Sprinx: ", 0) == 0 || line.rfind("Sprinx Unable", 0) == 0 ||
                    line.rfind("Zlib error ", 0) == 0)
            << context << ": unexpected line '" << line << "'";
    }
    // The count catches a silent failure as well as a second message for the same fault.
    EXPECT_EQ(all, 1) << context << ": " << err;
}

// The reader's verdict on these bytes: null with one message line, checked by the caller's context.
void expectRefused(const std::string& bytes, const std::string& context, bool headersOnly = false)
{
    // One directory serves all calls and lasts until the process ends, which keeps the truncation
    // test from making a directory for every length. Each call overwrites bad.prt, so calls must
    // not overlap.
    static testutil::TempDir dir;
    const std::string path = dir.file("bad.prt");
    testutil::writeFile(path, bytes);
    std::string err;
    Particles particles = readCapturing(readPRT, path, headersOnly, err);
    EXPECT_FALSE(particles) << context;
    expectOneFailureLine(err, context);
}

// Overwrites four bytes in place, so at + 4 must not pass the end. The value is shifted as
// unsigned, so negative numbers come out in two's complement: -3 is stored as FD FF FF FF.
void putLE32(std::string& bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

int32_t getLE32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended over the
    // higher bytes.
    for (int i = 0; i < 4; ++i) value |= uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<int32_t>(value);
}

// Byte position of the zlib stream: 244 for the four channels of basic.prt, 200 for three. It
// trusts the channel count in the bytes, so call it before that field is patched.
size_t bodyOffset(const std::string& bytes) { return 68 + 44 * static_cast<size_t>(getLE32(bytes, 60)); }

// The set of three.prt (make_prt_fixtures.py, THREE).
void fillThree(ParticlesDataMutable& particles)
{
    // The order of the attributes decides the order of the channels written, and the result is
    // compared byte for byte with a fixture, so keep it. The string and the empty attribute stand
    // between the others to show that leaving them out shifts nothing.
    const ParticleAttribute position = particles.addAttribute("position", VECTOR, 3);
    const ParticleAttribute label = particles.addAttribute("label", INDEXEDSTR, 1);
    const ParticleAttribute radius = particles.addAttribute("radius", FLOAT, 1);
    particles.addAttribute("nothing", FLOAT, 0);
    const ParticleAttribute id = particles.addAttribute("id", INT, 1);
    particles.addParticles(2);
    const float positions[2][3] = {{1, 2, 3}, {-4, 5.5f, -6}};
    const float radii[2] = {0.25f, 2};
    const int32_t ids[2] = {7, -9};
    for (int p = 0; p < 2; ++p) {
        std::memcpy(particles.mutableValuesOf<float>(position, p), positions[p], 12);
        *particles.mutableValuesOf<float>(radius, p) = radii[p];
        *particles.mutableValuesOf<int32_t>(id, p) = ids[p];
        *particles.mutableValuesOf<int32_t>(label, p) = particles.registerIndexedStr(label, p ? "b" : "a");
    }
}

// The records of out-of-order-offsets.prt list position, radius and id; the values lie id,
// radius, position. Each value is taken at its channel's offset.
TEST(PrtFormat, ValuesAreTakenAtTheirChannelsOffsets)
{
    Particles particles = readQuietly(readPRT, fixture("prt/out-of-order-offsets.prt"));
    ASSERT_TRUE(particles);
    ASSERT_EQ(particles->numParticles(), 2);
    ASSERT_EQ(particles->numAttributes(), 3);
    // Attributes follow the order of the channel records, not the order in which their values lie.
    expectAttribute(*particles, 0, "position", VECTOR, 3);
    expectAttribute(*particles, 1, "radius", FLOAT, 1);
    expectAttribute(*particles, 2, "id", INT, 1);
    const float positions[2][3] = {{1, 2, 3}, {-4, 5.5f, -6}};
    const float radii[2] = {0.25f, 2};
    const int32_t ids[2] = {7, -9};
    for (int p = 0; p < 2; ++p) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(componentFloat(*particles, "position", p, c), positions[p][c]) << p;
        EXPECT_EQ(componentFloat(*particles, "radius", p, 0), radii[p]) << p;
        EXPECT_EQ(componentBits(*particles, "id", p, 0), bitsOf(ids[p])) << p;
    }
}

// A channel of no known width leaves no later value placeable: a full read fails naming it, a
// headers-only read lists the other channels.
TEST(PrtFormat, UnknownTypeCodesFailFullReads)
{
    const std::string path = fixture("prt/unknown-code.prt");
    std::string err;
    EXPECT_FALSE(readCapturing(readPRT, path, false, err));
    EXPECT_EQ(err, "Sprinx: Unknown type code 11 of channel 'mystery' in file " + path + "\n");
    // A headers-only read places no values, so it can do without the width of the unknown channel
    // and leaves just that one out.
    Particles headers = readQuietly(readPRT, path, true);
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->numParticles(), 2);
    ASSERT_EQ(headers->numAttributes(), 2);
    expectAttribute(*headers, 0, "first", FLOAT, 1);
    expectAttribute(*headers, 1, "second", FLOAT, 1);

    // Negative codes are no better known; nor is a code past the table in a later channel.
    const std::string basic = testutil::readFile(fixture("prt/basic.prt"));
    // Pairs of channel index and type code, with the index also picking the name expected in the
    // message.
    const std::pair<int, int32_t> cases[] = {{0, -1}, {2, 11}, {3, 2147483647}};
    const char* names[] = {"position", "velocity", "id", "radius"};
    for (const auto& c : cases) {
        std::string bytes = basic;
        // The type code is 32 bytes into the record, right after the name: for channel 2 that is
        // byte 68 + 88 + 32 = 188.
        putLE32(bytes, 68 + 44 * static_cast<size_t>(c.first) + 32, c.second);
        const std::string context = std::string(names[c.first]) + " " + std::to_string(c.second);
        testutil::TempDir dir;
        testutil::writeFile(dir.file("code.prt"), bytes);
        EXPECT_FALSE(readCapturing(readPRT, dir.file("code.prt"), false, err));
        EXPECT_EQ(err, "Sprinx: Unknown type code " + std::to_string(c.second) + " of channel '" + names[c.first] +
                           "' in file " + dir.file("code.prt") + "\n");
        Particles known = readQuietly(readPRT, dir.file("code.prt"), true);
        ASSERT_TRUE(known) << context;
        // Four channels less the unknown one.
        EXPECT_EQ(known->numAttributes(), 3) << context;
    }
}

TEST(PrtFormat, EveryTypeCodeConvertsToItsAttribute)
{
    Particles particles = readQuietly(readPRT, fixture("prt/types.prt"));
    ASSERT_TRUE(particles);
    ASSERT_EQ(particles->numParticles(), 2);
    ASSERT_EQ(particles->numAttributes(), 14);
    // With all 32 bytes in use there is no terminator, so the reader has to stop at the end of the
    // field. The table below keeps a pointer into this string, so it must outlive the table.
    const std::string fullName = "abcdefghijklmnopqrstuvwxyz012345"; // fills the field, no zero byte
    struct Expected
    {
        const char* name;
        ParticleAttributeType type;
        int count;
        // Raw bits for two particles of up to three components, so that NaNs, -0.0 and integers
        // are compared exactly by the same code. Unused components are not looked at.
        uint32_t bits[2][3];
    };
    // Three float components make a VECTOR, while one or two stay FLOAT. Signed types are
    // sign-extended, so an i16 of -32768 becomes 0xFFFF8000, and unsigned ones are zero-extended,
    // so a u16 gives 65535. A u32 of 0xFFFFFFFE keeps its bits and reads as -2 in an INT. The
    // smallest half denormal, 2^-24, becomes the normal float 0x33800000.
    const Expected expected[] = {
        {"h3", VECTOR, 3, {{0x33800000, 0x3F800000, 0x7F800000}, {0x7FE00000, 0x80000000, 0xFF800000}}},
        {"d2", FLOAT, 2, {{bitsOf(0.1f), 0x7F800000}, {bitsOf(-2.5f), 0}}},
        {"i16", INT, 1, {{0xFFFFFFFF}, {0xFFFF8000}}},
        {"u16", INT, 1, {{65535}, {0x1234}}},
        {"i8", INT, 1, {{0xFFFFFFFF}, {127}}},
        {"u8", INT, 1, {{255}, {0}}},
        {"i64", INT, 1, {{5}, {0xFFFFFFFF}}},
        {"u64", INT, 1, {{0xFFFFFFFF}, {7}}},
        {"i32", INT, 2, {{bitsOf(int32_t(-123456)), 2147483647}, {0, 0xFFFFFFFF}}},
        {"u32", INT, 1, {{0xFFFFFFFE}, {3}}},
        {"f32", VECTOR, 3, {{bitsOf(1.5f), bitsOf(-2.0f), bitsOf(3.25f)}, {bitsOf(-1.0f), 0, bitsOf(1e-40f)}}},
        {"f32x2", FLOAT, 2, {{bitsOf(0.5f), bitsOf(-0.75f)}, {bitsOf(65504.0f), bitsOf(1e30f)}}},
        {"h1", FLOAT, 1, {{0x7FE00000}, {0x3EAAA000}}},
        {fullName.c_str(), INT, 1, {{7}, {8}}},
    };
    for (int a = 0; a < 14; ++a) {
        const Expected& e = expected[a];
        expectAttribute(*particles, a, e.name, e.type, e.count);
        for (int p = 0; p < 2; ++p)
            for (int c = 0; c < e.count; ++c)
                EXPECT_EQ(componentBits(*particles, e.name, p, c), e.bits[p][c]) << e.name << " " << p << " " << c;
    }
}

TEST(PrtFormat, EveryHalfPatternGivesItsFloat)
{
    Particles particles = readQuietly(readPRT, fixture("prt/halves.prt"));
    ASSERT_TRUE(particles);
    ASSERT_EQ(particles->numParticles(), 65536);
    expectAttribute(*particles, 0, "h", FLOAT, 1);
    // The fixture carries its own answers: the attribute "expected" holds the float wanted for
    // each particle's half.
    ParticleAttribute half, expected;
    ASSERT_TRUE(particles->attributeInfo("h", half));
    ASSERT_TRUE(particles->attributeInfo("expected", expected));
    int wrong = 0;
    for (int p = 0; p < 65536; ++p) {
        // Reading the floats as uint32_t keeps NaN payloads and the sign of zero in the
        // comparison.
        const uint32_t got = *particles->valuesOf<uint32_t>(half, p);
        const uint32_t want = *particles->valuesOf<uint32_t>(expected, p);
        // Each mismatch is counted, but only the first four are printed, since a broken conversion
        // could fail for thousands of patterns.
        if (got != want && ++wrong < 5)
            ADD_FAILURE() << std::hex << "half 0x" << p << ": 0x" << got << " not 0x" << want;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PrtFormat, WriterLeavesOutStringsAndEmptyAttributes)
{
    testutil::TempDir dir;
    // Strings and empty attributes are not written; offsets 0, 12, 16 over 20-byte records.
    Particles three(create());
    fillThree(*three);
    const std::string path = dir.file("three.prt");
    std::string err;
    ASSERT_TRUE(writeCapturing(writePRT, path, *three, false, err));
    EXPECT_EQ(err, "");
    const std::string written = testutil::readFile(path);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both binary files.
    EXPECT_TRUE(written == testutil::readFile(fixture("prt/three.prt")));
    // Three of the five attributes are written: label is a string and nothing has no components.
    EXPECT_EQ(getLE32(written, 60), 3);
    // The offset field of the second channel, at byte 152. Position takes 12 bytes, so radius
    // starts at 12 and, being 4 bytes, puts id at 16.
    EXPECT_EQ(getLE32(written, 68 + 44 + 40), 12);
    EXPECT_EQ(getLE32(written, 68 + 88 + 40), 16);
}

TEST(PrtFormat, RoundTripsByExtensionWithAPlainFile)
{
    testutil::TempDir dir;
    Particles particles(create());
    const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    const ParticleAttribute id = particles->addAttribute("id", INT, 1);
    // Five components bring the record to 12 + 4 + 20 = 36 bytes, the size the zlib check below
    // counts on.
    const ParticleAttribute wide = particles->addAttribute("wide", FLOAT, 5);
    const int count = 40000; // records across many blocks and chunks
    particles->addParticles(count);
    std::mt19937 random(7);
    for (int p = 0; p < count; ++p) {
        for (int c = 0; c < 3; ++c)
            particles->mutableValuesOf<float>(position, p)[c] = std::uniform_real_distribution<float>(-9, 9)(random);
        *particles->mutableValuesOf<int32_t>(id, p) = static_cast<int32_t>(random());
        // Products of small whole numbers are exact in a float, so the check after reading can ask
        // for equality.
        for (int c = 0; c < 5; ++c) particles->mutableValuesOf<float>(wide, p)[c] = float(p % 97) * c;
    }
    for (const char* name : {"round.prt", "round.prt.gz"}) {
        const std::string path = dir.file(name);
        // Capturing has to start before the write, or its messages would be missed.
        testutil::captureMessages();
        write(path.c_str(), *particles);
        EXPECT_EQ(testutil::capturedMessages(), "") << name;
        const std::string bytes = testutil::readFile(path);
        ASSERT_GE(bytes.size(), 8u) << name;
        // A gzip file would begin with 0x1F. The .gz name must not add a gzip layer, because the
        // format compresses its own body.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xC0) << name << " must not be gzip";
        // An outside zlib reads the body to exactly the records.
        EXPECT_EQ(testutil::run("python3 -c \"import sys,zlib; d=open(sys.argv[1],'rb').read()[68+3*44:]; "
                                "sys.exit(0 if len(zlib.decompress(d)) == 40000*36 else 1)\" '" +
                                path + "'"),
                  0)
            << name;
        Particles back(read(path.c_str()));
        ASSERT_TRUE(back) << name;
        ASSERT_EQ(back->numParticles(), count);
        ASSERT_EQ(back->numAttributes(), 3);
        expectAttribute(*back, 2, "wide", FLOAT, 5);
        // A sample of 41 particles, from 0 to 39880, spread over the whole stream.
        for (int p = 0; p < count; p += 997) {
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(componentBits(*back, "position", p, c), componentBits(*particles, "position", p, c));
            EXPECT_EQ(componentBits(*back, "id", p, 0), componentBits(*particles, "id", p, 0));
            // Component 4 is the last float of the record, so a wrong record size or offset would
            // show here.
            EXPECT_EQ(componentFloat(*back, "wide", p, 4), float(p % 97) * 4);
        }
        // Names, types and the particle count must come out the same without the values being
        // read.
        Particles headers(readHeaders(path.c_str()));
        ASSERT_TRUE(headers);
        EXPECT_EQ(headers->numParticles(), count);
        expectAttribute(*headers, 0, "position", VECTOR, 3);
        expectAttribute(*headers, 1, "id", INT, 1);
    }
}

TEST(PrtFormat, WriterEdges)
{
    testutil::TempDir dir;
    std::string err;

    // No particles: true, and whatever file has the name stays as it was.
    Particles empty(create());
    empty->addAttribute("position", VECTOR, 3);
    const std::string kept = dir.file("kept.prt");
    testutil::writeFile(kept, "old bytes");
    EXPECT_TRUE(writeCapturing(writePRT, kept, *empty, false, err));
    EXPECT_EQ(err, "");
    EXPECT_EQ(testutil::readFile(kept), "old bytes");
    EXPECT_TRUE(writePRT(dir.file("none.prt").c_str(), *empty, false));
    // The shell's test fails when there is no such path: writing an empty set creates no file.
    EXPECT_NE(testutil::run("test -e '" + dir.file("none.prt") + "'"), 0);

    Particles one(create());
    one->addAttribute("a_name_that_is_much_longer_than_its_field_allows", FLOAT, 1);
    one->addParticles(1);
    const std::string missing = dir.file("no/such/dir/x.prt");
    EXPECT_FALSE(writeCapturing(writePRT, missing, *one, false, err));
    EXPECT_EQ(err, "Sprinx Unable to open file " + missing + "\n");

    // A stream that fails under the writer fails the write.
    EXPECT_FALSE(writeCapturing(writePRT, "/dev/full", *one, false, err));
    // On Linux, /dev/full opens normally and refuses the data with a "no space" error. Output may
    // be buffered, so the error can surface as late as the flush or close, and the writer must
    // notice it there too.
    EXPECT_EQ(err, "Sprinx: Error writing file /dev/full\n");

    // A long name is cut to 31 bytes so that its field still ends in a zero byte.
    const std::string cut = dir.file("cut.prt");
    ASSERT_TRUE(writePRT(cut.c_str(), *one, false));
    // Byte 31 is the last of the first channel's 32-byte name field.
    EXPECT_EQ(testutil::readFile(cut)[68 + 31], '\0');
    Particles back = readQuietly(readPRT, cut);
    ASSERT_TRUE(back);
    expectAttribute(*back, 0, "a_name_that_is_much_longer_than", FLOAT, 1);
}

TEST(PrtFormat, HeadersOnlyLeavesTheBodyAlone)
{
    std::string bytes = testutil::readFile(fixture("prt/types.prt"));
    // Six bytes in is past the two-byte zlib header, so the stream still starts well and the
    // damage is in the compressed data.
    bytes[bodyOffset(bytes) + 6] ^= 0x55; // damage the compressed values
    testutil::TempDir dir;
    const std::string path = dir.file("damaged.prt");
    testutil::writeFile(path, bytes);
    Particles headers = readQuietly(readPRT, path, true);
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->numParticles(), 2);
    EXPECT_EQ(headers->numAttributes(), 14);
    expectAttribute(*headers, 1, "d2", FLOAT, 2);
    // A full read of the same bytes must fail, which proves that the damage is real and that the
    // headers-only read passed because it never needed the body.
    expectRefused(bytes, "damaged body");
}

TEST(PrtFormat, WrongMagicFailsInBothModes)
{
    for (bool headersOnly : {false, true}) {
        std::string err;
        EXPECT_FALSE(readCapturing(readPRT, fixture("prt/basic.prt.gz"), headersOnly, err)); // no gzip layer
        EXPECT_EQ(err, "Sprinx: failed to get PRT magic\n");
        std::string bytes = testutil::readFile(fixture("prt/basic.prt"));
        // The first byte is still right, so a check of that byte alone would let the file through.
        bytes[3] = 'X';
        testutil::TempDir dir;
        testutil::writeFile(dir.file("x.prt"), bytes);
        EXPECT_FALSE(readCapturing(readPRT, dir.file("x.prt"), headersOnly, err));
        EXPECT_EQ(err, "Sprinx: failed to get PRT magic\n");
    }
    std::string err;
    // A file that can't be opened gets its own message, not the one about the magic.
    EXPECT_FALSE(readCapturing(readPRT, "/no/such/file.prt", false, err));
    EXPECT_EQ(err, "Sprinx: Unable to open file /no/such/file.prt\n");
}

TEST(PrtFormat, HostileHeadersFailWithOneLine)
{
    const std::string basic = testutil::readFile(fixture("prt/basic.prt"));
    const size_t firstArity = 68 + 36;
    // The arity field of channel 3, radius, at byte 68 + 132 + 36 = 236.
    const size_t lastArity = 68 + 3 * 44 + 36;
    const size_t offset = 68 + 40; // of the first channel; channel c's is 44 * c further
    struct Case
    {
        const char* what;
        size_t at;
        int32_t value;
        const char* message; // start of the expected line
    };
    // Values must lie end to end in the record. With an arity of 4, position runs past byte 12,
    // where velocity starts, so velocity is the channel reported; an offset that leaves a gap is
    // refused just like an overlap. Counts that the headers alone disprove are refused as "more
    // than" the file can hold, while a fifth particle or a second radius component shows only once
    // the body runs short.
    const Case cases[] = {
        {"negative particle count", 48, -1, "Sprinx: Negative particle count -1 in file"},
        {"huge particle count", 48, 2147483647, "Sprinx: particle count 2147483647 is more than"},
        {"one particle more than the body", 48, 5, "Sprinx: Particle data of file"},
        {"huge channel count", 60, 2147483647, "Sprinx: channel count 2147483647 is more than"},
        {"channel count past the records", 60, 9, "Sprinx: channel count 9 is more than"},
        {"negative arity", firstArity, -3, "Sprinx: Negative arity -3"},
        {"huge arity", firstArity, 2147483647, "Sprinx: particle count 4 is more than"},
        {"arity past the body", lastArity, 2, "Sprinx: Particle data of file"},
        {"arity past the next offset", firstArity, 4, "Sprinx: Offset 12 of channel 'velocity' in file"},
        {"overlapping offsets", offset + 44, 0, "Sprinx: Offset 0 of channel 'velocity' in file"},
        {"offsets with a gap", offset + 88, 28, "Sprinx: Offset 28 of channel 'id' in file"},
        {"offset past the record", offset + 132, 2147483647, "Sprinx: Offset 2147483647 of channel 'radius'"},
        {"negative offset", offset, -4, "Sprinx: Offset -4 of channel 'position' in file"},
    };
    for (const Case& c : cases) {
        std::string bytes = basic;
        putLE32(bytes, c.at, c.value);
        // The high half must agree with the low one: all ones makes a true -1, and zero keeps
        // 2147483647 as it is. Leaving it alone would turn -1 into 4294967295.
        if (c.at == 48) putLE32(bytes, 52, c.value < 0 ? -1 : 0); // the 64-bit count's high half
        testutil::TempDir dir;
        const std::string path = dir.file("hostile.prt");
        testutil::writeFile(path, bytes);
        std::string err;
        EXPECT_FALSE(readCapturing(readPRT, path, false, err)) << c.what;
        expectOneFailureLine(err, c.what);
        // A prefix is enough, as the rest of the message holds the temporary path.
        EXPECT_EQ(err.rfind(c.message, 0), 0u) << c.what << ": " << err;
    }

    // A 64-bit count outside 0..INT_MAX is refused, never cut to its low half; so is high-count.prt's.
    const std::pair<uint32_t, uint32_t> counts[] = {{1, 1}, {0, 0x80000000u}, {4, 0x7FFFFFFF}};
    // The pairs are low half, then high half. {1, 1} is 4294967297, {0, 0x80000000} is negative as
    // a signed number, and {4, 0x7FFFFFFF} has the fixture's real count, 4, as its low half, so a
    // reader that ignored the high half would accept it.
    for (const auto& halves : counts) {
        std::string bytes = basic;
        putLE32(bytes, 48, static_cast<int32_t>(halves.first));
        putLE32(bytes, 52, static_cast<int32_t>(halves.second));
        const uint64_t count = uint64_t(halves.second) << 32 | halves.first;
        expectRefused(bytes, "count " + std::to_string(count));
        expectRefused(bytes, "count " + std::to_string(count) + " (headers)", true);
    }
    std::string err;
    for (bool headersOnly : {false, true}) {
        EXPECT_FALSE(readCapturing(readPRT, fixture("prt/high-count.prt"), headersOnly, err));
        // 4294967298 is 2^32 + 2, which would pass for 2 particles if it were cut to 32 bits.
        EXPECT_EQ(err, "Sprinx: particle count 4294967298 is more than file " + fixture("prt/high-count.prt") +
                           " can hold\n");
    }

    // A corrupt zlib header is zlib's to describe.
    std::string bytes = basic;
    // The first two bytes of a zlib stream, taken as one big-endian number, must be a multiple of
    // 31. Changing the first alone breaks that, and zlib's own text is what the reader reports.
    bytes[bodyOffset(bytes)] = 0x12;
    testutil::TempDir dir;
    testutil::writeFile(dir.file("z.prt"), bytes);
    EXPECT_FALSE(readCapturing(readPRT, dir.file("z.prt"), false, err));
    EXPECT_EQ(err, "Zlib error incorrect header check\n");

    // A damaged checksum fails even though every value arrived.
    bytes = basic;
    // The stream ends with its checksum, so the reader has to run it to the end and not stop once
    // the last value is in.
    bytes[bytes.size() - 1] ^= 1;
    expectRefused(bytes, "checksum");

    // No channels (or a negative count of them) leave the particles without attributes.
    bytes = basic;
    putLE32(bytes, 60, -2);
    testutil::writeFile(dir.file("n.prt"), bytes);
    Particles none = readQuietly(readPRT, dir.file("n.prt"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->numParticles(), 4);
    EXPECT_EQ(none->numAttributes(), 0);

    // No particles: nothing of the body is needed, not even the body.
    bytes = basic.substr(0, bodyOffset(basic));
    // The high half of the count is already zero in this fixture, so patching the low half is
    // enough to make the count 0.
    putLE32(bytes, 48, 0);
    testutil::writeFile(dir.file("zero.prt"), bytes);
    Particles zero = readQuietly(readPRT, dir.file("zero.prt"));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->numParticles(), 0);
    // The channels are still listed, as in a headers-only read.
    EXPECT_EQ(zero->numAttributes(), 4);
}

TEST(PrtFormat, EveryTruncationFails)
{
    for (const char* name : {"prt/basic.prt", "prt/types.prt"}) {
        const std::string bytes = testutil::readFile(fixture(name));
        const size_t body = bodyOffset(bytes);
        for (size_t length = 0; length < bytes.size(); ++length) {
            // Inside the channel records, their boundaries and a byte either side are enough.
            const size_t inRecord = length < 68 ? 0 : (length - 68) % 44;
            // For the first record this keeps lengths 111, 112 and 113 and skips the rest up to
            // the next boundary. Lengths inside the file header give 0 here and are all tried, as
            // are those in the body.
            if (length < body && inRecord > 1 && inRecord < 43) continue;
            // A cut in the header or the records must fail even a headers-only read. From the
            // start of the body on, the full read is used, since a headers-only read has no need
            // of what was cut off.
            expectRefused(bytes.substr(0, length), std::string(name) + " cut at " + std::to_string(length),
                          length < body);
        }
    }
}

TEST(PrtFormat, DuplicateChannelValuesAreDropped)
{
    std::string bytes = testutil::readFile(fixture("prt/three.prt"));
    // Both names fill eight bytes of the field, "radius" with its two zero bytes, so nothing moves
    // and the offsets stay valid.
    bytes.replace(68 + 44, 8, std::string("position", 8)); // "radius" becomes a second "position"
    testutil::TempDir dir;
    testutil::writeFile(dir.file("dup.prt"), bytes);
    std::string err;
    Particles particles = readCapturing(readPRT, dir.file("dup.prt"), false, err);
    ASSERT_TRUE(particles);
    // Only the presence of a message is checked here, not its wording.
    EXPECT_NE(err, "");
    ASSERT_EQ(particles->numAttributes(), 2);
    expectAttribute(*particles, 0, "position", VECTOR, 3);
    // The first position keeps its own values, and the single float of the repeat does not
    // overwrite them.
    EXPECT_EQ(componentFloat(*particles, "position", 1, 2), -6.0f);
    // The id lies after the dropped channel's 4 bytes, so it is right only if those bytes are
    // still counted in the record.
    EXPECT_EQ(componentBits(*particles, "id", 0, 0), 7u);
    EXPECT_EQ(componentBits(*particles, "id", 1, 0), bitsOf(int32_t(-9)));
}

} // namespace
