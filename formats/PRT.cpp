// Krakatoa particle files: a little-endian header, one record per channel, then a zlib stream
// holding one record per particle with the channels' values side by side.
//
//   magic (8) | header length | signature (32) | version | particle count (int64)     56 bytes
//   reserved | channel count | channel record length                                  int32 each
//   per channel: name (32, zero-padded) | type code | arity | offset                  44 bytes
//   zlib body: per particle, per channel in offset order, arity values of the channel's type
//
// Both sides use plain file streams: the body is compressed already, so the file never is.
#include "ByteIO.h"
#include "FloatBits.h"
#include "FormatStreams.h"
#include "Messages.h"
#include "Readers.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <iostream>
#include <numeric>
#include <vector>

namespace Sprinx {

namespace {

const unsigned char magic[8] = {0xC0, 0x50, 0x52, 0x54, 0x0D, 0x0A, 0x1A, 0x0A};
const char signature[32] = "Extensible Particle Format";
const size_t headerBytes = 56;
const size_t channelBytes = 44;
const size_t nameBytes = 32;
const size_t chunkBytes = 4096;
// Decoded values are gathered this many bytes at a time.
const size_t blockBytes = 1 << 16;
// No deflate stream expands by more than this factor.
const uint64_t maxDeflateRatio = 1032;

// The float bits of every half-precision pattern; signalling NaNs come out quiet.
const std::vector<uint32_t>& half2float()
{
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> bits(65536);
        for (uint32_t h = 0; h < 65536; ++h) {
            const uint32_t sign = (h & 0x8000) << 16;
            const uint32_t exponent = (h >> 10) & 0x1F;
            uint32_t mantissa = h & 0x3FF;
            if (exponent == 31) {
                bits[h] = sign | 0x7F800000u | (mantissa ? (mantissa << 13) | 0x400000u : 0);
            } else if (exponent == 0) {
                if (mantissa == 0) {
                    bits[h] = sign;
                    continue;
                }
                int e = 113; // 2^-14 as a float exponent, lowered while the mantissa is normalised
                while (!(mantissa & 0x400)) {
                    mantissa <<= 1;
                    --e;
                }
                bits[h] = sign | (uint32_t(e) << 23) | ((mantissa & 0x3FF) << 13);
            } else {
                bits[h] = sign | ((exponent + 112) << 23) | (mantissa << 13);
            }
        }
        return bits;
    }();
    return table;
}

// Width in the body of each type code, and whether it is a float type.
const int typeWidths[11] = {2, 4, 8, 2, 4, 8, 2, 4, 8, 1, 1};
bool isFloatCode(uint32_t code) { return code >= 3 && code <= 5; }

template <class T> T loadLE(const unsigned char* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    if (!hostIsLittleEndian()) value = byteSwapped(value);
    return value;
}

// The stored 32 bits of one body value.
uint32_t convert(uint32_t code, const unsigned char* bytes)
{
    switch (code) {
    case 0: return static_cast<uint32_t>(static_cast<int32_t>(loadLE<int16_t>(bytes)));
    case 3: return half2float()[loadLE<uint16_t>(bytes)];
    case 5: return narrowDoubleBits(loadLE<uint64_t>(bytes));
    case 6: return loadLE<uint16_t>(bytes);
    case 9: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[0])));
    case 10: return bytes[0];
    case 2:
    case 8: return static_cast<uint32_t>(loadLE<uint64_t>(bytes));
    default: return loadLE<uint32_t>(bytes); // 1, 4, 7: the 32 bits as they are
    }
}

struct Channel
{
    uint32_t code;
    int32_t arity;
    ParticleAttribute attribute;
    bool keep;
};

// The decompressing side of the body: the file, the inflate stream and the input chunk.
struct Inflater
{
    std::istream& in;
    const std::string& filename;
    z_stream stream;
    unsigned char chunk[chunkBytes];
};

