// Damaged and hostile inputs for the readers: gzip data made here, so that its bytes can be
// damaged at will; the ways a compressed file can end badly; and compressed runs of one byte
// that expand about a thousandfold.
#ifndef SPRINX_HOSTILE_H
#define SPRINX_HOSTILE_H

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hostile {

inline void putLE32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

inline void putBE32(std::string& out, uint32_t value)
{
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i)));
}

inline void putLE64(std::string& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// The start of an mc file: its header chunk, then a channel group of groupSize bytes ("MYCH"
// and the channels that follow).
inline std::string mcStart(uint32_t groupSize)
{
    std::string out = "FOR4";
    putBE32(out, 40);
    out += "CACHVRSN";
    putBE32(out, 4);
    out += std::string("0.1\0", 4) + "STIM";
    putBE32(out, 4);
    putBE32(out, 250);
    out += "ETIM";
    putBE32(out, 4);
    putBE32(out, 250);
    out += "FOR4";
    putBE32(out, groupSize);
    return out + "MYCH";
}

// Raw deflate data of `data`, ended by `flush`: Z_FINISH ends the stream, Z_FULL_FLUSH leaves it
// open on a byte boundary with nothing referring back past it, so such pieces can be joined.
inline std::string deflateRaw(const std::string& data, int flush)
{
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out;
    std::vector<unsigned char> chunk(1 << 16);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int result;
    do {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        result = deflate(&stream, flush);
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - stream.avail_out);
    } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    deflateEnd(&stream);
    return out;
}

inline const std::string& gzipHeader()
{
    static const std::string header("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    return header;
}

// A whole gzip file holding data.
inline std::string gzipped(const std::string& data)
{
    std::string out = gzipHeader() + deflateRaw(data, Z_FINISH);
    putLE32(out, static_cast<uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()))));
    putLE32(out, static_cast<uint32_t>(data.size()));
    return out;
}

// A valid gzip file whose data is `prefix` and then `repeats` x 16 MiB of `unit` over and over:
// about 16 KB of file per 16 MiB of data.
inline std::string gzipBomb(const std::string& prefix, const std::string& unit, int repeats)
{
    struct Run
    {
        std::string deflated;
        uint32_t crc;
    };
    static std::vector<std::pair<std::string, Run>> runs;
    const size_t run = size_t(16) << 20;
    const Run* found = nullptr;
    for (const auto& known : runs)
        if (known.first == unit) found = &known.second;
    if (!found) {
        std::string bytes;
        bytes.reserve(run);
        while (bytes.size() < run) bytes += unit;
        bytes.resize(run);
        const uint32_t crc =
            static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(run)));
        runs.push_back({unit, Run{deflateRaw(bytes, Z_FULL_FLUSH), crc}});
        found = &runs.back().second;
    }
    std::string out = gzipHeader() + deflateRaw(prefix, Z_FULL_FLUSH);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(prefix.data()), static_cast<uInt>(prefix.size()));
    for (int i = 0; i < repeats; ++i) {
        out += found->deflated;
        crc = crc32_combine(crc, found->crc, static_cast<z_off_t>(run));
    }
    out += std::string("\x03\x00", 2); // an empty final block
    putLE32(out, static_cast<uint32_t>(crc));
    putLE32(out, static_cast<uint32_t>(prefix.size() + run * static_cast<uint64_t>(repeats)));
    return out;
}

inline std::string gzipBomb(const std::string& prefix, char filler, int repeats)
{
    return gzipBomb(prefix, std::string(1, filler), repeats);
}

struct Damaged
{
    const char* how;
    std::string bytes;
};

// The ways a gzip file can end badly, each made from a valid one.
inline std::vector<Damaged> damagedEnds(const std::string& gz)
{
    const size_t n = gz.size();
    std::vector<Damaged> copies;
    copies.push_back({"wrong CRC-32", gz});
    copies.back().bytes[n - 8] ^= 0x01;
    copies.push_back({"wrong size", gz});
    copies.back().bytes[n - 4] ^= 0x01;
    copies.push_back({"missing trailer", gz.substr(0, n - 8)});
    copies.push_back({"last byte cut", gz.substr(0, n - 1)});
    copies.push_back({"last five bytes cut", gz.substr(0, n - 5)});
    copies.push_back({"cut inside the compressed data", gz.substr(0, n - 10)});
    return copies;
}

} // namespace hostile

#endif
