// Hooks by which the compressed streams tell the readers and writers what plain streams
// tell through their own state.
#ifndef SPRINX_STREAMBOUNDS_H
#define SPRINX_STREAMBOUNDS_H

#include <cstdint>

namespace Sprinx {

// A decompressing stream buffer: an upper bound on the bytes it can still deliver, so that
// counts read from a compressed file can be checked before anything is allocated.
class BoundedSource
{
public:
    virtual uint64_t maxBytesLeft() const = 0;

protected:
    virtual ~BoundedSource() {}
};

// A compressing output stream: finishes the compressed data (trailer included) and closes
// the file, returning false when any of it, or any earlier write, failed. Idempotent.
class FinishableSink
{
public:
    virtual bool finish() = 0;

protected:
    virtual ~FinishableSink() {}
};

} // namespace Sprinx

#endif
