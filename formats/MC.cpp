// Maya's nCache channel file: big-endian IFF-style chunks with 4-byte tags.
//
//   "FOR4" | header size | 40 header bytes | group tag | group size | group type tag
//   per channel: name tag | name length | name, zero padded to 4 | size tag | size length |
//                element count | data tag | block size | data block
//
// Only the first channel group is read. "FVCA" blocks hold three floats per element, "DBLA"
// blocks one double; the channel "id" gives the particle count. The file is read front to
// back once, so a compressed file reads as well as a plain one.
#include "ByteIO.h"
#include "FloatBits.h"
#include "FormatStreams.h"
#include "Messages.h"
#include "Readers.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>

namespace Sprinx {

// The number of entries before the null entry; 0 for a null array.
int CharArrayLen(char** charArray)
{
    int length = 0;
    if (charArray)
        while (charArray[length]) ++length;
    return length;
}

// True when the string equals one of the entries.
bool IsStringInCharArray(std::string s, char** charArray)
{
    for (int i = 0; charArray && charArray[i]; ++i)
        if (s == charArray[i]) return true;
    return false;
}

namespace {

const int32_t mcMagic = 1179603508; // "FOR4"

struct Attribute_Header
{
    std::string name;
    std::string dataTag;
    uint32_t elementCount = 0;
    uint32_t blockSize = 0;
};

// n bytes, as text ending at the first zero byte.
bool GetString(ByteReader& in, uint64_t n, std::string& text)
{
    if (!in.readString(text, static_cast<int64_t>(n), "channel name length")) return false;
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return true;
}

// Takes bytes out of what the channel group still holds.
bool take(ByteReader& in, uint64_t& groupLeft, uint64_t bytes)
{
    if (bytes > groupLeft) {
        in.fail("Channel runs past the end of its group in file " + in.name());
        return false;
    }
    groupLeft -= bytes;
    return true;
}

// One channel header; leaves the stream at the start of the data block, which is checked to
// lie inside the group.
bool ReadAttrHeader(ByteReader& in, Attribute_Header& header, uint64_t& groupLeft)
{
    char tag[4];
    uint32_t nameLength;
    if (!take(in, groupLeft, 8) || !in.read(tag, 4) || !in.readBE(nameLength)) return false;
    const uint64_t padded = (uint64_t(nameLength) + 3) & ~uint64_t(3);
    if (!take(in, groupLeft, padded) || !GetString(in, padded, header.name)) return false;
    const size_t underscore = header.name.find('_');
    if (underscore != std::string::npos) header.name.erase(0, underscore + 1);
    uint32_t sizeLength;
    char dataTag[4];
    if (!take(in, groupLeft, 20) || !in.read(tag, 4) || !in.readBE(sizeLength) || !in.readBE(header.elementCount) ||
        !in.read(dataTag, 4) || !in.readBE(header.blockSize))
        return false;
    header.dataTag.assign(dataTag, 4);
    return take(in, groupLeft, header.blockSize);
}

struct McType
{
    const char* tag;
    ParticleAttributeType type; // of any channel but "id"
    int count;
    int elementBytes;
};
const McType mcTypes[] = {{"FVCA", VECTOR, 3, 12}, {"DBLA", FLOAT, 1, 8}};

const McType* typeOfTag(const std::string& tag)
{
    for (const McType& type : mcTypes)
        if (tag == type.tag) return &type;
    return nullptr;
}

struct Channel
{
    ParticleAttribute attribute; // the empty handle when the container refused it
    std::string name;
    const McType* type;
    bool id;
    std::string block;
};

int32_t truncatedId(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0) return INT_MAX;
    if (value <= -2147483649.0) return INT_MIN;
    return static_cast<int32_t>(value);
}

void fill(ParticlesDataMutable& particles, const Channel& channel, const ParticleAttribute& attribute)
{
    ParticlesDataMutable::iterator it = particles.setupIterator();
    ParticleAccessor accessor(attribute);
    it.attachAccessor(accessor);
    const char* bytes = channel.block.data();
    for (; it.isValid(); ++it, bytes += channel.type->elementBytes) {
        char* value = accessor.valuesAt<char>(it);
        if (channel.type->count == 3) {
            uint32_t components[3];
            std::memcpy(components, bytes, 12);
            bigEndianBlock(components, 4, 3);
            std::memcpy(value, components, 12);
            continue;
        }
        uint64_t bits;
        std::memcpy(&bits, bytes, 8);
        bigEndianBlock(&bits, 8, 1);
        uint32_t stored;
        if (channel.id) {
            double number;
            std::memcpy(&number, &bits, sizeof number);
            const int32_t id = truncatedId(number);
            std::memcpy(&stored, &id, 4);
        } else {
            stored = narrowDoubleBits(bits);
        }
        std::memcpy(value, &stored, 4);
    }
}

} // namespace

