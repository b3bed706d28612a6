// The column-wise container: one tightly packed block per attribute, and the kd-tree over
// "position" that sort() installs.
#ifndef SPRINX_PARTICLESIMPLE_H
#define SPRINX_PARTICLESIMPLE_H

#include "BlockContainer.h"
#include "KdTree.h"
#include "Sprinx.h"
#include "SprinxMutex.h"

#include <vector>

namespace Sprinx {

// Keeping each attribute in its own block lets addAttribute leave existing columns where they are,
// and lets sort() hand the "position" column straight to the tree. The price is that grow() has to
// enlarge every column that has storage.
class ParticlesSimple : public BlockContainer<ParticlesSimple>
{
protected:
    // Protected, so outside code gives a container back through release() rather than delete.
    virtual ~ParticlesSimple();

public:
    typedef Sprinx::IndexedStrTable IndexedStrTable;

    ParticlesSimple();

    void dataAsFloat(const ParticleAttribute& attribute, const int indexCount, const ParticleIndex* particleIndices,
                     const bool sorted, float* values) const override;
    void findPoints(const float bboxMin[3], const float bboxMax[3], std::vector<ParticleIndex>& points) const override;
    float findNPoints(const float center[3], int nPoints, const float maxRadius, std::vector<ParticleIndex>& points,
                      std::vector<float>& pointDistancesSquared) const override;
    int findNPoints(const float center[3], int nPoints, const float maxRadius, ParticleIndex* points,
                    float* pointDistancesSquared, float* finalRadius2) const override;
    void* dataInternal(const ParticleAttribute& attribute, const ParticleIndex particleIndex) const override;
    void dataInternalMultiple(const ParticleAttribute& attribute, const int indexCount,
                              const ParticleIndex* particleIndices, const bool sorted, char* values) const override;

    void sort() override;
    ParticleAttribute addAttribute(const char* attribute, ParticleAttributeType type, const int count) override;

private:
    // Lets the base template reach the three private functions below.
    friend class BlockContainer<ParticlesSimple>;
    bool grow(long long newCapacity);
    long long capacityFor(int n) const;
    void bind(ParticleAccessor& accessor) const;

    // Indexed by attribute index, in step with columnStrides and the attribute list; the blocks
    // are owned here and freed by the destructor.
    std::vector<char*> columns;
    // Bytes per particle in each column, such as 12 for a VECTOR of 3; 0 for NONE.
    std::vector<int> columnStrides;
    SprinxMutex treeLock;
    // Owned; null until the first successful sort(), which the spatial queries check for.
    KdTree<3>* tree;
};

} // namespace Sprinx

#endif
