// The shared byte reader and writer of every format.
#include "ByteIO.h"
#include "FormatStreams.h"
#include "Messages.h"
#include "ParticleHeaders.h"
#include "StreamBounds.h"
#include "ZIP.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <limits>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Sprinx {

namespace {

// Doubles as the mark for "size unknown": maxBytesLeft returns it when a stream cannot tell its
// position or its end. bytesLeft, skip and fits test for it before doing arithmetic, since adding
// to it would wrap to a small count.
const uint64_t unbounded = std::numeric_limits<uint64_t>::max();
// Reads and skips move at most this much per stream call, so no single request is huge.
const uint64_t chunkBytes = 1 << 20;

} // namespace

// The result owns the container, so a reader can return nullptr at any point and gives up
// ownership with release() only once it has succeeded. The cast gives both branches of the
// conditional one pointer type.
OwnedParticles<> makeContainer(bool headersOnly)
{
    return OwnedParticles<>(headersOnly ? static_cast<ParticlesDataMutable*>(new ParticleHeaders) : create());
}

// These texts end in a space because the file name is printed straight after them.
const char* const unableToOpen = "Sprinx: Unable to open file ";
const char* const cannotOpen = "Sprinx: Can't open particle data file: ";

// The stream lives only for the duration of this call, so the core has to read all it needs before
// it returns. Its result is passed on as it is, nullptr included.
ParticlesDataMutable* readFile(const char* filename, const bool headersOnly, StreamReaderFunction core,
                               const char* openFailure, Opening opening)
{
    std::unique_ptr<std::istream> input =
        opening == Opening::Gzip
            ? openInput(filename)
            : std::unique_ptr<std::istream>(new std::ifstream(filename, std::ios::in | std::ios::binary));
    if (!*input) {
        messageStream() << openFailure << filename << std::endl;
        return nullptr;
    }
    return core(*input, filename, headersOnly);
}

// The returned pointer is borrowed, from `again` if there is a reopen function and from `first`
// otherwise, so the caller keeps both alive while reading. It is null if reopen returns null.
std::istream* secondPass(std::istream& first, std::streampos start, const Reopen& reopen,
                         std::unique_ptr<std::istream>& again)
{
    if (reopen) {
        again = reopen();
        return again.get();
    }
    // A first pass that ran into the end leaves the fail bit set, and seekg does nothing on a
    // failed stream, so the state is cleared before the seek.
    first.clear();
    first.seekg(start);
    return &first;
}

const char* const unableToOpenForWriting = "Sprinx Unable to open file ";

bool openForWriting(const char* filename, const bool compressed, std::unique_ptr<std::ostream>& output,
                    const char* openFailure)
{
    output = openOutput(filename, compressed);
    if (*output) return true;
    // Without a message of its own the caller gets the general one: the stream has already failed
    // here, so finishOutput reports a write error, drops the stream and returns false.
    if (!openFailure) return finishOutput(output, filename);
    messageStream() << openFailure << filename << std::endl;
    return false;
}

bool writeFile(const char* filename, const ParticlesData& particles, const bool compressed, StreamWriterFunction core,
               const char* openFailure)
{
    std::unique_ptr<std::ostream> output;
    if (!openForWriting(filename, compressed, output, openFailure)) return false;
    const bool written = core(*output, filename, particles);
    // Kept apart from the return expression so that the output is closed even when the core
    // failed; `written && finishOutput(...)` would skip it.
    const bool finished = finishOutput(output, filename);
    return written && finished;
}

std::unique_ptr<std::istream> openInput(const char* filename)
{
    return std::unique_ptr<std::istream>(Gzip_In(filename ? filename : "", std::ios::in | std::ios::binary));
}

std::unique_ptr<std::ostream> openOutput(const char* filename, bool compressed)
{
    const std::string name = filename ? filename : "";
    if (compressed) return std::unique_ptr<std::ostream>(Gzip_Out(name, std::ios::out | std::ios::binary));
    return std::unique_ptr<std::ostream>(new std::ofstream(name, std::ios::out | std::ios::binary | std::ios::trunc));
}

