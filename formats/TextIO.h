// The one word and line reader and the one number formatter of the text formats.
// Numbers are written and parsed as the classic locale has them, whatever locale the host
// has made global (some write decimal commas); input and output move in blocks.
#ifndef SPRINX_TEXTIO_H
#define SPRINX_TEXTIO_H

#include "ReadFailure.h"
#include "Sprinx.h"

#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include <emmintrin.h>
#define SPRINX_SHORT_DECIMALS 1
#endif

namespace Sprinx {

// Room any number takes from the formatters below.
const size_t maxNumberChars = 32;

// General notation with six significant digits, as a stream writes a number by default
// (0.1, 2.5e+07, 100000, 1e+06). Returns the end of the text written at out.
char* formatNumber(char* out, double value);
// General notation with the given number of significant digits.
char* formatNumber(char* out, double value, int precision);
char* formatInteger(char* out, int64_t value);
// The float with these bits in the general notation of six significant digits (formatNumber of
// its value), widened on the bits so that a denormals-are-zero host writes what is stored.
char* formatFloatBits(char* out, uint32_t bits);
// `count` stored 4-byte components (floats when `floats`, else 32-bit integers), each followed by
// the separator; the caller gives count * (maxNumberChars + 1) bytes of room.
char* formatComponents(char* out, const char* values, int count, bool floats, char separator);

// The whole text must be the number; a leading '+' is taken as a stream would take it.
bool parseFloat(std::string_view text, float& value);
// Only a plain decimal of at most nine digits ("-12.5", "7", ".5"): the words parseFloat takes
// fastest, with the same value; false for every other word, which may still be a number.
bool parsePlainDecimal(std::string_view text, float& value);
bool parseDouble(std::string_view text, double& value);
bool parseInteger(std::string_view text, int64_t& value);

class TextReader : public ReadFailure
{
public:
    // Words and lines longer than maxToken bytes fail the reader instead of growing its buffer.
    TextReader(std::istream& in, const char* filename, size_t maxToken = 1 << 20);

    // The next run of characters other than white space. False at the end of the input.
    // The text stays valid until the next call on the reader.
    bool word(std::string_view& text);
    // The next line without its line break (and without a '\r' before it). False at the end.
    bool line(std::string_view& text);
    // Every whole line buffered, line breaks kept: at least one line while any is left, the last
    // of the input perhaps without its break. lineSlack bytes after the text may be read; past
    // the input's end they are spaces. Callers that split these lines refuse one longer than
    // maxToken with lineTooLong(). False at the end.
    bool lines(std::string_view& text);
    static constexpr size_t lineSlack = 64;
    // Fails the reader as line() does on a line longer than maxToken.
    void lineTooLong();
    // True when nothing but white space is left.
    bool atEnd();
    // The next byte, white space included; -1 at the end of the input.
    int get()
    {
        if (begin == end && !fill()) return -1;
        return static_cast<unsigned char>(buffer[begin++]);
    }

    enum Result
    {
        Read,
        End,
        NotANumber
    };
    // The next word as a number; the word is kept for the caller's message when it is not one.
    Result number(float& value);
    Result number(double& value);
    Result number(int64_t& value);
    std::string_view lastWord() const { return last; }
    // The next word as a float when it is a plain decimal followed by white space, taken where it
    // lies (the fast path of number); false, with only white space taken, for any other word.
    bool plainNumber(float& value);

    // For parsing in place: the buffered bytes from the read position on, at least `want` of them
    // unless the input ends first. False when nothing is left. The bytes stay valid until the
    // next call on the reader; advance() takes those parsed.
    bool window(const char*& first, const char*& last, size_t want);
    void advance(const char* to) { begin = static_cast<size_t>(to - buffer.get()); }

    // Upper bound on the bytes still to come, the buffered ones included.
    uint64_t maxBytesLeft();
    // True when count records of at least recordBytes each (less `slack` bytes in all) can
    // still be in the input; records of no bytes count one byte each of the whole file.
    // Otherwise reports as the byte reader does and fails the reader.
    bool fits(int64_t count, uint64_t recordBytes, const char* what, uint64_t slack = 0);

    // The last step of a full read: drops what is buffered and checks the end of compressed
    // data (drainCompressed); false, reported, when it is damaged.
    bool finish();

private:
    bool fill();
    bool skipSpace();
    bool quickNumber(bool fraction, uint64_t& mantissa, int& scale, bool& negative);

