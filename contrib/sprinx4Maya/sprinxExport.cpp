/*
 * Writes the particles of one Maya particle object to disk, at most one cache file per frame, for
 * a MEL command. doIt checks the format, the object and the channels before the first frame,
 * gathers them in an ExportJob and calls exportFrame for each step of the range. exportFrame moves
 * the scene to the frame, copies the channels into a Sprinx container through exportChannel and
 * hands that to writeFrame. In a range, the scene has to stand on the frame before the count or an
 * array is read. The first frame that fails ends the export, and files of earlier frames stay on
 * disk.
 */
#include "sprinxExport.h"

#include "Readers.h"
#include "Sprinx.h"
#include "sprinx4MayaShared.h"

#include <maya/MAnimControl.h>
#include <maya/MArgDatabase.h>
#include <maya/MDoubleArray.h>
#include <maya/MFn.h>
#include <maya/MFnParticleSystem.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MSelectionList.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MTime.h>
#include <maya/MVectorArray.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The same constants register the flags in createSyntax and look them up in doIt, so a flag's
// spelling has to change here and nowhere else.
const char* const kHelp = "-h";
const char* const kPath = "-p";
const char* const kAttribute = "-atr";
const char* const kFlip = "-flp";
const char* const kFormat = "-f";
const char* const kMinFrame = "-mnf";
const char* const kMaxFrame = "-mxf";
const char* const kFilePrefix = "-fp";

// The value an absent frame bound takes.
const int kNoFrame = -123456;

// The comparison is exact and case-sensitive, so doIt lowers the text first: "PRT" would be
// refused here. An empty text matches nothing, which makes the format flag mandatory.
bool acceptedFormat(const MString& format)
{
    static const char* const formats[] = {"pda", "pdb", "pdc", "prt", "bin", "bgeo", "geo",
                                          "ptc", "mc",  "rib", "pts", "xyz", "pcd"};
    for (const char* name : formats)
        if (format == name) return true;
    return false;
}

// Builds dir/prefix.number.format: "/out", "smoke", 7 and "prt" give "/out/smoke.0007.prt". An
// empty dir leaves the leading slash, so the file then goes to the root directory.
std::string outputName(const std::string& dir, const std::string& prefix, long long frame, const std::string& format)
{
    char frameText[32];
    // A pdc file is numbered by frame times 250, without padding: frame 12 becomes "3000". Other
    // formats pad to at least four characters, so 12 becomes "0012" and 12345 stays as it is.
    if (format == "pdc")
        std::snprintf(frameText, sizeof frameText, "%lld", frame * 250);
    else
        std::snprintf(frameText, sizeof frameText, "%04lld", frame);
    return dir + "/" + prefix + "." + frameText + "." + format;
}

// Copies one Maya array into a new attribute of the container, one value per particle.
template <class Store>
void fillAttribute(Sprinx::ParticlesDataMutable& particles, const Sprinx::ParticleAttribute& attribute, Store store)
{
    // The accessor has to be attached to the iterator before the loop, because store reaches each
    // particle's values through the pair of them.
    Sprinx::ParticlesDataMutable::iterator it = particles.setupIterator();
    Sprinx::ParticleAccessor accessor(attribute);
    it.attachAccessor(accessor);
    // k advances in step with the iterator, so value k of the Maya array lands on the k-th
    // particle. Nothing here checks the array's length; callers do that with longEnough first.
    for (unsigned int k = 0; it.isValid(); ++it, ++k) store(accessor, it, k);
}

// An array shorter than the particle count would be read past its end.
bool longEnough(unsigned int length, int count, const MString& channel)
{
    // exportFrame has already returned for a count of zero or less, so the cast keeps the value; a
    // count of -1 would turn into a huge unsigned number. A longer array passes, and its extra
    // values are ignored.
    if (length >= static_cast<unsigned int>(count)) return true;
    MGlobal::displayWarning(MString("SprinxExport-> skipping ") + channel +
                            ": it holds fewer values than the object has particles");
    return false;
}

