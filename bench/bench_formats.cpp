// Every format's read and write of a million particles (position and velocity vectors, an int
// id), each beside the floor for the same bytes measured in the same run:
//   binary reads:  read() of the file into a fresh buffer, then every 32-bit word byte-swapped
//   binary writes: write() of the same number of bytes to a fresh file
//   text reads:    read() of the same bytes into a fresh buffer
//   text writes:   write() of the same bytes to a fresh file
// Writes run on a page cache that earlier writes have filled, as in production; with
// --settle_writes the disk catches up (untimed) before each one, which measures the writer's
// own cost without the kernel's throttling.
// The machines are shared and noisy, so the ratios come from medians of repetitions run
// interleaved (defaults: 5 repetitions, random interleaving; both can be overridden).
// A read's peak memory beyond the container it builds is printed too.
#include "OwnedParticles.h"
#include "Readers.h"
#include "Sprinx.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int bigCount = 1000000;

typedef Sprinx::OwnedParticles<> Particles;

Particles makeParticles(int n)
{
    using namespace Sprinx;
    Particles particles(create());
    const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    const ParticleAttribute velocity = particles->addAttribute("velocity", VECTOR, 3);
    const ParticleAttribute id = particles->addAttribute("id", INT, 1);
    particles->addParticles(n);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-100.0f, 100.0f);
    for (int p = 0; p < n; ++p) {
        float* x = particles->mutableValuesOf<float>(position, p);
        float* v = particles->mutableValuesOf<float>(velocity, p);
        for (int c = 0; c < 3; ++c) x[c] = spread(random), v[c] = spread(random) * 0.01f;
        *particles->mutableValuesOf<int32_t>(id, p) = p;
    }
    return particles;
}

enum Kind
{
    Binary,
    Text
};

struct Format
{
    const char* ext;
    Kind kind;
    Sprinx::ReaderFunction reader; // null: not read here
    Sprinx::WriterFunction writer; // null: no writer
};

const Format formats[] = {
    {"pdc", Binary, Sprinx::readPDC, Sprinx::writePDC},
    {"bgeo", Binary, Sprinx::readBGEO, Sprinx::writeBGEO},
    {"bin", Binary, Sprinx::readBIN, Sprinx::writeBIN},
    {"pdb", Binary, Sprinx::readPDB, Sprinx::writePDB},
    {"pdb32", Binary, Sprinx::readPDB32, Sprinx::writePDB32},
    {"pdb64", Binary, Sprinx::readPDB64, Sprinx::writePDB64},
    {"ptc", Binary, Sprinx::readPTC, Sprinx::writePTC},
    {"pda", Text, Sprinx::readPDA, Sprinx::writePDA},
    {"pcd", Text, Sprinx::readPCD, Sprinx::writePCD},
    {"geo", Text, Sprinx::readGEO, Sprinx::writeGEO},
    {"pts", Text, Sprinx::readPTS, nullptr},
    {"xyz", Text, Sprinx::readXYZ, nullptr},
    {"rib", Text, nullptr, Sprinx::writeRIB},
};

// Point-cloud lines (x y z intensity), which no writer makes.
void writePointLines(const std::string& path, const Sprinx::ParticlesData& particles, bool countLine)
{
    Sprinx::ParticleAttribute position;
    particles.attributeInfo("position", position);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (countLine) std::fprintf(file, "%d\n", particles.numParticles());
    for (int p = 0; p < particles.numParticles(); ++p) {
        const float* x = particles.valuesOf<float>(position, p);
        std::fprintf(file, "%g %g %g %g\n", x[0], x[1], x[2], 0.5 + (p % 100) * 0.01);
    }
    std::fclose(file);
}

// Whole file in one buffer, for the write floors only.
std::vector<char> slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Standard output and error go to /dev/null while a writer runs: the bin writer's progress
// lines, and the warnings of writers that lack an attribute they would like (ptc, rib).
struct QuietOutput
{
    int saved[2];
    QuietOutput()
    {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        const int null = open("/dev/null", O_WRONLY);
        for (int fd : {1, 2}) {
            saved[fd - 1] = dup(fd);
            dup2(null, fd);
        }
        close(null);
    }
    ~QuietOutput()
    {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        for (int fd : {1, 2}) {
            dup2(saved[fd - 1], fd);
            close(saved[fd - 1]);
        }
    }
};

