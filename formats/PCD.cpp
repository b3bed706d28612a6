// Point cloud data as text: keyword header lines, then one line of values per point.
//
//   # .PCD v.7 - Point Cloud Data file format
//   VERSION .7
//   FIELDS  x y z radius
//   SIZE  4 4 4 4
//   TYPE  F F F F
//   COUNT  1 1 1 1
//   WIDTH 2
//   POINTS 2
//   DATA ascii
//   0 1 2 0.5
//   ...
//
// The reader takes the header as a run of words, so only the order of the keywords matters.
// Fields x, y and z, once each, make "position" wherever they stand; any other field of count 3
// is a vector, of type I integers, else floats, as many as its count. Only ascii data is read;
// the writer never compresses.
#include "ByteIO.h"
#include "FormatStreams.h"
#include "Messages.h"
#include "Readers.h"
#include "TextIO.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <set>
#include <vector>

namespace Sprinx {

namespace {

struct PcdHeader
{
    std::vector<std::string> fields;
    std::vector<std::string> types;  // no more entries than fields
    std::vector<std::string> counts; // likewise
    int64_t points = 0;              // what was read, 0 before "POINTS"
    std::string kind = "ascii";      // the word after "DATA", cut for messages
    bool complete = false;           // false when the input ended inside the header
};

// Words the reader quotes in its messages are cut to this many bytes.
const size_t maxQuoted = 64;

bool isSize(std::string_view word) { return word == "1" || word == "2" || word == "4" || word == "8"; }

enum HeaderResult
{
    HeaderRead,
    HeaderRefused,
    HeaderBroken
};

// From "FIELDS" on, words up to the data. An end of input leaves the header as read so far.
HeaderResult readHeader(TextReader& in, PcdHeader& header)
{
    std::string_view word;
    for (;;) {
        if (!in.word(word)) return HeaderRead;
        if (word == "SIZE") break;
        if (header.fields.size() == maxListWords) {
            in.fail("More than " + std::to_string(maxListWords) + " fields in file " + in.name());
            return HeaderBroken;
        }
        header.fields.emplace_back(word);
    }
    for (;;) {
        if (!in.word(word)) return HeaderRead;
        if (word == "TYPE") break;
        if (!isSize(word)) {
            // On standard output, as it always has been: the message is part of the format's behaviour.
            noticeStream() << "missing TYPE" << std::endl;
            return HeaderRefused;
        }
    }
    for (;;) {
        if (!in.word(word)) return HeaderRead;
        if (word == "COUNT") break;
        if (header.types.size() < header.fields.size()) header.types.emplace_back(word);
    }
    for (;;) {
        if (!in.word(word)) return HeaderRead;
        if (word == "WIDTH") break;
        if (header.counts.size() < header.fields.size()) header.counts.emplace_back(word);
    }
    int64_t width;
    if (in.number(width) != TextReader::Read) return HeaderRead;
    do {
        if (!in.word(word)) return HeaderRead;
    } while (word != "POINTS");
    int64_t points;
    if (in.number(points) != TextReader::Read) return HeaderRead;
    if (!in.fits(points, 0, "particle count")) return HeaderBroken;
    if (points > INT_MAX) {
        in.fail("particle count " + std::to_string(points) + " is more than file " + in.name() + " can hold");
        return HeaderBroken;
    }
    header.points = points;
    // A word other than "DATA" here is dropped in its place, and the data is taken as text.
    if (!in.word(word)) return HeaderRead;
    if (word == "DATA") {
        if (!in.word(word)) return HeaderRead;
        header.kind = std::string(word.substr(0, maxQuoted));
    }
    header.complete = true;
    return HeaderRead;
}

struct PcdColumn
{
    std::string name;
    ParticleAttributeType type;
    int count;
    ParticleAttribute attribute;
    bool keep = false; // false for a refused duplicate, whose values are read and dropped
};

// Where the values of one field go: its count of components of a column, from `first` on.
struct PcdField
{
    size_t column;
    int first;
    int count;
};

int axisOf(const std::string& field)
{
    if (field == "x") return 0;
    if (field == "y") return 1;
    if (field == "z") return 2;
    return -1;
}

// One attribute per field, but x, y and z, each once and of count 1, make one "position" at the
// last of them; every value of a data line goes to the field that stands at its place.
bool layoutOf(TextReader& in, const PcdHeader& header, std::vector<PcdColumn>& columns, std::vector<PcdField>& fields)
{
    // Fields without a count entry hold one value.
    std::vector<int> counts(header.fields.size(), 1);
    for (size_t i = 0; i < header.counts.size(); ++i) {
        int64_t count;
        if (!parseInteger(header.counts[i], count) || count < 1 || count > INT_MAX) {
            in.fail("COUNT '" + header.counts[i].substr(0, maxQuoted) + "' of field '" +
                    header.fields[i].substr(0, maxQuoted) + "' in file " + in.name() + " is not a number of values");
            return false;
        }
        counts[i] = static_cast<int>(count);
    }
    int seen[3] = {0, 0, 0};
    size_t last = 0;
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const int axis = axisOf(header.fields[i]);
        if (axis < 0 || counts[i] != 1) continue;
        ++seen[axis];
        last = i;
    }
    const bool position = seen[0] == 1 && seen[1] == 1 && seen[2] == 1;

