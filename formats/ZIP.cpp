// Gzip files (RFC 1952) and zip archives of stored or deflated members. zlib does the raw
// deflate coding (window bits -15); the gzip header and trailer and the zip headers are read
// and written here. All multi-byte values are little-endian.
#include "FormatStreams.h"
#include "Messages.h"
#include "ZIP.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace Sprinx {

namespace {

// Buffer sizes chosen by bench_gzip; the putback room is the only size callers can see.
const size_t inputSize = 128 * 1024;
const size_t outputSize = 128 * 1024;
// Consumed bytes kept in front of the get area when the buffer is refilled, so that up to four
// characters can be put back across a refill.
const size_t putback = 4;
// Size of the first decode. underflow doubles it on each refill up to outputSize: 4096, 8192 and
// so on, reaching 131072 after five doublings.
const size_t firstFill = 4096;
// zlib's counts are 32-bit.
const size_t maxChunk = size_t(1) << 30;
const size_t compressPiece = 64 * 1024;
// Deflate expands at most 1032-fold; the constant covers a match still being copied.
const uint64_t deflateRatio = 1032;
const uint64_t deflateSlack = 8192;

// Written low byte first, so the local signature appears in the file as the bytes 50 4b 03 04.
const uint32_t localSignature = 0x04034b50;
const uint32_t centralSignature = 0x02014b50;
const uint32_t endSignature = 0x06054b50;
const uint32_t zip64LocatorSignature = 0x07064b50;
// Fixed parts only; the name, extra field and comment follow them and have their lengths stored
// inside the header.
const size_t localHeaderSize = 30;
const size_t centralHeaderSize = 46;
const size_t endRecordSize = 22;
// 32-bit sizes and offsets; the all-ones value means "see the zip64 record", so it is never written.
const uint64_t zipLimit = 0xFFFFFFFFu;
// The end record holds the member count in 16 bits.
const size_t maxMembers = 0xFFFF;

const unsigned char gzipMagic1 = 0x1f, gzipMagic2 = 0x8b;
// Header flag bits that announce optional fields. Each one changes where the compressed data
// starts, so readGzipHeader has to step over every field that is announced.
const unsigned char FHCRC = 0x02, FEXTRA = 0x04, FNAME = 0x08, FCOMMENT = 0x10;

void report(const std::string& message) { messageStream() << message << std::endl; }

// Assembled byte by byte, so neither the alignment of p nor the byte order of the machine matters:
// the bytes 34 12 give 0x1234.
uint16_t get16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t get32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// The pointer is taken by reference and left just after the value, so consecutive calls lay out a
// record field by field and the order of the calls is the file layout.
void put16(unsigned char*& p, uint16_t v)
{
    *p++ = uint8_t(v);
    *p++ = uint8_t(v >> 8);
}
void put32(unsigned char*& p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) *p++ = uint8_t(v >> (8 * i));
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SPRINX_CLMUL_CRC 1
// CRC-32 by carry-less multiplication: the bytes are folded 64 at a time into 128 bits, which a
// Barrett reduction turns into the CRC. Works on the raw register (no pre- and post-inversion);
// n is a multiple of 16 and at least 64. Several times faster than the table-driven CRC, which
// otherwise costs about a tenth of the time spent reading a gzip file.
#define SPRINX_CLMUL __attribute__((target("pclmul,sse4.1")))
// The unaligned load lets callers pass a pointer from anywhere in a buffer.
SPRINX_CLMUL inline __m128i load(const unsigned char* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
// One folding step: the two 64-bit halves of x are multiplied by the matching halves of k, which
// moves x forward over the distance k was made for, and the result is combined with the data found
// there.
SPRINX_CLMUL inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

SPRINX_CLMUL uint32_t crcFold(uint32_t crc, const unsigned char* p, size_t n)
{
    const __m128i k2k1 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i k4k3 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i poly = _mm_set_epi64x(0x1F7011641, 0x1DB710641); // u' and P'
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    // The incoming register is mixed into the first four bytes, which is what lets a CRC be
    // continued from one buffer to the next.
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    p += 64;
    n -= 64;
    // Four independent lanes, each folded over 64 bytes a round, so the multiplications of one
    // round don't wait for each other.
    for (; n >= 64; n -= 64, p += 64) {
        x1 = fold(x1, k2k1, load(p));
        x2 = fold(x2, k2k1, load(p + 16));
        x3 = fold(x3, k2k1, load(p + 32));
        x4 = fold(x4, k2k1, load(p + 48));
    }
    // The lanes are 16 bytes apart, so joining them uses the constants for a 16-byte distance, as
    // does the loop for the remaining 16-byte blocks.
    x1 = fold(x1, k4k3, x2);
    x1 = fold(x1, k4k3, x3);
    x1 = fold(x1, k4k3, x4);
    for (; n >= 16; n -= 16, p += 16) x1 = fold(x1, k4k3, load(p));
    // 128 to 64 bits, then 64 to 32, then the reduction.
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(k4k3, x1, 0x01), _mm_srli_si128(x1, 8));
    __m128i x2r = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00), x2r);
    const __m128i keep = x1;
    // Barrett step: the low 32 bits times u', cut to 32 bits and multiplied by P', give the
    // multiple of the polynomial that cancels the low word of keep. The CRC is then left in the
    // second 32-bit word, hence the extract of element 1.
    x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
    x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x00);
    return uint32_t(_mm_extract_epi32(_mm_xor_si128(x1, keep), 1));
}

// The folding functions are compiled for instructions that the processor may lack, so this has to
// be asked before crcFold is called. The answer is found once and kept.
bool haveClmul()
{
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return have;
}
#endif

// Continues a CRC-32 in zlib's convention: start with 0 and pass the previous result back in, and
// the pieces give the same value as the whole would. Both paths below must agree, because one
// buffer can use both.
uint32_t crcOf(uint32_t crc, const char* data, size_t n)
{
#ifdef SPRINX_CLMUL_CRC
    if (n >= 64 && haveClmul()) {
        // Rounds down to a multiple of 16, as crcFold requires. For n = 100, 96 bytes are folded
        // and the last 4 go through zlib. The inversions around the call convert between zlib's
        // convention and the raw register.
        const size_t folded = n & ~size_t(15);
        crc = ~crcFold(~crc, reinterpret_cast<const unsigned char*>(data), folded);
        data += folded;
        n -= folded;
    }
#endif
    while (n > 0) {
        const size_t chunk = std::min(n, maxChunk);
        crc = uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(chunk)));
        data += chunk;
        n -= chunk;
    }
    return crc;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Member header record

