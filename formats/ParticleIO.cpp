// Reading and writing particle files by extension. Both tables are filled here, one line per
// row; format sources never register themselves.
#include "Messages.h"
#include "Readers.h"
#include "Sprinx.h"

#include <iostream>
#include <map>
#include <new>
#include <stdexcept>
#include <string>

namespace Sprinx {

const std::map<std::string, ReaderFunction>& readers()
{
    // A function-local static is built once, safely against concurrent first calls.
    static const std::map<std::string, ReaderFunction> table = {
        {"bgeo", readBGEO},
        {"geo", readGEO},
        {"pdb", readPDB},
        {"pdb32", readPDB32},
        {"pdb64", readPDB64},
        {"pda", readPDA},
        {"mc", readMC},
        {"ptc", readPTC},
        {"pdc", readPDC},
        {"prt", readPRT},
        {"bin", readBIN},
        {"pts", readPTS},
        {"xyz", readXYZ},
        {"pcd", readPCD},
    };
    return table;
}

const std::map<std::string, WriterFunction>& writers()
{
    static const std::map<std::string, WriterFunction> table = {
        {"bgeo", writeBGEO},
        {"geo", writeGEO},
        {"pdb", writePDB},
        {"pdb32", writePDB32},
        {"pdb64", writePDB64},
        {"pda", writePDA},
        {"ptc", writePTC},
        {"rib", writeRIB},
        {"pdc", writePDC},
        {"prt", writePRT},
        {"bin", writeBIN},
        {"pcd", writePCD},
    };
    return table;
}

bool extensionIgnoringGz(const std::string& filename, std::string& ext, bool& endsWithGz)
{
    endsWithGz = false;
    size_t period = filename.rfind('.');
    if (period == std::string::npos) {
        messageStream() << "Sprinx: No extension detected in filename" << std::endl;
        return false;
    }
    std::string extension = filename.substr(period + 1);
    if (extension != "gz") {
        ext = extension;
        return true;
    }
    endsWithGz = true;
    if (period == 0) {
        messageStream() << "Sprinx: No extension detected in filename" << std::endl;
        return false;
    }
    size_t before = filename.rfind('.', period - 1);
    if (before == std::string::npos) {
        messageStream() << "Sprinx: No extension detected in filename" << std::endl;
        return false;
    }
    ext = filename.substr(before + 1, period - before - 1);
    return true;
}

namespace {

ParticlesDataMutable* readWith(const char* filename, const bool headersOnly)
{
    if (!filename) return nullptr;
    std::string extension;
    bool endsWithGz;
    if (!extensionIgnoringGz(filename, extension, endsWithGz)) return nullptr;
    std::map<std::string, ReaderFunction>::const_iterator row = readers().find(extension);
    if (row == readers().end()) {
        messageStream() << "Sprinx: No reader defined for extension " << extension << std::endl;
        return nullptr;
    }
    // The readers cap what a file may ask for, but memory can still run out; the library never
    // throws, and the reader's guards have given back whatever it held.
    try {
        return row->second(filename, headersOnly);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    messageStream() << "Sprinx: Not enough memory to read file " << filename << std::endl;
    return nullptr;
}

} // namespace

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
    row->second(filename, particles, forceCompressed || endsWithGz);
}

} // namespace Sprinx
