// The interleaved container: one record per particle, attributes side by side in the order
// they were added.
#ifndef SPRINX_PARTICLESIMPLEINTERLEAVE_H
#define SPRINX_PARTICLESIMPLEINTERLEAVE_H

#include "AttributeTable.h"
#include "Sprinx.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Sprinx {

// Declares a particle container that is also the Provider for its own iterators, so the iterators
// call back into it for accessor setup and for the end of the block. Attributes and particles may
// be added in either order, because capacity is tracked even while records have no size. The block
// is a raw owned pointer, which is why copying is disabled.
class ParticlesSimpleInterleave : public ParticlesDataMutable, public Provider
{
protected:
    // Protected so that the container is given back through release(), which takes shared
    // references into account.
    virtual ~ParticlesSimpleInterleave();

public:
    typedef Sprinx::IndexedStrTable IndexedStrTable;

    ParticlesSimpleInterleave();
    ParticlesSimpleInterleave(const ParticlesSimpleInterleave&) = delete;
    ParticlesSimpleInterleave& operator=(const ParticlesSimpleInterleave&) = delete;

    void release() const override;
    int numAttributes() const override;
    int numParticles() const override;
    bool attributeInfo(const char* name, ParticleAttribute& attribute) const override;
    bool attributeInfo(const int index, ParticleAttribute& attribute) const override;

    const std::vector<std::string>& indexedStrs(const ParticleAttribute& attribute) const override;
    int lookupIndexedStr(const ParticleAttribute& attribute, const char* str) const override;
    void dataAsFloat(const ParticleAttribute& attribute, const int indexCount, const ParticleIndex* particleIndices,
                     const bool sorted, float* values) const override;
    void findPoints(const float bboxMin[3], const float bboxMax[3], std::vector<ParticleIndex>& points) const override;
    float findNPoints(const float center[3], int nPoints, const float maxRadius, std::vector<ParticleIndex>& points,
                      std::vector<float>& pointDistancesSquared) const override;
    int findNPoints(const float center[3], int nPoints, const float maxRadius, ParticleIndex* points,
                    float* pointDistancesSquared, float* finalRadius2) const override;
    const_iterator setupConstIterator() const override;
    void* dataInternal(const ParticleAttribute& attribute, const ParticleIndex particleIndex) const override;
    void dataInternalMultiple(const ParticleAttribute& attribute, const int indexCount,
                              const ParticleIndex* particleIndices, const bool sorted, char* values) const override;

    int registerIndexedStr(const ParticleAttribute& attribute, const char* str) override;
    void sort() override;
    ParticleAttribute addAttribute(const char* attribute, ParticleAttributeType type, const int count) override;
    ParticleIndex addParticle() override;
    iterator addParticles(const int count) override;
    iterator setupIterator() override;

    void setupIteratorNextBlock(ParticleIterator<true>& iterator) const override;
    void setupIteratorNextBlock(ParticleIterator<false>& iterator) override;
    void setupAccessor(ParticleIterator<true>& iterator, ParticleAccessor& accessor) const override;
    void setupAccessor(ParticleIterator<false>& iterator, ParticleAccessor& accessor) override;

    // Records the block has room for.
    int reservedParticles() const { return capacity; }

private:
    // Makes room for newCapacity particles; false means the limit or the allocation refused it,
    // and capacity is then unchanged.
    bool grow(long long newCapacity);

    // Particles in use; stays between 0 and capacity.
    int count;
    int capacity;
    // Owned storage, laid out as capacity records of recordSize bytes. It may be replaced whenever
    // an attribute or particle is added.
    char* block;
    // Bytes per particle, the sum of the attribute sizes. It also serves as the accessor stride
    // and as the offset of the next attribute.
    int recordSize;
    // Has one entry per attribute, whatever its type, so that an attribute index fits this list as
    // well as offsets and attributes.
    std::vector<IndexedStrTable> stringTables;
    // Byte position of each attribute within a record; fixed once assigned, since new attributes
    // go at the end.
    std::vector<uint64_t> offsets;
    std::vector<ParticleAttribute> attributes;
    // Maps a name to its position in attributes; addAttribute consults it to refuse duplicates.
    std::map<std::string, int> indexByName;
};

} // namespace Sprinx

#endif
