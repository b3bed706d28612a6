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
#ifdef __SSE2__
#include <xmmintrin.h>
#endif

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

// Per-axis bounds of the positions, taken as `v < min ? v : min` and `max < v ? v : max` take
// them one point after another: a NaN never replaces a bound, and of two equal values the first
// stays (which matters for 0 and -0 alone).
struct Bounds
{
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};

    void add(const float p[3])
    {
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = p[axis] < lo[axis] ? p[axis] : lo[axis];
            hi[axis] = hi[axis] < p[axis] ? p[axis] : hi[axis];
        }
    }

    // n points stored as consecutive xyz floats. Four points at a time into twelve running
    // bounds, three vectors of four lanes; which of 0 and -0 such a bound keeps is settled
    // afterwards (firstZero).
    void addTriples(const char* values, size_t n)
    {
        const size_t words = 3 * n, whole = words - words % 12;
#ifdef __SSE2__
        // min(v, bound) is v < bound ? v : bound, max(v, bound) is bound < v ? v : bound: a
        // NaN v leaves the bound.
        __m128 lanesLo[3], lanesHi[3];
        for (int r = 0; r < 3; ++r) {
            lanesLo[r] = _mm_setr_ps(lo[r % 3], lo[(r + 1) % 3], lo[(r + 2) % 3], lo[r % 3]);
            lanesHi[r] = _mm_setr_ps(hi[r % 3], hi[(r + 1) % 3], hi[(r + 2) % 3], hi[r % 3]);
        }
        for (size_t i = 0; i < whole; i += 12)
            for (int r = 0; r < 3; ++r) {
                const __m128 v = _mm_loadu_ps(reinterpret_cast<const float*>(values + 4 * (i + 4 * r)));
                lanesLo[r] = _mm_min_ps(v, lanesLo[r]);
                lanesHi[r] = _mm_max_ps(v, lanesHi[r]);
            }
        float boundsLo[12], boundsHi[12];
        for (int r = 0; r < 3; ++r) {
            _mm_storeu_ps(boundsLo + 4 * r, lanesLo[r]);
            _mm_storeu_ps(boundsHi + 4 * r, lanesHi[r]);
        }
#else
        float boundsLo[12], boundsHi[12];
        for (int k = 0; k < 12; ++k) boundsLo[k] = lo[k % 3], boundsHi[k] = hi[k % 3];
        for (size_t i = 0; i < whole; i += 12)
            for (int k = 0; k < 12; ++k) {
                float v;
                std::memcpy(&v, values + 4 * (i + k), 4);
                boundsLo[k] = v < boundsLo[k] ? v : boundsLo[k];
                boundsHi[k] = boundsHi[k] < v ? v : boundsHi[k];
            }
#endif
        for (int k = 0; k < 12; ++k) {
            const int axis = k % 3;
            lo[axis] = boundsLo[k] < lo[axis] ? boundsLo[k] : lo[axis];
            hi[axis] = hi[axis] < boundsHi[k] ? boundsHi[k] : hi[axis];
        }
        for (size_t i = whole; i < words; i += 3) {
            float p[3];
            std::memcpy(p, values + 4 * i, 12);
            add(p);
        }
    }
};

// A point's position as three floats (what a short position lacks is zero).
inline void positionOf(const ParticleAccessor& access, int held, ParticleIndex index, float p[3])
{
    const char* const value = access.base ? access.base + index * static_cast<uint64_t>(access.stride) : nullptr;
    copyComponents(value, held, 3, reinterpret_cast<char*>(p));
}

// The first zero of an axis in particle order, as the one-by-one walk would have kept it.
float firstZero(const ParticlesData& particles, const ParticleAttribute& position, int axis)
{
    ParticlesData::const_iterator it = particles.setupConstIterator();
    ParticleAccessor access(position);
    it.attachAccessor(access);
    const int held = heldComponents(position);
    for (; it.isValid(); ++it) {
        float p[3];
        positionOf(access, held, it.current, p);
        if (p[axis] == 0) return p[axis];
    }
    return 0;
}

// The box of all positions, taken a run of points at a time.
class Box
{
public:
    explicit Box(const ParticleAttribute& position) : position(position), held(heldComponents(position)) {}

