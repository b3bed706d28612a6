/*
 * Fills particle sets from per-value functions, writes them as RIB and compares the result with
 * golden files, plain and gzipped. The table from sets() holds the data, the golden file's name
 * and the exact messages expected, so data and golden file must change together. One test calls
 * the writer directly under two locales and two memory layouts, one goes through the dispatch by
 * file extension, and one writes a set that has no usable position.
 */
#include "MayaFormatsTestUtil.h"

#include <functional>
#include <locale>

using namespace Sprinx;
using namespace mayatest;
using testutil::fixture;

namespace {

// The particle sets of make_rib_fixtures.py.
struct Column
{
    const char* name;
    ParticleAttributeType type;
    int count;
    std::function<float(int particle, int component)> value; // integers are taken from it too
};

// Adds all attributes before the particles, then stores each value through the handles, which
// share the order of the columns.
void fill(ParticlesDataMutable& particles, int n, const std::vector<Column>& columns)
{
    std::vector<ParticleAttribute> attributes;
    for (const Column& column : columns)
        attributes.push_back(particles.addAttribute(column.name, column.type, column.count));
    particles.addParticles(n);
    for (size_t a = 0; a < columns.size(); ++a) {
        // A NONE column has no storage and a null function, and calling that function would throw
        // std::bad_function_call.
        if (componentSize(columns[a].type) == 0) continue;
        for (int p = 0; p < n; ++p) {
            for (int c = 0; c < columns[a].count; ++c) {
                const float value = columns[a].value(p, c);
                if (columns[a].type == INT || columns[a].type == INDEXEDSTR)
                    particles.mutableValuesOf<int32_t>(attributes[a], p)[c] = static_cast<int32_t>(value);
                else
                    particles.mutableValuesOf<float>(attributes[a], p)[c] = value;
            }
        }
    }
}

// One golden case. The messages must match exactly, so an empty string means that the writer stays
// silent.
struct Set
{
    const char* fixture;
    int n;
    std::vector<Column> columns;
    const char* messages;
};

// Null functions are allowed only where fill never calls them: in NONE columns and in the set with
// zero particles.
std::vector<Set> sets()
{
    // The lambda copies this array, since the returned columns outlive the local.
    const float two[2][3] = {{0, 1.5f, -2.25f}, {0.1f, 1e-05f, 123456.7f}};
    return {
        {"two.rib",
         2,
         {{"position", VECTOR, 3, [two](int p, int c) { return two[p][c]; }},
          {"radius", FLOAT, 1, [](int p, int) { return p ? 0.25f : 0.5f; }}},
         ""},
        {"motion.rib",
         2,
         {{"position", VECTOR, 3, [](int p, int c) { return static_cast<float>(3 * p + c + 1); }},
          {"id", INT, 1, [](int p, int) { return p ? -8.0f : 7.0f; }},
          {"position2", VECTOR, 3, [](int p, int c) { return static_cast<float>(3 * p + c + 1) + 0.5f; }},
          {"width", FLOAT, 1, [](int p, int) { return 2.0f + p; }},
          {"name", INDEXEDSTR, 1, [](int p, int) { return static_cast<float>(p); }}},
         ""},
        {"six.rib",
         6,
         {{"P", VECTOR, 3,
           [](int p, int c) {
               // The minus applies to the integer, so p = 0 gives 0.0 and not -0.0, which could
               // print differently; p = 1 gives about -0.333.
               return c == 0 ? static_cast<float>(p) : c == 1 ? p + 0.5f : static_cast<float>(-p / 3.0);
           }},
          {"mass", FLOAT, 1, [](int p, int) { return p * 1.25f; }}},
         "Sprinx: failed to find attr 'width','radius', or 'radiusPP' for RIB output, using constantwidth = 1\n"},
        {"fourteen.rib",
         14,
         {{"P", VECTOR, 3, [](int p, int c) { return c == 2 ? static_cast<float>(p) : 0.0f; }},
          {"radiusPP", FLOAT, 1, [](int p, int) { return p + 1.0f; }},
          {"flag", NONE, 1, nullptr}},
         ""},
        {"empty.rib",
         0,
         {{"position", VECTOR, 3, nullptr},
          {"radiusPP", FLOAT, 1, nullptr},
          {"id", INT, 1, nullptr},
          {"name", INDEXEDSTR, 1, nullptr}},
         ""},
    };
}

// A numeric facet that writes decimal commas, as some hosts' locales do.
struct CommaDecimal : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};

