// The column-wise container.
#include "Messages.h"
#include "ParticleSimple.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace Sprinx {

namespace {

// Four bytes per component; a NONE attribute may declare more components than that can
// express, and has no storage to step through anyway.
int accessorStride(int components)
{
    // Multiplying in long long keeps a large count from overflowing int: 3 components give 12,
    // while 600,000,000 would give 2,400,000,000, which is past INT_MAX and becomes 0.
    const long long stride = 4LL * components;
    return stride <= INT_MAX ? static_cast<int>(stride) : 0;
}

} // namespace

ParticlesDataMutable* create() { return new ParticlesSimple(); }

ParticlesSimple::ParticlesSimple() : tree(nullptr) {}

ParticlesSimple::~ParticlesSimple()
{
    for (char* column : columns) std::free(column);
    delete tree;
}

// Only the handle's index is used; type and component count come from the container's own list. An
// unknown index or a type without storage leaves values untouched.
void ParticlesSimple::dataAsFloat(const ParticleAttribute& attribute, const int indexCount,
                                  const ParticleIndex* particleIndices, const bool sorted, float* values) const
{
    if (!attributes.contains(attribute.index)) return;
    const ParticleAttribute& stored = attributes[attribute.index];
    switch (stored.type) {
    case VECTOR:
    case FLOAT:
        dataInternalMultiple(attribute, indexCount, particleIndices, sorted, reinterpret_cast<char*>(values));
        break;
    case INT:
    case INDEXEDSTR: {
        const char* column = columns[attribute.index];
        const size_t stride = static_cast<size_t>(columnStrides[attribute.index]);
        for (int i = 0; i < indexCount; ++i) {
            const char* value = column + particleIndices[i] * stride;
            for (int c = 0; c < stored.count; ++c) {
                int component;
                std::memcpy(&component, value + 4 * static_cast<size_t>(c), sizeof component);
                // Output is packed by list position, not by particle index: with 2 components,
                // list entry 3 fills values[6] and values[7]. Large ints can be rounded, as
                // 16777217 becomes 16777216.
                values[static_cast<size_t>(i) * stored.count + c] = static_cast<float>(component);
            }
        }
        break;
    }
    default: break;
    }
}

// The sorted flag is ignored. Particle indices are not checked against count, so the caller must
// list existing particles and give values room for indexCount strides. A VECTOR of 3 has stride
// 12, so list entry 2 lands at byte 24.
void ParticlesSimple::dataInternalMultiple(const ParticleAttribute& attribute, const int indexCount,
                                           const ParticleIndex* particleIndices, const bool, char* values) const
{
    if (!attributes.contains(attribute.index)) return;
    const char* column = columns[attribute.index];
    const size_t stride = static_cast<size_t>(columnStrides[attribute.index]);
    if (!column || stride == 0) return;
    for (int i = 0; i < indexCount; ++i)
        std::memcpy(values + static_cast<size_t>(i) * stride, column + particleIndices[i] * stride, stride);
}

// Null means an unknown attribute or one without a block. The address holds only until grow()
// reallocates the column.
void* ParticlesSimple::dataInternal(const ParticleAttribute& attribute, const ParticleIndex particleIndex) const
{
    if (!attributes.contains(attribute.index)) return nullptr;
    char* column = columns[attribute.index];
    if (!column) return nullptr;
    return column + particleIndex * static_cast<size_t>(columnStrides[attribute.index]);
}

ParticleAttribute ParticlesSimple::addAttribute(const char* name, ParticleAttributeType type, const int count)
{
    if (!name) return ParticleAttribute();
    if (attributes.contains(name)) {
        messageStream() << "Sprinx: addAttribute failed because attr '" << name << "'"
                        << " already exists" << std::endl;
        return ParticleAttribute();
    }
    const long long stride = static_cast<long long>(componentSize(type)) * count;
    char* column = nullptr;
    // The column is sized for capacity, not count, to stay level with the other columns. Testing
    // for a negative count first keeps a negative stride out of the size_t casts.
    if (count < 0 || stride > INT_MAX ||
        !growBlock(column, 0, static_cast<size_t>(stride) * static_cast<size_t>(capacity))) {
        messageStream() << "Sprinx: addAttribute failed because attr '" << name << "'"
                        << " cannot be allocated" << std::endl;
        return ParticleAttribute();
    }
    // Nothing is recorded until the allocation has succeeded. Both vectors and the attribute list
    // then gain one entry each, so one index fits all three.
    columnStrides.push_back(static_cast<int>(stride));
    columns.push_back(column);
    return attributes.append(name, type, count);
}