    // Points first to first + n - 1 of a run of the accessor's iterator.
    void add(const ParticleAccessor& access, ParticleIndex first, size_t n)
    {
        if (held == 3 && access.base && access.stride == 12) {
            bounds.addTriples(access.base + first * 12, n);
            grouped = true;
            return;
        }
        // The bounds stay in locals, without a call between points: a call would have them
        // kept in memory.
        Bounds local = bounds;
        for (size_t i = 0; i < n; ++i) {
            float p[3];
            positionOf(access, held, first + i, p);
            local.add(p);
        }
        bounds = local;
    }

    // Once every point is in: the minimum corner, then the maximum corner.
    void write(std::ostream& out, const ParticlesData& particles)
    {
        for (int axis = 0; grouped && axis < 3; ++axis) {
            if (bounds.lo[axis] == 0) bounds.lo[axis] = firstZero(particles, position, axis);
            if (bounds.hi[axis] == 0) bounds.hi[axis] = firstZero(particles, position, axis);
        }
        Sprinx::write<LITEND>(out, bounds.lo[0], bounds.lo[1], bounds.lo[2]);
        Sprinx::write<LITEND>(out, bounds.hi[0], bounds.hi[1], bounds.hi[2]);
    }

private:
    const ParticleAttribute& position;
    const int held;
    Bounds bounds;
    bool grouped = false; // some bounds came from addTriples
};

// The box in a pass of its own, for a stream that cannot go back to the header.
void writeBounds(std::ostream& out, const ParticlesData& particles, const ParticleAttribute& position)
{
    ParticlesData::const_iterator it = particles.setupConstIterator();
    ParticleAccessor access(position);
    it.attachAccessor(access);
    Box box(position);
    forEachRun(it, [&](uint64_t run) { box.add(access, it.current, static_cast<size_t>(run)); });
    box.write(out, particles);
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

// Records are put together column by column, this many bytes of them at a time: few enough
// that they stay in the cache from one column to the next.
const size_t recordChunkBytes = 1 << 16;

// The little-endian bits of a float, which fill a column of records as a constant.
inline uint32_t littleEndianBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return hostIsLittleEndian() ? bits : byteSwapped(bits);
}

// True when the accessor gives `wanted` words of each point as the record holds them.
inline bool isPlain(const ParticleAccessor& access, int held, int wanted)
{
    return access.base && held >= wanted && hostIsLittleEndian();
}

// `wanted` words of particles first, first + 1, ... into n records recordSize apart, swapped
// to little-endian; what the attribute lacks is zero.
void putColumn(char* records, size_t recordSize, const ParticleAccessor& access, int held, int wanted,
               ParticleIndex first, size_t n)
{
    const bool swap = !hostIsLittleEndian();
    const size_t stride = static_cast<size_t>(static_cast<int64_t>(access.stride));
    const char* const values = access.base ? access.base + first * stride : nullptr;
    if (values && held >= wanted) {
        copyValues(records, recordSize, values, stride, static_cast<size_t>(wanted), n, swap);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        char* const record = records + i * recordSize;
        copyComponents(values ? values + i * stride : nullptr, values ? held : 0, wanted, record);
        littleEndianBlock(record, 4, static_cast<size_t>(wanted));
    }
}

// A normal's two codes as the record holds them, little-endian.
inline void packCodes(const float normal[3], unsigned char codes[4])
{
    uint16_t a, b;
    packNormal(normal, a, b);
    codes[0] = static_cast<unsigned char>(a);
    codes[1] = static_cast<unsigned char>(a >> 8);
    codes[2] = static_cast<unsigned char>(b);
    codes[3] = static_cast<unsigned char>(b >> 8);
}

// The fixed fields of n records from point `first` on: position, normal codes, radius.
struct FixedFields
{
    const ParticleAccessor& position;
    const ParticleAccessor& normal;
    const ParticleAccessor& radius;
    int positionHeld, normalHeld, radiusHeld;
    bool hasNormal, hasRadius;

