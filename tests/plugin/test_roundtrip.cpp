// A particle object out through sprinxExport and back in through sprinxImport, in every
// format the command both writes and reads: the files as the library reads them, and the
// particles that the import gives a new and an existing object.
#include "CommandTestUtil.h"

#include "Readers.h"

#include <maya/MTime.h>
#include <maya/MVector.h>

#include <cstring>

namespace {

using namespace cmdtest;

// The formats sprinxExport accepts.
const char* const kExportFormats[] = {"pda", "pdb", "pdc", "prt", "bin", "bgeo", "geo",
                                      "ptc", "mc",  "rib", "pts", "xyz", "pcd"};

// How a format carries the two user attributes: the integer by value, as the four bytes of a
// float (pdc keeps an integer's bits in a float slot) or not at all; the float kept or not.
enum class IntKept
{
    // Integer 1002 is read back as 1002.0.
    ByValue,
    // Read as a float the slot gives a tiny number, so the bits themselves have to be compared.
    AsBits,
    No
};
// What one format is expected to keep; it decides which checks run on the file and on the imported
// object.
struct Carried
{
    IntKept integer;
    bool real;
};

// Names just the exceptions. A format added to the list falls through to the last line and is
// expected to keep both attributes.
Carried carriedBy(const std::string& format)
{
    if (format == "pdc") return {IntKept::AsBits, true};
    if (format == "bin") return {IntKept::No, false}; // a fixed set of channels
    if (format == "ptc") return {IntKept::No, true};  // floats only
    return {IntKept::ByValue, true};
}

// The particle count changes with the frame; every value is exact in a float and in six digits.
unsigned int countAt(int frame) { return frame == 1 ? 2u : frame == 2 ? 5u : 3u; }
// Depends on frame and particle alike, so a mixed-up frame or order shows: frame 2, particle 3
// gives (5, 1.5, -2).
MVector positionAt(int frame, int k) { return MVector(k + frame, 0.5 * k, -frame); }
MVector velocityAt(int frame, int k) { return MVector(frame, -k, 0.25); }
// The thousands give the frame and the rest the particle, so 2003 is particle 3 of frame 2.
int integerAt(int frame, int k) { return 1000 * frame + k; }
double realAt(int frame, int k) { return 0.125 * k + frame; }

// Gives the number Maya receives when an integer's four bytes are taken for a float: 1000 becomes
// about 1.4e-42. Widening to double is exact, so the results can be compared with ==.
double intAsFloatBits(int value)
{
    float f;
    std::memcpy(&f, &value, sizeof f);
    return f;
}

// Holds a source object whose particles are rebuilt whenever the host's time changes, so an export
// that steps through frames meets different data on each.
class RoundTripTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        source = SprinxTestHost::createParticle("source", 1);
        source->particles->addIntAttribute("myInt");
        source->particles->addDoubleAttribute("myFloat");
        // The time is read in film frames, 24 to the second, and the cast drops any fraction.
        SprinxTestHost::onTimeChange([this](const MTime& t) { place(static_cast<int>(t.as(MTime::kFilm))); });
    }

    void place(int frame)
    {
        standin::ParticleArrays& a = *source->particles;
        // Emptied first so that particles do not carry over between frames: frame 2 has five,
        // frame 3 has three.
        a.resize(0);
        a.resize(countAt(frame));
        for (unsigned int k = 0; k < a.count(); ++k) {
            // The index has to be signed, because velocityAt negates it and an unsigned value
            // would wrap.
            const int i = static_cast<int>(k);
            a.vectors("position")[k] = positionAt(frame, i);
            a.vectors("velocity")[k] = velocityAt(frame, i);
            a.ints("myInt")[k] = integerAt(frame, i);
            a.doubles("myFloat")[k] = realAt(frame, i);
        }
    }

    standin::Node* source = nullptr;
};

