// What every format meets, over one table of formats: its golden files read to what they hold,
// plain and compressed; a headers-only read holds the attributes and no values; what its writer
// makes through dispatch reads back, plain and compressed; every cut of a golden file fails with
// at most one library line; a writer whose stream fails says so and returns false. What is
// particular to a format stays in its own test file.
#include "FormatTable.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>

using namespace Sprinx;
using namespace formattable;
using namespace mayatest;
using testutil::fixture;

namespace {

TEST(Conformance, TheTableHoldsEveryReader)
{
    std::vector<std::string> inTable;
    for (const Format& format : formats()) inTable.push_back(format.ext);
    std::vector<std::string> all;
    for (const auto& reader : readers()) all.push_back(reader.first);
    std::sort(inTable.begin(), inTable.end());
    EXPECT_EQ(inTable, all);
}

TEST(Conformance, GoldenFilesReadToWhatTheyHold)
{
    for (const Format& format : formats()) {
        for (const char* name : format.golden) {
            const std::string context = std::string(format.ext) + " " + name;
            Particles particles = readQuietly(readers().at(format.ext), fixture(name), false, format.note);
            ASSERT_TRUE(particles) << context;
            format.expect(*particles, context);
        }
    }
}

void expectHeadersOf(const ParticlesData& headers, const ParticlesData& full, bool holdCount, bool holdAttributes,
                     const std::string& context)
{
    SCOPED_TRACE(context);
    EXPECT_EQ(headers.numParticles(), holdCount ? full.numParticles() : 0);
    if (!holdAttributes) {
        EXPECT_EQ(headers.numAttributes(), 0);
        return;
    }
    ASSERT_EQ(headers.numAttributes(), full.numAttributes());
    for (int a = 0; a < full.numAttributes(); ++a) {
        ParticleAttribute wanted, got;
        ASSERT_TRUE(full.attributeInfo(a, wanted));
        expectAttribute(headers, a, wanted.name, wanted.type, wanted.count);
        ASSERT_TRUE(headers.attributeInfo(a, got));
        if (headers.numParticles() > 0) { EXPECT_EQ(headers.dataInternal(got, 0), nullptr) << wanted.name; }
    }
}

TEST(Conformance, HeadersOnlyHoldsTheAttributesAndNoValues)
{
    for (const Format& format : formats()) {
        const ReaderFunction reader = readers().at(format.ext);
        for (const char* name : format.golden) {
            const std::string context = std::string(format.ext) + " " + name;
            Particles full = readQuietly(reader, fixture(name), false, format.note);
            Particles headers = readQuietly(reader, fixture(name), true, format.note);
            ASSERT_TRUE(full) << context;
            ASSERT_TRUE(headers) << context;
            expectHeadersOf(*headers, *full, format.headersHoldCount, format.headersHoldAttributes, context);
        }
    }
}

bool isGzip(const std::string& bytes) { return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b'; }

// Plain names, compressed names, and compression asked for under a plain name.
TEST(Conformance, RoundTripThroughDispatchPlainAndCompressed)
{
    testutil::TempDir dir;
    for (const Format& format : formats()) {
        if (!format.fill) continue;
        Particles particles(create());
        (format.fillReordered ? format.fillReordered : format.fill)(*particles);
        const struct
        {
            std::string name;
            bool force;
        } ways[] = {{"frame.0001." + std::string(format.ext), false},
                    {"frame.0001." + std::string(format.ext) + ".gz", false},
                    {"forced." + std::string(format.ext), true}};
        for (const auto& way : ways) {
            const std::string context = way.name + (way.force ? " compression asked" : "");
            const std::string path = dir.file(way.name);
            testutil::captureOutput(); // the bin writer reports its progress there
            testutil::captureMessages();
            write(path.c_str(), *particles, way.force);
            EXPECT_EQ(testutil::capturedMessages(), "") << context;
            testutil::capturedOutput();

            const bool compressed = format.compresses && (way.force || isCompressedName(way.name));
            const std::string bytes = testutil::readFile(path);
            EXPECT_EQ(isGzip(bytes), compressed) << context;
            if (compressed) { EXPECT_EQ(testutil::run("gzip -t '" + path + "'"), 0) << context; }
            if (format.written && !format.fillReordered && !compressed) {
                EXPECT_TRUE(bytes == testutil::readFile(fixture(format.written))) << context;
            }

            testutil::captureMessages();
            Particles back(read(path.c_str()));
            Particles headers(readHeaders(path.c_str()));
            EXPECT_EQ(testutil::capturedMessages(), std::string(format.note) + format.note) << context;
            ASSERT_TRUE(back) << context;
            format.expectBack(*back, context);
            ASSERT_TRUE(headers) << context;
            expectHeadersOf(*headers, *back, format.headersHoldCount, format.headersHoldAttributes, context);
        }
    }
}

// The writer's output is the golden file, whatever the container's layout and whatever the
// global locale; asked to compress, a compressing writer gives the golden file in gzip.
TEST(Conformance, WriterOutputIsTheGoldenFile)
{
    testutil::TempDir dir;
    for (const Format& format : formats()) {
        if (!format.written) continue;
        const std::string golden = fixture(format.written);
        for (bool comma : {false, true}) {
            std::unique_ptr<CommaLocale> locale(comma ? new CommaLocale : nullptr);
            if (comma) {
                std::ostringstream check; // the facet is in force for new streams
                check << 1.5;
                ASSERT_EQ(check.str(), "1,5");
            }
            for (bool interleaved : {false, true}) {
                const std::string context =
                    std::string(format.ext) + (comma ? ", comma locale" : "") + (interleaved ? ", interleaved" : "");
                Particles particles(interleaved ? createInterleave() : create());
                format.fill(*particles);
                const WriterFunction writer = writers().at(format.ext);
                const std::string plain = dir.file("plain." + std::string(format.ext));
                const std::string packed = dir.file("packed." + std::string(format.ext)); // under a plain name
                std::string err;
                testutil::captureOutput(); // the bin writer reports its progress there
                ASSERT_TRUE(writeCapturing(writer, plain, *particles, false, err)) << context;
                EXPECT_EQ(err, "") << context;
                ASSERT_TRUE(writeCapturing(writer, packed, *particles, true, err)) << context;
                EXPECT_EQ(err, "") << context;
                testutil::capturedOutput();
                EXPECT_TRUE(testutil::readFile(plain) == testutil::readFile(golden)) << context;
                if (!format.compresses) {
                    EXPECT_TRUE(testutil::readFile(packed) == testutil::readFile(golden)) << context;
                    continue;
                }
                EXPECT_EQ(testutil::run("gzip -t '" + packed + "'"), 0) << context;
                EXPECT_EQ(testutil::run("gzip -dc '" + packed + "' | cmp -s - '" + golden + "'"), 0) << context;
                Particles back = readQuietly(readers().at(format.ext), packed, false, format.note);
                ASSERT_TRUE(back) << context;
                format.expectBack(*back, context);
            }
        }
    }
}

// Failures that give up quietly are allowed; more than one library line is not.
void expectAtMostOneLine(const std::string& err, const std::string& context)
{
    std::istringstream lines(err);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        const bool library = line.rfind("Sprinx: ", 0) == 0;
        count += library;
        EXPECT_TRUE(library || line.rfind("gzip", 0) == 0 || line.rfind("libz", 0) == 0)
            << context << ": unexpected line '" << line << "'";
    }
    EXPECT_LE(count, 1) << context << ": " << err;
}

void expectTextCutsFail(const Format& format, const std::string& path)
{
    const ReaderFunction reader = readers().at(format.ext);
    for (const char* name : format.golden) {
        const std::string bytes = testutil::readFile(fixture(name));
        std::string err, out;
        if (isCompressedName(name)) {
            testutil::writeFile(path, bytes.substr(0, bytes.size() / 2));
            EXPECT_FALSE(readCapturing(reader, path, false, err, out)) << name << " cut in half";
            expectFailureLines(err, std::string(name) + " cut in half");
            continue;
        }
        const size_t valuesStart = format.valuesStart(bytes);
        for (size_t length = 0; length < format.lastValue(bytes); ++length) {
            testutil::writeFile(path, bytes.substr(0, length));
            const std::string context = std::string(name) + " cut at " + std::to_string(length);
            EXPECT_FALSE(readCapturing(reader, path, false, err, out)) << context;
            if (length > valuesStart || !err.empty()) expectFailureLines(err, context);
        }
    }
}

TEST(Conformance, EveryTruncationFailsPlainAndCompressed)
{
    testutil::TempDir dir;
    for (const Format& format : formats()) {
        const std::string path = dir.file(std::string("cut.") + format.ext);
        if (format.lastValue) expectTextCutsFail(format, path);
        if (!format.cuts) continue;
        const ReaderFunction reader = readers().at(format.ext);
        for (const char* name : format.golden) {
            const std::string bytes = testutil::readFile(fixture(name));
            const bool compressed = isCompressedName(name);
            const size_t whole = format.readsWholeFrom && !compressed ? format.readsWholeFrom(bytes) : bytes.size();
            for (size_t length = 0; length < bytes.size(); ++length) {
                testutil::writeFile(path, bytes.substr(0, length));
                for (bool headersOnly : {false, true}) {
                    std::string err;
                    Particles p = readCapturing(reader, path, headersOnly, err);
                    const std::string context = std::string(format.ext) + " " + name + " cut at " +
                                                std::to_string(length) + (headersOnly ? " headers only" : "");
                    if (!p) {
                        EXPECT_LT(length, whole) << context;
                        if (format.quietCuts)
                            expectAtMostOneLine(err, context);
                        else
                            expectFailureLines(withoutIndexNotes(err), context);
                        continue;
                    }
                    if (compressed) {
                        // Headers only may stop before the cut; a full read checks the data to its end.
                        EXPECT_TRUE(headersOnly) << context;
                        if (!format.headersStopEarly) { EXPECT_GE(length, bytes.size() - 10) << context; }
                    } else {
                        EXPECT_GE(length, whole) << context;
                    }
                    if (headersOnly) {
                        Particles full = readQuietly(reader, fixture(name));
                        ASSERT_TRUE(full);
                        EXPECT_EQ(p->numParticles(), format.headersHoldCount ? full->numParticles() : 0) << context;
                    } else {
                        format.expect(*p, context);
                    }
                }
            }
        }
    }
}

// How each writer says that its file cannot be opened.
struct Writer
{
    const char* ext;
    const char* unableToOpen;
    void (*fill)(ParticlesDataMutable&);
};

TEST(Conformance, WritersReportFailedStreams)
{
    const Writer table[] = {
        {"bgeo", "Sprinx Unable to open file ", houdinitest::fillHoudini},
        {"bin", "Sprinx Unable to open file ", fillBasic},
        {"geo", "Sprinx: Error writing file ", houdinitest::fillHoudini},
        {"pcd", "Sprinx Unable to open file ", fillBasic},
        {"pda", "Sprinx: Error writing file ", fillBasic},
        {"pdb", "Sprinx Unable to open file ", fillBasic},
        {"pdb32", "Sprinx Unable to open file ", fillBasic},
        {"pdb64", "Sprinx Unable to open file ", fillBasic},
        {"pdc", "Sprinx Unable to open file ", fillBasic},
        {"prt", "Sprinx Unable to open file ", fillBasic},
        {"ptc", "Sprinx Unable to open file ", fillPtcBasic},
        {"rib", "Sprinx: Error writing file ", fillBasic},
    };
    std::vector<std::string> inTable;
    for (const Writer& writer : table) inTable.push_back(writer.ext);
    std::vector<std::string> all;
    for (const auto& writer : writers()) all.push_back(writer.first);
    EXPECT_EQ(inTable, all);

    for (const Writer& writer : table) {
        Particles particles(create());
        writer.fill(*particles);
        const WriterFunction write = writers().at(writer.ext);
        for (bool compressed : {false, true}) {
            const std::string context = std::string(writer.ext) + (compressed ? " compressed" : "");
            const std::string missing = std::string("/nonexistent-dir/x.") + writer.ext;
            std::string err;
            testutil::captureOutput(); // the bin writer reports its progress there
            EXPECT_FALSE(writeCapturing(write, missing, *particles, compressed, err)) << context;
            EXPECT_EQ(err, writer.unableToOpen + missing + "\n") << context;
            EXPECT_FALSE(writeCapturing(write, "/dev/full", *particles, compressed, err)) << context;
            testutil::capturedOutput();
            EXPECT_EQ(err, "Sprinx: Error writing file /dev/full\n") << context;
        }
    }
}

} // namespace
