// Maya's binary particle cache: a big-endian header, then one record per attribute holding
// every particle's values as big-endian doubles (one or three per particle).
//
//   "PDC " | version | byte order | spare | spare | particle count | attribute count   (int32 BE)
//   per attribute: name length | name | type code (3: one double, 5: three) | values
//
// Integer attributes travel as the float that has their bits, widened to a double; the nodes
// read those four bytes back as an integer, so the widening must be exact bit for bit.
#include "ByteIO.h"
#include "FloatBits.h"
#include "FormatStreams.h"
#include "Messages.h"
#include "Readers.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Sprinx {

namespace {

const char pdcMagic[4] = {'P', 'D', 'C', ' '};
const int32_t pdcMagicNumber = 541279312; // "PDC " as a little-endian int32
const size_t valuesPerChunk = 8192;       // 64 KiB of doubles

struct PdcHeader
{
    int32_t version = 1;
    int32_t byteOrder = 1;
    int32_t particles = 0;
    int32_t attributes = 0;

    // After the magic; version, byte order and the spare words are not checked.
    bool read(ByteReader& in)
    {
        int32_t spare[2];
        return in.readBE(version) && in.readBE(byteOrder) && in.readBE(spare[0]) && in.readBE(spare[1]) &&
               in.readBE(particles) && in.readBE(attributes);
    }
    void write(ByteWriter& out) const
    {
        out.write(pdcMagic, 4);
        out.writeBE(version);
        out.writeBE(byteOrder);
        out.writeBE(int32_t(0));
        out.writeBE(int32_t(0));
        out.writeBE(particles);
        out.writeBE(attributes);
    }
};

struct PdcType
{
    int32_t code;
    ParticleAttributeType type;
    int count;
};
const PdcType pdcTypes[] = {{3, FLOAT, 1}, {5, VECTOR, 3}};

const PdcType* typeOfCode(int32_t code)
{
    for (const PdcType& type : pdcTypes)
        if (type.code == code) return &type;
    return nullptr;
}

bool readName(ByteReader& in, std::string& name)
{
    int32_t length;
    return in.readBE(length) && in.readString(name, length, "attribute name length");
}

// Reads count values per particle into the attribute, or drops them when there is none
// (a refused duplicate). Doubles are narrowed to floats on their bits.
bool readValues(ByteReader& in, ParticlesDataMutable& particles, const ParticleAttribute& attribute,
                int64_t particleCount, int count, bool keep)
{
    uint64_t left = static_cast<uint64_t>(particleCount) * static_cast<uint64_t>(count);
    std::vector<uint64_t> chunk(static_cast<size_t>(std::min<uint64_t>(left, valuesPerChunk)));
    ParticlesDataMutable::iterator it;
    ParticleAccessor accessor(attribute);
    if (keep) {
        it = particles.setupIterator();
        it.attachAccessor(accessor);
    }
    int component = 0;
    while (left > 0) {
        const size_t step = static_cast<size_t>(std::min<uint64_t>(left, valuesPerChunk));
        if (!in.read(chunk.data(), step * 8)) return false;
        left -= step;
        if (!keep) continue;
        bigEndianBlock(chunk.data(), 8, step);
        for (size_t i = 0; i < step; ++i) {
            const uint32_t bits = narrowDoubleBits(chunk[i]);
            std::memcpy(accessor.valuesAt<char>(it) + component * 4, &bits, 4);
            if (++component == count) {
                component = 0;
                ++it;
            }
        }
    }
    return true;
}

// One float's bits widened to a double's, swapped when `swap` is set.
inline void widenOne(char* to, const char* from, bool swap)
{
    uint32_t bits;
    std::memcpy(&bits, from, 4);
    uint64_t wide = widenFloatBits(bits);
    if (swap) wide = __builtin_bswap64(wide);
    std::memcpy(to, &wide, 8);
}

#ifdef __SSE2__
// Reverses the bytes of both 64-bit lanes.
inline __m128i swapDoubles(__m128i v)
{
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
}

// Two floats' widening of any class, from their magnitudes (integers in the low two lanes), the
// exponent masks of those lanes and their signs (in the high words of the 64-bit lanes). Only
// exact steps: integer arithmetic, the conversion of a 23-bit integer to a double, and its product
// with a power of two that stays a normal double, so no rounding or flushing mode can change it.
inline __m128i widenAny(__m128i magnitude, __m128i lowExponent, __m128i topExponent, __m128i sign)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i rebias = _mm_set1_epi64x(static_cast<long long>(uint64_t(1023 - 127) << 52));
    const __m128i wide = _mm_unpacklo_epi32(magnitude, zero);
    // Infinities and NaNs take the double's all-ones exponent: twice the rebias.
    const __m128i bias = _mm_add_epi64(rebias, _mm_and_si128(_mm_unpacklo_epi32(topExponent, topExponent), rebias));
    const __m128i normal = _mm_add_epi64(_mm_slli_epi64(wide, 29), bias);
    // A denormal's (or zero's) magnitude counts units of 2^-149.
    const __m128i denormal = _mm_castpd_si128(_mm_mul_pd(_mm_cvtepi32_pd(magnitude), _mm_set1_pd(0x1p-149)));
    const __m128i low = _mm_unpacklo_epi32(lowExponent, lowExponent);
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(low, denormal), _mm_andnot_si128(low, normal)), sign);
}
#endif

