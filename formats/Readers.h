// Every format's reader and writer. Only the dispatch tables in ParticleIO.cpp call them.
#ifndef SPRINX_READERS_H
#define SPRINX_READERS_H

#include "Sprinx.h"

#include <map>
#include <string>

namespace Sprinx {

// Gives the formats one signature for reading and one for writing, so that the tables can hold
// them as plain function pointers. A call starts with extensionIgnoringGz, which yields the key,
// then looks it up in readers() or writers() and calls the function found. A function whose
// signature drifts from its typedef no longer fits its row, and the table stops compiling.
typedef ParticlesDataMutable* (*ReaderFunction)(const char* filename, const bool headersOnly);
// The caller settles compression beforehand and passes it as a flag, so a writer need not look at
// the name for it. The result is false on failure, as when writeRIB finds no position.
typedef bool (*WriterFunction)(const char* filename, const ParticlesData& particles, const bool compressed);

ParticlesDataMutable* readBGEO(const char* filename, const bool headersOnly);
ParticlesDataMutable* readGEO(const char* filename, const bool headersOnly);
ParticlesDataMutable* readPDB(const char* filename, const bool headersOnly);
ParticlesDataMutable* readPDB32(const char* filename, const bool headersOnly);
ParticlesDataMutable* readPDB64(const char* filename, const bool headersOnly);
ParticlesDataMutable* readPDA(const char* filename, const bool headersOnly);
ParticlesDataMutable* readMC(const char* filename, const bool headersOnly);
ParticlesDataMutable* readPTC(const char* filename, const bool headersOnly);
ParticlesDataMutable* readPDC(const char* filename, const bool headersOnly);
ParticlesDataMutable* readPRT(const char* filename, const bool headersOnly);
ParticlesDataMutable* readBIN(const char* filename, const bool headersOnly);
// With headersOnly the result has its attributes but no particles. A column count that is not
// supported gives null without a message.
ParticlesDataMutable* readPTS(const char* filename, const bool headersOnly);
ParticlesDataMutable* readXYZ(const char* filename, const bool headersOnly);
ParticlesDataMutable* readPCD(const char* filename, const bool headersOnly);

// A new writer needs its declaration here and a row in writers(); without the row no extension
// leads to it.
bool writeBGEO(const char* filename, const ParticlesData& particles, const bool compressed);
bool writeGEO(const char* filename, const ParticlesData& particles, const bool compressed);
bool writePDB(const char* filename, const ParticlesData& particles, const bool compressed);
bool writePDB32(const char* filename, const ParticlesData& particles, const bool compressed);
bool writePDB64(const char* filename, const ParticlesData& particles, const bool compressed);
bool writePDA(const char* filename, const ParticlesData& particles, const bool compressed);
bool writePTC(const char* filename, const ParticlesData& particles, const bool compressed);
bool writeRIB(const char* filename, const ParticlesData& particles, const bool compressed);
bool writePDC(const char* filename, const ParticlesData& particles, const bool compressed);
bool writePRT(const char* filename, const ParticlesData& particles, const bool compressed);
bool writeBIN(const char* filename, const ParticlesData& particles, const bool compressed);
bool writePCD(const char* filename, const ParticlesData& particles, const bool compressed);

// The tables from extension to reader and writer, filled on first use and never changed.
const std::map<std::string, ReaderFunction>& readers();
// The reference stays good until the program's statics are destroyed, so callers may keep
// iterators into the table.
const std::map<std::string, WriterFunction>& writers();

// The extension after the last dot, or before a final "gz" extension (which sets endsWithGz);
// false, with a message, when there is none.
bool extensionIgnoringGz(const std::string& filename, std::string& ext, bool& endsWithGz);

} // namespace Sprinx

#endif
