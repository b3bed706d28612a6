// The one reader behind the pts and xyz point-cloud text formats, which differ only in the
// layout below.
#ifndef SPRINX_POINTLINES_H
#define SPRINX_POINTLINES_H

#include "Sprinx.h"

namespace Sprinx {

struct PointLinesLayout
{
    bool countLine;              // a first line holding the point count, never used
    const char* intensityName;   // the fourth column's attribute
    bool acceptsQuality;         // eight columns, the fifth a truncated integer "quality"
};

ParticlesDataMutable* readPointLines(const char* filename, bool headersOnly, const PointLinesLayout& layout);

} // namespace Sprinx

#endif
