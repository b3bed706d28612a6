// Names and strings that are not plain identifiers, as a file read from elsewhere can hold them:
// what every writer writes, its reader reads back, or the writer leaves the attribute out.
#include "MayaFormatsTestUtil.h"
#include "Names.h"

#include <algorithm>
#include <functional>
#include <sstream>

using namespace Sprinx;
using namespace mayatest;
using testutil::fixture;

namespace {

// Fourteen particles are enough to use each entry of the longest string table, which has 12.
const int points = 14;

// A component as a number, whatever the attribute stores it as.
double numberAt(const ParticlesData& particles, const ParticleAttribute& attribute, int particle, int component)
{
    // Each component takes 4 bytes whatever its type, so the offset is the same for floats and
    // integers. A double holds both kinds exactly, which lets expectSameValues compare them with
    // ==.
    const char* value = static_cast<const char*>(particles.dataInternal(attribute, particle)) + 4 * component;
    if (attribute.type == VECTOR || attribute.type == FLOAT) {
        float number;
        std::memcpy(&number, value, 4);
        return number;
    }
    int32_t number;
    std::memcpy(&number, value, 4);
    return number;
}

uint32_t bitsAt(const ParticlesData& particles, const ParticleAttribute& attribute, int particle, int component)
{
    uint32_t bits;
    std::memcpy(&bits, static_cast<const char*>(particles.dataInternal(attribute, particle)) + 4 * component, 4);
    return bits;
}

// Lines the library wrote; a name holding a line break continues its message on a line of its own.
int messages(const std::string& err)
{
    // rfind() with position 0 tests whether the line starts with the word. A message about an
    // attribute whose name is "mass", a line break and "kg" spans two lines, of which the second
    // does not start so, and counts once.
    std::istringstream lines(err);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) count += line.rfind("Sprinx", 0) == 0;
    return count;
}

// One format: a writer, the reader that must understand it, and the ways in which its results may
// differ from what was written. A row of the table can leave out countBack, which then expects the
// count unchanged.
struct Writer
{
    const char* extension;
    WriterFunction write;
    ReaderFunction read;
    // The attribute's name as the file gives it back.
    std::function<std::string(const std::string&)> nameBack;
    // Attributes the format leaves out by its own rules, without a message on the error stream.
    std::function<bool(const ParticleAttribute&)> leftOutQuietly;
    // Attributes the reader makes of its own, whatever was written.
    std::vector<std::string> own;
    // Components read back of an attribute that was written: fixed fields have their own.
    std::function<int(const ParticleAttribute&)> countBack = [](const ParticleAttribute& a) { return a.count; };
};

std::string same(const std::string& name) { return name; }
bool never(const ParticleAttribute&) { return false; }

// The list serves twice: attributes outside it are expected to be dropped quietly, and names in it
// may turn up on reading although they were not written.
const char* const binFields[] = {"position",  "velocity", "force", "vorticity",     "normal",
                                 "neighbors", "uvw",      "age",   "isolationTime", "viscosity",
                                 "density",   "pressure", "mass",  "temperature",   "id"};

std::vector<Writer> writersWithReaders()
{
    auto notBinField = [](const ParticleAttribute& attribute) {
        return std::find(std::begin(binFields), std::end(binFields), attribute.name) == std::end(binFields);
    };
    // The columns follow the member order of Writer. For bin, a mass written as a vector of 3
    // comes back with 1 component; for prt, the name of 70,000 bytes is looked up under its first
    // 31.
    return {
        {"pdc", writePDC, readPDC, same, never, {}},
        {"pda", writePDA, readPDA, same, never, {}},
        {"bgeo", writeBGEO, readBGEO, same, never, {}},
        {"geo", writeGEO, readGEO, same, never, {}},
        // Only its own fields, each reported on the standard output.
        {"bin", writeBIN, readBIN, same, notBinField,
         std::vector<std::string>(std::begin(binFields), std::end(binFields)),
         [](const ParticleAttribute& attribute) { return attribute.name == "mass" ? 1 : attribute.count; }},
        {"pdb", writePDB, readPDB, same, never, {}},
        {"pdb32", writePDB32, readPDB32, same, never, {}},
        {"pdb64", writePDB64, readPDB64, same, never, {}},
        {"pcd", writePCD, readPCD, same, never, {}},
        {"ptc", writePTC, readPTC, same, never, {"normal", "radius"}},
        // Names are cut to the 31 bytes of the channel's field; index attributes are not written.
        {"prt",
         writePRT,
         readPRT,
         [](const std::string& name) { return name.substr(0, 31); },
         [](const ParticleAttribute& attribute) { return attribute.type == INDEXEDSTR; },
         {}},
    };
}

