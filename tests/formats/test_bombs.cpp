// Files made to cost time or memory: counts of particles that take no bytes, names, words and
// word lists of gigabytes, counts backed by gzip bombs. Every reader refuses each with a
// message, at once and in little memory, and no allocation failure escapes as an exception.
#include "Hostile.h"
#include "MayaFormatsTestUtil.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define SPRINX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPRINX_ASAN 1
#endif
#endif

using namespace Sprinx;
using namespace mayatest;
using hostile::mcStart;
using hostile::putBE32;
using hostile::putLE32;

namespace {

const uint64_t unitBytes = uint64_t(16) << 20; // the data of one repeat of a gzip bomb

struct Bomb
{
    std::string name;
    std::string ext;
    std::string bytes;
};

std::string pdcHeader(int32_t particles, int32_t attributes)
{
    std::string out = "PDC ";
    for (int32_t value : {1, 1, 0, 0, particles, attributes}) putBE32(out, static_cast<uint32_t>(value));
    return out;
}

// A pdb header and the records of one channel up to its name (bits 32 or 64).
std::string pdbStart(int bits, int32_t particles, int32_t code)
{
    const size_t pointer = static_cast<size_t>(bits / 8);
    std::string out;
    putLE32(out, 670);
    out += std::string("\x01\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x00\x00", 12);
    putLE32(out, static_cast<uint32_t>(particles));
    putLE32(out, 1);
    out += std::string(32 + pointer, '\0');
    out += std::string("\x00\x00\x01\x00\x00\x00", 6);
    std::string channel(bits == 64 ? 56 : 36, '\0');
    std::string codeBytes;
    putLE32(codeBytes, static_cast<uint32_t>(code));
    channel.replace(pointer, 4, codeBytes);
    return out + channel;
}

std::string pdbData(int bits, int32_t code, int32_t bytesPerParticle, int32_t particles)
{
    std::string out;
    for (int32_t value : {code, bytesPerParticle, particles, 1}) putLE32(out, static_cast<uint32_t>(value));
    return out + std::string(static_cast<size_t>(bits / 8), '\0');
}

std::string bgeoHeader(int32_t points, int32_t attributes)
{
    std::string out = "BgeoV";
    for (int32_t value : {5, points, 0, 0, 0, attributes, 0, 0, 0}) putBE32(out, static_cast<uint32_t>(value));
    return out;
}

// A file the format's writer makes of n particles, with `patch` written over it at `at`.
std::string writtenAndPatched(const std::string& ext, int attributes, size_t at, const std::string& patch)
{
    Particles particles(create());
    if (attributes > 0) particles->addAttribute("position", VECTOR, 3);
    if (attributes > 1) particles->addAttribute("radius", FLOAT, 1);
    particles->addParticles(5);
    testutil::TempDir dir;
    const std::string path = dir.file("written." + ext);
    std::string err;
    testutil::captureOutput(); // the bin writer counts its particles there
    EXPECT_TRUE(writeCapturing(writers().at(ext), path, *particles, false, err)) << ext << ": " << err;
    testutil::capturedOutput();
    std::string bytes = testutil::readFile(path);
    bytes.replace(at, patch.size(), patch);
    return bytes;
}

std::string le64(uint64_t value)
{
    std::string out;
    hostile::putLE64(out, value);
    return out;
}

std::string le32(uint32_t value)
{
    std::string out;
    putLE32(out, value);
    return out;
}

// The table. Gzip bombs expand to `repeats` x 16 MiB; the lengths and counts they back are
// scaled to what they hold, so that only a reader's own limits can refuse them.
std::vector<Bomb> bombs(int repeats)
{
    using hostile::gzipBomb;
    using hostile::gzipped;
    const uint64_t data = unitBytes * static_cast<uint64_t>(repeats);
    const int32_t claim = static_cast<int32_t>(std::min<uint64_t>(data - 4096, INT_MAX));
    double intMax = INT_MAX;
    uint64_t intMaxBits;
    std::memcpy(&intMaxBits, &intMax, 8);
    std::string geoHeader = "PGEOMETRY V5\nNPoints 2147483647 NPrims 0\nNPointGroups 0 NPrimGroups 0\n"
                            "NPointAttrib 0 NVertexAttrib 0 NPrimAttrib 0 NAttrib 0\n";
    std::vector<Bomb> table = {
        // Particles of no bytes, as many as an int holds.
        {"zero-width", "pdc", pdcHeader(INT_MAX, 0)},
        {"zero-width", "pdb32", pdbStart(32, INT_MAX, 2) + std::string("a\0", 2) + pdbData(32, 2, 0, INT_MAX)},
        {"zero-width-gz", "pdb64",
         gzipped(pdbStart(64, INT_MAX, 2) + std::string("a\0", 2) + pdbData(64, 2, 0, INT_MAX) +
                 std::string(900, '\0'))},
        {"zero-width", "prt", writtenAndPatched("prt", 0, 48, le64(1836216134))},
        {"zero-width", "pda", "ATTRIBUTES\nTYPES\nNUMBER_OF_PARTICLES: 2147483647\nBEGIN DATA\n"},
        {"zero-width", "pcd", "VERSION .7\nFIELDS\nSIZE\nTYPE\nCOUNT\nWIDTH 1\nPOINTS 2147483647\nDATA ascii\n"},
        {"zero-width", "mc",
         [] {
             std::string channel = "CHNM";
             putBE32(channel, 5);
             channel += std::string("p_id\0\0\0\0", 8) + "SIZE";
             putBE32(channel, 4);
             putBE32(channel, INT_MAX);
             channel += "DBLA";
             putBE32(channel, 8);
             channel += std::string(8, '\0');
             return mcStart(static_cast<uint32_t>(4 + channel.size())) + channel;
         }()},
        // Counts past what the file holds, plain and over gzip bombs of zeros.
        {"huge-count", "bin", writtenAndPatched("bin", 1, 276, le32(INT_MAX))},
        {"huge-count", "ptc", writtenAndPatched("ptc", 2, 8, le64(intMaxBits))},
        {"huge-count", "prt", writtenAndPatched("prt", 2, 48, le64(INT_MAX))},
        {"count-bomb", "pdc", gzipBomb(pdcHeader(INT_MAX, 1), '\0', repeats)},
        {"count-bomb", "bgeo", gzipBomb(bgeoHeader(INT_MAX, 0), '\0', repeats)},
        {"count-bomb", "geo", gzipBomb(geoHeader, '\0', repeats)},
        {"count-bomb", "pdb64",
         gzipBomb(pdbStart(64, INT_MAX, 2) + std::string("a\0", 2) + pdbData(64, 2, 4, INT_MAX), '\0', repeats)},
        {"count-bomb", "pda",
         gzipBomb("ATTRIBUTES a\nTYPES R\nNUMBER_OF_PARTICLES: 2147483647\nBEGIN DATA\n", '\0', repeats)},
        {"count-bomb", "pcd",
         gzipBomb("VERSION .7\nFIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\nWIDTH 1\n"
                  "POINTS 2147483647\nDATA ascii\n",
                  '\0', repeats)},
        {"count-bomb", "mc", gzipBomb(mcStart(0xFFFFFFF0u), '\0', repeats)},
        {"count-bomb", "ptc", gzipped(writtenAndPatched("ptc", 2, 8, le64(intMaxBits)))},
        // Names, words and lines of gigabytes.
        {"name-bomb", "pdb32", gzipBomb(pdbStart(32, 1, 2), 'a', repeats)},
        {"name-bomb", "pdc",
         [&] {
             std::string start = pdcHeader(1, 1);
             putBE32(start, static_cast<uint32_t>(claim));
             return gzipBomb(start, 'a', repeats);
         }()},
        {"name-bomb", "mc",
         [&] {
             std::string start = "CHNM";
             putBE32(start, static_cast<uint32_t>(claim - 64));
             return gzipBomb(mcStart(static_cast<uint32_t>(claim)) + start, 'a', repeats);
         }()},
        {"word-bomb", "geo", gzipBomb("PGEOMETRY V5\nNPoints ", 'a', repeats)},
        {"word-bomb", "pda", gzipBomb("ATTRIBUTES ", 'a', repeats)},
        {"word-bomb", "pcd", gzipBomb("VERSION .7\nFIELDS ", 'a', repeats)},
        {"line-bomb", "pts", "1\n" + std::string(1 << 20, 'a') + "\n"},
        {"line-bomb", "xyz", std::string(1 << 20, 'a') + "\n"},
        // Word lists of millions of words.
        {"list-bomb", "pcd", gzipBomb("VERSION .7\nFIELDS ", "a ", repeats)},
        {"list-bomb", "pda", gzipBomb("ATTRIBUTES ", "a ", repeats)},
    };
    return table;
}

struct Outcome
{
    bool exited = false; // by itself, neither killed nor aborted
    bool gaveNull = false;
    double seconds = 0;
    std::string err;
};

// Reads the file in a child process, under an address-space limit where it can be kept.
Outcome readInChild(const std::string& path, bool headersOnly)
{
    const std::string errPath = path + ".err";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
#ifndef SPRINX_ASAN
        // Sanitizers reserve terabytes of shadow memory: no such limit can hold under them.
        const rlimit limit = {rlim_t(1) << 30, rlim_t(1) << 30};
        setrlimit(RLIMIT_AS, &limit);
#endif
        alarm(20); // a reader that hangs dies here instead of stalling the suite
        ParticlesDataMutable* particles = headersOnly ? readHeaders(path.c_str()) : read(path.c_str());
        _exit(particles ? 3 : 0);
    }
    Outcome outcome;
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.exited = WIFEXITED(status);
    outcome.gaveNull = outcome.exited && WEXITSTATUS(status) == 0;
    outcome.err = testutil::readFile(errPath);
    return outcome;
}

} // namespace

