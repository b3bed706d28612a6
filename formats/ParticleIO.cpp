// Reading and writing particle files by extension. Both tables are filled here, one line per
// row; format sources never register themselves.
#include "FormatStreams.h"
#include "Messages.h"
#include "Readers.h"
#include "Sprinx.h"

#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace Sprinx {

// Finds the code for a particle file by its extension and hands the file to it. Reading by name
// goes through readWith and reading from an open stream through readStream; both look up a row
// with rowFor and run the reader inside withinMemory, so an unknown extension or exhausted memory
// ends in a message and null. Writing looks up its own table and also passes on whether the output
// is to be compressed. The tables are constant once built, which lets rowFor return pointers into
// them.
const std::map<std::string, ReaderFunction>& readers()
{
    // A function-local static is built once, safely against concurrent first calls.
    static const std::map<std::string, ReaderFunction> table = {
        {"bgeo", readBGEO}, {"geo", readGEO}, {"pdb", readPDB}, {"pdb32", readPDB32}, {"pdb64", readPDB64},
        {"pda", readPDA},   {"mc", readMC},   {"ptc", readPTC}, {"pdc", readPDC},     {"prt", readPRT},
        {"bin", readBIN},   {"pts", readPTS}, {"xyz", readXYZ}, {"pcd", readPCD},
    };
    return table;
}

// Holds the same extensions as readers(), so a format added to one belongs in the other. Each row
// gives the parser, the message prefix for input that cannot be opened, and whether the stream
// goes through gzipInput first; prt and bin do not.
const std::map<std::string, StreamReader>& streamReaders()
{
    static const std::map<std::string, StreamReader> table = {
        {"bgeo", {readBGEOStream, unableToOpen, Opening::Gzip}},
        {"geo", {readGEOStream, cannotOpen, Opening::Gzip}},
        {"pdb", {readPDBStream, unableToOpen, Opening::Gzip}},
        {"pdb32", {readPDB32Stream, unableToOpen, Opening::Gzip}},
        {"pdb64", {readPDB64Stream, unableToOpen, Opening::Gzip}},
        {"pda", {readPDAStream, cannotOpen, Opening::Gzip}},
        {"mc", {readMCStream, unableToOpen, Opening::Gzip}},
        {"ptc", {readPTCStream, unableToOpen, Opening::Gzip}},
        {"pdc", {readPDCStream, unableToOpen, Opening::Gzip}},
        {"prt", {readPRTStream, unableToOpen, Opening::Plain}},
        {"bin", {readBINStream, unableToOpen, Opening::Plain}},
        {"pts", {readPTSStream, cannotOpen, Opening::Gzip}},
        {"xyz", {readXYZStream, cannotOpen, Opening::Gzip}},
        {"pcd", {readPCDStream, cannotOpen, Opening::Gzip}},
    };
    return table;
}

// Not a mirror of the readers: rib can only be written, while mc, pts and xyz can only be read.
const std::map<std::string, WriterFunction>& writers()
{
    static const std::map<std::string, WriterFunction> table = {
        {"bgeo", writeBGEO},   {"geo", writeGEO}, {"pdb", writePDB}, {"pdb32", writePDB32},
        {"pdb64", writePDB64}, {"pda", writePDA}, {"ptc", writePTC}, {"rib", writeRIB},
        {"pdc", writePDC},     {"prt", writePRT}, {"bin", writeBIN}, {"pcd", writePCD},
    };
    return table;
}

// On false a message has been written and ext is left as it was. The case of letters is kept, so
// "BGEO" matches no row.
bool extensionIgnoringGz(const std::string& filename, std::string& ext, bool& endsWithGz)
{
    endsWithGz = false;
    size_t period = filename.rfind('.');
    if (period == std::string::npos) {
        messageStream() << "Sprinx: No extension detected in filename" << std::endl;
        return false;
    }
    // A name ending in a dot gives an empty extension and still returns true; the table lookup
    // then rejects it.
    std::string extension = filename.substr(period + 1);
    if (extension != "gz") {
        ext = extension;
        return true;
    }
    endsWithGz = true;
    // For the bare name ".gz", period - 1 would wrap round to npos and the search below would find
    // the same dot again.
    if (period == 0) {
        messageStream() << "Sprinx: No extension detected in filename" << std::endl;
        return false;
    }
    size_t before = filename.rfind('.', period - 1);
    if (before == std::string::npos) {
        messageStream() << "Sprinx: No extension detected in filename" << std::endl;
        return false;
    }
    // For "a.bgeo.gz", period is 6 and before is 1, so four characters from index 2 give "bgeo".
    ext = filename.substr(before + 1, period - before - 1);
    return true;
}

