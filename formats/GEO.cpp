// Houdini's classic text geometry, "PGEOMETRY V5": keyword lines with the counts, the point
// attribute definitions, one line per point, and (written only) one particle primitive.
//
//   PGEOMETRY V5
//   NPoints 2 NPrims 1
//   NPointGroups 0 NPrimGroups 0
//   NPointAttrib 2 NVertexAttrib 0 NPrimAttrib 1 NAttrib 0
//   PointAttrib
//                                  <- the definition of "position" is an empty line
//   v 3 vector 0 0 0
//   state 1 index 2 "alive" "dead"
//   0 0 0 1 (1 2 3	0)
//   ...
//
// Line breaks mean nothing to the reader; the parentheses may touch the values they enclose.
#include "ByteIO.h"
#include "FormatStreams.h"
#include "Houdini.h"
#include "Messages.h"
#include "Readers.h"
#include "TextIO.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iostream>
#include <vector>

namespace Sprinx {

namespace {

struct GeoColumn
{
    ParticleAttribute attribute;
    int count;
    bool integer;              // INT and INDEXEDSTR values are integers, the rest floats
    bool keep;                 // false for a refused attribute, whose values are read and dropped
    houdini::IndexMap strings; // file string indices to the container's, for an index attribute
};

// Pieces of the point lines: words, with each parenthesis split off as a piece of its own.
class PointTokens
{
public:
    explicit PointTokens(TextReader& in) : in(in) {}