    void put(char* records, size_t recordSize, ParticleIndex first, size_t n) const
    {
        // What the records take as they are goes in one pass; the rest column by column.
        const bool plainPosition = isPlain(position, positionHeld, 3);
        const bool plainRadius = hasRadius && isPlain(radius, radiusHeld, 1);
        if (!plainPosition) putColumn(records, recordSize, position, positionHeld, 3, first, n);
        if (hasNormal) {
            const size_t stride = static_cast<size_t>(static_cast<int64_t>(normal.stride));
            for (size_t i = 0; i < n; ++i) {
                const char* const value = normal.base ? normal.base + (first + i) * stride : nullptr;
                float v[3];
                copyComponents(value, value ? normalHeld : 0, 3, reinterpret_cast<char*>(v));
                packCodes(v, reinterpret_cast<unsigned char*>(records + i * recordSize + 12));
            }
        }
        if (hasRadius && !plainRadius) putColumn(records + 16, recordSize, radius, radiusHeld, 1, first, n);

        unsigned char staticCodes[4];
        packCodes(staticNormal, staticCodes);
        const uint32_t staticRadiusBits = littleEndianBits(staticRadius);
        const size_t positionStride = static_cast<size_t>(static_cast<int64_t>(position.stride));
        const size_t radiusStride = static_cast<size_t>(static_cast<int64_t>(radius.stride));
        const char* fromPosition = plainPosition ? position.base + first * positionStride : nullptr;
        const char* fromRadius = plainRadius ? radius.base + first * radiusStride : nullptr;
        char* to = records;
        for (size_t i = 0; i < n; ++i, to += recordSize) {
            if (plainPosition) std::memcpy(to, fromPosition + i * positionStride, 12);
            if (!hasNormal) std::memcpy(to + 12, staticCodes, 4);
            if (plainRadius)
                std::memcpy(to + 16, fromRadius + i * radiusStride, 4);
            else if (!hasRadius)
                std::memcpy(to + 16, &staticRadiusBits, 4);
        }
    }
};

// One record a point. Position and normal give three floats, the radius one; what an attribute
// lacks is zero, a missing normal or radius the static one. The box takes the positions on
// the way when it is given.
void writeRecords(std::ostream& out, const ParticlesData& particles, const ParticleAttribute& position,
                  const ParticleAttribute& normal, const ParticleAttribute& radius, bool hasNormal, bool hasRadius,
                  const std::vector<ParticleAttribute>& declared, int dataSize, Box* box)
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
    const FixedFields fixed{
        pointPosition,          pointNormal, pointRadius, heldComponents(position), heldComponents(normal),
        heldComponents(radius), hasNormal,   hasRadius};
    const size_t recordSize = fixedRecordBytes + 4 * static_cast<size_t>(dataSize);
    // A record wider than a chunk is put together apart, one at a time.
    std::vector<char> apart(recordSize > recordChunkBytes ? recordSize : 0);
    const size_t perChunk = apart.empty() ? recordChunkBytes / recordSize : 1;
    forEachRun(point, [&](uint64_t run) {
        for (uint64_t done = 0; done < run;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(run - done, perChunk));
            const ParticleIndex first = point.current + done;
            char* const block = apart.empty() ? records.room(n * recordSize) : apart.data();
            if (box) box->add(pointPosition, first, n);
            fixed.put(block, recordSize, first, n);
            size_t offset = fixedRecordBytes;
            for (const ParticleAccessor& accessor : accessors) {
                putColumn(block + offset, recordSize, accessor, accessor.count, accessor.count, first, n);
                offset += 4 * static_cast<size_t>(accessor.count);
            }
            if (apart.empty())
                records.commit(n * recordSize);
            else
                records.write(apart.data(), recordSize);
            done += n;
        }
    });
    records.flush();
}

// The file's bytes. On a stream that can go back (a plain file), the box is filled in after
// the records, from the positions they read; elsewhere it takes a pass of its own.
bool writePTCTo(std::ostream& out, const char* filename, const ParticlesData& particles, bool canGoBack)
{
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

    const std::streampos boxAt = canGoBack ? out.tellp() : std::streampos(-1);
    Box box(position);
    if (boxAt != std::streampos(-1))
        out.write(std::string(24, '\0').data(), 24); // filled in last
    else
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

    writeRecords(out, particles, position, normal, radius, hasNormal, hasRadius, declared, dataSize,
                 boxAt != std::streampos(-1) ? &box : nullptr);
    if (boxAt != std::streampos(-1)) {
        out.seekp(boxAt);
        box.write(out, particles);
        out.seekp(0, std::ios::end);
    }
    return true;
}

} // namespace

bool writePTCStream(std::ostream& out, const char* filename, const ParticlesData& particles)
{
    return writePTCTo(out, filename, particles, false);
}

bool writePTC(const char* filename, const ParticlesData& particles, const bool compressed)
{
    std::unique_ptr<std::ostream> output;
    if (!openForWriting(filename, compressed, output, unableToOpenForWriting)) return false;
    // Refused for want of a position: what was written stays in the file, closed unchecked.
    if (!writePTCTo(*output, filename, particles, !compressed)) return false;
    return finishOutput(output, filename);
}

} // namespace Sprinx
