// The attribute table the three containers share.
#include "AttributeTable.h"

namespace Sprinx {

namespace {

// The list handed out for attributes that have no table; built once, safely across threads.
const std::vector<std::string>& noIndexedStrs()
{
    static const std::vector<std::string> empty;
    return empty;
}

} // namespace

int IndexedStrTable::lookup(const char* str) const
{
    if (!str) return -1;
    std::map<std::string, int>::const_iterator found = indexOf.find(str);
    return found == indexOf.end() ? -1 : found->second;
}

int IndexedStrTable::add(const char* str)
{
    if (!str) return -1;
    std::map<std::string, int>::const_iterator found = indexOf.find(str);
    if (found != indexOf.end()) return found->second;
    const int index = static_cast<int>(entries.size());
    entries.push_back(str);
    indexOf[str] = index;
    return index;
}

bool AttributeTable::find(const char* name, ParticleAttribute& attribute) const
{
    if (!name) return false;
    std::map<std::string, int>::const_iterator found = indexByName.find(name);
    if (found == indexByName.end()) return false;
    attribute = attributes[found->second];
    return true;
}

bool AttributeTable::find(int index, ParticleAttribute& attribute) const
{
    if (!contains(index)) return false;
    attribute = attributes[index];
    return true;
}

ParticleAttribute AttributeTable::append(const char* name, ParticleAttributeType type, int count)
{
    ParticleAttribute attribute;
    attribute.type = type;
    attribute.count = count;
    attribute.name = name;
    attribute.index = size();
    attributes.push_back(attribute);
    indexByName[attribute.name] = attribute.index;
    if (keepsStrings) stringTables.push_back(IndexedStrTable());
    return attribute;
}

const std::vector<std::string>& AttributeTable::strings(const ParticleAttribute& attribute) const
{
    return hasStrings(attribute) ? stringTables[attribute.index].entries : noIndexedStrs();
}

int AttributeTable::lookupString(const ParticleAttribute& attribute, const char* str) const
{
    return hasStrings(attribute) ? stringTables[attribute.index].lookup(str) : -1;
}

int AttributeTable::registerString(const ParticleAttribute& attribute, const char* str)
{
    return hasStrings(attribute) ? stringTables[attribute.index].add(str) : -1;
}

} // namespace Sprinx