// Fills exactly n bytes at dest from the decompressed body.
bool read_buffer(Inflater& body, void* dest, size_t n)
{
    z_stream& stream = body.stream;
    stream.next_out = static_cast<Bytef*>(dest);
    stream.avail_out = static_cast<uInt>(n);
    while (stream.avail_out > 0) {
        if (stream.avail_in == 0 && !body.in.eof()) {
            body.in.read(reinterpret_cast<char*>(body.chunk), chunkBytes);
            if (body.in.bad()) {
                messageStream() << "read error " << std::endl; // unprefixed like the zlib messages: deliberate
                return false;
            }
            stream.next_in = body.chunk;
            stream.avail_in = static_cast<uInt>(body.in.gcount());
        }
        const int result = inflate(&stream, Z_BLOCK);
        if (result == Z_BUF_ERROR && stream.avail_in == 0 && body.in.eof()) {
            // Nothing left to give the stream: the file was cut short.
            messageStream() << "Sprinx: Unexpected end of file " << body.filename << std::endl;
            return false;
        }
        if (result != Z_OK && result != Z_STREAM_END) {
            messageStream() << "Zlib error " << (stream.msg ? stream.msg : "") << std::endl; // zlib's words, unprefixed
            return false;
        }
        if (result == Z_STREAM_END && stream.avail_out > 0) {
            messageStream() << "Sprinx: Particle data of file " << body.filename << " ends before its last particle"
                            << std::endl;
            return false;
        }
    }
    return true;
}

// Runs the stream past the values to its end, so that a cut or damaged trailer fails like damaged
// values do; records beyond the count are passed over.
bool finishBody(Inflater& body)
{
    z_stream& stream = body.stream;
    unsigned char scratch[chunkBytes];
    for (;;) {
        if (stream.avail_in == 0 && !body.in.eof()) {
            body.in.read(reinterpret_cast<char*>(body.chunk), chunkBytes);
            if (body.in.bad()) {
                messageStream() << "read error " << std::endl;
                return false;
            }
            stream.next_in = body.chunk;
            stream.avail_in = static_cast<uInt>(body.in.gcount());
        }
        stream.next_out = scratch;
        stream.avail_out = chunkBytes;
        const int result = inflate(&stream, Z_BLOCK);
        if (result == Z_STREAM_END) return true;
        if (result == Z_BUF_ERROR && stream.avail_in == 0 && body.in.eof()) {
            messageStream() << "Sprinx: Unexpected end of file " << body.filename << std::endl;
            return false;
        }
        if (result != Z_OK) {
            messageStream() << "Zlib error " << (stream.msg ? stream.msg : "") << std::endl; // zlib's words, unprefixed
            return false;
        }
    }
}

// Decodes the body into the container, adding the particles as their records arrive.
bool readBody(Inflater& body, ParticlesDataMutable& particles, const std::vector<Channel>& channels,
              int32_t particleCount, uint64_t recordBytes)
{
    if (recordBytes == 0 || particleCount == 0) { // no values: the body is not looked at
        particles.addParticles(particleCount);
        return particles.numParticles() == particleCount;
    }
    std::vector<unsigned char> block(blockBytes);
    size_t at = 0, held = 0;
    uint64_t bodyLeft = static_cast<uint64_t>(particleCount) * recordBytes;
    const int32_t batch = static_cast<int32_t>(std::max<uint64_t>(1, blockBytes * 16 / recordBytes)); // ~1 MiB

    // Each batch doubles the particles so far, so the container grows in few steps, and never to
    // more than twice what the body has delivered.
    int32_t count = 0;
    for (int64_t first = 0; first < particleCount; first += count) {
        count = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(batch, first), particleCount - first));
        particles.addParticles(count);
        if (particles.numParticles() != first + count) return false; // the container has said why
        for (int32_t p = static_cast<int32_t>(first); p < first + count; ++p) {
            for (const Channel& channel : channels) {
                const size_t width = static_cast<size_t>(typeWidths[channel.code]);
                unsigned char* values =
                    channel.keep ? static_cast<unsigned char*>(particles.dataInternal(channel.attribute, p)) : nullptr;
                int32_t left = channel.arity;
                while (left > 0) {
                    if (held - at < width) {
                        const size_t kept = held - at;
                        std::memmove(block.data(), block.data() + at, kept);
                        const size_t step = static_cast<size_t>(std::min<uint64_t>(blockBytes - kept, bodyLeft));
                        if (!read_buffer(body, block.data() + kept, step)) return false;
                        bodyLeft -= step;
                        at = 0;
                        held = kept + step;
                    }
                    const size_t run = std::min<size_t>(static_cast<size_t>(left), (held - at) / width);
                    if (values) {
                        for (size_t i = 0; i < run; ++i) {
                            const uint32_t bits = convert(channel.code, block.data() + at + i * width);
                            std::memcpy(values, &bits, 4);
                            values += 4;
                        }
                    }
                    at += run * width;
                    left -= static_cast<int32_t>(run);
                }
            }
        }
    }
    return finishBody(body);
}