// Asks the particle object which kind of per-particle array the channel is, trying int, then
// double, then vector, and copies it into a new attribute of the matching type. A channel that is
// none of the three adds nothing and gives no message. A channel that is too short, or that the
// container refuses, is left out while the rest of the frame is still written.
void exportChannel(MFnParticleSystem& part, Sprinx::ParticlesDataMutable& particles, MString channel, int count,
                   bool pdc, bool flip)
{
    // Both id names are accepted by name, whatever the attribute query answers, because their
    // values come from particleIds and not from a named attribute.
    if (part.isPerParticleIntAttribute(channel) || channel == "id" || channel == "particleId") {
        MIntArray values;
        if (channel == "id" || channel == "particleId")
            part.particleIds(values);
        else
            part.getPerParticleAttribute(channel, values);
        if (!longEnough(values.length(), count, channel)) return;
        const bool isId = channel == "id" || channel == "particleId";
        // The id is stored as "particleId" in a pdc file and as "id" in the other formats,
        // whichever of the two names was asked for.
        const MString name = isId ? MString(pdc ? "particleId" : "id") : channel;
        Sprinx::ParticleAttribute attribute = particles.addAttribute(name.asChar(), Sprinx::INT, 1);
        // Type NONE means the container gave no storage for the attribute, so there is nothing to
        // fill.
        if (attribute.type == Sprinx::NONE) return;
        fillAttribute(particles, attribute,
                      [&](const Sprinx::ParticleAccessor& a, const Sprinx::ParticlesDataMutable::iterator& it,
                          unsigned int k) { *a.valuesAt<int>(it) = values[k]; });
        return;
    }
    if (part.isPerParticleDoubleAttribute(channel)) {
        MDoubleArray values;
        // name is what the file will call the channel. The short and the PP spelling of radius and
        // of opacity both end up under the PP name, so a reader finds one spelling.
        MString name = channel;
        if (channel == "radius" || channel == "radiusPP") {
            part.radius(values);
            name = "radiusPP";
        } else if (channel == "age") {
            part.age(values);
        } else if (channel == "opacity" || channel == "opacityPP") {
            part.opacity(values);
            name = "opacityPP";
        } else {
            part.getPerParticleAttribute(channel, values);
        }
        if (!longEnough(values.length(), count, channel)) return;
        Sprinx::ParticleAttribute attribute = particles.addAttribute(name.asChar(), Sprinx::FLOAT, 1);
        if (attribute.type == Sprinx::NONE) return;
        // Maya holds doubles and the file attribute holds floats, so values are rounded to single
        // precision here.
        fillAttribute(particles, attribute,
                      [&](const Sprinx::ParticleAccessor& a, const Sprinx::ParticlesDataMutable::iterator& it,
                          unsigned int k) { *a.valuesAt<float>(it) = static_cast<float>(values[k]); });
        return;
    }
    if (part.isPerParticleVectorAttribute(channel)) {
        MVectorArray values;
        if (channel == "position")
            part.position(values);
        else if (channel == "velocity")
            part.velocity(values);
        else if (channel == "acceleration")
            part.acceleration(values);
        else if (channel == "rgbPP")
            part.rgb(values);
        else if (channel == "incandescencePP")
            part.emission(values);
        else
            part.getPerParticleAttribute(channel, values);
        if (!longEnough(values.length(), count, channel)) return;
        // Only these three channels are turned. Other vectors, such as rgbPP, are not directions
        // in space and keep their component order.
        const bool turn = flip && (channel == "position" || channel == "velocity" || channel == "acceleration");
        Sprinx::ParticleAttribute attribute = particles.addAttribute(channel.asChar(), Sprinx::VECTOR, 3);
        if (attribute.type == Sprinx::NONE) return;
        fillAttribute(
            particles, attribute,
            [&](const Sprinx::ParticleAccessor& a, const Sprinx::ParticlesDataMutable::iterator& it, unsigned int k) {
                const MVector& v = values[k];
                // The turn maps (x, y, z) to (x, -z, y), a quarter rotation about the X axis: (1,
                // 2, 3) is written as (1, -3, 2). Negating z keeps it a rotation; swapping y and z
                // alone would mirror the particles.
                float* out = a.valuesAt<float>(it);
                out[0] = static_cast<float>(v.x);
                out[1] = static_cast<float>(turn ? -v.z : v.y);
                out[2] = static_cast<float>(turn ? v.y : v.z);
            });
    }
}

