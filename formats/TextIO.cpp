// The shared word and line reader and number formatter of the text formats.
#include "ByteIO.h"
#include "FloatBits.h"
#include "Messages.h"
#include "TextIO.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Sprinx {

namespace {

const size_t initialCapacity = 1 << 18;

// The first white space character in [from, to), or to; sixteen bytes a step where it can.
inline size_t findSpace(const char* data, size_t from, size_t to)
{
#ifdef __SSE2__
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i belowTab = _mm_set1_epi8('\t' - 1);
    const __m128i aboveReturn = _mm_set1_epi8('\r' + 1);
    for (; from + 16 <= to; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        // ' ' and '\t' to '\r'; bytes past 0x7f compare as negative and match neither.
        const __m128i found =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, blank),
                         _mm_and_si128(_mm_cmpgt_epi8(bytes, belowTab), _mm_cmplt_epi8(bytes, aboveReturn)));
        const int mask = _mm_movemask_epi8(found);
        if (mask) return from + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (from < to && !isTextSpace(data[from])) ++from;
    return from;
}

// A leading '+' is part of a number for a stream; from_chars takes none.
inline bool dropPlus(const char*& first, const char* last)
{
    if (first != last && *first == '+') {
        ++first;
        // "+-5" is no number, but once the plus was gone from_chars would read it as -5.
        if (first != last && *first == '-') return false;
    }
    return first != last;
}

// A number past the float's range: streams give zero for the tiny, and refuse the huge.
bool underflows(std::string_view text)
{
    double wide = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (!dropPlus(first, last)) return false;
    const std::from_chars_result result = std::from_chars(first, last, wide);
    if (result.ptr != last) return false;
    // Reached for text that does not fit a float but does fit a double: 1e-50 is below 1 and so
    // tiny, 1e50 is not.
    if (result.ec == std::errc()) return std::fabs(wide) < 1.0;
    // Out of the double's range too: tiny when the exponent is negative.
    const char* e = std::find_if(first, last, [](char c) { return c == 'e' || c == 'E'; });
    return e != last && e + 1 != last && e[1] == '-';
}

