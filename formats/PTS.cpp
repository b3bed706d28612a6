// Point-cloud text, one point a line, after a first line holding the point count (never used):
//
//   3
//   1 2 3
//   4 5 6
//   7 8 9
//
// The column count of the first point line chooses the layout: x y z, then optionally a
// remission, a quality (pts only) and r g b. Lines with another number of values are passed
// over. The file's y and z change places and the new z is negated; colours are divided by 255.
// This source also holds the line reader that the xyz format shares.
#include "ByteIO.h"
#include "FormatStreams.h"
#include "Messages.h"
#include "PointLines.h"
#include "Readers.h"
#include "TextIO.h"

#include <cfloat>
#include <climits>
#include <cstring>
#include <iostream>
#include <vector>

namespace Sprinx {

namespace {

// A line holds at most 1023 characters; a longer one fails the read rather than ending it early.
const size_t maxLine = 1023;
const int maxColumns = 8;

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Tokens separated by spaces and tabs.
int columnCount(std::string_view line)
{
    int count = 0;
    for (size_t i = 0; i < line.size();) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) break;
        ++count;
        while (i < line.size() && !isBlank(line[i])) ++i;
    }
    return count;
}

// The number a stream's float extraction takes from the front of the word: the characters
// after it are ignored, a word that does not begin with one gives 0, and a number past the
// float's range the largest float of its sign. Parsed as the classic locale has it.
float leadingFloat(std::string_view word)
{
    float plain;
    if (parsePlainDecimal(word, plain)) return plain; // the whole word is the number

    size_t i = 0;
    const size_t n = word.size();
    if (i < n && (word[i] == '+' || word[i] == '-')) ++i;
    bool mantissa = false;
    for (; i < n && isDigit(word[i]); ++i) mantissa = true;
    if (i < n && word[i] == '.')
        for (++i; i < n && isDigit(word[i]); ++i) mantissa = true;
    if (!mantissa) return 0;
    if (i < n && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        if (i < n && (word[i] == '+' || word[i] == '-')) ++i;
        bool exponent = false;
        for (; i < n && isDigit(word[i]); ++i) exponent = true;
        if (!exponent) return 0; // a stream takes the 'e' and then cannot convert the text
    }
    float value;
    if (parseFloat(word.substr(0, i), value)) return value;
    return word[0] == '-' ? -FLT_MAX : FLT_MAX;
}

