// What the golden fixtures hold, format by format: the "basic" set as each format keeps its
// values and ids, and the ptc set with its normals and matrix.
#ifndef SPRINX_GOLDENSETS_H
#define SPRINX_GOLDENSETS_H

#include "MayaFormatsTestUtil.h"

#include <cstdio>
#include <cstdlib>

namespace mayatest {

// What a value becomes after "%g" and back.
inline float throughText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return std::strtof(text, nullptr);
}

// How a format keeps the basic set: its floats exactly or through six-digit text, its integer
// ids as integers, as the bits of floats, or as float values.
enum class Values { Exact, Text };
enum class Ids { Integers, FloatBits, FloatValues };

inline void expectBasicSet(const Sprinx::ParticlesData& particles, Values values, Ids ids, const std::string& context)
{
    using namespace Sprinx;
    SCOPED_TRACE(context);
    ASSERT_EQ(particles.numParticles(), 4);
    ASSERT_EQ(particles.numAttributes(), 4);
    expectAttribute(particles, 0, "position", VECTOR, 3);
    expectAttribute(particles, 1, "velocity", VECTOR, 3);
    expectAttribute(particles, 2, "id", ids == Ids::Integers ? INT : FLOAT, 1);
    expectAttribute(particles, 3, "radius", FLOAT, 1);
    auto expectValue = [&](const char* name, int p, int c, float wanted) {
        if (values == Values::Exact)
            EXPECT_EQ(componentBits(particles, name, p, c), bitsOf(wanted)) << name << " " << p << " " << c;
        else
            EXPECT_EQ(componentFloat(particles, name, p, c), throughText(wanted)) << name << " " << p << " " << c;
    };
    for (int p = 0; p < 4; ++p) {
        for (int c = 0; c < 3; ++c) {
            expectValue("position", p, c, basicPosition[p][c]);
            expectValue("velocity", p, c, basicVelocity[p][c]);
        }
        if (ids == Ids::FloatValues)
            EXPECT_EQ(componentFloat(particles, "id", p, 0), static_cast<float>(basicId[p])) << p;
        else
            EXPECT_EQ(componentBits(particles, "id", p, 0), bitsOf(basicId[p])) << p;
        expectValue("radius", p, 0, basicRadius[p]);
    }
}

// The ptc set (make_ptc_fixtures.py): the basic positions, velocities and radii with normals,
// masses, a matrix and a string label.
const float ptcNormal[4][3] = {{0, 0, 1}, {1, 0, 0}, {0, 0, 0}, {0, -1, 0}};
const float ptcMass[4] = {1, 2, 3, 4};
const int32_t ptcLabel[4] = {0, 1, 0, 2};

inline void fillPtcBasic(Sprinx::ParticlesDataMutable& particles)
{
    using namespace Sprinx;
    const ParticleAttribute position = particles.addAttribute("position", VECTOR, 3);
    const ParticleAttribute normal = particles.addAttribute("normal", VECTOR, 3);
    const ParticleAttribute velocity = particles.addAttribute("velocity", VECTOR, 3);
    const ParticleAttribute radius = particles.addAttribute("radius", FLOAT, 1);
    const ParticleAttribute mass = particles.addAttribute("mass", FLOAT, 1);
    const ParticleAttribute xform = particles.addAttribute("xform", FLOAT, 16);
    const ParticleAttribute label = particles.addAttribute("label", INDEXEDSTR, 1);
    particles.registerIndexedStr(label, "a");
    particles.registerIndexedStr(label, "b");
    particles.registerIndexedStr(label, "c");
    particles.addParticles(4);
    for (int p = 0; p < 4; ++p) {
        std::memcpy(particles.mutableValuesOf<float>(position, p), basicPosition[p], 12);
        std::memcpy(particles.mutableValuesOf<float>(normal, p), ptcNormal[p], 12);
        std::memcpy(particles.mutableValuesOf<float>(velocity, p), basicVelocity[p], 12);
        *particles.mutableValuesOf<float>(radius, p) = basicRadius[p];
        *particles.mutableValuesOf<float>(mass, p) = ptcMass[p];
        for (int i = 0; i < 16; ++i) particles.mutableValuesOf<float>(xform, p)[i] = static_cast<float>(p * 16 + i);
        *particles.mutableValuesOf<int32_t>(label, p) = ptcLabel[p];
    }
}

inline void expectPtcAttributes(const Sprinx::ParticlesInfo& particles)
{
    using namespace Sprinx;
    ASSERT_EQ(particles.numParticles(), 4);
    ASSERT_EQ(particles.numAttributes(), 7);
    expectAttribute(particles, 0, "position", VECTOR, 3);
    expectAttribute(particles, 1, "normal", VECTOR, 3);
    expectAttribute(particles, 2, "radius", FLOAT, 1);
    expectAttribute(particles, 3, "velocity", FLOAT, 3); // declared as a colour
    expectAttribute(particles, 4, "mass", FLOAT, 1);
    expectAttribute(particles, 5, "xform", FLOAT, 16);
    expectAttribute(particles, 6, "label", FLOAT, 1); // string indices come back as their bits
}

inline void expectPtcBasic(const Sprinx::ParticlesData& particles, const std::string& context)
{
    SCOPED_TRACE(context);
    expectPtcAttributes(particles);
    for (int p = 0; p < 4; ++p) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(componentBits(particles, "position", p, c), bitsOf(basicPosition[p][c])) << p << " " << c;
            EXPECT_EQ(componentBits(particles, "velocity", p, c), bitsOf(basicVelocity[p][c])) << p << " " << c;
            // Sixteen-bit codes: the poles and "no normal" come back exactly, the rest closely.
            const float normal = componentFloat(particles, "normal", p, c);
            if (p == 0 || p == 2)
                EXPECT_EQ(bitsOf(normal), bitsOf(ptcNormal[p][c])) << p << " " << c;
            else
                EXPECT_NEAR(normal, ptcNormal[p][c], 1e-4) << p << " " << c;
        }
        EXPECT_EQ(componentBits(particles, "radius", p, 0), bitsOf(basicRadius[p])) << p;
        EXPECT_EQ(componentBits(particles, "mass", p, 0), bitsOf(ptcMass[p])) << p;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(componentFloat(particles, "xform", p, i), static_cast<float>(p * 16 + i)) << p << " " << i;
        EXPECT_EQ(componentBits(particles, "label", p, 0), bitsOf(ptcLabel[p])) << p;
    }
}

} // namespace mayatest

#endif