// Widens n floats' bits to doubles' (8 bytes each at `to`), swapped when `swap` is set.
void widenBlock(char* to, const char* from, size_t n, bool swap)
{
    size_t i = 0;
#ifdef __SSE2__
    // Four at a time. Normal numbers widen exactly in hardware whatever the flushing modes; zeros,
    // denormals, infinities and NaNs (whose signalling bit the hardware would set) take integer steps.
    const __m128i zero = _mm_setzero_si128();
    const __m128i magnitudeBits = _mm_set1_epi32(0x7FFFFFFF);
    const __m128i topExponent = _mm_set1_epi32(0xFF);
    for (; i + 4 <= n; i += 4) {
        const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * 4));
        const __m128i magnitude = _mm_and_si128(bits, magnitudeBits);
        const __m128i exponent = _mm_srli_epi32(magnitude, 23);
        const __m128i low = _mm_cmpeq_epi32(exponent, zero);
        const __m128i top = _mm_cmpeq_epi32(exponent, topExponent);
        __m128i halves[2];
        if (_mm_movemask_epi8(_mm_or_si128(low, top)) == 0) {
            const __m128 floats = _mm_castsi128_ps(bits);
            halves[0] = _mm_castpd_si128(_mm_cvtps_pd(floats));
            halves[1] = _mm_castpd_si128(_mm_cvtps_pd(_mm_movehl_ps(floats, floats)));
        } else {
            const __m128i sign = _mm_andnot_si128(magnitudeBits, bits);
            halves[0] = widenAny(magnitude, low, top, _mm_unpacklo_epi32(zero, sign));
            halves[1] = widenAny(_mm_unpackhi_epi64(magnitude, magnitude), _mm_unpackhi_epi64(low, low),
                                 _mm_unpackhi_epi64(top, top), _mm_unpackhi_epi32(zero, sign));
        }
        if (swap) {
            halves[0] = swapDoubles(halves[0]);
            halves[1] = swapDoubles(halves[1]);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * 8), halves[0]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * 8 + 16), halves[1]);
    }
#endif
    for (; i < n; ++i) widenOne(to + i * 8, from + i * 4, swap);
}

} // namespace

