/*
 * Loads one particle cache file into a Maya particle object, either a given one or one made for
 * the purpose. doIt first reads and checks everything that can fail without touching the scene:
 * arguments, path, object, file and position attribute. Only then does it empty the object, let
 * prepareAttributes add missing per-particle attributes and size the arrays, and let readValues
 * fill them from the file. The arrays reach Maya after the particles are emitted, and the result
 * is saved as the object's initial state. The helpers share an ImportTables whose maps are keyed
 * by the file's attribute name.
 */
#include "sprinxImport.h"

#include "Sprinx.h"
#include "sprinx4MayaShared.h"
#include "sprinxMel.h"

#include <maya/MArgDatabase.h>
#include <maya/MDoubleArray.h>
#include <maya/MFn.h>
#include <maya/MFnParticleSystem.h>
#include <maya/MGlobal.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <map>
#include <string>
#include <vector>

namespace {

using sprinx4Maya::componentOf;

const char* const kParticle = "-p";
const char* const kHelp = "-h";
const char* const kAttribute = "-atr";
const char* const kFlip = "-flp";

// Positions and velocities are read as three floats per particle, so an attribute without
// that much 4-byte storage counts as missing.
bool findVectorAttribute(const Sprinx::ParticlesData& particles, const std::vector<const char*>& names,
                         Sprinx::ParticleAttribute& found)
{
    // Names are tried in the order given and the first usable one wins. One that exists but does
    // not fit does not end the search: a "velocity" with a single float is passed over and
    // "Velocity" is tried next. With more than three components, the first three are read.
    for (const char* name : names) {
        Sprinx::ParticleAttribute attribute;
        if (!particles.attributeInfo(name, attribute)) continue;
        if ((attribute.type == Sprinx::VECTOR || attribute.type == Sprinx::FLOAT) && attribute.count >= 3) {
            found = attribute;
            return true;
        }
    }
    // found is left untouched on failure, so the caller has to go by the returned value.
    return false;
}

// Resolves a name to a particle or nParticle node and reports the failure itself, so callers only
// return. A name that matches nothing leaves node null, which fails the type test like any other
// wrong node.
bool findParticleShape(const MString& name, MObject& node)
{
    MSelectionList list;
    list.add(name);
    list.getDependNode(0, node);
    if (node.apiType() == MFn::kParticle || node.apiType() == MFn::kNParticle) return true;
    MGlobal::displayError("SprinxImport-> can't find your PARTICLESHAPE.");
    return false;
}

// What the command line asks for: the object, and which file attributes go to which
// per-particle attributes (position and id always, velocity once).
struct ImportRequest
{
    bool shapeGiven = false;
    MString shapeName;
    std::vector<std::pair<MString, MString>> names; // file attribute, Maya attribute
};

// The file's particles, when it can be read and holds any.
sprinx4Maya::ParticlesGuard readParticles(const MString& path)
{
    MGlobal::displayInfo(MString("SprinxImport-> LOADING: ") + path);
    // The guard owns what read returns, so each early return in doIt frees it.
    sprinx4Maya::ParticlesGuard particles(Sprinx::read(path.asChar()));
    // Refusing an empty file here means the later steps can count on at least one particle, and a
    // given object is not emptied for nothing.
    if (!particles || particles->numParticles() <= 0) {
        MGlobal::displayError("Particle Cache cannot be read, or does not Contain any particles");
        return nullptr;
    }
    MString loaded("SprinxImport-> LOADED: ");
    loaded += particles->numParticles();
    loaded += " particles";
    MGlobal::displayInfo(loaded);
    return particles;
}

// The object "particle -n sprinxImport -p 0 0 0" makes.
bool makeParticleObject(MString& shapeName, MObject& node)
{
    MStringArray made;
    const MStatus status = MGlobal::executeCommand("particle -n sprinxImport -p 0 0 0", made, false, false);
    // The command returns the transform's name and then the shape's. Both have to be there before
    // the second is used.
    if (!status || made.length() < 2) {
        MGlobal::displayError("SprinxImport-> could not create a particle object");
        return false;
    }
    // The name is taken from the result because Maya changes the requested one when it is already
    // in use.
    shapeName = made[1];
    return findParticleShape(shapeName, node);
}

// The file attributes asked for, each with the per-particle array it fills; a missing Maya
// attribute is added first.
struct ImportTables
{
    // A key sits in vectorTable or doubleTable, never in both, and has its entries in nameTable
    // and fileAttributes as well.
    std::map<std::string, MVectorArray> vectorTable;
    std::map<std::string, MDoubleArray> doubleTable;
    std::map<std::string, MString> nameTable;
    std::map<std::string, Sprinx::ParticleAttribute> fileAttributes;
};

// Decides for each requested pair whether it becomes a vector or a double array, adds the Maya
// attribute if the object lacks it, and sizes the array. A name the file does not have is passed
// over silently. If a file attribute is asked for twice, the later pair replaces the earlier one
// in the tables, so only the later Maya attribute is filled.
void prepareAttributes(MFnParticleSystem& part, const Sprinx::ParticlesData& particles, const ImportRequest& request,
                       ImportTables& tables)
{
    const MString objectName = part.particleName();
    const int count = particles.numParticles();
    for (const auto& name : request.names) {
        const MString& c = name.first;
        const MString& m = name.second;
        Sprinx::ParticleAttribute attribute;
        if (!particles.attributeInfo(c.asChar(), attribute)) continue;
        // A value is read as one or three 4-byte components; a type without storage has none.
        const bool stored = Sprinx::componentSize(attribute.type) == 4;
        // Only counts of exactly three and one are taken. Two or four components, or a type whose
        // component is not four bytes, end in the message below and the pair is skipped.
        if (stored && attribute.count == 3) {
            if (!part.isPerParticleVectorAttribute(m)) {
                const MString command = sprinx4Maya::addPPAttrCommand(m, sprinx4Maya::kVectorArrayPP, objectName);
                // An empty command means there is nothing to run for this name. Leaving before the
                // tables are touched keeps a half-prepared entry out of them.
                if (command.length() == 0) continue;
                MGlobal::displayInfo(MString("sprinxImport->adding ppAttr ") + m);
                MGlobal::executeCommand(command, false, false);
            }
            // The array gets its full length now because readValues assigns by index and does not
            // append.
            tables.vectorTable[c.asChar()] = MVectorArray(count);
            tables.doubleTable.erase(c.asChar());
        } else if (stored && attribute.count == 1) {
            if (!part.isPerParticleDoubleAttribute(m)) {
                const MString command = sprinx4Maya::addPPAttrCommand(m, sprinx4Maya::kDoubleArrayPP, objectName);
                if (command.length() == 0) continue;
                MGlobal::displayInfo(MString("SprinxEmiter->adding ppAttr ") + m);
                MGlobal::executeCommand(command, false, false);
            }
            tables.doubleTable[c.asChar()] = MDoubleArray(count);
            tables.vectorTable.erase(c.asChar());
        } else {
            MGlobal::displayError(MString("SprinxEmitter->skipping attr: ") + c);
            continue;
        }
        // These two are entered only after the array is in place. That keeps the maps in step, so
        // the lookups by operator[] in readValues and doIt find real entries and do not create
        // blank ones.
        tables.nameTable[c.asChar()] = m;
        tables.fileAttributes[c.asChar()] = attribute;
    }
}

// Positions, velocities (zero without them) and the tables' arrays, from the file.
void readValues(const Sprinx::ParticlesData& particles, const Sprinx::ParticleAttribute& position,
                const Sprinx::ParticleAttribute* velocity, ImportTables& tables, MPointArray& points,
                MVectorArray& velocities)
{
    const int count = particles.numParticles();
    for (int i = 0; i < count; ++i) {
        const Sprinx::ParticleIndex index = static_cast<Sprinx::ParticleIndex>(i);
        // This reads three consecutive floats, which findVectorAttribute has made sure the
        // attribute holds.
        const float* p = particles.valuesOf<float>(position, index);
        points.append(MPoint(p[0], p[1], p[2], 1.0));
        if (velocity) {
            const float* v = particles.valuesOf<float>(*velocity, index);
            velocities.append(MVector(v[0], v[1], v[2]));
        }
        // The same index i is used for points, velocities and each array, so element i means the
        // same particle in all of them.
        for (auto& entry : tables.vectorTable) {
            const Sprinx::ParticleAttribute& source = tables.fileAttributes[entry.first];
            entry.second[i] = MVector(componentOf(particles, source, i, 0), componentOf(particles, source, i, 1),
                                      componentOf(particles, source, i, 2));
        }
        for (auto& entry : tables.doubleTable)
            entry.second[i] = componentOf(particles, tables.fileAttributes[entry.first], i, 0);
    }
    // emit takes points and velocities side by side, so the velocities need as many elements as
    // there are points even when the file has none.
    if (!velocity) velocities.setLength(static_cast<unsigned int>(count));
}

} // namespace