// Sprinx::write tells its caller nothing, so the command looks for itself: a directory to
// write into, permission to replace a file already there and, afterwards, a regular file
// under the name. Returns why the frame's file is not there, or an empty text.
std::string writeFrame(const std::string& dir, const std::string& fileName, const Sprinx::ParticlesData& particles)
{
    struct stat info;
    // mkdir makes one level only, so the parent directory has to exist. Its result is not needed,
    // because the next stat tells whether there is a directory now, even if another process made
    // it in between.
    if (stat(dir.c_str(), &info) != 0) mkdir(dir.c_str(), 0755);
    // With a trailing slash only a directory passes; an empty path is the root directory.
    if (stat((dir + "/").c_str(), &info) != 0) return "its directory cannot be made";
    // A missing file is fine and passes. An existing one has to be a regular file with write
    // permission, so a directory or device of that name is refused before the writer runs.
    if (stat(fileName.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || access(fileName.c_str(), W_OK) != 0))
        return "what is there under that name cannot be replaced";
    Sprinx::write(fileName.c_str(), particles, false);
    if (stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "the writer failed";
    return std::string();
}

void showNotWritten(const std::string& fileName, const std::string& why)
{
    MGlobal::displayError(MString("SprinxExport-> could not write ") + fileName.c_str() + ": " + why.c_str());
}

// The channels to write: id and position always, then those asked for.
MStatus readChannels(const MArgDatabase& argData, std::vector<MString>& channels)
{
    channels.push_back("id");
    channels.push_back("position");
    std::vector<std::pair<MString, MString>> names;
    const MStatus status = sprinx4Maya::readAttributeFlags(argData, kAttribute, names);
    for (const auto& name : names) channels.push_back(name.first);
    return status;
}

// What one export writes, frame after frame.
struct ExportJob
{
    std::string dir;
    MString prefix;
    MString format;
    std::vector<MString> channels;
    bool flip = false;
    // Both bounds are inclusive. They are long long so that the loop counter can step past the
    // largest int bound without overflowing.
    long long first = 0;
    long long last = 0;
    // When false, the loop counter is not a frame number and exportFrame takes the number from the
    // current time instead.
    bool ranged = false;
};

// One frame's file; false, reported, when it could not be written.
bool exportFrame(MFnParticleSystem& part, const ExportJob& job, long long i, bool writable)
{
    const long long frame = job.ranged ? i : static_cast<long long>(MAnimControl::currentTime().as(MTime::kFilm));
    const std::string fileName = outputName(job.dir, job.prefix.asChar(), frame, job.format.asChar());
    MGlobal::displayInfo(MString("SprinxExport-> exporting: ") + fileName.c_str());
    // This is tested before the scene moves, so a format without a writer fails on the first frame
    // and leaves the current time alone.
    if (!writable) {
        showNotWritten(fileName, std::string("no writer for the format ") + job.format.asChar());
        return false;
    }
    // Changing the frame makes Maya evaluate the scene there. Reading the count or the arrays
    // earlier would give the previous frame's particles under this frame's name.
    if (job.ranged) MGlobal::viewFrame(static_cast<double>(i));

    const int count = static_cast<int>(part.count());
    sprinx4Maya::ParticlesGuard particles(Sprinx::createInterleave());
    // A frame without particles writes no file but counts as done, so a range that starts before
    // the first emission carries on to later frames.
    if (count <= 0) return true;
    // The particles are added before the attributes are filled, since fillAttribute walks the
    // particles that exist and would copy nothing into an empty container.
    particles->addParticles(count);
    const bool pdc = job.format == "pdc";
    for (const MString& channel : job.channels) exportChannel(part, *particles, channel, count, pdc, job.flip);

    const std::string why = writeFrame(job.dir, fileName, *particles);
    particles.reset();
    if (why.empty()) return true;
    showNotWritten(fileName, why);
    return false;
}

} // namespace

SprinxExport::~SprinxExport() {}

void* SprinxExport::creator() { return new SprinxExport; }

// Describes the flags and the one plain argument, the object's name, that doIt later parses
// through syntax(). The attribute flag is multi-use, so each channel comes with its own flag.
MSyntax SprinxExport::createSyntax()
{
    MSyntax syntax;
    syntax.addFlag(kHelp, "-help");
    syntax.addFlag(kPath, "-path", MSyntax::kString);
    syntax.addFlag(kAttribute, "-attribute", MSyntax::kString);
    syntax.makeFlagMultiUse(kAttribute);
    syntax.addFlag(kFlip, "-flip");
    syntax.addFlag(kFormat, "-format", MSyntax::kString);
    syntax.addFlag(kMinFrame, "-minFrame", MSyntax::kLong);
    syntax.addFlag(kMaxFrame, "-maxFrame", MSyntax::kLong);
    syntax.addFlag(kFilePrefix, "-filePrefix", MSyntax::kString);
    syntax.addArg(MSyntax::kString);
    syntax.enableQuery(false);
    syntax.enableEdit(false);
    return syntax;
}