// Success is known only after the last buffered byte has been handed on, so the stream is flushed,
// then finished or closed, and checked after each step. `out` is empty afterwards whatever the
// outcome, and a call with an empty `out` returns false without a message.
bool finishOutput(std::unique_ptr<std::ostream>& out, const char* filename)
{
    if (!out) return false;
    bool ok = !out->fail();
    if (ok) out->flush();
    ok = ok && !out->fail();
    if (FinishableSink* sink = dynamic_cast<FinishableSink*>(out.get())) {
        // finish() stands to the left of && so that it runs even after an earlier failure.
        ok = sink->finish() && ok;
    } else if (std::ofstream* file = dynamic_cast<std::ofstream*>(out.get())) {
        // Closed explicitly because the destructor of an ofstream closes the file too but has no
        // way to report that it failed.
        file->close();
        ok = ok && !file->fail();
    }
    out.reset();
    if (!ok) messageStream() << "Sprinx: Error writing file " << (filename ? filename : "") << std::endl;
    return ok;
}

// Works on the buffer rather than the stream, so the stream's state bits stay as they are. A
// BoundedSource gives its own upper limit; other buffers are measured by seeking to the end and
// back.
uint64_t maxBytesLeft(std::istream& in)
{
    std::streambuf* buffer = in.rdbuf();
    if (!buffer) return 0;
    if (const BoundedSource* source = dynamic_cast<const BoundedSource*>(buffer)) return source->maxBytesLeft();
    const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return unbounded;
    const std::streampos end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
    // Puts the read position back before the result is judged, so the early return below leaves
    // the stream where it was too.
    buffer->pubseekpos(here, std::ios::in);
    if (end == std::streampos(-1) || end < here) return unbounded;
    return static_cast<uint64_t>(end - here);
}

// Reads a BoundedSource to its end so that an error in the part no reader asked for still shows.
// Other streams are left unread and count as drained.
bool drainCompressed(std::istream& in)
{
    if (!in.rdbuf() || !dynamic_cast<const BoundedSource*>(in.rdbuf())) return true;
    if (in.bad()) return false;
    std::unique_ptr<char[]> scratch(new char[chunkBytes]);
    while (in.read(scratch.get(), static_cast<std::streamsize>(chunkBytes))) {}
    // Only the bad bit counts, because the loop above normally ends by running out of data, which
    // sets the end and fail bits.
    return !in.bad();
}

// Reverses the bytes of each of `count` adjacent values in place. Width 1 takes the default
// branch, where reversing a single byte changes nothing.
void swapBlock(void* data, size_t width, size_t count)
{
    unsigned char* bytes = static_cast<unsigned char*>(data);
    switch (width) {
    case 2:
        for (size_t i = 0; i < count; ++i, bytes += 2) std::swap(bytes[0], bytes[1]);
        break;
    case 4: copyWords(bytes, bytes, count, true); break;
    case 8:
        for (size_t i = 0; i < count; ++i, bytes += 8) {
            uint64_t v;
            std::memcpy(&v, bytes, 8);
            v = __builtin_bswap64(v);
            std::memcpy(bytes, &v, 8);
        }
        break;
    default:
        for (size_t i = 0; i < count; ++i, bytes += width) std::reverse(bytes, bytes + width);
    }
}

namespace {

#ifdef __SSE2__
// Reverses each 32-bit word with SSE2 alone, which has no general byte shuffle. Bytes 01 02 03 04
// become 02 01 04 03 when each 16-bit half is swapped, then 04 03 02 01 when the halves trade
// places; the two shuffles do this for the lower and upper eight bytes.
inline __m128i swapWords(__m128i v)
{
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
}
#endif

// Word by word in registers: a copy through a small array stalls on mismatched loads and stores.
template <size_t words, bool swap>
void copyValuesOf(char* to, size_t toStride, const char* from, size_t fromStride, size_t n)
{
    // Only the first 4 * words bytes of each destination step are written. The rest of the stride
    // is untouched, which lets one field be filled inside a larger record.
    for (size_t i = 0; i < n; ++i, to += toStride, from += fromStride)
        for (size_t w = 0; w < words; ++w) {
            uint32_t value;
            std::memcpy(&value, from + 4 * w, 4);
            if (swap) value = __builtin_bswap32(value);
            std::memcpy(to + 4 * w, &value, 4);
        }
}

// Turns the run-time flag into a template argument, so it is tested once per call and not once per
// word.
template <size_t words>
void copyValuesOf(char* to, size_t toStride, const char* from, size_t fromStride, size_t n, bool swap)
{
    if (swap)
        copyValuesOf<words, true>(to, toStride, from, fromStride, n);
    else
        copyValuesOf<words, false>(to, toStride, from, fromStride, n);
}

} // namespace