// Powers of ten that are exact as doubles (and, up to 1e10, as floats).
const double exactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Stops at 1e10, which is 2^10 times 9765625 and fits a float's 24 bits; the odd factor of 1e11
// does not.
const float exactFloatPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// 10^k for k = -6 to 16, the nearest doubles: only a guess of the decimal exponent is taken from
// them, which the digits then confirm.
const double nearPowers[] = {1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4, 1e5,
                             1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

// Powers of ten as integers, up to 10^10.
constexpr uint64_t integerPowers[] = {1,       10,       100,       1000,       10000,      100000,
                                      1000000, 10000000, 100000000, 1000000000, 10000000000};

// 000 to 999 as text in the low three bytes, and in the high byte how many of the three are
// left when the zeros at the end are dropped.
struct DigitTriples
{
    uint32_t text[1000] = {};
    constexpr DigitTriples()
    {
        for (uint32_t i = 0; i < 1000; ++i) {
            const uint32_t kept = i % 10 ? 3 : i % 100 ? 2 : i ? 1 : 0;
            text[i] = ('0' + i / 100) | ('0' + i / 10 % 10) << 8 | ('0' + i % 10) << 16 | kept << 24;
        }
    }
};
constexpr DigitTriples digitTriples;

// The six digits of 100000 to 999999 as text in a word, the first in its lowest byte, and in
// `kept` the digits up to the last that is not '0' (the first never is).
inline uint64_t sixDigits(uint32_t digits, int& kept)
{
    const uint32_t high = digits / 1000;
    const uint32_t first = digitTriples.text[high];
    const uint32_t second = digitTriples.text[digits - high * 1000];
    kept = second >> 24 ? 3 + static_cast<int>(second >> 24) : static_cast<int>(first >> 24);
    return (first & 0xFFFFFF) | static_cast<uint64_t>(second & 0xFFFFFF) << 24;
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Six packed digits (kept of them significant) in fixed notation for a decimal exponent from -4
// to 5, placed with shifts and stored as whole words (the caller gives maxNumberChars of room):
// no branch on the text's length.
inline char* placeFixed(char* out, uint64_t packed, int kept, int exponent)
{
    if (exponent >= 0) {
        const int whole = exponent + 1;
        const uint64_t before = (uint64_t(1) << (8 * whole)) - 1;
        const uint64_t word = (packed & before) | (uint64_t('.') << (8 * whole)) | ((packed & ~before) << 8);
        std::memcpy(out, &word, 8);
        return out + (kept > whole ? kept + 1 : whole);
    }
    const int zeros = -exponent - 1;
    std::memcpy(out, "0.000000", 8);
    std::memcpy(out + 2 + zeros, &packed, 8);
    return out + 2 + zeros + kept;
}
#endif

// Six significant digits in general notation for the common magnitudes, without the general
// formatter's cost: the digits are the value scaled to six of them in exact integer arithmetic,
// rounded half to even as the general formatter rounds. Null when the value is outside these
// magnitudes; the caller then formats it the general way.
char* formatSixDigits(char* out, double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-5 && magnitude < 1e15)) { // NaN too
        if (magnitude != 0) return nullptr;
        if (std::signbit(value)) *out++ = '-';
        *out++ = '0';
        return out;
    }
#ifdef __SIZEOF_INT128__
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binary = static_cast<int>(bits >> 52) - 1023;
    const uint64_t significand = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    // magnitude = significand / 2^shift; 3 <= shift <= 69 here, and 33 <= shift below 1e6.
    const int shift = 52 - binary;
    // The binary exponent puts the decimal one within one of the truth; one compare settles it
    // (no branch: either way is as likely).
    int exponent = (binary * 1233) >> 12; // floor(binary * log10(2)) for these magnitudes
    exponent += magnitude >= nearPowers[exponent + 7];
    // digits = magnitude * 10^(5 - exponent), rounded half to even; exact in 64 or 128 bits.
    // Below 1e6 the rounding adds half a unit less one, plus one when the truncated digits are
    // odd, before the shift: no branch on the dropped bits, which are as random as the value.
    uint64_t digits;
    if (exponent <= 5 && (significand & ((uint64_t(1) << 29) - 1)) == 0) {
        // A float's 24 bits: the product stays within 64 bits (2^24 * 10^10 < 2^58).
        const int floatShift = shift - 29;
        const uint64_t scaled = (significand >> 29) * integerPowers[5 - exponent];
        digits = (scaled + ((uint64_t(1) << (floatShift - 1)) - 1) + ((scaled >> floatShift) & 1)) >> floatShift;
    } else if (exponent <= 5) {
        const unsigned __int128 scaled = static_cast<unsigned __int128>(significand) * integerPowers[5 - exponent];
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        digits = static_cast<uint64_t>((scaled + (half - 1) + ((scaled >> shift) & 1)) >> shift);
    } else {
        const uint64_t divisor = integerPowers[exponent - 5] << shift;
        digits = significand / divisor;
        const uint64_t rest = 2 * (significand - digits * divisor);
        digits += static_cast<uint64_t>(rest > divisor) | (static_cast<uint64_t>(rest == divisor) & digits & 1);
    }
    if (digits < 100000) return nullptr; // a power of ten below its true value misled the compare
    if (digits == 1000000) {             // rounded up to the next power of ten
        digits = 100000;
        ++exponent;
    }
    int kept;
    const uint64_t packed = sixDigits(static_cast<uint32_t>(digits), kept);
    // The sign without a branch: it changes from number to number.
    *out = '-';
    out += value < 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (exponent >= -4 && exponent < 6) return placeFixed(out, packed, kept, exponent);
    const uint64_t word = (packed & 0xFF) | (uint64_t('.') << 8) | ((packed & ~uint64_t(0xFF)) << 8);
    std::memcpy(out, &word, 8);
    out += kept > 1 ? kept + 1 : 1;
#else
    char text[6];
    for (int i = 0; i < 6; ++i) text[i] = static_cast<char>(packed >> (8 * i));
    if (exponent >= -4 && exponent < 6) {
        if (exponent >= 0) {
            for (int i = 0; i <= exponent; ++i) *out++ = text[i];
            if (kept > exponent + 1) {
                *out++ = '.';
                for (int i = exponent + 1; i < kept; ++i) *out++ = text[i];
            }
        } else {
            *out++ = '0';
            *out++ = '.';
            for (int i = -1; i > exponent; --i) *out++ = '0';
            for (int i = 0; i < kept; ++i) *out++ = text[i];
        }
        return out;
    }
    *out++ = text[0];
    if (kept > 1) {
        *out++ = '.';
        for (int i = 1; i < kept; ++i) *out++ = text[i];
    }
#endif
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int shown = exponent < 0 ? -exponent : exponent;
    *out++ = static_cast<char>('0' + shown / 10);
    *out++ = static_cast<char>('0' + shown % 10);
    return out;
#else
    return nullptr;
#endif
}

