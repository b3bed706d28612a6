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

    int lookup(const char* str) const
    {
        if (!str) return -1;
        std::map<std::string, int>::const_iterator found = indexOf.find(str);
        return found == indexOf.end() ? -1 : found->second;
    }
    int add(const char* str)
    {
        if (!str) return -1;
        std::map<std::string, int>::const_iterator found = indexOf.find(str);
        if (found != indexOf.end()) return found->second;
        const int index = static_cast<int>(entries.size());
        entries.push_back(str);
        indexOf[str] = index;
        return index;
    }
};

// The list handed out for attributes that have no table; built once, safely across threads.
inline const std::vector<std::string>& noIndexedStrs()
{
    static const std::vector<std::string> empty;
    return empty;
}

inline bool attributeByName(const std::map<std::string, int>& indexByName,
                            const std::vector<ParticleAttribute>& attributes, const char* name,
                            ParticleAttribute& attribute)
{
    if (!name) return false;
    std::map<std::string, int>::const_iterator found = indexByName.find(name);
    if (found == indexByName.end()) return false;
    attribute = attributes[found->second];
    return true;
}

inline bool attributeByIndex(const std::vector<ParticleAttribute>& attributes, const int index,
                             ParticleAttribute& attribute)
{
    if (index < 0 || index >= static_cast<int>(attributes.size())) return false;
    attribute = attributes[index];
    return true;
}

// The attribute's table, or null for a handle that is not this container's.
template <class Tables> inline auto tableOf(Tables& tables, const ParticleAttribute& attribute) -> decltype(&tables[0])
{
    if (attribute.index < 0 || attribute.index >= static_cast<int>(tables.size())) return nullptr;
    return &tables[attribute.index];
}

} // namespace Sprinx

#endif