// strings is empty unless type is INDEXEDSTR; build() takes a remainder by its size for that type,
// so it needs at least one entry then.
struct Case
{
    std::string label; // names in messages: a hostile name may be 70,000 bytes or hold line breaks
    std::string name;
    ParticleAttributeType type;
    int count;
    std::vector<std::string> strings; // the index table, for INDEXEDSTR
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    const std::pair<const char*, std::string> names[] = {
        {"quote", "say\"hi"},
        {"lone quote", "\""},
        {"blank", "two words"},
        {"leading blank", " lead"},
        {"tab", "tab\there"},
        {"line break", "line\nbreak"},
        {"carriage return", "cr\r"},
        {"brackets", "v[0]"},
        {"open bracket", "["},
        {"parentheses", "(p)"},
        {"hash", "#comment"},
        {"semicolon", "a;b"},
        {"backslash", "back\\slash"},
        {"empty", ""},
        {"70,000 bytes", std::string(70000, 'n')},
        {"UTF-8", "m\xC3\xA9lange\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"rib request", "x\" [ 0 ] Procedural \"RunProgram\" [ \"sh\" \"\" ] [ 0 0 0 0 0 0 ] \"y"},
        // The formats' own field and keyword names.
        {"pcd x", "x"},
        {"pcd z", "z"},
        {"pcd normal_y", "normal_y"},
        {"pcd SIZE", "SIZE"},
        {"pcd FIELDS", "FIELDS"},
        {"pcd DATA", "DATA"},
        {"pda TYPES", "TYPES"},
        {"pda ATTRIBUTES", "ATTRIBUTES"},
        {"pda BEGIN", "BEGIN"},
        {"pda count keyword", "NUMBER_OF_PARTICLES:"},
        {"geo PointAttrib", "PointAttrib"},
        {"geo NPoints", "NPoints"},
        {"geo NPointAttrib", "NPointAttrib"},
        {"geo PrimitiveAttrib", "PrimitiveAttrib"},
        {"geo type word", "index"},
        {"bgeo generator", "generator"},
        {"ptc type word", "float"},
        {"ptc color", "color"},
        {"rib Points", "Points"},
        {"rib constantwidth", "constantwidth"},
        {"bin field", "mass"},
        {"pdb channel io", "Channel Io"},
    };
    // Each name is tried as a single value and as a vector, since a format that splits vectors
    // into components may treat the name differently in the two cases.
    for (const auto& name : names) {
        all.push_back(Case{name.first, name.second, FLOAT, 1, {}});
        all.push_back(Case{std::string(name.first) + " (vector)", name.second, VECTOR, 3, {}});
    }
    // The two strings of 5001 bytes differ in their last byte, so a reader that cuts them would
    // make them equal and be noticed. The table has 12 entries, all different, which keeps the
    // index of each equal to its position here.
    all.push_back(Case{"hostile strings",
                       "tag",
                       INDEXEDSTR,
                       1,
                       {"a", "", "say \"hi\"", "two words", "line\nbreak", "tab\there", "back\\slash\\",
                        "\xC3\xA9\xE2\x82\xAC", std::string(5000, 'M') + "x", std::string(5000, 'M') + "y", "(", ")"}});
    // A length of 70001 does not fit 16 bits and would wrap to 4465. The short string between the
    // long ones shows whether reading goes on at the right place.
    all.push_back(Case{"strings longer than 65535 bytes",
                       "tag",
                       INDEXEDSTR,
                       1,
                       {std::string(70000, 'L') + "1", "short", std::string(70000, 'L') + "2"}});
    // 1048577 bytes is one more than the geo reader accepts, so its writer has to leave the
    // attribute out to keep the file readable.
    all.push_back(Case{"string longer than 1 MiB", "tag", INDEXEDSTR, 1, {"short", std::string((1 << 20) + 1, 'H')}});
    all.push_back(Case{"hostile name and strings", "tag\"]", INDEXEDSTR, 1, {"a", "", "b"}});
    return all;
}