bool ParticlesSimple::grow(long long newCapacity)
{
    if (newCapacity <= capacity) return true;
    if (newCapacity > maxParticles) return false;
    // A column that grew before a later one failed is merely roomier; capacity stays.
    for (size_t a = 0; a < columns.size(); ++a) {
        const size_t stride = static_cast<size_t>(columnStrides[a]);
        if (stride == 0) continue;
        // With stride 12, going from 100 to 150 particles takes the block from 1200 to 1800 bytes.
        if (!growBlock(columns[a], stride * static_cast<size_t>(capacity), stride * static_cast<size_t>(newCapacity)))
            return false;
    }
    capacity = static_cast<int>(newCapacity);
    return true;
}

// Exactly the room asked for, which suits readers that know their particle count.
long long ParticlesSimple::capacityFor(int n) const { return static_cast<long long>(capacity) + n; }

void ParticlesSimple::bind(ParticleAccessor& accessor) const
{
    if (!attributes.contains(accessor.index)) return;
    accessor.stride = accessorStride(accessor.count);
    // This is the column's address at the time of binding; an accessor has to be bound again once
    // grow() has moved the column.
    accessor.base = columns[accessor.index];
}

// The tree covers the particles present now; those added later are missing from it until the next
// sort(). Without a usable "position" the previous tree stays in place.
void ParticlesSimple::sort()
{
    ParticleAttribute position;
    if (!attributeInfo("position", position)) {
        messageStream() << "Sprinx: sort, Failed to find position in particle" << std::endl;
        return;
    }
    if (position.type != VECTOR || position.count != 3) {
        messageStream() << "Sprinx: sort, position attribute is not a vector of size 3" << std::endl;
        return;
    }
    KdTree<3>* built = new KdTree<3>();
    // The column is packed x, y, z floats, so the address of particle 0 serves as the whole point
    // array.
    built->setPoints(static_cast<const float*>(dataInternal(position, 0)), count);
    built->sort();
    KdTree<3>* old;
    {
        // The build is finished before the lock is taken, so the lock covers only the swap. Two
        // overlapping sort() calls each take out a different old tree and delete it once.
        SprinxMutexLock lock(treeLock);
        old = tree;
        tree = built;
    }
    delete old;
}

void ParticlesSimple::findPoints(const float bboxMin[3], const float bboxMax[3],
                                 std::vector<ParticleIndex>& points) const
{
    if (!tree) {
        messageStream() << "Sprinx: findPoints without first calling sort()" << std::endl;
        return;
    }
    BBox<3> box;
    for (int axis = 0; axis < 3; ++axis) {
        // The corners may come swapped on an axis: 5 and 2 give lo 2 and hi 5.
        box.lo[axis] = std::min(bboxMin[axis], bboxMax[axis]);
        box.hi[axis] = std::max(bboxMin[axis], bboxMax[axis]);
    }
    const size_t before = points.size();
    tree->findPoints(points, box);
    // The tree reports its own positions, which id() turns into particle indices. Entries the
    // caller already had must be skipped: with 4 on entry and 2 found, only points[4] and
    // points[5] are translated.
    for (size_t i = before; i < points.size(); ++i) points[i] = tree->id(static_cast<int>(points[i]));
}

float ParticlesSimple::findNPoints(const float center[3], int nPoints, const float maxRadius,
                                   std::vector<ParticleIndex>& points, std::vector<float>& pointDistancesSquared) const
{
    if (!tree) {
        messageStream() << "Sprinx: findNPoints without first calling sort()" << std::endl;
        return 0;
    }
    const float finalRadius2 = tree->findNPoints(points, pointDistancesSquared, center, nPoints, maxRadius);
    // Unlike in findPoints, the whole list is translated, because the query replaces its contents.
    for (ParticleIndex& point : points) point = tree->id(static_cast<int>(point));
    return finalRadius2;
}

int ParticlesSimple::findNPoints(const float center[3], int nPoints, const float maxRadius, ParticleIndex* points,
                                 float* pointDistancesSquared, float* finalRadius2) const
{
    if (!tree) {
        messageStream() << "Sprinx: findNPoints without first calling sort()" << std::endl;
        return 0;
    }
    const int found = tree->findNPoints(points, pointDistancesSquared, finalRadius2, center, nPoints, maxRadius);
    // Entries from found onwards hold no tree positions and must not go through id().
    for (int i = 0; i < found; ++i) points[i] = tree->id(static_cast<int>(points[i]));
    return found;
}

} // namespace Sprinx