// Used in place too (to == from), so every word is loaded before it is stored.
void copyWords(void* to, const void* from, size_t count, bool swap)
{
    char* out = static_cast<char*>(to);
    const char* in = static_cast<const char*>(from);
    if (!swap) {
        if (out != in) std::memmove(out, in, count * 4);
        return;
    }
    size_t i = 0;
#ifdef __SSE2__
    // Takes four words at a time and leaves the remainder to the loop below: of 10 words, 8 go
    // through here and 2 there. The loads and stores are the unaligned kind, as the data may start
    // at any byte.
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), swapWords(v));
    }
#endif
    for (; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, in + i * 4, 4);
        v = __builtin_bswap32(v);
        std::memcpy(out + i * 4, &v, 4);
    }
}

void copyValues(char* to, size_t toStride, const char* from, size_t fromStride, size_t words, size_t n, bool swap)
{
    // With both sides tightly packed, the n values form one run of words * n words, which
    // copyWords handles in bulk.
    if (toStride == words * 4 && fromStride == words * 4) {
        copyWords(to, from, words * n, swap);
        return;
    }
    switch (words) {
    case 1: copyValuesOf<1>(to, toStride, from, fromStride, n, swap); return;
    case 2: copyValuesOf<2>(to, toStride, from, fromStride, n, swap); return;
    case 3: copyValuesOf<3>(to, toStride, from, fromStride, n, swap); return;
    case 4: copyValuesOf<4>(to, toStride, from, fromStride, n, swap); return;
    // Reached for more than four words per value, where the count is no longer fixed at compile
    // time.
    default:
        for (size_t i = 0; i < n; ++i, to += toStride, from += fromStride) copyWords(to, from, words, swap);
    }
}

// A seekable stream is measured once, and later answers are derived from the bytes consumed since.
// If 1000 bytes were left when 356 had been consumed, then at 466 consumed the answer is 1000 -
// 110 = 890. A BoundedSource is asked afresh on each call.
uint64_t ByteReader::bytesLeft()
{
    if (!measured) {
        measured = true;
        source = in.rdbuf() ? dynamic_cast<const BoundedSource*>(in.rdbuf()) : nullptr;
        if (!source) {
            measuredLeft = maxBytesLeft(in);
            consumedAtMeasure = consumed;
        }
    }
    if (source) return source->maxBytesLeft();
    if (measuredLeft == unbounded) return unbounded;
    const uint64_t used = consumed - consumedAtMeasure;
    return used >= measuredLeft ? 0 : measuredLeft - used;
}

// Only the first failure is printed, since later ones usually follow from it, but `good` turns
// false each time and makes further reads return at once.
void ReadFailure::fail(const std::string& message)
{
    good = false;
    if (reported) return;
    reported = true;
    messageStream() << "Sprinx: " << message << std::endl;
}

void ReadFailure::failTruncated() { fail("Unexpected end of file " + filename); }

bool ReadFailure::countIsNatural(int64_t count, const char* what)
{
    if (count >= 0) return true;
    fail("Negative " + std::string(what) + " " + std::to_string(count) + " in file " + filename);
    return false;
}