// Position, the case's attribute (unless `without`), and a trailing attribute that shows any
// shift of the values after it. Values are exact in six significant digits.
Particles build(const Case& c, bool without)
{
    Particles particles(create());
    const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    ParticleAttribute hostile;
    if (!without) {
        hostile = particles->addAttribute(c.name.c_str(), c.type, c.count);
        // Registering in order gives string i the index i, which the values written below rely on.
        for (const std::string& text : c.strings) particles->registerIndexedStr(hostile, text.c_str());
    }
    const ParticleAttribute after = particles->addAttribute("after", FLOAT, 1);
    particles->addParticles(points);
    for (int p = 0; p < points; ++p) {
        for (int k = 0; k < 3; ++k) particles->mutableValuesOf<float>(position, p)[k] = 0.5f * p + k;
        *particles->mutableValuesOf<float>(after, p) = -1.25f * p;
        if (without) continue;
        // 7 shares no factor with 12, so with the longest table the first 12 particles use each
        // index once: particle 5 gets 35 % 12 = 11. Other values are multiples of 0.25 that differ
        // between components, so swapped ones are noticed.
        for (int k = 0; k < c.count; ++k) {
            if (c.type == INDEXEDSTR)
                particles->mutableValuesOf<int32_t>(hostile, p)[k] = (p * 7) % static_cast<int>(c.strings.size());
            else
                particles->mutableValuesOf<float>(hostile, p)[k] = 0.25f * p - k;
        }
    }
    return particles;
}

struct Written
{
    bool ok;
    std::string err;
};

// Both captures surround the write, and no return lies between starting and ending them. The
// messages are kept for comparison; the output is thrown away.
Written writeQuietly(const Writer& writer, const std::string& path, const ParticlesData& particles, bool compressed)
{
    testutil::captureOutput(); // bin reports every particle there
    testutil::captureMessages();
    const bool ok = writer.write(path.c_str(), particles, compressed);
    Written written{ok, testutil::capturedMessages()};
    testutil::capturedOutput();
    return written;
}

// Messages are dropped because a good file can cause some, such as the geo reader's note on index
// attributes. A null result is left for the caller to check.
Particles readQuietly(const Writer& writer, const std::string& path)
{
    testutil::captureOutput();
    testutil::captureMessages();
    Particles particles(writer.read(path.c_str(), false));
    testutil::capturedMessages();
    testutil::capturedOutput();
    return particles;
}

// The attribute read back holds what was written: the same numbers (each format's own type may
// differ: pda reads integers as floats, pdc and ptc carry integer bits in floats), and for an
// index attribute the same text for every particle where the format holds strings.
void expectSameValues(const ParticlesData& written, const ParticleAttribute& original, const ParticlesData& read,
                      const ParticleAttribute& back, int count, const std::string& context)
{
    // A failed ASSERT leaves this function alone; the caller goes on with the next attribute.
    ASSERT_EQ(back.count, count) << context;
    for (int p = 0; p < points; ++p) {
        for (int k = 0; k < std::min(count, original.count); ++k) {
            // Indices may differ between the two tables, so the texts behind them are compared. If
            // the format gave back another type, the index is compared as a number further down.
            if (original.type == INDEXEDSTR && back.type == INDEXEDSTR) {
                const int wanted = written.valuesOf<int32_t>(original, p)[k];
                const int got = read.valuesOf<int32_t>(back, p)[k];
                const std::vector<std::string>& table = read.indexedStrs(back);
                ASSERT_TRUE(got >= 0 && static_cast<size_t>(got) < table.size()) << context << " particle " << p;
                const std::string& text = written.indexedStrs(original)[static_cast<size_t>(wanted)];
                // EXPECT_TRUE keeps strings of up to a megabyte out of the failure output, which
                // EXPECT_EQ would print.
                EXPECT_TRUE(table[static_cast<size_t>(got)] == text) << context << " particle " << p;
                continue;
            }
            // Either match is enough. An integer 7 read as the float 7.0 matches by number;
            // carried as raw bits in a float it is about 9.8e-45 as a number but matches by bits.
            const bool sameNumber = numberAt(read, back, p, k) == numberAt(written, original, p, k);
            const bool sameBits = bitsAt(read, back, p, k) == bitsAt(written, original, p, k);
            EXPECT_TRUE(sameNumber || sameBits) << context << " particle " << p << " component " << k;
        }
    }
}