    size_t positionColumn = 0;
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const std::string& field = header.fields[i];
        const int axis = axisOf(field);
        if (position && axis >= 0 && counts[i] == 1) {
            if (i == last) {
                positionColumn = columns.size();
                columns.push_back(PcdColumn{"position", VECTOR, 3, ParticleAttribute()});
            }
            fields.push_back(PcdField{SIZE_MAX, axis, 1});
            continue;
        }
        fields.push_back(PcdField{columns.size(), 0, counts[i]});
        // Fields without a type entry are floats.
        if (counts[i] == 3)
            columns.push_back(PcdColumn{field, VECTOR, 3, ParticleAttribute()});
        else if (i < header.types.size() && header.types[i] == "I")
            columns.push_back(PcdColumn{field, INT, counts[i], ParticleAttribute()});
        else
            columns.push_back(PcdColumn{field, FLOAT, counts[i], ParticleAttribute()});
    }
    for (PcdField& field : fields)
        if (field.column == SIZE_MAX) field.column = positionColumn;
    return true;
}

// One point's values when they are plain numbers, read where they lie in the reader's block.
// False, with nothing taken, for any other: the word path then reads the point from its start,
// over what was stored here.
bool inPlace(TextReader& in, const std::vector<PcdColumn>& columns, const std::vector<PcdField>& fields,
             char* const* where)
{
    const char* first;
    const char* last;
    if (!in.window(first, last, inPlaceWindow)) return false;
    InPlaceNumbers values(first, last);
    values.skipSpace();
    for (size_t f = 0; f < fields.size(); ++f) {
        const bool integer = columns[fields[f].column].type == INT;
        char* const at = where[f];
        for (int component = 0; component < fields[f].count; ++component) {
            // Each value ends in white space: the last one of the data only at the end of the
            // input, which the word path reads.
            uint32_t bits;
            if (integer) {
                int32_t value;
                if (!values.plainInteger(value) || !values.space()) return false;
                std::memcpy(&bits, &value, 4);
            } else {
                float value;
                if (!values.plainFloat(value) || !values.space()) return false;
                if (value == 0) value = 0.0f; // -0 is stored as +0
                std::memcpy(&bits, &value, 4);
            }
            if (at) std::memcpy(at + 4 * component, &bits, 4);
        }
    }
    in.advance(values.at());
    return true;
}

bool readValues(TextReader& in, ParticlesDataMutable& particles, std::vector<PcdColumn>& columns,
                const std::vector<PcdField>& layout)
{
    // Nothing to read per point: a header claiming billions of points must not cost a pass over them.
    if (layout.empty()) return in.ok();
    // Fields that fill one column's components in turn (x, y and z) are read as one.
    std::vector<PcdField> fields;
    for (const PcdField& field : layout) {
        if (!fields.empty() && fields.back().column == field.column &&
            fields.back().first + fields.back().count == field.first)
            fields.back().count += field.count;
        else
            fields.push_back(field);
    }
    ParticlesDataMutable::iterator it = particles.setupIterator();
    std::vector<ParticleAccessor> accessors;
    accessors.reserve(columns.size()); // attached accessors must not move
    for (const PcdColumn& column : columns) {
        accessors.emplace_back(column.attribute);
        if (column.keep) it.attachAccessor(accessors.back());
    }
    std::vector<char*> where(fields.size());
    InPlaceTries tries;
    for (; it.isValid(); ++it) {
        for (size_t f = 0; f < fields.size(); ++f) {
            const PcdField& field = fields[f];
            where[f] =
                columns[field.column].keep ? accessors[field.column].valuesAt<char>(it) + 4 * field.first : nullptr;
        }
        if (tries.due()) {
            if (inPlace(in, columns, fields, where.data())) {
                tries.succeeded();
                continue;
            }
            tries.failed();
        }
        for (size_t f = 0; f < fields.size(); ++f) {
            const PcdField& field = fields[f];
            const PcdColumn& column = columns[field.column];
            char* const values = where[f];
            for (int component = 0; component < field.count; ++component) {
                TextReader::Result read;
                uint32_t bits = 0;
                if (column.type == INT) {
                    int64_t value = 0;
                    read = in.number(value);
                    if (read == TextReader::Read && (value < INT32_MIN || value > INT32_MAX))
                        read = TextReader::NotANumber;
                    const int32_t narrow = static_cast<int32_t>(value);
                    std::memcpy(&bits, &narrow, 4);
                } else {
                    float value = 0;
                    read = in.number(value);
                    if (value == 0) value = 0.0f; // -0 is stored as +0
                    std::memcpy(&bits, &value, 4);
                }
                if (read != TextReader::Read) {
                    if (read == TextReader::End)
                        in.failTruncated();
                    else
                        in.fail(std::string(column.type == INT ? "Not an integer '" : "Not a number '") +
                                std::string(in.lastWord()) + "' in file " + in.name());
                    return false;
                }
                if (values) std::memcpy(values + 4 * component, &bits, 4);
            }
        }
    }
    return in.ok();
}

