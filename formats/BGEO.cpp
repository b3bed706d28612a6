// Houdini's classic binary geometry, version 5: a big-endian header of counts, the point
// attribute definitions, one fixed-size record per point, and (written only) one particle
// primitive over every point.
//
//   "Bgeo" 'V' | version 5 | points | prims | point groups | prim groups | point attrs |
//   vertex attrs | prim attrs | attrs                                        (int32 BE)
//   per point attribute: name (u16 length, bytes) | size (u16) | type code (int32) |
//     defaults (size floats; float, int, vector) or string count and strings (index)
//   per point: x y z w, then each attribute's size words, all 4-byte big-endian
#include "ByteIO.h"
#include "FormatStreams.h"
#include "Houdini.h"
#include "Messages.h"
#include "Readers.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <vector>

namespace Sprinx {

namespace {

const int32_t bgeoMagic = 1114072431; // "Bgeo" as a big-endian int32
const uint64_t chunkBytes = 1 << 16;  // records move in blocks of about this size
const uint64_t maxLength = 0xFFFF;    // what a 16-bit size or length field holds

struct BgeoHeader
{
    int32_t magic = bgeoMagic;
    char v = 'V';
    int32_t version = 5;
    int32_t points = 0;
    int32_t prims = 1;
    int32_t pointGroups = 0;
    int32_t primGroups = 0;
    int32_t pointAttributes = 0;
    int32_t vertexAttributes = 0;
    int32_t primAttributes = 1;
    int32_t attributes = 0;