TEST(Names, EveryWriterWritesWhatItsReaderReadsBackOrLeavesTheAttributeOut)
{
    testutil::TempDir dir;
    for (const Writer& writer : writersWithReaders()) {
        // The bin, pcd and prt writers ignore the compression flag.
        for (bool compressed : {false, true}) {
            const std::string path = dir.file(std::string("names.") + writer.extension);
            for (const Case& c : cases()) {
                const std::string context =
                    std::string(writer.extension) + (compressed ? " compressed, " : ", ") + c.label;
                Particles without = build(c, true);
                // The same set without the case's attribute shows which messages the writer gives
                // anyway, such as ptc's for a missing normal and radius. It goes to the same path,
                // so the second write has to replace it completely.
                const Written baseline = writeQuietly(writer, path, *without, compressed);
                ASSERT_TRUE(baseline.ok) << context;

                Particles particles = build(c, false);
                const Written written = writeQuietly(writer, path, *particles, compressed);
                ASSERT_TRUE(written.ok) << context;
                Particles back = readQuietly(writer, path);
                ASSERT_TRUE(back) << context;
                ASSERT_EQ(back->numParticles(), points) << context;

                int leftOut = 0;
                std::vector<std::string> matched;
                for (int index = 0; index < particles->numAttributes(); ++index) {
                    ParticleAttribute original, found;
                    particles->attributeInfo(index, original);
                    // The lookup uses the name as the format keeps it, or a shortened prt name
                    // would be taken for a missing attribute.
                    const std::string name = writer.nameBack(original.name);
                    if (!back->attributeInfo(name.c_str(), found)) {
                        if (!writer.leftOutQuietly(original)) ++leftOut;
                        // Losing "position" is a failure for every format here, even with a
                        // message.
                        EXPECT_NE(original.name, "position") << context;
                        continue;
                    }
                    matched.push_back(name);
                    expectSameValues(*particles, original, *back, found, writer.countBack(original),
                                     context + ", attribute " + std::to_string(index));
                }
                // Nothing read back that was not written: no name split in two, no value moved.
                for (int index = 0; index < back->numAttributes(); ++index) {
                    ParticleAttribute found;
                    back->attributeInfo(index, found);
                    // A name split at a blank would merely count as missing in the loop above;
                    // here its pieces turn up as unknown attributes.
                    const bool known = std::find(matched.begin(), matched.end(), found.name) != matched.end() ||
                                       std::find(writer.own.begin(), writer.own.end(), found.name) != writer.own.end();
                    EXPECT_TRUE(known) << context << ": attribute " << index << " read back that was not written";
                }
                // The trailing attribute comes through wherever the format holds it.
                ParticleAttribute after;
                particles->attributeInfo("after", after);
                if (!writer.leftOutQuietly(after)) { EXPECT_TRUE(back->attributeInfo("after", after)) << context; }
                // Each left-out attribute needs exactly one message beyond the baseline: with 2
                // from the baseline and 1 attribute left out, 3 are expected. A silent loss fails,
                // and so does a message about an attribute that was kept.
                EXPECT_EQ(messages(written.err), messages(baseline.err) + leftOut) << context;
            }
        }
    }
}

// The tokens of a rib file: quoted strings, brackets and bare words.
struct RibToken
{
    enum Kind
    {
        Word,
        String,
        Open,
        Close
    } kind;
    // A String is stored without its quotes, so kind is what separates a parameter called Points
    // from the request.
    std::string text;
};

