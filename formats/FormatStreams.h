// Every format's reader and writer core on a stream, and the one prologue that opens a file
// for them. The file-name functions in Readers.h open the file and call these; tests and the
// fuzz targets call them on bytes in memory. `filename` is only the name the messages report.
#ifndef SPRINX_FORMATSTREAMS_H
#define SPRINX_FORMATSTREAMS_H

#include "Sprinx.h"

#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace Sprinx {

typedef ParticlesDataMutable* (*StreamReaderFunction)(std::istream& in, const char* filename, const bool headersOnly);

// The binary readers' and the text readers' words for a file that cannot be opened.
extern const char* const unableToOpen;
extern const char* const cannotOpen;

// How a reader's file is opened: through Gzip_In (compressed or not), or as a plain file for
// the formats that never read gzip.
enum class Opening
{
    Gzip,
    Plain
};

// Opens filename, reports "<openFailure><filename>" when it cannot be opened, else reads it with core.
ParticlesDataMutable* readFile(const char* filename, const bool headersOnly, StreamReaderFunction core,
                               const char* openFailure, Opening opening = Opening::Gzip);

// Stream cores of the readers. Those of pdb (which tells the 32-bit from the 64-bit layout
// first), pts and xyz (which take the first lines twice) read the stream a second time from
// where it was at the call: it must be one that can be repositioned, as memory and plain file
// streams can; for a decompressing one, the reread cores below take a second stream instead.
ParticlesDataMutable* readBGEOStream(std::istream& in, const char* filename, const bool headersOnly);
ParticlesDataMutable* readGEOStream(std::istream& in, const char* filename, const bool headersOnly);
ParticlesDataMutable* readPDBStream(std::istream& in, const char* filename, const bool headersOnly);
ParticlesDataMutable* readPDB32Stream(std::istream& in, const char* filename, const bool headersOnly);
ParticlesDataMutable* readPDB64Stream(std::istream& in, const char* filename, const bool headersOnly);
ParticlesDataMutable* readPDAStream(std::istream& in, const char* filename, const bool headersOnly);
ParticlesDataMutable* readMCStream(std::istream& in, const char* filename, const bool headersOnly);
ParticlesDataMutable* readPTCStream(std::istream& in, const char* filename, const bool headersOnly);
ParticlesDataMutable* readPDCStream(std::istream& in, const char* filename, const bool headersOnly);
ParticlesDataMutable* readPRTStream(std::istream& in, const char* filename, const bool headersOnly);
ParticlesDataMutable* readBINStream(std::istream& in, const char* filename, const bool headersOnly);
ParticlesDataMutable* readPTSStream(std::istream& in, const char* filename, const bool headersOnly);
ParticlesDataMutable* readXYZStream(std::istream& in, const char* filename, const bool headersOnly);
ParticlesDataMutable* readPCDStream(std::istream& in, const char* filename, const bool headersOnly);

// Opens a stream that reads the input from its start again; null, after a message, when it cannot.
typedef std::function<std::unique_ptr<std::istream>()> Reopen;
typedef ParticlesDataMutable* (*RereadFunction)(std::istream& first, const char* filename, const bool headersOnly,
                                                const Reopen& reopen);
// The cores of the formats read twice: the second pass reads a stream from `reopen`, or (when it
// is empty) `first` repositioned where it was at the call.
// The stream a reread core's second pass reads: one from `reopen` (kept in `again`; null when it
// could not be opened, which reopen has reported), or `first` put back at `start`.
std::istream* secondPass(std::istream& first, std::streampos start, const Reopen& reopen,
                         std::unique_ptr<std::istream>& again);
ParticlesDataMutable* rereadPDB(std::istream& first, const char* filename, const bool headersOnly,
                                const Reopen& reopen);
ParticlesDataMutable* rereadPTS(std::istream& first, const char* filename, const bool headersOnly,
                                const Reopen& reopen);
ParticlesDataMutable* rereadXYZ(std::istream& first, const char* filename, const bool headersOnly,
                                const Reopen& reopen);

typedef bool (*StreamWriterFunction)(std::ostream& out, const char* filename, const ParticlesData& particles);

// The writers' words for a file that cannot be opened (no colon: they have always read so).
extern const char* const unableToOpenForWriting;

// Opens a writer's output (openOutput). When it cannot be opened, reports "<openFailure><filename>",
// or, with openFailure null, what finishOutput says of the failed stream; false then.
bool openForWriting(const char* filename, const bool compressed, std::unique_ptr<std::ostream>& output,
                    const char* openFailure);
// Opens the file (openForWriting), writes it with core and finishes it (finishOutput); true when
// the core wrote all it was given and all of it reached the file.
bool writeFile(const char* filename, const ParticlesData& particles, const bool compressed, StreamWriterFunction core,
               const char* openFailure);

// Stream cores of the writers: the file's bytes, uncompressed, to `out`, which they do not
// flush beyond their own blocks, finish or close; false when they refused the particles (after
// saying why). The caller checks the stream (rib's also gives false for a stream failed already).
bool writeBGEOStream(std::ostream& out, const char* filename, const ParticlesData& particles);
bool writeGEOStream(std::ostream& out, const char* filename, const ParticlesData& particles);
bool writePDBStream(std::ostream& out, const char* filename, const ParticlesData& particles);
bool writePDB32Stream(std::ostream& out, const char* filename, const ParticlesData& particles);
bool writePDB64Stream(std::ostream& out, const char* filename, const ParticlesData& particles);
bool writePDAStream(std::ostream& out, const char* filename, const ParticlesData& particles);
bool writePTCStream(std::ostream& out, const char* filename, const ParticlesData& particles);
bool writeRIBStream(std::ostream& out, const char* filename, const ParticlesData& particles);
bool writePDCStream(std::ostream& out, const char* filename, const ParticlesData& particles);
bool writePRTStream(std::ostream& out, const char* filename, const ParticlesData& particles);
bool writeBINStream(std::ostream& out, const char* filename, const ParticlesData& particles);
bool writePCDStream(std::ostream& out, const char* filename, const ParticlesData& particles);

// A stream reader with what its file reader does around it: the words it reports a file that
// cannot be opened with, and how it opens one.
struct StreamReader
{
    StreamReaderFunction read;
    const char* openFailure;
    Opening opening;
};
// The table from extension to stream reader, as readers() has it for files. The stream is
// read as it is: a compressed one must already be decompressing (gzipInput below).
const std::map<std::string, StreamReader>& streamReaders();

// What read()/readHeaders() do for a file, for bytes already in a stream: the reader of the
// name's extension, with the same results and messages; the stream decompresses through
// gzipInput for the formats whose files are opened through Gzip_In, and input too short to be
// opened as a file is reported as a file that cannot be opened.
ParticlesDataMutable* readStream(std::istream& in, const char* filename, const bool headersOnly);

// What Gzip_In gives for a file, for a stream: one decompressing `source` when it begins with the
// gzip magic, else one reading `source` as it is (failed when it holds fewer than two bytes).
// Reads through `source`, which must outlive it.
std::unique_ptr<std::istream> gzipInput(std::istream& source);

} // namespace Sprinx

#endif