// Divides the room instead of multiplying the count, which could overflow: 1100 bytes hold 10
// records of 110, so 11 are refused. Records of zero bytes are limited by the size of the whole
// file instead. The count must already be known not to be negative, or the cast would make it
// huge.
bool ReadFailure::recordsFit(int64_t count, uint64_t recordBytes, uint64_t room, uint64_t whole, const char* what)
{
    const uint64_t records = static_cast<uint64_t>(count);
    if (recordBytes == 0 ? records <= whole : records <= room / recordBytes) return true;
    fail(std::string(what) + " " + std::to_string(count) + " is more than file " + filename + " can hold");
    return false;
}

bool ReadFailure::drained(std::istream& in)
{
    if (drainCompressed(in)) return true;
    fail("Error reading file " + filename);
    return false;
}

// On failure the start of `data` may already be overwritten. `consumed` includes the bytes of a
// short read, so it keeps matching the stream's position.
bool ByteReader::read(void* data, uint64_t n)
{
    if (!good) return false;
    char* out = static_cast<char*>(data);
    while (n > 0) {
        const uint64_t step = std::min(n, chunkBytes);
        in.read(out, static_cast<std::streamsize>(step));
        consumed += static_cast<uint64_t>(in.gcount());
        if (static_cast<uint64_t>(in.gcount()) != step || in.bad()) {
            failTruncated();
            return false;
        }
        out += step;
        n -= step;
    }
    return true;
}

bool ByteReader::readWords(char* data, uint64_t n, size_t valueBytes, size_t stride, bool swap)
{
    const size_t words = valueBytes / 4;
    if (stride == valueBytes) {
        // Straight into place, swapped a chunk at a time while the chunk is still in cache.
        uint64_t left = n * valueBytes;
        while (left > 0) {
            // chunkBytes is a multiple of 4, so no word is split between two steps and each step
            // can be swapped by itself.
            const uint64_t step = std::min(left, chunkBytes);
            if (!read(data, step)) return false;
            if (swap) copyWords(data, data, static_cast<size_t>(step / 4), true);
            data += step;
            left -= step;
        }
        return true;
    }
    // At least one value per chunk, so the loop advances even when a single value is wider than
    // the block.
    const uint64_t perChunk = std::max<uint64_t>(1, ByteWriter::blockBytes / std::max<size_t>(valueBytes, 1));
    std::vector<char> chunk(static_cast<size_t>(std::min(n, perChunk) * valueBytes));
    while (n > 0) {
        const size_t step = static_cast<size_t>(std::min(n, perChunk));
        if (!read(chunk.data(), step * valueBytes)) return false;
        copyValues(data, stride, chunk.data(), valueBytes, words, step, swap);
        data += step * stride;
        n -= step;
    }
    return true;
}

bool ByteReader::skip(uint64_t n)
{
    if (!good) return false;
    if (n == 0) return true;
    const uint64_t left = bytesLeft();
    if (!source && left != unbounded) {
        // Compared before the seek because seeking beyond the end of a file can succeed, and the
        // truncation would go unnoticed until a later read.
        if (n > left) {
            failTruncated();
            return false;
        }
        in.seekg(static_cast<std::streamoff>(n), std::ios::cur);
        if (in.fail()) {
            failTruncated();
            return false;
        }
        // A seek bypasses read(), so the skipped bytes are counted here; bytesLeft would otherwise
        // report too many.
        consumed += n;
        return true;
    }
    // Streams that cannot seek: read and drop.
    std::vector<char> scratch(static_cast<size_t>(std::min<uint64_t>(n, 1 << 16)));
    while (n > 0) {
        const uint64_t step = std::min<uint64_t>(n, scratch.size());
        if (!read(scratch.data(), step)) return false;
        n -= step;
    }
    return true;
}

// To be called before allocating for a count taken from the file. A size that is unknown stays
// unbounded, the sum below being capped rather than wrapped, so such a stream refuses only
// negative counts.
bool ByteReader::fits(int64_t count, uint64_t recordBytes, const char* what)
{
    if (!good || !countIsNatural(count, what)) return false;
    const uint64_t left = bytesLeft();
    const uint64_t whole = left > unbounded - consumed ? unbounded : left + consumed;
    return recordsFit(count, recordBytes, left, whole, what);
}

