// Helpers shared by the sprinx4Maya nodes and commands: cache file names, the format list,
// the logo icon and the value noise behind the emitter's jitter.
#ifndef SPRINX4MAYA_SHARED_H
#define SPRINX4MAYA_SHARED_H

#include "Sprinx.h"

#include <maya/M3dView.h>
#include <maya/MArgDatabase.h>
#include <maya/MBoundingBox.h>
#include <maya/MDrawRequest.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MObject.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MVector.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace sprinx4Maya {

// The plug-in's one owner of a container from Sprinx::read or Sprinx::create: gives it back
// on every way out.
struct ReleaseParticles
{
    void operator()(const Sprinx::ParticlesData* particles) const
    {
        if (particles) particles->release();
    }
};
typedef std::unique_ptr<Sprinx::ParticlesDataMutable, ReleaseParticles> ParticlesGuard;

// The same for a container a shape's cache record points at: given back and forgotten.
inline void releaseHeld(Sprinx::ParticlesData*& particles)
{
    ReleaseParticles()(particles);
    particles = nullptr;
}

// File attributes

// At least minCount components of four bytes each; a type that stores nothing has none.
bool readable(const Sprinx::ParticleAttribute& attribute, int minCount);

// The first of the names whose attribute has at least minCount readable components.
bool findAttribute(const Sprinx::ParticlesData& particles, std::initializer_list<const char*> names, int minCount,
                   Sprinx::ParticleAttribute& found);

// Component c of particle i for a Maya array: floats as they are, integer components (and
// string indices) by number.
double componentOf(const Sprinx::ParticlesData& particles, const Sprinx::ParticleAttribute& attribute, int i, int c);

// The -attribute uses of sprinxImport and sprinxExport as (file name, Maya name) pairs, the
// Maya name the file name when none is given. Position and id are left out (they always go);
// velocity and worldVelocity are one "velocity", listed once.
MStatus readAttributeFlags(const MArgDatabase& argData, const char* flag,
                           std::vector<std::pair<MString, MString>>& names);

// Cache files

bool sprinxCacheExists(const char* path);

// Splits a sample file name into base name, frame separator, extension separator, extension,
// padding mask and frame digits (always six elements, in that order).
MStringArray sprinxGetBaseFileName(MString sampleFileName);

// Fills the cacheFormat table: index -> extension. Only the read list (write == false) exists.
void buildSupportedExtensionList(std::map<short, MString>& formatExtMap, bool write);

MString setExt(short extEnum);

// Builds this frame's cache path and the render path with "<frame>" in place of the number.
// A path that would exceed 511 bytes comes back empty.
void updateFileName(MString cachePrefix, MString cacheDir, bool staticCache, int cacheOffset, short cacheFormat,
                    int integerTime, int& cachePadding, MString& formatExt, MString& framePath, MString& renderPath);

// Logo icon, in the plane y = 0 within +-2.5 * size on x and z. Needs a current GL context
// and must be called outside glBegin/glEnd; sets no GL state.
void drawSprinxLogo(float size);

// Value noise

extern const int permtable[256];
constexpr int kTableMask = 255;
extern float valueTable1[256];
extern float valueTable2[256];
extern float valueTable3[256];
extern int isInitialized;

void initTable(long seed);
float spline(float x, float k0, float k1, float k2, float k3);
float noiseAtValue(float x);
MVector jitterPoint(int id, float freq, float offset, float jitterMag);

// The colour of a shape's draw request for its display status, as both shapes show it.
void setRequestColor(MDrawRequest& request, M3dView::DisplayStatus status);

// The twelve edges of a shape's bounding box, in the shapes' box colour, as one GL_LINES primitive.
void drawBoxEdges(const MBoundingBox& box);

// The nodes' shared `cacheFormat` enumeration: the format table's names in upper case, default pdc.
MObject createCacheFormatAttribute(MFnEnumAttribute& eAttr);

} // namespace sprinx4Maya

#endif
