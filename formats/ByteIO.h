// The one way readers take bytes, counts and lengths from a file, and writers put them.
// Every count or length a file states is checked against what the stream can still hold
// before anything is allocated; every read reports failure instead of leaving garbage.
#ifndef SPRINX_BYTEIO_H
#define SPRINX_BYTEIO_H

#include "OwnedParticles.h"
#include "ReadFailure.h"
#include "Sprinx.h"
#include "StreamBounds.h"

#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

namespace Sprinx {

// Opens a reader's input through Gzip_In (in | binary).
std::unique_ptr<std::istream> openInput(const char* filename);
// Opens a writer's output: Gzip_Out when compressed, else a plain file (out | binary, truncating).
std::unique_ptr<std::ostream> openOutput(const char* filename, bool compressed);
// Flushes and closes a writer's output (finishing compressed data); false when anything failed,
// after writing "Sprinx: Error writing file <name>".
bool finishOutput(std::unique_ptr<std::ostream>& out, const char* filename);

// Upper bound on the bytes the stream can still deliver: exact for seekable plain files,
// a deflate-ratio bound for compressed input, unbounded when nothing can be known.
uint64_t maxBytesLeft(std::istream& in);
// For compressed input, reads and drops what is left of the data, so that a damaged end (a
// trailer that does not match, a cut stream) is seen; false when it was. True for plain input.
bool drainCompressed(std::istream& in);

// Names, strings and word lists a file states are refused past these sizes.
const uint64_t maxNameBytes = 1 << 20;
const size_t maxListWords = 1 << 16;

// Byte order helpers.
inline bool hostIsLittleEndian()
{
    const uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}
template <class T> inline T byteSwapped(T value)
{
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}
// Swaps each of count values of `width` bytes in place.
void swapBlock(void* data, size_t width, size_t count);
// Copies count 4-byte words from `from` to `to` (the same place, or not overlapping), swapping each
// word's bytes when `swap` is set.
void copyWords(void* to, const void* from, size_t count, bool swap);
// Copies n values of `words` 4-byte words, the i-th taken at from + i * fromStride and put at
// to + i * toStride (strides in bytes), swapping each word's bytes when `swap` is set.
void copyValues(char* to, size_t toStride, const char* from, size_t fromStride, size_t words, size_t n, bool swap);

// Calls visit(particles) for each run of consecutive particles the iterator gives, starting at
// its current particle; within a run every attached accessor's values lie its stride apart.
template <class Iterator, class Visit> void forEachRun(Iterator& it, Visit visit)
{
    while (it.isValid()) {
        visit(it.last - it.current + 1);
        it.current = it.last;
        ++it;
    }
}
// The same for one attached accessor: visit(values, particles, stride), values null for an
// attribute without storage.
template <class Iterator, class Visit> void forEachRun(Iterator& it, ParticleAccessor& accessor, Visit visit)
{
    forEachRun(it, [&](uint64_t particles) {
        visit(accessor.valuesAt<char>(it), particles, static_cast<size_t>(accessor.stride));
    });
}

// Converts count values between big-endian and host order in place (no-op on big-endian hosts).
inline void bigEndianBlock(void* data, size_t width, size_t count)
{
    if (hostIsLittleEndian()) swapBlock(data, width, count);
}
inline void littleEndianBlock(void* data, size_t width, size_t count)
{
    if (!hostIsLittleEndian()) swapBlock(data, width, count);
}

class ByteReader : public ReadFailure
{
public:
    ByteReader(std::istream& in, const char* filename) : ReadFailure(filename), in(in) {}

    std::istream& stream() { return in; }

    // Exactly n bytes, read in bounded chunks; false (and "Sprinx: Unexpected end of file <name>") otherwise.
    bool read(void* data, uint64_t n);
    template <class T> bool readBE(T& value)
    {
        if (!read(&value, sizeof(T))) return false;
        if (hostIsLittleEndian()) value = byteSwapped(value);
        return true;
    }
    template <class T> bool readLE(T& value)
    {
        if (!read(&value, sizeof(T))) return false;
        if (!hostIsLittleEndian()) value = byteSwapped(value);
        return true;
    }
    // n values of valueBytes (a whole number of 4-byte words) into data, each `stride` bytes after
    // the one before, every word's bytes swapped when `swap` is set. Contiguous values are read
    // straight into place.
    bool readWords(char* data, uint64_t n, size_t valueBytes, size_t stride, bool swap);
    // Passes over n bytes: a seek on plain files, reading in chunks on streams that cannot seek.
    bool skip(uint64_t n);

