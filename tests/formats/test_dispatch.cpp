// Choosing a reader or writer from a file name.
#include "Capture.h"
#include "Readers.h"
#include "Sprinx.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table: a file name and what must come back for it. The extension is compared only
// when found is true, while gz is checked in every row.
struct ExtensionCase
{
    const char* name;
    bool found;
    const char* extension;
    bool gz;
};

// The extension is what follows the last dot once a final lower-case ".gz" is cut off. "frame.gz"
// is cut to "frame", which has no dot, so nothing is found although gz is true. The path is not
// split at slashes, so "/work.old/frame" yields "old/frame".
TEST(Dispatch, ExtensionRules)
{
    const ExtensionCase cases[] = {
        {"frame.0001.pdc", true, "pdc", false},
        {"frame.0001.pdc.gz", true, "pdc", true},
        {"FRAME.PDC", true, "PDC", false},
        {"frame.pdc.GZ", true, "GZ", false},
        {"cache.tar.gz", true, "tar", true},
        {"/work.old/frame", true, "old/frame", false},
        {"frame.", true, "", false},
        {"frame..gz", true, "", true},
        {"frame.gz", false, "", true},
        {".gz", false, "", true},
        {"frame", false, "", false},
        {"", false, "", false},
    };
    for (const ExtensionCase& c : cases) {
        // Both outputs start with values the row does not expect, so a call that leaves one unset
        // fails the comparison.
        std::string extension = "unset";
        bool gz = !c.gz;
        testutil::captureMessages();
        const bool found = Sprinx::extensionIgnoringGz(c.name, extension, gz);
        const std::string err = testutil::capturedMessages();
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(gz, c.gz) << c.name;
        if (c.found) {
            EXPECT_EQ(extension, c.extension) << c.name;
            EXPECT_EQ(err, "") << c.name;
        } else {
            EXPECT_EQ(err, "Sprinx: No extension detected in filename\n") << c.name;
        }
    }
}

// Lookup is by exact case, so "PDC" is refused although "pdc" is known, and the message repeats
// the extension as it was spelled.
TEST(Dispatch, UnknownExtensionsAreRefusedWithTheirName)
{
    testutil::TempDir dir;
    // Each pair is a file name and the extension the message must show. For "frame." that is
    // empty, so the message ends in a blank before its newline.
    const std::string cases[][2] = {
        {"cache.tar.gz", "tar"}, {"FRAME.PDC", "PDC"}, {"frame.pdc.GZ", "GZ"}, {"frame.", ""}, {"frame.rib", "rib"}};
    for (const auto& c : cases) {
        testutil::captureMessages();
        EXPECT_EQ(Sprinx::read(dir.file(c[0]).c_str()), nullptr) << c[0];
        EXPECT_EQ(Sprinx::readHeaders(dir.file(c[0]).c_str()), nullptr) << c[0];
        const std::string err = testutil::capturedMessages();
        const std::string line = "Sprinx: No reader defined for extension " + c[1] + "\n";
        // read and readHeaders each report once within the same capture, hence the line twice.
        EXPECT_EQ(err, line + line) << c[0];
    }
    testutil::captureMessages();
    // A bare name, because a dot in a directory name would count as the start of an extension and
    // change the message.
    EXPECT_EQ(Sprinx::read("frame.gz"), nullptr);
    EXPECT_EQ(testutil::capturedMessages(), "Sprinx: No extension detected in filename\n");

    Sprinx::ParticlesDataMutable* particles = Sprinx::create();
    // The first three can be read but not written; "PDC" fails by its case alone.
    for (const char* ext : {"mc", "pts", "xyz", "PDC"}) {
        const std::string name = dir.file(std::string("frame.") + ext);
        testutil::captureMessages();
        Sprinx::write(name.c_str(), *particles);
        EXPECT_EQ(testutil::capturedMessages(), std::string("Sprinx: No writer defined for extension ") + ext + "\n");
        // A refused write must leave no bytes under that name.
        EXPECT_EQ(testutil::readFile(name), "");
    }
    particles->release();
}