    bool next(std::string_view& token)
    {
        if (pending.empty() && !in.word(pending)) return false;
        size_t length = 1;
        if (pending[0] != '(' && pending[0] != ')') {
            // A plain loop: words are short, and find_first_of scans once per parenthesis.
            for (length = 1; length < pending.size() && pending[length] != '(' && pending[length] != ')';) ++length;
        }
        token = pending.substr(0, length);
        pending.remove_prefix(length);
        return true;
    }
    // Gives back the piece next() returned last.
    void putBack(std::string_view token) { pending = std::string_view(token.data(), token.size() + pending.size()); }
    // Bytes taken from the reader but not handed out yet.
    size_t held() const { return pending.size(); }

private:
    TextReader& in;
    std::string_view pending;
};

// A count after its keyword: a non-negative integer that an int holds.
bool readCount(TextReader& in, int64_t& count, const char* what)
{
    const TextReader::Result result = in.number(count);
    if (result == TextReader::End) {
        in.failTruncated();
        return false;
    }
    if (result == TextReader::NotANumber) {
        in.fail("Not a number '" + std::string(in.lastWord()) + "' in file " + in.name());
        return false;
    }
    if (!in.fits(count, 0, what)) return false;
    if (count > INT_MAX) {
        in.fail(std::string(what) + " " + std::to_string(count) + " is more than file " + in.name() + " can hold");
        return false;
    }
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string quoted(std::string_view text)
{
    std::string result(1, '"');
    for (char c : text) {
        if (c == '"' || c == '\\') result.push_back('\\');
        result.push_back(c);
    }
    result.push_back('"');
    return result;
}

// The components of one attribute as the point lines carry them, separated by blanks;
// components an attribute lacks are zero.
void putComponents(TextWriter& out, const ParticleAccessor& accessor, const char* values, int count, int held)
{
    const int stored = std::max(0, std::min(count, held));
    if (stored == count && count > 0) {
        out.components(accessor.type, values, count - 1, ' ').component(accessor.type, values + 4 * (count - 1));
        return;
    }
    out.components(accessor.type, values, stored, ' ');
    for (int component = stored; component < count; ++component) {
        if (component > stored) out.put(' ');
        out.put('0');
    }
}

} // namespace

std::ostream& writeString(std::ostream& out, const char* text) { return out << quoted(text ? text : ""); }

std::string scanString(std::istream& in)
{
    std::string token;
    houdini::scanToken([&in]() { return in.get(); }, token, houdini::scanStringBytes);
    return token;
}

namespace {

// The point and point attribute counts, up to the first definition (or the first point, when
// there are none). The first line is not checked; counts never found stay 0.
bool readCounts(TextReader& in, PointTokens& tokens, int64_t& points, int64_t& definitions)
{
    std::string_view word;
    bool counted = false;
    while (!counted && in.word(word)) {
        if (word == "NPoints") {
            if (!readCount(in, points, "point count")) return false;
        } else if (word == "NPointAttrib") {
            if (!readCount(in, definitions, "point attribute count")) return false;
            counted = true;
        }
    }
    if (!in.ok()) return false;
    if (counted && definitions > 0) {
        while (in.word(word) && word != "PointAttrib") {}
    } else if (counted) {
        // Without point attributes a file may have no "PointAttrib" line: the points follow
        // the rest of the count line.
        bool more = in.word(word);
        while (more && (word == "NVertexAttrib" || word == "NPrimAttrib" || word == "NAttrib")) {
            std::string_view number;
            more = in.word(number) && in.word(word);
        }
        if (more && word != "PointAttrib") tokens.putBack(word); // the first point's first number
    }
    if (!in.ok()) return false;
    // A definition takes at least a name, a size and a type word.
    return in.fits(definitions, 6, "point attribute count", 1);
}

// The next word, which the file must have.
bool requireWord(TextReader& in, std::string_view& word)
{
    if (in.word(word)) return true;
    if (in.ok()) in.failTruncated();
    return false;
}

// An index attribute's strings, registered in the container unless the values are not kept.
bool readStrings(TextReader& in, ParticlesDataMutable& particles, const ParticleAttribute& attribute, int64_t strings,
                 bool keep, houdini::IndexMap& map)
{
    std::string text;
    for (int64_t index = 0; index < strings; ++index) {
        const houdini::TokenResult scanned =
            houdini::scanToken([&in]() { return in.get(); }, text, houdini::maxTokenBytes);
        if (scanned == houdini::TokenTooLong) {
            in.fail("String longer than " + std::to_string(houdini::maxTokenBytes) + " bytes in file " + in.name());
            return false;
        }
        if (scanned == houdini::TokenEnd) {
            if (in.ok()) in.failTruncated();
            return false;
        }
        if (keep)
            map.add(static_cast<int>(index),
                    houdini::registerExpected(particles, attribute, text, static_cast<int>(index)));
    }
    return true;
}

// A definition's default values, which are not kept.
bool skipDefaults(TextReader& in, int64_t size)
{
    for (int64_t value = 0; value < size; ++value) {
        float dropped;
        const TextReader::Result result = in.number(dropped);
        if (result == TextReader::Read) continue;
        if (result == TextReader::End)
            in.failTruncated();
        else
            in.fail("Not a number '" + std::string(in.lastWord()) + "' in file " + in.name());
        return false;
    }
    return true;
}

// The point attribute definitions: one column each, `components` counting their values.
bool readDefinitions(TextReader& in, ParticlesDataMutable& particles, int64_t definitions, bool headersOnly,
                     std::vector<GeoColumn>& columns, uint64_t& components)
{
    FileAttributes fileAttributes(particles);
    std::string_view word;
    for (int64_t definition = 0; definition < definitions; ++definition) {
        if (!requireWord(in, word)) return false;
        const std::string name(word);
        int64_t size;
        if (!readCount(in, size, "attribute size") || !requireWord(in, word)) return false;
        const houdini::Type* type = houdini::typeOfWord(word);
        if (!type || type->type == NONE) {
            messageStream() << "Sprinx: unknown attribute " << word << " type... aborting" << std::endl;
            return false;
        }
        if (type->type == INDEXEDSTR) {
            messageStream() << "Sprinx: attr '" << name << "' of type index (string) found, treating as integer"
                            << std::endl;
            int64_t strings;
            if (!readCount(in, strings, "string count") || !in.fits(strings, 2, "string count", 1)) return false;
            const ParticleAttribute attribute = fileAttributes.add(name.c_str(), INDEXEDSTR, 1);
            const bool keep = !isRefused(attribute);
            houdini::IndexMap map;
            if (!readStrings(in, particles, attribute, strings, keep && !headersOnly, map)) return false;
            columns.push_back(GeoColumn{attribute, 1, true, keep, map});
            components += 1;
            continue;
        }
        if (!skipDefaults(in, size)) return false;
        const ParticleAttribute attribute = fileAttributes.add(name.c_str(), type->type, static_cast<int>(size));
        columns.push_back(GeoColumn{attribute, static_cast<int>(size), type->type == INT, !isRefused(attribute),
                                    houdini::IndexMap()});
        components += static_cast<uint64_t>(size);
    }
    return true;
}

// The point lines: "x y z w ( values... )", each into the next particle of the container.
class PointLines
{
public:
    PointLines(TextReader& in, PointTokens& tokens) : in(in), tokens(tokens) {}

