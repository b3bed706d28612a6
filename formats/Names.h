// What an attribute name may hold where a writer puts it into another program's text.
#ifndef SPRINX_NAMES_H
#define SPRINX_NAMES_H

#include <string_view>

namespace Sprinx {

// Letters, digits and underscores, not starting with a digit: a name that a renderer's or a
// script's statement carries without quoting, and that cannot end the statement.
inline bool isIdentifier(std::string_view name)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (name.empty() || !letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// One word of a declaration line: not empty, and no blank, tab or line break in it.
inline bool isOneWord(std::string_view name)
{
    if (name.empty()) return false;
    for (char c : name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') return false;
    return true;
}

} // namespace Sprinx

#endif
