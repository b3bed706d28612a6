// libFuzzer target: the input is read from memory as a file named *.FUZZ_EXTENSION would be,
// whole and headers only.
#include "FormatStreams.h"
#include "Messages.h"
#include "Sprinx.h"

#include <cstdint>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

// Readers report every bad input; keep the run's output to what the fuzzer itself says.
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c; }
};

const char* const inputName = "fuzz-input." FUZZ_EXTENSION;

Sprinx::ParticlesDataMutable* readInput(const uint8_t* data, size_t size, bool headersOnly)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    return Sprinx::readStream(in, inputName, headersOnly);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static NullBuffer buffer;
    static std::ostream sink(&buffer);
    Sprinx::setMessageSink(&sink);
    Sprinx::setNoticeSink(&sink);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (Sprinx::ParticlesDataMutable* particles = readInput(data, size, false)) {
        // Touch every value the container claims to hold.
        Sprinx::ParticlesData::const_iterator it = particles->setupConstIterator();
        volatile char sum = 0;
        for (int a = 0; a < particles->numAttributes(); ++a) {
            Sprinx::ParticleAttribute attribute;
            particles->attributeInfo(a, attribute);
            const int bytes = Sprinx::componentSize(attribute.type) * attribute.count;
            for (int p = 0; p < particles->numParticles() && bytes > 0; ++p) {
                const char* value = static_cast<const char*>(particles->dataInternal(attribute, p));
                for (int b = 0; b < bytes; ++b) sum = sum + value[b];
            }
        }
        (void)it;
        particles->release();
    }
    if (Sprinx::ParticlesDataMutable* headers = readInput(data, size, true)) headers->release();
    return 0;
}
