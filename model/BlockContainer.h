// What the two full containers share around their storage: heap blocks with sizes in 64 bits,
// new bytes zero-filled and a failed allocation leaving the block as it was; the capacity, the
// growth of addParticle, release through the read cache, and iteration over all particles as
// one block.
#ifndef SPRINX_BLOCKCONTAINER_H
#define SPRINX_BLOCKCONTAINER_H

#include "ContainerBase.h"
#include "Messages.h"
#include "Sprinx.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace Sprinx {

// Particle and attribute counts are 32-bit signed; nothing may grow past that.
const long long maxParticles = INT_MAX;

// Grows `block` from oldBytes to newBytes (a null block holds nothing yet); false when the
// memory cannot be had, with `block` untouched.
inline bool growBlock(char*& block, size_t oldBytes, size_t newBytes)
{
    if (newBytes <= oldBytes) return true;
    if (!block) {
        char* fresh = static_cast<char*>(std::calloc(newBytes, 1));
        if (!fresh) return false;
        block = fresh;
        return true;
    }
    char* moved = static_cast<char*>(std::realloc(block, newBytes));
    if (!moved) return false;
    std::memset(moved + oldBytes, 0, newBytes - oldBytes);
    block = moved;
    return true;
}

// The geometric step of a full container's capacity: half again as much, at least 10.
inline long long grownCapacity(long long capacity) { return std::max(3 * capacity / 2, 10LL); }

// The part of a full container that does not depend on how `Storage` (the container itself)
// lays out its values. Storage provides grow(new capacity), false when the memory cannot be
// had; capacityFor(n), what addParticles grows to for n particles more; and bind(accessor),
// which sets an accessor's base and stride.
template <class Storage> class BlockContainer : public ContainerBase, public Provider
{
protected:
    BlockContainer() : ContainerBase(true), capacity(0) {}
    ~BlockContainer() override {}

public:
    void release() const override { freeCached(const_cast<BlockContainer*>(this)); }

    ParticleIndex addParticle() override
    {
        if (count == capacity && !growForOneMore()) {
            messageStream() << "Sprinx: addParticle failed because " << static_cast<long long>(count) + 1
                            << " particles cannot be allocated" << std::endl;
            return static_cast<ParticleIndex>(count);
        }
        return static_cast<ParticleIndex>(count++);
    }

    // A writable iterator over all particles, the new ones included.
    iterator addParticles(const int n) override
    {
        if (n <= 0) return setupIterator();
        const long long wanted = static_cast<long long>(count) + n;
        if (wanted > capacity && !storage().grow(storage().capacityFor(n))) {
            messageStream() << "Sprinx: addParticles failed because " << wanted << " particles cannot be allocated"
                            << std::endl;
            return iterator();
        }
        count = static_cast<int>(wanted);
        return setupIterator();
    }

    const_iterator setupConstIterator() const override { return wholeBlock<true>(this); }
    iterator setupIterator() override { return wholeBlock<false>(this); }
    // One block holds every particle: past its end is the end.
    void setupIteratorNextBlock(ParticleIterator<true>& iterator) const override { iterator = const_iterator(); }
    void setupIteratorNextBlock(ParticleIterator<false>& iterator) override { iterator = ParticleIterator<false>(); }
    void setupAccessor(ParticleIterator<true>&, ParticleAccessor& accessor) const override { storage().bind(accessor); }
    void setupAccessor(ParticleIterator<false>&, ParticleAccessor& accessor) override { storage().bind(accessor); }

    // Particles the storage has room for.
    int reservedParticles() const { return capacity; }

protected:
    int capacity;

private:
    Storage& storage() { return static_cast<Storage&>(*this); }
    const Storage& storage() const { return static_cast<const Storage&>(*this); }

    bool growForOneMore()
    {
        return count < maxParticles && storage().grow(std::min(grownCapacity(capacity), maxParticles));
    }

    template <bool constant>
    ParticleIterator<constant> wholeBlock(typename ParticleIterator<constant>::ProviderPtr provider) const
    {
        if (count == 0) return ParticleIterator<constant>();
        return ParticleIterator<constant>(provider, 0, static_cast<ParticleIndex>(count) - 1);
    }
};

} // namespace Sprinx

#endif
