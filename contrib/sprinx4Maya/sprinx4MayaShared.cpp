/*
 * Provides the helpers the Maya nodes and commands have in common. One group looks up cache
 * attributes and reads their values as doubles, another turns a sample file name, a format index
 * and a time into the path of a frame's cache file. The path code works in two steps: the sample
 * name is split into six parts, which are then joined again around a new number. A third group
 * draws with immediate-mode OpenGL and so needs a current context. The jitter code interpolates
 * random tables that are global to the process and filled on first use.
 */
#include "sprinx4MayaShared.h"

#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <GL/gl.h>

namespace sprinx4Maya {

// The gate for componentOf, which reads values as 4-byte ints or floats: types of another size,
// and attributes with too few components, are turned away here.
bool readable(const Sprinx::ParticleAttribute& attribute, int minCount)
{
    return Sprinx::componentSize(attribute.type) == 4 && attribute.count >= minCount;
}

// The order of names is the order of preference. A name that exists but is unsuitable, say one
// component where minCount is 3, doesn't end the search; the next name is tried. When nothing
// fits, found keeps its old value.
bool findAttribute(const Sprinx::ParticlesData& particles, std::initializer_list<const char*> names, int minCount,
                   Sprinx::ParticleAttribute& found)
{
    for (const char* name : names) {
        Sprinx::ParticleAttribute attribute;
        if (particles.attributeInfo(name, attribute) && readable(attribute, minCount)) {
            found = attribute;
            return true;
        }
    }
    return false;
}

// Does no checks of its own: the attribute must have passed readable(), and c must be below its
// count. For an indexed string the result is the integer stored per particle, not the text.
double componentOf(const Sprinx::ParticlesData& particles, const Sprinx::ParticleAttribute& attribute, int i, int c)
{
    const Sprinx::ParticleIndex index = static_cast<Sprinx::ParticleIndex>(i);
    if (attribute.type == Sprinx::INT || attribute.type == Sprinx::INDEXEDSTR)
        return static_cast<double>(particles.valuesOf<int>(attribute, index)[c]);
    return static_cast<double>(particles.valuesOf<float>(attribute, index)[c]);
}

// Collects pairs of cache name and Maya name from a flag that may be repeated. One use with
// "temperature temp" adds (temperature, temp); with "temperature" alone, the name serves for both.
// Pairs are appended to what names already holds, and those added before a failure remain.
MStatus readAttributeFlags(const MArgDatabase& argData, const char* flag,
                           std::vector<std::pair<MString, MString>>& names)
{
    MStatus status;
    bool haveVelocity = false;
    const unsigned int uses = argData.numberOfFlagUses(flag);
    for (unsigned int i = 0; i < uses; ++i) {
        MArgList use;
        status = argData.getFlagArgumentList(flag, i, use);
        if (!status) return status;
        const MString cacheName = use.asString(0, &status);
        if (!status) return status;
        MString mayaName = cacheName;
        if (use.length() > 1) {
            mayaName = use.asString(1, &status);
            if (!status) return status;
        }
        // Positions and ids never enter the list, whatever second name was given.
        if (cacheName == "position" || cacheName == "worldPosition" || cacheName == "id" || cacheName == "particleId")
            continue;
        // Both spellings lead to a single velocity pair, however often they occur, and a Maya name
        // given with them is ignored.
        if (cacheName == "velocity" || cacheName == "worldVelocity") {
            if (!haveVelocity) names.emplace_back("velocity", "velocity");
            haveVelocity = true;
            continue;
        }
        names.emplace_back(cacheName, mayaName);
    }
    return MS::kSuccess;
}

// ---------------------------------------------------------------------------------------------
// Cache files

namespace {

// Paths go through fixed buffers of this size in the nodes; longer ones are refused rather
// than cut, since a cut path could name some other file.
constexpr int kPathBuffer = 512;

// Plain ASCII ranges don't depend on the locale and, unlike the <cctype> functions, accept
// negative char values.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSeparator(char c) { return c == '_' || c == '.'; }

MString toMString(const std::string& s) { return MString(s.c_str(), static_cast<int>(s.size())); }

// The frame digits of a sample as a number; leading zeros don't count, and a run too long for
// an int saturates instead of overflowing.
long long digitsValue(const std::string& digits)
{
    // "0042" gives 42. Checking after each digit keeps value at no more than INT_MAX before the
    // next multiplication, so the 64-bit arithmetic can't overflow.
    long long value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return value;
}

// Joins the parts with the number zero-filled to at least `width` digits (sign included in
// the width, as printf does). Empty when the result would not fit the path buffer.
std::string joinPath(const std::string& head, long long number, int width, const std::string& tail)
{
    char buffer[kPathBuffer];
    // With head "fx.", width 4 and tail ".pdb", 7 gives "fx.0007.pdb" and -7 gives "fx.-007.pdb".
    // snprintf returns the length the full text needs, so a result of 512 or more means it was
    // cut; 511 characters is the longest path that passes.
    int n = std::snprintf(buffer, sizeof buffer, "%s%0*lld%s", head.c_str(), width, number, tail.c_str());
    if (n < 0 || n >= kPathBuffer) return std::string();
    return std::string(buffer, static_cast<size_t>(n));
}

// Applies joinPath's limit to paths put together without it.
std::string limitPath(std::string path)
{
    if (path.size() >= static_cast<size_t>(kPathBuffer)) path.clear();
    return path;
}

} // namespace

// True for anything stat() can reach, directories included; a null path counts as absent.
bool sprinxCacheExists(const char* path)
{
    if (!path) return false;
    struct stat info;
    return stat(path, &info) == 0;
}

// Takes the name apart from its right end: extension, separator, frame digits, separator, and the
// rest as base. "/tmp/fx_0012.pdb" gives "/tmp/fx", "_", ".", "pdb", "####" and "0012". The base
// keeps any directory part.
MStringArray sprinxGetBaseFileName(MString sampleFileName)
{
    const std::string name(sampleFileName.asChar(), sampleFileName.length());
    std::string baseName = name, frameSeparator, extSeparator, extension, paddingMask, frameDigits;

    size_t end = name.size();
    size_t start = end;
    while (start > 0 && isLetter(name[start - 1])) --start;
    // A name that doesn't end in a letter has no extension to split off: it is returned whole as
    // the base, with the other parts empty.
    if (start < end) {
        extension = name.substr(start);
        std::string work = name.substr(0, start);
        baseName = work;
        // Digits are looked for only when a separator stands before the extension, so "fx12.pdb"
        // has a frame number and "fx12pdb" does not.
        if (!work.empty() && isSeparator(work.back())) {
            extSeparator = work.back();
            work.pop_back();
            baseName = work;
            size_t digitsStart = work.size();
            while (digitsStart > 0 && isDigit(work[digitsStart - 1])) --digitsStart;
            if (digitsStart == work.size()) {
                // Marks a name that has an extension but no frame digits, as opposed to the empty
                // mask left when the parsing stopped earlier.
                paddingMask = "-1";
            } else {
                frameDigits = work.substr(digitsStart);
                paddingMask.assign(frameDigits.size(), '#');
                work.erase(digitsStart);
                baseName = work;
                // This separator is optional: "fx0012.pdb" gives base "fx" and an empty frame
                // separator.
                if (!work.empty() && isSeparator(work.back())) {
                    frameSeparator = work.back();
                    work.pop_back();
                    baseName = work;
                }
            }
        }
    }

    // The order is a contract, since updateFileName picks the parts by index.
    MStringArray parts;
    parts.append(toMString(baseName));
    parts.append(toMString(frameSeparator));
    parts.append(toMString(extSeparator));
    parts.append(toMString(extension));
    parts.append(toMString(paddingMask));
    parts.append(toMString(frameDigits));
    return parts;
}

void buildSupportedExtensionList(std::map<short, MString>& formatExtMap, bool /*write*/)
{
    // The indices are stored in scenes as the cacheFormat value: never reorder them.
    static const char* const kFormats[] = {"bgeo", "geo", "pda", "pdb", "pdc", "mc",
                                           "bin",  "prt", "ptc", "pts", "xyz", "pcd"};
    // A new format can only go at the end of the list, where it takes the next free index.
    for (short i = 0; i < static_cast<short>(sizeof kFormats / sizeof kFormats[0]); ++i) formatExtMap[i] = kFormats[i];
}

// An index outside the table gives an empty string.
MString setExt(short extEnum)
{
    std::map<short, MString> formats;
    buildSupportedExtensionList(formats, false);
    auto found = formats.find(extEnum);
    return found == formats.end() ? MString() : found->second;
}

// Builds the path for one frame and a render path in which a token stands for the number. With
// prefix "fx_0012.pdb", directory "/c/", format 3, offset 0 and time 7, framePath is
// "/c/fx_0007.pdb" and renderPath "/c/fx_<frame>.pdb". The extension comes from cacheFormat, not
// from the sample, and the directory is joined as it is, so it must bring its own trailing slash.
// A path that is too long comes back empty.
void updateFileName(MString cachePrefix, MString cacheDir, bool staticCache, int cacheOffset, short cacheFormat,
                    int integerTime, int& cachePadding, MString& formatExt, MString& framePath, MString& renderPath)
{
    formatExt = setExt(cacheFormat);
    const MStringArray parts = sprinxGetBaseFileName(cachePrefix);
    const std::string dir(cacheDir.asChar(), cacheDir.length());
    const std::string baseName(parts[0].asChar(), parts[0].length());
    const std::string frameSeparator = parts[1].asChar();
    const std::string extSeparator = parts[2].asChar();
    const std::string frameDigits = parts[5].asChar();
    const std::string ext(formatExt.asChar(), formatExt.length());
    cachePadding = static_cast<int>(parts[4].length());

    // 64-bit so that a large pdc frame times 250 stays the right number.
    long long frame = static_cast<long long>(integerTime) + cacheOffset;
    const bool pdc = ext == "pdc";
    const bool mc = ext == "mc";
    // Width 1 means no zero-filling. For pdc, time 10 with offset 0 becomes 2500.
    if (pdc) {
        cachePadding = 1;
        frame *= 250;
    } else if (mc) {
        cachePadding = 1;
    }
    // A static cache always uses the sample's own number, whatever the time and offset. This has
    // to follow the pdc scaling: the digits in a pdc sample are already the number in its file
    // name and must not be multiplied again.
    if (staticCache && !frameDigits.empty()) frame = digitsValue(frameDigits);

    if (mc) {
        // A Maya per-frame cache is a sequence of one-frame channel files <stem>Frame<N>.mc;
        // the stem is the sample's base name up to its last "Frame" (the whole base name when
        // it has none), which also maps sub-frame samples ...Frame<N>Tick<T>.mc to whole frames.
        std::string stem = baseName;
        // "fxShapeFrame12.mc" has the base "fxShapeFrame", which leaves the stem "fxShape"; frame
        // 7 then gives "fxShapeFrame7.mc".
        const size_t word = stem.rfind("Frame");
        if (word != std::string::npos) stem.erase(word);
        framePath = toMString(joinPath(dir + stem + "Frame", frame, cachePadding, extSeparator + ext));
    } else {
        framePath = toMString(joinPath(dir + baseName + frameSeparator, frame, cachePadding, extSeparator + ext));
    }

    // The static case puts the sample's digits back as text, so their leading zeros survive.
    const std::string token = staticCache ? frameDigits : std::string("<frame>");
    renderPath = toMString(limitPath(dir + baseName + frameSeparator + token + extSeparator + ext));
}

// ---------------------------------------------------------------------------------------------
// Logo icon: a frame around an "S", three sparks off its far edge and a trail of particles
// below it, all in the plane y = 0.

namespace {

// Refers to one of the constant point arrays below without owning it; count must match the array's
// length, as nothing checks it.
struct Polyline
{
    const float (*points)[3];
    int count;
};

// The first corner is repeated at the end because the drawing code doesn't close a line by itself.
const float kFrame[][3] = {
    {-2.0f, 0.0f, -2.0f}, {2.0f, 0.0f, -2.0f}, {2.0f, 0.0f, 1.8f}, {-2.0f, 0.0f, 1.8f}, {-2.0f, 0.0f, -2.0f}};

const float kLetterS[][3] = {{1.4f, 0.0f, -1.5f},   {-0.9f, 0.0f, -1.5f}, {-1.4f, 0.0f, -1.0f}, {-1.4f, 0.0f, -0.6f},
                             {-0.9f, 0.0f, -0.15f}, {0.9f, 0.0f, -0.15f}, {1.4f, 0.0f, 0.3f},   {1.4f, 0.0f, 0.8f},
                             {0.9f, 0.0f, 1.3f},    {-1.4f, 0.0f, 1.3f}};

const Polyline kPolylines[] = {{kFrame, 5}, {kLetterS, 10}};

// Each circle is open: its tenth point repeats the first.
const float kCircles[5][10][3] = {
    {{-1.4f, 0.0f, 2.25f},
     {-1.4468f, 0.0f, 2.3786f},
     {-1.5653f, 0.0f, 2.447f},
     {-1.7f, 0.0f, 2.4232f},
     {-1.7879f, 0.0f, 2.3184f},
     {-1.7879f, 0.0f, 2.1816f},
     {-1.7f, 0.0f, 2.0768f},
     {-1.5653f, 0.0f, 2.053f},
     {-1.4468f, 0.0f, 2.1214f},
     {-1.4f, 0.0f, 2.25f}},
    {{-0.6f, 0.0f, 2.25f},
     {-0.6468f, 0.0f, 2.3786f},
     {-0.7653f, 0.0f, 2.447f},
     {-0.9f, 0.0f, 2.4232f},
     {-0.9879f, 0.0f, 2.3184f},
     {-0.9879f, 0.0f, 2.1816f},
     {-0.9f, 0.0f, 2.0768f},
     {-0.7653f, 0.0f, 2.053f},
     {-0.6468f, 0.0f, 2.1214f},
     {-0.6f, 0.0f, 2.25f}},
    {{0.2f, 0.0f, 2.25f},
     {0.1532f, 0.0f, 2.3786f},
     {0.0347f, 0.0f, 2.447f},
     {-0.1f, 0.0f, 2.4232f},
     {-0.1879f, 0.0f, 2.3184f},
     {-0.1879f, 0.0f, 2.1816f},
     {-0.1f, 0.0f, 2.0768f},
     {0.0347f, 0.0f, 2.053f},
     {0.1532f, 0.0f, 2.1214f},
     {0.2f, 0.0f, 2.25f}},
    {{1.0f, 0.0f, 2.25f},
     {0.9532f, 0.0f, 2.3786f},
     {0.8347f, 0.0f, 2.447f},
     {0.7f, 0.0f, 2.4232f},
     {0.6121f, 0.0f, 2.3184f},
     {0.6121f, 0.0f, 2.1816f},
     {0.7f, 0.0f, 2.0768f},
     {0.8347f, 0.0f, 2.053f},
     {0.9532f, 0.0f, 2.1214f},
     {1.0f, 0.0f, 2.25f}},
    {{1.8f, 0.0f, 2.25f},
     {1.7532f, 0.0f, 2.3786f},
     {1.6347f, 0.0f, 2.447f},
     {1.5f, 0.0f, 2.4232f},
     {1.4121f, 0.0f, 2.3184f},
     {1.4121f, 0.0f, 2.1816f},
     {1.5f, 0.0f, 2.0768f},
     {1.6347f, 0.0f, 2.053f},
     {1.7532f, 0.0f, 2.1214f},
     {1.8f, 0.0f, 2.25f}},
};

const float kSegments[][2][3] = {{{-2.0f, 0.0f, -2.0f}, {-2.45f, 0.0f, -2.45f}},
                                 {{0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, -2.45f}},
                                 {{2.0f, 0.0f, -2.0f}, {2.45f, 0.0f, -2.45f}}};

inline void vertex(const float* p, float size) { glVertex3f(p[0] * size, p[1] * size, p[2] * size); }

// GL_LINES takes its vertices in pairs, so each inner point is sent twice: the frame's 5 points
// become 4 segments, or 8 vertices. Fewer than two points draw nothing.
void emitPolyline(const float (*points)[3], int count, float size)
{
    for (int i = 1; i < count; ++i) {
        vertex(points[i - 1], size);
        vertex(points[i], size);
    }
}

} // namespace

// Scales the icon about the origin and sends it as one batch of 61 line segments. No colour is
// set, so the caller's current one applies.
void drawSprinxLogo(float size)
{
    glBegin(GL_LINES);
    for (const Polyline& line : kPolylines) emitPolyline(line.points, line.count, size);
    for (const auto& segment : kSegments) emitPolyline(segment, 2, size);
    for (const auto& circle : kCircles) emitPolyline(circle, 10, size);
    glEnd();
}

// ---------------------------------------------------------------------------------------------
// Value noise

const int permtable[256] = {
    254, 91,  242, 186, 90,  204, 85,  133, 233, 50,  187, 49,  182, 224, 144, 166, 7,   51,  20,  179, 36,  203,
    114, 156, 195, 40,  24,  60,  162, 84,  126, 102, 63,  194, 220, 161, 72,  94,  193, 229, 140, 57,  3,   189,
    106, 54,  164, 198, 199, 44,  245, 235, 100, 87,  25,  41,  62,  111, 13,  70,  27,  82,  69,  53,  66,  247,
    124, 67,  163, 125, 155, 228, 122, 19,  113, 143, 121, 9,   1,   241, 171, 200, 83,  244, 185, 170, 141, 115,
    190, 154, 48,  32,  178, 127, 167, 56,  134, 15,  160, 238, 64,  6,   11,  196, 232, 26,  89,  0,   219, 112,
    68,  30,  215, 227, 75,  132, 71,  239, 251, 92,  14,  104, 231, 29,  180, 150, 226, 191, 47,  73,  37,  183,
    88,  105, 42,  22,  2,   38,  5,   119, 74,  249, 184, 52,  8,   55,  118, 255, 206, 173, 165, 78,  31,  123,
    98,  212, 80,  139, 61,  138, 77,  177, 45,  137, 145, 28,  168, 128, 95,  223, 35,  205, 76,  211, 175, 81,
    33,  207, 21,  131, 58,  152, 16,  240, 18,  96,  210, 109, 214, 216, 202, 148, 34,  146, 117, 176, 93,  246,
    172, 97,  159, 197, 218, 65,  147, 253, 221, 217, 79,  101, 142, 23,  149, 99,  39,  12,  135, 110, 234, 108,
    153, 129, 4,   169, 174, 116, 243, 130, 107, 222, 10,  43,  188, 46,  213, 252, 86,  157, 192, 236, 158, 120,
    17,  103, 248, 225, 230, 250, 208, 181, 151, 237, 201, 59,  136, 209,
};

float valueTable1[256];
float valueTable2[256];
float valueTable3[256];
int isInitialized = 0;

namespace {

// Jitter stays the same across sessions because the tables come from this seed.
constexpr long kNoiseSeed = 23479015;

// Masking also handles negative lattice points: with the low eight bits kept, -1 becomes 255, so
// the noise continues seamlessly below zero.
float valueAt(long long lattice) { return valueTable1[permtable[lattice & kTableMask]]; }

} // namespace

// Reseeds the process-wide rand(), which affects other users of it. The three tables draw in turn,
// so valueTable1, the one the noise reads, depends on all three draws; removing the other two
// would change every jitter value.
void initTable(long seed)
{
    std::srand(static_cast<unsigned>(seed));
    for (int i = 0; i < 256; ++i) {
        valueTable1[i] = static_cast<float>(std::rand() / static_cast<double>(RAND_MAX));
        valueTable2[i] = static_cast<float>(std::rand() / static_cast<double>(RAND_MAX));
        valueTable3[i] = static_cast<float>(std::rand() / static_cast<double>(RAND_MAX));
    }
    isInitialized = 1;
}

// Catmull-Rom interpolation: x from 0 to 1 runs from k1 to k2, with k0 and k3 shaping the slopes
// so that neighbouring spans join smoothly. It can overshoot its inputs: knots 0, 1, 1, 0 at x =
// 0.5 give 1.125.
float spline(float x, float k0, float k1, float k2, float k3)
{
    const float c3 = -0.5f * k0 + 1.5f * k1 - 1.5f * k2 + 0.5f * k3;
    const float c2 = k0 - 2.5f * k1 + 2.0f * k2 - 0.5f * k3;
    const float c1 = -0.5f * k0 + 0.5f * k2;
    const float c0 = k1;
    return ((c3 * x + c2) * x + c1) * x + c0;
}

float noiseAtValue(float x)
{
    if (!isInitialized) initTable(kNoiseSeed);
    const float lower = std::floor(x);
    // Only the low eight bits of the lattice point matter. Floats beyond the int range are
    // multiples of 256 and non-finite input has no lattice point: both land on index 0
    // without an out-of-range conversion.
    long long i = 0;
    if (std::isfinite(lower) && std::fabs(lower) < 2147483648.0f) i = static_cast<long long>(lower);
    // The position within the span, from 0 up to 1. For infinite or NaN input it is NaN, and so is
    // the result.
    const float t = x - lower;
    return spline(t, valueAt(i - 1), valueAt(i), valueAt(i + 1), valueAt(i + 2));
}

// Depends only on its arguments and the tables, so a particle keeps its jitter from one call to
// the next. Each component maps noise from 0..1 to -jitterMag..jitterMag: noise 0.75 with
// magnitude 2 gives 1. Spline overshoot can carry it slightly past that range.
MVector jitterPoint(int id, float freq, float offset, float jitterMag)
{
    MVector jitter(0.0, 0.0, 0.0);
    // Written as a negation so that a NaN magnitude also returns zero jitter.
    if (!(jitterMag > 0.0f)) return jitter;
    // The three inputs lie about a million lattice points apart, so the components don't
    // correlate; the integer sums wrap as 32-bit values.
    const float xIn = static_cast<float>(id + 0.124 + offset) * freq;
    // The sum is done unsigned because signed overflow is undefined for ids near the int limits.
    const float yIn = (static_cast<float>(static_cast<int>(static_cast<unsigned>(id) + 1042321u)) + offset) * freq;
    const float zIn = (static_cast<float>(static_cast<int>(static_cast<unsigned>(id) - 2350212u)) + offset) * freq;
    jitter.x = (noiseAtValue(xIn) - 0.5) * 2.0 * jitterMag;
    jitter.y = (noiseAtValue(yIn) - 0.5) * 2.0 * jitterMag;
    jitter.z = (noiseAtValue(zIn) - 0.5) * 2.0 * jitterMag;
    return jitter;
}

// Picks a colour index and the palette it belongs to. Any other status leaves the request's colour
// as it was.
void setRequestColor(MDrawRequest& request, M3dView::DisplayStatus status)
{
    switch (status) {
    case M3dView::kActive: request.setColor(15, M3dView::kActiveColors); break;
    case M3dView::kDormant: request.setColor(4, M3dView::kDormantColors); break;
    case M3dView::kHilite: request.setColor(17, M3dView::kActiveColors); break;
    case M3dView::kLead: request.setColor(18, M3dView::kActiveColors); break;
    case M3dView::kActiveAffected: request.setColor(8, M3dView::kActiveColors); break;
    default: break;
    }
}

// Draws the 12 edges as 24 vertices, four edges for each of two faces and four joining them. It
// sets its own colour and doesn't restore the previous one.
void drawBoxEdges(const MBoundingBox& box)
{
    const MPoint lo = box.min();
    const MPoint hi = box.max();
    const float x0 = static_cast<float>(lo.x), y0 = static_cast<float>(lo.y), z0 = static_cast<float>(lo.z);
    const float x1 = static_cast<float>(hi.x), y1 = static_cast<float>(hi.y), z1 = static_cast<float>(hi.z);

    glBegin(GL_LINES);
    glColor3f(1.0f, 0.5f, 0.5f);
    // face at the lowest y
    glVertex3f(x0, y0, z0);
    glVertex3f(x1, y0, z0);
    glVertex3f(x1, y0, z0);
    glVertex3f(x1, y0, z1);
    glVertex3f(x1, y0, z1);
    glVertex3f(x0, y0, z1);
    glVertex3f(x0, y0, z1);
    glVertex3f(x0, y0, z0);
    // face at the highest y
    glVertex3f(x0, y1, z0);
    glVertex3f(x1, y1, z0);
    glVertex3f(x1, y1, z0);
    glVertex3f(x1, y1, z1);
    glVertex3f(x1, y1, z1);
    glVertex3f(x0, y1, z1);
    glVertex3f(x0, y1, z1);
    glVertex3f(x0, y1, z0);
    // the edges between them
    glVertex3f(x0, y0, z0);
    glVertex3f(x0, y1, z0);
    glVertex3f(x1, y0, z0);
    glVertex3f(x1, y1, z0);
    glVertex3f(x1, y0, z1);
    glVertex3f(x1, y1, z1);
    glVertex3f(x0, y0, z1);
    glVertex3f(x0, y1, z1);
    glEnd();
}

// The field values are the indices of the format list, so a stored value can be passed straight to
// setExt. The caller still has to add the returned attribute to its node.
MObject createCacheFormatAttribute(MFnEnumAttribute& eAttr)
{
    MObject attribute = eAttr.create("cacheFormat", "cachFmt", 0);
    std::map<short, MString> formats;
    buildSupportedExtensionList(formats, false);
    for (short i = 0; i < static_cast<short>(formats.size()); ++i) eAttr.addField(formats[i].toUpperCase(), i);
    // Index 4 is "pdc" in the format list.
    eAttr.setDefault(4);
    eAttr.setChannelBox(true);
    return attribute;
}

} // namespace sprinx4Maya
