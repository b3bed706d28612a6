// Point-cloud text, one point a line: x y z, optionally an intensity, optionally r g b.
#include "FormatStreams.h"
#include "PointLines.h"
#include "Readers.h"

namespace Sprinx {

const PointLinesLayout xyzLayout = {false, "intensity", false};

ParticlesDataMutable* rereadXYZ(std::istream& first, const char* filename, const bool headersOnly, const Reopen& reopen)
{
    return readPointLines(first, filename, headersOnly, xyzLayout, reopen);
}

ParticlesDataMutable* readXYZStream(std::istream& in, const char* filename, const bool headersOnly)
{
    return rereadXYZ(in, filename, headersOnly, Reopen());
}

ParticlesDataMutable* readXYZ(const char* filename, const bool headersOnly)
{
    return readPointLines(filename, headersOnly, xyzLayout);
}

} // namespace Sprinx
