// Shared by the export, import and MEL-name tests: a fresh host scene per test and short
// ways to run the two commands and read the logs.
#ifndef SPRINX_COMMAND_TEST_UTIL_H
#define SPRINX_COMMAND_TEST_UTIL_H

#include "OwnedParticles.h"
#include "Sprinx.h"
#include "SprinxTestHost.h"
#include "TestUtil.h"
#include "sprinxExport.h"
#include "sprinxImport.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace cmdtest {

typedef SprinxTestHost::MessageKind Kind;

inline MStatus runExport(const std::string& line)
{
    return SprinxTestHost::runCommand(SprinxExport::creator, SprinxExport::createSyntax, line);
}

inline MStatus runImport(const std::string& line)
{
    return SprinxTestHost::runCommand(SprinxImport::creator, SprinxImport::createSyntax, line);
}

inline std::vector<std::string> messages(Kind kind) { return SprinxTestHost::messages(kind); }

// Every message as "I: ", "W: " or "E: " and its text, in order.
inline std::vector<std::string> allMessages()
{
    std::vector<std::string> out;
    for (const SprinxTestHost::Message& m : SprinxTestHost::messages())
        out.push_back((m.kind == Kind::Info ? "I: " : m.kind == Kind::Warning ? "W: " : "E: ") + m.text);
    return out;
}

inline bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The names in a directory, sorted, without "." and "..".
inline std::vector<std::string> listDir(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

typedef Sprinx::OwnedParticles<> Particles;

inline Particles readBack(const std::string& path) { return Particles(Sprinx::read(path.c_str())); }

inline std::vector<std::string> attributeNames(const Sprinx::ParticlesData& particles)
{
    std::vector<std::string> names;
    for (int i = 0; i < particles.numAttributes(); ++i) {
        Sprinx::ParticleAttribute attribute;
        particles.attributeInfo(i, attribute);
        names.push_back(attribute.name);
    }
    return names;
}

// The values of one attribute of particle i, read as floats (ints converted).
inline std::vector<float> valuesOf(const Sprinx::ParticlesData& particles, const char* name, int i)
{
    Sprinx::ParticleAttribute attribute;
    if (!particles.attributeInfo(name, attribute)) return {};
    std::vector<float> out;
    for (int c = 0; c < attribute.count; ++c) {
        if (attribute.type == Sprinx::INT)
            out.push_back(static_cast<float>(particles.valuesOf<int>(attribute, i)[c]));
        else
            out.push_back(particles.valuesOf<float>(attribute, i)[c]);
    }
    return out;
}

class CommandTest : public ::testing::Test
{
protected:
    void SetUp() override { SprinxTestHost::reset(); }
    void TearDown() override { SprinxTestHost::reset(); }
    testutil::TempDir dir;
};

} // namespace cmdtest

#endif
