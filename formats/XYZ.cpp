// Point-cloud text, one point a line: x y z, optionally an intensity, optionally r g b.
#include "PointLines.h"
#include "Readers.h"

namespace Sprinx {

ParticlesDataMutable* readXYZ(const char* filename, const bool headersOnly)
{
    static const PointLinesLayout layout = {false, "intensity", false};
    return readPointLines(filename, headersOnly, layout);
}

} // namespace Sprinx