// Decimal digits and exponent of a plain number ("-12.5e3"); false for anything else, and for
// more digits than fit, so that the exact parser takes over.
bool splitDecimal(const char* first, const char* last, bool& negative, uint64_t& mantissa, int& exponent)
{
    negative = first != last && *first == '-';
    if (negative) ++first;
    mantissa = 0;
    exponent = 0;
    int digits = 0;
    bool any = false;
    for (; first != last && *first >= '0' && *first <= '9'; ++first, any = true) {
        // Any 19 digits fit 64 bits, while a 20th might not. Leading zeros do not count, since
        // digits grows only once the mantissa is nonzero: "0.005" has one digit.
        if (digits == 19) return false;
        mantissa = mantissa * 10 + static_cast<unsigned>(*first - '0');
        digits += mantissa != 0;
    }
    if (first != last && *first == '.') {
        for (++first; first != last && *first >= '0' && *first <= '9'; ++first, any = true) {
            if (digits == 19) return false;
            mantissa = mantissa * 10 + static_cast<unsigned>(*first - '0');
            digits += mantissa != 0;
            --exponent;
        }
    }
    // Refuses a sign or a point without digits.
    if (!any) return false;
    if (first != last && (*first == 'e' || *first == 'E')) {
        ++first;
        const bool minus = first != last && *first == '-';
        if (first != last && (*first == '-' || *first == '+')) ++first;
        if (first == last) return false;
        int shown = 0;
        for (; first != last && *first >= '0' && *first <= '9'; ++first) {
            // Checked before each further digit, so shown stays below 10010 and cannot overflow.
            if (shown > 1000) return false;
            shown = shown * 10 + (*first - '0');
        }
        // Adds to what the fraction digits took away: "-12.5e3" has mantissa 125 and exponent -1 +
        // 3 = 2.
        exponent += minus ? -shown : shown;
    }
    return first == last;
}