struct Files
{
    std::string dir;
    Particles particles;
    std::map<std::string, std::string> path;       // the file each reader reads
    std::map<std::string, std::vector<char>> made; // the bytes each writer makes

    Files()
    {
        char pattern[] = "/tmp/sprinx-bench-formats-XXXXXX";
        dir = mkdtemp(pattern);
        particles = makeParticles(bigCount);
        for (const Format& format : formats) {
            const std::string file = dir + "/big." + format.ext;
            path[format.ext] = file;
            if (format.writer) {
                {
                    QuietOutput quiet;
                    format.writer(file.c_str(), *particles, false);
                }
                made[format.ext] = slurp(file);
            } else {
                writePointLines(file, *particles, std::string(format.ext) == "pts");
            }
        }
    }
    ~Files() { std::system(("rm -rf '" + dir + "'").c_str()); }
};

Files& files()
{
    static Files shared;
    return shared;
}

// The file into a buffer allocated for this read (its pages are new, as a container's are).
std::unique_ptr<char[]> readFresh(const std::string& path, size_t& size)
{
    const int fd = open(path.c_str(), O_RDONLY);
    size = static_cast<size_t>(lseek(fd, 0, SEEK_END));
    lseek(fd, 0, SEEK_SET);
    std::unique_ptr<char[]> bytes(new char[size + 8]);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes.get() + done, size - done);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    return bytes;
}

void writeFresh(const std::string& path, const char* bytes, size_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    close(fd);
}

void readFormat(benchmark::State& state, const Format* format)
{
    const std::string& path = files().path[format->ext];
    for (auto _ : state) {
        Particles p(format->reader(path.c_str(), false));
        if (!p || p->numParticles() != bigCount) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(p.get());
    }
}

void readFloor(benchmark::State& state, const Format* format)
{
    const std::string& path = files().path[format->ext];
    for (auto _ : state) {
        size_t size;
        std::unique_ptr<char[]> bytes = readFresh(path, size);
        if (format->kind == Binary) {
            char* data = bytes.get();
            for (size_t i = 0; i + 4 <= size; i += 4) {
                uint32_t v;
                std::memcpy(&v, data + i, 4);
                v = __builtin_bswap32(v);
                std::memcpy(data + i, &v, 4);
            }
        }
        benchmark::DoNotOptimize(bytes.get());
        benchmark::ClobberMemory();
    }
}

bool settleWrites = false;

// Untimed, before every write when asked: the last one's file goes and every dirty page reaches
// the disk, so no write is slowed by the kernel throttling writers or by earlier writeback.
void settle(benchmark::State& state, const std::string& path)
{
    if (!settleWrites) return;
    state.PauseTiming();
    unlink(path.c_str());
    sync();
    state.ResumeTiming();
}

void writeFormat(benchmark::State& state, const Format* format)
{
    const std::string path = files().dir + "/write." + format->ext;
    QuietOutput quiet;
    for (auto _ : state) {
        settle(state, path);
        if (!format->writer(path.c_str(), *files().particles, false)) state.SkipWithError("write failed");
    }
}

void writeFloor(benchmark::State& state, const Format* format)
{
    const std::string path = files().dir + "/floor." + format->ext;
    const std::vector<char>& bytes = files().made[format->ext];
    for (auto _ : state) {
        settle(state, path);
        writeFresh(path, bytes.data(), bytes.size());
    }
}

// Resident memory, in bytes, from /proc/self/status ("VmRSS", "VmHWM").
long long statusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':')
            return std::atoll(line.c_str() + length + 1) * 1024;
    return -1;
}