bool ZipFileHeader::Write(std::ostream& ostream, bool global) const
{
    // The length field has 16 bits, so a longer name is cut to match it. ZipFileWriter refuses
    // such names beforehand.
    const size_t nameLength = std::min<size_t>(filename.size(), 0xFFFF);
    unsigned char fixed[centralHeaderSize];
    unsigned char* p = fixed;
    if (global) {
        put32(p, centralSignature);
        put16(p, 0); // version made by
    } else {
        put32(p, localSignature);
    }
    // From here to the extra field length both kinds of header have the same layout; the central
    // one merely has two more bytes in front and more fields behind.
    put16(p, version);
    put16(p, flags);
    put16(p, compressionType);
    put16(p, stampTime);
    put16(p, stampDate);
    put32(p, crc);
    put32(p, compressedSize);
    put32(p, uncompressedSize);
    put16(p, uint16_t(nameLength));
    // With no extra field, the size of a header depends on the name alone.
    // ZipStreambufCompress::finish relies on this when it writes the local header a second time
    // over the first.
    put16(p, 0); // extra field length
    if (global) {
        put16(p, 0); // comment length
        put16(p, 0); // disk number start
        put16(p, 0); // internal attributes
        put32(p, 0); // external attributes
        put32(p, headerOffset);
    }
    // p has advanced by exactly the fields written, 30 bytes for a local header and 46 for a
    // central one.
    ostream.write(reinterpret_cast<const char*>(fixed), p - fixed);
    ostream.write(filename.data(), std::streamsize(nameLength));
    return bool(ostream);
}