// A plain decimal of at most nine digits ("-12.5", "7", ".5") from `at` to the next white space
// or the line's end, converted as it is scanned to the value parsePlainDecimal gives, and `at`
// moved past it. False, `at` unchanged, for every other word.
inline bool plainDecimal(const char*& at, const char* stop, float& value)
{
    const char* p = at;
    const bool negative = *p == '-';
    p += negative;
    const char* const digits = p;
    uint32_t mantissa = 0; // wraps only past nine digits, which are refused
    for (; p != stop && isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint32_t>(*p - '0');
    int scale = 0;
    bool point = false;
    if (p != stop && *p == '.') {
        point = true;
        const char* const decimals = ++p;
        for (; p != stop && isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint32_t>(*p - '0');
        scale = static_cast<int>(p - decimals);
    }
    const long shown = (p - digits) - point;
    if (shown == 0 || shown > 9 || mantissa > (1u << 24) || (p != stop && !isTextSpace(*p))) return false;
    value = decimalFloat(mantissa, static_cast<unsigned>(scale), negative);
    at = p;
    return true;
}

#ifdef SPRINX_SHORT_DECIMALS
// plainDecimal for a word of up to eight digits and a point followed by white space, where the
// seventeen bytes from `at` may be read. False, `at` unchanged, for every other word.
inline bool shortDecimal(const char*& at, float& value)
{
    const char* p = at;
    const bool negative = *p == '-';
    p += negative;
    ShortDecimal found;
    if (!shortDecimalDigits(p, true, found) || !isTextSpace(p[found.stop])) return false;
    if (found.mantissa > (1u << 24)) return false;
    value = decimalFloat(found.mantissa, found.decimals, negative);
    at = p + found.stop;
    return true;
}
#endif

// Truncated toward zero; values past the integer's range stay at its ends.
int32_t truncated(float value)
{
    const double wide = value;
    if (wide != wide) return 0;
    if (wide >= 2147483647.0) return INT32_MAX;
    if (wide <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(wide);
}

// The columns of the first point line; 0 when the reader cannot say.
int firstLineColumns(std::istream& first, const char* filename, const PointLinesLayout& layout)
{
    TextReader head(first, filename, maxLine);
    std::string_view line;
    int columns = 0;
    if ((!layout.countLine || head.line(line)) && head.line(line)) columns = columnCount(line);
    return head.ok() ? columns : -1;
}

// The attributes a point line fills; those its layout lacks stay empty handles.
struct PointAttributes
{
    ParticleAttribute id, position, intensity, quality, color;
};

// Points gathered in blocks, each block added to the container at once.
class PointBlocks
{
public:
    static const int blockPoints = 16384;

    PointBlocks(ParticlesDataMutable& particles, int columns, const PointAttributes& attributes)
        : particles(particles), columns(columns), id(attributes.id), position(attributes.position),
          intensity(attributes.intensity), quality(attributes.quality), color(attributes.color)
    {
        block.resize(static_cast<size_t>(blockPoints) * maxColumns);
    }

    float* next() { return &block[static_cast<size_t>(gathered) * maxColumns]; }
    // Keeps the values next() gave; false when the container refused a block (it has said why).
    bool keep() { return ++gathered < blockPoints || add(); }
    bool add()
    {
        const int first = particles.numParticles();
        ParticlesDataMutable::iterator it = particles.addParticles(gathered);
        if (particles.numParticles() != first + gathered) return false;
        ParticleAccessor ids(id), positions(position), intensities(intensity), qualities(quality), colors(color);
        for (ParticleAccessor* accessor : {&ids, &positions, &intensities, &qualities, &colors})
            if (accessor->type != NONE) it.attachAccessor(*accessor);
        const auto at = [](const ParticleAccessor& accessor, int index) {
            return accessor.base + static_cast<int64_t>(index) * accessor.stride;
        };
        for (int p = 0; p < gathered; ++p) {
            const float* const values = &block[static_cast<size_t>(p) * maxColumns];
            const int index = first + p;
            const int32_t number = index;
            std::memcpy(at(ids, index), &number, sizeof number);
            const float xyz[3] = {values[0], values[2], -values[1]};
            std::memcpy(at(positions, index), xyz, sizeof xyz);
            if (intensity.type != NONE) std::memcpy(at(intensities, index), &values[3], sizeof(float));
            if (quality.type != NONE) {
                const int32_t truncatedQuality = truncated(values[4]);
                std::memcpy(at(qualities, index), &truncatedQuality, sizeof truncatedQuality);
            }
            if (color.type != NONE) {
                float rgb[3];
                for (int c = 0; c < 3; ++c) rgb[c] = values[columns - 3 + c] / 255.0f;
                std::memcpy(at(colors, index), rgb, sizeof rgb);
            }
        }
        gathered = 0;
        return true;
    }
    bool finish() { return gathered == 0 || add(); }

private:
    ParticlesDataMutable& particles;
    const int columns;
    std::vector<float> block;
    int gathered = 0;
    const ParticleAttribute id, position, intensity, quality, color;
};

// The words of the line [p, stop) as floats into values (the first maxColumns of them); the
// number of words. The byte at stop is white space and the sixteen after it may be read, so
// that words can be read sixteen bytes at a time right up to the line's end.
int lineValues(const char* p, const char* const stop, float* values)
{
    int words = 0;
    for (;;) {
        while (p != stop && isTextSpace(*p)) ++p;
        if (p == stop) break;
        if (words >= maxColumns) {
            while (p != stop && !isTextSpace(*p)) ++p;
        } else if (
#ifdef SPRINX_SHORT_DECIMALS
            !shortDecimal(p, values[words]) &&
#endif
            !plainDecimal(p, stop, values[words])) {
            const char* const start = p;
            while (p != stop && !isTextSpace(*p)) ++p;
            values[words] = leadingFloat(std::string_view(start, static_cast<size_t>(p - start)));
        }
        ++words;
    }
    return words;
}

#ifdef SPRINX_SHORT_DECIMALS
// Bits of the bytes of a short line, the first byte in the lowest bit.
struct LineBits
{
    uint64_t space, numeric, point, breaks; // numeric: digits and points

    // Adds the sixteen bytes at p as bits `at` to `at` + 15.
    void add(const char* p, int at)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // ' ' and '\t' to '\r'; bytes past 0x7f compare as negative and match neither.
        const __m128i white = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                           _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('\t' - 1)),
                                                         _mm_cmplt_epi8(bytes, _mm_set1_epi8('\r' + 1))));
        const __m128i digits =
            _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
        const auto bits = [at](__m128i found) {
            return uint64_t(static_cast<unsigned>(_mm_movemask_epi8(found))) << at;
        };
        const __m128i points = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'));
        space |= bits(white);
        numeric |= bits(_mm_or_si128(digits, points));
        point |= bits(points);
        breaks |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    }
};

