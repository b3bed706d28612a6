// One table of the formats: each reader's golden fixtures and what they hold, whether it takes
// gzip (a fixture named "gz"), whether and how its writer writes, and how a cut file ends. The
// conformance tests and the damaged-file tests run over it.
#ifndef SPRINX_FORMATTABLE_H
#define SPRINX_FORMATTABLE_H

#include "GoldenSets.h"
#include "HoudiniTestUtil.h"
#include "MayaFormatsTestUtil.h"

#include <functional>
#include <string>
#include <vector>

namespace formattable {

using namespace Sprinx;
using namespace mayatest;

typedef std::function<void(const ParticlesData&, const std::string&)> Expect;

const char geoStateNote[] = "Sprinx: attr 'state' of type index (string) found, treating as integer\n";

struct Format
{
    const char* ext;                   // the dispatch key
    std::vector<const char*> golden;   // fixtures holding the same set; those named "gz" compressed
    Expect expect;                     // what they hold
    bool headersHoldCount = true;      // false: a headers-only read gives no count
    bool headersHoldAttributes = true; // false: a headers-only read gives the count alone
    const char* note = "";             // what every read of the set says

    void (*fill)(ParticlesDataMutable&) = nullptr;          // the set the writer makes `written` of, if it writes
    void (*fillReordered)(ParticlesDataMutable&) = nullptr; // the same set out of order, for dispatch
    Expect expectBack;                                      // what a read of the writer's output holds
    bool compresses = true;                                 // the writer compresses when asked
    const char* written = nullptr;                          // the fixture the writer's output equals, where known

    // Every cut of the golden files fails, except that a full read of a plain file cut at or
    // after readsWholeFrom (what follows the records is never read) holds the whole set.
    bool cuts = false;
    size_t (*readsWholeFrom)(const std::string& plain) = nullptr;
    bool headersStopEarly = false; // a headers-only read of compressed data may end before a cut
    bool quietCuts = false;        // a cut may fail without a message (a cut-off name)

    // A text format instead: a cut inside the last value is still a number, so every full read
    // of a plain file cut before lastValue fails, with a message once the cut is past
    // valuesStart (before it the file may be no such file at all); a compressed file cut in
    // half fails.
    size_t (*lastValue)(const std::string& plain) = nullptr;
    size_t (*valuesStart)(const std::string& plain) = nullptr;
};

inline bool isCompressedName(const std::string& name) { return name.find("gz") != std::string::npos; }

inline Expect basicSet(Values values, Ids ids)
{
    return [values, ids](const ParticlesData& particles, const std::string& context) {
        expectBasicSet(particles, values, ids, context);
    };
}

inline Expect houdiniSet(bool exact)
{
    return [exact](const ParticlesData& particles, const std::string& context) {
        houdinitest::expectHoudini(particles, exact, context);
    };
}

// The point records of bgeo/basic.bgeo end before its one primitive.
inline size_t bgeoRecordsEnd(const std::string& plain) { return plain.size() - (11 + 2 + 4 + 4 + 6 + 8 + 8 + 6); }

inline size_t lastWord(const std::string& plain) { return plain.rfind(' ', plain.size() - 3) + 1; }
inline size_t pdaValuesStart(const std::string& plain) { return plain.find("DATA\n") + 4; }
inline size_t pcdValuesStart(const std::string& plain) { return plain.find("ascii\n") + 6; }

inline std::vector<Format> formats()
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
        f.lastValue = lastWord, f.valuesStart = pdaValuesStart;
    }
    {
        Format& f = row("pcd", {"pcd/basic.pcd", "pcd/basic.pcd.gz"}, basicSet(Values::Text, Ids::Integers));
        f.headersHoldAttributes = false, f.fill = fillBasic, f.compresses = false, f.written = "pcd/basic.pcd";
        f.lastValue = lastWord, f.valuesStart = pcdValuesStart;
    }
    // "pdb" tells the two layouts apart; "pdb32" and "pdb64" take one each. Bytes 64 to 69 of a
    // 64-bit file are 00 00 01 00 00 00; this library writes null pointers, all zero there, which
    // no 64-bit file has, so "pdb" reads what "pdb" writes.
    const char* pdb32[] = {"pdb/basic32.pdb", "pdb/basic32.pdb.gz"};
    const char* pdb64[] = {"pdb/basic64.pdb", "pdb/basic64-gz.pdb"};
    const std::pair<const char*, std::vector<const char*>> pdbRows[] = {
        {"pdb", {pdb32[0], pdb32[1], pdb64[0], pdb64[1]}},
        {"pdb32", {pdb32[0], pdb32[1]}},
        {"pdb64", {pdb64[0], pdb64[1]}},
    };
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
        Format& f =
            row("ptc", {"ptc/basic.ptc", "ptc/basic.ptc.gz", "ptc/version1.ptc", "ptc/version2.ptc"}, expectPtcBasic);
        f.fill = fillPtcBasic, f.written = "ptc/basic.ptc", f.cuts = true;
    }
    {
        Format& f = row("bgeo", {"bgeo/basic.bgeo", "bgeo/basic.bgeo.gz"}, houdiniSet(true));
        f.fill = houdinitest::fillHoudini, f.written = "bgeo/basic.bgeo";
        f.fillReordered = houdinitest::fillPositionSecond; // position still comes back first
        f.cuts = true, f.readsWholeFrom = bgeoRecordsEnd, f.headersStopEarly = true;
    }
    {
        Format& f = row("geo", {"geo/basic.geo", "geo/basic.geo.gz"}, houdiniSet(false));
        f.note = geoStateNote, f.fill = houdinitest::fillHoudini, f.written = "geo/basic.geo";
        f.fillReordered = houdinitest::fillPositionSecond; // position still comes back first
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
    row("pts", {"pts/three.pts", "pts/three.pts.gz", "pts/crlf.pts", "pts/count-ignored.pts"}, expectPtsThree)
        .headersHoldCount = false;
    row("xyz", {"xyz/six-columns.xyz", "xyz/six-columns.xyz.gz"}, expectXyzSix).headersHoldCount = false;
    return rows;
}

} // namespace formattable

#endif
