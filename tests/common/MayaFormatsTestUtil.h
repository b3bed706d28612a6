// Shared pieces of the format tests: the "basic" particle set, reading and writing with the
// library's messages captured, and what a failure may say.
#ifndef SPRINX_MAYAFORMATSTESTUTIL_H
#define SPRINX_MAYAFORMATSTESTUTIL_H

#include "OwnedParticles.h"
#include "Capture.h"
#include "Readers.h"
#include "Sprinx.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace mayatest {

typedef Sprinx::OwnedParticles<> Particles;

inline uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline uint32_t bitsOf(int32_t value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// The component's four bytes, whatever the attribute's type.
inline uint32_t componentBits(const Sprinx::ParticlesData& particles, const char* name, Sprinx::ParticleIndex index,
                              int component)
{
    Sprinx::ParticleAttribute attribute;
    if (!particles.attributeInfo(name, attribute)) {
        ADD_FAILURE() << "no attribute " << name;
        return 0;
    }
    uint32_t bits;
    std::memcpy(&bits, static_cast<const char*>(particles.dataInternal(attribute, index)) + 4 * component, 4);
    return bits;
}

inline float componentFloat(const Sprinx::ParticlesData& particles, const char* name, Sprinx::ParticleIndex index,
                            int component)
{
    const uint32_t bits = componentBits(particles, name, index, component);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

inline void expectAttribute(const Sprinx::ParticlesInfo& particles, int index, const std::string& name,
                            Sprinx::ParticleAttributeType type, int count)
{
    Sprinx::ParticleAttribute attribute;
    ASSERT_TRUE(particles.attributeInfo(index, attribute)) << "attribute " << index;
    EXPECT_EQ(attribute.name, name);
    EXPECT_EQ(attribute.type, type) << name;
    EXPECT_EQ(attribute.count, count) << name;
}

// The particles of the "basic" fixtures (make_maya_fixtures.py, BASIC).
const float basicPosition[4][3] = {
    {0, 0, 0}, {1.5f, -2.25f, 3.125f}, {0.1f, 0.001f, 25000000.0f}, {-7, 1e-05f, 123456.7f}};
const float basicVelocity[4][3] = {
    {1, 2, 3}, {-0.5f, 0.25f, 0}, {100, 1000000, -3.5e-08f}, {static_cast<float>(2.0 / 3.0), 1e+20f, 6}};
const int32_t basicId[4] = {1, 42, 2139095041, -4194305};
const float basicRadius[4] = {0.5f, 0.1f, 1e-07f, 65504.0f};

inline void fillBasic(Sprinx::ParticlesDataMutable& particles)
{
    using namespace Sprinx;
    const ParticleAttribute position = particles.addAttribute("position", VECTOR, 3);
    const ParticleAttribute velocity = particles.addAttribute("velocity", VECTOR, 3);
    const ParticleAttribute id = particles.addAttribute("id", INT, 1);
    const ParticleAttribute radius = particles.addAttribute("radius", FLOAT, 1);
    particles.addParticles(4);
    for (int p = 0; p < 4; ++p) {
        std::memcpy(particles.mutableValuesOf<float>(position, p), basicPosition[p], 12);
        std::memcpy(particles.mutableValuesOf<float>(velocity, p), basicVelocity[p], 12);
        *particles.mutableValuesOf<int32_t>(id, p) = basicId[p];
        *particles.mutableValuesOf<float>(radius, p) = basicRadius[p];
    }
}

// An attribute a test adds without values, for a writer to fill out or leave out.
struct Unfilled
{
    const char* name;
    Sprinx::ParticleAttributeType type;
    int count;
};

// Two particles: a position, the given attributes, and a string "label" of "a" and "b".
inline void fillPositionAndLabel(Sprinx::ParticlesDataMutable& particles, const std::vector<Unfilled>& between)
{
    using namespace Sprinx;
    const ParticleAttribute position = particles.addAttribute("position", VECTOR, 3);
    for (const Unfilled& attribute : between) particles.addAttribute(attribute.name, attribute.type, attribute.count);
    const ParticleAttribute label = particles.addAttribute("label", INDEXEDSTR, 1);
    particles.addParticles(2);
    for (int p = 0; p < 2; ++p) {
        float* v = particles.mutableValuesOf<float>(position, p);
        v[0] = 1.0f + static_cast<float>(p), v[1] = 2, v[2] = 3;
        *particles.mutableValuesOf<int32_t>(label, p) = particles.registerIndexedStr(label, p ? "b" : "a");
    }
}

// A failed read or write says so in one library line; a compressed stream may add its own.
inline void expectFailureLines(const std::string& err, const std::string& context)
{
    std::istringstream lines(err);
    std::string line;
    int sprinxLines = 0;
    int all = 0;
    while (std::getline(lines, line)) {
        ++all;
        const bool library = line.rfind("Sprinx: ", 0) == 0 || line.rfind("Sprinx Unable", 0) == 0;
        sprinxLines += library;
        EXPECT_TRUE(library || line.rfind("gzip", 0) == 0 || line.rfind("libz", 0) == 0)
            << context << ": unexpected line '" << line << "'";
    }
    EXPECT_GE(all, 1) << context << ": no message";
    EXPECT_LE(sprinxLines, 1) << context << ": " << err;
}

// Runs a reader with the library's messages captured.
inline Particles readCapturing(Sprinx::ReaderFunction reader, const std::string& path, bool headersOnly,
                               std::string& err)
{
    testutil::captureMessages();
    Particles particles(reader(path.c_str(), headersOnly));
    err = testutil::capturedMessages();
    return particles;
}

// The same with the standard output captured too: a few readers report there.
inline Particles readCapturing(Sprinx::ReaderFunction reader, const std::string& path, bool headersOnly,
                               std::string& err, std::string& out)
{
    testutil::captureOutput();
    Particles particles = readCapturing(reader, path, headersOnly, err);
    out = testutil::capturedOutput();
    return particles;
}

// A read that must say nothing but `expected` (some formats note what they read).
inline Particles readQuietly(Sprinx::ReaderFunction reader, const std::string& path, bool headersOnly = false,
                             const std::string& expected = "")
{
    std::string err, out;
    Particles particles = readCapturing(reader, path, headersOnly, err, out);
    EXPECT_EQ(err, expected) << path;
    EXPECT_EQ(out, "") << path;
    return particles;
}

inline bool writeCapturing(Sprinx::WriterFunction writer, const std::string& path,
                           const Sprinx::ParticlesData& particles, bool compressed, std::string& err)
{
    testutil::captureMessages();
    const bool written = writer(path.c_str(), particles, compressed);
    err = testutil::capturedMessages();
    return written;
}

// The geo reader notes every index attribute, whatever follows.
inline std::string withoutIndexNotes(const std::string& err)
{
    std::istringstream lines(err);
    std::string line, kept;
    while (std::getline(lines, line))
        if (line.find("of type index (string) found, treating as integer") == std::string::npos) kept += line + "\n";
    return kept;
}

// A file its reader refuses, with one library line that starts with `message` (is `message`,
// when that ends in a newline; says nothing, when it is empty).
struct Refused
{
    std::string file; // under the fixtures
    std::string message;
    bool valuesOnly = false; // the fault lies where a headers-only read does not look
};

// Each file gives null and its message, with values and without.
inline void expectRefused(Sprinx::ReaderFunction reader, const std::vector<Refused>& cases)
{
    for (const Refused& c : cases) {
        for (bool headersOnly : {false, true}) {
            if (headersOnly && c.valuesOnly) continue;
            const std::string context = c.file + (headersOnly ? " headers only" : "");
            std::string err;
            Particles p = readCapturing(reader, testutil::fixture(c.file), headersOnly, err);
            EXPECT_FALSE(p) << context;
            err = withoutIndexNotes(err);
            if (c.message.empty() || c.message.back() == '\n') {
                EXPECT_EQ(err, c.message) << context;
                if (c.message.empty()) continue;
            } else {
                EXPECT_EQ(err.rfind(c.message, 0), 0u) << context << ": " << err;
            }
            expectFailureLines(err, context);
        }
    }
}

// A numeric facet that writes decimal commas, as some hosts' locales do.
struct CommaDecimal : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Sets a global locale of decimal commas for the scope.
class CommaLocale
{
public:
    CommaLocale() : saved(std::locale::global(std::locale(std::locale::classic(), new CommaDecimal))) {}
    ~CommaLocale() { std::locale::global(saved); }

private:
    std::locale saved;
};

} // namespace mayatest

#endif
