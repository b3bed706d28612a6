// What every format meets, over one table of formats: its golden files read to what they hold,
// plain and compressed; a headers-only read holds the attributes and no values; what its writer
// makes through dispatch reads back, plain and compressed; every cut of a golden file fails with
// at most one library line; a writer whose stream fails says so and returns false. What is
// particular to a format stays in its own test file.
#include "GoldenSets.h"
#include "HoudiniTestUtil.h"
#include "MayaFormatsTestUtil.h"

#include <algorithm>
#include <functional>
#include <sstream>

using namespace Sprinx;
using namespace mayatest;
using houdinitest::withoutIndexNotes;
using testutil::fixture;

namespace {

typedef std::function<void(const ParticlesData&, const std::string&)> Expect;

const char geoStateNote[] = "Sprinx: attr 'state' of type index (string) found, treating as integer\n";

struct Format
{
    const char* ext;                   // the dispatch key
    std::vector<const char*> golden;   // fixtures holding the same set; those named "gz" compressed
    Expect expect;                     // what they hold
    bool headersHoldAttributes = true; // false: a headers-only read gives the count alone
    const char* note = "";             // what every read of the set says

    void (*fill)(ParticlesDataMutable&) = nullptr; // the set given to the writer, if it writes
    Expect expectBack;                 // what a read of the writer's output holds
    bool compresses = true;            // the writer compresses when asked
    const char* written = nullptr;     // the fixture the writer's output equals, where known

