// Shared pieces of the bgeo and geo tests.
#ifndef SPRINX_HOUDINITESTUTIL_H
#define SPRINX_HOUDINITESTUTIL_H

#include "MayaFormatsTestUtil.h"

#include <cmath>

namespace houdinitest {

using namespace mayatest;

// The index attribute of the "basic" fixtures (make_bgeo_fixtures.py, make_geo_fixtures.py).
const std::vector<std::string> basicStates = {"alive", "say \"hi\"", "back\\slash"};
const int32_t basicState[4] = {0, 2, 1, 0};

inline void fillHoudini(Sprinx::ParticlesDataMutable& particles)
{
    fillBasic(particles);
    const Sprinx::ParticleAttribute state = particles.addAttribute("state", Sprinx::INDEXEDSTR, 1);
    for (const std::string& text : basicStates) particles.registerIndexedStr(state, text.c_str());
    for (int p = 0; p < 4; ++p) *particles.mutableValuesOf<int32_t>(state, p) = basicState[p];
}

// Floats exactly when `exact`, else to the six significant digits of the text form.
inline void expectFloat(float got, float wanted, bool exact, const std::string& context)
{
    if (exact)
        EXPECT_EQ(bitsOf(got), bitsOf(wanted)) << context << ": " << got << " " << wanted;
    else
        EXPECT_LE(std::fabs(got - wanted), 5e-6 * std::fabs(wanted)) << context << ": " << got << " " << wanted;
}

inline void expectHoudini(const Sprinx::ParticlesData& particles, bool exact, const std::string& context)
{
    using namespace Sprinx;
    SCOPED_TRACE(context);
    ASSERT_EQ(particles.numParticles(), 4);
    ASSERT_EQ(particles.numAttributes(), 5);
    expectAttribute(particles, 0, "position", VECTOR, 3);
    expectAttribute(particles, 1, "velocity", VECTOR, 3);
    expectAttribute(particles, 2, "id", INT, 1);
    expectAttribute(particles, 3, "radius", FLOAT, 1);
    expectAttribute(particles, 4, "state", INDEXEDSTR, 1);
    ParticleAttribute state;
    particles.attributeInfo("state", state);
    EXPECT_EQ(particles.indexedStrs(state), basicStates);
    for (int p = 0; p < 4; ++p) {
        for (int c = 0; c < 3; ++c) {
            expectFloat(componentFloat(particles, "position", p, c), basicPosition[p][c], exact, "position");
            expectFloat(componentFloat(particles, "velocity", p, c), basicVelocity[p][c], exact, "velocity");
        }
        EXPECT_EQ(componentBits(particles, "id", p, 0), bitsOf(basicId[p])) << p;
        expectFloat(componentFloat(particles, "radius", p, 0), basicRadius[p], exact, "radius");
        EXPECT_EQ(componentBits(particles, "state", p, 0), bitsOf(basicState[p])) << p;
    }
}

// The basic set with "position" after another attribute: it must still come back first.
inline void fillPositionSecond(Sprinx::ParticlesDataMutable& particles)
{
    using namespace Sprinx;
    const ParticleAttribute velocity = particles.addAttribute("velocity", VECTOR, 3);
    const ParticleAttribute position = particles.addAttribute("position", VECTOR, 3);
    const ParticleAttribute id = particles.addAttribute("id", INT, 1);
    const ParticleAttribute radius = particles.addAttribute("radius", FLOAT, 1);
    const ParticleAttribute state = particles.addAttribute("state", INDEXEDSTR, 1);
    for (const std::string& text : basicStates) particles.registerIndexedStr(state, text.c_str());
    particles.addParticles(4);
    for (int p = 0; p < 4; ++p) {
        std::memcpy(particles.mutableValuesOf<float>(position, p), basicPosition[p], 12);
        std::memcpy(particles.mutableValuesOf<float>(velocity, p), basicVelocity[p], 12);
        *particles.mutableValuesOf<int32_t>(id, p) = basicId[p];
        *particles.mutableValuesOf<float>(radius, p) = basicRadius[p];
        *particles.mutableValuesOf<int32_t>(state, p) = basicState[p];
    }
}

// Two particles with a position of two components, a NONE attribute "nothing" of two, the given
// attributes without values, and "mass": what the writers must fill out or leave out.
inline void fillShortPositionAndMass(Sprinx::ParticlesDataMutable& particles, const std::vector<Unfilled>& between)
{
    using namespace Sprinx;
    const ParticleAttribute position = particles.addAttribute("position", VECTOR, 2);
    particles.addAttribute("nothing", NONE, 2);
    for (const Unfilled& attribute : between) particles.addAttribute(attribute.name, attribute.type, attribute.count);
    const ParticleAttribute mass = particles.addAttribute("mass", FLOAT, 1);
    particles.addParticles(2);
    for (int p = 0; p < 2; ++p) {
        particles.mutableValuesOf<float>(position, p)[0] = 1.0f + p;
        particles.mutableValuesOf<float>(position, p)[1] = 2.0f;
        *particles.mutableValuesOf<float>(mass, p) = 4.0f + p;
    }
}

} // namespace houdinitest

#endif
