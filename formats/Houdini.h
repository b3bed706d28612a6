// What the binary (bgeo) and text (geo) forms of Houdini's classic geometry share: the type
// words and codes, the particle primitive both writers append, the quoted token, and the
// check that a file's string list registers in order.
#ifndef SPRINX_HOUDINI_H
#define SPRINX_HOUDINI_H

#include "Sprinx.h"

#include <cstdint>
#include <iostream>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace Sprinx {

// A 16-bit big-endian length (the low bits of the string's size), then all of its bytes.
std::ostream& writeHoudiniStr(std::ostream& out, const std::string& text);
// The text in double quotes, with a backslash before each double quote and backslash.
std::ostream& writeString(std::ostream& out, const char* text);
// The next token: a quoted string without its quotes and escapes, or a bare word.
std::string scanString(std::istream& in);

namespace houdini {

struct Type
{
    int32_t code;      // bgeo type code
    const char* word;  // geo type word
    ParticleAttributeType type;
};
// "string" (code 2) is known but not read: its values are texts, which the containers cannot hold.
const Type types[] = {{0, "float", FLOAT}, {1, "int", INT}, {2, "string", NONE}, {4, "index", INDEXEDSTR},
                     {5, "vector", VECTOR}};

inline const Type* typeOfCode(int32_t code)
{
    for (const Type& type : types)
        if (type.code == code) return &type;
    return nullptr;
}

inline const Type* typeOfWord(std::string_view word)
{
    for (const Type& type : types)
        if (word == type.word) return &type;
    return nullptr;
}

// The bgeo writer's code: index for INDEXEDSTR, vector/float/int by type, float for anything else.
inline int32_t codeOf(ParticleAttributeType type)
{
    static const int32_t codes[] = {5, 0, 1};
    if (type == INDEXEDSTR) return 4;
    return (type >= VECTOR && type <= INT) ? codes[type - 1] : 0;
}

// The geo writer's word: anything that is not a vector, float or index is written as int.
inline const char* wordOf(ParticleAttributeType type)
{
    switch (type) {
    case VECTOR: return "vector";
    case FLOAT: return "float";
    case INDEXEDSTR: return "index";
    default: return "int";
    }
}

// The one primitive both writers append: a particle system over every point, whose
// "generator" attribute names the library that made it.
const char primitiveAttribute[] = "generator";
const char generatorName[] = "papi";
const int32_t particlePrimitive = 0x8000;

const char missingPosition[] = "Sprinx: didn't find attr 'position' while trying to write GEO";

// Longest token scanString keeps; the rest of a longer token is read and dropped.
const size_t maxTokenBytes = 4095;

// Reads one token through next() (a byte, or a negative value at the end of the input):
// white space skipped, then a quoted string or a bare word. False when the input ended first.
template <class NextByte> bool scanToken(NextByte next, std::string& token)
{
    token.clear();
    int c;
    do {
        c = next();
        if (c < 0) return false;
    } while (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r');
    auto keep = [&token](int byte) {
        if (token.size() < maxTokenBytes) token.push_back(static_cast<char>(byte));
    };
    if (c == '"') {
        for (;;) {
            c = next();
            if (c < 0 || c == '"') break;
            if (c == '\\') {
                c = next();
                if (c < 0) break;
            }
            keep(c);
        }
    } else {
        for (; c >= 0 && !(c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'); c = next())
            keep(c);
    }
    const size_t zero = token.find('\0');
    if (zero != std::string::npos) token.resize(zero);
    return true;
}

// Registers the string a file lists at `expected`. A text listed twice comes back with its
// first index; that is reported and reading goes on.
inline void registerExpected(ParticlesDataMutable& particles, const ParticleAttribute& attribute,
                             const std::string& text, int expected)
{
    const int got = particles.registerIndexedStr(attribute, text.c_str());
    if (got != expected)
        // "registeerIndexStr" is spelt as the message always has been.
        std::cerr << "Sprinx: error on read, expected registeerIndexStr to return index " << expected << " but got "
                  << got << " for string " << text << std::endl;
}

} // namespace houdini

} // namespace Sprinx

#endif