std::vector<RibToken> ribTokens(const std::string& text)
{
    std::vector<RibToken> tokens;
    // The loop header does not advance i; each branch moves it by at least one character, which is
    // what ends the loop.
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else if (c == '[' || c == ']') {
            tokens.push_back(RibToken{c == '[' ? RibToken::Open : RibToken::Close, std::string(1, c)});
            ++i;
        } else if (c == '"') {
            // There is no escape character here: the next quote ends the string. A name with a
            // quote written as it stands thus falls apart into further tokens, which the caller
            // notices.
            const size_t end = text.find('"', i + 1);
            if (end == std::string::npos) {
                // ASSERT macros need a function returning void, so the failure is recorded and the
                // tokens found so far are returned.
                ADD_FAILURE() << "unterminated string";
                return tokens;
            }
            tokens.push_back(RibToken{RibToken::String, text.substr(i + 1, end - i - 1)});
            i = end + 1;
        } else {
            size_t end = i;
            while (end < text.size() && std::string(" \t\n\r[]\"").find(text[end]) == std::string::npos) ++end;
            tokens.push_back(RibToken{RibToken::Word, text.substr(i, end - i)});
            i = end;
        }
    }
    return tokens;
}

bool isNumber(const std::string& word)
{
    char* end = nullptr;
    std::strtod(word.c_str(), &end);
    // The whole word must be consumed, so 1.5x is not a number. For an empty word the end pointer
    // equals the start, hence the separate test.
    return !word.empty() && end == word.c_str() + word.size();
}

// Exactly one Points request, each parameter an identifier followed by its bracketed values.
void expectOnePointsRequest(const std::string& text, const std::string& context)
{
    const std::vector<RibToken> tokens = ribTokens(text);
    std::vector<std::string> requests;
    // tokens.size() stands for not found and is ruled out before points is used as an index.
    size_t points = tokens.size();
    for (size_t t = 0; t < tokens.size(); ++t) {
        if (tokens[t].kind != RibToken::Word || isNumber(tokens[t].text)) continue;
        requests.push_back(tokens[t].text);
        if (tokens[t].text == "Points") points = t;
    }
    // Comparing the complete list in order catches an added request anywhere in the file, and a
    // second Points as well.
    EXPECT_EQ(requests, (std::vector<std::string>{"version", "AttributeBegin", "ResourceBegin", "Attribute", "Points",
                                                  "ResourceEnd", "AttributeEnd"}))
        << context;
    ASSERT_LT(points, tokens.size()) << context;
    size_t t = points + 1;
    int parameters = 0;
    // A parameter is a string, an opening bracket, words and a closing bracket. Words that are not
    // numbers have already failed the list above, so here the kind is enough.
    while (t < tokens.size() && tokens[t].kind == RibToken::String) {
        EXPECT_TRUE(isIdentifier(tokens[t].text)) << context << ": parameter " << parameters;
        ASSERT_LT(t + 1, tokens.size()) << context;
        ASSERT_EQ(tokens[t + 1].kind, RibToken::Open) << context;
        t += 2;
        while (t < tokens.size() && tokens[t].kind == RibToken::Word) ++t;
        ASSERT_LT(t, tokens.size()) << context;
        ASSERT_EQ(tokens[t].kind, RibToken::Close) << context;
        ++t;
        ++parameters;
    }
    EXPECT_GE(parameters, 2) << context; // P and at least the trailing attribute
    ASSERT_LT(t, tokens.size()) << context;
    // The parameters must run right up to ResourceEnd; a stray token between them stops the loop
    // early and shows here.
    EXPECT_EQ(tokens[t].text, "ResourceEnd") << context;
}

