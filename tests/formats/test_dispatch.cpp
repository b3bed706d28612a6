// Choosing a reader or writer from a file name.
#include "Readers.h"
#include "Sprinx.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

struct ExtensionCase
{
    const char* name;
    bool found;
    const char* extension;
    bool gz;
};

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
        std::string extension = "unset";
        bool gz = !c.gz;
        testing::internal::CaptureStderr();
        const bool found = Sprinx::extensionIgnoringGz(c.name, extension, gz);
        const std::string err = testing::internal::GetCapturedStderr();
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

TEST(Dispatch, UnknownExtensionsAreRefusedWithTheirName)
{
    testutil::TempDir dir;
    const std::string cases[][2] = {
        {"cache.tar.gz", "tar"}, {"FRAME.PDC", "PDC"}, {"frame.pdc.GZ", "GZ"}, {"frame.", ""}, {"frame.rib", "rib"}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Sprinx::read(dir.file(c[0]).c_str()), nullptr) << c[0];
        EXPECT_EQ(Sprinx::readHeaders(dir.file(c[0]).c_str()), nullptr) << c[0];
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string line = "Sprinx: No reader defined for extension " + c[1] + "\n";
        EXPECT_EQ(err, line + line) << c[0];
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(Sprinx::read("frame.gz"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Sprinx: No extension detected in filename\n");

    Sprinx::ParticlesDataMutable* particles = Sprinx::create();
    for (const char* ext : {"mc", "pts", "xyz", "PDC"}) {
        const std::string name = dir.file(std::string("frame.") + ext);
        testing::internal::CaptureStderr();
        Sprinx::write(name.c_str(), *particles);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("Sprinx: No writer defined for extension ") + ext + "\n");
        EXPECT_EQ(testutil::readFile(name), "");
    }
    particles->release();
}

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
