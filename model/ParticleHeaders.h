// What a particle file declares, without its values: the count and the attribute list.
#ifndef SPRINX_PARTICLEHEADERS_H
#define SPRINX_PARTICLEHEADERS_H

#include "AttributeTable.h"
#include "Sprinx.h"

#include <string>
#include <vector>

namespace Sprinx {

class ParticleHeaders : public ParticlesDataMutable
{
protected:
    virtual ~ParticleHeaders();

public:
    ParticleHeaders();
    ParticleHeaders(const ParticleHeaders&) = delete;
    ParticleHeaders& operator=(const ParticleHeaders&) = delete;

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

    // No string tables: an empty list and -1 for every attribute.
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
    const_iterator setupConstIterator() const override;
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
    iterator setupIterator() override;

private:
    int count;
    AttributeTable attributes;
};

} // namespace Sprinx

#endif
