// Gzip streams and zip archives.
#ifndef SPRINX_ZIP_H
#define SPRINX_ZIP_H

#include "StreamBounds.h"

#include <cstdint>
#include <fstream>
#include <ios>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <zlib.h>

namespace Sprinx {

/// Opens a file for reading; the stream decompresses it when it begins with the gzip magic.
/// Never null: a file that cannot be opened gives a stream in a failed state. The caller deletes it.
/// Corrupt or truncated compressed data, or a trailer that does not match the data, puts the
/// stream in a failed state (badbit) after every decoded byte but the last has been delivered:
/// the last byte is held back until the end of the data has been checked, so a reader that
/// takes exactly the bytes it expects still comes short. A zip member read to its end whose data
/// does not match the CRC-32 of its directory entry fails the same way.
/// Concatenated gzip members read as one stream.
std::istream* Gzip_In(const std::string& filename, std::ios::openmode mode);
/// Opens a file for writing through a gzip-compressing stream. Never null: a failure gives a
/// stream in a failed state. Deleting it finishes the compressed data and closes the file; the
/// returned stream is a ZIP_FILE_OSTREAM whose finish() reports whether all of it was written.
std::ostream* Gzip_Out(const std::string& filename, std::ios::openmode mode);

/// The header record of one zip archive member, in its local or central directory form.
struct ZipFileHeader
{
    uint16_t version = 20;        ///< version needed to extract
    uint16_t flags = 0;           ///< general purpose flags
    uint16_t compressionType = 8; ///< 0 stored, 8 deflate
    uint16_t stampTime = 0;       ///< last modification time (DOS format)
    uint16_t stampDate = 0;       ///< last modification date (DOS format)
    uint32_t crc = 0;             ///< CRC-32 of the uncompressed data
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    std::string filename;
    uint32_t headerOffset = 0; ///< offset of the member's local header in the archive
    bool failed = false;       ///< set when the member's data could not be written whole

    /// Writes the record in its central (global true) or local form; false when the stream failed.
    bool Write(std::ostream& ostream, bool global) const;
    /// Reads one record of the central (global true) or local form; false on a wrong signature
    /// (after a message) or a short read.
    bool Read(std::istream& istream, bool global);
};

/// The fixed fields of a gzip member header; kept but never used.
struct GzipHeader
{
    unsigned char id1 = 0, id2 = 0, cm = 0, flg = 0;
    uint32_t mtime = 0;
    unsigned char xfl = 0, os = 0;
    uint16_t crc16 = 0;
};

/// Decompressing stream buffer over a gzip file or one zip archive member.
class ZipStreambufDecompress : public std::streambuf, public BoundedSource
{
public:
    /// zipMember false: `istream` is at the start of gzip data. zipMember true: `istream` is at a
    /// member's local header, and `member` (when given) is its central directory record, whose
    /// method, sizes and flags are used. With ownsStream the buffer deletes `istream`.
    ZipStreambufDecompress(std::istream& istream, bool zipMember, const ZipFileHeader* member = nullptr,
                           bool ownsStream = false);
    ~ZipStreambufDecompress() override;
    ZipStreambufDecompress(const ZipStreambufDecompress&) = delete;
    ZipStreambufDecompress& operator=(const ZipStreambufDecompress&) = delete;

    /// False once the data was found bad; the stream then delivers only end of file.
    bool valid() const { return state != State::Failed; }
    /// The stream whose badbit is set when the data turns out bad.
    void setOwner(std::ios* stream) { owner = stream; }
    /// Upper bound on the decompressed bytes still to come.
    uint64_t maxBytesLeft() const override;

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;

private:
    enum class State
    {
        Inflating,
        Stored,
        Done,
        Failed
    };
    enum class HeaderResult
    {
        Ok,
        NotGzip,
        BadMethod,
        Truncated
    };

    bool refill();
    bool take(void* data, size_t n);
    bool skip(uint64_t n);
    HeaderResult readGzipHeader();
    void startZipMember(const ZipFileHeader* member);
    size_t decode(char* out, size_t capacity);
    size_t decodeStored(char* out, size_t capacity);
    bool endOfMember();
    void stopWith(const std::string& message);
    void fail(const std::string& message);
    void keepPutback(const char* end, size_t delivered);