    bool read(ParticlesDataMutable& particles, const ParticleAttribute& position, const std::vector<GeoColumn>& columns)
    {
        ParticlesDataMutable::iterator it = particles.setupIterator();
        ParticleAccessor positionAccessor(position);
        const bool keepPosition = !isRefused(position);
        if (keepPosition) it.attachAccessor(positionAccessor);
        std::vector<ParticleAccessor> accessors;
        accessors.reserve(columns.size()); // attached accessors must not move
        for (const GeoColumn& column : columns) {
            accessors.emplace_back(column.attribute);
            if (column.keep) it.attachAccessor(accessors.back());
        }
        std::vector<char*> values(columns.size());
        InPlaceTries tries;
        for (int64_t point = 0; it.isValid(); ++it, ++point) {
            if (!columns.empty() && tries.due()) {
                // No address is formed for what is not kept.
                float* const xyz = keepPosition ? positionAccessor.valuesAt<float>(it) : nullptr;
                for (size_t c = 0; c < columns.size(); ++c)
                    values[c] = columns[c].keep ? accessors[c].valuesAt<char>(it) : nullptr;
                if (inPlace(xyz, values.data(), columns)) {
                    tries.succeeded();
                    continue;
                }
                tries.failed();
            }
            for (int component = 0; component < 4; ++component) {
                float value;
                if (!nextFloat(value)) return false;
                if (component < 3 && keepPosition) positionAccessor.valuesAt<float>(it)[component] = value;
            }
            if (columns.empty()) {
                if (!optionalParentheses(point)) return false;
                continue;
            }
            if (!expect('(', point)) return false;
            for (size_t c = 0; c < columns.size(); ++c)
                if (!readColumn(columns[c], columns[c].keep ? accessors[c].valuesAt<char>(it) : nullptr)) return false;
            if (!expect(')', point)) return false;
        }
        return true;
    }

private:
    // A point line of plain numbers with its parentheses in their places, read where it lies in
    // the reader's block. False, with nothing taken, for any other line: the token path then
    // reads it from its start, over what was stored here.
    bool inPlace(float* xyz, char* const* values, const std::vector<GeoColumn>& columns)
    {
        const char* first;
        const char* last;
        if (tokens.held() != 0 || !in.window(first, last, inPlaceWindow)) return false;
        InPlaceNumbers line(first, last);
        // Blanks between the numbers; the parentheses may touch them.
        float position[4];
        line.skipSpace();
        for (int c = 0; c < 4; ++c)
            if (!line.plainFloat(position[c]) || (c < 3 && !line.space())) return false;
        line.skipSpace();
        if (!line.take('(')) return false;
        line.skipSpace();
        if (xyz) std::memcpy(xyz, position, 3 * sizeof(float));
        bool leading = true; // the first value needs no blank before it
        for (size_t c = 0; c < columns.size(); ++c) {
            const GeoColumn& column = columns[c];
            char* const at = values[c];
            for (int component = 0; component < column.count; ++component, leading = false) {
                if (!leading && !line.space()) return false;
                if (column.integer) {
                    int32_t number;
                    if (!line.plainInteger(number)) return false;
                    const int32_t stored = column.strings(number);
                    if (at) std::memcpy(at + 4 * component, &stored, 4);
                } else {
                    float number;
                    if (!line.plainFloat(number)) return false;
                    if (at) std::memcpy(at + 4 * component, &number, 4);
                }
            }
        }
        line.skipSpace();
        if (!line.take(')')) return false;
        in.advance(line.at());
        return true;
    }
    bool nextToken()
    {
        if (tokens.next(token)) return true;
        if (in.ok()) in.failTruncated();
        return false;
    }
    bool expect(char parenthesis, int64_t point)
    {
        if (!nextToken()) return false;
        if (token.size() == 1 && token[0] == parenthesis) return true;
        in.fail("Expected '" + std::string(1, parenthesis) + "' in point " + std::to_string(point) + " of file " +
                in.name() + ", found '" + std::string(token) + "'");
        return false;
    }
    bool notANumber()
    {
        in.fail("Not a number '" + std::string(token) + "' in file " + in.name());
        return false;
    }
    bool nextFloat(float& value)
    {
        // A plain decimal on its own is taken where it lies; any other word is split into its pieces.
        if (tokens.held() == 0 && in.plainNumber(value)) return true;
        if (!nextToken()) return false;
        return parseFloat(token, value) || notANumber();
    }
    // Without point attributes the parentheses may be left out.
    bool optionalParentheses(int64_t point)
    {
        if (tokens.next(token)) {
            if (token == "(") {
                if (!expect(')', point)) return false;
            } else {
                tokens.putBack(token);
            }
        }
        return in.ok();
    }
    // One attribute's values, stored at `values` unless it is null.
    bool readColumn(const GeoColumn& column, char* values)
    {
        for (int component = 0; component < column.count; ++component) {
            if (!column.integer && tokens.held() == 0) {
                float value;
                if (in.plainNumber(value)) {
                    if (values) std::memcpy(values + 4 * component, &value, 4);
                    continue;
                }
            }
            if (!nextToken()) return false;
            if (column.integer) {
                int64_t value;
                if (!parseInteger(token, value) || value < INT32_MIN || value > INT32_MAX) return notANumber();
                const int32_t stored = column.strings(static_cast<int32_t>(value));
                if (values) std::memcpy(values + 4 * component, &stored, 4);
            } else {
                float value;
                if (!parseFloat(token, value)) return notANumber();
                if (values) std::memcpy(values + 4 * component, &value, 4);
            }
        }
        return true;
    }