// Masks of the low 0 to 8 bytes of a word.
const uint64_t lowBytes[] = {
    0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF};

// The word that starts at the lowest bit of `starts` and ends at the lowest bit of `ends` (the
// white space after it) in the line at p, when it is a plain decimal of up to eight digits: its
// digits, taken from the line's bits and two loads without a loop or a branch on its length, as
// eight digit values (zeros in front, the first in the lowest byte), and its index in
// decimalScales. False for any other word.
inline bool shortWord(const char* p, const LineBits& bits, uint64_t starts, uint64_t ends, uint64_t& eight,
                      unsigned& scale)
{
    const unsigned from = static_cast<unsigned>(__builtin_ctzll(starts));
    const unsigned to = static_cast<unsigned>(__builtin_ctzll(ends));
    const bool negative = p[from] == '-';
    const unsigned first = from + negative;
    const uint64_t end = ends & (0 - ends);
    const uint64_t word = end - ((starts & (0 - starts)) << negative);
    const uint64_t point = bits.point & word;
    const unsigned digits = to - first - (point != 0);
    if ((bits.numeric & word) != word || (point & (point - 1)) != 0 || digits - 1 >= 8) return false;
    // The digits with the point taken out, shifted up to the top of the word.
    const unsigned whole = static_cast<unsigned>(__builtin_ctzll(point | end)) - first;
    uint64_t at, after;
    std::memcpy(&at, p + first, 8);
    std::memcpy(&after, p + first + 1, 8);
    const uint64_t joined = (at & lowBytes[whole]) | (after & ~lowBytes[whole]);
    eight = (joined - 0x3030303030303030ull) << (8 * (8 - digits));
    scale = 11 * negative + digits - whole;
    return true;
}

