// Type names and the debug dump.
#include "Messages.h"
#include "Sprinx.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace Sprinx {

// Names attribute types and dumps a particle set as text to noticeStream(): the counts, one line
// per attribute, then the values of the first few particles. The dump collects the attribute
// handles first, then attaches one accessor per handle to a single iterator and reads the values
// through both.
std::string TypeName(ParticleAttributeType type)
{
    switch (type) {
    case NONE: return "NONE";
    case VECTOR: return "VECTOR";
    case FLOAT: return "FLOAT";
    case INT: return "INT";
    case INDEXEDSTR: return "INDEXEDSTR";
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer.
    return "UNKNOWN";
}

void print(const ParticlesData* particles)
{
    if (!particles) return;
    noticeStream() << "Particle count " << particles->numParticles() << std::endl;
    noticeStream() << "Attribute count " << particles->numAttributes() << std::endl;
    std::vector<ParticleAttribute> attributes;
    for (int i = 0; i < particles->numAttributes(); ++i) {
        ParticleAttribute attribute;
        particles->attributeInfo(i, attribute);
        attributes.push_back(attribute);
        noticeStream() << "attribute " << attribute.name << " " << static_cast<int>(attribute.type) << " "
                       << attribute.count << std::endl;
    }
    // Caps the dump at ten particles: 25 particles give 10 lines, 3 give 3, and none give 0.
    const int toPrint = std::min(particles->numParticles(), 10);
    noticeStream() << "num to print " << toPrint << std::endl;

    ParticlesData::const_iterator it = particles->setupConstIterator();
    // Accessors must keep their addresses once attached.
    std::vector<ParticleAccessor> accessors;
    accessors.reserve(attributes.size());
    for (const ParticleAttribute& attribute : attributes) accessors.push_back(ParticleAccessor(attribute));
    // Attaching waits until the vector is complete, in a loop of its own, so no later push_back
    // can move an accessor.
    for (ParticleAccessor& accessor : accessors) it.attachAccessor(accessor);

    for (int i = 0; i < toPrint && it.isValid(); ++i, ++it) {
        noticeStream() << i << ": ";
        for (const ParticleAccessor& accessor : accessors) {
            // An accessor with a null base has no values to read, so its attribute is left out of
            // the line.
            if (!accessor.base) continue;
            switch (accessor.type) {
            case VECTOR:
            case FLOAT: {
                const float* values = accessor.valuesAt<float>(it);
                for (int c = 0; c < accessor.count; ++c) noticeStream() << values[c];
                break;
            }
            case INT:
            // An indexed string is stored as an int, so its index is printed rather than its text.
            case INDEXEDSTR: {
                const int* values = accessor.valuesAt<int>(it);
                for (int c = 0; c < accessor.count; ++c) noticeStream() << values[c];
                break;
            }
            default: break;
            }
        }
        noticeStream() << std::endl;
    }
}

} // namespace Sprinx