TEST(RibFormat, WriterOutputIsTheGoldenTextWhateverTheGlobalLocale)
{
    testutil::TempDir dir;
    for (bool comma : {false, true}) {
        // global() installs the new locale and returns the old one, which is kept for the restore
        // below. The locale owns the facet and deletes it.
        const std::locale saved =
            comma ? std::locale::global(std::locale(std::locale::classic(), new CommaDecimal)) : std::locale();
        for (const Set& set : sets()) {
            // Both memory layouts must give the same text, so the writer may not depend on how the
            // values are stored.
            for (bool interleaved : {false, true}) {
                SCOPED_TRACE(std::string(set.fixture) + (interleaved ? " interleaved" : "") + (comma ? " comma" : ""));
                Particles particles(interleaved ? createInterleave() : create());
                fill(*particles, set.n, set.columns);
                const std::string golden = fixture(std::string("rib/") + set.fixture);
                const std::string plain = dir.file("plain.rib");
                const std::string packed = dir.file("packed.rib");
                std::string err;
                ASSERT_TRUE(writeCapturing(writeRIB, plain, *particles, false, err));
                EXPECT_EQ(err, set.messages);
                EXPECT_EQ(testutil::readFile(plain), testutil::readFile(golden));
                ASSERT_TRUE(writeCapturing(writeRIB, packed, *particles, true, err));
                // Compressed bytes may differ between zlib builds, so only the unpacked text is
                // compared. The pipeline's status is that of cmp.
                EXPECT_EQ(testutil::run("gzip -dc '" + packed + "' | cmp -s - '" + golden + "'"), 0);
            }
        }
        if (comma) std::locale::global(saved);
    }
}

TEST(RibFormat, WrittenThroughDispatchButNeverRead)
{
    testutil::TempDir dir;
    Particles particles(create());
    fill(*particles, 2, sets()[0].columns);
    const std::string golden = fixture("rib/two.rib");
    for (const char* name : {"frame.0001.rib", "frame.0001.rib.gz"}) {
        const std::string path = dir.file(name);
        write(path.c_str(), *particles);
        // With -c and -f, gzip copies input that is not compressed unchanged, so one command
        // serves both names.
        EXPECT_EQ(testutil::run("gzip -cdf '" + path + "' | cmp -s - '" + golden + "'"), 0) << name;
        testutil::captureMessages();
        // The extension in the message is rib for both names, so the .gz suffix is dropped before
        // the lookup.
        EXPECT_FALSE(Particles(read(path.c_str())));
        EXPECT_EQ(testutil::capturedMessages(), "Sprinx: No reader defined for extension rib\n");
    }
    // The command in the loop would also accept a plain file named .gz, so these two checks pin
    // down which file is really compressed.
    EXPECT_EQ(testutil::run("gzip -t '" + dir.file("frame.0001.rib.gz") + "'"), 0);
    EXPECT_EQ(testutil::readFile(dir.file("frame.0001.rib")), testutil::readFile(golden));
}

TEST(RibFormat, NoPositionLeavesAnEmptyFile)
{
    testutil::TempDir dir;
    Particles particles(create());
    // Names are case-sensitive: "Position" is neither 'position' nor 'P', so this set counts as
    // having no position.
    fill(*particles, 2,
         {{"Position", VECTOR, 3, [](int, int) { return 1.0f; }}, {"radius", FLOAT, 1, [](int, int) { return 1.0f; }}});
    for (bool compressed : {false, true}) {
        const std::string path = dir.file(compressed ? "none.rib.gz" : "none.rib");
        std::string err;
        EXPECT_FALSE(writeCapturing(writeRIB, path, *particles, compressed, err));
        EXPECT_EQ(err, "Sprinx: failed to find attr 'position' or 'P' for RIB output\n");
        if (compressed) {
            // Even after the failure the compressed file must be a complete gzip stream, one that
            // unpacks to nothing.
            EXPECT_EQ(testutil::run("gzip -t '" + path + "'"), 0);
            EXPECT_EQ(testutil::run("test -z \"$(gzip -dc '" + path + "')\""), 0);
        } else {
            EXPECT_EQ(testutil::readFile(path), "");
            EXPECT_EQ(testutil::run("test -f '" + path + "'"), 0);
        }
    }
}

} // namespace