    TextReader& in;
    PointTokens& tokens;
    std::string_view token;
};

} // namespace

ParticlesDataMutable* readGEOStream(std::istream& input, const char* filename, const bool headersOnly)
{
    TextReader in(input, filename);
    OwnedParticles<> particles = makeContainer(headersOnly);
    PointTokens tokens(in);

    int64_t points = 0;
    int64_t definitions = 0;
    if (!readCounts(in, tokens, points, definitions)) return nullptr;
    const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    std::vector<GeoColumn> columns;
    uint64_t components = 0;
    if (!readDefinitions(in, *particles, definitions, headersOnly, columns, components)) return nullptr;

    // Every point is at least four numbers, and a character and a separator for each value.
    if (!headersOnly && !in.fits(points, 8 + 2 * components, "point count", 1 + tokens.held())) return nullptr;
    particles->addParticles(static_cast<int>(points));
    if (particles->numParticles() != points) return nullptr; // the container has said why
    if (headersOnly) return particles.release();
    if (points == 0) return in.finish() ? particles.release() : nullptr;

    if (!PointLines(in, tokens).read(*particles, position, columns)) return nullptr;
    // The primitives after the points are not read, but compressed data is checked to its end.
    if (!in.finish()) return nullptr;
    return particles.release();
}

ParticlesDataMutable* readGEO(const char* filename, const bool headersOnly)
{
    return readFile(filename, headersOnly, readGEOStream, cannotOpen);
}

namespace {

// Writes the file; false, without a message, when the particles have no position.
// The attributes a geo file can hold, in attribute order, and the first "position" apart:
// `positionLine` is the number of definition lines before its empty one.
void chooseAttributes(const ParticlesData& particles, const char* filename, ParticleAttribute& position,
                      bool& hasPosition, std::vector<ParticleAttribute>& defined, size_t& positionLine)
{
    for (int index = 0; index < particles.numAttributes(); ++index) {
        ParticleAttribute attribute;
        particles.attributeInfo(index, attribute);
        if (!hasPosition && attribute.name == "position") {
            position = attribute;
            hasPosition = true;
            positionLine = defined.size();
            continue;
        }
        bool blankName = attribute.name.empty() || attribute.name.size() > houdini::maxTokenBytes;
        for (char c : attribute.name) blankName = blankName || isBlank(c);
        // An index is read back as one integer, whatever its size says.
        const bool oddIndex = attribute.type == INDEXEDSTR && attribute.count != 1;
        // The reader refuses a string longer than it keeps.
        bool longString = false;
        if (attribute.type == INDEXEDSTR)
            for (const std::string& text : particles.indexedStrs(attribute))
                longString = longString || text.size() > houdini::maxTokenBytes;
        if (blankName || attribute.count < 0 || oddIndex || longString) {
            // Written, it would shift every later word against the definitions.
            messageStream() << "Sprinx: geo cannot hold attribute '" << attribute.name << "' ("
                            << TypeName(attribute.type) << " " << attribute.count << "); not written to " << filename
                            << std::endl;
            continue;
        }
        defined.push_back(attribute);
    }
}

// The count lines and the point attribute definitions.
void writeHeader(TextWriter& out, const ParticlesData& particles, const std::vector<ParticleAttribute>& defined,
                 bool hasPosition, size_t positionLine, int points)
{
    out.text("PGEOMETRY V5\n");
    out.text("NPoints ").integer(points).text(" NPrims 1\n");
    out.text("NPointGroups 0 NPrimGroups 0\n");
    out.text("NPointAttrib ").integer(static_cast<int64_t>(defined.size()));
    out.text(" NVertexAttrib 0 NPrimAttrib 1 NAttrib 0\n");
    if (!defined.empty()) out.text("PointAttrib\n");
    for (size_t d = 0; d <= defined.size(); ++d) {
        if (hasPosition && d == positionLine) out.put('\n');
        if (d == defined.size()) break;
        const ParticleAttribute& attribute = defined[d];
        out.text(attribute.name).put(' ').integer(attribute.count).put(' ').text(houdini::wordOf(attribute.type));
        if (attribute.type == INDEXEDSTR) {
            const std::vector<std::string>& strings = particles.indexedStrs(attribute);
            out.put(' ').integer(static_cast<int64_t>(strings.size()));
            for (const std::string& text : strings) out.put(' ').text(quoted(text));
        } else {
            for (int component = 0; component < attribute.count; ++component) out.text(" 0");
        }
        out.put('\n');
    }
}

// One line a point: x y z 1 and the defined attributes' values in parentheses.
void writePoints(TextWriter& out, const ParticlesData& particles, const ParticleAttribute& position,
                 const std::vector<ParticleAttribute>& defined)
{
    ParticlesData::const_iterator it = particles.setupConstIterator();
    std::vector<ParticleAccessor> accessors;
    std::vector<int> held;
    houdini::attachPoints(it, position, defined, accessors, held);
    for (; it.isValid(); ++it) {
        // No address is formed for an attribute without storage (its base is null).
        putComponents(out, accessors[0], held[0] ? accessors[0].valuesAt<char>(it) : nullptr, 3, held[0]);
        out.text(" 1");
        if (accessors.size() > 1) {
            out.text(" (");
            for (size_t a = 1; a < accessors.size(); ++a) {
                if (a > 1) out.put('\t');
                putComponents(out, accessors[a], held[a] ? accessors[a].valuesAt<char>(it) : nullptr,
                              accessors[a].count, held[a]);
            }
            out.put(')');
        }
        out.put('\n');
    }
}

bool writeGEOBody(std::ostream& output, const char* filename, const ParticlesData& particles)
{
    ParticleAttribute position;
    bool hasPosition = false;
    std::vector<ParticleAttribute> defined; // in attribute order, position excepted
    size_t positionLine = 0;                // the definition lines before position's empty one
    chooseAttributes(particles, filename, position, hasPosition, defined, positionLine);

    const int points = particles.numParticles();
    {
        TextWriter out(output);
        writeHeader(out, particles, defined, hasPosition, positionLine, points);
        if (hasPosition) {
            writePoints(out, particles, position, defined);
            out.text("PrimitiveAttrib\n");
            out.text(houdini::primitiveAttribute).text(" 1 index 1 ").text(houdini::generatorName).put('\n');
            // Each index followed by a blank: the same text as a blank before each and one more
            // before the list's end.
            out.text("Part ").integer(points).put(' ');
            int32_t indices[4096];
            for (int first = 0; first < points; first += 4096) {
                const int step = std::min(4096, points - first);
                for (int i = 0; i < step; ++i) indices[i] = first + i;
                out.components(INT, reinterpret_cast<const char*>(indices), step, ' ');
            }
            out.text("[0]\nbeginExtra\nendExtra\n");
        }
        out.flush();
    }
    return hasPosition;
}

} // namespace

bool writeGEOStream(std::ostream& output, const char* filename, const ParticlesData& particles)
{
    return houdini::writeStream(output, filename, particles, writeGEOBody);
}

bool writeGEO(const char* filename, const ParticlesData& particles, const bool compressed)
{
    // The count and definition lines stay in the file when there is no position.
    return houdini::writeFile(filename, particles, compressed, writeGEOBody, nullptr);
}

} // namespace Sprinx