// Expects the stream to stand on the signature. On success it stands after the name, extra field
// and comment, which is the start of the data for a local header and the next entry for a central
// one. On failure some fields may already have been overwritten.
bool ZipFileHeader::Read(std::istream& istream, bool global)
{
    const size_t size = global ? centralHeaderSize : localHeaderSize;
    unsigned char fixed[centralHeaderSize];
    istream.read(reinterpret_cast<char*>(fixed), std::streamsize(size));
    if (size_t(istream.gcount()) != size) {
        report(global ? "ZIP: Unexpected end of file in central directory"
                      : "ZIP: Unexpected end of file in local header");
        return false;
    }
    const unsigned char* p = fixed;
    if (get32(p) != (global ? centralSignature : localSignature)) {
        report(global ? "Did not find global header signature" : "Did not find local header signature");
        return false;
    }
    // Skipping the additional field of the central header makes the offsets below valid for both
    // kinds: the name length is at p + 22, byte 26 of a local header and byte 28 of a central one.
    p += global ? 6 : 4; // signature, version made by
    version = get16(p);
    flags = get16(p + 2);
    compressionType = get16(p + 4);
    stampTime = get16(p + 6);
    stampDate = get16(p + 8);
    crc = get32(p + 10);
    compressedSize = get32(p + 14);
    uncompressedSize = get32(p + 18);
    const uint16_t nameLength = get16(p + 22);
    const uint16_t extraLength = get16(p + 24);
    uint32_t skipped = extraLength;
    if (global) {
        skipped += get16(p + 26); // comment
        // A local header has no such field, so headerOffset keeps its previous value when one is
        // read.
        headerOffset = get32(p + 36);
    }
    std::string name(nameLength, '\0');
    istream.read(&name[0], nameLength);
    if (istream.gcount() != nameLength) {
        report(global ? "ZIP: Unexpected end of file in central directory"
                      : "ZIP: Unexpected end of file in local header");
        return false;
    }
    // The name ends at its first zero byte; without one, find returns npos and the whole name is
    // kept.
    filename = name.substr(0, name.find('\0'));
    if (skipped) istream.seekg(skipped, std::ios::cur);
    if (!istream) {
        report(global ? "ZIP: Unexpected end of file in central directory"
                      : "ZIP: Unexpected end of file in local header");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Decompression

ZipStreambufDecompress::ZipStreambufDecompress(std::istream& istream, bool zipMember, const ZipFileHeader* member,
                                               bool ownsStream)
    : istream(istream), in(new unsigned char[inputSize]), out(new char[putback + outputSize]), fill(firstFill),
      zipMember(zipMember), ownsStream(ownsStream)
{
    // zlib reads the allocator fields during inflateInit2, and null there selects its own
    // allocator. The zero avail_in also makes the first take() call refill().
    std::memset(&strm, 0, sizeof(strm));
    // An empty get area placed after the putback room, so the first read goes to underflow.
    setg(out.get() + putback, out.get() + putback, out.get() + putback);
    if (zipMember) {
        startZipMember(member);
        return;
    }
    // Bound the compressed input by what the file holds, so maxBytesLeft means something.
    const std::streampos start = istream.tellg();
    if (start != std::streampos(-1)) {
        istream.seekg(0, std::ios::end);
        const std::streampos end = istream.tellg();
        istream.seekg(start);
        if (end != std::streampos(-1) && end >= start)
            compressedLeft = uint64_t(end - start);
        else
            istream.clear();
    }
    // The header is read through the same input buffer that inflate uses later. Bytes read beyond
    // the header stay in strm and become the first compressed input.
    switch (readGzipHeader()) {
    case HeaderResult::Ok: break;
    case HeaderResult::NotGzip: fail("gzip: not in gzip format"); return;
    case HeaderResult::BadMethod: fail("gzip: compression method not 0x8"); return;
    case HeaderResult::Truncated: fail("gzip: got to end of file after only reading gzip header"); return;
    }
    if (inflateInit2(&strm, -MAX_WBITS) != Z_OK) {
        fail("gzip: inflateInit2 did not return Z_OK");
        return;
    }
    // Tells the destructor that there is zlib state to release; the returns above leave nothing to
    // end.
    inflating = true;
    state = State::Inflating;
}

// Expects the stream at the member's local header. Reading that header is needed even when a
// central entry is given, because its name and extra field may differ in length and the data
// starts right after them.
void ZipStreambufDecompress::startZipMember(const ZipFileHeader* member)
{
    if (!header.Read(istream, false)) {
        state = State::Failed; // Read has written the message
        return;
    }
    // The central directory is authoritative: local headers may hold zeros (sizes in a data
    // descriptor) or 0xFFFFFFFF (sizes in a zip64 extra field).
    const ZipFileHeader& info = member ? *member : header;
    // Bit 0 of the flags marks an encrypted member.
    if (info.flags & 0x0001) {
        fail("ZIP: encrypted members are not supported");
        return;
    }
    // The all-ones value says that the real number is in a zip64 extra field, which Read skips, so
    // the value can't be used as a size or an offset.
    if (info.compressedSize == zipLimit || info.uncompressedSize == zipLimit || info.headerOffset == zipLimit) {
        fail("ZIP: zip64 members are not supported");
        return;
    }
    // From here on refill and decodeStored count this down, which keeps reads from running into
    // the member that follows in the archive.
    compressedLeft = info.compressedSize;
    expectedSize = info.uncompressedSize;
    expectedCrc = info.crc;
    sizeKnown = true;
    if (info.compressionType == 0) {
        state = State::Stored;
    } else if (info.compressionType == 8) {
        if (inflateInit2(&strm, -MAX_WBITS) != Z_OK) {
            fail("gzip: inflateInit2 did not return Z_OK");
            return;
        }
        inflating = true;
        state = State::Inflating;
    } else {
        fail("ZIP: got unrecognized compressed data (Supported deflate/uncompressed)");
    }
}

ZipStreambufDecompress::~ZipStreambufDecompress()
{
    // The zlib state is released first, then the source if it was handed over, as Gzip_In does
    // with the file it opens.
    if (inflating) inflateEnd(&strm);
    if (ownsStream) delete &istream;
}

// Call it only when avail_in is 0, since it overwrites the input buffer. False means that the
// limit or the end of the stream has been reached.
bool ZipStreambufDecompress::refill()
{
    if (compressedLeft == 0) return false;
    const size_t want = size_t(std::min<uint64_t>(inputSize, compressedLeft));
    istream.read(reinterpret_cast<char*>(in.get()), std::streamsize(want));
    const size_t got = size_t(istream.gcount());
    // UINT64_MAX stands for an unknown amount and has to stay as it is, otherwise maxBytesLeft
    // would take it for a real limit.
    if (compressedLeft != UINT64_MAX) compressedLeft -= got;
    strm.next_in = in.get();
    strm.avail_in = uInt(got);
    return got > 0;
}

// Copies n bytes of raw input, or discards them when data is null. It draws on the same position
// as inflate, so it can read a trailer exactly where the compressed data ended. On false, part of
// the bytes may already be consumed.
bool ZipStreambufDecompress::take(void* data, size_t n)
{
    unsigned char* target = static_cast<unsigned char*>(data);
    while (n > 0) {
        if (strm.avail_in == 0 && !refill()) return false;
        const size_t chunk = std::min<size_t>(n, strm.avail_in);
        if (target) {
            std::memcpy(target, strm.next_in, chunk);
            target += chunk;
        }
        strm.next_in += chunk;
        strm.avail_in -= uInt(chunk);
        n -= chunk;
    }
    return true;
}

bool ZipStreambufDecompress::skip(uint64_t n)
{
    while (n > 0) {
        const size_t chunk = size_t(std::min<uint64_t>(n, maxChunk));
        if (!take(nullptr, chunk)) return false;
        n -= chunk;
    }
    return true;
}

// Reads the fixed ten bytes and then the optional fields in the order the format gives them. The
// magic bytes are judged before more is read, so that input which isn't gzip at all is told apart
// from a gzip header cut short. endOfMember depends on that difference.
ZipStreambufDecompress::HeaderResult ZipStreambufDecompress::readGzipHeader()
{
    unsigned char fixed[10];
    if (!take(fixed, 2)) return HeaderResult::Truncated;
    if (fixed[0] != gzipMagic1 || fixed[1] != gzipMagic2) return HeaderResult::NotGzip;
    if (!take(fixed + 2, 1)) return HeaderResult::Truncated;
    if (fixed[2] != 8) return HeaderResult::BadMethod;
    if (!take(fixed + 3, 7)) return HeaderResult::Truncated;
    gzipHeader.id1 = fixed[0];
    gzipHeader.id2 = fixed[1];
    gzipHeader.cm = fixed[2];
    gzipHeader.flg = fixed[3];
    gzipHeader.mtime = get32(fixed + 4);
    gzipHeader.xfl = fixed[8];
    gzipHeader.os = fixed[9];
    const unsigned char flags = gzipHeader.flg;
    if (flags & FEXTRA) {
        unsigned char length[2];
        if (!take(length, 2) || !skip(get16(length))) return HeaderResult::Truncated;
    }
    // Both fields are strings ended by a zero byte. Starting c at 1 forces at least one read, so
    // an empty name consumes just its terminator.
    for (unsigned char field : {FNAME, FCOMMENT}) {
        if (!(flags & field)) continue;
        unsigned char c = 1;
        while (c != 0)
            if (!take(&c, 1)) return HeaderResult::Truncated;
    }
    if (flags & FHCRC) {
        unsigned char hcrc[2];
        if (!take(hcrc, 2)) return HeaderResult::Truncated;
        gzipHeader.crc16 = get16(hcrc);
    }
    return HeaderResult::Ok;
}

// Reports an error at once and ends decoding. Clearing pendingError keeps the same message from
// being written again by a later read. During construction owner isn't set yet, so
// ZIP_FILE_ISTREAM checks valid() afterwards instead.
void ZipStreambufDecompress::fail(const std::string& message)
{
    report(message);
    state = State::Failed;
    pendingError.clear();
    if (owner) owner->setstate(std::ios::badbit);
}

// Ends decoding but holds the message back, so that bytes decoded before the error can still be
// handed over. decode passes the message to fail once there is nothing left to deliver.
void ZipStreambufDecompress::stopWith(const std::string& message)
{
    pendingError = message;
    state = State::Done;
}

// The trailer of a gzip member, and the start of the next one if any; false when decoding stops.
bool ZipStreambufDecompress::endOfMember()
{
    // A zip member has no trailer to read here; the size and CRC come from the header chosen in
    // startZipMember. Size is compared first, so a wrong length is reported as such and not as a
    // CRC mismatch.
    if (zipMember) {
        if (sizeKnown && produced != expectedSize)
            stopWith("ZIP: member data does not match its size");
        else if (sizeKnown && crc != expectedCrc)
            stopWith("ZIP: member data does not match its CRC-32");
        else
            state = State::Done;
        return false;
    }
    // Eight bytes: the CRC-32 of the decoded data, then its size.
    unsigned char trailer[8];
    if (!take(trailer, 8)) {
        stopWith("gzip: missing trailer");
        return false;
    }
    if (get32(trailer) != crc) {
        stopWith("gzip: CRC-32 in trailer does not match the data");
        return false;
    }
    // The trailer holds the size modulo 2^32, hence the cast. For 5 GiB of data, 5368709120 bytes,
    // it holds 1073741824.
    if (get32(trailer + 4) != uint32_t(produced)) {
        stopWith("gzip: size in trailer does not match the data");
        return false;
    }
    // Another member may follow, as gzip and zcat read them; anything else after a member is
    // ignored like gzip ignores trailing garbage.
    if (strm.avail_in == 0 && !refill()) {
        state = State::Done;
        return false;
    }
    // One byte decides whether a further header is tried. If the second magic byte then doesn't
    // match, readGzipHeader says NotGzip and the data ends without an error, while a real header
    // with a bad method or a cut end is an error.
    if (strm.next_in[0] != gzipMagic1) {
        state = State::Done;
        return false;
    }
    switch (readGzipHeader()) {
    case HeaderResult::Ok: break;
    case HeaderResult::NotGzip: state = State::Done; return false;
    case HeaderResult::BadMethod: stopWith("gzip: compression method not 0x8"); return false;
    case HeaderResult::Truncated: stopWith("gzip: got to end of file after only reading gzip header"); return false;
    }
    // The reset keeps the unread input in strm, which already holds the start of the next member's
    // data. Size and CRC restart because each trailer covers its own member alone.
    inflateReset(&strm);
    produced = 0;
    crc = 0;
    return true;
}

// Reads straight from the stream into target, bypassing the input buffer, so compressedLeft is
// counted down here and not in refill.
size_t ZipStreambufDecompress::decodeStored(char* target, size_t capacity)
{
    // Never past the member's compressed size, whatever its uncompressed size says.
    const size_t want =
        size_t(std::min<uint64_t>(std::min<uint64_t>(capacity, expectedSize - produced), compressedLeft));
    // Nothing more can be read. If the header promised 100 bytes but a compressed size of 80, the
    // first call delivers 80 and the next one arrives here with 20 missing, which is an error and
    // not a normal end.
    if (want == 0) {
        if (produced < expectedSize)
            stopWith("ZIP: unexpected end of member data");
        else
            state = State::Done;
        return 0;
    }
    istream.read(target, std::streamsize(want));
    const size_t got = size_t(istream.gcount());
    produced += got;
    compressedLeft -= got;
    crc = crcOf(crc, target, got);
    if (got < want) {
        stopWith("ZIP: unexpected end of member data");
    } else if (produced == expectedSize && crc != expectedCrc) {
        // The CRC can be compared only after the last byte has been read. want was above zero and
        // fully read, so got - 1 can't go below zero.
        stopWith("ZIP: member data does not match its CRC-32");
        return got - 1; // as with deflated data, the last byte of bad data is never handed over
    }
    return got;
}

// Decoded bytes go out one byte late: the last byte of the data is handed over only once the
// end of the data has been seen and checked, so a reader that takes exactly the bytes it needs
// still comes short when the data turns out bad.
size_t ZipStreambufDecompress::decode(char* target, size_t capacity)
{
    // An error found in an earlier call, whose good bytes have been handed over since.
    if (!pendingError.empty()) {
        fail(pendingError);
        return 0;
    }
    // avail_out is a 32-bit count; a larger request is met by the caller's further calls.
    capacity = std::min(capacity, maxChunk);
    size_t delivered = 0;
    if (state == State::Stored) {
        delivered = decodeStored(target, capacity);
    } else if (state == State::Inflating && capacity >= 2) {
        size_t start = 0;
        // The byte held back by the previous call goes out first. It is already in the CRC and in
        // produced, so mark starts after it. This is also why a capacity of at least 2 is needed:
        // one place for the carry and one for progress.
        if (hasCarry) {
            target[0] = carry;
            hasCarry = false;
            start = 1;
        }
        strm.next_out = reinterpret_cast<Bytef*>(target + start);
        strm.avail_out = uInt(capacity - start);
        char* mark = target + start; // start of the bytes not yet in the CRC
        // Runs until the target is full or decoding stops, so the output of several short gzip
        // members can land in one buffer.
        while (strm.avail_out > 0) {
            if (strm.avail_in == 0 && !refill()) {
                stopWith(zipMember ? "ZIP: unexpected end of member data" : "gzip: unexpected end of compressed data");
                break;
            }
            const int ret = inflate(&strm, Z_NO_FLUSH);
            // Z_BUF_ERROR isn't fatal: inflate just couldn't advance with the input it had, and
            // the next round refills when that input is used up.
            if (ret == Z_OK || ret == Z_BUF_ERROR) continue;
            char* end = reinterpret_cast<char*>(strm.next_out);
            if (ret == Z_STREAM_END) {
                // The counters have to be brought up to date before endOfMember compares them.
                // Moving mark keeps these bytes from being counted again below, when they would
                // fall into the next member's CRC.
                produced += uint64_t(end - mark);
                crc = crcOf(crc, mark, size_t(end - mark));
                mark = end;
                if (!endOfMember()) break;
                continue;
            }
            if (ret == Z_STREAM_ERROR)
                stopWith("libz error Z_STREAM_ERROR");
            else
                stopWith(std::string("gzip error ") + (strm.msg ? strm.msg : ""));
            break;
        }
        // Counts what was decoded since the last member end, including output produced before an
        // error.
        char* end = reinterpret_cast<char*>(strm.next_out);
        if (end > mark) {
            produced += uint64_t(end - mark);
            crc = crcOf(crc, mark, size_t(end - mark));
        }
        delivered = size_t(end - target);
        // Still inflating here means the target was filled, so at least two bytes are present and
        // at least one remains after the carry is taken. The result therefore can't be 0, which
        // callers read as the end. With 4096 bytes decoded, 4095 are delivered and one waits.
        if (delivered > 0 && state == State::Inflating) {
            carry = target[--delivered];
            hasCarry = true;
        } else if (delivered > 0 && !pendingError.empty()) {
            --delivered; // bad data: its last byte is never handed over
        }
    }
    // With nothing to hand over, the error is raised now; otherwise this call would look like an
    // ordinary end of data.
    if (delivered == 0 && !pendingError.empty()) fail(pendingError);
    return delivered;
}

// Moves the last bytes consumed, at most four, to just before base and leaves an empty get area
// there. end points behind those bytes and delivered says how many precede it: with 10, four are
// kept; with 2, two. memmove is used because source and target can overlap inside the buffer.
void ZipStreambufDecompress::keepPutback(const char* end, size_t delivered)
{
    const size_t keep = std::min(putback, delivered);
    char* base = out.get() + putback;
    std::memmove(base - keep, end - keep, keep);
    setg(base - keep, base, base);
}

ZipStreambufDecompress::int_type ZipStreambufDecompress::underflow()
{
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // Has to come before decode, which overwrites the buffer from base onwards. The count includes
    // earlier putback bytes, so the history survives even a very short refill.
    keepPutback(gptr(), size_t(gptr() - eback()));
    char* base = out.get() + putback;
    // Start small, so that reading only a file's header decodes little more than the header.
    const size_t n = decode(base, fill);
    fill = std::min(fill * 2, outputSize);
    // eback was set by keepPutback and still marks the start of the putback bytes. With n = 0 the
    // get area stays empty.
    setg(eback(), base, base + n);
    return n ? traits_type::to_int_type(*base) : traits_type::eof();
}

// The buffer is for reading, so any character written is refused.
ZipStreambufDecompress::int_type ZipStreambufDecompress::overflow(int_type) { return traits_type::eof(); }

std::streamsize ZipStreambufDecompress::xsgetn(char* s, std::streamsize n)
{
    if (n <= 0) return 0;
    // Buffered bytes come first, as they precede whatever decode would produce next.
    std::streamsize total = std::min<std::streamsize>(n, egptr() - gptr());
    std::memcpy(s, gptr(), size_t(total));
    gbump(int(total));
    // Large reads decode straight into the caller's memory.
    bool direct = false;
    // Below this size the decoded data goes through the buffer. A direct decode may return less
    // than asked for, so the loop goes on until the remainder is small or nothing comes.
    while (n - total >= std::streamsize(outputSize)) {
        const size_t got = decode(s + total, size_t(n - total));
        if (got == 0) break;
        total += std::streamsize(got);
        direct = true;
    }
    // After direct decoding the last bytes consumed are in the caller's memory, so the putback
    // bytes are copied from there. Without it the get area still has its own history and must be
    // left alone.
    if (direct) keepPutback(s + total, size_t(total));
    // The base class fetches the remainder through underflow.
    if (total < n) total += std::streambuf::xsgetn(s + total, n - total);
    return total;
}

// An upper bound on what can still be read, not an estimate; UINT64_MAX means that no bound is
// known. A reader can compare it with a count claimed by a file before allocating memory for it.
uint64_t ZipStreambufDecompress::maxBytesLeft() const
{
    const uint64_t buffered = uint64_t(egptr() - gptr());
    switch (state) {
    case State::Failed:
    case State::Done: return buffered;
    // Limited by both sizes, just as decodeStored limits its reads.
    case State::Stored: return buffered + std::min(expectedSize - produced, compressedLeft);
    case State::Inflating: break;
    }
    if (compressedLeft == UINT64_MAX) return UINT64_MAX;
    const uint64_t held = buffered + (hasCarry ? 1 : 0);
    const uint64_t compressedBytes = compressedLeft + strm.avail_in;
    // Written as a division so that the product in the next line can't overflow.
    if (compressedBytes > (UINT64_MAX - deflateSlack - held) / deflateRatio) return UINT64_MAX;
    // With 100 compressed bytes left and none held, the bound is 100 * 1032 + 8192 = 111392.
    return held + compressedBytes * deflateRatio + deflateSlack;
}

ZIP_FILE_ISTREAM::ZIP_FILE_ISTREAM(std::istream& istream, bool zipMember, const ZipFileHeader* member, bool ownsStream)
    : std::istream(nullptr), buf(istream, zipMember, member, ownsStream)
{
    // The base class is constructed before buf exists, so it starts with a null buffer and gets
    // the real one here. init also resets the stream state, so a failure during buf's construction
    // has to be set afterwards.
    init(&buf);
    buf.setOwner(this);
    if (!buf.valid()) setstate(std::ios::badbit);
}

ZIP_FILE_ISTREAM::~ZIP_FILE_ISTREAM() {}

namespace {

// Short leaves the stream failed, while the other two leave it at its starting position, ready to
// be read.
enum class Sniffed
{
    Short,
    Plain,
    Gzip
};

// Looks at the first bytes of the stream and puts it back where it was: failed when it holds
// fewer than two bytes, as an unopened file is.
Sniffed sniffGzip(std::istream& in)
{
    const std::streampos start = in.tellg();
    unsigned char magic[3];
    in.read(reinterpret_cast<char*>(magic), 2);
    if (!in) return Sniffed::Short;
    if (magic[0] != gzipMagic1 || magic[1] != gzipMagic2) {
        in.seekg(start);
        return Sniffed::Plain;
    }
    in.read(reinterpret_cast<char*>(magic + 2), 1);
    // Right magic but another method: the message is written and the bytes are then read as plain
    // data. If the third byte is missing, the result is still Gzip, and the gzip reader reports
    // the truncated header.
    if (in && magic[2] != 8) {
        report("gzip: compression method not 0x8");
        in.seekg(start);
        return Sniffed::Plain;
    }
    // A missing third byte has set the fail bit, and seekg does nothing on a failed stream, so the
    // state is cleared first.
    in.clear();
    in.seekg(start);
    return Sniffed::Gzip;
}

} // namespace

// The caller owns the result, which is never null; a file that can't be opened shows as a failed
// stream. Binary mode is added to whatever the caller passes, so line ends aren't translated
// inside compressed data.
std::istream* Gzip_In(const std::string& filename, std::ios::openmode mode)
{
    std::unique_ptr<std::ifstream> file(new std::ifstream(filename, mode | std::ios::in | std::ios::binary));
    if (sniffGzip(*file) != Sniffed::Gzip) return file.release(); // failed when missing, empty or one byte
    std::ifstream& stream = *file;
    // Ownership goes to the gzip stream, whose last argument makes it delete the file.
    file.release();
    return new ZIP_FILE_ISTREAM(stream, false, nullptr, true);
}

// The source stays with the caller and must outlive the result, which reads through it in both
// cases. For plain data the result shares the source's buffer, so reading one advances the other.
std::unique_ptr<std::istream> gzipInput(std::istream& source)
{
    if (sniffGzip(source) == Sniffed::Gzip) return std::unique_ptr<std::istream>(new ZIP_FILE_ISTREAM(source, false));
    std::unique_ptr<std::istream> plain(new std::istream(source.rdbuf()));
    // A new stream on the same buffer starts out good, so the failed state of a source that was
    // too short has to be copied.
    plain->setstate(source.rdstate());
    return plain;
}

// ---------------------------------------------------------------------------------------------
// Compression

ZipStreambufCompress::ZipStreambufCompress(ZipFileHeader* header, std::ostream& ostream, bool ownsStream, bool start)
    : ostream(ostream), in(new char[inputSize]), out(new char[outputSize]), header(header), ownsStream(ownsStream)
{
    std::memset(&strm, 0, sizeof(strm));
    setp(in.get(), in.get() + inputSize);
    if (!start || !ostream) return; // nothing is written to a stream that failed to open
    if (deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        report("libz: failed to deflateInit");
        return;
    }
    deflating = true;
    if (header) {
        // The position is needed twice: the central directory records it, and finish seeks back to
        // it.
        const std::streampos position = ostream.tellp();
        if (position == std::streampos(-1) || uint64_t(position) >= zipLimit) {
            failWith(position == std::streampos(-1) ? "" : "ZIP: archive is larger than 4 GiB");
            return;
        }
        header->headerOffset = uint32_t(position);
        // Zeros hold the place, since the real values are known only when the data has been
        // compressed. finish writes the header again with them.
        header->crc = header->compressedSize = header->uncompressedSize = 0;
        ok = header->Write(ostream, false);
    } else {
        gzipHeader.id1 = gzipMagic1;
        gzipHeader.id2 = gzipMagic2;
        gzipHeader.cm = 8;
        gzipHeader.os = 0xff;
        // Magic, method 8, no flags, no time, no extra flags, and 0xff for an unknown operating
        // system.
        static const char bytes[10] = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, '\xff'};
        ostream.write(bytes, sizeof(bytes));
        ok = bool(ostream);
    }
}

// Releases resources without writing pending data; that is done by finish, which ZIP_FILE_OSTREAM
// calls in its own destructor.
ZipStreambufCompress::~ZipStreambufCompress()
{
    if (deflating) deflateEnd(&strm);
    if (ownsStream) delete &ostream;
}

// Blocks further output and marks the member, so that ZipFileWriter::Close leaves it out of the
// directory. An empty message means failing without a report.
void ZipStreambufCompress::failWith(const std::string& message)
{
    if (!message.empty()) report(message);
    ok = false;
    if (header) header->failed = true;
}

bool ZipStreambufCompress::writeOut(const char* data, size_t n)
{
    // Common case: deflate often keeps its input to itself and has no output yet.
    if (n == 0) return true;
    if (header) {
        compressed += n;
        // Tested before the bytes are written, so the cast to 32 bits below keeps the value.
        if (compressed >= zipLimit) {
            failWith("ZIP: member is too large for a zip archive");
            return false;
        }
        header->compressedSize = uint32_t(compressed);
    }
    ostream.write(data, std::streamsize(n));
    if (!ostream) {
        failWith("");
        return false;
    }
    return true;
}

bool ZipStreambufCompress::compress(const char* data, size_t n, int flush)
{
    if (!ok) return false;
    // The size limit belongs to the zip header. Plain gzip output may grow past it, as its trailer
    // stores the size modulo 2^32.
    if (header && uncompressed + n >= zipLimit) {
        failWith("ZIP: member is too large for a zip archive");
        return false;
    }
    uncompressed += n;
    do {
        // Small pieces keep the CRC pass from pushing the deflater's tables out of the cache.
        const size_t chunk = std::min(n, compressPiece);
        // The caller's flush mode is for the last piece alone. 150000 bytes go as 65536, 65536 and
        // 18928, and just the third gets it. With n = 0 the body still runs once, which lets
        // Z_FINISH write the end of an empty stream.
        const bool last = chunk == n;
        const int mode = last ? flush : Z_NO_FLUSH;
        strm.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        strm.avail_in = uInt(chunk);
        // A full output buffer can mean that deflate has more to give, so it is called again until
        // it takes all the input and leaves room. When finishing, Z_STREAM_END is the sign to
        // stop.
        for (;;) {
            strm.next_out = reinterpret_cast<Bytef*>(out.get());
            strm.avail_out = uInt(outputSize);
            const int ret = deflate(&strm, mode);
            if (ret == Z_STREAM_ERROR || (ret == Z_BUF_ERROR && mode == Z_FINISH)) {
                failWith(std::string("gzip: gzip error ") + (strm.msg ? strm.msg : ""));
                return false;
            }
            if (!writeOut(out.get(), outputSize - strm.avail_out)) return false;
            if (mode == Z_FINISH ? ret == Z_STREAM_END : (strm.avail_in == 0 && strm.avail_out > 0)) break;
            if (ret == Z_BUF_ERROR) break; // no progress possible: all input taken, no output due
        }
        crc = crcOf(crc, data, chunk);
        data += chunk;
        n -= chunk;
    } while (n > 0);
    return true;
}

// The put area is reset before compressing, but its bytes stay in place and are read from there.
// The pending count must therefore be taken before setp.
bool ZipStreambufCompress::flushPutArea(int flush)
{
    const size_t pending = size_t(pptr() - pbase());
    setp(in.get(), in.get() + inputSize);
    return compress(in.get(), pending, flush);
}

ZipStreambufCompress::int_type ZipStreambufCompress::overflow(int_type c)
{
    // Called when the put area is full. After the flush there is room for c; when c is eof the
    // flush is all that is wanted, and not_eof turns it into a value that means success.
    if (!ok || !flushPutArea(Z_NO_FLUSH)) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize ZipStreambufCompress::xsputn(const char* s, std::streamsize n)
{
    if (!ok || n <= 0) return 0;
    if (n < epptr() - pptr()) {
        std::memcpy(pptr(), s, size_t(n));
        pbump(int(n));
        return n;
    }
    // Large writes go to the deflater without a copy.
    if (!flushPutArea(Z_NO_FLUSH) || !compress(s, size_t(n), Z_NO_FLUSH)) return 0;
    return n;
}

// Hands the buffered bytes to the deflater without forcing them out. Frequent flushes such as
// std::endl then don't spoil the compression, but the destination isn't complete until finish.
int ZipStreambufCompress::sync()
{
    if (!ok) return -1;
    if (pptr() == pbase()) return 0;
    return flushPutArea(Z_NO_FLUSH) ? 0 : -1;
}

ZipStreambufCompress::int_type ZipStreambufCompress::underflow()
{
    throw std::runtime_error("Attempt to read write only ostream");
}

// Can be called repeatedly: the first call does the work and later ones return its result, so an
// explicit call followed by the destructor writes the ending once.
bool ZipStreambufCompress::finish()
{
    if (finished) return result;
    finished = true;
    // Runs with an empty put area too, because the deflater may still hold data and has to write
    // its final block.
    bool good = ok && flushPutArea(Z_FINISH);
    if (deflating) {
        deflateEnd(&strm);
        deflating = false;
    }
    if (good && header) {
        header->crc = crc;
        header->uncompressedSize = uint32_t(uncompressed);
        const std::streampos end = ostream.tellp();
        // The header is overwritten in place with the same name and thus the same length. The
        // position is then put back to the end, where the next member or the directory goes. This
        // needs a destination that can seek.
        ostream.seekp(header->headerOffset);
        good = header->Write(ostream, false);
        ostream.seekp(end);
    } else if (good) {
        unsigned char trailer[8];
        unsigned char* p = trailer;
        put32(p, crc);
        put32(p, uint32_t(uncompressed));
        ostream.write(reinterpret_cast<const char*>(trailer), sizeof(trailer));
    }
    if (good) good = bool(ostream.flush());
    if (ownsStream) {
        if (std::ofstream* file = dynamic_cast<std::ofstream*>(&ostream)) {
            // Closing can fail on its last write and then sets the fail bit, so the state is
            // tested after the close.
            if (file->is_open()) file->close();
        }
        good = good && !ostream.fail();
    }
    ok = false; // nothing more is accepted
    result = good;
    return result;
}

ZIP_FILE_OSTREAM::ZIP_FILE_OSTREAM(ZipFileHeader* header, std::ostream& ostream, bool ownsStream)
    : std::ostream(nullptr), buf(header, ostream, ownsStream)
{
    init(&buf);
    if (!buf.valid()) setstate(std::ios::badbit);
}

// Gives callers of Add_File a stream object even when a member is refused. The false argument
// keeps anything from being written to the archive, and the bad bit makes insertions fail.
ZIP_FILE_OSTREAM::ZIP_FILE_OSTREAM(std::ostream& ostream, Refused)
    : std::ostream(nullptr), buf(nullptr, ostream, false, false)
{
    init(&buf);
    setstate(std::ios::badbit);
}

// Completes the output if the caller hasn't, but the result is lost here; call finish to learn it.
ZIP_FILE_OSTREAM::~ZIP_FILE_OSTREAM() { finish(); }

bool ZIP_FILE_OSTREAM::finish()
{
    const bool good = buf.finish();
    if (!good) setstate(std::ios::badbit);
    return good;
}

// The caller owns the stream, and the stream owns the file. Nothing is written when the file can't
// be opened.
std::ostream* Gzip_Out(const std::string& filename, std::ios::openmode mode)
{
    std::ofstream* file = new std::ofstream(filename, mode | std::ios::out | std::ios::binary);
    return new ZIP_FILE_OSTREAM(nullptr, *file, true);
}

// ---------------------------------------------------------------------------------------------
// Zip archives

ZipFileWriter::ZipFileWriter(const std::string& filename)
{
    // An existing file of that name is emptied.
    ostream.open(filename, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!ostream) throw std::runtime_error("ZIP: Invalid file handle");
}

// The outcome is dropped here, so a caller who needs it calls Close first.
ZipFileWriter::~ZipFileWriter() { Close(); }

// The caller owns the returned stream and must finish or delete it before adding another member or
// closing the archive. Members share one output position, and the stream keeps a pointer to a
// header that Close destroys.
std::ostream* ZipFileWriter::Add_File(const std::string& filename, bool)
{
    const char* refusal = nullptr;
    if (closed)
        refusal = "ZIP: archive is already closed";
    else if (files.size() >= maxMembers)
        refusal = "ZIP: an archive holds at most 65535 members";
    else if (filename.size() > 0xFFFF)
        refusal = "ZIP: member name is longer than 65535 bytes";
    if (refusal) {
        report(refusal);
        failed = true;
        return new ZIP_FILE_OSTREAM(ostream, ZIP_FILE_OSTREAM::Refused());
    }
    // Headers are allocated one by one, so the pointer given to the stream stays valid while the
    // list grows.
    files.emplace_back(new ZipFileHeader);
    ZipFileHeader* header = files.back().get();
    header->filename = filename;
    return new ZIP_FILE_OSTREAM(header, ostream);
}

bool ZipFileWriter::Close()
{
    if (closed) return result;
    closed = true;
    // A refused member fails the archive, but the members written before it stay readable.
    bool good = bool(ostream);
    // The end of the last member, which is where the directory will start.
    const std::streampos start = ostream.tellp();
    std::vector<char> directory;
    size_t entries = 0;
    for (const std::unique_ptr<ZipFileHeader>& header : files) {
        // A member that failed is left out, so the archive still lists only whole members.
        if (header->failed) {
            good = false;
            continue;
        }
        ++entries;
        // Entries are collected in memory first, because their total size is needed for the limit
        // check and for the end record.
        std::ostringstream entry;
        header->Write(entry, true);
        const std::string bytes = entry.str();
        directory.insert(directory.end(), bytes.begin(), bytes.end());
    }
    if (start == std::streampos(-1) || uint64_t(start) >= zipLimit || directory.size() >= zipLimit) {
        if (start != std::streampos(-1)) report("ZIP: archive is larger than 4 GiB");
        good = false;
    }
    if (ostream && start != std::streampos(-1) && uint64_t(start) < zipLimit && directory.size() < zipLimit) {
        // Signature, two disk numbers, the entry count for this disk and in total, directory size,
        // directory offset and the length of an empty comment: 22 bytes.
        unsigned char end[endRecordSize];
        unsigned char* p = end;
        put32(p, endSignature);
        put16(p, 0);
        put16(p, 0);
        put16(p, uint16_t(entries));
        put16(p, uint16_t(entries));
        put32(p, uint32_t(directory.size()));
        put32(p, uint32_t(start));
        put16(p, 0);
        ostream.write(directory.data(), std::streamsize(directory.size()));
        ostream.write(reinterpret_cast<const char*>(end), sizeof(end));
        good = bool(ostream.flush()) && good;
    }
    ostream.close();
    result = good && !failed && !ostream.fail();
    files.clear();
    return result;
}

ZipFileReader::ZipFileReader(const std::string& filename)
{
    istream.open(filename, std::ios::in | std::ios::binary);
    if (!istream) throw std::runtime_error("ZIP: Invalid file handle");
    // An archive that can't be parsed doesn't throw; it leaves a message and an empty list.
    Find_And_Read_Central_Header();
}

ZipFileReader::~ZipFileReader() {}

// Finds the end record from the back of the file, checks what it says against the file size, then
// reads the directory it points to. False leaves the list empty.
bool ZipFileReader::Find_And_Read_Central_Header()
{
    filenameToHeader.clear();
    istream.clear();
    istream.seekg(0, std::ios::end);
    const std::streamoff length = istream.tellg();
    if (length < 1) {
        report("ZIP: Invalid read buffer size");
        return false;
    }
    // The end record is the last thing in the file but for its comment of up to 65,535 bytes.
    const std::streamoff span = std::min<std::streamoff>(length, endRecordSize + 0xFFFF);
    std::vector<unsigned char> tail(static_cast<size_t>(span));
    istream.seekg(length - span);
    istream.read(reinterpret_cast<char*>(tail.data()), span);
    if (istream.gcount() != span) {
        report("ZIP: Failed to find zip header");
        return false;
    }
    // Scan backward; prefer a record whose comment reaches the end exactly.
    std::streamoff found = -1;
    // Starts at the last place where a whole record fits. For a tail under 22 bytes the index
    // starts negative and the loop is skipped.
    for (std::streamoff i = span - std::streamoff(endRecordSize); i >= 0; --i) {
        const unsigned char* p = tail.data() + i;
        if (get32(p) != endSignature) continue;
        const std::streamoff reach = i + std::streamoff(endRecordSize) + get16(p + 20);
        if (reach == span) {
            found = i;
            break;
        }
        // Fallback for files with extra bytes after the archive. The first hit is kept, which is
        // the one nearest the end, while the scan goes on for an exact match.
        if (found < 0 && reach <= span) found = i;
    }
    if (found < 0) {
        report("ZIP: Failed to find zip header");
        return false;
    }
    const unsigned char* end = tail.data() + found;
    // Turns an index in the tail into a file position. With a length of 100000 the tail is 65557
    // bytes, and a record found at 65535 stands at 34443 + 65535 = 99978.
    const std::streamoff endPosition = length - span + found;
    if (get16(end + 4) != 0 || get16(end + 6) != 0) {
        report("ZIP: multiple disk zip files are not supported");
        return false;
    }
    const uint16_t entries = get16(end + 8);
    if (entries != get16(end + 10)) {
        report("ZIP: multi disk zip files are not supported");
        return false;
    }
    const uint32_t directorySize = get32(end + 12);
    const uint32_t directoryOffset = get32(end + 16);
    // Streaming writers add zip64 end records to small archives too; only the values that the
    // plain record leaves saturated must be taken from them.
    const bool saturated = entries == 0xFFFF || directorySize == zipLimit || directoryOffset == zipLimit;
    // The zip64 locator takes 20 bytes and stands directly before the end record.
    if (saturated && found >= 20 && get32(end - 20) == zip64LocatorSignature) {
        report("ZIP: zip64 archives are not supported");
        return false;
    }
    // Added in 64 bits so the sum can't wrap. The directory must end before the end record and
    // have at least 46 bytes for each entry, so three entries need 138.
    if (uint64_t(directoryOffset) + directorySize > uint64_t(endPosition) ||
        uint64_t(entries) * centralHeaderSize > directorySize) {
        report("ZIP: central directory does not fit in the file");
        return false;
    }
    istream.clear();
    istream.seekg(directoryOffset);
    for (uint16_t i = 0; i < entries; ++i) {
        std::unique_ptr<ZipFileHeader> header(new ZipFileHeader);
        // A bad entry leaves the position unknown, so the entries after it cannot be trusted.
        if (!header->Read(istream, true)) break;
        std::string name = header->filename;
        // The name was copied beforehand because the header is moved away here. Of two entries
        // with the same name, the later one replaces the earlier.
        filenameToHeader[name] = std::move(header);
    }
    return true;
}

// Null when there is no such member; otherwise the caller owns the stream. Streams read through
// the reader's one file position, so use one at a time and keep the reader alive meanwhile.
std::istream* ZipFileReader::Get_File(const std::string& filename, bool)
{
    auto found = filenameToHeader.find(filename);
    if (found == filenameToHeader.end()) return nullptr;
    // Reading an earlier member may have left the end or fail bit set, which would make the seek
    // fail.
    istream.clear();
    istream.seekg(found->second->headerOffset);
    // The constructor reads the local header at this position and takes sizes and CRC from the
    // central entry passed along.
    return new ZIP_FILE_ISTREAM(istream, true, found->second.get());
}

void ZipFileReader::Get_File_List(std::vector<std::string>& filenames) const
{
    // Earlier contents of the caller's list are discarded, not added to.
    filenames.clear();
    for (const auto& entry : filenameToHeader) filenames.push_back(entry.first);
}

} // namespace Sprinx