TEST(Names, RibHoldsOnePointsRequestWithIdentifierParametersOnly)
{
    testutil::TempDir dir;
    const std::string path = dir.file("names.rib");
    for (const Case& c : cases()) {
        Particles without = build(c, true);
        std::string baseline, err;
        ASSERT_TRUE(writeCapturing(writeRIB, path, *without, false, baseline)) << c.label;
        // This write replaces the baseline's file, so the text read next belongs to the set with
        // the case's attribute.
        Particles particles = build(c, false);
        ASSERT_TRUE(writeCapturing(writeRIB, path, *particles, false, err)) << c.label;
        const std::string text = testutil::readFile(path);
        expectOnePointsRequest(text, c.label);
        // The closing quote and bracket after the name tie the search to a parameter and not to a
        // word elsewhere.
        const bool kept = text.find("\"" + c.name + "\" [") != std::string::npos;
        EXPECT_EQ(kept, isIdentifier(c.name)) << c.label;
        EXPECT_EQ(messages(err), messages(baseline) + (kept ? 0 : 1)) << c.label;
    }
}

// The text each particle's index points at.
std::vector<std::string> textsOf(const ParticlesData& particles, const char* name)
{
    ParticleAttribute attribute;
    if (!particles.attributeInfo(name, attribute)) return {};
    const std::vector<std::string>& table = particles.indexedStrs(attribute);
    std::vector<std::string> texts;
    for (int p = 0; p < particles.numParticles(); ++p) {
        const int32_t index = particles.valuesOf<int32_t>(attribute, p)[0];
        // A bad index becomes a visible marker instead of an access outside the table, and a
        // missing attribute gives an empty list.
        texts.push_back(index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)]
                                                                                : "<past the table>");
    }
    return texts;
}

TEST(Names, RepeatedStringsInAFileKeepEveryParticlesText)
{
    // Every string after the repeat stands at another index in the container than in the file.
    const std::string repeated =
        "Sprinx: error on read, expected registeerIndexStr to return index 2 but got 0 for string a\n"
        "Sprinx: error on read, expected registeerIndexStr to return index 3 but got 2 for string c\n";
    // The messages show the file's table to be a, b, a, c. The container holds a, b, c, so file
    // index 2 has to become 0 and index 3 become 2; unchanged, 2 would read as c and 3 would lie
    // past the table.
    const struct
    {
        const char* fixture;
        ReaderFunction read;
        std::string err;
    } files[] = {
        {"bgeo/repeated-strings.bgeo", readBGEO, repeated},
        {"geo/repeated-strings.geo", readGEO,
         "Sprinx: attr 'tag' of type index (string) found, treating as integer\n" + repeated},
    };
    for (const auto& file : files) {
        std::string err;
        Particles particles = readCapturing(file.read, fixture(file.fixture), false, err);
        ASSERT_TRUE(particles) << file.fixture;
        EXPECT_EQ(err, file.err) << file.fixture;
        ParticleAttribute tag;
        ASSERT_TRUE(particles->attributeInfo("tag", tag));
        EXPECT_EQ(particles->indexedStrs(tag), (std::vector<std::string>{"a", "b", "c"})) << file.fixture;
        EXPECT_EQ(textsOf(*particles, "tag"), (std::vector<std::string>{"a", "b", "a", "c", "a"})) << file.fixture;
        EXPECT_EQ(componentFloat(*particles, "position", 4, 0), 4.0f) << file.fixture;
    }
}

TEST(Names, GeoStringsLongerThan4095BytesComeBackWhole)
{
    std::string err;
    Particles particles = readCapturing(readGEO, fixture("geo/long-strings.geo"), false, err);
    ASSERT_TRUE(particles);
    EXPECT_EQ(err, "Sprinx: attr 'tag' of type index (string) found, treating as integer\n");
    const std::vector<std::string> texts = textsOf(*particles, "tag");
    ASSERT_EQ(texts.size(), 2u);
    // The texts differ only in their last byte, so this also shows that the two were not merged
    // after a cut.
    EXPECT_TRUE(texts[0] == std::string(5000, 'L') + "a");
    EXPECT_TRUE(texts[1] == std::string(5000, 'L') + "b");

    // Past what the reader takes, the file is refused rather than cut.
    testutil::TempDir dir;
    const std::string path = dir.file("too-long.geo");
    const std::string head = "PGEOMETRY V5\nNPoints 1 NPrims 1\n"
                             "NPointAttrib 1 NVertexAttrib 0 NPrimAttrib 1 NAttrib 0\nPointAttrib\n";
    const std::string tooLong((1 << 20) + 1, 'H');
    testutil::writeFile(path, head + "tag 1 index 1 \"" + tooLong + "\"\n0 0 0 1 (0)\n");
    particles = readCapturing(readGEO, path, false, err);
    EXPECT_FALSE(particles);
    EXPECT_EQ(err, "Sprinx: attr 'tag' of type index (string) found, treating as integer\n"
                   "Sprinx: String longer than 1048576 bytes in file " +
                       path + "\n");
}