    std::istream& in;
    size_t maxToken;
    std::unique_ptr<char[]> buffer;
    size_t capacity;
    size_t begin = 0;
    size_t end = 0;
    uint64_t taken = 0; // bytes read from the stream so far
    bool exhausted = false;
    std::string_view last;
};

// Buffered text output: text goes into a block that is handed to the stream in one call.
class TextWriter
{
public:
    explicit TextWriter(std::ostream& out);
    ~TextWriter() { flush(); }
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    TextWriter& text(std::string_view text);
    TextWriter& put(char c)
    {
        if (used == capacity) drain();
        buffer[used++] = c;
        return *this;
    }
    // A number in the stream's default notation (formatNumber).
    TextWriter& number(double value)
    {
        if (capacity - used < maxNumberChars) drain();
        used = static_cast<size_t>(formatNumber(buffer.get() + used, value) - buffer.get());
        return *this;
    }
    TextWriter& number(double value, int precision)
    {
        if (capacity - used < maxNumberChars) drain();
        used = static_cast<size_t>(formatNumber(buffer.get() + used, value, precision) - buffer.get());
        return *this;
    }
    // One stored 4-byte component: a float (VECTOR, FLOAT) or a 32-bit integer (the other types).
    TextWriter& component(ParticleAttributeType type, const char* value)
    {
        uint32_t bits;
        int32_t number;
        std::memcpy(&bits, value, 4);
        std::memcpy(&number, value, 4);
        if (capacity - used < maxNumberChars) drain();
        char* const at = buffer.get() + used;
        char* const end = type == VECTOR || type == FLOAT ? formatFloatBits(at, bits) : formatInteger(at, number);
        used = static_cast<size_t>(end - buffer.get());
        return *this;
    }
    // `count` stored components of one type, each followed by the separator.
    TextWriter& components(ParticleAttributeType type, const char* values, int count, char separator)
    {
        const bool floats = type == VECTOR || type == FLOAT;
        while (count > 0) {
            const int now = count < blockComponents ? count : blockComponents;
            if (capacity - used < static_cast<size_t>(now) * (maxNumberChars + 1)) drain();
            used = static_cast<size_t>(formatComponents(buffer.get() + used, values, now, floats, separator) -
                                       buffer.get());
            values += 4 * now;
            count -= now;
        }
        return *this;
    }
    TextWriter& integer(int64_t value)
    {
        if (capacity - used < maxNumberChars) drain();
        used = static_cast<size_t>(formatInteger(buffer.get() + used, value) - buffer.get());
        return *this;
    }
    // One line a particle: every component of the attributes, each followed by a space.
    TextWriter& valueLines(const ParticlesData& particles, const std::vector<ParticleAttribute>& attributes);
    // Hands the buffered text to the stream; false when the stream has failed.
    bool flush();

private:
    void drain();

    static const size_t capacity = 1 << 20;
    static const int blockComponents = 4096; // formatted between checks for room
    std::ostream& out;
    std::unique_ptr<char[]> buffer;
    size_t used = 0;
};

// Splits a ptc declaration "<type> <name>\n" into its type and name.
bool ParseSpec(const std::string& spec, std::string& type, std::string& name);

// The scales of decimalFloat: 10^-decimals at [decimals], -10^-decimals at [11 + decimals], each
// the nearest double.
inline constexpr double decimalScales[22] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                             1e-8,  1e-9,  1e-10, -1e0,  -1e-1, -1e-2, -1e-3, -1e-4,
                                             -1e-5, -1e-6, -1e-7, -1e-8, -1e-9, -1e-10};

// mantissa / 10^decimals as the nearest float, negated when `negative` (-0 for a zero), for a
// mantissa up to 2^24 and up to ten decimals, without the divider's wait: the product in double
// precision (10^-decimals rounded, then the product rounded) is within 2^-52 of the quotient,
// while the quotient is never within 2^-48 of a point halfway between two floats (its
// denominator 5^decimals is odd and below 2^24), so it rounds to the float the division gives.
inline float decimalFloat(uint32_t mantissa, unsigned decimals, bool negative)
{
    return static_cast<float>(static_cast<double>(mantissa) * decimalScales[11 * negative + decimals]);
}

// The value with its sign bit set when negative: no branch on a sign that changes from number
// to number.
inline float withSign(float magnitude, bool negative)
{
    uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    bits ^= static_cast<uint32_t>(negative) << 31;
    std::memcpy(&magnitude, &bits, sizeof bits);
    return magnitude;
}