// For the floats of each binary exponent from floatLowest on: the decimal exponent, the
// significand (with its leading bit) from which they reach the next power of ten, and for both
// decades the power of ten that scales them to six digits.
const int floatLowest = -14; // 2^-14 < 1e-4
const int floatHighest = 19; // 2^20 > 1e6
struct FloatDecade
{
    uint32_t next;
    int8_t exponent;
    uint8_t shift; // the significand's scale: value = significand / 2^shift
    uint64_t scale[2];
};
struct FloatDecades
{
    FloatDecade decade[floatHighest - floatLowest + 1] = {};
    constexpr FloatDecades()
    {
        for (int binary = floatLowest; binary <= floatHighest; ++binary) {
            FloatDecade& d = decade[binary - floatLowest];
            d.exponent = static_cast<int8_t>((binary * 1233) >> 12); // floor(binary * log10(2))
            // The smallest significand m with m * 2^(binary - 23) >= 10^(exponent + 1).
            const int power = d.exponent + 1;
            const int scale = 23 - binary; // 4 to 37
            uint64_t bound = 0;
            if (power >= 0) {
                uint64_t ten = 1;
                for (int p = 0; p < power; ++p) ten *= 10;
                bound = ten << scale;
            } else {
                uint64_t ten = 1;
                for (int p = 0; p < -power; ++p) ten *= 10;
                bound = ((uint64_t(1) << scale) + ten - 1) / ten;
            }
            d.next = static_cast<uint32_t>(bound < (uint64_t(1) << 24) ? bound : uint64_t(1) << 24);
            d.shift = static_cast<uint8_t>(scale);
            for (int up = 0; up < 2; ++up) {
                const int exponent = d.exponent + up;
                d.scale[up] = integerPowers[exponent > 5 ? 0 : 5 - exponent];
            }
        }
    }
};
constexpr FloatDecades floatDecades;

// The floats written in fixed notation (1e-4 up to 1e6), in integer arithmetic on the float's own
// 24 bits; null for every other one.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline char*
formatFixedFloat(char* out, uint32_t bits)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const int binary = static_cast<int>((bits >> 23) & 0xFF) - 127;
    const uint32_t significand = (bits & 0x7FFFFF) | 0x800000;
    const unsigned at = static_cast<unsigned>(binary - floatLowest);
    if (at <= static_cast<unsigned>(floatHighest - floatLowest)) {
        const FloatDecade& decade = floatDecades.decade[at];
        const bool up = significand >= decade.next;
        const int exponent = decade.exponent + up;
        // digits = value * 10^(5 - exponent), rounded half to even: half a unit less one, plus
        // one when the truncated digits are odd, added before the shift (no branch on the
        // dropped bits, which are as random as the value).
        const int shift = decade.shift;
        const uint64_t scaled = significand * decade.scale[up];
        const uint32_t digits =
            static_cast<uint32_t>((scaled + ((uint64_t(1) << (shift - 1)) - 1) + ((scaled >> shift) & 1)) >> shift);
        // Six digits in fixed notation or nothing: a rounding up to the next power of ten, or a
        // magnitude outside, takes the general way.
        if (digits - 100000 < 900000 && exponent >= -4 && exponent <= 5) {
            *out = '-';
            out += bits >> 31;
            int kept;
            const uint64_t packed = sixDigits(digits, kept);
            return placeFixed(out, packed, kept, exponent);
        }
    }
#else
    (void)out;
    (void)bits;
#endif
    return nullptr;
}

} // namespace

char* formatNumber(char* out, double value) { return formatNumber(out, value, 6); }

char* formatFloatBits(char* out, uint32_t bits)
{
    if (char* end = formatFixedFloat(out, bits)) return end;
    // Widened on the bits, so a denormals-are-zero host writes what is stored.
    const uint64_t wide = widenFloatBits(bits);
    double number;
    std::memcpy(&number, &wide, sizeof number);
    return formatNumber(out, number);
}

char* formatComponents(char* out, const char* values, int count, bool floats, char separator)
{
    if (floats) {
        for (int c = 0; c < count; ++c) {
            uint32_t bits;
            std::memcpy(&bits, values + 4 * c, 4);
            char* end = formatFixedFloat(out, bits);
            out = end ? end : formatFloatBits(out, bits);
            *out++ = separator;
        }
    } else {
        for (int c = 0; c < count; ++c) {
            int32_t number;
            std::memcpy(&number, values + 4 * c, 4);
            out = formatInteger(out, number);
            *out++ = separator;
        }
    }
    return out;
}

// The buffer must have room for maxNumberChars. The result points past the last character, and no
// terminating zero is written.
char* formatNumber(char* out, double value, int precision)
{
    if (precision == 6)
        if (char* end = formatSixDigits(out, value)) return end;
    return std::to_chars(out, out + maxNumberChars, value, std::chars_format::general, precision).ptr;
}

