// The read cache's shared state. Only ParticleCaching.cpp touches it, always under cacheMutex().
#ifndef SPRINX_PARTICLECACHING_H
#define SPRINX_PARTICLECACHING_H

#include "Sprinx.h"
#include "SprinxMutex.h"

#include <map>
#include <string>

namespace Sprinx {

// File name (as given to readCached) to the container read from it.
extern std::map<std::string, ParticlesData*> cachedParticles;
// Container to its number of owners; holds exactly the containers that cachedParticles names.
extern std::map<ParticlesData*, int> cachedParticlesCount;

// The lock that guards both maps.
SprinxMutex& cacheMutex();

} // namespace Sprinx

#endif
