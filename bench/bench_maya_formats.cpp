// Speed of the Maya formats on a million particles (position, velocity, id, radius), with the
// floors they are measured against: reading and byte-swapping the pdc file's bytes, inflating
// the compressed file alone, and the same pda text written and parsed through iostreams.
#include "OwnedParticles.h"
#include "Readers.h"
#include "Sprinx.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Measures Sprinx's pdc and pda readers and writers on one shared set of generated particles, next
// to simpler loops that do the least comparable work. main builds the shared files before the
// library starts timing, and the benchmarks then read those files or write further ones into the
// same temporary directory. The read benchmarks check the particle count, so a failed read is not
// reported as a fast one. The directory goes when the shared object is destroyed at exit.
const int bigCount = 1000000;

typedef Sprinx::OwnedParticles<> Particles;

// Gives each particle eight numbers: three each for position and velocity, one id and one radius.
// The iostream benchmarks below depend on that count and on this attribute order.
Particles makeParticles(int n)
{
    using namespace Sprinx;
    Particles particles(create());
    const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    const ParticleAttribute velocity = particles->addAttribute("velocity", VECTOR, 3);
    const ParticleAttribute id = particles->addAttribute("id", INT, 1);
    const ParticleAttribute radius = particles->addAttribute("radius", FLOAT, 1);
    particles->addParticles(n);
    // A fixed seed, so repeated runs work on the same values.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> spread(-100.0f, 100.0f);
    for (int p = 0; p < n; ++p) {
        float* x = particles->mutableValuesOf<float>(position, p);
        float* v = particles->mutableValuesOf<float>(velocity, p);
        // The comma operator fixes the order of the two draws, position before velocity.
        // Velocities come out within 1 of zero, positions within 100.
        for (int c = 0; c < 3; ++c) x[c] = spread(random), v[c] = spread(random) * 0.01f;
        *particles->mutableValuesOf<int32_t>(id, p) = p;
        *particles->mutableValuesOf<float>(radius, p) = 0.5f + spread(random) * 0.001f;
    }
    return particles;
}

// Files shared by the benchmarks, made once.
struct Files
{
    std::string dir;
    std::string pdc, pdcGz, pda, pdcSmall;
    Particles particles;

    Files()
    {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/sprinx-bench-XXXXXX";
        dir = mkdtemp(pattern);
        pdc = dir + "/big.pdc";
        pdcGz = dir + "/big.pdc.gz";
        pda = dir + "/big.pda";
        pdcSmall = dir + "/small.pdc";
        particles = makeParticles(bigCount);
        Sprinx::writePDC(pdc.c_str(), *particles, false);
        Sprinx::writePDC(pdcGz.c_str(), *particles, true);
        Sprinx::writePDA(pda.c_str(), *particles, false);
        // A thousand particles, to set against the million in the headers-only benchmarks.
        Particles small = makeParticles(1000);
        Sprinx::writePDC(pdcSmall.c_str(), *small, false);
    }
    // Also removes what the write benchmarks left, since they put their files in the same
    // directory.
    ~Files() { std::system(("rm -rf '" + dir + "'").c_str()); }
};

Files& files()
{
    // Made on first use, once: before the first benchmark runs (see main).
    static Files shared;
    return shared;
}

std::vector<char> readWhole(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    // The offset of the end is the file's size. The vector zeroes its memory before the read fills
    // it, and that cost is part of the floors that call this.
    std::vector<char> bytes(static_cast<size_t>(lseek(fd, 0, SEEK_END)));
    // Without going back to the start, the first read would find the end of the file and return
    // nothing.
    lseek(fd, 0, SEEK_SET);
    size_t done = 0;
    // read() may deliver less than was asked for, so it continues from where the last call
    // stopped.
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    return bytes;
}

void readCheck(benchmark::State& state, const std::string& path, bool headersOnly, int expected)
{
    for (auto _ : state) {
        // Declared inside the loop, so releasing the particles is timed along with reading them.
        Particles p(headersOnly ? Sprinx::readPDC(path.c_str(), true) : Sprinx::readPDC(path.c_str(), false));
        // The count is expected in headers-only mode too, where it has to come from the header.
        if (!p || p->numParticles() != expected) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(p.get());
    }
}

void BM_PdcReadPlain(benchmark::State& state) { readCheck(state, files().pdc, false, bigCount); }
void BM_PdcReadGzip(benchmark::State& state) { readCheck(state, files().pdcGz, false, bigCount); }
void BM_PdcHeadersOnlyPlain_1M(benchmark::State& state) { readCheck(state, files().pdc, true, bigCount); }
// Read together with the 1M case: if the two times are close, the cost of a headers-only read does
// not grow with the particle count.
void BM_PdcHeadersOnlyPlain_1K(benchmark::State& state) { readCheck(state, files().pdcSmall, true, 1000); }
void BM_PdcHeadersOnlyGzip_1M(benchmark::State& state) { readCheck(state, files().pdcGz, true, bigCount); }