char* formatInteger(char* out, int64_t value)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Up to six digits (ids, counts, indices) from the digit triples, stored as one word.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (magnitude < 1000000) {
        *out = '-';
        out += value < 0;
        const uint32_t number = static_cast<uint32_t>(magnitude);
        const uint32_t high = number / 1000;
        const uint32_t low = number - high * 1000;
        const uint32_t lead = high ? high : low;
        const int shown = lead >= 100 ? 3 : lead >= 10 ? 2 : 1;
        uint64_t text = (digitTriples.text[lead] & 0xFFFFFF) >> (8 * (3 - shown));
        int length = shown;
        if (high) {
            text |= static_cast<uint64_t>(digitTriples.text[low] & 0xFFFFFF) << (8 * shown);
            length += 3;
        }
        std::memcpy(out, &text, 8);
        return out + length;
    }
#endif
    return std::to_chars(out, out + maxNumberChars, value).ptr;
}

bool parsePlainDecimal(std::string_view text, float& value)
{
    const char* p = text.data();
    const char* const last = p + text.size();
    const bool negative = p != last && *p == '-';
    p += negative;
    const char* const digits = p;
    uint32_t mantissa = 0;
    for (; p != last && static_cast<unsigned>(*p - '0') < 10 && p - digits < 9; ++p)
        mantissa = mantissa * 10 + static_cast<uint32_t>(*p - '0');
    const char* const point = p;
    if (p != last && *p == '.')
        for (++p; p != last && static_cast<unsigned>(*p - '0') < 10 && p - digits < 10; ++p)
            mantissa = mantissa * 10 + static_cast<uint32_t>(*p - '0');
    const long shown = (p - digits) - (point != p);
    if (p != last || shown == 0 || mantissa > (1u << 24)) return false;
    const int scale = point == p ? 0 : static_cast<int>(p - point - 1);
    const float parsed = static_cast<float>(mantissa) / exactFloatPowers[scale];
    value = withSign(parsed, negative);
    return true;
}

bool parseFloat(std::string_view text, float& value)
{
    if (parsePlainDecimal(text, value)) return true;
    const char* first = text.data();
    const char* last = first + text.size();
    if (!dropPlus(first, last)) return false;
    // Exact integers and powers of ten as floats: one correctly rounded operation gives the
    // nearest float, and the result is never a denormal.
    bool negative;
    uint64_t mantissa;
    int exponent;
    if (splitDecimal(first, last, negative, mantissa, exponent) && mantissa <= (1u << 24) && exponent >= -10 &&
        exponent <= 10) {
        float parsed = static_cast<float>(mantissa);
        parsed = exponent < 0 ? parsed / exactFloatPowers[-exponent] : parsed * exactFloatPowers[exponent];
        value = withSign(parsed, negative);
        return true;
    }
    float parsed = 0;
    const std::from_chars_result result = std::from_chars(first, last, parsed);
    if (result.ptr != last) return false;
    if (result.ec == std::errc::result_out_of_range) {
        if (!underflows(text)) return false;
        value = *first == '-' ? -0.0f : 0.0f;
        return true;
    }
    if (result.ec != std::errc()) return false;
    value = parsed;
    return true;
}

bool parseDouble(std::string_view text, double& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (!dropPlus(first, last)) return false;
    bool negative;
    uint64_t mantissa;
    int exponent;
    if (splitDecimal(first, last, negative, mantissa, exponent) && mantissa <= (uint64_t(1) << 53) && exponent >= -22 &&
        exponent <= 22) {
        double parsed = static_cast<double>(mantissa);
        parsed = exponent < 0 ? parsed / exactPowers[-exponent] : parsed * exactPowers[exponent];
        value = negative ? -parsed : parsed;
        return true;
    }
    double parsed = 0;
    const std::from_chars_result result = std::from_chars(first, last, parsed);
    if (result.ptr != last) return false;
    if (result.ec == std::errc::result_out_of_range) {
        if (!underflows(text)) return false;
        value = *first == '-' ? -0.0 : 0.0;
        return true;
    }
    if (result.ec != std::errc()) return false;
    value = parsed;
    return true;
}

