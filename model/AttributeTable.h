// What every container keeps about its attributes: the handles in index order, the map from
// name to index, and (in the full containers) one string table per attribute.
#ifndef SPRINX_ATTRIBUTETABLE_H
#define SPRINX_ATTRIBUTETABLE_H

#include "Sprinx.h"

#include <map>
#include <string>
#include <vector>

namespace Sprinx {

// Texts of one attribute in registration order, with their indices.
struct IndexedStrTable
{
    std::map<std::string, int> indexOf;
    std::vector<std::string> entries;

    int lookup(const char* str) const;
    int add(const char* str);
};

class AttributeTable
{
public:
    // A table without strings answers every string operation as if the attribute had none.
    explicit AttributeTable(bool keepsStrings) : keepsStrings(keepsStrings) {}

    int size() const { return static_cast<int>(attributes.size()); }
    bool contains(int index) const { return index >= 0 && index < size(); }
    bool contains(const char* name) const { return name && indexByName.count(name) != 0; }
    // The stored handle; `index` must be one that contains() accepts.
    const ParticleAttribute& operator[](int index) const { return attributes[index]; }

    // Exact lookup; false, and `attribute` unchanged, on a miss.
    bool find(const char* name, ParticleAttribute& attribute) const;
    bool find(int index, ParticleAttribute& attribute) const;

    // Appends the handle {type, count, name, next index}; a name already present then refers to
    // the new attribute. Containers that refuse duplicates check contains() first.
    ParticleAttribute append(const char* name, ParticleAttributeType type, int count);

    const std::vector<std::string>& strings(const ParticleAttribute& attribute) const;
    int lookupString(const ParticleAttribute& attribute, const char* str) const;
    int registerString(const ParticleAttribute& attribute, const char* str);

private:
    // False for a handle that is not this table's, and for every handle of a table without strings.
    bool hasStrings(const ParticleAttribute& attribute) const
    {
        return attribute.index >= 0 && attribute.index < static_cast<int>(stringTables.size());
    }

    bool keepsStrings;
    std::vector<ParticleAttribute> attributes;
    std::map<std::string, int> indexByName;
    std::vector<IndexedStrTable> stringTables;
};

} // namespace Sprinx

#endif
