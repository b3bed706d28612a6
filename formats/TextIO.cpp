// The shared word and line reader and number formatter of the text formats.
#include "TextIO.h"
#include "ByteIO.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>

namespace Sprinx {

namespace {

const size_t initialCapacity = 1 << 16;

inline bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A leading '+' is part of a number for a stream; from_chars takes none.
inline bool dropPlus(const char*& first, const char* last)
{
    if (first != last && *first == '+') {
        ++first;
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
    if (result.ec == std::errc()) return std::fabs(wide) < 1.0;
    // Out of the double's range too: tiny when the exponent is negative.
    const char* e = std::find_if(first, last, [](char c) { return c == 'e' || c == 'E'; });
    return e != last && e + 1 != last && e[1] == '-';
}

} // namespace

char* formatNumber(char* out, double value) { return formatNumber(out, value, 6); }

char* formatNumber(char* out, double value, int precision)
{
    return std::to_chars(out, out + maxNumberChars, value, std::chars_format::general, precision).ptr;
}

char* formatInteger(char* out, int64_t value) { return std::to_chars(out, out + maxNumberChars, value).ptr; }

bool parseFloat(std::string_view text, float& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (!dropPlus(first, last)) return false;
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
    : in(in), filename(filename ? filename : ""), maxToken(std::max<size_t>(maxToken, 1)),
      buffer(new char[initialCapacity]), capacity(initialCapacity)
{
}

void TextReader::fail(const std::string& message)
{
    good = false;
    if (reported) return;
    reported = true;
    std::cerr << "Sprinx: " << message << std::endl;
}

void TextReader::failTruncated() { fail("Unexpected end of file " + filename); }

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
        std::unique_ptr<char[]> larger(new char[std::max(grown, capacity + 1)]);
        std::memcpy(larger.get(), buffer.get(), end);
        buffer.swap(larger);
        capacity = std::max(grown, capacity + 1);
    }
    in.read(buffer.get() + end, static_cast<std::streamsize>(capacity - end));
    const size_t got = static_cast<size_t>(in.gcount());
    end += got;
    if (got == 0) {
        exhausted = true;
        if (in.bad()) fail("Error reading file " + filename);
        return false;
    }
    return true;
}

bool TextReader::skipSpace()
{
    for (;;) {
        while (begin < end && isSpace(buffer[begin])) ++begin;
        if (begin < end) return true;
        if (!fill()) return false;
    }
}

bool TextReader::word(std::string_view& text)
{
    if (!good || !skipSpace()) return false;
    size_t scanned = begin;
    for (;;) {
        while (scanned < end && !isSpace(buffer[scanned])) ++scanned;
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
    text = std::string_view(buffer.get() + begin, scanned - begin);
    begin = scanned;
    last = text;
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
    text = std::string_view(buffer.get() + begin, stop - begin);
    begin = scanned < end ? scanned + 1 : scanned;
    last = text;
    return true;
}

bool TextReader::atEnd() { return !skipSpace(); }

TextReader::Result TextReader::number(float& value)
{
    std::string_view text;
    if (!word(text)) return End;
    return parseFloat(text, value) ? Read : NotANumber;
}

TextReader::Result TextReader::number(double& value)
{
    std::string_view text;
    if (!word(text)) return End;
    return parseDouble(text, value) ? Read : NotANumber;
}

TextReader::Result TextReader::number(int64_t& value)
{
    std::string_view text;
    if (!word(text)) return End;
    return parseInteger(text, value) ? Read : NotANumber;
}

uint64_t TextReader::maxBytesLeft()
{
    const uint64_t buffered = end - begin;
    if (exhausted) return buffered;
    const uint64_t rest = Sprinx::maxBytesLeft(in);
    const uint64_t most = std::numeric_limits<uint64_t>::max();
    return rest > most - buffered ? most : rest + buffered;
}

bool TextReader::fits(int64_t count, uint64_t recordBytes, const char* what, uint64_t slack)
{
    if (!good) return false;
    if (count < 0) {
        fail("Negative " + std::string(what) + " " + std::to_string(count) + " in file " + filename);
        return false;
    }
    const uint64_t left = maxBytesLeft();
    const uint64_t most = std::numeric_limits<uint64_t>::max();
    const uint64_t room = left > most - slack ? most : left + slack;
    if (recordBytes != 0 && static_cast<uint64_t>(count) > room / recordBytes) {
        fail(std::string(what) + " " + std::to_string(count) + " is more than file " + filename + " can hold");
        return false;
    }
    return true;
}

TextWriter::TextWriter(std::ostream& out) : out(out), buffer(new char[capacity]) {}

void TextWriter::drain()
{
    if (used > 0) out.write(buffer.get(), static_cast<std::streamsize>(used));
    used = 0;
}

TextWriter& TextWriter::text(std::string_view text)
{
    if (text.size() > capacity - used) {
        drain();
        if (text.size() > capacity) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            return *this;
        }
    }
    std::memcpy(buffer.get() + used, text.data(), text.size());
    used += text.size();
    return *this;
}

bool TextWriter::flush()
{
    drain();
    return !out.fail();
}

} // namespace Sprinx
