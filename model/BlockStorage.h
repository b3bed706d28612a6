// What the two full containers share around their storage: heap blocks with sizes in 64 bits,
// new bytes zero-filled and a failed allocation leaving the block as it was; the growth of
// addParticle; iteration over all particles as one block.
#ifndef SPRINX_BLOCKSTORAGE_H
#define SPRINX_BLOCKSTORAGE_H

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

// Makes room for addParticle's one particle more, growing a full container through `grow` (its
// own, taking the new capacity) when it is full; false, reported, when there is none to be had.
template <class Grow> bool roomForOneMore(int count, int capacity, Grow grow)
{
    if (count < capacity) return true;
    if (count < maxParticles && grow(std::min(grownCapacity(capacity), maxParticles))) return true;
    std::cerr << "Sprinx: addParticle failed because " << static_cast<long long>(count) + 1
              << " particles cannot be allocated" << std::endl;
    return false;
}

// An iterator over all `count` particles as one block, or the end iterator when there are none.
template <class Iterator> Iterator wholeBlock(typename Iterator::ProviderPtr provider, int count)
{
    if (count == 0) return Iterator();
    return Iterator(provider, 0, static_cast<ParticleIndex>(count) - 1);
}

} // namespace Sprinx

#endif
