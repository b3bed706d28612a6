// libFuzzer target: the input becomes a file named *.FUZZ_EXTENSION, read whole and headers only.
#include "Sprinx.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>
#include <unistd.h>

namespace {

// Readers report every bad input; keep the run's output to what the fuzzer itself says.
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c; }
};

std::string& inputPath()
{
    static std::string path = "/tmp/sprinx-fuzz-" + std::to_string(getpid()) + "." FUZZ_EXTENSION;
    return path;
}

} // namespace

static void removeInput() { std::remove(inputPath().c_str()); }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::atexit(removeInput);
    static NullBuffer sink;
    std::cerr.rdbuf(&sink);
    std::cout.rdbuf(&sink);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(inputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (Sprinx::ParticlesDataMutable* particles = Sprinx::read(inputPath().c_str())) {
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
    if (Sprinx::ParticlesDataMutable* headers = Sprinx::readHeaders(inputPath().c_str())) headers->release();
    return 0;
}