// Reads a crafted bgeo file and writes it in another format, as a conversion script would.
Particles readFixture(const char* name)
{
    std::string err;
    Particles particles = readCapturing(readBGEO, fixture(name), false, err);
    // The crafted file must read without a message, so the later messages come from the writer. A
    // null set passes through here and is caught by the caller's ASSERT.
    EXPECT_EQ(err, "") << name;
    return particles;
}

TEST(Names, CraftedNamesDoNotReachRibPtcOrPcdAsTheyStand)
{
    testutil::TempDir dir;
    {
        Particles particles = readFixture("bgeo/rib-injection-name.bgeo");
        ASSERT_TRUE(particles);
        const std::string path = dir.file("injection.rib");
        std::string err;
        ASSERT_TRUE(writeCapturing(writeRIB, path, *particles, false, err));
        EXPECT_EQ(err, "Sprinx: failed to find attr 'width','radius', or 'radiusPP' for RIB output, using "
                       "constantwidth = 1\nSprinx: rib cannot hold attribute 'x\" [ 0 ] Procedural \"RunProgram\" "
                       "[ \"sh\" \"\" ] [ 0 0 0 0 0 0 ] \"y' (FLOAT 1); not written to " +
                           path + "\n");
        const std::string text = testutil::readFile(path);
        EXPECT_EQ(text.find("Procedural"), std::string::npos) << text;
        expectOnePointsRequest(text, "injection");
        // The attribute after the refused one still has its values for both particles, so leaving
        // one out did not shift the rest.
        EXPECT_NE(text.find("\"after\" [ -1.5 -2.5 ]"), std::string::npos) << text;
    }
    {
        Particles particles = readFixture("bgeo/line-break-name.bgeo");
        ASSERT_TRUE(particles);
        const std::string path = dir.file("line-break.ptc");
        std::string err;
        ASSERT_TRUE(writeCapturing(writePTC, path, *particles, false, err));
        EXPECT_EQ(err, "Sprinx: failed to find attr 'normal' for PTC output, using 0,0,0\n"
                       "Sprinx: failed to find attr 'radius' for PTC output, using 1\n"
                       "Sprinx: ptc cannot hold attribute 'mass\nkg' (FLOAT 1); not written to " +
                           path + "\n");
        Particles back = readCapturing(readPTC, path, false, err);
        ASSERT_TRUE(back);
        EXPECT_EQ(err, "");
        // position, normal and radius come from the format itself, which puts "after" at index 3.
        ASSERT_EQ(back->numAttributes(), 4);
        expectAttribute(*back, 3, "after", FLOAT, 1);
        EXPECT_EQ(componentFloat(*back, "after", 1, 0), -2.5f);
        EXPECT_EQ(componentFloat(*back, "position", 1, 2), 3.0f);
    }
    {
        Particles particles = readFixture("bgeo/pcd-field-names.bgeo");
        ASSERT_TRUE(particles);
        const std::string path = dir.file("fields.pcd");
        std::string err;
        ASSERT_TRUE(writeCapturing(writePCD, path, *particles, false, err));
        EXPECT_EQ(err, "Sprinx: pcd cannot hold attribute 'x' (FLOAT 1); not written to " + path +
                           "\nSprinx: pcd cannot hold attribute 'normal_x' (FLOAT 1); not written to " + path + "\n");
        // The line breaks at both ends make this match the complete line, so an extra field before
        // or after would fail. x and normal_x appear once, as the format's own fields.
        const std::string fields = "\nFIELDS  x y z normal_x normal_y normal_z after\n";
        EXPECT_NE(testutil::readFile(path).find(fields), std::string::npos);
        Particles back = readCapturing(readPCD, path, false, err);
        ASSERT_TRUE(back);
        EXPECT_EQ(err, "");
        // x, y and z merge into position, while the normal stays three single attributes, so there
        // are 5 with "after" at index 4.
        ASSERT_EQ(back->numAttributes(), 5);
        expectAttribute(*back, 0, "position", VECTOR, 3);
        expectAttribute(*back, 4, "after", FLOAT, 1);
        EXPECT_EQ(componentFloat(*back, "position", 1, 0), 1.0f);
        EXPECT_EQ(componentFloat(*back, "normal_z", 1, 0), 1.0f);
        EXPECT_EQ(componentFloat(*back, "after", 1, 0), -2.5f);
    }
}

} // namespace

