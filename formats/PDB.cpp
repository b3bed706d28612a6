// The particle database: a little-endian header, then per attribute a channel of three fixed
// records, the zero-terminated name and every particle's raw values.
//
//   header: magic 670 | 1 (int16) | 0 (int16) | 1.0f | 0 | particle count | channel count |
//           32 zero bytes | pointer field
//   channel: 00 00 01 00 00 00 | channel record (type code, last index) | name, 0 |
//            data record (type code, bytes per particle, particle count, 1) | values
//
// The records were once the in-memory structs of 32-bit and 64-bit programs, so every
// pointer-sized field (and the padding 8-byte fields bring) is 4 or 8 bytes wide: the two
// layouts differ only there. Values are 4-byte components, floats for codes 1 and 2,
// integers for code 3.
#include "ByteIO.h"
#include "FormatStreams.h"
#include "Messages.h"
#include "Readers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

namespace Sprinx {

namespace {

const int32_t pdbMagic = 670;
const size_t chunkBytes = 1 << 16;
const unsigned char channelIo[6] = {0, 0, 1, 0, 0, 0};

// Record sizes and field offsets of one layout.
template <int bits> struct PdbLayout
{
    static const size_t pointer = bits / 8;
    static const size_t header = 56 + pointer;
    static const size_t channel = bits == 64 ? 56 : 36;
    static const size_t channelType = pointer;
    static const size_t channelLastIndex = pointer + 12;
    static const size_t data = 16 + pointer;
};

int32_t le32(const unsigned char* bytes)
{
    const uint32_t u =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    int32_t value;
    std::memcpy(&value, &u, 4);
    return value;
}

void putLe32(unsigned char* bytes, int32_t value)
{
    uint32_t u;
    std::memcpy(&u, &value, 4);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(u >> (8 * i));
}

ParticleAttributeType typeOfCode(int32_t code)
{
    switch (code) {
    case 1: return VECTOR;
    case 2: return FLOAT;
    case 3: return INT;
    default: return NONE;
    }
}

int32_t codeOfType(ParticleAttributeType type)
{
    switch (type) {
    case VECTOR: return 1;
    case FLOAT: return 2;
    case INT:
    case INDEXEDSTR: // the indices travel; their strings cannot
        return 3;
    default: return 0;
    }
}

bool openFailed(std::istream& input, const char* filename)
{
    if (input) return false;
    messageStream() << "Sprinx: Unable to open file " << filename << std::endl;
    return true;
}

bool magicMatches(const unsigned char* bytes)
{
    if (le32(bytes) == pdbMagic) return true;
    messageStream() << "Sprinx: failed to get PDB magic" << std::endl;
    return false;
}

// Reads the values of one channel, particle by particle, in blocks; drops them when the
// container refused the attribute.
bool readValues(ByteReader& in, ParticlesDataMutable& particles, const ParticleAttribute& attribute,
                uint64_t particleCount, uint64_t valueBytes)
{
    const bool keep = !isRefused(attribute);
    if (!keep || valueBytes == 0) return in.skip(particleCount * valueBytes);
    ParticlesDataMutable::iterator it = particles.setupIterator();
    ParticleAccessor accessor(attribute);
    it.attachAccessor(accessor);
    uint64_t left = particleCount;
    bool ok = true;
    forEachRun(it, accessor, [&](char* values, uint64_t run, size_t stride) {
        run = std::min(run, left);
        if (ok) ok = in.readWords(values, run, static_cast<size_t>(valueBytes), stride, !hostIsLittleEndian());
        left -= run;
    });
    return ok;
}

enum class NameRead
{
    Read,
    Cut,
    TooLong
};

// GetString with a limit, so that a file cannot make a name of gigabytes.
NameRead readChannelName(std::istream& stream, std::string& name)
{
    name.clear();
    char c;
    while (stream.get(c)) {
        if (c == 0) return NameRead::Read;
        if (name.size() >= maxNameBytes) return NameRead::TooLong;
        name.push_back(c);
    }
    return NameRead::Cut;
}

} // namespace

// Bytes up to a zero byte, which ends the string and is not part of it; error stays true when
// the stream ends first.
std::string GetString(std::istream& stream, bool& error)
{
    error = true;
    std::string text;
    char c;
    while (stream.get(c)) {
        if (c == 0) {
            error = false;
            break;
        }
        text.push_back(c);
    }
    return text;
}

template <int bits>
ParticlesDataMutable* readPDBHelper(std::istream& input, const char* filename, const bool headersOnly)
{
    typedef PdbLayout<bits> Layout;
    // The name is read from the stream itself; a fresh reader after it measures what is left.
    std::unique_ptr<ByteReader> in(new ByteReader(input, filename));

    unsigned char header[Layout::header];
    if (!in->read(header, 4)) return nullptr;
    if (!magicMatches(header)) return nullptr;
    if (!in->read(header + 4, Layout::header - 4)) return nullptr;
    const int32_t particleCount = le32(header + 16);
    const uint32_t channelCount = static_cast<uint32_t>(le32(header + 20));
    if (!in->fits(particleCount, 0, "particle count")) return nullptr;

    OwnedParticles<> particles = makeContainer(headersOnly);
    particles->addParticles(particleCount);
    if (particles->numParticles() != particleCount) return nullptr; // the container has said why
    const uint64_t n = static_cast<uint64_t>(particleCount);

    FileAttributes attributes(*particles.get());
    for (uint32_t channel = 0; channel < channelCount; ++channel) {
        unsigned char records[6 + Layout::channel];
        if (!in->read(records, sizeof records)) return nullptr;
        const int32_t code = le32(records + 6 + Layout::channelType);
        std::string name;
        const NameRead read = readChannelName(input, name);
        // A name the file cuts off gives up without a message, as it always has.
        if (read == NameRead::Cut) return nullptr;
        if (read == NameRead::TooLong) {
            in->fail("Channel name longer than " + std::to_string(maxNameBytes) + " bytes in file " + filename);
            return nullptr;
        }
        in.reset(new ByteReader(input, filename));

        unsigned char data[Layout::data];
        if (!in->read(data, sizeof data)) return nullptr;
        const int32_t bytesPerParticle = le32(data + 4);
        if (bytesPerParticle < 0) {
            in->fail("Negative bytes per particle " + std::to_string(bytesPerParticle) + " of channel '" + name +
                     "' in file " + filename);
            return nullptr;
        }
        if (!in->fits(particleCount, static_cast<uint64_t>(bytesPerParticle), "particle count")) return nullptr;
        const uint64_t valueBytes = static_cast<uint64_t>(bytesPerParticle);

        const ParticleAttributeType type = typeOfCode(code);
        if (type == NONE) {
            if (!in->skip(n * valueBytes)) return nullptr;
            messageStream() << "Sprinx: Attribute '" << name << "' cannot map type" << std::endl;
            continue;
        }
        if (bytesPerParticle % 4 != 0) {
            in->fail("Bytes per particle " + std::to_string(bytesPerParticle) + " of channel '" + name +
                     "' are no whole number of components in file " + filename);
            return nullptr;
        }
        const ParticleAttribute attribute = attributes.add(name.c_str(), type, bytesPerParticle / 4);
        if (headersOnly) {
            if (!in->skip(n * valueBytes)) return nullptr;
            continue;
        }
        if (!readValues(*in, *particles.get(), attribute, n, valueBytes)) return nullptr;
    }
    if (!headersOnly && !in->finish()) return nullptr;
    return particles.release();
}

namespace {

// True when the file holds the 64-bit layout; false, after a message, when it is no pdb file
// (`known` false) or it cannot be told. Reads up to 70 bytes.
bool isWide(std::istream& input, const char* filename, bool& known)
{
    known = false;
    ByteReader in(input, filename);
    unsigned char start[70] = {};
    if (!in.read(start, 4)) return false;
    if (!magicMatches(start)) return false;
    input.read(reinterpret_cast<char*>(start + 4), 66);
    const std::streamsize got = 4 + input.gcount();
    known = true;
    // Offsets 64 to 69 hold a 64-bit file's first 00 00 01 00 00 00, but in a 32-bit file the
    // end of that block and the start of the channel record's pointer field. A pointer with
    // a high last byte or low half above 1 can only be the 32-bit layout; so can a low half
    // of 0, which every 32-bit file with null pointers has and no 64-bit file has. A file too
    // short to tell holds no channel in either layout.
    const unsigned middle = start[66] | unsigned(start[67]) << 8;
    return got == 70 && start[69] <= 5 && middle == 1;
}

} // namespace

ParticlesDataMutable* readPDB32Stream(std::istream& in, const char* filename, const bool headersOnly)
{
    return readPDBHelper<32>(in, filename, headersOnly);
}

ParticlesDataMutable* readPDB64Stream(std::istream& in, const char* filename, const bool headersOnly)
{
    return readPDBHelper<64>(in, filename, headersOnly);
}

ParticlesDataMutable* rereadPDB(std::istream& first, const char* filename, const bool headersOnly, const Reopen& reopen)
{
    const std::streampos start = reopen ? std::streampos(0) : first.tellg();
    bool known;
    const bool wide = isWide(first, filename, known);
    if (!known) return nullptr;
    std::unique_ptr<std::istream> again;
    std::istream* in = secondPass(first, start, reopen, again);
    if (!in) return nullptr; // reported
    return wide ? readPDBHelper<64>(*in, filename, headersOnly) : readPDBHelper<32>(*in, filename, headersOnly);
}

ParticlesDataMutable* readPDBStream(std::istream& in, const char* filename, const bool headersOnly)
{
    return rereadPDB(in, filename, headersOnly, Reopen());
}

ParticlesDataMutable* readPDB32(const char* filename, const bool headersOnly)
{
    return readFile(filename, headersOnly, readPDB32Stream, unableToOpen);
}

ParticlesDataMutable* readPDB64(const char* filename, const bool headersOnly)
{
    return readFile(filename, headersOnly, readPDB64Stream, unableToOpen);
}

ParticlesDataMutable* readPDB(const char* filename, const bool headersOnly)
{
    // The data are read through a new stream: a decompressing one cannot be repositioned.
    std::unique_ptr<std::istream> input = openInput(filename);
    if (openFailed(*input, filename)) return nullptr;
    return rereadPDB(*input, filename, headersOnly, [filename]() {
        std::unique_ptr<std::istream> again = openInput(filename);
        if (openFailed(*again, filename)) again.reset();
        return again;
    });
}

template <int bits> bool writePDBHelper(std::ostream& output, const ParticlesData& particles)
{
    typedef PdbLayout<bits> Layout;
    {
        ByteWriter out(output);
        const int32_t particleCount = particles.numParticles();
        const int attributeCount = particles.numAttributes();

        unsigned char header[Layout::header] = {};
        putLe32(header, pdbMagic);
        header[4] = 1;
        const float one = 1.0f;
        uint32_t oneBits;
        std::memcpy(&oneBits, &one, 4);
        putLe32(header + 8, static_cast<int32_t>(oneBits));
        putLe32(header + 16, particleCount);
        putLe32(header + 20, attributeCount);
        out.write(header, sizeof header);

        std::vector<char> chunk;
        for (int index = 0; index < attributeCount; ++index) {
            ParticleAttribute attribute;
            particles.attributeInfo(index, attribute);
            const int32_t code = codeOfType(attribute.type);
            // A type without storage (NONE) still fills the block its record declares, with zeros;
            // one too wide for the record's field declares none.
            const bool stored = componentSize(attribute.type) == 4;
            int count = std::max(0, attribute.count);
            if (!stored && count > INT32_MAX / 4) count = 0;
            const size_t valueBytes = static_cast<size_t>(count) * 4;

            unsigned char records[6 + Layout::channel] = {};
            std::memcpy(records, channelIo, 6);
            putLe32(records + 6 + Layout::channelType, code);
            putLe32(records + 6 + Layout::channelLastIndex, particleCount - 1);
            out.write(records, sizeof records);
            out.write(attribute.name.c_str(), attribute.name.size() + 1);
            unsigned char data[Layout::data] = {};
            putLe32(data, code);
            putLe32(data + 4, static_cast<int32_t>(valueBytes));
            putLe32(data + 8, particleCount);
            putLe32(data + 12, 1);
            out.write(data, sizeof data);

            if (valueBytes == 0) continue;
            ParticlesData::const_iterator it = particles.setupConstIterator();
            ParticleAccessor accessor(attribute);
            it.attachAccessor(accessor);
            forEachRun(it, accessor, [&](const char* values, uint64_t run, size_t stride) {
                if (stored && values) {
                    out.writeWords(values, run, valueBytes, stride, !hostIsLittleEndian());
                    return;
                }
                if (chunk.size() < chunkBytes) chunk.assign(chunkBytes, 0);
                for (uint64_t left = run * valueBytes; left > 0;) {
                    const size_t step = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
                    out.write(chunk.data(), step);
                    left -= step;
                }
            });
        }
    }
    return true;
}

bool writePDB32Stream(std::ostream& out, const char*, const ParticlesData& particles)
{
    return writePDBHelper<32>(out, particles);
}

bool writePDB64Stream(std::ostream& out, const char*, const ParticlesData& particles)
{
    return writePDBHelper<64>(out, particles);
}

bool writePDBStream(std::ostream& out, const char* filename, const ParticlesData& particles)
{
    return writePDB32Stream(out, filename, particles);
}

bool writePDB(const char* filename, const ParticlesData& particles, const bool compressed)
{
    return writeFile(filename, particles, compressed, writePDB32Stream, unableToOpenForWriting);
}

bool writePDB32(const char* filename, const ParticlesData& particles, const bool compressed)
{
    return writeFile(filename, particles, compressed, writePDB32Stream, unableToOpenForWriting);
}

bool writePDB64(const char* filename, const ParticlesData& particles, const bool compressed)
{
    return writeFile(filename, particles, compressed, writePDB64Stream, unableToOpenForWriting);
}

} // namespace Sprinx