// Peak resident growth of one read, less the container's own column bytes.
void readMemory(benchmark::State& state, const Format* format)
{
    const std::string& path = files().path[format->ext];
    for (auto _ : state) {
        malloc_trim(0);
        {
            std::ofstream("/proc/self/clear_refs") << "5";
        } // resets the peak to the current size
        const long long before = statusBytes("VmRSS");
        Particles p(format->reader(path.c_str(), false));
        const long long peak = statusBytes("VmHWM");
        if (!p || p->numParticles() != bigCount) {
            state.SkipWithError("read failed");
            break;
        }
        long long container = 0;
        for (int a = 0; a < p->numAttributes(); ++a) {
            Sprinx::ParticleAttribute attribute;
            p->attributeInfo(a, attribute);
            container +=
                static_cast<long long>(attribute.count) * Sprinx::componentSize(attribute.type) * p->numParticles();
        }
        state.counters["container_MB"] = container / 1e6;
        state.counters["extra_MB"] = (peak - before - container) / 1e6;
    }
}

// Collects the medians (or the single run) and prints the ratio table at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name != "median") continue;
                times[name] = run.GetAdjustedRealTime();
                medians.insert(name);
            } else if (!medians.count(name)) {
                times[name] = run.GetAdjustedRealTime();
            }
            // Named with its fixed iteration and repetition counts: keyed by format alone.
            const std::string memory = "read_memory/";
            if (name.compare(0, memory.size(), memory) == 0)
                for (const auto& counter : run.counters)
                    if (counter.first == "extra_MB")
                        extra[name.substr(memory.size(), name.find('/', memory.size()) - memory.size())] =
                            counter.second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        out << "\nRatios to the floor (median real time of each):\n";
        out << "format  read     target  write    target  read extra MB\n";
        char line[160];
        for (const Format& format : formats) {
            const std::string ext = format.ext;
            const double readTarget = format.kind == Binary ? 1.2 : 3.0;
            const double writeTarget = format.kind == Binary ? 1.3 : 3.0;
            std::string read = "-", write = "-", memory = "-";
            if (times.count("read/" + ext) && times.count("read_floor/" + ext))
                read = ratio(times["read/" + ext] / times["read_floor/" + ext], readTarget);
            if (times.count("write/" + ext) && times.count("write_floor/" + ext))
                write = ratio(times["write/" + ext] / times["write_floor/" + ext], writeTarget);
            if (extra.count(ext)) {
                char text[32];
                std::snprintf(text, sizeof text, "%.1f", extra[ext]);
                memory = text;
            }
            std::snprintf(line, sizeof line, "%-7s %-16s %-16s %s\n", format.ext, read.c_str(), write.c_str(),
                          memory.c_str());
            out << line;
        }
    }

private:
    static std::string ratio(double value, double target)
    {
        char text[48];
        std::snprintf(text, sizeof text, "%.2fx %s%.1f", value, value <= target ? "<=" : "> ", target);
        return text;
    }

    std::map<std::string, double> times;
    std::map<std::string, double> extra;
    std::set<std::string> medians;
};

} // namespace

int main(int argc, char** argv)
{
    // Large blocks always come straight from the system and go back to it, so a read's peak
    // memory is measured the same way however many reads ran before it.
    mallopt(M_MMAP_THRESHOLD, 1 << 17);
    std::vector<char*> args;
    bool repetitions = false, interleaving = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--settle_writes") == 0) {
            settleWrites = true;
            continue;
        }
        args.push_back(argv[i]);
        repetitions = repetitions || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        interleaving = interleaving || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    }
    char defaultRepetitions[] = "--benchmark_repetitions=5";
    char defaultInterleaving[] = "--benchmark_enable_random_interleaving=true";
    char onlyAggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repetitions) args.push_back(defaultRepetitions);
    if (!interleaving) args.push_back(defaultInterleaving);
    args.push_back(onlyAggregates);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    for (const Format& format : formats) {
        const std::string ext = format.ext;
        if (format.reader) {
            benchmark::RegisterBenchmark(("read/" + ext).c_str(), readFormat, &format)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("read_floor/" + ext).c_str(), readFloor, &format)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("read_memory/" + ext).c_str(), readMemory, &format)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(1);
        }
        if (format.writer) {
            benchmark::RegisterBenchmark(("write/" + ext).c_str(), writeFormat, &format)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("write_floor/" + ext).c_str(), writeFloor, &format)
                ->Unit(benchmark::kMillisecond);
        }
    }
    files(); // the files are made before any timing starts
    sync();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