// The deflating side: the file, the deflate stream and the output chunk.
struct Deflater
{
    std::ostream& out;
    z_stream stream;
    unsigned char chunk[chunkBytes];
};

// Compresses n bytes from source, or with finish ends the stream, writing all output to the file.
bool write_buffer(Deflater& body, const void* source, size_t n, bool finish)
{
    z_stream& stream = body.stream;
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    stream.avail_in = static_cast<uInt>(n);
    for (;;) {
        if (!finish && stream.avail_in == 0) return true;
        stream.next_out = body.chunk;
        stream.avail_out = chunkBytes;
        const int result = deflate(&stream, finish ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR || result == Z_BUF_ERROR) {
            messageStream() << "Zlib error " << (stream.msg ? stream.msg : "") << std::endl; // zlib's words, unprefixed
            return false;
        }
        body.out.write(reinterpret_cast<const char*>(body.chunk),
                       static_cast<std::streamsize>(chunkBytes - stream.avail_out));
        if (body.out.fail()) return false; // reported when the file is finished
        if (result == Z_STREAM_END) return true;
    }
}

void putLE32(unsigned char* at, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

void putLE64(unsigned char* at, int64_t value)
{
    const uint64_t bits = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

int32_t getLE32(const unsigned char* at) { return static_cast<int32_t>(loadLE<uint32_t>(at)); }

} // namespace

namespace {

// A channel record as the file declares it.
struct Declared
{
    std::string name;
    uint32_t code;
    int32_t arity;
    int32_t offset;
    uint64_t bytes() const { return static_cast<uint64_t>(arity) * static_cast<uint64_t>(typeWidths[code]); }
};
// The channel records; `recordBytes` sums the bytes of a particle's values. Unknown codes are
// passed over for headers only.
bool readChannels(ByteReader& in, int32_t channelCount, bool headersOnly, const char* filename,
                  std::vector<Declared>& declared, uint64_t& recordBytes)
{
    for (int32_t c = 0; c < channelCount; ++c) {
        unsigned char record[channelBytes];
        if (!in.read(record, channelBytes)) return false;
        const uint32_t code = static_cast<uint32_t>(getLE32(record + 32));
        const int32_t arity = getLE32(record + 36);
        const char* name = reinterpret_cast<const char*>(record);
        Declared channel{std::string(name, std::find(name, name + nameBytes, '\0')), code, arity, getLE32(record + 40)};
        // A code past the table has no known width, so no value of the record could be placed.
        if (code > 10) {
            if (headersOnly) continue; // the known channels are still listed
            in.fail("Unknown type code " + std::to_string(static_cast<int32_t>(code)) + " of channel '" + channel.name +
                    "' in file " + filename);
            return false;
        }
        if (arity < 0) {
            in.fail("Negative arity " + std::to_string(arity) + " of channel '" + channel.name + "' in file " +
                    filename);
            return false;
        }
        recordBytes += channel.bytes();
        declared.push_back(channel);
    }

    return true;
}

// The channels in the order of their offsets, in which the values of a record are taken: it
// need not be the order of their records. For a full read the offsets must leave neither gap
// nor overlap; false, reported, when they do.
bool offsetOrder(ByteReader& in, const std::vector<Declared>& declared, bool headersOnly, const char* filename,
                 std::vector<size_t>& order)
{
    order.resize(declared.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&declared](size_t a, size_t b) {
        return std::make_pair(declared[a].offset, declared[a].bytes()) <
               std::make_pair(declared[b].offset, declared[b].bytes());
    });
    if (!headersOnly) {
        uint64_t end = 0;
        for (size_t i : order) {
            if (declared[i].offset < 0 || static_cast<uint64_t>(declared[i].offset) != end) {
                in.fail("Offset " + std::to_string(declared[i].offset) + " of channel '" + declared[i].name +
                        "' in file " + filename + " is not " + std::to_string(end) +
                        ", where the channels before it end");
                return false;
            }
            end += declared[i].bytes();
        }
    }

    return true;
}

// The compressed body into the container.
bool inflateBody(std::istream& input, ByteReader& in, ParticlesDataMutable& particles,
                 const std::vector<Channel>& byOffset, int32_t particleCount, uint64_t recordBytes)
{
    Inflater body{input, in.name(), z_stream(), {}};
    std::memset(&body.stream, 0, sizeof(body.stream));
    if (inflateInit(&body.stream) != Z_OK) {
        messageStream() << "Zlib inflateInit error" << std::endl;
        return false;
    }
    const bool read = readBody(body, particles, byOffset, particleCount, recordBytes);
    if (inflateEnd(&body.stream) != Z_OK && read) { // a failed read has said why already
        messageStream() << "Zlib inflateEnd error" << std::endl;
        return false;
    }
    return read;
}

} // namespace