void SprinxExport::printUsage()
{
    MString usage;
    usage += "\n-----------------------------------------------------------------------------\n";
    usage += "\tsprinxExport [Options]  node \n";
    usage += "\n";
    usage += "\t[Options]\n";
    usage += "\t\t-mnf/minFrame <int> \n";
    usage += "\t\t-mxf/maxFrame <int> \n";
    usage += "\t\t-f/format <string> (format is one of: pda,pdb,pdc,prt,bin,bgeo,geo,ptc,mc,pts,xyz,pcd,rib,ass)\n";
    usage += "\t\t-atr/attribute (multi use)  <PP attribute name>\n";
    usage += "\t\t     (position/velocity/id) are always exported \n";
    usage += "\t\t-p/path\t <directory file path> \n";
    usage += "\t\t-fp/filePrefix <fileNamePrefix>  \n";
    usage += "\t\t-flp/flip  (flip y->z axis to go to Z up packages) \n";
    usage += "\n";
    usage += "\tExample:\n";
    usage += "\n";
    usage +=
        "sprinxExport  -mnf 1 -mxf 10 -f prt -atr position -atr rgbPP -at opacityPP -fp \"SmokeShapepart1of20\" -p "
        "\"/file/path/to/output/directory\"  particleShape1 \n\n";
    MGlobal::displayInfo(usage);
}

MStatus SprinxExport::doIt(const MArgList& args)
{
    MStatus status;
    MArgDatabase argData(syntax(), args, &status);
    if (!status) return status;

    if (argData.isFlagSet(kHelp)) {
        printUsage();
        return MS::kFailure;
    }
    // This counts words, not flags: a path flag, its value and an object name make three. The
    // format and the object are checked on their own further down.
    if (args.length() < 3) {
        MGlobal::displayError("SprinxExport-> need the EXPORT PATH and a PARTICLESHAPE's NAME, and at least one "
                              "ATTRIBUTE's NAME you want to export.");
        printUsage();
        return MS::kFailure;
    }

    ExportJob job;
    MString path;
    if (argData.isFlagSet(kPath)) argData.getFlagArgument(kPath, 0, path);
    if (argData.isFlagSet(kFormat)) argData.getFlagArgument(kFormat, 0, job.format);
    if (argData.isFlagSet(kFilePrefix)) argData.getFlagArgument(kFilePrefix, 0, job.prefix);

    job.format = job.format.toLowerCase();
    if (!acceptedFormat(job.format)) {
        MGlobal::displayError("SprinxExport-> format is one of: pda,pdb,pdc,prt,bin,bgeo,geo,ptc,mc,rib,ass");
        return MS::kFailure;
    }

    // Without either flag both stay at the same sentinel, so the loop below runs exactly once.
    // Whether a bound was given is decided by the flags, not by comparing with the sentinel.
    int minFrame = kNoFrame;
    int maxFrame = kNoFrame;
    const bool hasMin = argData.isFlagSet(kMinFrame);
    const bool hasMax = argData.isFlagSet(kMaxFrame);
    if (hasMin) argData.getFlagArgument(kMinFrame, 0, minFrame);
    if (hasMax) argData.getFlagArgument(kMaxFrame, 0, maxFrame);
    job.flip = argData.isFlagSet(kFlip);

    MString objectName;
    argData.getCommandArgument(0, objectName);
    MSelectionList list;
    list.add(objectName);
    // An unknown name leaves node null, and its type then fails the test below. The transform
    // above a particle shape fails it too, so the shape itself has to be named.
    MObject node;
    list.getDependNode(0, node);
    if (node.apiType() != MFn::kParticle && node.apiType() != MFn::kNParticle) {
        MGlobal::displayError("SprinxExport-> can't find your PARTICLESHAPE.");
        return MS::kFailure;
    }
    // Without a prefix the files take the object's name as it was typed.
    if (job.prefix.length() == 0) job.prefix = objectName;

    status = readChannels(argData, job.channels);
    if (!status) return status;

    // With one bound only, the range is not a range: walking it would rewrite the current
    // frame's file up to a hundred thousand times (or not at all).
    job.first = minFrame;
    job.last = maxFrame;
    if (hasMin != hasMax) {
        MGlobal::displayWarning("SprinxExport-> only one of -minFrame and -maxFrame given: exporting the current "
                                "frame");
        // Any equal pair would do, since the loop only has to run once: ranged stays false and the
        // number comes from the current time.
        job.first = job.last = 0;
    }
    // Equal bounds are a range of one frame, exported like any other.
    job.ranged = hasMin && hasMax;
    // The accepted list and the library's table of writers are separate, so an accepted format may
    // still have no writer. exportFrame reports that together with the file name.
    const bool writable = Sprinx::writers().count(job.format.asChar()) != 0;

    job.dir = path.asChar();
    MFnParticleSystem part(node);
    // With bounds 1 and 10 this makes ten calls; with a first frame above the last it makes none
    // and the command succeeds. The scene stays on the last frame viewed.
    for (long long i = job.first; i <= job.last; ++i)
        if (!exportFrame(part, job, i, writable)) return MS::kFailure;
    return MS::kSuccess;
}