SprinxImport::~SprinxImport() {}

void* SprinxImport::creator() { return new SprinxImport; }

MSyntax SprinxImport::createSyntax()
{
    MSyntax syntax;
    syntax.addFlag(kParticle, "-particle", MSyntax::kString);
    syntax.addFlag(kHelp, "-help");
    // The attribute flag takes two strings, the file's attribute and then the Maya attribute it
    // fills, and may be repeated for more pairs.
    syntax.addFlag(kAttribute, "-attribute", MSyntax::kString, MSyntax::kString);
    syntax.makeFlagMultiUse(kAttribute);
    syntax.addFlag(kFlip, "-flip");
    syntax.addArg(MSyntax::kString);
    syntax.enableQuery(false);
    syntax.enableEdit(false);
    return syntax;
}

void SprinxImport::printUsage()
{
    MString usage;
    usage += "\n-----------------------------------------------------------------------------\n";
    usage += "\tsprinxImport -p/particle <particleShapeName> [Options] </full/path/to/particleCacheFile> \n";
    usage += "\n";
    usage += "\t[Options]\n";
    usage += "\t\t-p/particle <particleShapeName> (if none defined, one will be created)";
    usage += "\t\t-atr/attribute (multi use) <cache Attr Name>  <PP attribute name>\n";
    usage += "\t\t     (position/velocity/id) are always imported \n";
    usage += "\n";
    usage += "\tExample:\n";
    usage += "\n";
    usage += "sprinxImport -p particleShape1 -atr \"pointColor\" \"rgbPP\" -atr \"opacity\" \"opacityPP\"  "
             "\"/file/path/to/fooBar.0001.prt\"  \n\n";
    MGlobal::displayInfo(usage);
}

