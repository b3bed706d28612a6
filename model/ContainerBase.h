// What the three containers share: the particle count, the attribute table, and the answers of a
// container for what it does not store. Each container overrides what it does itself; the rest
// stays as here: no spatial index, no bulk copies, no values and no iteration.
#ifndef SPRINX_CONTAINERBASE_H
#define SPRINX_CONTAINERBASE_H

#include "AttributeTable.h"
#include "Sprinx.h"

#include <string>
#include <vector>

namespace Sprinx {

class ContainerBase : public ParticlesDataMutable
{
protected:
    // A container that keeps no string tables answers every string operation with nothing.
    explicit ContainerBase(bool keepsStrings) : count(0), attributes(keepsStrings) {}
    ~ContainerBase() override {}

public:
    ContainerBase(const ContainerBase&) = delete;
    ContainerBase& operator=(const ContainerBase&) = delete;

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
    int registerIndexedStr(const ParticleAttribute& attribute, const char* str) override
    {
        return attributes.registerString(attribute, str);
    }

    // Nothing stored: nothing to copy, address, index or iterate over.
    void dataAsFloat(const ParticleAttribute&, const int, const ParticleIndex*, const bool, float*) const override {}
    void dataInternalMultiple(const ParticleAttribute&, const int, const ParticleIndex*, const bool,
                              char*) const override
    {}
    void* dataInternal(const ParticleAttribute&, const ParticleIndex) const override { return nullptr; }
    void sort() override {}
    void findPoints(const float[3], const float[3], std::vector<ParticleIndex>&) const override {}
    float findNPoints(const float[3], int, const float, std::vector<ParticleIndex>&, std::vector<float>&) const override
    {
        return 0.0f;
    }
    int findNPoints(const float[3], int, const float, ParticleIndex*, float*, float*) const override { return 0; }
    const_iterator setupConstIterator() const override { return const_iterator(); }
    iterator setupIterator() override { return iterator(); }

protected:
    int count;
    AttributeTable attributes;
};

} // namespace Sprinx

#endif
