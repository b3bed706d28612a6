// Reading file attribute values for the instancer shape and its draw class.
#ifndef SPRINX_INSTANCER_VALUES_H
#define SPRINX_INSTANCER_VALUES_H

#include "Sprinx.h"
#include "sprinx4MayaShared.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace sprinxInstancerValues {

using sprinx4Maya::readable;

// The record still describes an attribute of this container.
inline bool belongsTo(const Sprinx::ParticlesData& particles, const Sprinx::ParticleAttribute& attribute)
{
    Sprinx::ParticleAttribute held;
    return attribute.type != Sprinx::NONE && particles.attributeInfo(attribute.index, held) &&
           held.name == attribute.name && held.type == attribute.type && held.count == attribute.count;
}

// Component k of particle i, its four bytes taken as a float whatever the attribute's type.
inline float component(const Sprinx::ParticlesData& particles, const Sprinx::ParticleAttribute& attribute, int i, int k)
{
    float value;
    const char* base =
        static_cast<const char*>(particles.dataInternal(attribute, static_cast<Sprinx::ParticleIndex>(i)));
    std::memcpy(&value, base + 4 * k, sizeof value);
    return value;
}

// The first component's four bytes as a signed 32-bit integer.
inline int32_t bits(const Sprinx::ParticlesData& particles, const Sprinx::ParticleAttribute& attribute, int i)
{
    int32_t value;
    std::memcpy(&value, particles.dataInternal(attribute, static_cast<Sprinx::ParticleIndex>(i)), sizeof value);
    return value;
}

// Truncation toward zero; a value no int holds (or not a number) would be undefined, so it
// stops at the int range and a NaN gives 0.
inline int truncated(float value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace sprinxInstancerValues

#endif