#ifdef SPRINX_SHORT_DECIMALS
// Up to eight digits at p, with one '.' among them when `fraction` allows it, found in the
// sixteen bytes from p with one compare and converted in a few multiplications, without a loop
// whose end varies from word to word. p[stop] is the byte after them; decimals counts the
// digits after the point. False when there is no digit, more than eight, or no end in the block.
struct ShortDecimal
{
    uint32_t mantissa;
    unsigned stop;
    unsigned decimals;
};
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool
shortDecimalDigits(const char* p, bool fraction, ShortDecimal& found)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i isDigit =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
    const unsigned digitBits = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
    const unsigned first = static_cast<unsigned>(__builtin_ctz(~digitBits | 0x10000u));
    const bool point = fraction && first < 16 && p[first] == '.';
    const unsigned stopAt =
        point ? static_cast<unsigned>(__builtin_ctz((~digitBits & ~((2u << first) - 1)) | 0x10000u)) : first;
    const unsigned count = stopAt - point;
    if (stopAt >= 16 || count < 1 || count > 8) return false;
    uint64_t low, high;
    std::memcpy(&low, p, 8);
    std::memcpy(&high, p + 8, 8);
    unsigned __int128 text = low | static_cast<unsigned __int128>(high) << 64;
    if (point) {
        const unsigned __int128 before = (static_cast<unsigned __int128>(1) << (8 * first)) - 1;
        text = (text & before) | ((text >> (8 * (first + 1))) << (8 * first));
    }
    uint64_t word = static_cast<uint64_t>(text);
    if (count < 8) // right-aligned, '0' in front
        word = (word << (8 * (8 - count))) | (0x3030303030303030ull >> (8 * count));
    uint64_t value = word - 0x3030303030303030ull;
    value = value * 10 + (value >> 8);
    value = (((value & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
             (((value >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
            32;
    found = {static_cast<uint32_t>(value), stopAt, point ? stopAt - first - 1 : 0};
    return true;
}
#endif

// White space as the classic locale has it: blank, tab, line feed, vertical tab, form feed, return.
inline bool isTextSpace(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') < 5; }

// The window the readers ask for when they parse in place: room for all but the longest lines,
// whose values then go the general way.
const size_t inPlaceWindow = 1 << 16;

// Numbers taken where they lie in a window of the reader's block (TextReader::window), with the
// values number() gives them: plain decimals ("-12.5", "7", ".5") of at most ten decimals whose
// digits a float holds exactly, and integers of at most nine digits. A number word runs up to the
// first byte other than a digit, '.' or '-'; the caller then takes what must follow it (space()
// where only white space ends a word, skipSpace() and take() before a parenthesis), so that a
// word ended by anything else ("1e3", "2x") is never taken. Any other word, or one that reaches
// the window's end, gives false; the caller reads it the general way.
// Kept in locals, the position stays in a register across the stores of the values.
class InPlaceNumbers
{
public:
    InPlaceNumbers(const char* first, const char* last) : p(first), end(last) {}

    const char* at() const { return p; }
    void skipSpace()
    {
        while (p != end && isTextSpace(*p)) ++p;
    }
    // At least one white-space byte, and all that follow it.
    bool space()
    {
        if (p == end || !isTextSpace(*p)) return false;
        ++p;
        skipSpace();
        return true;
    }
    bool take(char c)
    {
        if (p == end || *p != c) return false;
        ++p;
        return true;
    }
    bool plainFloat(float& value)
    {
        uint64_t mantissa;
        unsigned decimals;
        bool negative;
        if (!decimal(true, mantissa, decimals, negative) || mantissa > (1u << 24) || decimals > 10) return false;
        value = decimalFloat(static_cast<uint32_t>(mantissa), decimals, negative);
        return true;
    }
    bool plainInteger(int32_t& value)
    {
        uint64_t magnitude;
        unsigned decimals;
        bool negative;
        if (!decimal(false, magnitude, decimals, negative) || magnitude >= 1000000000) return false;
        const int32_t number = static_cast<int32_t>(magnitude);
        value = negative ? -number : number;
        return true;
    }

private:
    // The word at p as digits and decimals, p moved past it.
    bool decimal(bool fraction, uint64_t& mantissa, unsigned& decimals, bool& negative)
    {
#ifdef SPRINX_SHORT_DECIMALS
        if (end - p >= 16) {
            uint32_t digits;
            const int length = shortWord(fraction, digits, decimals, negative);
            if (length > 0) {
                mantissa = digits;
                p += length;
                return true;
            }
            if (length < 0) return false;
        }
#endif
        negative = p != end && *p == '-';
        const char* q = p + negative;
        if (!longDecimal(q, fraction, mantissa, decimals) || q == end) return false;
        p = q;
        return true;
    }
#ifdef SPRINX_SHORT_DECIMALS
    // The word in the sixteen bytes from p, from one load: its length is a single mask's, so that
    // the next word's position does not wait for the conversion of the digits. The length of a
    // word of at most eight digits, a '-' in front and one '.'; -1 for a word that is no number;
    // 0 for one the bytes cannot settle (more digits, no end in them).
    int shortWord(bool fraction, uint32_t& mantissa, unsigned& decimals, bool& negative) const
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Digits: bytes - '0' below 10 unsigned, compared signed after moving 0 to -128.
        const __m128i digit =
            _mm_cmpgt_epi8(_mm_set1_epi8(-128 + 10), _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '0'))));
        const __m128i dot = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'));
        const __m128i minus = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'));
        const unsigned dotBits = static_cast<unsigned>(_mm_movemask_epi8(dot));
        const unsigned minusBits = static_cast<unsigned>(_mm_movemask_epi8(minus));
        const unsigned wordBits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(digit, dot), minus)));
        const unsigned length = static_cast<unsigned>(__builtin_ctz(~wordBits)); // 16 at most
        if (length == 16) return 0;
        const unsigned inWord = (1u << length) - 1;
        const unsigned dots = dotBits & inWord;
        negative = minusBits & 1;
        const unsigned count = length - negative - (dots != 0);
        // A '-' past the first byte, two points, or a point in an integer: the general way decides.
        if ((minusBits & inWord & ~1u) || (dots & (dots - 1)) || (!fraction && dots)) return -1;
        if (count - 1 > 7) return count == 0 ? -1 : 0;
        // The digits from the bytes before the point and those after it, which a load one byte
        // further on has in their places.
        const char* const digits = p + negative;
        uint64_t before, after;
        std::memcpy(&before, digits, 8);
        std::memcpy(&after, digits + 1, 8);
        const unsigned point = dots ? static_cast<unsigned>(__builtin_ctz(dots)) - negative : 8;
        const uint64_t kept = point >= 8 ? ~0ull : (1ull << (8 * point)) - 1;
        decimals = dots ? length - negative - point - 1 : 0;
        // Right-aligned, '0' in front.
        const uint64_t word = (((before & kept) | (after & ~kept)) << (8 * (8 - count))) |
                              ((0x3030303030303030ull >> (8 * count - 1)) >> 1);
        uint64_t value = word - 0x3030303030303030ull;
        value = value * 10 + (value >> 8);
        value = (((value & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
                 (((value >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
                32;
        mantissa = static_cast<uint32_t>(value);
        return static_cast<int>(length);
    }
#endif
    // Digits a byte at a time, at most nineteen (the mantissa cannot overflow); q is left on the
    // byte after them.
    bool longDecimal(const char*& q, bool fraction, uint64_t& mantissa, unsigned& decimals) const
    {
        const char* const digits = q;
        mantissa = 0;
        for (; q != end && static_cast<unsigned>(*q - '0') < 10; ++q) {
            if (q - digits == 19) return false;
            mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
        }
        decimals = 0;
        bool point = false;
        if (fraction && q != end && *q == '.') {
            point = true;
            const char* const first = ++q;
            for (; q != end && static_cast<unsigned>(*q - '0') < 10; ++q) {
                if (q - digits == 20) return false;
                mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
            }
            decimals = static_cast<unsigned>(q - first);
        }
        return q - digits > point;
    }

    const char* p;
    const char* const end;
};

// How often a reader tries to parse in place: every line while that works, and after lines
// that did not, again only after a wait that doubles with each further failure (to some 256
// lines), so that a file of other forms costs little more than the general way alone.
class InPlaceTries
{
public:
    bool due()
    {
        if (wait == 0) return true;
        --wait;
        return false;
    }
    void succeeded() { misses = 0; }
    void failed()
    {
        misses = misses < 128 ? 2 * misses + 1 : 255;
        wait = misses;
    }

private:
    unsigned misses = 0;
    unsigned wait = 0;
};

} // namespace Sprinx

#endif