ParticlesDataMutable* readPRTStream(std::istream& input, const char* filename, const bool headersOnly)
{
    OwnedParticles<> particles = makeContainer(headersOnly);
    ByteReader in(input, filename);

    unsigned char header[headerBytes + 12];
    if (!in.read(header, 8)) return nullptr;
    if (std::memcmp(header, magic, 8) != 0) {
        messageStream() << "Sprinx: failed to get PRT magic" << std::endl;
        return nullptr;
    }
    if (!in.read(header + 8, sizeof(header) - 8)) return nullptr;
    const int64_t declaredCount = loadLE<int64_t>(header + 48);
    const int32_t channelCount = getLE32(header + 60);
    // Only the sign here: the body is compressed, so what it can hold is bounded below.
    if (declaredCount < 0 && !in.fits(declaredCount, 0, "particle count")) return nullptr;
    // No container holds more than INT_MAX particles.
    if (declaredCount > INT_MAX) {
        in.fail("particle count " + std::to_string(declaredCount) + " is more than file " + filename + " can hold");
        return nullptr;
    }
    const int32_t particleCount = static_cast<int32_t>(declaredCount);
    if (channelCount > 0 && !in.fits(channelCount, channelBytes, "channel count")) return nullptr;

    std::vector<Declared> declared;
    uint64_t recordBytes = 0;
    if (!readChannels(in, channelCount, headersOnly, filename, declared, recordBytes)) return nullptr;

    // The body can only hold what its compressed bytes can expand to; particles of no bytes
    // count one byte each, so that a small file never yields billions of them.
    const uint64_t bodyBytes = maxBytesLeft(input);
    if (bodyBytes < UINT64_MAX / maxDeflateRatio - 1 &&
        static_cast<uint64_t>(particleCount) > (bodyBytes + 1) * maxDeflateRatio / std::max<uint64_t>(recordBytes, 1)) {
        in.fail("particle count " + std::to_string(particleCount) + " is more than file " + filename + " can hold");
        return nullptr;
    }

    std::vector<size_t> order;
    if (!offsetOrder(in, declared, headersOnly, filename, order)) return nullptr;

    if (headersOnly) particles->addParticles(particleCount);
    FileAttributes attributes(*particles.get());
    std::vector<Channel> channels;
    for (const Declared& d : declared) {
        ParticleAttributeType type = INT;
        int count = d.arity;
        if (isFloatCode(d.code)) type = d.arity == 3 ? VECTOR : FLOAT;
        const ParticleAttribute attribute = attributes.add(d.name.c_str(), type, count);
        channels.push_back(Channel{d.code, d.arity, attribute, !isRefused(attribute)});
    }
    if (headersOnly) return particles.release();
    std::vector<Channel> byOffset;
    for (size_t i : order) byOffset.push_back(channels[i]);

    if (!inflateBody(input, in, *particles, byOffset, particleCount, recordBytes)) return nullptr;
    return particles.release();
}

