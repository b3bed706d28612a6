// Heap blocks of the two full containers: sizes in 64 bits, new bytes zero-filled, and a failed
// allocation leaves the block as it was.
#ifndef SPRINX_BLOCKSTORAGE_H
#define SPRINX_BLOCKSTORAGE_H

#include <climits>
#include <cstdlib>
#include <cstring>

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

} // namespace Sprinx

#endif