    // True when count records of recordBytes each can still be in the stream (count >= 0, 64-bit
    // arithmetic). Records of no bytes count one byte each of the whole file, so that a small file
    // never yields billions of them. Otherwise writes "Sprinx: <what> <count> is more than file
    // <name> can hold" (or "Sprinx: Negative <what> <count> in file <name>") and fails the reader.
    bool fits(int64_t count, uint64_t recordBytes, const char* what);
    // A string of `length` bytes (checked with fits first); more than maxLength bytes fail.
    bool readString(std::string& text, int64_t length, const char* what, uint64_t maxLength = maxNameBytes);
    // Bytes up to a zero byte (not kept); fails at end of stream or past maxLength bytes.
    bool readZString(std::string& text, uint64_t maxLength = maxNameBytes);
    // The last step of a full read: checks the end of compressed data (drainCompressed).
    bool finish();

private:
    // What the stream can still deliver. A plain file is measured once (seeking costs system
    // calls and the stream's buffer); after that the bytes taken through this reader count down.
    uint64_t bytesLeft();

    std::istream& in;
    bool measured = false;
    const BoundedSource* source = nullptr;
    uint64_t consumed = 0;
    uint64_t measuredLeft = 0;
    uint64_t consumedAtMeasure = 0;
};

// Buffered writer: values go into a block that is written to the stream in one call.
class ByteWriter
{
public:
    explicit ByteWriter(std::ostream& out) : out(out) { buffer.reset(new char[capacity]); }
    ~ByteWriter() { flush(); }

    void write(const void* data, size_t n);
    template <class T> void writeBE(T value)
    {
        if (hostIsLittleEndian()) value = byteSwapped(value);
        write(&value, sizeof(T));
    }
    template <class T> void writeLE(T value)
    {
        if (!hostIsLittleEndian()) value = byteSwapped(value);
        write(&value, sizeof(T));
    }
    // The mirror of ByteReader::readWords: contiguous values that need no swap go to the stream
    // as they are, the others through the block.
    void writeWords(const char* data, uint64_t n, size_t valueBytes, size_t stride, bool swap);
    // Room for n bytes (n <= blockBytes) at the end of the block; commit() takes what was filled.
    char* room(size_t n)
    {
        if (capacity - used < n) flush();
        return buffer.get() + used;
    }
    void commit(size_t n) { used += n; }
    // Hands the buffered bytes to the stream; false when the stream has failed.
    bool flush();

    static const size_t blockBytes = 1 << 20;

private:
    static const size_t capacity = blockBytes;
    std::ostream& out;
    std::unique_ptr<char[]> buffer;
    size_t used = 0;
};

// The container a read fills, released on every path that does not hand it to the caller:
// headers only (no particle storage) or a full container.
OwnedParticles<> makeContainer(bool headersOnly);

// True for the empty handle a container gives back when it refuses an attribute.
inline bool isRefused(const ParticleAttribute& attribute)
{
    return attribute.type == NONE && attribute.count == 0 && attribute.name.empty();
}

// Adds the attributes a file declares. The container refuses a name it already holds with its own
// message; after the first refusal, later repeats in the same file are refused quietly, so a file
// that repeats a name a million times does not flood the error stream.
class FileAttributes
{
public:
    explicit FileAttributes(ParticlesDataMutable& particles) : particles(particles) {}
    ParticleAttribute add(const char* name, ParticleAttributeType type, int count)
    {
        ParticleAttribute existing;
        if (refusedOnce && particles.attributeInfo(name, existing)) return ParticleAttribute();
        const ParticleAttribute added = particles.addAttribute(name, type, count);
        if (isRefused(added)) refusedOnce = true;
        return added;
    }

private:
    ParticlesDataMutable& particles;
    bool refusedOnce = false;
};

// The pdb format's strings: bytes up to a zero byte, which ends the string and is not part of
// it; error stays true when the stream ends first.
std::string GetString(std::istream& stream, bool& error);

} // namespace Sprinx

#endif