// fits() comes first, so a negative length never reaches the unsigned cast. Length 0 gives an
// empty text; after a failed read the text may hold a partial result.
bool ByteReader::readString(std::string& text, int64_t length, const char* what, uint64_t maxLength)
{
    if (!fits(length, 1, what)) return false;
    if (static_cast<uint64_t>(length) > maxLength) {
        fail(std::string(what) + " " + std::to_string(length) + " is more than the " + std::to_string(maxLength) +
             " bytes allowed in file " + filename);
        return false;
    }
    text.clear();
    // Grown as the bytes arrive, so a compressed stream's generous bound never allocates ahead.
    uint64_t left = static_cast<uint64_t>(length);
    while (left > 0) {
        const uint64_t step = std::min(left, chunkBytes);
        const size_t at = text.size();
        text.resize(at + static_cast<size_t>(step));
        if (!read(&text[at], step)) return false;
        left -= step;
    }
    return true;
}

// The limit does not include the terminating zero: with maxLength 3, three characters and a zero
// are accepted, while a fourth character fails. The zero is consumed but not stored.
bool ByteReader::readZString(std::string& text, uint64_t maxLength)
{
    if (!good) return false;
    text.clear();
    for (;;) {
        char c;
        if (!in.get(c)) {
            failTruncated();
            return false;
        }
        ++consumed;
        if (c == 0) return true;
        if (text.size() >= maxLength) {
            fail("String longer than " + std::to_string(maxLength) + " bytes in file " + filename);
            return false;
        }
        text.push_back(c);
    }
}

bool ByteReader::finish() { return good && drained(in); }

void ByteWriter::write(const void* data, size_t n)
{
    if (n == 0) return;
    const char* bytes = static_cast<const char*>(data);
    if (used + n > capacity) {
        flush();
        // Data larger than the whole block goes directly to the stream. The flush just before it
        // keeps the bytes in order.
        if (n > capacity) {
            out.write(bytes, static_cast<std::streamsize>(n));
            return;
        }
    }
    std::memcpy(buffer.get() + used, bytes, n);
    used += n;
}

// Writes n values that lie `stride` bytes apart as one packed run. Only values that are already
// packed and need no swap can go out without passing through the block.
void ByteWriter::writeWords(const char* data, uint64_t n, size_t valueBytes, size_t stride, bool swap)
{
    if (n == 0 || valueBytes == 0) return;
    if (stride == valueBytes && !swap) {
        // One request for the whole run: the stream hands large writes to the file directly.
        flush();
        uint64_t left = n * valueBytes;
        while (left > 0) {
            const uint64_t step = std::min<uint64_t>(left, uint64_t(1) << 30);
            out.write(data, static_cast<std::streamsize>(step));
            data += step;
            left -= step;
        }
        return;
    }
    const size_t words = valueBytes / 4;
    const uint64_t perBlock = std::max<uint64_t>(1, capacity / valueBytes);
    if (valueBytes > capacity) {
        // Wider than the block: word by word.
        for (uint64_t i = 0; i < n; ++i, data += stride)
            for (size_t w = 0; w < words; ++w) {
                uint32_t v;
                std::memcpy(&v, data + w * 4, 4);
                if (swap) v = __builtin_bswap32(v);
                write(&v, 4);
            }
        return;
    }
    while (n > 0) {
        const size_t step = static_cast<size_t>(std::min(n, perBlock));
        // The values are packed and swapped directly in the writer's block, without an
        // intermediate buffer; perBlock keeps each step within its capacity.
        char* at = room(step * valueBytes);
        copyValues(at, valueBytes, data, stride, words, step, swap);
        commit(step * valueBytes);
        data += step * stride;
        n -= step;
    }
}

// Hands the block to the stream but does not flush the stream itself, which finishOutput does. As
// write() returns nothing, this result is where a failure of any earlier write shows up.
bool ByteWriter::flush()
{
    if (used > 0) {
        out.write(buffer.get(), static_cast<std::streamsize>(used));
        used = 0;
    }
    return !out.fail();
}

} // namespace Sprinx