ParticlesDataMutable* readMCStream(std::istream& input, const char* filename, const bool headersOnly)
{
    ByteReader in(input, filename);
    int32_t magic;
    if (!in.readBE(magic)) return nullptr;
    if (magic != mcMagic) {
        messageStream() << "Sprinx: Magic number '" << magic << "' of '" << filename << "' doesn't match mc magic '"
                        << mcMagic << "'" << std::endl;
        return nullptr;
    }
    // Header size and words, group tag: not interpreted; the header is always 40 bytes.
    char skipped[48];
    uint32_t groupSize;
    char groupType[4];
    if (!in.read(skipped, 48) || !in.readBE(groupSize) || !in.read(groupType, 4)) return nullptr;
    // The group size counts from the group type tag on.
    uint64_t groupLeft = groupSize >= 4 ? groupSize - 4 : 0;
    if (!in.fits(static_cast<int64_t>(groupLeft), 1, "channel group size")) return nullptr;

    OwnedParticles<> particles = makeContainer(headersOnly);
    FileAttributes attributes(*particles.get());
    std::vector<Channel> channels;
    int64_t particleCount = 0;
    while (groupLeft > 0) {
        Attribute_Header header;
        if (!ReadAttrHeader(in, header, groupLeft)) return nullptr;
        if (header.name == "id") particleCount = header.elementCount;
        const McType* type = header.blockSize >= 8 && header.blockSize <= 15 ? nullptr : typeOfTag(header.dataTag);
        if (!type) {
            // Blocks of 8 to 15 bytes hold one per-object value: passed over quietly.
            if (header.blockSize < 8 || header.blockSize > 15)
                messageStream() << "Sprinx: Attribute '" << header.name << " " << header.dataTag << "' cannot map type"
                                << std::endl;
            if (!in.skip(header.blockSize)) return nullptr;
            continue;
        }
        const bool id = header.name == "id" && type->count == 1;
        Channel channel{attributes.add(header.name.c_str(), id ? INT : type->type, type->count), header.name, type, id,
                        std::string()};
        if (headersOnly) {
            if (!in.skip(header.blockSize)) return nullptr;
            continue;
        }
        // Values, not a name: as long as the group holds.
        if (!in.readString(channel.block, header.blockSize, "channel block size", UINT64_MAX)) return nullptr;
        channels.push_back(std::move(channel));
    }

    if (particleCount > INT_MAX) {
        in.fail("particle count " + std::to_string(particleCount) + " is more than file " + in.name() + " can hold");
        return nullptr;
    }
    // With no channel to fill (or headers only), the count still cannot outnumber the file's bytes.
    if (!in.fits(particleCount, 0, "particle count")) return nullptr;
    // Every value must come from its block; a block that falls short cannot fill its attribute.
    for (const Channel& channel : channels) {
        if (channel.block.size() / channel.type->elementBytes < static_cast<uint64_t>(particleCount)) {
            in.fail("Channel '" + channel.name + "' holds " +
                    std::to_string(channel.block.size() / channel.type->elementBytes) + " values for " +
                    std::to_string(particleCount) + " particles in file " + in.name());
            return nullptr;
        }
    }
    particles->addParticles(static_cast<int>(particleCount));
    if (particles->numParticles() != particleCount) return nullptr; // the container has said why
    if (headersOnly) return particles.release();

    for (const Channel& channel : channels) {
        ParticleAttribute attribute = channel.attribute;
        // A repeated name fills the attribute the first channel declared, when the two agree.
        if (isRefused(attribute) &&
            (!particles->attributeInfo(channel.name.c_str(), attribute) || attribute.count != channel.type->count ||
             attribute.type != (channel.id ? INT : channel.type->type)))
            continue;
        fill(*particles.get(), channel, attribute);
    }
    // Anything after the first channel group is not read, but compressed data is checked to its end.
    if (!in.finish()) return nullptr;
    return particles.release();
}

ParticlesDataMutable* readMC(const char* filename, const bool headersOnly)
{
    return readFile(filename, headersOnly, readMCStream, unableToOpen);
}

} // namespace Sprinx
