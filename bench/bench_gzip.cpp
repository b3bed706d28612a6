// Gzip stream throughput against plain zlib loops over the same data: reading a 200 MB gzip
// file of particle-like floats in 1 MiB reads, and writing at the same compression level.
#include "ZIP.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <time.h>
#include <vector>

#include <zlib.h>

namespace {

// Times Sprinx's gzip streams against hand-written raw inflate and deflate loops that move the
// same bytes. The read benchmarks share one generated file that stays in the temporary directory
// between runs, and the write benchmarks share one in-memory array and one scratch output path.
// Both are built on first use, ahead of the timed loops. The paired benchmarks add up thread CPU
// time themselves and publish a ratio, while the single ones leave timing to the library. A pass
// that yields the wrong byte count or fails to write is reported as an error.
const size_t readBytes = size_t(200) << 20;
const size_t writeBytes = size_t(24) << 20;
const size_t chunk = size_t(1) << 20;

std::string benchPath()
{
    // An unset or empty TMPDIR falls back to /tmp.
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/sprinx-bench-particles.gz";
}

// Positions, velocities and a scalar per particle, with noise in the low bits as simulations give.
std::vector<char> particleBytes(size_t bytes)
{
    // Value-initialised, so floats past the last whole group of seven stay zero: 200 MiB holds
    // 52,428,800 floats, which is 7,489,828 groups and 4 floats left over.
    std::vector<float> values(bytes / sizeof(float));
    uint32_t seed = 2024;
    for (size_t i = 0; i + 7 <= values.size(); i += 7) {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 23 random bits and the division maps them to 0 up to but not including
        // 1, so the noise stays below 0.001. The seed is fixed, so each call makes the same bytes.
        const float noise = float(seed >> 9) / float(1 << 23) * 1e-3f;
        const float t = float(i / 7) * 1e-4f;
        values[i] = std::cos(t * 3.0f) * (1.0f + t) + noise;
        values[i + 1] = t * 0.25f - noise;
        values[i + 2] = std::sin(t * 3.0f) * (1.0f + t) + noise;
        values[i + 3] = -std::sin(t * 3.0f) * 3.0f;
        values[i + 4] = 0.25f;
        values[i + 5] = std::cos(t * 3.0f) * 3.0f;
        // A ramp that repeats every 1000 particles: particle 1234 gets 0.234.
        values[i + 6] = float((i / 7) % 1000) * 0.001f;
    }
    std::vector<char> data(bytes, 0);
    std::memcpy(data.data(), values.data(), values.size() * sizeof(float));
    return data;
}

// The 200 MB file, written once per machine through the library's own writer.
const std::string& readFixture()
{
    // The initialiser runs once per process, however many times the library calls a benchmark to
    // settle its iteration count.
    static const std::string path = [] {
        const std::string file = benchPath();
        std::unique_ptr<std::istream> check(Sprinx::Gzip_In(file, std::ios::in | std::ios::binary));
        std::vector<char> buffer(chunk);
        size_t total = 0;
        // A short last read makes the stream false but still leaves its bytes in gcount(), so both
        // are tested; the loop ends on the first read that delivers nothing.
        while (check->read(buffer.data(), std::streamsize(chunk)) || check->gcount() > 0)
            total += size_t(check->gcount());
        // An earlier run's file is reused if it unpacks to the right length. Contents are not
        // compared, so after changing particleBytes delete the file to have it made again.
        if (total != readBytes || check->bad()) {
            const std::vector<char> data = particleBytes(readBytes);
            std::unique_ptr<std::ostream> out(Sprinx::Gzip_Out(file, std::ios::out | std::ios::binary));
            out->write(data.data(), std::streamsize(data.size()));
            // finish() comes before the stream is destroyed because only its result tells whether
            // the file was completed; no benchmark means anything without the file, hence the
            // abort.
            if (!dynamic_cast<Sprinx::FinishableSink&>(*out).finish()) std::abort();
        }
        return file;
    }();
    return path;
}

// The buffer must hold at least one chunk, and each read overwrites it.
size_t readGzipIn(const std::string& path, std::vector<char>& buffer)
{
    std::unique_ptr<std::istream> in(Sprinx::Gzip_In(path, std::ios::in | std::ios::binary));
    size_t total = 0;
    while (in->read(buffer.data(), std::streamsize(chunk)) || in->gcount() > 0) total += size_t(in->gcount());
    // Reaching the end also sets failbit, so only bad() marks an error here. Zero can't equal
    // readBytes, so the caller reports it.
    return in->bad() ? 0 : total;
}

// Plain raw inflate over the same file (header skipped, no CRC, trailer ignored).
size_t readZlib(const std::string& path, std::vector<char>& buffer)
{
    std::vector<unsigned char> input(128 * 1024);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    z_stream strm = {};
    // Negative window bits select raw deflate data, so zlib neither parses a header nor verifies a
    // checksum. The seek below therefore has to land exactly on the deflate data, which holds for
    // a gzip header without optional fields (10 bytes).
    inflateInit2(&strm, -MAX_WBITS);
    std::fseek(file, 10, SEEK_SET);
    size_t total = 0;
    int ret = Z_OK;
    while (ret != Z_STREAM_END) {
        // Refill only once the input is used up; inflate may stop earlier because the output is
        // full, and the unread bytes must then go into the next call.
        if (strm.avail_in == 0) {
            strm.avail_in = uInt(std::fread(input.data(), 1, input.size(), file));
            strm.next_in = input.data();
            // The file ended before the deflate stream did: the total stays short and the caller's
            // size check fails.
            if (strm.avail_in == 0) break;
        }
        strm.next_out = reinterpret_cast<Bytef*>(buffer.data());
        strm.avail_out = uInt(chunk);
        ret = inflate(&strm, Z_NO_FLUSH);
        if (ret != Z_OK && ret != Z_STREAM_END) break;
        total += chunk - strm.avail_out;
    }
    inflateEnd(&strm);
    std::fclose(file);
    return total;
}

void BM_ReadGzipIn(benchmark::State& state)
{
    // Fetched before the loop, so making or checking the file is not timed.
    const std::string& path = readFixture();
    std::vector<char> buffer(chunk);
    for (auto _ : state) {
        if (readGzipIn(path, buffer) != readBytes) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    // Counts unpacked bytes, so the rate is comparable with the plain zlib loop whatever the file
    // compresses to.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(readBytes));
}

void BM_ReadZlibLoop(benchmark::State& state)
{
    const std::string& path = readFixture();
    std::vector<char> buffer(chunk);
    for (auto _ : state) {
        if (readZlib(path, buffer) != readBytes) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(readBytes));
}

double cpuSeconds()
{
    // This clock advances only while the calling thread runs, so waiting for the disk or for other
    // processes is left out.
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Both loops in turn within each iteration, so that load from elsewhere on the machine falls on
// both alike; `ratio` is Gzip_In's throughput over the zlib loop's.
void BM_ReadRatio(benchmark::State& state)
{
    const std::string& path = readFixture();
    std::vector<char> buffer(chunk);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        double start = cpuSeconds();
        if (readZlib(path, buffer) != readBytes) state.SkipWithError("short read");
        double middle = cpuSeconds();
        if (readGzipIn(path, buffer) != readBytes) state.SkipWithError("short read");
        double end = cpuSeconds();
        theirs += middle - start;
        ours += end - middle;
    }
    // Time over time for equal bytes: 2.0 s for zlib and 1.6 s for Gzip_In give 1.25, so above 1
    // means Gzip_In is faster.
    state.counters["ratio"] = theirs / ours;
    // Decimal megabytes of unpacked data: six iterations are 1,258,291,200 bytes, so 2 s of CPU
    // time gives about 629.
    state.counters["GzipIn_MBps"] = double(readBytes) * double(state.iterations()) / ours / 1e6;
    state.counters["zlib_MBps"] = double(readBytes) * double(state.iterations()) / theirs / 1e6;
}

const std::vector<char>& writeData()
{
    static const std::vector<char> data = particleBytes(writeBytes);
    return data;
}

// The suffix keeps the writers off the file that the read benchmarks share.
std::string writePath() { return benchPath() + ".out"; }

bool writeGzipOut(const std::vector<char>& data)
{
    std::unique_ptr<std::ostream> out(Sprinx::Gzip_Out(writePath(), std::ios::out | std::ios::binary));
    for (size_t at = 0; at < data.size(); at += chunk)
        out->write(data.data() + at, std::streamsize(std::min(chunk, data.size() - at)));
    // The result of finish() is the function's only success signal; the write calls above are not
    // checked one by one.
    return dynamic_cast<Sprinx::FinishableSink&>(*out).finish();
}

// Plain raw deflate at the default level, 1 MiB in per call, no CRC.
bool writeZlib(const std::vector<char>& data)
{
    std::vector<unsigned char> output(128 * 1024);
    std::FILE* file = std::fopen(writePath().c_str(), "wb");
    if (!file) return false;
    z_stream strm = {};
    deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    for (size_t at = 0; at < data.size(); at += chunk) {
        const size_t n = std::min(chunk, data.size() - at);
        // Only the last block asks deflate to end the stream: with 24 MiB, the one starting at 23
        // MiB.
        const int flush = at + n == data.size() ? Z_FINISH : Z_NO_FLUSH;
        strm.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + at));
        strm.avail_in = uInt(n);
        // A completely filled output buffer may mean more is pending, so deflate is called again
        // until it leaves room; by then the block's input is consumed and next_in can move on.
        do {
            strm.next_out = output.data();
            strm.avail_out = uInt(output.size());
            deflate(&strm, flush);
            std::fwrite(output.data(), 1, output.size() - strm.avail_out, file);
        } while (strm.avail_out == 0);
    }
    deflateEnd(&strm);
    return std::fclose(file) == 0;
}