    std::istream& istream;
    z_stream strm;
    std::unique_ptr<unsigned char[]> in;
    std::unique_ptr<char[]> out;
    ZipFileHeader header;
    GzipHeader gzipHeader;
    uint64_t compressedLeft = UINT64_MAX; // unread compressed bytes; UINT64_MAX when unknown
    uint64_t produced = 0;                // bytes produced by the current member
    uint64_t expectedSize = 0;            // a zip member's uncompressed size
    uint32_t crc = 0;                     // CRC-32 of the current member so far
    uint32_t expectedCrc = 0;             // a zip member's CRC-32
    size_t fill;                          // bytes the next refill of the get area decodes
    bool zipMember;
    bool ownsStream;
    bool inflating = false; // inflateInit succeeded and inflateEnd is due
    bool sizeKnown = false; // expectedSize holds (zip members)
    bool hasCarry = false;  // a decoded byte held back until more is known
    char carry = 0;
    State state = State::Done;
    std::string pendingError; // failure to report once the bytes before it are read
    std::ios* owner = nullptr;
};

/// Compressing stream buffer writing a gzip file or one zip archive member.
class ZipStreambufCompress : public std::streambuf
{
public:
    /// header null: a gzip file; otherwise the member's record, which the archive writer owns.
    /// With ownsStream the buffer closes and deletes `ostream` when it is finished.
    ZipStreambufCompress(ZipFileHeader* header, std::ostream& ostream, bool ownsStream = false, bool start = true);
    ~ZipStreambufCompress() override;
    ZipStreambufCompress(const ZipStreambufCompress&) = delete;
    ZipStreambufCompress& operator=(const ZipStreambufCompress&) = delete;

    bool valid() const { return ok; }
    /// Finishes the deflate stream, writes the trailer or patches the local header, flushes and
    /// (for an owned file) closes it. False when this or anything earlier failed. Idempotent.
    bool finish();

protected:
    int sync() override;
    int_type underflow() override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    bool compress(const char* data, size_t n, int flush);
    bool writeOut(const char* data, size_t n);
    bool flushPutArea(int flush);
    void failWith(const std::string& message);

    std::ostream& ostream;
    z_stream strm;
    std::unique_ptr<char[]> in;
    std::unique_ptr<char[]> out;
    ZipFileHeader* header;
    GzipHeader gzipHeader;
    uint64_t uncompressed = 0;
    uint64_t compressed = 0;
    uint32_t crc = 0;
    bool ok = false;
    bool deflating = false; // deflateInit succeeded and deflateEnd is due
    bool ownsStream;
    bool finished = false;
    bool result = false;
};

/// Input stream over a gzip file or a zip member (see ZipStreambufDecompress).
class ZIP_FILE_ISTREAM : public std::istream
{
public:
    ZIP_FILE_ISTREAM(std::istream& istream, bool zipMember, const ZipFileHeader* member = nullptr,
                     bool ownsStream = false);
    virtual ~ZIP_FILE_ISTREAM();

private:
    ZipStreambufDecompress buf;
};

/// Output stream writing a gzip file (header null) or a zip member.
class ZIP_FILE_OSTREAM : public std::ostream, public FinishableSink
{
public:
    ZIP_FILE_OSTREAM(ZipFileHeader* header, std::ostream& ostream, bool ownsStream = false);
    /// Calls finish() unless it was called.
    virtual ~ZIP_FILE_OSTREAM();
    /// Finishes the compressed data; false (and badbit) when any of it failed.
    bool finish() override;

private:
    friend class ZipFileWriter;
    struct Refused
    {};
    // A stream that accepts nothing and writes nothing.
    ZIP_FILE_OSTREAM(std::ostream& ostream, Refused);

    ZipStreambufCompress buf;
};

/// Writes a zip archive of deflated members.
class ZipFileWriter
{
public:
    /// Creates or truncates the archive; throws std::runtime_error("ZIP: Invalid file handle").
    explicit ZipFileWriter(const std::string& filename);
    /// Writes the central directory (see Close) and closes the file.
    virtual ~ZipFileWriter();
    ZipFileWriter(const ZipFileWriter&) = delete;
    ZipFileWriter& operator=(const ZipFileWriter&) = delete;

    /// A new stream for the member's data, owned by the caller, to be deleted before the next
    /// Add_File. Past the format's limits the stream comes back failed. The flag is ignored.
    std::ostream* Add_File(const std::string& filename, bool binary);
    /// Writes the central directory and closes the archive; false when any write failed or the
    /// archive would pass the format's limits. Later calls return the same result.
    bool Close();

private:
    std::ofstream ostream;
    std::vector<std::unique_ptr<ZipFileHeader>> files;
    bool closed = false;
    bool result = false;
    bool failed = false;
};

/// Reads members of a zip archive (stored or deflated).
class ZipFileReader
{
public:
    /// Opens the archive and reads its directory; throws std::runtime_error("ZIP: Invalid file handle").
    explicit ZipFileReader(const std::string& filename);
    virtual ~ZipFileReader();
    ZipFileReader(const ZipFileReader&) = delete;
    ZipFileReader& operator=(const ZipFileReader&) = delete;

    /// Finds the end of central directory record and reads the directory; false on a bad archive.
    bool Find_And_Read_Central_Header();
    /// A new stream over the member's data (owned by the caller, to be deleted before the next
    /// Get_File), or null when there is no member of that exact name. The flag is ignored.
    std::istream* Get_File(const std::string& filename, bool binary = false);
    /// Every member name, in ascending byte order.
    void Get_File_List(std::vector<std::string>& filenames) const;

private:
    std::ifstream istream;
    std::map<std::string, std::unique_ptr<ZipFileHeader>> filenameToHeader;
};

} // namespace Sprinx

#endif