// The word at the lowest bits of `starts` and `ends` (shortWord) as a float.
inline float wordValue(const char* p, const LineBits& bits, uint64_t starts, uint64_t ends)
{
    uint64_t value;
    unsigned scale;
    if (shortWord(p, bits, starts, ends, value, scale)) {
        value = value * 10 + (value >> 8);
        value = (((value & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
                 (((value >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
                32;
        const uint32_t mantissa = static_cast<uint32_t>(value);
        if (mantissa <= (1u << 24)) return static_cast<float>(static_cast<double>(mantissa) * decimalScales[scale]);
    }
    const unsigned from = static_cast<unsigned>(__builtin_ctzll(starts));
    const unsigned to = static_cast<unsigned>(__builtin_ctzll(ends));
    return leadingFloat(std::string_view(p + from, to - from));
}

// The words at the lowest two bits of `starts` and `ends` into values[0] and values[1]: two
// short decimals are converted side by side in one register, as wordValue converts each.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void
wordPair(const char* p, const LineBits& bits, uint64_t starts, uint64_t ends, float* values)
{
    const uint64_t nextStarts = starts & (starts - 1), nextEnds = ends & (ends - 1);
    uint64_t a, b;
    unsigned scaleA, scaleB;
    if (shortWord(p, bits, starts, ends, a, scaleA) && shortWord(p, bits, nextStarts, nextEnds, b, scaleB)) {
        __m128i v = _mm_set_epi64x(static_cast<int64_t>(b), static_cast<int64_t>(a));
        // Pairs of digits, then fours, then all eight, in each half.
        v = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(v, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                          _mm_srli_epi16(v, 8));
        v = _mm_madd_epi16(v, _mm_set1_epi32((1 << 16) | 100));
        v = _mm_add_epi64(_mm_mul_epu32(v, _mm_set1_epi32(10000)), _mm_srli_epi64(v, 32));
        const __m128i mantissas = _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 0, 2, 0));
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(mantissas, _mm_set1_epi32(1 << 24))) == 0) {
            const __m128d scales = _mm_loadh_pd(_mm_load_sd(&decimalScales[scaleA]), &decimalScales[scaleB]);
            _mm_storel_pi(reinterpret_cast<__m64*>(values),
                          _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtepi32_pd(mantissas), scales)));
            return;
        }
    }
    values[0] = wordValue(p, bits, starts, ends);
    values[1] = wordValue(p, bits, nextStarts, nextEnds);
}

// True when `bits` has exactly `count` bits set.
template <int count> inline bool hasBits(uint64_t bits)
{
    for (int i = 1; i < count; ++i) bits &= bits - 1;
    return bits != 0 && (bits & (bits - 1)) == 0;
}
#endif

// Reads the points of whole lines from `lines`, the text of TextReader::lines. False when a line
// is too long (the reader has failed) or the container refused a block (it has said why).
// Kept out of its caller, so that the loop has the registers to itself.
template <int columns>
#if defined(__GNUC__)
__attribute__((noinline))
#endif
bool parseLines(std::string_view lines, TextReader& in, PointBlocks& blocks)
{
    const char* p = lines.data();
    const char* const stop = p + lines.size();
    while (p != stop) {
#ifdef SPRINX_SHORT_DECIMALS
        // A line of fewer than 64 bytes: its words and their digits found from its bits.
        LineBits bits = {0, 0, 0, 0};
        bits.add(p, 0);
        bits.add(p + 16, 16);
        if (!bits.breaks) {
            bits.add(p + 32, 32);
            bits.add(p + 48, 48);
        }
        if (bits.breaks) {
            const unsigned length = static_cast<unsigned>(__builtin_ctzll(bits.breaks));
            const uint64_t word = ~bits.space & ((uint64_t(2) << length) - 1);
            uint64_t starts = word & ~(word << 1);
            uint64_t ends = bits.space & (word << 1);
            const char* const line = p;
            p += length + 1;
            if (!hasBits<columns>(starts)) continue;
            float* const values = blocks.next();
            for (int c = 0; c + 1 < columns; c += 2) {
                wordPair(line, bits, starts, ends, values + c);
                starts &= starts - 1;
                starts &= starts - 1;
                ends &= ends - 1;
                ends &= ends - 1;
            }
            if (columns % 2) values[columns - 1] = wordValue(line, bits, starts, ends);
            if (!blocks.keep()) return false;
            continue;
        }
#endif
        const char* end = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(stop - p)));
        if (!end) end = stop; // the input's last line, followed by spaces
        if (static_cast<size_t>(end - p) > maxLine) {
            in.lineTooLong();
            return false;
        }
        float* const values = blocks.next();
        const int words = lineValues(p, end, values);
        p = end == stop ? stop : end + 1;
        if (words == columns && !blocks.keep()) return false;
    }
    return true;
}