TEST(HostileFiles, EveryReaderRefusesEachWithOneMessage)
{
    testutil::TempDir dir;
    for (const Bomb& bomb : bombs(1)) {
        const std::string path = dir.file(bomb.name + "." + bomb.ext);
        testutil::writeFile(path, bomb.bytes);
        // The gzip bombs are valid gzip files: only what their data claims is hostile.
        if (bomb.bytes.compare(0, 2, "\x1f\x8b") == 0) {
            EXPECT_EQ(testutil::run("gzip -t '" + path + "'"), 0) << bomb.name << "." << bomb.ext;
        }
        for (bool headersOnly : {false, true}) {
            const std::string context = bomb.name + "." + bomb.ext + (headersOnly ? " headers only" : "");
            testutil::captureMessages();
            ParticlesDataMutable* particles = headersOnly ? readHeaders(path.c_str()) : read(path.c_str());
            const std::string err = testutil::capturedMessages();
            EXPECT_EQ(particles, nullptr) << context;
            if (particles) particles->release();
            EXPECT_NE(err.find("Sprinx: "), std::string::npos) << context << ": " << err;
            expectFailureLines(err, context);
        }
    }
}

TEST(HostileFiles, BombsFailFastInLittleMemoryInAChildProcess)
{
    testutil::TempDir dir;
    for (const Bomb& bomb : bombs(96)) { // gzip bombs of 1.5 GiB
        const std::string path = dir.file(bomb.name + "." + bomb.ext);
        testutil::writeFile(path, bomb.bytes);
        for (bool headersOnly : {false, true}) {
            const std::string context = bomb.name + "." + bomb.ext + (headersOnly ? " headers only" : "");
            const Outcome outcome = readInChild(path, headersOnly);
            EXPECT_TRUE(outcome.exited) << context << " was killed or aborted: " << outcome.err;
            EXPECT_TRUE(outcome.gaveNull) << context;
            EXPECT_NE(outcome.err.find("Sprinx: "), std::string::npos) << context << ": " << outcome.err;
            EXPECT_LT(outcome.seconds, 2.0) << context;
        }
    }
}

#ifndef SPRINX_ASAN
TEST(HostileFiles, MemoryRunningOutIsAFailureNotAnException)
{
    // An mc channel block really holds 1.5 GiB, which the reader keeps whole: past a 1 GiB
    // limit the allocation fails, and the read with it.
    const uint64_t block = unitBytes * 96;
    std::string channel = "CHNM";
    putBE32(channel, 4);
    channel += std::string("p_x\0", 4) + "SIZE";
    putBE32(channel, 4);
    putBE32(channel, 1);
    channel += "DBLA";
    putBE32(channel, static_cast<uint32_t>(block));
    testutil::TempDir dir;
    const std::string path = dir.file("memory.mc");
    testutil::writeFile(
        path, hostile::gzipBomb(mcStart(static_cast<uint32_t>(4 + channel.size() + block)) + channel, '\0', 96));
    const Outcome outcome = readInChild(path, false);
    EXPECT_TRUE(outcome.exited) << outcome.err;
    EXPECT_TRUE(outcome.gaveNull);
    EXPECT_EQ(outcome.err, "Sprinx: Not enough memory to read file " + path + "\n");
}
#endif
