// Gzip streams and zip archives.
#ifndef SPRINX_ZIP_H
#define SPRINX_ZIP_H

#include <ios>
#include <istream>
#include <ostream>
#include <string>

namespace Sprinx {

/// Opens a file for reading; the stream decompresses it when it begins with the gzip magic.
/// Never null: a file that cannot be opened gives a stream in a failed state. The caller deletes it.
std::istream* Gzip_In(const std::string& filename, std::ios::openmode mode);
/// Opens a file for writing through a gzip-compressing stream. Never null: a failure gives a
/// stream in a failed state. Deleting it finishes the compressed data and closes the file.
std::ostream* Gzip_Out(const std::string& filename, std::ios::openmode mode);

} // namespace Sprinx

#endif
