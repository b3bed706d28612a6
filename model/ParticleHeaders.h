// What a particle file declares, without its values: the count and the attribute list.
#ifndef SPRINX_PARTICLEHEADERS_H
#define SPRINX_PARTICLEHEADERS_H

#include "Sprinx.h"

#include <map>
#include <string>
#include <vector>

namespace Sprinx {

// Implements the whole mutable container interface with just a particle count, an attribute list
// and a name map as state. Attribute handles carry their position in the list, and the map leads
// from a name to that same position, so both lookups end in the list. The members about values,
// strings and searches exist to satisfy the interface and hold nothing behind them. An object
// lives on the heap and ends with release().
class ParticleHeaders : public ParticlesDataMutable
{
protected:
    // Protected so that outside code cannot delete the object or put it on the stack; release() is
    // the way to end it.
    virtual ~ParticleHeaders();

public:
    ParticleHeaders();
    // Not copyable: an object is handled by pointer and has one release().
    ParticleHeaders(const ParticleHeaders&) = delete;
    ParticleHeaders& operator=(const ParticleHeaders&) = delete;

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

private:
    // Stays between 0 and INT_MAX.
    int count;
    // Position equals the handle's index; entries are appended and never removed, so indices stay
    // valid.
    std::vector<ParticleAttribute> attributes;
    // Holds one position per name, even when the list has that name twice.
    std::map<std::string, int> indexByName;
};

} // namespace Sprinx

#endif