namespace {

// The row of the table for the file's extension; null, after a message, when there is none.
template <class Function>
const Function* rowFor(const std::map<std::string, Function>& table, const char* filename, const char* missing)
{
    // Checked before the conversion to std::string, which must not be given null.
    if (!filename) return nullptr;
    std::string extension;
    bool endsWithGz;
    if (!extensionIgnoringGz(filename, extension, endsWithGz)) return nullptr;
    const typename std::map<std::string, Function>::const_iterator row = table.find(extension);
    if (row == table.end()) {
        messageStream() << missing << extension << std::endl;
        return nullptr;
    }
    return &row->second;
}

// The readers cap what a file may ask for, but memory can still run out; the library never
// throws, and the reader's owners have given back whatever it held.
template <class Read> ParticlesDataMutable* withinMemory(const char* filename, Read read)
{
    // A standard container asked for more than its max_size throws length_error rather than
    // bad_alloc, so both lead to the same message.
    try {
        return read();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {}
    messageStream() << "Sprinx: Not enough memory to read file " << filename << std::endl;
    return nullptr;
}

const char* const noReader = "Sprinx: No reader defined for extension ";

ParticlesDataMutable* readWith(const char* filename, const bool headersOnly)
{
    const ReaderFunction* reader = rowFor(readers(), filename, noReader);
    if (!reader) return nullptr;
    return withinMemory(filename, [&] { return (*reader)(filename, headersOnly); });
}

} // namespace

// The name chooses the format and labels messages. A ".gz" ending changes nothing here, because
// the row decides how the stream is opened.
ParticlesDataMutable* readStream(std::istream& in, const char* filename, const bool headersOnly)
{
    const StreamReader* reader = rowFor(streamReaders(), filename, noReader);
    if (!reader) return nullptr;
    return withinMemory(filename, [&]() -> ParticlesDataMutable* {
        // Taken before gzipInput can consume any bytes, so that a second pass can return here.
        const std::streampos start = in.tellg();
        std::unique_ptr<std::istream> input(reader->opening == Opening::Gzip
                                                ? gzipInput(in)
                                                : std::unique_ptr<std::istream>(new std::istream(in.rdbuf())));
        // What opening a file finds too short (or, compressed, with a broken header).
        if (!*input) {
            messageStream() << reader->openFailure << filename << std::endl;
            return nullptr;
        }
        // A decompressing stream cannot be repositioned: the formats read twice decompress again.
        static const std::map<std::string, RereadFunction> rereading = {
            {"pdb", rereadPDB}, {"pts", rereadPTS}, {"xyz", rereadXYZ}};
        std::string extension;
        bool endsWithGz;
        extensionIgnoringGz(filename, extension, endsWithGz); // known to have one
        const std::map<std::string, RereadFunction>::const_iterator reread = rereading.find(extension);
        // Input that still uses the caller's own buffer can be repositioned by the ordinary
        // reader, so only a decompressing one needs the reopening callback.
        if (reread == rereading.end() || input->rdbuf() == in.rdbuf())
            return reader->read(*input, filename, headersOnly);
        return reread->second(*input, filename, headersOnly, [&]() {
            // The first pass may have left the stream failed at its end, and seekg does nothing on
            // a failed stream, so the flags are cleared first.
            in.clear();
            in.seekg(start);
            return gzipInput(in);
        });
    });
}

ParticlesDataMutable* read(const char* filename) { return readWith(filename, false); }

ParticlesDataMutable* readHeaders(const char* filename) { return readWith(filename, true); }

void write(const char* filename, const ParticlesData& particles, const bool forceCompressed)
{
    if (!filename) return;
    std::string extension;
    bool endsWithGz;
    if (!extensionIgnoringGz(filename, extension, endsWithGz)) return;
    std::map<std::string, WriterFunction>::const_iterator row = writers().find(extension);
    if (row == writers().end()) {
        messageStream() << "Sprinx: No writer defined for extension " << extension << std::endl;
        return;
    }
    // The name is passed unchanged: "a.ptc" is compressed only when forced, "a.ptc.gz" in either
    // case.
    row->second(filename, particles, forceCompressed || endsWithGz);
}

} // namespace Sprinx