// The floor of a plain read: the file's bytes into memory and every double byte-swapped.
void BM_FloorReadAndSwap(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<char> bytes = readWhole(files().pdc);
        const size_t values = (bytes.size() - 28) / 8;
        uint64_t* data = reinterpret_cast<uint64_t*>(bytes.data() + 28 + 4); // alignment is not the point
        // Stopping one short keeps the last swap inside the buffer, because data starts 4 bytes
        // after the 28 that values was computed from. With 1028 bytes, values is 125, and the last
        // of 124 swaps ends at byte 1024.
        for (size_t i = 0; i + 1 < values; ++i) {
            uint64_t v;
            std::memcpy(&v, data + i, 8);
            v = __builtin_bswap64(v);
            std::memcpy(data + i, &v, 8);
        }
        benchmark::DoNotOptimize(bytes.data());
        // Makes the compiler treat the swapped bytes as used, so it can't drop the stores.
        benchmark::ClobberMemory();
    }
}

// The floor of a compressed read: inflating the same file alone.
void BM_FloorInflate(benchmark::State& state)
{
    for (auto _ : state) {
        // Loading the packed file is inside the timed loop, as it is for the reader this is
        // compared with.
        std::vector<char> packed = readWhole(files().pdcGz);
        z_stream z;
        // Null allocator fields make zlib use its own defaults, and they must be set before
        // inflateInit2.
        std::memset(&z, 0, sizeof z);
        // 15 is the largest window, and adding 16 makes zlib expect a gzip header and trailer.
        inflateInit2(&z, 16 + 15);
        z.next_in = reinterpret_cast<Bytef*>(packed.data());
        z.avail_in = static_cast<uInt>(packed.size());
        // One 64 KiB block, overwritten by each call: the unpacked data is only counted, never
        // kept.
        std::vector<char> out(1 << 16);
        size_t total = 0;
        int status;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            status = inflate(&z, Z_NO_FLUSH);
            total += out.size() - z.avail_out;
        } while (status == Z_OK);
        inflateEnd(&z);
        benchmark::DoNotOptimize(total);
    }
}

void BM_PdcWritePlain(benchmark::State& state)
{
    // One path for all iterations, so the directory does not fill up with copies.
    const std::string path = files().dir + "/write.pdc";
    for (auto _ : state)
        if (!Sprinx::writePDC(path.c_str(), *files().particles, false)) state.SkipWithError("write failed");
}

void BM_PdcWriteGzip(benchmark::State& state)
{
    const std::string path = files().dir + "/write.pdc.gz";
    for (auto _ : state)
        if (!Sprinx::writePDC(path.c_str(), *files().particles, true)) state.SkipWithError("write failed");
}

void BM_PdaRead(benchmark::State& state)
{
    for (auto _ : state) {
        Particles p(Sprinx::readPDA(files().pda.c_str(), false));
        if (!p || p->numParticles() != bigCount) state.SkipWithError("read failed");
    }
}

void BM_PdaWrite(benchmark::State& state)
{
    const std::string path = files().dir + "/write.pda";
    for (auto _ : state)
        if (!Sprinx::writePDA(path.c_str(), *files().particles, false)) state.SkipWithError("write failed");
}

// The same text through iostreams: floats widened and written with <<, parsed back with >>.
void BM_PdaIostreamWrite(benchmark::State& state)
{
    using namespace Sprinx;
    const std::string path = files().dir + "/iostream.pda";
    const ParticlesData& particles = *files().particles;
    ParticleAttribute attributes[4];
    // The four slots match the attributes added by makeParticles, and the header text below names
    // them in that order. Adding an attribute means changing both.
    for (int a = 0; a < 4; ++a) particles.attributeInfo(a, attributes[a]);
    for (auto _ : state) {
        // Opened and destroyed in each iteration, so the final flush and close are timed too.
        std::ofstream out(path, std::ios::binary);
        out << "ATTRIBUTES\n position velocity id radius\nTYPES\n V V I R\nNUMBER_OF_PARTICLES: " << bigCount
            << "\nBEGIN DATA\n";
        for (int p = 0; p < bigCount; ++p) {
            for (const ParticleAttribute& attribute : attributes) {
                for (int c = 0; c < attribute.count; ++c) {
                    if (attribute.type == INT)
                        out << particles.valuesOf<int32_t>(attribute, p)[c] << " ";
                    else
                        out << static_cast<double>(particles.valuesOf<float>(attribute, p)[c]) << " ";
                }
            }
            out << "\n";
        }
    }
}

void BM_PdaIostreamRead(benchmark::State& state)
{
    for (auto _ : state) {
        std::ifstream in(files().pda, std::ios::binary);
        std::string word;
        // Skips the header word by word; the numbers start right after DATA.
        while (in >> word && word != "DATA") {}
        double sum = 0;
        float value;
        // Eight numbers per particle, 8,000,000 in all. Ids are read as floats too, which is exact
        // below 2^24. Summing gives the parsed values a use.
        for (int i = 0; i < bigCount * 8 && in >> value; ++i) sum += value;
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_FloorReadAndSwap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdcReadPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdcReadGzip)->Unit(benchmark::kMillisecond);
// Microseconds for the plain headers-only reads, milliseconds for the rest.
BENCHMARK(BM_PdcHeadersOnlyPlain_1K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PdcHeadersOnlyPlain_1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PdcHeadersOnlyGzip_1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdcWritePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdcWriteGzip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdaWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdaIostreamWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdaRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdaIostreamRead)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Takes the flags it knows out of argv, so whatever remains is rejected below before any file
    // is made.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    files(); // the files are made before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