    // Every cut of the golden files fails, except that a full read of a plain file cut at or
    // after readsWholeFrom (what follows the records is never read) holds the whole set.
    bool cuts = false;
    size_t (*readsWholeFrom)(const std::string& plain) = nullptr;
    bool headersStopEarly = false; // a headers-only read of compressed data may end before a cut
    bool quietCuts = false;        // a cut may fail without a message (a cut-off name)
};

bool isCompressedName(const std::string& name) { return name.find("gz") != std::string::npos; }

Expect basicSet(Values values, Ids ids)
{
    return [values, ids](const ParticlesData& particles, const std::string& context) {
        expectBasicSet(particles, values, ids, context);
    };
}

Expect houdiniSet(bool exact)
{
    return [exact](const ParticlesData& particles, const std::string& context) {
        houdinitest::expectHoudini(particles, exact, context);
    };
}

// The point records of bgeo/basic.bgeo end before its one primitive.
size_t bgeoRecordsEnd(const std::string& plain) { return plain.size() - (11 + 2 + 4 + 4 + 6 + 8 + 8 + 6); }

std::vector<Format> formats()
{
    std::vector<Format> rows;
    // The row just added; a later row() may move it.
    auto row = [&rows](const char* ext, std::vector<const char*> golden, Expect expect) -> Format& {
        rows.push_back(Format());
        rows.back().ext = ext;
        rows.back().golden = std::move(golden);
        rows.back().expect = std::move(expect);
        rows.back().expectBack = rows.back().expect;
        return rows.back();
    };
    {
        Format& f = row("pdc", {"pdc/basic.pdc", "pdc/basic.pdc.gz"}, basicSet(Values::Exact, Ids::FloatBits));
        f.fill = fillBasic, f.written = "pdc/basic.pdc", f.cuts = true;
    }
    {
        Format& f = row("pda", {"pda/basic.pda", "pda/basic.pda.gz"}, basicSet(Values::Text, Ids::FloatValues));
        f.fill = fillBasic, f.written = "pda/basic.pda";
    }
    {
        Format& f = row("pcd", {"pcd/basic.pcd", "pcd/basic.pcd.gz"}, basicSet(Values::Text, Ids::Integers));
        f.headersHoldAttributes = false, f.fill = fillBasic, f.compresses = false, f.written = "pcd/basic.pcd";
    }
    // "pdb" tells the two layouts apart; "pdb32" and "pdb64" take one each. Bytes 64 to 69 of a
    // 64-bit file are 00 00 01 00 00 00; this library writes null pointers, all zero there, which
    // no 64-bit file has, so "pdb" reads what "pdb" writes.
    const char* pdb32[] = {"pdb/basic32.pdb", "pdb/basic32.pdb.gz"};
    const char* pdb64[] = {"pdb/basic64.pdb", "pdb/basic64-gz.pdb"};
    const std::pair<const char*, std::vector<const char*>> pdbRows[] = {
        {"pdb", {pdb32[0], pdb32[1], pdb64[0], pdb64[1]}}, {"pdb32", {pdb32[0], pdb32[1]}}, {"pdb64", {pdb64[0], pdb64[1]}}};
    for (const auto& pdb : pdbRows) {
        Format& f = row(pdb.first, pdb.second, basicSet(Values::Exact, Ids::Integers));
        f.fill = fillBasic, f.cuts = true, f.quietCuts = true;
        f.written = std::string(pdb.first) == "pdb64" ? pdb64[0] : pdb32[0];
    }
    {
        Format& f = row("prt", {"prt/basic.prt"}, basicSet(Values::Exact, Ids::Integers)); // no gzip layer
        f.fill = fillBasic, f.compresses = false, f.written = "prt/basic.prt";
    }
    {
        Format& f = row("ptc", {"ptc/basic.ptc", "ptc/basic.ptc.gz", "ptc/version1.ptc", "ptc/version2.ptc"},
                        expectPtcBasic);
        f.fill = fillPtcBasic, f.written = "ptc/basic.ptc", f.cuts = true;
    }
    {
        Format& f = row("bgeo", {"bgeo/basic.bgeo", "bgeo/basic.bgeo.gz"}, houdiniSet(true));
        f.fill = houdinitest::fillPositionSecond; // position still comes back first
        f.cuts = true, f.readsWholeFrom = bgeoRecordsEnd, f.headersStopEarly = true;
    }
    {
        Format& f = row("geo", {"geo/basic.geo", "geo/basic.geo.gz"}, houdiniSet(false));
        f.note = geoStateNote, f.fill = houdinitest::fillPositionSecond;
    }
    {
        Format& f = row("mc", {"mc/basic.mc", "mc/basic.mc.gz"}, expectMcBasic);
        f.cuts = true;
    }
    {
        Format& f = row("bin", {"bin/basic.bin"}, [](const ParticlesData& particles, const std::string& context) {
            expectBinFields(particles, 3, context);
        }); // no gzip layer
        f.fill = fillBasic, f.expectBack = expectBinOfBasic, f.compresses = false, f.written = "bin/written-basic.bin";
        f.cuts = true;
    }
    return rows;
}

TEST(Conformance, TheTableHoldsEveryReader)
{
    std::vector<std::string> inTable;
    for (const Format& format : formats()) inTable.push_back(format.ext);
    for (const auto& reader : readers()) {
        const bool pointLines = reader.first == "pts" || reader.first == "xyz"; // sets of their own: test_pts.cpp
        EXPECT_TRUE(pointLines || std::find(inTable.begin(), inTable.end(), reader.first) != inTable.end())
            << reader.first;
    }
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

void expectHeadersOf(const ParticlesData& headers, const ParticlesData& full, bool holdAttributes,
                     const std::string& context)
{
    SCOPED_TRACE(context);
    EXPECT_EQ(headers.numParticles(), full.numParticles());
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
        if (headers.numParticles() > 0) {
            EXPECT_EQ(headers.dataInternal(got, 0), nullptr) << wanted.name;
        }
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
            expectHeadersOf(*headers, *full, format.headersHoldAttributes, context);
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
        format.fill(*particles);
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
            if (compressed) {
                EXPECT_EQ(testutil::run("gzip -t '" + path + "'"), 0) << context;
            }
            if (format.written && !compressed) {
                EXPECT_TRUE(bytes == testutil::readFile(fixture(format.written))) << context;
            }

            testutil::captureMessages();
            Particles back(read(path.c_str()));
            Particles headers(readHeaders(path.c_str()));
            EXPECT_EQ(testutil::capturedMessages(), std::string(format.note) + format.note) << context;
            ASSERT_TRUE(back) << context;
            format.expectBack(*back, context);
            ASSERT_TRUE(headers) << context;
            expectHeadersOf(*headers, *back, format.headersHoldAttributes, context);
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

TEST(Conformance, EveryTruncationFailsPlainAndCompressed)
{
    testutil::TempDir dir;
    for (const Format& format : formats()) {
        if (!format.cuts) continue;
        const ReaderFunction reader = readers().at(format.ext);
        const std::string path = dir.file(std::string("cut.") + format.ext);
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
                        if (!format.headersStopEarly) {
                            EXPECT_GE(length, bytes.size() - 10) << context;
                        }
                    } else {
                        EXPECT_GE(length, whole) << context;
                    }
                    if (headersOnly) {
                        Particles full = readQuietly(reader, fixture(name));
                        ASSERT_TRUE(full);
                        EXPECT_EQ(p->numParticles(), full->numParticles()) << context;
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
