// What the golden fixtures hold, format by format: the "basic" set as each format keeps its
// values and ids, the ptc set with its normals and matrix, the bin, mc, pts and xyz fixtures.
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
enum class Values
{
    Exact,
    Text
};
enum class Ids
{
    Integers,
    FloatBits,
    FloatValues
};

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

// The bin format's fifteen fields, in their order.
struct BinField
{
    const char* name;
    Sprinx::ParticleAttributeType type;
    int count;
};
const BinField binAttributes[] = {
    {"position", Sprinx::VECTOR, 3},  {"velocity", Sprinx::VECTOR, 3},   {"force", Sprinx::VECTOR, 3},
    {"vorticity", Sprinx::VECTOR, 3}, {"normal", Sprinx::VECTOR, 3},     {"neighbors", Sprinx::FLOAT, 1},
    {"uvw", Sprinx::VECTOR, 3},       {"age", Sprinx::FLOAT, 1},         {"isolationTime", Sprinx::FLOAT, 1},
    {"viscosity", Sprinx::FLOAT, 1},  {"density", Sprinx::FLOAT, 1},     {"pressure", Sprinx::FLOAT, 1},
    {"mass", Sprinx::FLOAT, 1},       {"temperature", Sprinx::FLOAT, 1}, {"id", Sprinx::INT, 1},
};

inline void expectFifteen(const Sprinx::ParticlesInfo& particles)
{
    ASSERT_EQ(particles.numAttributes(), 15);
    for (int a = 0; a < 15; ++a)
        expectAttribute(particles, a, binAttributes[a].name, binAttributes[a].type, binAttributes[a].count);
}

// The bin fixtures of make_bin_fixtures.py: particle i holds 100 i plus the field's place.
inline void expectBinFields(const Sprinx::ParticlesData& particles, int count, const std::string& context)
{
    SCOPED_TRACE(context);
    expectFifteen(particles);
    ASSERT_EQ(particles.numParticles(), count);
    const int32_t ids[] = {7, -1, 2139095041};
    for (int i = 0; i < count; ++i) {
        const float b = 100.0f * i;
        const char* vectors[] = {"position", "velocity", "force", "vorticity", "normal"};
        for (int v = 0; v < 5; ++v)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(componentFloat(particles, vectors[v], i, c), b + 1 + 3 * v + c) << vectors[v] << " " << i;
        EXPECT_EQ(componentFloat(particles, "neighbors", i, 0), -3.0f + i);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(componentFloat(particles, "uvw", i, c), b + 16 + c);
        const char* scalars[] = {"age", "isolationTime", "viscosity", "density", "pressure", "mass", "temperature"};
        for (int s = 0; s < 7; ++s) EXPECT_EQ(componentFloat(particles, scalars[s], i, 0), b + 19 + s) << scalars[s];
        EXPECT_EQ(componentBits(particles, "id", i, 0), bitsOf(ids[i]));
    }
}

// The basic set after the bin writer: its fifteen fields, of which position, velocity and id
// come from the set.
inline void expectBinOfBasic(const Sprinx::ParticlesData& particles, const std::string& context)
{
    SCOPED_TRACE(context);
    ASSERT_EQ(particles.numParticles(), 4);
    expectFifteen(particles);
    for (int p = 0; p < 4; ++p) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(componentBits(particles, "position", p, c), bitsOf(basicPosition[p][c]));
            EXPECT_EQ(componentBits(particles, "velocity", p, c), bitsOf(basicVelocity[p][c]));
        }
        EXPECT_EQ(componentBits(particles, "id", p, 0), bitsOf(basicId[p]));
    }
}

// mc/basic.mc (make_maya_fixtures.py): three particles' position, id and lifespanPP channels.
inline void expectMcBasic(const Sprinx::ParticlesData& particles, const std::string& context)
{
    using namespace Sprinx;
    SCOPED_TRACE(context);
    const float positions[3][3] = {{1, 2, 3}, {-0.5f, 0.25f, 1e+10f}, {7, 8, 9.5f}};
    ASSERT_EQ(particles.numParticles(), 3);
    ASSERT_EQ(particles.numAttributes(), 3); // the one-value "count" channel makes none
    expectAttribute(particles, 0, "position", VECTOR, 3);
    expectAttribute(particles, 1, "id", INT, 1);
    expectAttribute(particles, 2, "lifespanPP", FLOAT, 1);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(componentFloat(particles, "position", i, c), positions[i][c]);
    EXPECT_EQ(componentBits(particles, "id", 0, 0), bitsOf(int32_t(12))); // truncated toward zero
    EXPECT_EQ(componentBits(particles, "id", 1, 0), bitsOf(int32_t(-3)));
    EXPECT_EQ(componentBits(particles, "id", 2, 0), bitsOf(int32_t(5)));
    EXPECT_EQ(componentFloat(particles, "lifespanPP", 1, 0), 0.1f);
    EXPECT_EQ(componentFloat(particles, "lifespanPP", 2, 0), 48.0f);
}

inline void expectPosition(const Sprinx::ParticlesData& particles, int index, float x, float y, float z)
{
    EXPECT_EQ(componentFloat(particles, "position", index, 0), x) << index;
    EXPECT_EQ(componentFloat(particles, "position", index, 1), y) << index;
    EXPECT_EQ(componentFloat(particles, "position", index, 2), z) << index;
}

// The pts and xyz readers number the points in "id".
inline void expectIds(const Sprinx::ParticlesData& particles)
{
    for (int p = 0; p < particles.numParticles(); ++p)
        EXPECT_EQ(componentBits(particles, "id", p, 0), bitsOf(int32_t(p))) << p;
}

// pts/three.pts (make_pts_fixtures.py): three points whose y and z the reader swaps.
inline void expectPtsThree(const Sprinx::ParticlesData& particles, const std::string& context)
{
    using namespace Sprinx;
    SCOPED_TRACE(context);
    ASSERT_EQ(particles.numParticles(), 3);
    ASSERT_EQ(particles.numAttributes(), 2);
    expectAttribute(particles, 0, "id", INT, 1);
    expectAttribute(particles, 1, "position", VECTOR, 3);
    expectIds(particles);
    expectPosition(particles, 0, 1, 3, -2);
    expectPosition(particles, 1, 4, 6, -5);
    expectPosition(particles, 2, 7, 9, -8);
}

// xyz/six-columns.xyz: one point and its colour.
inline void expectXyzSix(const Sprinx::ParticlesData& particles, const std::string& context)
{
    using namespace Sprinx;
    SCOPED_TRACE(context);
    ASSERT_EQ(particles.numParticles(), 1);
    ASSERT_EQ(particles.numAttributes(), 3);
    expectAttribute(particles, 2, "pointColor", VECTOR, 3);
    expectPosition(particles, 0, 1, 3, -2);
    EXPECT_EQ(componentFloat(particles, "pointColor", 0, 0), 1.0f);
    EXPECT_EQ(componentFloat(particles, "pointColor", 0, 1), 0.0f);
    EXPECT_EQ(componentFloat(particles, "pointColor", 0, 2), 0.2f);
}

} // namespace mayatest

#endif
