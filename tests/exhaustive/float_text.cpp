// Every float's six-significant-digit text against the general formatter, and a large sample of
// doubles of the magnitudes the fast paths take. Takes minutes: run on its own,
// `ctest -C Exhaustive -R FloatText` (it is not part of the default test run).
#include "TextIO.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace Sprinx;

namespace {

std::atomic<uint64_t> failures{0};

void report(const char* what, uint64_t bits, const char* ours, size_t oursLength, const char* theirs,
            size_t theirsLength)
{
    if (failures++ < 20)
        std::printf("%s %016llx: ours '%.*s', general '%.*s'\n", what, static_cast<unsigned long long>(bits),
                    static_cast<int>(oursLength), ours, static_cast<int>(theirsLength), theirs);
}

void checkDouble(double value, uint64_t label)
{
    char ours[maxNumberChars], theirs[64];
    const size_t oursLength = static_cast<size_t>(formatNumber(ours, value) - ours);
    const size_t theirsLength = static_cast<size_t>(
        std::to_chars(theirs, theirs + sizeof theirs, value, std::chars_format::general, 6).ptr - theirs);
    if (oursLength != theirsLength || std::memcmp(ours, theirs, oursLength) != 0)
        report("double", label, ours, oursLength, theirs, theirsLength);
}

void checkFloats(uint64_t first, uint64_t last)
{
    for (uint64_t pattern = first; pattern < last; ++pattern) {
        const uint32_t bits = static_cast<uint32_t>(pattern);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        char ours[maxNumberChars], theirs[64];
        const size_t oursLength = static_cast<size_t>(formatFloatBits(ours, bits) - ours);
        const size_t theirsLength = static_cast<size_t>(
            std::to_chars(theirs, theirs + sizeof theirs, static_cast<double>(value), std::chars_format::general, 6)
                .ptr -
            theirs);
        if (oursLength != theirsLength || std::memcmp(ours, theirs, oursLength) != 0)
            report("float", bits, ours, oursLength, theirs, theirsLength);
        // The double path takes the same value (NaN payloads aside: both print "nan").
        if (value == value) checkDouble(value, bits);
    }
}

// Doubles of every magnitude from 1e-6 to 1e16, and ones a hair from a six-digit rounding tie.
void checkDoubles(unsigned seed, int count)
{
    std::mt19937_64 random(seed);
    for (int i = 0; i < count; ++i) {
        const double magnitude = std::ldexp(1.0 + static_cast<double>(random() >> 12) / 4503599627370496.0,
                                            static_cast<int>(random() % 74) - 20);
        const double value = random() & 1 ? -magnitude : magnitude;
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        checkDouble(value, bits);
        const int exponent = static_cast<int>(random() % 21) - 5;
        const double tie = (static_cast<double>(100000 + random() % 900000) + 0.5) * std::pow(10.0, exponent - 5);
        for (double near : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300)}) {
            std::memcpy(&bits, &near, sizeof bits);
            checkDouble(near, bits);
        }
    }
}

} // namespace

int main()
{
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([t, threads] {
            const uint64_t all = uint64_t(1) << 32;
            checkFloats(all * t / threads, all * (t + 1) / threads);
            checkDoubles(t + 1, 5000000);
        });
    for (std::thread& worker : workers) worker.join();
    std::printf("%llu differences\n", static_cast<unsigned long long>(failures.load()));
    return failures == 0 ? 0 : 1;
}