bool hasSpace(const std::string& name)
{
    for (char c : name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return true;
    return false;
}

// An attribute whose header entries describe exactly the values written for it.
bool writable(const ParticleAttribute& attribute)
{
    if (attribute.name.empty() || attribute.name == "SIZE" || hasSpace(attribute.name)) return false;
    if (attribute.type == NONE || componentSize(attribute.type) == 0) return false;
    if (attribute.name == "position" || attribute.name == "normal" || attribute.type == VECTOR)
        return attribute.count == 3;
    return attribute.count == 1;
}

// "position" and "normal" are written as three fields each, whatever their type.
bool isSplit(const std::string& name) { return name == "position" || name == "normal"; }

std::vector<std::string> fieldsOf(const std::string& name)
{
    if (name == "position") return {"x", "y", "z"};
    if (name == "normal") return {"normal_x", "normal_y", "normal_z"};
    return {name};
}

} // namespace

ParticlesDataMutable* readPCDStream(std::istream& input, const char* filename, const bool headersOnly)
{
    TextReader in(input, filename);
    OwnedParticles<> particles = makeContainer(headersOnly);
    FileAttributes fileAttributes(*particles.get());

    // Anything before "VERSION" is passed over; a missing or old version gives null quietly.
    std::string_view word;
    do {
        if (!in.word(word)) return nullptr;
    } while (word != "VERSION");
    float version;
    if (in.number(version) != TextReader::Read || static_cast<double>(version) < 0.1) return nullptr;
    if (!in.word(word) || word != "FIELDS") {
        if (!in.ok()) return nullptr; // the reader has said why
        // On standard output, as it always has been: the message is part of the format's behaviour.
        noticeStream() << "no FIELDS" << std::endl;
        return nullptr;
    }

    PcdHeader header;
    if (readHeader(in, header) != HeaderRead || !in.ok()) return nullptr;
    if (headersOnly) {
        // Only the count: a header cut short gives what it had read.
        particles->addParticles(static_cast<int>(header.points));
        return particles.release();
    }
    if (!header.complete) return nullptr;
    if (header.kind != "ascii") {
        in.fail("Unsupported DATA kind '" + header.kind + "' in file " + in.name() + " (only ascii is read)");
        return nullptr;
    }

    std::vector<PcdColumn> columns;
    std::vector<PcdField> fields;
    if (!layoutOf(in, header, columns, fields)) return nullptr;
    uint64_t components = 0;
    for (const PcdField& field : fields) components += static_cast<uint64_t>(field.count);
    // Every value takes a character and a separator, but the last one may end the file.
    if (components > 0 && !in.fits(header.points, 2 * components, "particle count", 1)) return nullptr;
    particles->addParticles(static_cast<int>(header.points));
    if (particles->numParticles() != header.points) return nullptr; // the container has said why
    for (PcdColumn& column : columns) {
        column.attribute = fileAttributes.add(column.name.c_str(), column.type, column.count);
        column.keep = !isRefused(column.attribute);
    }
    if (!readValues(in, *particles.get(), columns, fields) || !in.finish()) return nullptr;
    return particles.release();
}

ParticlesDataMutable* readPCD(const char* filename, const bool headersOnly)
{
    return readFile(filename, headersOnly, readPCDStream, cannotOpen);
}