// Takes whole decimal integers only: "3.0" and values beyond 64 bits are refused, with value left
// alone.
bool parseInteger(std::string_view text, int64_t& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (!dropPlus(first, last)) return false;
    int64_t parsed = 0;
    const std::from_chars_result result = std::from_chars(first, last, parsed);
    if (result.ec != std::errc() || result.ptr != last) return false;
    value = parsed;
    return true;
}

TextReader::TextReader(std::istream& in, const char* filename, size_t maxToken)
    : ReadFailure(filename), in(in), maxToken(std::max<size_t>(maxToken, 1)),
      buffer(new char[initialCapacity + lineSlack]), capacity(initialCapacity)
{
    std::memset(buffer.get(), ' ', lineSlack);
}

// Keeps the unread bytes, makes room (growing up to the token limit) and reads one block.
// False when no byte came.
bool TextReader::fill()
{
    if (!good || exhausted) return false;
    if (begin > 0) {
        std::memmove(buffer.get(), buffer.get() + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    if (end == capacity) {
        if (capacity > maxToken) {
            fail("Word or line longer than " + std::to_string(maxToken) + " bytes in file " + filename);
            return false;
        }
        const size_t grown = std::min(capacity * 2, maxToken + 1);
        std::unique_ptr<char[]> larger(new char[std::max(grown, capacity + 1) + lineSlack]);
        std::memcpy(larger.get(), buffer.get(), end);
        buffer.swap(larger);
        capacity = std::max(grown, capacity + 1);
    }
    in.read(buffer.get() + end, static_cast<std::streamsize>(capacity - end));
    const size_t got = static_cast<size_t>(in.gcount());
    end += got;
    taken += got;
    std::memset(buffer.get() + end, ' ', lineSlack);
    // A damaged stream may fail in the same read that delivers its last bytes.
    if (in.bad()) {
        exhausted = true;
        fail("Error reading file " + filename);
        return false;
    }
    if (got == 0) {
        exhausted = true;
        return false;
    }
    return true;
}

bool TextReader::skipSpace()
{
    for (;;) {
        while (begin < end && isTextSpace(buffer[begin])) ++begin;
        if (begin < end) return true;
        if (!fill()) return false;
    }
}

bool TextReader::word(std::string_view& text)
{
    if (!good || !skipSpace()) return false;
    size_t scanned = begin;
    for (;;) {
        scanned = findSpace(buffer.get(), scanned, end);
        if (scanned < end) break;
        const size_t offset = scanned - begin;
        if (!fill()) {
            if (!good) return false;
            scanned = begin + offset;
            break;
        }
        scanned = begin + offset;
    }
    if (scanned - begin > maxToken) {
        fail("Word or line longer than " + std::to_string(maxToken) + " bytes in file " + filename);
        return false;
    }
    // From a local: reading `text` back right after storing it stalls on the store.
    const std::string_view found(buffer.get() + begin, scanned - begin);
    begin = scanned;
    last = found;
    text = found;
    return true;
}

bool TextReader::line(std::string_view& text)
{
    if (!good) return false;
    if (begin == end && !fill()) return false;
    size_t scanned = begin;
    for (;;) {
        const char* found = static_cast<const char*>(std::memchr(buffer.get() + scanned, '\n', end - scanned));
        if (found) {
            scanned = static_cast<size_t>(found - buffer.get());
            break;
        }
        const size_t offset = end - begin;
        if (!fill()) {
            if (!good) return false;
            scanned = end;
            break;
        }
        scanned = begin + offset;
    }
    size_t stop = scanned;
    if (stop - begin > maxToken) {
        fail("Word or line longer than " + std::to_string(maxToken) + " bytes in file " + filename);
        return false;
    }
    if (stop > begin && buffer[stop - 1] == '\r') --stop;
    const std::string_view found(buffer.get() + begin, stop - begin);
    begin = scanned < end ? scanned + 1 : scanned;
    last = found;
    text = found;
    return true;
}

bool TextReader::lines(std::string_view& text)
{
    if (!good) return false;
    for (;;) {
        size_t last = end;
        while (last > begin && buffer[last - 1] != '\n') --last;
        if (last > begin || (exhausted && begin < end)) {
            if (last == begin) last = end; // the input's last line, without a break
            text = std::string_view(buffer.get() + begin, last - begin);
            begin = last;
            return true;
        }
        if (!fill()) {
            if (!good || begin == end) return false;
        }
    }
}

void TextReader::lineTooLong()
{
    fail("Word or line longer than " + std::to_string(maxToken) + " bytes in file " + filename);
}

// Uses up white space, line ends included, so calling it before line() loses blank lines.
bool TextReader::atEnd() { return !skipSpace(); }

bool TextReader::window(const char*& first, const char*& last, size_t want)
{
    if (!good) return false;
    // Never more than the block holds: a full block would read as an overlong word.
    if (end - begin < std::min(want, capacity)) fill();
    first = buffer.get() + begin;
    last = buffer.get() + end;
    return good && begin < end;
}

// A plain decimal ("-12.5", "7") that ends in white space inside the buffer is parsed where it
// lies, in one pass, exactly as parseFloat takes it; anything else (a sign '+', an exponent, many
// digits, a word running to the buffer's end) is left to the general path.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool
TextReader::quickNumber(bool fraction, uint64_t& mantissa, int& scale, bool& negative)
{
    const char* const start = buffer.get() + begin;
    const char* const stop = buffer.get() + end;
    const char* p = start;
    negative = p != stop && *p == '-';
    p += negative;
    const char* const digits = p;
#ifdef SPRINX_SHORT_DECIMALS
    ShortDecimal found;
    if (stop - p >= 16 && shortDecimalDigits(p, fraction, found) && isTextSpace(p[found.stop])) {
        p += found.stop;
        if (static_cast<size_t>(p - start) > maxToken) return false;
        mantissa = found.mantissa;
        scale = static_cast<int>(found.decimals);
        last = std::string_view(start, static_cast<size_t>(p - start));
        begin = static_cast<size_t>(p - buffer.get());
        return true;
    }
#endif
    mantissa = 0;
    for (; p != stop && static_cast<unsigned>(*p - '0') < 10; ++p) mantissa = mantissa * 10 + (*p - '0');
    scale = 0;
    if (fraction && p != stop && *p == '.') {
        const char* const decimals = ++p;
        for (; p != stop && static_cast<unsigned>(*p - '0') < 10; ++p) mantissa = mantissa * 10 + (*p - '0');
        scale = static_cast<int>(p - decimals);
    }
    const size_t shown = static_cast<size_t>(p - digits) - (scale > 0 || (p != digits && p[-1] == '.'));
    if (shown == 0 || p - digits > 18 || p == stop || !isTextSpace(*p)) return false;
    if (static_cast<size_t>(p - start) > maxToken) return false;
    last = std::string_view(start, static_cast<size_t>(p - start));
    begin = static_cast<size_t>(p - buffer.get());
    return true;
}

TextReader::Result TextReader::number(float& value)
{
    if (good && skipSpace()) {
        const size_t at = begin;
        uint64_t mantissa;
        int scale;
        bool negative;
        if (quickNumber(true, mantissa, scale, negative)) {
            if (mantissa <= (1u << 24) && scale <= 10) {
                float parsed = static_cast<float>(mantissa);
                parsed = parsed / exactFloatPowers[scale];
                value = withSign(parsed, negative);
                return Read;
            }
            begin = at; // the general path takes the word again
        }
    }
    std::string_view text;
    if (!word(text)) return End;
    return parseFloat(text, value) ? Read : NotANumber;
}

bool TextReader::plainNumber(float& value)
{
    if (!good || !skipSpace()) return false;
    const size_t at = begin;
    uint64_t mantissa;
    int scale;
    bool negative;
    if (!quickNumber(true, mantissa, scale, negative)) return false;
    if (mantissa > (1u << 24) || scale > 10) {
        begin = at;
        return false;
    }
    const float parsed = static_cast<float>(mantissa) / exactFloatPowers[scale];
    value = withSign(parsed, negative);
    return true;
}

TextReader::Result TextReader::number(double& value)
{
    std::string_view text;
    if (!word(text)) return End;
    return parseDouble(text, value) ? Read : NotANumber;
}

TextReader::Result TextReader::number(int64_t& value)
{
    if (good && skipSpace()) {
        uint64_t mantissa;
        int scale;
        bool negative;
        if (quickNumber(false, mantissa, scale, negative)) {
            const int64_t magnitude = static_cast<int64_t>(mantissa);
            value = negative ? -magnitude : magnitude;
            return Read;
        }
    }
    std::string_view text;
    if (!word(text)) return End;
    return parseInteger(text, value) ? Read : NotANumber;
}

uint64_t TextReader::maxBytesLeft()
{
    const uint64_t buffered = end - begin;
    if (exhausted) return buffered;
    // Qualified because this method hides the free function of the same name.
    const uint64_t rest = Sprinx::maxBytesLeft(in);
    const uint64_t most = std::numeric_limits<uint64_t>::max();
    // The stream's bound can be as large as the type allows; a wrapped sum would look like an
    // almost empty file.
    return rest > most - buffered ? most : rest + buffered;
}

bool TextReader::fits(int64_t count, uint64_t recordBytes, const char* what, uint64_t slack)
{
    if (!good || !countIsNatural(count, what)) return false;
    const uint64_t left = maxBytesLeft();
    const uint64_t most = std::numeric_limits<uint64_t>::max();
    const uint64_t room = left > most - slack ? most : left + slack;
    const uint64_t before = taken - (end - begin);
    const uint64_t whole = left > most - before ? most : left + before;
    return recordsFit(count, recordBytes, room, whole, what);
}

bool TextReader::finish()
{
    if (!good) return false;
    begin = end;
    if (!exhausted && !drained(in)) return false;
    return good;
}

TextWriter::TextWriter(std::ostream& out) : out(out), buffer(new char[capacity]) {}

void TextWriter::drain()
{
    // A failed write is not noticed here; the stream remembers it and flush reports it.
    if (used > 0) out.write(buffer.get(), static_cast<std::streamsize>(used));
    used = 0;
}

TextWriter& TextWriter::text(std::string_view text)
{
    if (text.size() > capacity - used) {
        drain();
        // Text larger than the whole buffer goes straight to the stream. Draining first keeps the
        // output in order.
        if (text.size() > capacity) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            return *this;
        }
    }
    std::memcpy(buffer.get() + used, text.data(), text.size());
    used += text.size();
    return *this;
}

TextWriter& TextWriter::valueLines(const ParticlesData& particles, const std::vector<ParticleAttribute>& attributes)
{
    ParticlesData::const_iterator it = particles.setupConstIterator();
    std::vector<ParticleAccessor> accessors;
    accessors.reserve(attributes.size()); // attached accessors must not move
    for (const ParticleAttribute& attribute : attributes) {
        accessors.emplace_back(attribute);
        it.attachAccessor(accessors.back());
    }
    for (; it.isValid(); ++it) {
        for (const ParticleAccessor& accessor : accessors) {
            components(accessor.type, accessor.valuesAt<char>(it), accessor.count, ' ');
        }
        put('\n');
    }
    return *this;
}

// Hands the buffered text to the stream but does not flush the stream itself. The result covers
// earlier writes too.
bool TextWriter::flush()
{
    drain();
    return !out.fail();
}

} // namespace Sprinx