ParticlesDataMutable* readPRT(const char* filename, const bool headersOnly)
{
    return readFile(filename, headersOnly, readPRTStream, unableToOpen, Opening::Plain);
}

bool writePRTStream(std::ostream& output, const char* /*filename*/, const ParticlesData& particles)
{
    const int particleCount = particles.numParticles();
    if (particleCount == 0) return true; // nothing to write

    std::vector<ParticleAttribute> written;
    std::vector<unsigned char> records;
    int32_t offset = 0;
    for (int index = 0; index < particles.numAttributes(); ++index) {
        ParticleAttribute attribute;
        particles.attributeInfo(index, attribute);
        if (attribute.type != FLOAT && attribute.type != VECTOR && attribute.type != INT) continue;
        if (attribute.count <= 0) continue;
        unsigned char record[channelBytes] = {};
        // A longer name is cut so that a zero byte always ends it inside its field.
        std::memcpy(record, attribute.name.data(), std::min(attribute.name.size(), nameBytes - 1));
        putLE32(record + 32, attribute.type == INT ? 1 : 4);
        putLE32(record + 36, attribute.count);
        putLE32(record + 40, offset);
        offset += 4 * attribute.count;
        records.insert(records.end(), record, record + channelBytes);
        written.push_back(attribute);
    }

    unsigned char header[headerBytes + 12] = {};
    std::memcpy(header, magic, 8);
    putLE32(header + 8, static_cast<int32_t>(headerBytes));
    std::memcpy(header + 12, signature, 32);
    putLE32(header + 44, 1);
    putLE64(header + 48, particleCount);
    putLE32(header + 56, 4);
    putLE32(header + 60, static_cast<int32_t>(written.size()));
    putLE32(header + 64, static_cast<int32_t>(channelBytes));
    output.write(reinterpret_cast<const char*>(header), sizeof(header));
    output.write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size()));

    std::unique_ptr<Deflater> body(new Deflater{output, z_stream(), {}});
    std::memset(&body->stream, 0, sizeof(body->stream));
    if (deflateInit(&body->stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
        messageStream() << "Zlib deflateInit error" << std::endl;
        return false;
    }
    // Particle records are gathered into a block and handed to the stream a block at a time.
    std::vector<unsigned char> block;
    block.reserve(blockBytes + static_cast<size_t>(offset));
    bool ok = true;
    for (int p = 0; p < particleCount && ok; ++p) {
        for (const ParticleAttribute& attribute : written) {
            const unsigned char* value = static_cast<const unsigned char*>(particles.dataInternal(attribute, p));
            if (value)
                block.insert(block.end(), value, value + 4 * attribute.count);
            else
                block.insert(block.end(), 4 * static_cast<size_t>(attribute.count), 0); // keeps the records whole
        }
        if (block.size() >= blockBytes || p + 1 == particleCount) {
            littleEndianBlock(block.data(), 4, block.size() / 4);
            ok = write_buffer(*body, block.data(), block.size(), false);
            block.clear();
        }
    }
    ok = ok && write_buffer(*body, nullptr, 0, true);
    if (deflateEnd(&body->stream) != Z_OK && ok) {
        messageStream() << "Zlib deflateEnd error" << std::endl;
        ok = false;
    }
    return ok;
}

bool writePRT(const char* filename, const ParticlesData& particles, const bool)
{
    if (particles.numParticles() == 0) return true; // nothing to write, and no file
    // Never compressed: the body is compressed already.
    return writeFile(filename, particles, false, writePRTStream, unableToOpenForWriting);
}

} // namespace Sprinx