namespace {

// The attributes a pcd file can hold, in attribute order; the others are reported.
std::vector<ParticleAttribute> chooseFields(const ParticlesData& particles, const char* filename)
{
    // The fields "position" and "normal" make are theirs wherever they stand: another attribute of
    // one of those names, or of a name already on the line, would give a field twice and move
    // values into the wrong attributes when read back.
    std::set<std::string> fields;
    for (int index = 0; index < particles.numAttributes(); ++index) {
        ParticleAttribute attribute;
        particles.attributeInfo(index, attribute);
        if (writable(attribute) && isSplit(attribute.name))
            for (const std::string& field : fieldsOf(attribute.name)) fields.insert(field);
    }
    std::vector<ParticleAttribute> attributes;
    for (int index = 0; index < particles.numAttributes(); ++index) {
        ParticleAttribute attribute;
        particles.attributeInfo(index, attribute);
        const bool repeated = !isSplit(attribute.name) && !fields.insert(attribute.name).second;
        if (!writable(attribute) || repeated) {
            // Written, its header entries and its values would disagree and shift every later field.
            messageStream() << "Sprinx: pcd cannot hold attribute '" << attribute.name << "' ("
                            << TypeName(attribute.type) << " " << attribute.count << "); not written to " << filename
                            << std::endl;
            continue;
        }
        attributes.push_back(attribute);
    }
    // The reader makes "position" of the fields x, y and z standing together in this order and
    // passes over them otherwise: attributes of those names, which only a set without a position
    // keeps this far, are written only as such a run of single values.
    bool run = false;
    for (size_t a = 0; a + 2 < attributes.size(); ++a)
        run = run ||
              (attributes[a].name == "x" && attributes[a + 1].name == "y" && attributes[a + 2].name == "z" &&
               attributes[a].type != VECTOR && attributes[a + 1].type != VECTOR && attributes[a + 2].type != VECTOR);
    if (!run) {
        std::vector<ParticleAttribute> kept;
        for (const ParticleAttribute& attribute : attributes) {
            if (attribute.name == "x" || attribute.name == "y" || attribute.name == "z") {
                messageStream() << "Sprinx: pcd cannot hold attribute '" << attribute.name << "' ("
                                << TypeName(attribute.type) << " " << attribute.count << "); not written to "
                                << filename << std::endl;
                continue;
            }
            kept.push_back(attribute);
        }
        attributes.swap(kept);
    }
    return attributes;
}

// The header lines, up to "DATA ascii".
void writeHeader(TextWriter& out, const ParticlesData& particles, const std::vector<ParticleAttribute>& attributes)
{
    out.text("# .PCD v.7 - Point Cloud Data file format\nVERSION .7\nFIELDS ");
    for (const ParticleAttribute& attribute : attributes) {
        if (attribute.name == "position")
            out.text(" x y z");
        else if (attribute.name == "normal")
            out.text(" normal_x normal_y normal_z");
        else
            out.put(' ').text(attribute.name);
    }
    // "position" and "normal" are three fields of one component, whatever their type.
    auto split = [](const ParticleAttribute& attribute) {
        return attribute.name == "position" || attribute.name == "normal";
    };
    out.text("\nSIZE ");
    for (const ParticleAttribute& attribute : attributes) out.text(split(attribute) ? " 4 4 4" : " 4");
    out.text("\nTYPE ");
    for (const ParticleAttribute& attribute : attributes) {
        const bool floating = attribute.type == VECTOR || attribute.type == FLOAT;
        out.text(split(attribute) ? " F F F" : floating ? " F" : " I");
    }
    out.text("\nCOUNT ");
    for (const ParticleAttribute& attribute : attributes)
        out.text(split(attribute) ? " 1 1 1" : attribute.type == VECTOR ? " 3" : " 1");
    out.text("\nWIDTH ").integer(particles.numParticles());
    out.text("\nPOINTS ").integer(particles.numParticles());
    out.text("\nDATA ascii\n");
}

} // namespace

bool writePCDStream(std::ostream& output, const char* filename, const ParticlesData& particles)
{
    const std::vector<ParticleAttribute> attributes = chooseFields(particles, filename);
    {
        TextWriter out(output);
        writeHeader(out, particles, attributes);

        out.valueLines(particles, attributes);
        out.flush();
    }
    return true;
}

bool writePCD(const char* filename, const ParticlesData& particles, const bool)
{
    return writeFile(filename, particles, false, writePCDStream, unableToOpenForWriting);
}

} // namespace Sprinx
