// RealFlow's particle file: a packed little-endian 356-byte header, then one packed 110-byte
// record per particle. The record fixes the attributes, so the reader always makes the same
// fifteen and the writer picks attributes out of a set by name.
//
// The format has no compressed form: the reader opens a plain file and the writer ignores the
// compression flag.
#include "ByteIO.h"
#include "FormatStreams.h"
#include "Messages.h"
#include "Readers.h"
#include "TextIO.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace Sprinx {

namespace {

const uint32_t binMagic = 0xFABADA;
const size_t headerBytes = 356;
const size_t recordBytes = 110;
const size_t recordsPerChunk = 512;

enum FieldKind
{
    RAW,
    NEIGHBORS,
    ID
};

struct BinField
{
    const char* name;
    ParticleAttributeType type;
    int count;
    size_t offset;
    FieldKind kind;
    float fallback; // the writer's default of every component (id: the particle's index)
};

// In record order, which is also the order the reader makes the attributes in.
const BinField binFields[] = {
    {"position", VECTOR, 3, 0, RAW, 0.0f},
    {"velocity", VECTOR, 3, 12, RAW, 0.0f},
    {"force", VECTOR, 3, 24, RAW, 0.0f},
    {"vorticity", VECTOR, 3, 36, RAW, 0.0f},
    {"normal", VECTOR, 3, 48, RAW, 0.0f},
    {"neighbors", FLOAT, 1, 60, NEIGHBORS, 0.0f},
    {"uvw", VECTOR, 3, 64, RAW, 0.0f},
    {"age", FLOAT, 1, 78, RAW, 0.0f},
    {"isolationTime", FLOAT, 1, 82, RAW, 1.0f},
    {"viscosity", FLOAT, 1, 86, RAW, 1.0f},
    {"density", FLOAT, 1, 90, RAW, 1.0f},
    {"pressure", FLOAT, 1, 94, RAW, 1.0f},
    {"mass", FLOAT, 1, 98, RAW, 1.0f},
    {"temperature", FLOAT, 1, 102, RAW, 1.0f},
    {"id", INT, 1, 106, ID, 0.0f},
};
const int fieldCount = sizeof binFields / sizeof binFields[0];
const size_t infoOffset = 76;
const int16_t infoDefault = 7;

uint32_t le32(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void putLe32(unsigned char* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

uint32_t bitsOf(int32_t value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

void putFloat(unsigned char* bytes, float value) { putLe32(bytes, bitsOf(value)); }

std::string hex(uint32_t value)
{
    std::ostringstream text; // its own stream, so the error stream's number format stays as it is
    text << std::hex << value;
    return text.str();
}

// Float to integer by truncation toward zero, clamped to the integer's range (NaN gives 0).
int32_t truncated(float value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int32_t>(value);
}

// The writer's record of particle `index` before any attribute is looked at.
void fillDefaults(unsigned char* record, int32_t index)
{
    for (const BinField& field : binFields) {
        for (int c = 0; c < field.count; ++c) putFloat(record + field.offset + 4 * c, field.fallback);
    }
    record[infoOffset] = static_cast<unsigned char>(infoDefault);
    record[infoOffset + 1] = 0;
    putLe32(record + 106, bitsOf(index));
}

} // namespace

ParticlesDataMutable* readBINStream(std::istream& input, const char* filename, const bool headersOnly)
{
    ByteReader in(input, filename);
    unsigned char header[headerBytes];
    if (!in.read(header, 4)) return nullptr;
    const uint32_t magic = le32(header);
    if (magic != binMagic) {
        messageStream() << "Sprinx: Magic number '" << hex(magic) << "' of '" << filename
                        << "' doesn't match BIN magic '" << hex(binMagic) << "'" << std::endl;
        return nullptr;
    }
    if (!in.read(header + 4, headerBytes - 4)) return nullptr;
    const int32_t particleCount = static_cast<int32_t>(le32(header + 276));
    // Every particle has its record: a file cut short fails rather than inventing values.
    if (!in.fits(particleCount, recordBytes, "particle count")) return nullptr;

    OwnedParticles<> particles = makeContainer(headersOnly);
    particles->addParticles(particleCount);
    if (particles->numParticles() != particleCount) return nullptr; // the container has said why
    ParticleAttribute attributes[fieldCount];
    for (int f = 0; f < fieldCount; ++f) {
        attributes[f] = particles->addAttribute(binFields[f].name, binFields[f].type, binFields[f].count);
        if (isRefused(attributes[f])) return nullptr; // the container has said why
    }
    if (headersOnly || particleCount == 0) return particles.release();

    ParticlesDataMutable::iterator it = particles->setupIterator();
    std::vector<ParticleAccessor> accessors(attributes, attributes + fieldCount);
    for (ParticleAccessor& accessor : accessors) it.attachAccessor(accessor);
    std::vector<unsigned char> chunk(recordsPerChunk * recordBytes);
    uint64_t left = static_cast<uint64_t>(particleCount);
    while (left > 0) {
        const size_t step = static_cast<size_t>(std::min<uint64_t>(left, recordsPerChunk));
        if (!in.read(chunk.data(), step * recordBytes)) return nullptr;
        for (size_t r = 0; r < step && it.isValid(); ++r, ++it) {
            const unsigned char* record = chunk.data() + r * recordBytes;
            for (int f = 0; f < fieldCount; ++f) {
                const BinField& field = binFields[f];
                char* value = accessors[f].valuesAt<char>(it);
                if (field.kind == NEIGHBORS) {
                    const float neighbors = static_cast<float>(static_cast<int32_t>(le32(record + field.offset)));
                    std::memcpy(value, &neighbors, 4);
                    continue;
                }
                for (int c = 0; c < field.count; ++c) {
                    const uint32_t bits = le32(record + field.offset + 4 * c);
                    std::memcpy(value + 4 * c, &bits, 4);
                }
            }
        }
        left -= step;
    }
    return particles.release();
}

ParticlesDataMutable* readBIN(const char* filename, const bool headersOnly)
{
    return readFile(filename, headersOnly, readBINStream, unableToOpen, Opening::Plain);
}

namespace {

// The file header of a file of particleCount particles.
void writeHeader(ByteWriter& out, int32_t particleCount)
{
    unsigned char header[headerBytes] = {};
    putLe32(header, binMagic);
    std::memcpy(header + 4, "sprinxExport_01", 15);
    header[254] = 11;
    putFloat(header + 256, 1.0f);
    putLe32(header + 260, 9);
    putLe32(header + 264, 0x3D2AAA99u); // what the format's own exporter writes, not quite 1/24
    putLe32(header + 268, 1);
    putLe32(header + 272, 24);
    putLe32(header + 276, bitsOf(particleCount));
    putLe32(header + 280, 0x3DCCCCCDu);
    const float vectors[3][3] = {{1, 1, 1}, {3, 2, 1}, {3, 2, 1}};
    for (int v = 0; v < 3; ++v)
        for (int c = 0; c < 3; ++c) putFloat(header + 284 + 12 * v + 4 * c, vectors[v][c]);
    out.write(header, headerBytes);
}

// The neighbors field of a value: an integer as it is, a float truncated toward zero.
inline int32_t neighborsOf(const ParticleAttribute& attribute, const char* value)
{
    int32_t neighbors;
    if (attribute.type == INT || attribute.type == INDEXEDSTR) {
        std::memcpy(&neighbors, value, 4);
    } else {
        float number;
        std::memcpy(&number, value, 4);
        neighbors = truncated(number);
    }
    return neighbors;
}

// One field of n records from particles first, first + 1, ... of an attribute: `usable`
// components of it, the rest keeping their defaults.
void putField(unsigned char* records, const BinField& field, const ParticleAttribute& attribute,
              const ParticleAccessor& access, int usable, ParticleIndex first, size_t n)
{
    const size_t stride = static_cast<size_t>(static_cast<int64_t>(access.stride));
    const char* const values = access.base + first * stride;
    if (field.kind == NEIGHBORS) {
        for (size_t i = 0; i < n; ++i)
            putLe32(records + i * recordBytes + field.offset, bitsOf(neighborsOf(attribute, values + i * stride)));
        return;
    }
    copyValues(reinterpret_cast<char*>(records + field.offset), recordBytes, values, stride,
               static_cast<size_t>(usable), n, !hostIsLittleEndian());
}

// The progress lines: each particle's index in decimal, a line break and the attribute lines,
// gathered in a block that goes to the stream whole. The indices come one after another, so
// ten of them share the text before their last digit, formatted once. Texts go into the
// block in whole pieces of 16 bytes, what a piece puts past a text's end being overwritten
// by the next text: a call to copy a few dozen bytes of varying length costs more.
class ProgressLines
{
public:
    ProgressLines(std::ostream& out, const std::string& lines)
        : out(out), lines(padded(lines)), linesLength(lines.size()), block(blockBytes + piece + 2 + this->lines.size())
    {}

    // The lines of the next n particles.
    void add(size_t n)
    {
        char* at = block.data() + used;
        while (n > 0) {
            char leading[maxNumberChars + piece] = {}; // the digits before the last, none below ten
            const int64_t tens = next / 10;
            const size_t leadingLength = tens ? static_cast<size_t>(formatInteger(leading, tens) - leading) : 0;
            for (int64_t last = next % 10; last < 10 && n > 0; ++last, --n, ++next) {
                std::memcpy(at, leading, piece);
                at += leadingLength;
                *at++ = static_cast<char>('0' + last);
                *at++ = '\n';
                for (size_t from = 0; from < lines.size(); from += piece)
                    std::memcpy(at + from, lines.data() + from, piece);
                at += linesLength;
                if (static_cast<size_t>(at - block.data()) >= blockBytes) {
                    out.write(block.data(), at - block.data());
                    at = block.data();
                }
            }
        }
        used = static_cast<size_t>(at - block.data());
    }

    void flush()
    {
        out.write(block.data(), static_cast<std::streamsize>(used));
        used = 0;
    }

private:
    static const size_t piece = 16;

    static std::string padded(const std::string& text)
    {
        std::string whole = text;
        whole.resize((text.size() + piece - 1) / piece * piece, '\0');
        return whole;
    }

    static const size_t blockBytes = 1 << 16;
    std::ostream& out;
    const std::string lines; // padded to whole pieces
    const size_t linesLength;
    std::vector<char> block;
    size_t used = 0;
    int64_t next = 0; // the next particle's index
};

} // namespace

bool writeBINStream(std::ostream& output, const char* /*filename*/, const ParticlesData& particles)
{
    const int32_t particleCount = particles.numParticles();
    ByteWriter out(output);
    writeHeader(out, particleCount);
    // Which field each attribute fills (-1: none), and how much of it the attribute can give.
    const int attributeCount = particles.numAttributes();
    std::vector<ParticleAttribute> attributes(static_cast<size_t>(std::max(0, attributeCount)));
    std::vector<int> fieldOf(attributes.size(), -1);
    std::vector<int> usable(attributes.size(), 0);
    for (int a = 0; a < attributeCount; ++a) {
        particles.attributeInfo(a, attributes[a]);
        for (int f = 0; f < fieldCount; ++f)
            if (attributes[a].name == binFields[f].name) fieldOf[a] = f;
        // Never more components than the attribute stores; what it lacks keeps the default.
        if (fieldOf[a] >= 0 && componentSize(attributes[a].type) == 4)
            usable[a] = std::max(0, std::min(attributes[a].count, binFields[fieldOf[a]].count));
    }

    ParticlesData::const_iterator it = particles.setupConstIterator();
    std::vector<ParticleAccessor> accessors(attributes.begin(), attributes.end());
    for (ParticleAccessor& accessor : accessors) it.attachAccessor(accessor);
    // Every record starts from the defaults; only the id among them depends on the particle.
    unsigned char defaults[recordBytes];
    fillDefaults(defaults, 0);
    // The progress lines go to the standard output, unsupported attributes included: a
    // deliberate quirk that scripts watching the export may depend on.
    std::string names;
    for (int a = 0; a < attributeCount; ++a) {
        names += attributes[a].name;
        names += '\n';
        if (fieldOf[a] < 0) names += "Attribute found that  we don't support yet\n";
    }
    ProgressLines progress(noticeStream(), names);

    // Records of particles index, index + 1, ..., from the iterator's particle `first` on
    // when `hasValues`, else only the defaults.
    int32_t index = 0;
    const auto putRecords = [&](ParticleIndex first, size_t n, bool hasValues) {
        unsigned char* const records = reinterpret_cast<unsigned char*>(out.room(n * recordBytes));
        for (size_t i = 0; i < n; ++i) {
            std::memcpy(records + i * recordBytes, defaults, recordBytes);
            putLe32(records + i * recordBytes + 106, bitsOf(static_cast<int32_t>(index + static_cast<int32_t>(i))));
        }
        for (int a = 0; hasValues && a < attributeCount; ++a)
            if (fieldOf[a] >= 0 && usable[a] > 0)
                putField(records, binFields[fieldOf[a]], attributes[a], accessors[a], usable[a], first, n);
        out.commit(n * recordBytes);
        progress.add(n);
        index += static_cast<int32_t>(n);
    };
    forEachRun(it, [&](uint64_t run) {
        for (uint64_t done = 0; done < run && index < particleCount;) {
            const size_t n = static_cast<size_t>(
                std::min<uint64_t>({run - done, uint64_t(recordsPerChunk), uint64_t(particleCount - index)}));
            putRecords(it.current + done, n, true);
            done += n;
        }
    });
    while (index < particleCount)
        putRecords(0, static_cast<size_t>(std::min<int64_t>(particleCount - index, recordsPerChunk)), false);
    out.flush();
    progress.flush();
    return true;
}

bool writeBIN(const char* filename, const ParticlesData& particles, const bool)
{
    return writeFile(filename, particles, false, writeBINStream, unableToOpenForWriting);
}

} // namespace Sprinx
