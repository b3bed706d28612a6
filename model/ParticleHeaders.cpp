// The headers-only container: counts and attributes, no values.
#include "ParticleHeaders.h"

#include <climits>

namespace Sprinx {

ParticleHeaders::ParticleHeaders() : ContainerBase(false) {}

ParticleHeaders::~ParticleHeaders() {}

// Never cached, so it skips the read cache's lock.
void ParticleHeaders::release() const { delete this; }

// Duplicates are kept; the name then refers to the newest attribute.
ParticleAttribute ParticleHeaders::addAttribute(const char* name, ParticleAttributeType type, const int count)
{
    if (!name) return ParticleAttribute();
    return attributes.append(name, type, count);
}

// The count never passes INT_MAX; a declaration that would is dropped, and the reader's own
// check of the count reports it.
ParticleIndex ParticleHeaders::addParticle()
{
    if (count == INT_MAX) return static_cast<ParticleIndex>(count);
    return static_cast<ParticleIndex>(count++);
}

ParticleHeaders::iterator ParticleHeaders::addParticles(const int n)
{
    // Compared by subtraction because count + n could overflow: with count at INT_MAX - 7, an n of
    // 10 exceeds the 7 left and nothing is added.
    if (n > 0 && n <= INT_MAX - count) count += n;
    return iterator();
}

} // namespace Sprinx
