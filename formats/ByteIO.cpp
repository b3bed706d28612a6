// The shared byte reader and writer of every format.
#include "ByteIO.h"
#include "StreamBounds.h"
#include "ZIP.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <limits>
#include <vector>

namespace Sprinx {

namespace {

const uint64_t unbounded = std::numeric_limits<uint64_t>::max();
// Reads and skips move at most this much per stream call, so no single request is huge.
const uint64_t chunkBytes = 1 << 20;

} // namespace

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

bool finishOutput(std::unique_ptr<std::ostream>& out, const char* filename)
{
    if (!out) return false;
    bool ok = !out->fail();
    if (ok) out->flush();
    ok = ok && !out->fail();
    if (FinishableSink* sink = dynamic_cast<FinishableSink*>(out.get())) {
        ok = sink->finish() && ok;
    } else if (std::ofstream* file = dynamic_cast<std::ofstream*>(out.get())) {
        file->close();
        ok = ok && !file->fail();
    }
    out.reset();
    if (!ok) std::cerr << "Sprinx: Error writing file " << (filename ? filename : "") << std::endl;
    return ok;
}

uint64_t maxBytesLeft(std::istream& in)
{
    std::streambuf* buffer = in.rdbuf();
    if (!buffer) return 0;
    if (const BoundedSource* source = dynamic_cast<const BoundedSource*>(buffer)) return source->maxBytesLeft();
    const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return unbounded;
    const std::streampos end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
    buffer->pubseekpos(here, std::ios::in);
    if (end == std::streampos(-1) || end < here) return unbounded;
    return static_cast<uint64_t>(end - here);
}

bool drainCompressed(std::istream& in)
{
    if (!in.rdbuf() || !dynamic_cast<const BoundedSource*>(in.rdbuf())) return true;
    if (in.bad()) return false;
    std::unique_ptr<char[]> scratch(new char[chunkBytes]);
    while (in.read(scratch.get(), static_cast<std::streamsize>(chunkBytes))) {
    }
    return !in.bad();
}

void swapBlock(void* data, size_t width, size_t count)
{
    unsigned char* bytes = static_cast<unsigned char*>(data);
    switch (width) {
    case 2:
        for (size_t i = 0; i < count; ++i, bytes += 2) std::swap(bytes[0], bytes[1]);
        break;
    case 4:
        for (size_t i = 0; i < count; ++i, bytes += 4) {
            uint32_t v;
            std::memcpy(&v, bytes, 4);
            v = __builtin_bswap32(v);
            std::memcpy(bytes, &v, 4);
        }
        break;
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

void ByteReader::fail(const std::string& message)
{
    good = false;
    if (reported) return;
    reported = true;
    std::cerr << "Sprinx: " << message << std::endl;
}

void ByteReader::failTruncated() { fail("Unexpected end of file " + filename); }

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

bool ByteReader::skip(uint64_t n)
{
    if (!good) return false;
    if (n == 0) return true;
    const uint64_t left = bytesLeft();
    if (!source && left != unbounded) {
        if (n > left) {
            failTruncated();
            return false;
        }
        in.seekg(static_cast<std::streamoff>(n), std::ios::cur);
        if (in.fail()) {
            failTruncated();
            return false;
        }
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

bool ByteReader::fits(int64_t count, uint64_t recordBytes, const char* what)
{
    if (!good) return false;
    if (count < 0) {
        fail("Negative " + std::string(what) + " " + std::to_string(count) + " in file " + filename);
        return false;
    }
    const uint64_t left = bytesLeft();
    const uint64_t records = static_cast<uint64_t>(count);
    const uint64_t whole = left > unbounded - consumed ? unbounded : left + consumed;
    if (recordBytes == 0 ? records > whole : records > left / recordBytes) {
        fail(std::string(what) + " " + std::to_string(count) + " is more than file " + filename + " can hold");
        return false;
    }
    return true;
}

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

bool ByteReader::finish()
{
    if (!good) return false;
    if (!drainCompressed(in)) {
        fail("Error reading file " + filename);
        return false;
    }
    return true;
}

void ByteWriter::write(const void* data, size_t n)
{
    if (n == 0) return;
    const char* bytes = static_cast<const char*>(data);
    if (used + n > capacity) {
        flush();
        if (n > capacity) {
            out.write(bytes, static_cast<std::streamsize>(n));
            return;
        }
    }
    std::memcpy(buffer.get() + used, bytes, n);
    used += n;
}

bool ByteWriter::flush()
{
    if (used > 0) {
        out.write(buffer.get(), static_cast<std::streamsize>(used));
        used = 0;
    }
    return !out.fail();
}

} // namespace Sprinx
