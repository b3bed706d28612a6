// The interleaved container.
#include "Messages.h"
#include "ParticleSimpleInterleave.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace Sprinx {

ParticlesDataMutable* createInterleave() { return new ParticlesSimpleInterleave(); }

ParticlesSimpleInterleave::ParticlesSimpleInterleave() : block(nullptr), recordSize(0) {}

ParticlesSimpleInterleave::~ParticlesSimpleInterleave() { std::free(block); }

// With a 12-byte position and a 4-byte INT added after it, recordSize is 16 and the INT's offset
// 12, so particle 2 has its INT at byte 44.
void* ParticlesSimpleInterleave::dataInternal(const ParticleAttribute& attribute,
                                              const ParticleIndex particleIndex) const
{
    if (!attributes.contains(attribute.index) || !block) return nullptr;
    return block + particleIndex * static_cast<size_t>(recordSize) + offsets[attribute.index];
}

// A new attribute widens every record, so the data moves to a new block. Addresses and accessors
// obtained earlier are stale after a successful call; a failed one leaves the container as it was.
ParticleAttribute ParticlesSimpleInterleave::addAttribute(const char* name, ParticleAttributeType type, const int count)
{
    if (!name) return ParticleAttribute();
    if (attributes.contains(name)) {
        messageStream() << "Sprinx: addAttribute failed because attr '" << name << "'"
                        << " already exists" << std::endl;
        return ParticleAttribute();
    }
    const long long newRecordSize = recordSize + static_cast<long long>(componentSize(type)) * count;
    char* newBlock = nullptr;
    if (count < 0 || newRecordSize > INT_MAX ||
        !growBlock(newBlock, 0, static_cast<size_t>(newRecordSize) * static_cast<size_t>(capacity))) {
        messageStream() << "Sprinx: addAttribute failed because attr '" << name << "'"
                        << " cannot be allocated" << std::endl;
        return ParticleAttribute();
    }
    const size_t oldRecord = static_cast<size_t>(recordSize);
    // There is nothing to copy for the first stored attribute. Otherwise each old record becomes
    // the front of its wider one, which keeps existing offsets valid.
    if (oldRecord > 0 && newBlock) {
        const size_t newRecord = static_cast<size_t>(newRecordSize);
        for (size_t p = 0; p < static_cast<size_t>(this->count); ++p)
            std::memcpy(newBlock + p * newRecord, block + p * oldRecord, oldRecord);
    }
    std::free(block);
    block = newBlock;

    // The new attribute starts where the old record ended, so this must come before recordSize is
    // updated.
    offsets.push_back(static_cast<uint64_t>(recordSize));
    recordSize = static_cast<int>(newRecordSize);
    return attributes.append(name, type, count);
}

bool ParticlesSimpleInterleave::grow(long long newCapacity)
{
    if (newCapacity <= capacity) return true;
    if (newCapacity > maxParticles) return false;
    const size_t record = static_cast<size_t>(recordSize);
    // Without stored attributes only capacity rises; addAttribute later allocates for that
    // capacity.
    if (record > 0 &&
        !growBlock(block, record * static_cast<size_t>(capacity), record * static_cast<size_t>(newCapacity)))
        return false;
    capacity = static_cast<int>(newCapacity);
    return true;
}

// The geometric steps of addParticle, repeated until the particles fit.
long long ParticlesSimpleInterleave::capacityFor(int n) const
{
    // Summed in long long, so a large n cannot overflow int.
    const long long wanted = static_cast<long long>(count) + n;
    long long newCapacity = capacity;
    while (newCapacity < wanted) newCapacity = grownCapacity(newCapacity);
    // Geometric growth may overshoot the limit that the particles themselves still fit under.
    if (wanted <= maxParticles) newCapacity = std::min(newCapacity, maxParticles);
    // If wanted itself exceeds maxParticles, the result stays above the limit and grow() refuses
    // it.
    return newCapacity;
}

void ParticlesSimpleInterleave::bind(ParticleAccessor& accessor) const
{
    if (!attributes.contains(accessor.index)) return;
    // The step is a whole record, not the attribute's own size, because the other attributes lie
    // between two consecutive values.
    accessor.stride = recordSize;
    accessor.base = block ? block + offsets[accessor.index] : nullptr;
}

} // namespace Sprinx