bool pointLines(int columns, std::string_view lines, TextReader& in, PointBlocks& blocks)
{
    switch (columns) {
    case 3: return parseLines<3>(lines, in, blocks);
    case 4: return parseLines<4>(lines, in, blocks);
    case 6: return parseLines<6>(lines, in, blocks);
    case 7: return parseLines<7>(lines, in, blocks);
    default: return parseLines<8>(lines, in, blocks);
    }
}

} // namespace

ParticlesDataMutable* readPointLines(std::istream& first, const char* filename, const bool headersOnly,
                                     const PointLinesLayout& layout, const Reopen& reopen)
{
    const std::streampos start = reopen ? std::streampos(0) : first.tellg();
    OwnedParticles<> particles = makeContainer(headersOnly);
    PointAttributes attributes;
    attributes.id = particles->addAttribute("id", INT, 1);

    // A file whose layout is not one of these gives null without a message, as it always has.
    const int columns = firstLineColumns(first, filename, layout);
    if (columns < 0) return nullptr; // the reader has said why
    const bool accepted =
        columns == 3 || columns == 4 || columns == 6 || columns == 7 || (columns == 8 && layout.acceptsQuality);
    if (!accepted) return nullptr;
    attributes.position = particles->addAttribute("position", VECTOR, 3);
    if (columns == 4 || columns >= 7) attributes.intensity = particles->addAttribute(layout.intensityName, FLOAT, 1);
    if (columns == 8) attributes.quality = particles->addAttribute("quality", INT, 1);
    if (columns >= 6) attributes.color = particles->addAttribute("pointColor", VECTOR, 3);

    if (headersOnly) return particles.release();

    // The points are read from the start again: through a new stream for a file (a decompressing
    // one cannot be repositioned), else through the same one repositioned.
    std::unique_ptr<std::istream> again;
    std::istream* second = secondPass(first, start, reopen, again);
    if (!second) return nullptr; // reported
    TextReader in(*second, filename, maxLine);
    std::string_view line;
    if (layout.countLine && !in.line(line)) return nullptr;
    PointBlocks blocks(*particles, columns, attributes);
    std::string_view lines;
    while (in.lines(lines))
        if (!pointLines(columns, lines, in, blocks)) return nullptr;
    if (!blocks.finish()) return nullptr;
    if (!in.finish()) return nullptr; // an overlong line or damaged compressed data, reported
    return particles.release();
}

ParticlesDataMutable* readPointLines(const char* filename, const bool headersOnly, const PointLinesLayout& layout)
{
    std::unique_ptr<std::istream> input = openInput(filename);
    const Reopen reopen = [filename]() {
        std::unique_ptr<std::istream> opened = openInput(filename);
        if (*opened) return opened;
        messageStream() << cannotOpen << filename << std::endl;
        return std::unique_ptr<std::istream>();
    };
    if (!*input) {
        messageStream() << cannotOpen << filename << std::endl;
        return nullptr;
    }
    return readPointLines(*input, filename, headersOnly, layout, reopen);
}

const PointLinesLayout ptsLayout = {true, "remission", true};

ParticlesDataMutable* rereadPTS(std::istream& first, const char* filename, const bool headersOnly, const Reopen& reopen)
{
    return readPointLines(first, filename, headersOnly, ptsLayout, reopen);
}

ParticlesDataMutable* readPTSStream(std::istream& in, const char* filename, const bool headersOnly)
{
    return rereadPTS(in, filename, headersOnly, Reopen());
}

ParticlesDataMutable* readPTS(const char* filename, const bool headersOnly)
{
    return readPointLines(filename, headersOnly, ptsLayout);
}

} // namespace Sprinx