TEST_F(RoundTripTest, EveryWritableAndReadableFormatThroughBothCommands)
{
    std::vector<std::string> formats;
    // Keeps a format if the library can both write and read it. The count asserted below makes a
    // lost reader or writer fail the test instead of quietly shortening the loop.
    for (const char* format : kExportFormats)
        if (Sprinx::writers().count(format) && Sprinx::readers().count(format)) formats.push_back(format);
    ASSERT_EQ(formats.size(), 9u);

    for (const std::string& format : formats) {
        SCOPED_TRACE(format);
        const Carried carried = carriedBy(format);
        testutil::TempDir here;
        testing::internal::CaptureStdout(); // the bin writer lists what it writes
        testing::internal::CaptureStderr();
        // Position is not among the requested attributes, yet the files are expected to hold it.
        const MStatus exported = runExport("-p " + here.path() + " -f " + format +
                                           " -fp rt -mnf 1 -mxf 3 -atr velocity -atr myInt"
                                           " -atr myFloat sourceShape");
        // Both captures end before the first ASSERT, which may leave the function; a capture still
        // open would break the next one.
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(exported);
        EXPECT_TRUE(messages(Kind::Error).empty());

        for (int frame = 1; frame <= 3; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            // pdc files are numbered in steps of 250 per frame, the others with four digits: frame
            // 3 is rt.750.pdc but rt.0003.bgeo.
            const std::string path = here.file(
                "rt." + (format == "pdc" ? std::to_string(250 * frame) : "000" + std::to_string(frame)) + "." + format);
            const int n = static_cast<int>(countAt(frame));

            // The file, as the library reads it.
            Particles file = readBack(path);
            ASSERT_TRUE(file);
            ASSERT_EQ(file->numParticles(), n);
            Sprinx::ParticleAttribute integer, real;
            const bool hasInteger = file->attributeInfo("myInt", integer);
            const bool hasReal = file->attributeInfo("myFloat", real);
            // Absence is checked as strictly as presence, so a format that begins to carry the
            // integer needs a change in carriedBy.
            EXPECT_EQ(hasInteger, carried.integer != IntKept::No);
            EXPECT_EQ(hasReal, carried.real);
            std::vector<MVector> positions, velocities;
            std::vector<double> integers, reals;
            for (int k = 0; k < n; ++k) {
                positions.push_back(positionAt(frame, k));
                velocities.push_back(velocityAt(frame, k));
                // Holds the value expected in Maya after the import, which for pdc is the
                // reinterpreted float and not the integer.
                integers.push_back(carried.integer == IntKept::AsBits ? intAsFloatBits(integerAt(frame, k))
                                                                      : integerAt(frame, k));
                reals.push_back(realAt(frame, k));
                const std::vector<float> p = valuesOf(*file, "position", k);
                // The comparison can be exact because the test values fit a float, and at() throws
                // on a short attribute instead of reading past its end.
                EXPECT_EQ(MVector(p.at(0), p.at(1), p.at(2)), positions.back()) << k;
                const std::vector<float> v = valuesOf(*file, "velocity", k);
                EXPECT_EQ(MVector(v.at(0), v.at(1), v.at(2)), velocities.back()) << k;
                if (hasInteger && carried.integer == IntKept::ByValue) {
                    EXPECT_EQ(valuesOf(*file, "myInt", k), std::vector<float>{static_cast<float>(integers.back())});
                }
                if (hasInteger && carried.integer == IntKept::AsBits) {
                    int bits;
                    // Copies the raw slot, so no float conversion comes between the file and the
                    // integer.
                    std::memcpy(&bits, file->dataInternal(integer, k), sizeof bits);
                    EXPECT_EQ(bits, integerAt(frame, k)) << k;
                }
                if (hasReal) {
                    EXPECT_EQ(valuesOf(*file, "myFloat", k), std::vector<float>{static_cast<float>(reals.back())});
                }
            }

            // Back into Maya: a new object, then an existing one with the attributes and a
            // particle count of its own.
            for (bool existing : {false, true}) {
                SCOPED_TRACE(existing ? "into an existing object" : "into a new object");
                // The checks below must see this import alone, without what the export or the
                // previous pass left.
                SprinxTestHost::clearMessages();
                SprinxTestHost::clearMelLog();
                if (existing) {
                    // Four matches none of the frame counts 2, 5 and 3, so the import has to grow
                    // or shrink the object each time.
                    standin::Node* target = SprinxTestHost::createParticle("target", 4);
                    // No expected value is -1, so an element the import missed would show.
                    target->particles->addDoubleAttribute("myIntPP", -1.0);
                    target->particles->addDoubleAttribute("myFloatPP", -1.0);
                }
                // The existing object uses other names than the file, which tests the mapping as
                // well as the values.
                const std::string names =
                    existing ? "-atr myInt myIntPP -atr myFloat myFloatPP " : "-atr myInt myInt -atr myFloat myFloat ";
                testing::internal::CaptureStderr();
                const MStatus imported = runImport((existing ? "-p targetShape " : "") + names + path);
                testing::internal::GetCapturedStderr();
                ASSERT_TRUE(imported);
                EXPECT_TRUE(messages(Kind::Error).empty());
                // Both attributes are requested even from a format that lacks them, such as bin,
                // and that must not raise a warning.
                EXPECT_TRUE(messages(Kind::Warning).empty());

                const std::string object = existing ? "targetShape" : "sprinxImportShape";
                standin::ParticleArrays& a = *SprinxTestHost::particles(object);
                EXPECT_EQ(a.count(), countAt(frame));
                EXPECT_EQ(a.vectors("position"), positions);
                EXPECT_EQ(a.vectors("velocity"), velocities);
                const std::string intName = existing ? "myIntPP" : "myInt";
                const std::string realName = existing ? "myFloatPP" : "myFloat";
                if (hasInteger) { EXPECT_EQ(a.doubles(intName), integers); }
                if (hasReal) { EXPECT_EQ(a.doubles(realName), reals); }
                // A new object costs one particle command plus one statement for each attribute
                // found in the file. The existing object already has its attributes, so the list
                // stays empty and no MEL may run.
                std::vector<std::string> mel;
                if (!existing) {
                    mel.push_back("particle -n sprinxImport -p 0 0 0");
                    if (hasInteger) mel.push_back("spxEmAddPPAttr myInt doubleArray sprinxImportShape;");
                    if (hasReal) mel.push_back("spxEmAddPPAttr myFloat doubleArray sprinxImportShape;");
                }
                EXPECT_EQ(SprinxTestHost::melCommands(), mel);
                // Frees the name, since the next frame creates an object under the same one.
                EXPECT_TRUE(SprinxTestHost::deleteNode(existing ? "target" : "sprinxImport"));
            }
        }
    }
}

} // namespace
