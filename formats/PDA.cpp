// Maya's text particle file: a keyword header naming every attribute and giving it a type
// word, the particle count, then every particle's values separated by white space.
//
//   ATTRIBUTES
//    position id
//   TYPES
//    V I
//   NUMBER_OF_PARTICLES: 2
//   BEGIN DATA
//   0 1 2 7
//   ...
//
// Line breaks mean nothing to the reader. The type words carry no component count: "V" is
// three values per particle, any other word one.
#include "ByteIO.h"
#include "FormatStreams.h"
#include "Messages.h"
#include "Readers.h"
#include "TextIO.h"

#include <climits>
#include <cstring>
#include <iostream>
#include <vector>

namespace Sprinx {

namespace {

struct PdaColumn
{
    ParticleAttribute attribute;
    int count;
    bool keep; // false for a refused duplicate, whose values are read and dropped
};

// The type word of an attribute the format can hold, or null.
const char* typeWord(const ParticleAttribute& attribute)
{
    if (attribute.name.empty() || attribute.name == "TYPES") return nullptr;
    for (char c : attribute.name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return nullptr;
    if (attribute.type == VECTOR && attribute.count == 3) return "V";
    if (attribute.type == FLOAT && attribute.count == 1) return "R";
    if ((attribute.type == INT || attribute.type == INDEXEDSTR) && attribute.count == 1) return "I";
    return nullptr;
}

} // namespace

namespace {

// The header up to the particle count: the names, then their types, each name a column.
// False, without a message, for a header that is not one.
bool readHeader(TextReader& in, ParticlesDataMutable& particles, std::vector<PdaColumn>& columns)
{
    std::string_view word;
    if (!in.word(word) || word != "ATTRIBUTES") return false;
    // The names in one text, so a header of many short names takes memory like the file does.
    std::string nameText;
    std::vector<size_t> nameEnds;
    for (;;) {
        if (!in.word(word)) return false;
        if (word == "TYPES") break;
        if (nameEnds.size() == maxListWords) {
            in.fail("More than " + std::to_string(maxListWords) + " attribute names in file " + in.name());
            return false;
        }
        nameText.append(word);
        nameEnds.push_back(nameText.size());
    }
    FileAttributes attributes(particles);
    bool counted = false; // "NUMBER_OF_PARTICLES:" came before every name had its type
    for (size_t n = 0; n < nameEnds.size(); ++n) {
        const size_t begin = n ? nameEnds[n - 1] : 0;
        const std::string name = nameText.substr(begin, nameEnds[n] - begin);
        if (!in.word(word)) return false;
        if (word == "NUMBER_OF_PARTICLES:") {
            counted = true;
            break;
        }
        const bool vector = word == "V";
        const ParticleAttribute attribute = attributes.add(name.c_str(), vector ? VECTOR : FLOAT, vector ? 3 : 1);
        columns.push_back(PdaColumn{attribute, vector ? 3 : 1, !isRefused(attribute)});
    }
    while (!counted) {
        if (!in.word(word)) return false;
        counted = word == "NUMBER_OF_PARTICLES:";
    }

    return true;
}

// One particle's values when they are plain numbers, read where they lie in the reader's block.
// False, with nothing taken, for any other: the word path then reads the particle from its start,
// over what was stored here.
bool inPlace(TextReader& in, const std::vector<PdaColumn>& columns, float* const* where)
{
    const char* first;
    const char* last;
    if (!in.window(first, last, inPlaceWindow)) return false;
    InPlaceNumbers values(first, last);
    values.skipSpace();
    for (size_t c = 0; c < columns.size(); ++c) {
        float* const at = where[c];
        for (int component = 0; component < columns[c].count; ++component) {
            // Each value ends in white space: the last one of the data only at the end of the
            // input, which the word path reads.
            float value;
            if (!values.plainFloat(value) || !values.space()) return false;
            if (at) std::memcpy(at + component, &value, sizeof value);
        }
    }
    in.advance(values.at());
    return true;
}

// Every particle's values, column by column.
bool readValues(TextReader& in, ParticlesDataMutable& particles, const std::vector<PdaColumn>& columns)
{
    ParticlesDataMutable::iterator it = particles.setupIterator();
    std::vector<ParticleAccessor> accessors;
    accessors.reserve(columns.size()); // attached accessors must not move
    for (const PdaColumn& column : columns) {
        accessors.emplace_back(column.attribute);
        if (column.keep) it.attachAccessor(accessors.back());
    }
    std::vector<float*> where(columns.size());
    InPlaceTries tries;
    for (; it.isValid(); ++it) {
        for (size_t c = 0; c < columns.size(); ++c)
            where[c] = columns[c].keep ? accessors[c].valuesAt<float>(it) : nullptr;
        if (tries.due()) {
            if (inPlace(in, columns, where.data())) {
                tries.succeeded();
                continue;
            }
            tries.failed();
        }
        for (size_t c = 0; c < columns.size(); ++c) {
            float* const values = where[c];
            for (int component = 0; component < columns[c].count; ++component) {
                float value;
                const TextReader::Result read = in.number(value);
                if (read != TextReader::Read) {
                    if (read == TextReader::End)
                        in.failTruncated();
                    else
                        in.fail("Not a number '" + std::string(in.lastWord()) + "' in file " + in.name());
                    return false;
                }
                if (values) std::memcpy(values + component, &value, sizeof value);
            }
        }
    }
    return true;
}

} // namespace

ParticlesDataMutable* readPDAStream(std::istream& input, const char* filename, const bool headersOnly)
{
    TextReader in(input, filename);
    OwnedParticles<> particles = makeContainer(headersOnly);

    // A header that is not one gives null without a message, as it always has.
    std::vector<PdaColumn> columns;
    if (!readHeader(in, *particles, columns)) return nullptr;

    int64_t count = 0;
    const TextReader::Result result = in.number(count);
    if (result == TextReader::NotANumber && headersOnly) return particles.release();
    if (result != TextReader::Read) return nullptr;
    if (!in.fits(count, 0, "particle count")) return nullptr;
    if (count > INT_MAX) {
        in.fail("particle count " + std::to_string(count) + " is more than file " + in.name() + " can hold");
        return nullptr;
    }
    uint64_t components = 0;
    for (const PdaColumn& column : columns) components += static_cast<uint64_t>(column.count);
    // Every value takes a character and a separator, but the last one may end the file.
    if (!headersOnly && components > 0 && !in.fits(count, 2 * components, "particle count", 1)) return nullptr;
    particles->addParticles(static_cast<int>(count));
    if (particles->numParticles() != count) return nullptr; // the container has said why
    if (headersOnly) return particles.release();

    std::string_view word;
    if (!in.word(word) || word != "BEGIN") return nullptr;
    if (!in.word(word) || word != "DATA") return nullptr;
    if (columns.empty()) return in.finish() ? particles.release() : nullptr;

    if (!readValues(in, *particles, columns)) return nullptr;
    if (!in.finish()) return nullptr;
    return particles.release();
}

ParticlesDataMutable* readPDA(const char* filename, const bool headersOnly)
{
    return readFile(filename, headersOnly, readPDAStream, cannotOpen);
}

bool writePDAStream(std::ostream& output, const char* filename, const ParticlesData& particles)
{

    std::vector<ParticleAttribute> attributes;
    std::vector<const char*> words;
    for (int index = 0; index < particles.numAttributes(); ++index) {
        ParticleAttribute attribute;
        particles.attributeInfo(index, attribute);
        const char* word = typeWord(attribute);
        if (!word) {
            // Written, it would shift every later name, type and value against the header.
            messageStream() << "Sprinx: pda cannot hold attribute '" << attribute.name << "' ("
                            << TypeName(attribute.type) << " " << attribute.count << "); not written to " << filename
                            << std::endl;
            continue;
        }
        attributes.push_back(attribute);
        words.push_back(word);
    }
    {
        TextWriter out(output);
        out.text("ATTRIBUTES\n");
        for (const ParticleAttribute& attribute : attributes) out.put(' ').text(attribute.name);
        out.text("\nTYPES\n");
        for (const char* word : words) out.put(' ').text(word);
        out.text("\nNUMBER_OF_PARTICLES: ").integer(particles.numParticles()).text("\nBEGIN DATA\n");

        out.valueLines(particles, attributes);
        out.flush();
    }
    return true;
}

bool writePDA(const char* filename, const ParticlesData& particles, const bool compressed)
{
    return writeFile(filename, particles, compressed, writePDAStream, nullptr);
}

} // namespace Sprinx
