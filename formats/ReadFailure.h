// The failure state the byte reader and the text reader share: a read fails once, is reported
// once per file, and every later step of the same read gives up quietly.
#ifndef SPRINX_READFAILURE_H
#define SPRINX_READFAILURE_H

#include <cstdint>
#include <istream>
#include <string>

namespace Sprinx {

class ReadFailure
{
public:
    const std::string& name() const { return filename; }
    // False once any read, skip or check has failed.
    bool ok() const { return good; }

    // Writes "Sprinx: <message>" once (later failures stay quiet) and fails the reader.
    void fail(const std::string& message);
    // The standard truncation failure.
    void failTruncated();

protected:
    explicit ReadFailure(const char* filename) : filename(filename ? filename : "") {}

    // The two halves of fits(): a negative count fails ("Negative <what> <count> in file <name>");
    // so do more records than `room` bytes can hold, or, for records of no bytes, more than the
    // `whole` file's bytes ("<what> <count> is more than file <name> can hold").
    bool countIsNatural(int64_t count, const char* what);
    bool recordsFit(int64_t count, uint64_t recordBytes, uint64_t room, uint64_t whole, const char* what);
    // Reads what is left of compressed input (drainCompressed); fails ("Error reading file <name>")
    // when its end is damaged.
    bool drained(std::istream& in);

    std::string filename;
    bool good = true;

private:
    bool reported = false;
};

} // namespace Sprinx

#endif