// Runs the import in an order that matters: checks first, then the changes to the scene, then the
// values. Asking for help also returns failure, so a script cannot take it for a finished import.
MStatus SprinxImport::doIt(const MArgList& args)
{
    MStatus status;
    MArgDatabase argData(syntax(), args, &status);
    if (!status) {
        // The database is unusable after a failed parse.
        MGlobal::displayError("Error parsing arguments");
        return status;
    }

    if (argData.isFlagSet(kHelp)) {
        printUsage();
        return MS::kFailure;
    }

    ImportRequest request;
    request.shapeGiven = argData.isFlagSet(kParticle);
    if (request.shapeGiven) {
        argData.getFlagArgument(kParticle, 0, request.shapeName);
        // An empty name is an error and not a request for a new object; only leaving the flag out
        // makes one.
        if (request.shapeName.length() == 0) {
            printUsage();
            MGlobal::displayError("Please supply particleShape argument");
            return MS::kFailure;
        }
    }
    status = sprinx4Maya::readAttributeFlags(argData, kAttribute, request.names);
    if (!status) return status;

    MString path;
    argData.getCommandArgument(0, path);
    if (!sprinx4Maya::sprinxCacheExists(path.asChar())) {
        MGlobal::displayError("Particle Cache Does not exist");
        return MS::kFailure;
    }

    MObject node;
    // A given name is resolved before the file is read, so a typing error is reported without
    // waiting for a large cache.
    if (request.shapeGiven && !findParticleShape(request.shapeName, node)) return MS::kFailure;

    // Nothing in the scene changes until the file has been read and holds what an import
    // needs: a given object keeps its particles, and no object is made for a bad file.
    sprinx4Maya::ParticlesGuard particles = readParticles(path);
    if (!particles) return MS::kFailure;
    Sprinx::ParticleAttribute position;
    if (!findVectorAttribute(*particles, {"position", "Position"}, position)) {
        MGlobal::displayError("SprinxImport->Failed to find position attribute ");
        return MS::kFailure;
    }
    Sprinx::ParticleAttribute velocity;
    // Velocity is optional: without it the import goes on with a warning, and readValues gets a
    // null pointer in place of the attribute.
    const bool hasVelocity = findVectorAttribute(*particles, {"velocity", "Velocity", "vel", "Vel"}, velocity);
    if (!hasVelocity) MGlobal::displayWarning("SprinxImport->Failed to find Velocity attribute ");

    // makeParticleObject sets both the name and the node, so from here on a made object and a
    // given one are treated alike.
    if (!request.shapeGiven && !makeParticleObject(request.shapeName, node)) return MS::kFailure;
    MFnParticleSystem part(node, &status);
    if (!status) return status;
    // A made object starts with the one particle that "particle -p 0 0 0" puts at the
    // origin; emptying it too keeps that particle out of the import.
    {
        MVectorArray empty;
        part.setCount(0);
        part.setPerParticleAttribute("position", empty);
        part.setPerParticleAttribute("velocity", empty);
    }

    ImportTables tables;
    // This needs the object to exist, because the attributes are added to it by name.
    prepareAttributes(part, *particles, request, tables);
    MPointArray points;
    MVectorArray velocities;
    readValues(*particles, position, hasVelocity ? &velocity : nullptr, tables, points, velocities);
    // Points, velocities and tables now hold their own copies, so the file's memory can go before
    // Maya builds the particles. The attributes kept in the tables cannot be used to read values
    // after this.
    particles.reset();

    part.setCount(points.length());
    part.emit(points, velocities);
    // The arrays are handed over after emit, when the object has the particles they belong to.
    // Each one goes to the Maya name recorded for its file attribute.
    for (auto& entry : tables.doubleTable) part.setPerParticleAttribute(tables.nameTable[entry.first], entry.second);
    for (auto& entry : tables.vectorTable) part.setPerParticleAttribute(tables.nameTable[entry.first], entry.second);
    // Without this the particles would be lost when the scene is rewound to its start, since they
    // come from no emitter that could make them again.
    part.saveInitialState();
    return MS::kSuccess;
}
