// The column-wise container: one tightly packed block per attribute, and the kd-tree over
// "position" that sort() installs.
#ifndef SPRINX_PARTICLESIMPLE_H
#define SPRINX_PARTICLESIMPLE_H

#include "AttributeTable.h"
#include "BlockStorage.h"
#include "KdTree.h"
#include "Sprinx.h"
#include "SprinxMutex.h"

#include <string>
#include <vector>

namespace Sprinx {

class ParticlesSimple : public ParticlesDataMutable, public Provider
{
protected:
    virtual ~ParticlesSimple();

public:
    typedef Sprinx::IndexedStrTable IndexedStrTable;

    ParticlesSimple();
    ParticlesSimple(const ParticlesSimple&) = delete;
    ParticlesSimple& operator=(const ParticlesSimple&) = delete;

    void release() const override;
    int numAttributes() const override { return attributes.size(); }
    int numParticles() const override { return count; }
    bool attributeInfo(const char* name, ParticleAttribute& attribute) const override
    {
        return attributes.find(name, attribute);
    }
    bool attributeInfo(const int index, ParticleAttribute& attribute) const override
    {
        return attributes.find(index, attribute);
    }

    const std::vector<std::string>& indexedStrs(const ParticleAttribute& attribute) const override
    {
        return attributes.strings(attribute);
    }
    int lookupIndexedStr(const ParticleAttribute& attribute, const char* str) const override
    {
        return attributes.lookupString(attribute, str);
    }
    void dataAsFloat(const ParticleAttribute& attribute, const int indexCount, const ParticleIndex* particleIndices,
                     const bool sorted, float* values) const override;
    void findPoints(const float bboxMin[3], const float bboxMax[3], std::vector<ParticleIndex>& points) const override;
    float findNPoints(const float center[3], int nPoints, const float maxRadius, std::vector<ParticleIndex>& points,
                      std::vector<float>& pointDistancesSquared) const override;
    int findNPoints(const float center[3], int nPoints, const float maxRadius, ParticleIndex* points,
                    float* pointDistancesSquared, float* finalRadius2) const override;
    const_iterator setupConstIterator() const override { return wholeBlock<const_iterator>(this, count); }
    void* dataInternal(const ParticleAttribute& attribute, const ParticleIndex particleIndex) const override;
    void dataInternalMultiple(const ParticleAttribute& attribute, const int indexCount,
                              const ParticleIndex* particleIndices, const bool sorted, char* values) const override;

    int registerIndexedStr(const ParticleAttribute& attribute, const char* str) override
    {
        return attributes.registerString(attribute, str);
    }
    void sort() override;
    ParticleAttribute addAttribute(const char* attribute, ParticleAttributeType type, const int count) override;
    ParticleIndex addParticle() override;
    iterator addParticles(const int count) override;
    iterator setupIterator() override { return wholeBlock<iterator>(this, count); }

    // One block holds every particle: past its end is the end.
    void setupIteratorNextBlock(ParticleIterator<true>& iterator) const override { iterator = ParticleIterator<true>(); }
    void setupIteratorNextBlock(ParticleIterator<false>& iterator) override
    {
        iterator = ParticleIterator<false>();
    }
    void setupAccessor(ParticleIterator<true>&, ParticleAccessor& accessor) const override { bind(accessor); }
    void setupAccessor(ParticleIterator<false>&, ParticleAccessor& accessor) override { bind(accessor); }

    // Particles every column has room for.
    int reservedParticles() const { return capacity; }

private:
    bool grow(long long newCapacity);
    void bind(ParticleAccessor& accessor) const;

    int count;
    int capacity;
    std::vector<char*> columns;
    AttributeTable attributes;
    std::vector<int> columnStrides;
    SprinxMutex treeLock;
    KdTree<3>* tree;
};

} // namespace Sprinx

#endif
