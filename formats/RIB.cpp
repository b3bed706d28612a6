// RenderMan scene text: one Points primitive holding every attribute as a parameter, with a
// second motion sample when the set carries a second position. Written only.
//
//   version 3.04
//   AttributeBegin
//     ResourceBegin
//       Attribute "identifier" "name" ["|sprinxParticle1|sprinxParticleShape1"]
//       Points "P" [ x y z ... ]
//       "width" [ r ... ]
//
//     ResourceEnd
//   AttributeEnd
#include "ByteIO.h"
#include "FloatBits.h"
#include "Messages.h"
#include "Names.h"
#include "Readers.h"
#include "TextIO.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace Sprinx {

namespace {

// A value list breaks into a new line once more than this many values stand on one.
const int valuesPerLine = 12;

bool isFirstPosition(const std::string& name) { return name == "position" || name == "P"; }
bool isSecondPosition(const std::string& name) { return name == "position2" || name == "P2"; }

// Both position samples must come out as "P", the name RenderMan expects, so the caller has to
// keep the two out of the same primitive.
std::string outputName(const std::string& name)
{
    if (isFirstPosition(name) || isSecondPosition(name)) return "P";
    if (name == "radius") return "width";
    return name;
}

void writeParameter(TextWriter& out, const ParticlesData& particles, const ParticleAttribute& attribute)
{
    out.put('"').text(outputName(attribute.name)).text("\" [ ");
    const bool floats = attribute.type == VECTOR || attribute.type == FLOAT;
    const bool integers = attribute.type == INT;
    if (floats || integers) {
        ParticlesData::const_iterator it = particles.setupConstIterator();
        ParticleAccessor accessor(attribute);
        it.attachAccessor(accessor);
        int onLine = 0;
        for (; it.isValid(); ++it) {
            out.components(attribute.type, accessor.valuesAt<char>(it), attribute.count, ' ');
            onLine += attribute.count;
            if (onLine > valuesPerLine) {
                out.text("\n    ");
                onLine = 0;
            }
        }
    }
    out.text("]\n    ");
}

void writePoints(TextWriter& out, const ParticlesData& particles, const std::vector<ParticleAttribute>& parameters,
                 bool motionBlur, bool secondSample, bool hasWidth)
{
    if (motionBlur) out.text("  ");
    out.text("    Points ");
    for (const ParticleAttribute& attribute : parameters) {
        if (secondSample ? isFirstPosition(attribute.name) : isSecondPosition(attribute.name)) continue;
        writeParameter(out, particles, attribute);
    }
    if (!hasWidth) out.text("\"constantwidth\" [1.0]");
    out.put('\n');
}

bool hasPosition(const ParticlesData& particles)
{
    ParticleAttribute found;
    return particles.attributeInfo("position", found) || particles.attributeInfo("P", found);
}

} // namespace

bool writeRIBStream(std::ostream& output, const char* filename, const ParticlesData& particles)
{
    if (!hasPosition(particles)) {
        messageStream() << "Sprinx: failed to find attr 'position' or 'P' for RIB output" << std::endl;
        return false;
    }
    ParticleAttribute found;
    const bool motionBlur = particles.attributeInfo("position2", found) || particles.attributeInfo("P2", found);
    const bool hasWidth = particles.attributeInfo("radius", found) || particles.attributeInfo("width", found) ||
                          particles.attributeInfo("radiusPP", found);
    if (!hasWidth)
        messageStream() << "Sprinx: failed to find attr 'width','radius', or 'radiusPP' for RIB output, using "
                           "constantwidth = 1"
                        << std::endl;
    if (!output) return false;

    // A parameter name is written inside quotes: a name that could close them would put requests
    // of its own into the file.
    std::vector<ParticleAttribute> parameters;
    for (int index = 0; index < particles.numAttributes(); ++index) {
        ParticleAttribute attribute;
        particles.attributeInfo(index, attribute);
        if (!isIdentifier(attribute.name)) {
            messageStream() << "Sprinx: rib cannot hold attribute '" << attribute.name.substr(0, 200) << "' ("
                            << TypeName(attribute.type) << " " << attribute.count << "); not written to " << filename
                            << std::endl;
            continue;
        }
        parameters.push_back(attribute);
    }

    {
        TextWriter out(output);
        out.text("version 3.04\n");
        if (motionBlur) out.text("GeometricApproximation \"motionfactor\" 1.0\n");
        out.text("AttributeBegin\n");
        out.text("  ResourceBegin\n");
        out.text("    Attribute \"identifier\" \"name\" [\"|sprinxParticle1|sprinxParticleShape1\"]\n");
        if (motionBlur) out.text("    MotionBegin [0.0 1.0]\n");
        writePoints(out, particles, parameters, motionBlur, false, hasWidth);
        if (motionBlur) {
            writePoints(out, particles, parameters, motionBlur, true, hasWidth);
            out.text("    MotionEnd\n");
        }
        out.text("  ResourceEnd\n");
        out.text("AttributeEnd\n");
        out.flush();
    }
    return true;
}

bool writeRIB(const char* filename, const ParticlesData& particles, const bool compressed)
{
    // The position is looked for before the stream: without it the file is left empty (an empty
    // gzip stream when compressed), closed unchecked.
    std::unique_ptr<std::ostream> output = openOutput(filename, compressed);
    const bool written = writeRIBStream(*output, filename, particles);
    if (!written && !hasPosition(particles)) return false;
    return finishOutput(output, filename) && written;
}

} // namespace Sprinx
