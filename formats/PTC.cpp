// RenderMan point clouds: a little-endian header, one text line declaring each point variable,
// then one fixed-size record per point.
//
//   "pptc" | version (int32) | point count (f64) | box (6 f32)
//   [version >= 1: 4 words] [version 2: 1 + 32 words]
//   two 4x4 matrices (32 f32) | image format (3 f32) | variable count | data size (int32)
//   variable count lines "<type> <name>\n"   [version >= 1: 8 bytes]
//   per point: position (3 f32) | normal codes (2 uint16) | radius (f32) | data size 4-byte values
//
// The normal travels as an azimuth code and a height code; (65535, 65535) means no normal.
#include "ByteIO.h"
#include "FormatStreams.h"
#include "Messages.h"
#include "Names.h"
#include "Readers.h"
#include "TextIO.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <type_traits>
#include <vector>

namespace Sprinx {

// Byte-order tag: values are written least significant byte first.
struct LITEND
{};

namespace {

template <class T> inline void writeLittleEndian(std::ostream& out, const T& value)
{
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    const T bytes = hostIsLittleEndian() ? value : byteSwapped(value);
    out.write(reinterpret_cast<const char*>(&bytes), sizeof(T));
}

} // namespace

// Writes each value as its bytes in the tag's order, one stream call per value; the stream is
// not checked here.
template <class Order, class... T> void write(std::ostream& out, const T&... values)
{
    static_assert(std::is_same<Order, LITEND>::value, "little-endian only");
    (writeLittleEndian(out, values), ...);
}

// Splits "<type> <name>\n": the type runs to the first blank (to the end when there is none),
// the blanks are passed over, the name runs to the newline. Anything else before the newline,
// a carriage return or trailing blanks, belongs to the name.
bool ParseSpec(const std::string& spec, std::string& type, std::string& name)
{
    type.clear();
    name.clear();
    size_t at = spec.find(' ');
    type = spec.substr(0, at);
    if (at == std::string::npos) return true;
    at = spec.find_first_not_of(' ', at);
    if (at == std::string::npos) return true;
    name = spec.substr(at, spec.find('\n', at) - at);
    return true;
}

namespace {

const int32_t ptcMagic = 0x63747070; // "pptc"
const size_t fixedRecordBytes = 20;  // position, two normal codes, radius
const size_t chunkBytes = 1 << 16;
// No declaration line that the reader accepts is shorter than "float \n".
const uint64_t shortestDeclaration = 7;
const uint64_t longestDeclaration = 1 << 20;

const float staticNormal[3] = {0, 0, 0};
const float staticRadius = 1.0f;
const float identityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float secondMatrix[16] = {1.8f, 0, 0, 0, 0, 2.41f, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0};

struct PtcType
{
    const char* word;
    ParticleAttributeType type;
    int count;
};
const PtcType ptcTypes[] = {{"normal", VECTOR, 3}, {"vector", VECTOR, 3}, {"point", VECTOR, 3},
                            {"color", FLOAT, 3},   {"matrix", FLOAT, 16}, {"float", FLOAT, 1}};

const PtcType* typeOfWord(const std::string& word)
{
    for (const PtcType& type : ptcTypes)
        if (word == type.word) return &type;
    return nullptr;
}

// The declaration word the writer gives an attribute, chosen by its count; null when it has none.
const char* declarationWord(const ParticleAttribute& attribute)
{
    if (attribute.type == INT || componentSize(attribute.type) == 0) return nullptr;
    switch (attribute.count) {
    case 1: return "float";
    case 3: return "color";
    case 16: return "matrix";
    default: return nullptr;
    }
}

struct PtcHeader
{
    int32_t version = 0;
    double pointCount = 0;
    int32_t variableCount = 0;
    int32_t dataSize = 0;

