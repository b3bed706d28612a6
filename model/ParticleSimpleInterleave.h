// The interleaved container: one record per particle, attributes side by side in the order
// they were added.
#ifndef SPRINX_PARTICLESIMPLEINTERLEAVE_H
#define SPRINX_PARTICLESIMPLEINTERLEAVE_H

#include "BlockContainer.h"
#include "Sprinx.h"

#include <cstdint>
#include <vector>

namespace Sprinx {

// No spatial index and no bulk copies: those operations stay ContainerBase's.
class ParticlesSimpleInterleave : public BlockContainer<ParticlesSimpleInterleave>
{
protected:
    // Protected so that the container is given back through release(), which takes shared
    // references into account.
    virtual ~ParticlesSimpleInterleave();

public:
    typedef Sprinx::IndexedStrTable IndexedStrTable;

    ParticlesSimpleInterleave();

    void* dataInternal(const ParticleAttribute& attribute, const ParticleIndex particleIndex) const override;
    ParticleAttribute addAttribute(const char* attribute, ParticleAttributeType type, const int count) override;

private:
    friend class BlockContainer<ParticlesSimpleInterleave>;
    bool grow(long long newCapacity);
    long long capacityFor(int n) const;
    void bind(ParticleAccessor& accessor) const;

    char* block;
    int recordSize;
    std::vector<uint64_t> offsets;
};

} // namespace Sprinx

#endif