void BM_WriteGzipOut(benchmark::State& state)
{
    const std::vector<char>& data = writeData();
    for (auto _ : state)
        if (!writeGzipOut(data)) state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    std::remove(writePath().c_str());
}

void BM_WriteZlibLoop(benchmark::State& state)
{
    const std::vector<char>& data = writeData();
    for (auto _ : state)
        if (!writeZlib(data)) state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    std::remove(writePath().c_str());
}

// As BM_ReadRatio, for writing.
void BM_WriteRatio(benchmark::State& state)
{
    const std::vector<char>& data = writeData();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        // Each starts on a new file and goes first every other time.
        for (int turn = 0; turn < 2; ++turn) {
            const bool zlibTurn = (turn == 0) == (state.iterations() % 2 == 0);
            std::remove(writePath().c_str());
            // Taken after the old file is removed, so the removal is not charged to either writer.
            const double start = cpuSeconds();
            if (!(zlibTurn ? writeZlib(data) : writeGzipOut(data))) state.SkipWithError("write failed");
            (zlibTurn ? theirs : ours) += cpuSeconds() - start;
        }
    }
    state.counters["ratio"] = theirs / ours;
    state.counters["GzipOut_MBps"] = double(data.size()) * double(state.iterations()) / ours / 1e6;
    state.counters["zlib_MBps"] = double(data.size()) * double(state.iterations()) / theirs / 1e6;
    std::remove(writePath().c_str());
}

} // namespace

BENCHMARK(BM_ReadGzipIn)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadZlibLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteGzipOut)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteZlibLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// The counters hold the result here, since the reported time covers both loops together. A fixed
// count of 6 means twelve passes over the file.
BENCHMARK(BM_ReadRatio)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_WriteRatio)->Unit(benchmark::kMillisecond)->Iterations(8);

BENCHMARK_MAIN();
