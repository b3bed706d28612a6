// The one reader behind the pts and xyz point-cloud text formats, which differ only in the
// layout below.
#ifndef SPRINX_POINTLINES_H
#define SPRINX_POINTLINES_H

#include "FormatStreams.h"
#include "Sprinx.h"

#include <istream>

namespace Sprinx {

struct PointLinesLayout
{
    bool countLine;            // a first line holding the point count, never used
    const char* intensityName; // the fourth column's attribute
    bool acceptsQuality;       // eight columns, the fifth a truncated integer "quality"
};

// Reads the first lines from `first`, then every line from the start again: through a stream
// from `reopen`, or (when it is empty) through `first` repositioned where it was at the call.
ParticlesDataMutable* readPointLines(std::istream& first, const char* filename, bool headersOnly,
                                     const PointLinesLayout& layout, const Reopen& reopen);
// The same for a file, opened through Gzip_In each time.
ParticlesDataMutable* readPointLines(const char* filename, bool headersOnly, const PointLinesLayout& layout);

} // namespace Sprinx

#endif