    bool read(ByteReader& in)
    {
        return in.readBE(magic) && in.read(&v, 1) && in.readBE(version) && in.readBE(points) && in.readBE(prims) &&
               in.readBE(pointGroups) && in.readBE(primGroups) && in.readBE(pointAttributes) &&
               in.readBE(vertexAttributes) && in.readBE(primAttributes) && in.readBE(attributes);
    }
    void write(ByteWriter& out) const
    {
        out.write("Bgeo", 4);
        out.write(&v, 1);
        for (int32_t value : {version, points, prims, pointGroups, primGroups, pointAttributes, vertexAttributes,
                              primAttributes, attributes})
            out.writeBE(value);
    }
};

// One attribute's place in the point record.
struct Column
{
    ParticleAttribute attribute;
    uint64_t word;
    int count;
    bool keep;                 // false for a refused attribute, whose words are read and dropped
    houdini::IndexMap strings; // file string indices to the container's, for an index attribute
};

bool readText(ByteReader& in, std::string& text, const char* what)
{
    uint16_t length;
    return in.readBE(length) && in.readString(text, length, what);
}

void putText(ByteWriter& out, const std::string& text)
{
    out.writeBE(static_cast<uint16_t>(text.size() & 0xFFFF));
    out.write(text.data(), text.size());
}

// False when a 16-bit size or length field cannot hold the attribute, its name or a string.
bool fitsBgeo(const ParticlesData& particles, const ParticleAttribute& attribute)
{
    if (attribute.name.size() > maxLength || attribute.count < 0 || attribute.count > static_cast<int>(maxLength))
        return false;
    if (attribute.type != INDEXEDSTR) return true;
    const std::vector<std::string>& strings = particles.indexedStrs(attribute);
    if (strings.size() > static_cast<size_t>(INT32_MAX)) return false;
    for (const std::string& text : strings)
        if (text.size() > maxLength) return false;
    return true;
}

// The point records and the primitive over every point.
void writeRecords(ByteWriter& out, const ParticlesData& particles, const ParticleAttribute& position,
                  const std::vector<ParticleAttribute>& defined, uint64_t words)
{
    const int points = particles.numParticles();
    ParticlesData::const_iterator it = particles.setupConstIterator();
    std::vector<ParticleAccessor> accessors;
    std::vector<int> held;
    houdini::attachPoints(it, position, defined, accessors, held);
    held[0] = std::min(held[0], 3);
    // Records are put together a block at a time, column by column, straight into the output.
    const size_t recordBytes = static_cast<size_t>(words) * 4;
    const uint64_t recordsPerBlock = std::max<size_t>(1, ByteWriter::blockBytes / recordBytes);
    const bool swap = hostIsLittleEndian();
    std::vector<char> longRecord(recordBytes > ByteWriter::blockBytes ? recordBytes : 0);
    std::vector<const char*> from(accessors.size());
    forEachRun(it, [&](uint64_t run) {
        // No address is formed for an attribute without storage (its base is null).
        for (size_t a = 0; a < accessors.size(); ++a) from[a] = held[a] > 0 ? accessors[a].valuesAt<char>(it) : nullptr;
        while (run > 0) {
            const size_t step = static_cast<size_t>(std::min(run, recordsPerBlock));
            char* at = longRecord.empty() ? out.room(step * recordBytes) : longRecord.data();
            size_t word = 0;
            for (size_t a = 0; a < accessors.size(); ++a) {
                const int count = a == 0 ? 3 : accessors[a].count;
                const int stored = from[a] ? held[a] : 0;
                const size_t stride = static_cast<size_t>(accessors[a].stride);
                if (stored > 0) copyValues(at + word * 4, recordBytes, from[a], stride, stored, step, swap);
                if (count > stored)
                    for (size_t r = 0; r < step; ++r)
                        std::memset(at + r * recordBytes + (word + stored) * 4, 0,
                                    static_cast<size_t>(count - stored) * 4);
                if (a == 0) {
                    const uint32_t one = swap ? 0x0000803Fu : 0x3F800000u; // w = 1
                    for (size_t r = 0; r < step; ++r) std::memcpy(at + r * recordBytes + 12, &one, 4);
                    word = 4;
                } else {
                    word += static_cast<size_t>(count);
                }
                if (from[a]) from[a] += step * stride;
            }
            if (longRecord.empty())
                out.commit(step * recordBytes);
            else
                out.write(longRecord.data(), recordBytes);
            run -= step;
        }
    });

    putText(out, houdini::primitiveAttribute);
    out.writeBE(uint16_t(1));
    out.writeBE(int32_t(4)); // index
    out.writeBE(int32_t(1));
    putText(out, houdini::generatorName);
    out.writeBE(houdini::particlePrimitive);
    out.writeBE(int32_t(points));
    // Indices are 16-bit while they fit; 65536 points still use them.
    const bool wide = points > 65536;
    const int perBlock = 8192;
    std::vector<uint32_t> wideBlock(perBlock);
    std::vector<uint16_t> narrowBlock(perBlock);
    for (int first = 0; first < points; first += perBlock) {
        const int step = std::min(perBlock, points - first);
        if (wide) {
            for (int i = 0; i < step; ++i) wideBlock[i] = static_cast<uint32_t>(first + i);
            bigEndianBlock(wideBlock.data(), 4, step);
            out.write(wideBlock.data(), static_cast<size_t>(step) * 4);
        } else {
            for (int i = 0; i < step; ++i) narrowBlock[i] = static_cast<uint16_t>(first + i);
            bigEndianBlock(narrowBlock.data(), 2, step);
            out.write(narrowBlock.data(), static_cast<size_t>(step) * 2);
        }
    }
    out.writeBE(int32_t(0)); // the primitive's generator: "papi"
    const unsigned char tail[2] = {0x00, 0xFF};
    out.write(tail, 2);
}

} // namespace

std::ostream& writeHoudiniStr(std::ostream& out, const std::string& text)
{
    const unsigned char length[2] = {static_cast<unsigned char>((text.size() >> 8) & 0xFF),
                                     static_cast<unsigned char>(text.size() & 0xFF)};
    out.write(reinterpret_cast<const char*>(length), 2);
    return out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

namespace {

// The point attribute definitions after position, one column each; `words` counts a point's
// 4-byte words so far.
bool readDefinitions(ByteReader& in, ParticlesDataMutable& particles, const BgeoHeader& header, bool headersOnly,
                     std::vector<Column>& columns, uint64_t& words)
{
    FileAttributes fileAttributes(particles);
    for (int32_t definition = 0; definition < header.pointAttributes; ++definition) {
        std::string name;
        uint16_t size;
        int32_t code;
        if (!readText(in, name, "attribute name length") || !in.readBE(size) || !in.readBE(code)) return false;
        name.resize(std::strlen(name.c_str()));
        const houdini::Type* type = houdini::typeOfCode(code);
        if (type && type->type == NONE) {
            messageStream() << "Sprinx: found attr of type 'string', aborting" << std::endl;
            return false;
        }
        if (!type) {
            messageStream() << "Sprinx: unknown attribute " << code << " type... aborting" << std::endl;
            return false;
        }
        if (type->type != INDEXEDSTR && !in.skip(uint64_t(size) * 4)) return false; // the defaults
        // Checked before the container makes room for the attribute in every point.
        if (!in.fits(header.points, (words + size) * 4, "point count")) return false;
        const ParticleAttribute attribute = fileAttributes.add(name.c_str(), type->type, size);
        const bool keep = !isRefused(attribute);
        houdini::IndexMap map;
        if (type->type == INDEXEDSTR) {
            int32_t strings;
            if (!in.readBE(strings) || !in.fits(strings, 2, "string count")) return false;
            for (int32_t index = 0; index < strings; ++index) {
                std::string text;
                if (!readText(in, text, "string length")) return false;
                if (keep && !headersOnly) map.add(index, houdini::registerExpected(particles, attribute, text, index));
            }
        }
        columns.push_back(Column{attribute, words, size, keep && size > 0, map}); // size 0 has no storage
        words += size;
    }
    return true;
}

// The point records, a chunk at a time, into the columns kept.
bool readPoints(ByteReader& in, ParticlesDataMutable& particles, const std::vector<Column>& columns, uint64_t words,
                int32_t points)
{
    ParticlesDataMutable::iterator it = particles.setupIterator();
    std::vector<ParticleAccessor> accessors;
    accessors.reserve(columns.size()); // attached accessors must not move
    for (const Column& column : columns) {
        accessors.emplace_back(column.attribute);
        if (column.keep) it.attachAccessor(accessors.back());
    }
    const uint64_t recordBytes = words * 4;
    const uint64_t perChunk = std::max<uint64_t>(1, chunkBytes / recordBytes);
    std::vector<uint32_t> chunk(static_cast<size_t>(std::min<uint64_t>(perChunk, points) * words));
    for (uint64_t done = 0; done < static_cast<uint64_t>(points);) {
        const uint64_t step = std::min<uint64_t>(perChunk, points - done);
        if (!in.read(chunk.data(), step * recordBytes)) return false;
        bigEndianBlock(chunk.data(), 4, static_cast<size_t>(step * words));
        for (uint64_t r = 0; r < step; ++r, ++it) {
            const uint32_t* record = chunk.data() + r * words;
            for (size_t c = 0; c < columns.size(); ++c) {
                if (!columns[c].keep) continue;
                char* values = accessors[c].valuesAt<char>(it);
                std::memcpy(values, record + columns[c].word, static_cast<size_t>(columns[c].count) * 4);
                if (columns[c].strings.identity()) continue;
                for (int component = 0; component < columns[c].count; ++component) {
                    int32_t index;
                    std::memcpy(&index, values + 4 * component, 4);
                    index = columns[c].strings(index);
                    std::memcpy(values + 4 * component, &index, 4);
                }
            }
        }
        done += step;
    }
    return true;
}

} // namespace

ParticlesDataMutable* readBGEOStream(std::istream& input, const char* filename, const bool headersOnly)
{
    ByteReader in(input, filename);
    BgeoHeader header;
    if (!header.read(in)) return nullptr;
    if (header.magic != bgeoMagic) {
        // No closing quotes after either number: the message has always read this way.
        messageStream() << "Sprinx: Magic number '" << header.magic << " of '" << filename
                        << "' doesn't match bgeo magic '" << bgeoMagic << std::endl;
        return nullptr;
    }
    if (header.version != 5) {
        messageStream() << "Sprinx: BGEO must be version 5" << std::endl;
        return nullptr;
    }
    // A point record is at least x y z w; a definition at least its name length, size and code.
    if (!in.fits(header.points, 16, "point count") || !in.fits(header.pointAttributes, 8, "point attribute count"))
        return nullptr;

    OwnedParticles<> particles = makeContainer(headersOnly);
    particles->addParticles(header.points);
    if (particles->numParticles() != header.points) return nullptr; // the container has said why

    std::vector<Column> columns;
    const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    columns.push_back(Column{position, 0, 3, !isRefused(position), houdini::IndexMap()});
    uint64_t words = 4; // x y z w
    if (!readDefinitions(in, *particles, header, headersOnly, columns, words)) return nullptr;
    // The strings of the last definitions came after the checks above.
    if (!in.fits(header.points, words * 4, "point count")) return nullptr;
    if (headersOnly) return particles.release();
    if (header.points == 0) return in.finish() ? particles.release() : nullptr;

    if (!readPoints(in, *particles, columns, words, header.points)) return nullptr;
    // The primitives after the points are not read, but compressed data is checked to its end.
    if (!in.finish()) return nullptr;
    return particles.release();
}

ParticlesDataMutable* readBGEO(const char* filename, const bool headersOnly)
{
    return readFile(filename, headersOnly, readBGEOStream, unableToOpen);
}

namespace {

// Writes the file; false, without a message, when the particles have no position.
bool writeBGEOBody(std::ostream& output, const char* filename, const ParticlesData& particles)
{

    ParticleAttribute position;
    bool hasPosition = false;
    std::vector<ParticleAttribute> defined;
    for (int index = 0; index < particles.numAttributes(); ++index) {
        ParticleAttribute attribute;
        particles.attributeInfo(index, attribute);
        if (!hasPosition && attribute.name == "position") {
            position = attribute;
            hasPosition = true;
            continue;
        }
        if (!fitsBgeo(particles, attribute)) {
            // Its 16-bit size or length fields would misstate it and shift everything after it.
            messageStream() << "Sprinx: bgeo cannot hold attribute '" << attribute.name.substr(0, 200) << "' ("
                            << TypeName(attribute.type) << " " << attribute.count << "); not written to " << filename
                            << std::endl;
            continue;
        }
        defined.push_back(attribute);
    }

    const int points = particles.numParticles();
    uint64_t words = 4;
    {
        ByteWriter out(output);
        BgeoHeader header;
        header.points = points;
        header.pointAttributes = static_cast<int32_t>(defined.size());
        header.write(out);
        for (const ParticleAttribute& attribute : defined) {
            putText(out, attribute.name);
            out.writeBE(static_cast<uint16_t>(attribute.count));
            out.writeBE(houdini::codeOf(attribute.type));
            if (attribute.type == INDEXEDSTR) {
                const std::vector<std::string>& strings = particles.indexedStrs(attribute);
                out.writeBE(static_cast<int32_t>(strings.size()));
                for (const std::string& text : strings) putText(out, text);
            } else if (attribute.count > 0) { // an empty vector's data() may be null
                const std::vector<uint32_t> zeros(static_cast<size_t>(attribute.count), 0);
                out.write(zeros.data(), zeros.size() * 4);
            }
            words += static_cast<uint64_t>(attribute.count);
        }
        if (hasPosition) writeRecords(out, particles, position, defined, words);
    }
    return hasPosition;
}

} // namespace

bool writeBGEOStream(std::ostream& output, const char* filename, const ParticlesData& particles)
{
    return houdini::writeStream(output, filename, particles, writeBGEOBody);
}

bool writeBGEO(const char* filename, const ParticlesData& particles, const bool compressed)
{
    // The header and the definitions stay in the file when there is no position.
    return houdini::writeFile(filename, particles, compressed, writeBGEOBody, unableToOpenForWriting);
}

} // namespace Sprinx
