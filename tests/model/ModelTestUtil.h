// Helpers shared by the data model tests.
#ifndef SPRINX_MODELTESTUTIL_H
#define SPRINX_MODELTESTUTIL_H

#include "OwnedParticles.h"
#include "ParticleSimple.h"
#include "ParticleSimpleInterleave.h"
#include "Sprinx.h"

#include <ostream>
#include <sstream>
#include <string>

namespace modeltest {

// Redirects a standard stream into a string for the guard's lifetime.
class Capture
{
public:
    explicit Capture(std::ostream& stream) : stream(stream), saved(stream.rdbuf(buffer.rdbuf())) {}
    ~Capture() { stream.rdbuf(saved); }
    std::string text() const { return buffer.str(); }

private:
    std::ostream& stream;
    std::ostringstream buffer;
    std::streambuf* saved;
};

inline int reserved(const Sprinx::ParticlesDataMutable* particles)
{
    if (auto simple = dynamic_cast<const Sprinx::ParticlesSimple*>(particles)) return simple->reservedParticles();
    if (auto interleave = dynamic_cast<const Sprinx::ParticlesSimpleInterleave*>(particles))
        return interleave->reservedParticles();
    return -1;
}

} // namespace modeltest

#endif