// Whole lists are compared, so a new format must be added here, and rows must come in ascending
// order: "pdb" before "pdb32".
TEST(Dispatch, TablesHoldEveryFormat)
{
    std::vector<std::string> read, written;
    for (const auto& row : Sprinx::readers()) read.push_back(row.first);
    for (const auto& row : Sprinx::writers()) written.push_back(row.first);
    EXPECT_EQ(read, (std::vector<std::string>{"bgeo", "bin", "geo", "mc", "pcd", "pda", "pdb", "pdb32", "pdb64", "pdc",
                                              "prt", "ptc", "pts", "xyz"}));
    EXPECT_EQ(written, (std::vector<std::string>{"bgeo", "bin", "geo", "pcd", "pda", "pdb", "pdb32", "pdb64", "pdc",
                                                 "prt", "ptc", "rib"}));
}

// Comparing key lists would not notice a row whose function is null, so the functions are checked
// here too.
TEST(Dispatch, TablesHoldOnlyExactLowerCaseKeys)
{
    for (const auto& row : Sprinx::readers()) {
        EXPECT_FALSE(row.first.empty());
        EXPECT_NE(row.first, "rib");
        EXPECT_TRUE(row.second != nullptr);
    }
    for (const auto& row : Sprinx::writers()) {
        EXPECT_NE(row.first, "mc");
        EXPECT_NE(row.first, "pts");
        EXPECT_NE(row.first, "xyz");
        EXPECT_TRUE(row.second != nullptr);
    }
}

} // namespace

namespace {

// Component k of particle p is p * 3 + k, so the six values run from 0 to 5. The caller must
// release the result.
Sprinx::ParticlesDataMutable* twoParticles()
{
    Sprinx::ParticlesDataMutable* particles = Sprinx::create();
    Sprinx::ParticleAttribute position = particles->addAttribute("position", Sprinx::VECTOR, 3);
    particles->addParticles(2);
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 3; ++k) particles->mutableValuesOf<float>(position, p)[k] = float(p * 3 + k);
    return particles;
}

// Looks for the two bytes that open every gzip stream. The size test comes first so that a shorter
// file is not indexed past its end.
bool isGzip(const std::string& path)
{
    const std::string bytes = testutil::readFile(path);
    return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b';
}

// Checks the last component of the second particle, 1 * 3 + 2 = 5, which comes out right only if
// the values before it were laid out as written.
void expectTwoParticles(const std::string& path)
{
    Sprinx::ParticlesDataMutable* read = Sprinx::read(path.c_str());
    ASSERT_NE(read, nullptr) << path;
    EXPECT_EQ(read->numParticles(), 2);
    Sprinx::ParticleAttribute position;
    ASSERT_TRUE(read->attributeInfo("position", position));
    EXPECT_EQ(read->valuesOf<float>(position, 1)[2], 5.0f);
    read->release();
}

// Writes the same two particles under different names and checks both the bytes on disk and the
// values read back.
TEST(Dispatch, CompressionFollowsTheNameAndReadingFollowsTheContent)
{
    testutil::TempDir dir;
    Sprinx::ParticlesDataMutable* particles = twoParticles();

    const std::string gz = dir.file("frame.0001.pdc.gz");
    Sprinx::write(gz.c_str(), *particles);
    EXPECT_TRUE(isGzip(gz));
    // gzip itself tests the whole stream with its checksum, where isGzip sees only the first two
    // bytes.
    EXPECT_EQ(testutil::run("gzip -t '" + gz + "'"), 0);
    expectTwoParticles(gz);

    const std::string plain = dir.file("frame.0001.pdc");
    Sprinx::write(plain.c_str(), *particles);
    EXPECT_FALSE(isGzip(plain));
    expectTwoParticles(plain);

    // A compressed file under a plain name is recognised by its content.
    const std::string forced = dir.file("forced.pdc");
    // The last argument asks for compression even though the name has no ".gz".
    Sprinx::write(forced.c_str(), *particles, true);
    EXPECT_TRUE(isGzip(forced));
    expectTwoParticles(forced);

    // Directory names with dots do not hide the file's own extension.
    ASSERT_EQ(testutil::run("mkdir '" + dir.file("cache.v2") + "'"), 0);
    const std::string nested = dir.file("cache.v2/frame.pdc");
    Sprinx::write(nested.c_str(), *particles);
    expectTwoParticles(nested);

    // A headers-only read must also see through the compression and give the particle count and
    // attributes.
    Sprinx::ParticlesDataMutable* headers = Sprinx::readHeaders(gz.c_str());
    ASSERT_NE(headers, nullptr);
    EXPECT_EQ(headers->numParticles(), 2);
    EXPECT_EQ(headers->numAttributes(), 1);
    headers->release();
    particles->release();
}

} // namespace