namespace {

// Without a position of its own, a set's attributes x, y and z make the reader's "position" only
// as a run of single values in this order; anything else would move the values after them.
TEST(Names, PcdCoordinateNamesWithoutAPosition)
{
    const struct
    {
        const char* label;
        std::vector<std::pair<const char*, ParticleAttributeType>> attributes;
        // This is the number of messages expected: in these sets, a wrong order or a gap costs all
        // three names, not just the misplaced one.
        int leftOut;
        bool position;
    } sets[] = {
        {"x alone", {{"x", FLOAT}, {"after", FLOAT}}, 1, false},
        {"x y z", {{"x", FLOAT}, {"y", FLOAT}, {"z", FLOAT}, {"after", FLOAT}}, 0, true},
        {"y x z", {{"y", FLOAT}, {"x", FLOAT}, {"z", FLOAT}, {"after", FLOAT}}, 3, false},
        {"x y after z", {{"x", FLOAT}, {"y", FLOAT}, {"after", FLOAT}, {"z", FLOAT}}, 3, false},
        {"vector x", {{"x", VECTOR}, {"after", FLOAT}}, 1, false},
    };
    testutil::TempDir dir;
    const std::string path = dir.file("coordinates.pcd");
    for (const auto& set : sets) {
        Particles particles(create());
        std::vector<ParticleAttribute> attributes;
        for (const auto& a : set.attributes)
            attributes.push_back(particles->addAttribute(a.first, a.second, a.second == VECTOR ? 3 : 1));
        particles->addParticles(3);
        // The value tells where it came from: attribute a, particle p and component k give 10a + p
        // + 0.5k, so attribute 1 of particle 2 holds 12.
        for (int p = 0; p < 3; ++p)
            for (size_t a = 0; a < attributes.size(); ++a)
                for (int k = 0; k < attributes[a].count; ++k)
                    particles->mutableValuesOf<float>(attributes[a], p)[k] = 10.0f * a + p + 0.5f * k;
        std::string err;
        ASSERT_TRUE(writeCapturing(writePCD, path, *particles, false, err)) << set.label;
        EXPECT_EQ(messages(err), set.leftOut) << set.label << ": " << err;
        Particles back = readCapturing(readPCD, path, false, err);
        ASSERT_TRUE(back) << set.label;
        // A handle belongs to the set it came from, so "after" is looked up separately in both;
        // its place may differ between them.
        ParticleAttribute after, written, position;
        ASSERT_TRUE(back->attributeInfo("after", after)) << set.label;
        ASSERT_TRUE(particles->attributeInfo("after", written));
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(back->valuesOf<float>(after, p)[0], particles->valuesOf<float>(written, p)[0]) << set.label;
        EXPECT_EQ(back->attributeInfo("position", position), set.position) << set.label;
        // Beside "after" there is the merged position or nothing, so a name reported as left out
        // is really absent.
        EXPECT_EQ(back->numAttributes(), set.position ? 2 : 1) << set.label;
        if (set.position) {
            // y was written as attribute 1 and must be component 1 of position: 10 + 2 = 12.
            EXPECT_EQ(back->valuesOf<float>(position, 2)[1], 12.0f) << set.label; // y of the third particle
        }
    }
}

} // namespace
