// What the binary (bgeo) and text (geo) forms of Houdini's classic geometry share: the type
// words and codes, the particle primitive both writers append, the quoted token, and the
// check that a file's string list registers in order.
#ifndef SPRINX_HOUDINI_H
#define SPRINX_HOUDINI_H

#include "ByteIO.h"
#include "FormatStreams.h"
#include "Messages.h"
#include "Sprinx.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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
    int32_t code;     // bgeo type code
    const char* word; // geo type word
    ParticleAttributeType type;
};
// "string" (code 2) is known but not read: its values are texts, which the containers cannot hold.
const Type types[] = {
    {0, "float", FLOAT}, {1, "int", INT}, {2, "string", NONE}, {4, "index", INDEXEDSTR}, {5, "vector", VECTOR}};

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

// Attaches accessors for the position and then each defined attribute to the iterator, and
// gives how many components each stores: components past those (a short position, a NONE
// attribute) are written as zero.
inline void attachPoints(ParticlesData::const_iterator& it, const ParticleAttribute& position,
                         const std::vector<ParticleAttribute>& defined, std::vector<ParticleAccessor>& accessors,
                         std::vector<int>& held)
{
    accessors.reserve(defined.size() + 1); // attached accessors must not move
    accessors.emplace_back(position);
    it.attachAccessor(accessors.back());
    for (const ParticleAttribute& attribute : defined) {
        accessors.emplace_back(attribute);
        it.attachAccessor(accessors.back());
    }
    for (const ParticleAccessor& accessor : accessors)
        held.push_back(componentSize(accessor.type) ? accessor.count : 0);
}

// A writer's body: the file to `out`; false, without a message, when the particles have no
// position (what was written stays).
typedef bool (*Body)(std::ostream& out, const char* filename, const ParticlesData& particles);

// The stream core around a body, which reports a missing position.
inline bool writeStream(std::ostream& out, const char* filename, const ParticlesData& particles, Body body)
{
    if (body(out, filename, particles)) return true;
    messageStream() << missingPosition << std::endl;
    return false;
}

// The file writer around a body: a missing position is reported once the file is closed.
inline bool writeFile(const char* filename, const ParticlesData& particles, bool compressed, Body body,
                      const char* openFailure)
{
    std::unique_ptr<std::ostream> output;
    if (!openForWriting(filename, compressed, output, openFailure)) return false;
    const bool hasPosition = body(*output, filename, particles);
    const bool finished = finishOutput(output, filename);
    if (hasPosition) return finished;
    messageStream() << missingPosition << std::endl;
    return false;
}

// Longest token scanString keeps; the rest of a longer token is read and dropped.
const size_t scanStringBytes = 4095;
// Longest string the geo reader takes, as long as the longest word the text reader takes: the
// writer leaves out what is longer, and the reader refuses it instead of cutting it.
const size_t maxTokenBytes = 1 << 20;

enum TokenResult
{
    TokenRead,
    TokenEnd,
    TokenTooLong
};

// Reads one token through next() (a byte, or a negative value at the end of the input):
// white space skipped, then a quoted string or a bare word. TokenEnd when the input ended first;
// TokenTooLong, with the first maxBytes bytes kept, when the token runs on past them.
template <class NextByte> TokenResult scanToken(NextByte next, std::string& token, size_t maxBytes)
{
    token.clear();
    int c;
    do {
        c = next();
        if (c < 0) return TokenEnd;
    } while (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r');
    bool tooLong = false;
    auto keep = [&token, &tooLong, maxBytes](int byte) {
        if (token.size() < maxBytes)
            token.push_back(static_cast<char>(byte));
        else
            tooLong = true;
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
    return tooLong ? TokenTooLong : TokenRead;
}

// Registers the string a file lists at `expected` and returns the index the container gave it.
// A text listed twice comes back with its first index; that is reported and reading goes on.
inline int registerExpected(ParticlesDataMutable& particles, const ParticleAttribute& attribute,
                            const std::string& text, int expected)
{
    const int got = particles.registerIndexedStr(attribute, text.c_str());
    if (got != expected)
        // "registeerIndexStr" is spelt as the message always has been.
        messageStream() << "Sprinx: error on read, expected registeerIndexStr to return index " << expected
                        << " but got " << got << " for string " << text << std::endl;
    return got;
}

// The container's index for each index of a file's string list. Empty while the two agree, so
// that values are only looked up when a repeated string has made them differ.
class IndexMap
{
public:
    void add(int fileIndex, int containerIndex)
    {
        if (map.empty() && fileIndex == containerIndex) return;
        if (map.empty())
            for (int index = 0; index < fileIndex; ++index) map.push_back(index);
        map.push_back(containerIndex);
    }
    bool identity() const { return map.empty(); }
    // Values outside the file's list stay as they are.
    int32_t operator()(int32_t value) const
    {
        return value >= 0 && static_cast<size_t>(value) < map.size() ? map[static_cast<size_t>(value)] : value;
    }

private:
    std::vector<int32_t> map;
};

} // namespace houdini

} // namespace Sprinx

#endif
