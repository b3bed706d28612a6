// Compressed files that end badly: every reader of compressed input fails a full read of them,
// small golden fixtures and large files alike, however far from the end its records stop.
#include "FormatTable.h"
#include "Hostile.h"
#include "MayaFormatsTestUtil.h"

#include <algorithm>
#include <cstdio>

using namespace Sprinx;
using namespace mayatest;
using testutil::fixture;

namespace {

// Steps a generator modulo 2^32 through the caller's seed, so each run builds the same bytes. The
// low bits of such a generator repeat quickly, so the top 24 are returned: seed 1 becomes
// 1103527590 and gives 4310654.
uint32_t nextRandom(uint32_t& seed)
{
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

// The plain bytes the format's writer gives for n particles of varied values.
std::string written(const std::string& ext, int n)
{
    Particles particles(create());
    const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    const ParticleAttribute radius = particles->addAttribute("radius", FLOAT, 1);
    particles->addParticles(n);
    uint32_t seed = 1;
    for (int p = 0; p < n; ++p) {
        float* xyz = particles->mutableValuesOf<float>(position, p);
        // Division by 7 gives varied fractions; the first draw, 4310654, leaves 10654 and stores
        // 1522.
        for (int c = 0; c < 3; ++c) xyz[c] = static_cast<float>(nextRandom(seed) % 100000) / 7.0f;
        *particles->mutableValuesOf<float>(radius, p) = static_cast<float>(nextRandom(seed) % 1000) / 3.0f;
    }
    testutil::TempDir dir;
    const std::string path = dir.file("large." + ext);
    std::string err;
    // EXPECT, because a gtest ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(writeCapturing(writers().at(ext), path, *particles, false, err)) << ext << ": " << err;
    return testutil::readFile(path);
}

// An mc file of n particles: count, position and id channels.
std::string mcFile(int n)
{
    using hostile::putBE32;
    // The length field counts the name and its null but not the padding: "pShape_count" gives 13,
    // though its bytes are then filled to 16. The element count and the block's byte size are
    // stored separately, so both must match the block passed in.
    auto channel = [](const std::string& name, const char* tag, uint32_t elements, const std::string& block) {
        std::string raw = name + '\0';
        raw.resize((raw.size() + 3) / 4 * 4, '\0');
        std::string out = "CHNM";
        putBE32(out, static_cast<uint32_t>(name.size() + 1));
        out += raw + "SIZE";
        putBE32(out, 4);
        putBE32(out, elements);
        out += tag;
        putBE32(out, static_cast<uint32_t>(block.size()));
        return out + block;
    };
    // Each double goes out as its high word and then its low word, which gives big-endian bytes on
    // any host: 1.0 is 3FF00000 followed by 00000000.
    auto doubleBlock = [](int count, double step) {
        std::string block;
        for (int i = 0; i < count; ++i) {
            const double value = i * step;
            uint64_t bits;
            std::memcpy(&bits, &value, 8);
            putBE32(block, static_cast<uint32_t>(bits >> 32));
            putBE32(block, static_cast<uint32_t>(bits));
        }
        return block;
    };
    std::string positions;
    uint32_t seed = 3;
    // A draw has no bits above the low 24, so the OR fixes the top byte at 0x3f and every value is
    // a finite float from 0.5 to just under 2. For 100000 particles the block is 1200000 bytes.
    for (int i = 0; i < 3 * n; ++i) putBE32(positions, nextRandom(seed) | 0x3f000000u);
    const std::string channels = channel("pShape_count", "DBLA", 1, doubleBlock(1, n)) +
                                 channel("pShape_position", "FVCA", n, positions) +
                                 channel("pShape_id", "DBLA", n, doubleBlock(n, 1.0));
    return hostile::mcStart(static_cast<uint32_t>(channels.size() + 4)) + channels;
}

// Each line holds four integers from 0 to 99999; only pts asks for the leading count line.
std::string pointLines(bool countLine, int n)
{
    std::string text = countLine ? std::to_string(n) + "\n" : "";
    uint32_t seed = 5;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) text += std::to_string(nextRandom(seed) % 100000) + (c == 3 ? "\n" : " ");
    return text;
}

// The plain bytes of a large file of the format: far more data than one block.
std::string largePlain(const std::string& ext, int& count)
{
    // The count goes back to the caller, which checks the intact read against it.
    count = ext == "mc" ? 100000 : 20000; // mc: blocks of more than a mebibyte
    if (ext == "mc") return mcFile(count);
    if (ext == "pts" || ext == "xyz") return pointLines(ext == "pts", count);
    return written(ext == "pdb" ? "pdb64" : ext, count); // "pdb" reads either layout
}

} // namespace

// Each file is read intact before its damaged variants, so a later failure can be put down to the
// damage and not to a file that never read.
TEST(DamagedCompressedFiles, EveryFullReadFailsWithOneMessage)
{
    testutil::TempDir dir;
    for (const formattable::Format& format : formattable::formats()) {
        const auto small = std::find_if(format.golden.begin(), format.golden.end(), formattable::isCompressedName);
        if (small == format.golden.end()) continue; // no gzip layer
        const ReaderFunction reader = readers().at(format.ext);
        const std::string path = dir.file(std::string("damaged.") + format.ext);
        int count = 0;
        // Building the second entry fills count, which is why count is declared first and checked
        // only for the large file.
        const std::pair<const char*, std::string> files[] = {
            {"small", testutil::readFile(fixture(*small))},
            {"large", hostile::gzipped(largePlain(format.ext, count))},
        };
        for (const auto& file : files) {
            const std::string context = std::string(format.ext) + " " + file.first;
            testutil::writeFile(path, file.second);
            std::string err;
            Particles intact = readCapturing(reader, path, false, err);
            err = withoutIndexNotes(err);
            // Must be an ASSERT: the particle count is read through this pointer below.
            ASSERT_TRUE(intact) << context << ": " << err;
            EXPECT_EQ(err, "") << context;
            // Wrapping the literal in std::string compares the text; two char pointers would
            // compare addresses.
            if (file.first == std::string("large")) { EXPECT_EQ(intact->numParticles(), count) << context; }

            for (const hostile::Damaged& damaged : hostile::damagedEnds(file.second)) {
                testutil::writeFile(path, damaged.bytes);
                Particles p = readCapturing(reader, path, false, err);
                EXPECT_FALSE(p) << context << ", " << damaged.how;
                expectFailureLines(withoutIndexNotes(err), context + ", " + damaged.how);
                // Headers only may stop before the damage, but never crash or say more.
                Particles headers = readCapturing(reader, path, true, err);
                // A headers-only read may succeed on a damaged file; only a failed one has its
                // messages checked.
                if (!headers)
                    expectFailureLines(withoutIndexNotes(err), context + ", " + damaged.how + ", headers only");
            }
        }
    }
}
