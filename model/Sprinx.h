// Sprinx: particle sets in memory, spatial queries over them, and particle cache files.
#ifndef SPRINX_H
#define SPRINX_H

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace Sprinx {

/// Index of a particle inside a container (0 to numParticles() - 1).
typedef uint64_t ParticleIndex;

/// Type of one attribute component; stored as a 32-bit integer.
enum ParticleAttributeType : int32_t
{
    NONE = 0,
    VECTOR = 1,
    FLOAT = 2,
    INT = 3,
    INDEXEDSTR = 4
};

/// Bytes one component of the type takes: 4 for VECTOR, FLOAT, INT, INDEXEDSTR; 0 otherwise.
inline int componentSize(ParticleAttributeType type) { return (type >= VECTOR && type <= INDEXEDSTR) ? 4 : 0; }

/// "NONE", "VECTOR", "FLOAT", "INT", "INDEXEDSTR"; "UNKNOWN" for any other value.
std::string TypeName(ParticleAttributeType type);

/// Handle of one attribute, copied out of a container.
struct ParticleAttribute
{
    ParticleAttributeType type; ///< component type
    int count;                  ///< components per particle
    std::string name;           ///< exact, case-sensitive name
    int index;                  ///< position in the container's attribute list

    ParticleAttribute() : type(NONE), count(0), index(0) {}
};

class Provider;
template <bool constant> struct ParticleIterator;

/// Cursor that gives the address of one attribute's value of an iterator's current particle.
struct ParticleAccessor
{
    int stride; ///< bytes between two consecutive particles' values
    char* base; ///< address of particle 0's value
    int index;  ///< attribute index
    int count;  ///< components per particle
    ParticleAttributeType type;
    ParticleAccessor* next; ///< next accessor attached to the same iterator

    explicit ParticleAccessor(const ParticleAttribute& attribute)
        : stride(0), base(nullptr), index(attribute.index), count(attribute.count), type(attribute.type), next(nullptr)
    {}

    /// Address of the current particle's value, for a writable iterator.
    template <class T> T* valuesAt(const ParticleIterator<false>& iterator) const;
    /// Address of the current particle's value, for a read-only iterator.
    template <class T> const T* valuesAt(const ParticleIterator<true>& iterator) const;
};

/// Iteration over a container in blocks; `constant` selects the read-only form.
template <bool constant> struct ParticleIterator
{
    typedef typename std::conditional<constant, const Provider*, Provider*>::type ProviderPtr;

    ProviderPtr provider;        ///< the container; null marks the end iterator
    ParticleIndex current;       ///< current particle
    ParticleIndex last;          ///< last particle of the current block
    ParticleAccessor* accessors; ///< head of the attached accessor chain

    ParticleIterator() : provider(nullptr), current(0), last(0), accessors(nullptr) {}
    ParticleIterator(ProviderPtr provider, ParticleIndex current, ParticleIndex last)
        : provider(provider), current(current), last(last), accessors(nullptr)
    {}

    /// Makes the accessor the head of the chain and binds it to the current block.
    void attachAccessor(ParticleAccessor& accessor);
    /// True until the iterator has moved past the last particle.
    bool isValid() const { return provider != nullptr; }
    /// Moves to the next particle, asking the provider for the next block when needed.
    ParticleIterator& operator++();
};

/// What an iterator needs from its container; called only by ParticleIterator.
class Provider
{
public:
    virtual void setupIteratorNextBlock(ParticleIterator<true>& iterator) const = 0;
    virtual void setupIteratorNextBlock(ParticleIterator<false>& iterator) = 0;
    virtual void setupAccessor(ParticleIterator<true>& iterator, ParticleAccessor& accessor) const = 0;
    virtual void setupAccessor(ParticleIterator<false>& iterator, ParticleAccessor& accessor) = 0;
    virtual ~Provider() {}
};

template <bool constant> inline void ParticleIterator<constant>::attachAccessor(ParticleAccessor& accessor)
{
    accessor.next = accessors;
    accessors = &accessor;
    if (provider) provider->setupAccessor(*this, accessor);
}

template <bool constant> inline ParticleIterator<constant>& ParticleIterator<constant>::operator++()
{
    ++current;
    if (current > last && provider) provider->setupIteratorNextBlock(*this);
    return *this;
}

// An attribute without storage (NONE) has no base; its values are never there to read.
template <class T> inline T* ParticleAccessor::valuesAt(const ParticleIterator<false>& iterator) const
{
    if (!base) return nullptr;
    return reinterpret_cast<T*>(base + iterator.current * static_cast<uint64_t>(static_cast<int64_t>(stride)));
}

template <class T> inline const T* ParticleAccessor::valuesAt(const ParticleIterator<true>& iterator) const
{
    if (!base) return nullptr;
    return reinterpret_cast<const T*>(base + iterator.current * static_cast<uint64_t>(static_cast<int64_t>(stride)));
}

class ParticlesData;
void freeCached(ParticlesData* particles);

/// Counts and attribute lookup of a particle set.
class ParticlesInfo
{
protected:
    virtual ~ParticlesInfo() {}

public:
    /// Gives the container back; the caller must not touch it afterwards.
    virtual void release() const = 0;
    virtual int numAttributes() const = 0;
    virtual int numParticles() const = 0;
    /// Exact lookup by name; false (and `attribute` unchanged) when absent.
    virtual bool attributeInfo(const char* name, ParticleAttribute& attribute) const = 0;
    /// Lookup by index; false (and `attribute` unchanged) when out of range.
    virtual bool attributeInfo(const int index, ParticleAttribute& attribute) const = 0;
};

/// Read access, string tables, spatial queries and read iteration.
class ParticlesData : public ParticlesInfo
{
protected:
    virtual ~ParticlesData() {}
    friend void freeCached(ParticlesData* particles);

public:
    typedef ParticleIterator<true> const_iterator;

    /// The attribute's string table, texts in index order.
    virtual const std::vector<std::string>& indexedStrs(const ParticleAttribute& attribute) const = 0;
    /// Index of the text in the attribute's string table, -1 when absent.
    virtual int lookupIndexedStr(const ParticleAttribute& attribute, const char* str) const = 0;
    /// count floats per listed particle, back to back; integer components are converted.
    virtual void dataAsFloat(const ParticleAttribute& attribute, const int indexCount,
                             const ParticleIndex* particleIndices, const bool sorted, float* values) const = 0;
    /// Appends the particles whose position lies inside the closed box (after sort()).
    virtual void findPoints(const float bboxMin[3], const float bboxMax[3],
                            std::vector<ParticleIndex>& points) const = 0;
    /// Replaces both lists by the up to n nearest particles strictly within maxRadius; returns the final squared radius.
    virtual float findNPoints(const float center[3], int nPoints, const float maxRadius,
                              std::vector<ParticleIndex>& points, std::vector<float>& pointDistancesSquared) const = 0;
    /// Array form: fills up to n entries of each array; returns how many were found.
    virtual int findNPoints(const float center[3], int nPoints, const float maxRadius, ParticleIndex* points,
                            float* pointDistancesSquared, float* finalRadius2) const = 0;
    /// Iterator over all particles, or the end iterator when there are none.
    virtual const_iterator setupConstIterator() const = 0;
    /// Address of the first component of the particle's value.
    virtual void* dataInternal(const ParticleAttribute& attribute, const ParticleIndex particleIndex) const = 0;
    /// Copies the listed particles' values back to back into `values`.
    virtual void dataInternalMultiple(const ParticleAttribute& attribute, const int indexCount,
                                      const ParticleIndex* particleIndices, const bool sorted, char* values) const = 0;

    /// Typed address of a particle's value; T must match the attribute's type.
    template <class T> const T* valuesOf(const ParticleAttribute& attribute, const ParticleIndex particleIndex) const
    {
        return static_cast<const T*>(dataInternal(attribute, particleIndex));
    }
};

/// Adding attributes, particles and strings, building the kd-tree, write iteration.
class ParticlesDataMutable : public ParticlesData
{
protected:
    virtual ~ParticlesDataMutable() {}

public:
    typedef ParticleIterator<false> iterator;

    /// Index of the text in the attribute's string table, appending it when absent.
    virtual int registerIndexedStr(const ParticleAttribute& attribute, const char* str) = 0;
    /// Builds the spatial index over "position" that findPoints and findNPoints need.
    virtual void sort() = 0;
    /// Appends an attribute; a duplicate name yields the empty handle where duplicates are refused.
    virtual ParticleAttribute addAttribute(const char* attribute, ParticleAttributeType type, const int count) = 0;
    /// Appends one particle and returns its index.
    virtual ParticleIndex addParticle() = 0;
    /// Appends n particles and returns a writable iterator over all particles.
    virtual iterator addParticles(const int count) = 0;
    /// Writable iterator over all particles, or the end iterator when there are none.
    virtual iterator setupIterator() = 0;

    /// Typed writable address of a particle's value; T must match the attribute's type.
    template <class T> T* mutableValuesOf(const ParticleAttribute& attribute, const ParticleIndex particleIndex)
    {
        return static_cast<T*>(dataInternal(attribute, particleIndex));
    }
};

/// A new, empty column-wise container. Give it back with release().
ParticlesDataMutable* create();
/// A new, empty interleaved container. Give it back with release().
ParticlesDataMutable* createInterleave();

/// Writes a debug dump of the counts, attributes and first ten particles to standard output.
void print(const ParticlesData* particles);

/// Reads a particle file, the format chosen by extension; null on failure.
ParticlesDataMutable* read(const char* filename);
/// Reads only a particle file's count and attribute list; null on failure.
ParticlesDataMutable* readHeaders(const char* filename);
/// Writes a particle file, the format chosen by extension; compressed when forced or named *.gz.
void write(const char* filename, const ParticlesData& particles, const bool forceCompressed = false);

/// Reads through the shared read cache: the same name gives the same container, one reference more.
ParticlesData* readCached(const char* filename, const bool sort);
/// Drops one reference of a cached container, or deletes an uncached one.
void freeCached(ParticlesData* particles);
/// Number of entries before the null entry of a null-terminated array of strings; 0 for a null array.
int CharArrayLen(char** charArray);
/// True when the text equals one entry of a null-terminated array of strings; false for a null array.
bool IsStringInCharArray(std::string s, char** charArray);

/// Hooks of the cache interface; they do nothing.
void beginCachedAccess(ParticlesData* particles);
void endCachedAccess(ParticlesData* particles);

} // namespace Sprinx

#endif