ParticlesDataMutable* readPDCStream(std::istream& input, const char* filename, const bool headersOnly)
{
    ByteReader in(input, filename);

    unsigned char magic[4];
    if (!in.read(magic, 4)) return nullptr;
    const int32_t magicNumber = static_cast<int32_t>(uint32_t(magic[0]) | uint32_t(magic[1]) << 8 |
                                                     uint32_t(magic[2]) << 16 | uint32_t(magic[3]) << 24);
    if (magicNumber != pdcMagicNumber) {
        messageStream() << "Sprinx: Magic number '" << magicNumber << "' of '" << filename
                        << "' doesn't match pdc magic '" << pdcMagicNumber << "'" << std::endl;
        return nullptr;
    }
    PdcHeader header;
    if (!header.read(in)) return nullptr;

    // Every record holds at least its name length, its type code and one double per particle.
    if (!in.fits(header.particles, 0, "particle count")) return nullptr;
    if (header.attributes < 0) {
        in.fits(header.attributes, 0, "attribute count");
        return nullptr;
    }
    if (header.attributes > 0 &&
        (!in.fits(header.attributes, 8, "attribute count") ||
         !in.fits(header.particles, 8 * static_cast<uint64_t>(header.attributes), "particle count")))
        return nullptr;

    OwnedParticles<> particles = makeContainer(headersOnly);
    particles->addParticles(header.particles);
    if (particles->numParticles() != header.particles) return nullptr; // the container has said why

    FileAttributes attributes(*particles.get());
    for (int32_t record = 0; record < header.attributes; ++record) {
        std::string name;
        int32_t code;
        if (!readName(in, name) || !in.readBE(code)) return nullptr;
        const PdcType* type = typeOfCode(code);
        if (!type) {
            in.fail("Unknown type code " + std::to_string(code) + " of attribute '" + name + "' in file " + filename);
            return nullptr;
        }
        if (!in.fits(header.particles, 8 * static_cast<uint64_t>(type->count), "particle count")) return nullptr;
        const ParticleAttribute attribute = attributes.add(name.c_str(), type->type, type->count);
        if (headersOnly) {
            if (!in.skip(static_cast<uint64_t>(header.particles) * type->count * 8)) return nullptr;
            continue;
        }
        if (!readValues(in, *particles.get(), attribute, header.particles, type->count, !isRefused(attribute)))
            return nullptr;
    }
    if (!headersOnly && !in.finish()) return nullptr;
    return particles.release();
}

ParticlesDataMutable* readPDC(const char* filename, const bool headersOnly)
{
    return readFile(filename, headersOnly, readPDCStream, unableToOpen);
}

bool writePDCStream(std::ostream& output, const char* /*filename*/, const ParticlesData& particles)
{
    {
        ByteWriter out(output);
        PdcHeader header;
        header.particles = particles.numParticles();
        header.attributes = particles.numAttributes();
        header.write(out);

        for (int index = 0; index < header.attributes; ++index) {
            ParticleAttribute attribute;
            particles.attributeInfo(index, attribute);
            const int32_t code = attribute.type == VECTOR ? 5 : 3;
            const int count = attribute.type == VECTOR ? 3 : 1;
            // Components the attribute lacks (a short vector, a NONE attribute) are written as zero.
            const int held = componentSize(attribute.type) ? std::max(0, std::min(count, attribute.count)) : 0;
            out.writeBE(static_cast<int32_t>(attribute.name.size()));
            out.write(attribute.name.data(), attribute.name.size());
            out.writeBE(code);

            ParticlesData::const_iterator it = particles.setupConstIterator();
            ParticleAccessor accessor(attribute);
            it.attachAccessor(accessor);
            const bool swap = hostIsLittleEndian();
            forEachRun(it, accessor, [&](const char* values, uint64_t run, size_t stride) {
                const int stored = values ? held : 0;
                const uint64_t perBlock = ByteWriter::blockBytes / (8 * count);
                while (run > 0) {
                    const size_t step = static_cast<size_t>(std::min(run, perBlock));
                    char* at = out.room(step * count * 8);
                    if (stored == count && stride == static_cast<size_t>(count) * 4) {
                        widenBlock(at, values, step * count, swap);
                        at += step * count * 8;
                    } else {
                        for (size_t i = 0; i < step; ++i) {
                            for (int component = 0; component < count; ++component, at += 8) {
                                uint32_t bits = 0;
                                if (component < stored) std::memcpy(&bits, values + i * stride + component * 4, 4);
                                uint64_t wide = widenFloatBits(bits);
                                if (swap) wide = __builtin_bswap64(wide);
                                std::memcpy(at, &wide, 8);
                            }
                        }
                    }
                    out.commit(step * count * 8);
                    if (stored) values += step * stride;
                    run -= step;
                }
            });
        }
    }
    return true;
}

bool writePDC(const char* filename, const ParticlesData& particles, const bool compressed)
{
    return writeFile(filename, particles, compressed, writePDCStream, unableToOpenForWriting);
}

} // namespace Sprinx
