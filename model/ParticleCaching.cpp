// Release of full containers and the reference-counted read cache.
#include "ParticleCaching.h"

#include "OwnedParticles.h"

namespace Sprinx {

std::map<std::string, ParticlesData*> cachedParticles;
std::map<ParticlesData*, int> cachedParticlesCount;

namespace {
SprinxMutex mutex;
} // namespace

SprinxMutex& cacheMutex() { return mutex; }

void freeCached(ParticlesData* particles)
{
    if (!particles) return;
    SprinxMutexLock lock(mutex);
    std::map<ParticlesData*, int>::iterator counted = cachedParticlesCount.find(particles);
    if (counted == cachedParticlesCount.end()) {
        delete particles;
        return;
    }
    if (--counted->second > 0) return;
    delete particles;
    cachedParticlesCount.erase(counted);
    for (std::map<std::string, ParticlesData*>::iterator named = cachedParticles.begin();
         named != cachedParticles.end(); ++named) {
        if (named->second == particles) {
            cachedParticles.erase(named);
            break;
        }
    }
}

void beginCachedAccess(ParticlesData*) {}

void endCachedAccess(ParticlesData*) {}

ParticlesData* readCached(const char* filename, const bool sort)
{
    if (!filename) return nullptr;
    const std::string name(filename);
    {
        SprinxMutexLock lock(mutex);
        std::map<std::string, ParticlesData*>::iterator named = cachedParticles.find(name);
        if (named != cachedParticles.end()) {
            ++cachedParticlesCount[named->second];
            return named->second;
        }
    }

    // Reading and sorting happen outside the lock so that other names are served meanwhile;
    // a failing read can then never hold it either.
    OwnedParticles<> particles(read(filename));
    if (!particles) return nullptr;
    if (sort) particles->sort();

    ParticlesData* shared;
    {
        SprinxMutexLock lock(mutex);
        std::map<std::string, ParticlesData*>::iterator named = cachedParticles.find(name);
        if (named == cachedParticles.end()) {
            cachedParticles[name] = particles.get();
            cachedParticlesCount[particles.get()] = 1;
            return particles.release();
        }
        // Another thread read the same name meanwhile: share its container.
        shared = named->second;
        ++cachedParticlesCount[shared];
    }
    // The surplus container goes after the lock is given back: release() takes it itself.
    return shared;
}

} // namespace Sprinx