    // After the magic. Only the fields the reader uses are kept.
    bool read(ByteReader& in)
    {
        if (!in.readLE(version)) return false;
        if (version > 2) {
            in.fail("ptc reader only supports version 2 or less");
            return false;
        }
        uint64_t countBits;
        if (!in.readLE(countBits)) return false;
        std::memcpy(&pointCount, &countBits, 8);
        uint64_t skipped = 6 * 4;            // box
        if (version >= 1) skipped += 4 * 4;  // not interpreted
        if (version == 2) skipped += 33 * 4; // not interpreted
        skipped += 32 * 4 + 3 * 4;           // matrices, image format
        return in.skip(skipped) && in.readLE(variableCount) && in.readLE(dataSize);
    }
};

// The point count (at most INT_MAX) truncated toward zero; nothing for zero or less, or for a
// count that is not a number.
int64_t particleCount(double count)
{
    if (!(count >= 1)) return 0;
    return static_cast<int64_t>(count);
}

// One declaration line with its newline; false at the end of the input or past the longest line.
bool readDeclaration(ByteReader& in, std::string& line)
{
    line.clear();
    for (;;) {
        char c;
        if (!in.read(&c, 1)) return false;
        line.push_back(c);
        if (c == '\n') return true;
        if (line.size() >= longestDeclaration) {
            in.fail("Declaration longer than " + std::to_string(longestDeclaration) + " bytes in file " + in.name());
            return false;
        }
    }
}

// The declared name, or the first of name1, name2, ... that the container does not hold yet.
// Attributes are never taken away, so the search for a name goes on from the number it last
// gave: a file repeating one name many times costs no more than one repeating many names.
std::string freeName(const ParticlesInfo& particles, const std::string& declared,
                     std::map<std::string, uint64_t>& tried)
{
    // Containers take names as C strings: a zero byte ends the name here too.
    const std::string name(declared.c_str());
    ParticleAttribute existing;
    if (!particles.attributeInfo(name.c_str(), existing)) return name;
    uint64_t& suffix = tried[name];
    for (;;) {
        const std::string candidate = name + std::to_string(++suffix);
        if (!particles.attributeInfo(candidate.c_str(), existing)) return candidate;
    }
}

inline uint16_t loadLE16(const unsigned char* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

void unpackNormal(uint16_t a, uint16_t b, float normal[3])
{
    if (a == 65535 && b == 65535) {
        normal[0] = normal[1] = normal[2] = 0;
        return;
    }
    const float z = static_cast<float>(b) / 65535.0f * 2 - 1.0f;
    const float phi =
        static_cast<float>((static_cast<double>(static_cast<float>(a) / 65535.0f) - 0.5) * 6.283185307179586);
    const float s = std::sin(phi);
    const float c = std::cos(phi);
    const float zz = z * z;
    const double r = std::sqrt(1.0 - static_cast<double>(zz));
    normal[0] = static_cast<float>(s * r);
    normal[1] = static_cast<float>(c * r);
    normal[2] = z;
}

// Truncation toward zero that is defined for every double: NaN gives 0, the rest saturates.
inline int32_t truncated(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void packNormal(const float normal[3], uint16_t& codeA, uint16_t& codeB)
{
    const float x = normal[0], y = normal[1], z = normal[2];
    if (x == 0 && y == 0 && z == 0) {
        codeA = codeB = 65535;
        return;
    }
    const float phi = std::atan2(x, y);
    int32_t a = truncated((static_cast<double>(phi) * 0.15915494309189535 + 0.5) * 65535.0 + 0.5);
    const float length = std::sqrt(x * x + y * y + z * z);
    const float t = ((z / length) + 1.0f) * 0.5f * 65535.0f;
    int32_t b = truncated(static_cast<double>(t) + 0.5);
    if (b > 65535) b = 65535;
    if (b == 65535 && a == 65535) a = 0;
    codeA = static_cast<uint16_t>(a & 0xFFFF);
    codeB = static_cast<uint16_t>(b & 0xFFFF);
}

struct PtcVariable
{
    ParticleAttribute attribute;
    int count;
    bool keep; // false when the container refused the attribute: its values are dropped
};

// The first `wanted` components of a value; those the attribute does not hold are zero.
inline void copyComponents(const char* value, int held, int wanted, char* out)
{
    // Word by word: a few words each time, which a library call per copy would cost more than.
    if (held >= wanted) {
        std::memcpy(out, value, 4 * static_cast<size_t>(wanted)); // wanted is a constant where it is called
        return;
    }
    const int copied = std::max(0, std::min(held, wanted));
    int c = 0;
    for (; c < copied; ++c) std::memcpy(out + 4 * c, value + 4 * c, 4);
    for (; c < wanted; ++c) std::memset(out + 4 * c, 0, 4);
}

inline int heldComponents(const ParticleAttribute& attribute)
{
    return componentSize(attribute.type) ? attribute.count : 0;
}

} // namespace

namespace {

// The variable declarations: one attribute each (renamed when the name is taken), `dataSize`
// summing their words.
bool readVariables(ByteReader& in, ParticlesDataMutable& particles, int32_t variableCount, int64_t count,
                   const char* filename, std::vector<PtcVariable>& variables, int64_t& dataSize)
{
    std::string line, typeWord, name;
    std::map<std::string, uint64_t> suffixes;
    for (int32_t declaration = 0; declaration < variableCount; ++declaration) {
        if (!readDeclaration(in, line)) return false;
        ParseSpec(line, typeWord, name);
        const PtcType* type = typeOfWord(typeWord);
        if (!type) {
            in.fail(std::string(filename) + " had unknown attribute spec " + typeWord + " " + name);
            return false;
        }
        dataSize += type->count;
        // Each declaration widens every record: checked before its attribute takes storage, so that
        // many declarations over many claimed points cannot add up to more than the file holds.
        if (!in.fits(count, fixedRecordBytes + 4 * static_cast<uint64_t>(dataSize), "point count")) return false;
        const std::string unique = freeName(particles, name, suffixes);
        const ParticleAttribute attribute = particles.addAttribute(unique.c_str(), type->type, type->count);
        variables.push_back(PtcVariable{attribute, type->count, !isRefused(attribute)});
    }
    return true;
}

// The point records, a chunk at a time, column by column into the container.
bool readRecords(ByteReader& in, ParticlesDataMutable& particles, const ParticleAttribute& position,
                 const ParticleAttribute& normal, const ParticleAttribute& radius,
                 const std::vector<PtcVariable>& variables, int64_t count, uint64_t recordBytes)
{
    ParticlesDataMutable::iterator it = particles.setupIterator();
    ParticleAccessor positionAccess(position), normalAccess(normal), radiusAccess(radius);
    it.attachAccessor(positionAccess);
    it.attachAccessor(normalAccess);
    it.attachAccessor(radiusAccess);
    std::vector<ParticleAccessor> accessors;
    accessors.reserve(variables.size()); // attached accessors must not move
    for (const PtcVariable& variable : variables) {
        accessors.emplace_back(variable.attribute);
        if (variable.keep) it.attachAccessor(accessors.back());
    }

    const size_t recordsPerChunk = std::max<size_t>(1, chunkBytes / recordBytes);
    std::vector<unsigned char> chunk(recordsPerChunk * recordBytes);
    int64_t left = count;
    while (left > 0) {
        const size_t records = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(recordsPerChunk)));
        if (!in.read(chunk.data(), records * recordBytes)) return false;
        left -= static_cast<int64_t>(records);
        // Column by column over each run of the container's particles.
        const bool swap = !hostIsLittleEndian();
        for (size_t r = 0; r < records && it.isValid();) {
            const size_t run = static_cast<size_t>(std::min<uint64_t>(records - r, it.last - it.current + 1));
            const char* record = reinterpret_cast<const char*>(chunk.data() + r * recordBytes);
            copyValues(positionAccess.valuesAt<char>(it), static_cast<size_t>(positionAccess.stride), record,
                       recordBytes, 3, run, swap);
            char* normals = normalAccess.valuesAt<char>(it);
            for (size_t i = 0; i < run; ++i) {
                const unsigned char* at = chunk.data() + (r + i) * recordBytes;
                unpackNormal(loadLE16(at + 12), loadLE16(at + 14),
                             reinterpret_cast<float*>(normals + i * static_cast<size_t>(normalAccess.stride)));
            }
            copyValues(radiusAccess.valuesAt<char>(it), static_cast<size_t>(radiusAccess.stride), record + 16,
                       recordBytes, 1, run, swap);
            size_t offset = fixedRecordBytes;
            for (size_t v = 0; v < variables.size(); ++v) {
                const size_t words = static_cast<size_t>(variables[v].count);
                if (variables[v].keep && words > 0)
                    copyValues(accessors[v].valuesAt<char>(it), static_cast<size_t>(accessors[v].stride),
                               record + offset, recordBytes, words, run, swap);
                offset += 4 * words;
            }
            it.current += run - 1;
            ++it;
            r += run;
        }
    }
    return true;
}

} // namespace

ParticlesDataMutable* readPTCStream(std::istream& input, const char* filename, const bool headersOnly)
{
    ByteReader in(input, filename);

    int32_t magic;
    if (!in.readLE(magic)) return nullptr;
    if (magic != ptcMagic) {
        messageStream() << "Sprinx: Magic number '" << magic << "' of '" << filename << "' doesn't match pptc magic '"
                        << ptcMagic << "'" << std::endl;
        return nullptr;
    }
    PtcHeader header;
    if (!header.read(in)) return nullptr;

    // No container holds more than INT_MAX particles, and every point takes its fixed fields.
    if (header.pointCount > static_cast<double>(INT_MAX)) {
        char text[maxNumberChars];
        in.fail("point count " + std::string(text, formatNumber(text, header.pointCount)) + " is more than file " +
                in.name() + " can hold");
        return nullptr;
    }
    const int64_t count = particleCount(header.pointCount);
    if (!in.fits(count, fixedRecordBytes, "point count")) return nullptr;
    if (header.variableCount > 0 && !in.fits(header.variableCount, shortestDeclaration, "variable count"))
        return nullptr;

    OwnedParticles<> particles = makeContainer(headersOnly);
    particles->addParticles(static_cast<int>(count));
    if (particles->numParticles() != count) return nullptr; // the container has said why

    const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    const ParticleAttribute normal = particles->addAttribute("normal", VECTOR, 3);
    const ParticleAttribute radius = particles->addAttribute("radius", FLOAT, 1);

    std::vector<PtcVariable> variables;
    int64_t dataSize = 0;
    if (!readVariables(in, *particles, header.variableCount, count, filename, variables, dataSize)) return nullptr;
    if (dataSize != header.dataSize) {
        in.fail("error with PTC, computed dataSize (" + std::to_string(dataSize) + ") different from read one (" +
                std::to_string(header.dataSize) + ")");
        return nullptr;
    }
    const uint64_t recordBytes = fixedRecordBytes + 4 * static_cast<uint64_t>(dataSize);
    // Headers only as well: a file too short for its records is refused either way.
    if (header.version >= 1 && !in.skip(8)) return nullptr;
    if (!in.fits(count, recordBytes, "point count")) return nullptr;
    if (headersOnly) return particles.release();
    if (count == 0) return in.finish() ? particles.release() : nullptr;

    if (!readRecords(in, *particles, position, normal, radius, variables, count, recordBytes)) return nullptr;
    if (!in.finish()) return nullptr;
    return particles.release();
}

ParticlesDataMutable* readPTC(const char* filename, const bool headersOnly)
{
    return readFile(filename, headersOnly, readPTCStream, unableToOpen);
}

namespace {

// The bounding box of the positions (what a short position lacks is zero).
void writeBounds(std::ostream& out, const ParticlesData& particles, const ParticleAttribute& position)
{
    ParticlesData::const_iterator it = particles.setupConstIterator();
    ParticleAccessor positionAccess(position);
    it.attachAccessor(positionAccess);
    // The bounds stay in locals, taken as std::min and std::max take them (a NaN never replaces
    // a bound), and the iterator's block is walked without a call between particles: a call
    // would have them kept in memory.
    float minX = FLT_MAX, minY = FLT_MAX, minZ = FLT_MAX;
    float maxX = -FLT_MAX, maxY = -FLT_MAX, maxZ = -FLT_MAX;
    const int positionHeld = heldComponents(position);
    for (; it.isValid(); ++it) {
        const ParticleIndex last = it.last;
        for (ParticleIndex index = it.current; index <= last; ++index) {
            float p[3];
            const char* const value = positionAccess.base
                                          ? positionAccess.base + static_cast<int64_t>(index) * positionAccess.stride
                                          : nullptr;
            copyComponents(value, positionHeld, 3, reinterpret_cast<char*>(p));
            minX = p[0] < minX ? p[0] : minX;
            minY = p[1] < minY ? p[1] : minY;
            minZ = p[2] < minZ ? p[2] : minZ;
            maxX = maxX < p[0] ? p[0] : maxX;
            maxY = maxY < p[1] ? p[1] : maxY;
            maxZ = maxZ < p[2] ? p[2] : maxZ;
        }
        it.current = last;
    }
    const float boxMin[3] = {minX, minY, minZ};
    const float boxMax[3] = {maxX, maxY, maxZ};
    write<LITEND>(out, boxMin[0], boxMin[1], boxMin[2]);
    write<LITEND>(out, boxMax[0], boxMax[1], boxMax[2]);
}

// The attributes other than position, normal and radius that a ptc file can hold, with their
// declaration lines; `dataSize` sums their words.
void declareVariables(const ParticlesData& particles, const char* filename, std::vector<ParticleAttribute>& declared,
                      std::string& declarations, int& dataSize)
{
    for (int index = 0; index < particles.numAttributes(); ++index) {
        ParticleAttribute attribute;
        particles.attributeInfo(index, attribute);
        if (attribute.name == "position" || attribute.name == "radius" || attribute.name == "normal") continue;
        const char* word = declarationWord(attribute);
        if (!word) {
            messageStream() << "Sprinx: Unable to write data type " << TypeName(attribute.type) << "["
                            << attribute.count << "] to a ptc file" << std::endl;
            continue;
        }
        if (!isOneWord(attribute.name)) {
            // The reader ends the declaration at a line break and passes over blanks before the name.
            messageStream() << "Sprinx: ptc cannot hold attribute '" << attribute.name << "' ("
                            << TypeName(attribute.type) << " " << attribute.count << "); not written to " << filename
                            << std::endl;
            continue;
        }
        declarations += std::string(word) + " " + attribute.name + "\n";
        declared.push_back(attribute);
        dataSize += attribute.count;
    }
}

// One record a point. Position and normal give three floats, the radius one; what an attribute
// lacks is zero, a missing normal or radius the static one.
void writeRecords(std::ostream& out, const ParticlesData& particles, const ParticleAttribute& position,
                  const ParticleAttribute& normal, const ParticleAttribute& radius, bool hasNormal, bool hasRadius,
                  const std::vector<ParticleAttribute>& declared, int dataSize)
{
    ByteWriter records(out);
    ParticlesData::const_iterator point = particles.setupConstIterator();
    ParticleAccessor pointPosition(position), pointNormal(normal), pointRadius(radius);
    point.attachAccessor(pointPosition);
    if (hasNormal) point.attachAccessor(pointNormal);
    if (hasRadius) point.attachAccessor(pointRadius);
    std::vector<ParticleAccessor> accessors;
    accessors.reserve(declared.size()); // attached accessors must not move
    for (const ParticleAttribute& attribute : declared) {
        accessors.emplace_back(attribute);
        point.attachAccessor(accessors.back());
    }
    const size_t recordSize = fixedRecordBytes + 4 * static_cast<size_t>(dataSize);
    std::vector<char> record(recordSize > ByteWriter::blockBytes ? recordSize : 0);
    for (; point.isValid(); ++point) {
        // Put together in the output's block, or apart when it cannot hold the record.
        char* const start = record.empty() ? records.room(recordSize) : record.data();
        char* at = start;
        copyComponents(pointPosition.valuesAt<char>(point), heldComponents(position), 3, at);
        float n[3] = {staticNormal[0], staticNormal[1], staticNormal[2]};
        if (hasNormal)
            copyComponents(pointNormal.valuesAt<char>(point), heldComponents(normal), 3, reinterpret_cast<char*>(n));
        uint16_t codes[2];
        packNormal(n, codes[0], codes[1]);
        std::memcpy(at + 12, codes, 4);
        float r = staticRadius;
        if (hasRadius)
            copyComponents(pointRadius.valuesAt<char>(point), heldComponents(radius), 1, reinterpret_cast<char*>(&r));
        std::memcpy(at + 16, &r, 4);
        at += fixedRecordBytes;
        for (const ParticleAccessor& accessor : accessors) {
            const char* value = accessor.valuesAt<char>(point);
            if (accessor.count == 3) { // vectors, the usual case, in one fixed-size move
                std::memcpy(at, value, 12);
                at += 12;
                continue;
            }
            for (int c = 0; c < accessor.count; ++c, at += 4) std::memcpy(at, value + 4 * c, 4);
        }
        littleEndianBlock(start, 4, 3);
        littleEndianBlock(start + 12, 2, 2);
        littleEndianBlock(start + 16, 4, (recordSize - 16) / 4);
        if (record.empty())
            records.commit(recordSize);
        else
            records.write(record.data(), recordSize);
    }
    records.flush();
}

} // namespace

bool writePTCStream(std::ostream& output, const char* filename, const ParticlesData& particles)
{
    std::ostream& out = output;
    const int count = particles.numParticles();
    write<LITEND>(out, ptcMagic);
    write<LITEND>(out, 0);
    writeLittleEndian(out, static_cast<double>(count));

    ParticleAttribute position, normal, radius;
    if (!particles.attributeInfo("position", position)) {
        messageStream() << "Sprinx: failed to find attr 'position' for PTC output" << std::endl;
        return false;
    }
    const bool hasNormal = particles.attributeInfo("normal", normal);
    if (!hasNormal) messageStream() << "Sprinx: failed to find attr 'normal' for PTC output, using 0,0,0" << std::endl;
    const bool hasRadius = particles.attributeInfo("radius", radius);
    if (!hasRadius) messageStream() << "Sprinx: failed to find attr 'radius' for PTC output, using 1" << std::endl;

    writeBounds(out, particles, position);
    for (float value : identityMatrix) writeLittleEndian(out, value);
    for (float value : secondMatrix) writeLittleEndian(out, value);
    write<LITEND>(out, 640.0f, 480.0f, 300.0f);

    std::vector<ParticleAttribute> declared;
    std::string declarations;
    int dataSize = 0;
    declareVariables(particles, filename, declared, declarations, dataSize);
    write<LITEND>(out, static_cast<int>(declared.size()));
    write<LITEND>(out, dataSize);
    out.write(declarations.data(), static_cast<std::streamsize>(declarations.size()));

    writeRecords(out, particles, position, normal, radius, hasNormal, hasRadius, declared, dataSize);
    return true;
}

bool writePTC(const char* filename, const ParticlesData& particles, const bool compressed)
{
    std::unique_ptr<std::ostream> output;
    if (!openForWriting(filename, compressed, output, unableToOpenForWriting)) return false;
    // Refused for want of a position: what was written stays in the file, closed unchecked.
    if (!writePTCStream(*output, filename, particles)) return false;
    return finishOutput(output, filename);
}

} // namespace Sprinx
