// Ownership of a container for one scope: the container's release() runs when the owner goes,
// unless the owner lets go of it first (OwnedParticles::release(), as for any unique_ptr).
#ifndef SPRINX_OWNEDPARTICLES_H
#define SPRINX_OWNEDPARTICLES_H

#include "Sprinx.h"

#include <memory>

namespace Sprinx {

// Gives a container back the one way a caller may: through its release().
struct ReleaseParticles
{
    void operator()(const ParticlesInfo* particles) const
    {
        if (particles) particles->release();
    }
};

template <class Container = ParticlesDataMutable> using OwnedParticles = std::unique_ptr<Container, ReleaseParticles>;

} // namespace Sprinx

#endif
