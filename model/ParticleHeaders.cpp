// The headers-only container: counts and attributes, no values.
#include "ParticleHeaders.h"

#include <climits>

namespace Sprinx {

ParticleHeaders::ParticleHeaders() : count(0), attributes(false) {}

ParticleHeaders::~ParticleHeaders() {}

// Never cached, so it skips the read cache's lock.
void ParticleHeaders::release() const { delete this; }

void ParticleHeaders::dataAsFloat(const ParticleAttribute&, const int, const ParticleIndex*, const bool, float*) const
{
}

void ParticleHeaders::findPoints(const float[3], const float[3], std::vector<ParticleIndex>&) const {}

float ParticleHeaders::findNPoints(const float[3], int, const float, std::vector<ParticleIndex>&,
                                   std::vector<float>&) const
{
    return 0.0f;
}

int ParticleHeaders::findNPoints(const float[3], int, const float, ParticleIndex*, float*, float*) const { return 0; }

ParticleHeaders::const_iterator ParticleHeaders::setupConstIterator() const { return const_iterator(); }

void* ParticleHeaders::dataInternal(const ParticleAttribute&, const ParticleIndex) const { return nullptr; }

void ParticleHeaders::dataInternalMultiple(const ParticleAttribute&, const int, const ParticleIndex*, const bool,
                                           char*) const
{
}

void ParticleHeaders::sort() {}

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
    if (n > 0 && n <= INT_MAX - count) count += n;
    return iterator();
}

ParticleHeaders::iterator ParticleHeaders::setupIterator() { return iterator(); }

} // namespace Sprinx
