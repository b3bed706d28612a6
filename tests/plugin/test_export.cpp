// sprinxExport: files per frame, channels, flags, ranges and its refusals, read back
// through the library.
#include "CommandTestUtil.h"

#include <maya/MTime.h>
#include <maya/MVector.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

using namespace cmdtest;

// Three particles whose positions follow the frame: particle k is at (k + frame, 10k, -k).
class ExportTest : public CommandTest
{
protected:
    // The callback is registered before the time is set, so setting frame 7 already places the
    // particles. Tests that give no range therefore export frame 7 and find particle k at (k + 7,
    // 10k, -k).
    void SetUp() override
    {
        CommandTest::SetUp();
        shape = SprinxTestHost::createParticle("particle1", 3);
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->name, "particleShape1");
        SprinxTestHost::onTimeChange([this](const MTime& t) { place(t.as(MTime::kFilm)); });
        SprinxTestHost::setTime(7.0);
    }

    // Replaces the whole position array on each time change. A test that sets positions of its own
    // must not change the time between that and the export, or they are overwritten.
    void place(double frame)
    {
        std::vector<MVector> positions;
        for (int k = 0; k < 3; ++k) positions.push_back(MVector(k + frame, 10.0 * k, -k));
        shape->particles->vectors("position") = positions;
    }

    std::string out(const std::string& name) const { return dir.file(name); }

    standin::Node* shape = nullptr;
};

// Exports frames 1 to 3 without any -atr flag, so the id and the position seen in the files are
// the channels that are written unasked.
TEST_F(ExportTest, PdcRangeWritesEveryFrameTimes250WithParticleIds)
{
    // Taken from the object before the export rather than assumed, so the test doesn't depend on
    // where the numbering of particle ids starts.
    const std::vector<int> ids = [&] {
        std::vector<int> v;
        for (double d : shape->particles->doubles("particleId")) v.push_back(static_cast<int>(d));
        return v;
    }();
    ASSERT_TRUE(runExport("-p " + dir.path() + " -f pdc -mnf 1 -mxf 3 particleShape1"));

    const std::vector<MTime>& viewed = SprinxTestHost::viewedFrames();
    ASSERT_EQ(viewed.size(), 3u);
    // The export steps the scene through the range in rising order, and the positions in the files
    // follow because each step runs the callback from SetUp.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(viewed[i].as(MTime::kFilm), i + 1.0);
    EXPECT_EQ(SprinxTestHost::time().as(MTime::kFilm), 3.0); // left at the last frame

    EXPECT_EQ(messages(Kind::Info),
              (std::vector<std::string>{"SprinxExport-> exporting: " + out("particleShape1.250.pdc"),
                                        "SprinxExport-> exporting: " + out("particleShape1.500.pdc"),
                                        "SprinxExport-> exporting: " + out("particleShape1.750.pdc")}));
    for (int frame = 1; frame <= 3; ++frame) {
        // The number in a pdc name is the frame times 250 without padding: frame 3 gives 750.
        Particles p = readBack(out("particleShape1." + std::to_string(frame * 250) + ".pdc"));
        ASSERT_TRUE(p) << frame;
        EXPECT_EQ(attributeNames(*p), (std::vector<std::string>{"particleId", "position"}));
        ASSERT_EQ(p->numParticles(), 3);
        Sprinx::ParticleAttribute id;
        ASSERT_TRUE(p->attributeInfo("particleId", id));
        for (int k = 0; k < 3; ++k) {
            // pdc keeps an id's four bytes, whatever type it reads them back as.
            int stored;
            std::memcpy(&stored, p->dataInternal(id, k), sizeof stored);
            EXPECT_EQ(stored, ids[k]);
            // Particle 2 at frame 3 is at (5, 20, -2). For k = 0 the last product is a negative
            // zero, which compares equal to the zero read back.
            EXPECT_EQ(valuesOf(*p, "position", k),
                      (std::vector<float>{static_cast<float>(k + frame), 10.0f * k, -1.0f * k}));
        }
    }
}

// Covers what differs from pdc: the plain frame number padded to four digits and an id channel
// called id instead of particleId.
TEST_F(ExportTest, OtherFormatsUseFourDigitFramesPrefixAndLowerCase)
{
    // The upper-case PDA must come out as the extension pda, and the prefix takes the place of the
    // shape's name.
    ASSERT_TRUE(runExport("-p " + dir.path() + " -f PDA -fp smoke -mnf 9 -mxf 10 particleShape1"));
    EXPECT_FALSE(exists(out("particleShape1.0009.pda")));
    for (const char* name : {"smoke.0009.pda", "smoke.0010.pda"}) {
        Particles p = readBack(out(name));
        ASSERT_TRUE(p) << name;
        EXPECT_EQ(attributeNames(*p), (std::vector<std::string>{"id", "position"}));
    }
    Particles last = readBack(out("smoke.0010.pda"));
    ASSERT_TRUE(last);
    // Particle 2 at frame 10: 2 + 10 = 12, 10 * 2 = 20 and -2.
    EXPECT_EQ(valuesOf(*last, "position", 2), (std::vector<float>{12.0f, 20.0f, -2.0f}));
    EXPECT_EQ(valuesOf(*last, "id", 1),
              (std::vector<float>{static_cast<float>(shape->particles->doubles("particleId")[1])}));

    // User text is never a format; the range above left the time at frame 10.
    ASSERT_TRUE(runExport("-p " + dir.path() + " -f pdc -fp \"a%s%n%d\" particleShape1"));
    EXPECT_TRUE(exists(out("a%s%n%d.2500.pdc")));
}

// Gives several flags that name the same data or nothing at all, and checks that the file holds
// one channel for each kind of data, in a fixed order.
TEST_F(ExportTest, ChannelsFollowTheMappingAndOrder)
{
    standin::ParticleArrays& a = *shape->particles;
    a.addVectorAttribute("rgbPP");
    a.addVectorAttribute("incandescencePP");
    a.addDoubleAttribute("radiusPP");
    a.addDoubleAttribute("opacityPP");
    a.addIntAttribute("myInt");
    a.vectors("velocity") = {MVector(1, 2, 3), MVector(4, 5, 6), MVector(7, 8, 9)};
    a.vectors("rgbPP") = {MVector(0.5, 0.25, 0.125), MVector(1, 0, 0), MVector(0, 1, 0)};
    a.vectors("incandescencePP") = {MVector(9, 8, 7), MVector(6, 5, 4), MVector(3, 2, 1)};
    a.doubles("radiusPP") = {0.5, 1.5, 2.5};
    a.doubles("opacityPP") = {0.1, 0.2, 0.3};
    a.doubles("age") = {10, 20, 30};
    // A negative value, a zero and a positive one, since integers are read back as floats here and
    // have to keep their sign.
    a.ints("myInt") = {-1, 0, 42};

    ASSERT_TRUE(runExport("-p " + dir.path() +
                          " -f pda -atr velocity -atr worldVelocity -atr rgbPP -atr position -atr worldPosition"
                          " -atr id -atr particleId -atr radiusPP -atr opacityPP -atr age -atr myInt"
                          " -atr incandescencePP -atr notThere particleShape1"));
    Particles p = readBack(out("particleShape1.0007.pda"));
    ASSERT_TRUE(p);
    // Thirteen flags give nine channels. The id and the position lead wherever they were asked
    // for, and the rest follow the order of their flags. The names worldVelocity, worldPosition
    // and particleId add no channel of their own, and notThere is dropped.
    EXPECT_EQ(attributeNames(*p), (std::vector<std::string>{"id", "position", "velocity", "rgbPP", "radiusPP",
                                                            "opacityPP", "age", "myInt", "incandescencePP"}));
    // Particle 1 at frame 7, the time set in SetUp: 1 + 7 = 8.
    EXPECT_EQ(valuesOf(*p, "position", 1), (std::vector<float>{8.0f, 10.0f, -1.0f}));
    EXPECT_EQ(valuesOf(*p, "velocity", 2), (std::vector<float>{7, 8, 9}));
    EXPECT_EQ(valuesOf(*p, "rgbPP", 0), (std::vector<float>{0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(valuesOf(*p, "incandescencePP", 1), (std::vector<float>{6, 5, 4}));
    EXPECT_EQ(valuesOf(*p, "radiusPP", 2), (std::vector<float>{2.5f}));
    EXPECT_EQ(valuesOf(*p, "opacityPP", 1), (std::vector<float>{0.2f}));
    EXPECT_EQ(valuesOf(*p, "age", 0), (std::vector<float>{10.0f}));
    EXPECT_EQ(valuesOf(*p, "myInt", 0), (std::vector<float>{-1.0f}));
    EXPECT_EQ(valuesOf(*p, "myInt", 2), (std::vector<float>{42.0f}));
    // An attribute that the object doesn't have is passed over silently, unlike an array that is
    // too short, which brings a warning.
    EXPECT_TRUE(messages(Kind::Warning).empty());
    EXPECT_TRUE(messages(Kind::Error).empty());
}

// The flip maps (x, y, z) to (x, -z, y), so (1, 2, 3) becomes (1, -3, 2). A colour is a vector
// too, but has no direction in space and must stay as it is.
TEST_F(ExportTest, FlipTurnsOnlyPositionVelocityAndAcceleration)
{
    standin::ParticleArrays& a = *shape->particles;
    a.addVectorAttribute("rgbPP");
    // These positions survive until the export because no range is given: the time doesn't change
    // and the callback doesn't place the particles again.
    shape->particles->vectors("position") = {MVector(1, 2, 3), MVector(), MVector()};
    a.vectors("velocity") = {MVector(4, 5, 6), MVector(), MVector()};
    a.vectors("acceleration") = {MVector(7, 8, 9), MVector(), MVector()};
    a.vectors("rgbPP") = {MVector(0.25, 0.5, 0.75), MVector(), MVector()};
    ASSERT_TRUE(
        runExport("-p " + dir.path() + " -f pda -flp -atr velocity -atr acceleration -atr rgbPP particleShape1"));
    Particles p = readBack(out("particleShape1.0007.pda"));
    ASSERT_TRUE(p);
    EXPECT_EQ(valuesOf(*p, "position", 0), (std::vector<float>{1, -3, 2}));
    EXPECT_EQ(valuesOf(*p, "velocity", 0), (std::vector<float>{4, -6, 5}));
    EXPECT_EQ(valuesOf(*p, "acceleration", 0), (std::vector<float>{7, -9, 8}));
    EXPECT_EQ(valuesOf(*p, "rgbPP", 0), (std::vector<float>{0.25f, 0.5f, 0.75f}));
}

// Accepted, but never written: the user is told which file is missing, the range goes no
// further than its first frame and the time stays where it was.
TEST_F(ExportTest, AcceptedFormatsWithoutWriterFailNamingTheFile)
{
    for (const std::string format : {"mc", "pts", "xyz"}) {
        SCOPED_TRACE(format);
        SprinxTestHost::clearMessages();
        // Without a range the file named in the error is that of the current frame, 7.
        EXPECT_FALSE(runExport("-p " + dir.path() + " -f " + format + " particleShape1"));
        EXPECT_EQ(messages(Kind::Error),
                  std::vector<std::string>{"SprinxExport-> could not write " + out("particleShape1.0007." + format) +
                                           ": no writer for the format " + format});

        SprinxTestHost::clearMessages();
        // Of the frames 2 to 4 just the first is announced and refused. Comparing all messages in
        // order shows that frames 3 and 4 were not tried.
        EXPECT_FALSE(runExport("-p " + dir.path() + " -f " + format + " -mnf 2 -mxf 4 particleShape1"));
        const std::string first = out("particleShape1.0002." + format);
        EXPECT_EQ(allMessages(), (std::vector<std::string>{"I: SprinxExport-> exporting: " + first,
                                                           "E: SprinxExport-> could not write " + first +
                                                               ": no writer for the format " + format}));
        // The refusal comes before the scene is moved to frame 2, so a format without a writer
        // costs no evaluation of the scene.
        EXPECT_TRUE(SprinxTestHost::viewedFrames().empty());
    }
    // Not even an empty file may be left behind by a refused format.
    EXPECT_TRUE(listDir(dir.path()).empty());
}

// Whatever keeps a frame's file from being written, the user sees an error naming it, the
// command fails and a range stops there: the frames before it stay written.
TEST_F(ExportTest, FileThatCannotBeWrittenFailsAndEndsTheRange)
{
    const std::string d = dir.path();
    // A path that exists but is no directory, and one below it, can't be turned into a directory.
    testutil::writeFile(out("blocker"), "a regular file where a directory is wanted");
    ASSERT_EQ(mkdir(out("taken").c_str(), 0755), 0);
    // A directory that already has the name of frame 2's file. Frame 1 can be written next to it,
    // so this case fails in the middle of the range.
    ASSERT_EQ(mkdir(out("taken/particleShape1.0002.pda").c_str(), 0755), 0);
    const std::string longPrefix(300, 'x'); // longer than a file name may be
    struct Case
    {
        std::string dir;
        std::string prefix;
        int failingFrame;
        std::string why;
    };
    // The first three cases fail over the directory before anything is written, the fourth over
    // what already has the file's name, and the last, with a directory that exists, in the writer
    // itself.
    const Case cases[] = {
        {out("blocker"), "particleShape1", 1, "its directory cannot be made"},
        {out("blocker/sub"), "particleShape1", 1, "its directory cannot be made"},
        {out("missing/levels"), "particleShape1", 1, "its directory cannot be made"},
        {out("taken"), "particleShape1", 2, "what is there under that name cannot be replaced"},
        {d, longPrefix, 1, "the writer failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir + " " + c.prefix.substr(0, 20));
        SprinxTestHost::clearMessages();
        // The library may print its own complaint, which is kept out of the test's output and not
        // compared. The capture has to be fetched before the next round, as googletest allows one
        // at a time.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(runExport("-p " + c.dir + " -fp " + c.prefix + " -f pda -mnf 1 -mxf 3 particleShape1"));
        testing::internal::GetCapturedStderr();
        std::vector<std::string> expected;
        // The failing frame is announced as well. For the directory "taken" that makes two info
        // lines, for frames 1 and 2, then the error, and nothing about frame 3. The fixed zeros in
        // the name suit frames of one digit.
        for (int frame = 1; frame <= c.failingFrame; ++frame)
            expected.push_back("I: SprinxExport-> exporting: " + c.dir + "/" + c.prefix + ".000" +
                               std::to_string(frame) + ".pda");
        expected.push_back("E: SprinxExport-> could not write " + c.dir + "/" + c.prefix + ".000" +
                           std::to_string(c.failingFrame) + ".pda: " + c.why);
        EXPECT_EQ(allMessages(), expected);
        // Here the scene had to be moved to the frame before its file could fail, so the time
        // stays at the failing frame, unlike with a format that has no writer.
        EXPECT_EQ(SprinxTestHost::time().as(MTime::kFilm), c.failingFrame);
    }
    EXPECT_EQ(testutil::readFile(out("blocker")), "a regular file where a directory is wanted");
    // Two levels are missing and one at most may be made, so the upper one must not be left behind
    // either.
    EXPECT_FALSE(exists(out("missing")));
    // The first name is the file written before the failure, the second the directory that was in
    // the way and is still there.
    EXPECT_EQ(listDir(out("taken")), (std::vector<std::string>{"particleShape1.0001.pda", "particleShape1.0002.pda"}));
}

TEST_F(ExportTest, ReadOnlyFileFailsAndIsKept)
{
    // Permission bits don't hold root back, so the write would succeed and the test would fail for
    // no fault of the export.
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const std::string name = out("particleShape1.0007.pda");
    testutil::writeFile(name, "kept");
    // The file loses its write permission but its directory keeps it, so removing the file and
    // making a new one would still be possible. The export must not get round the protection that
    // way.
    ASSERT_EQ(chmod(name.c_str(), 0444), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(runExport("-p " + dir.path() + " -f pda particleShape1"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages(Kind::Error), std::vector<std::string>{"SprinxExport-> could not write " + name +
                                                              ": what is there under that name cannot be replaced"});
    // The error alone would not show that the old contents survived, for instance if the file had
    // been truncated first.
    EXPECT_EQ(testutil::readFile(name), "kept");
}

// The current time is 7.6 film frames in every case: frame 7 when no range is given.
TEST_F(ExportTest, FrameRanges)
{
    struct Case
    {
        const char* flags;
        std::vector<std::string> files;
        std::vector<double> viewed;
        bool warned;
    };
    // The time 7.6 is cut to 7, not rounded to 8. The sign takes one of the four places, so -2
    // becomes -002. Equal bounds still move the scene to that frame, while reversed bounds succeed
    // without doing anything.
    const Case cases[] = {
        {"", {"0007"}, {}, false},
        {"-mnf 4 -mxf 4", {"0004"}, {4}, false},
        {"-mnf -2 -mxf -2", {"-002"}, {-2}, false},
        {"-mnf 5 -mxf 3", {}, {}, false},
        {"-mnf -1 -mxf 1", {"-001", "0000", "0001"}, {-1, 0, 1}, false},
        // One bound alone: the current frame once, not a hundred thousand rewrites of it.
        {"-mxf 5", {"0007"}, {}, true},
        {"-mnf 5", {"0007"}, {}, true},
    };
    for (const Case& c : cases) {
        // Messages and viewed frames are compared as whole lists, so each case starts from a host
        // that was reset. The shape is made again because the one from SetUp belongs to the scene
        // before the reset.
        SprinxTestHost::reset();
        shape = SprinxTestHost::createParticle("particle1", 3);
        SprinxTestHost::setTime(7.6);
        // Three cases expect the file 0007. With one directory for all, a file from an earlier
        // case could hide that a later one wrote nothing.
        testutil::TempDir here;
        ASSERT_TRUE(runExport("-p " + here.path() + " -f pda " + c.flags + " particleShape1")) << c.flags;
        std::vector<std::string> expected;
        for (const std::string& frame : c.files)
            expected.push_back("SprinxExport-> exporting: " + here.file("particleShape1." + frame + ".pda"));
        EXPECT_EQ(messages(Kind::Info), expected) << c.flags;
        for (const std::string& frame : c.files)
            EXPECT_TRUE(exists(here.file("particleShape1." + frame + ".pda"))) << c.flags << " " << frame;
        std::vector<double> viewed;
        for (const MTime& t : SprinxTestHost::viewedFrames()) viewed.push_back(t.as(MTime::kFilm));
        // Exporting the current frame moves the scene nowhere, so the list is empty for the cases
        // without a complete range.
        EXPECT_EQ(viewed, c.viewed) << c.flags;
        EXPECT_EQ(messages(Kind::Warning).size(), c.warned ? 1u : 0u) << c.flags;
    }
}

// An object without particles is no error: the command succeeds and announces both frames, but
// leaves the disk alone.
TEST_F(ExportTest, NoParticlesWritesNoFileAndMakesNoDirectory)
{
    SprinxTestHost::createParticle("empty", 0);
    const std::string sub = out("sub");
    ASSERT_TRUE(runExport("-p " + sub + " -f pdc -mnf 1 -mxf 2 emptyShape"));
    EXPECT_EQ(messages(Kind::Info),
              (std::vector<std::string>{"SprinxExport-> exporting: " + sub + "/emptyShape.250.pdc",
                                        "SprinxExport-> exporting: " + sub + "/emptyShape.500.pdc"}));
    // The directory would be needed for a file alone, so it must not be made when there is none to
    // write.
    EXPECT_FALSE(exists(sub));
}

// The first export makes one missing directory and succeeds; the second would need two and must
// fail without making either.
TEST_F(ExportTest, MakesTheLastDirectoryLevelAndExportsNParticles)
{
    SprinxTestHost::createParticle("fluid", 2, true);
    const std::string sub = out("new");
    ASSERT_TRUE(runExport("-p " + sub + " -f pdc fluidShape"));
    struct stat info;
    ASSERT_EQ(stat(sub.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The time is still 7 from SetUp, and 7 * 250 = 1750.
    Particles p = readBack(sub + "/fluidShape.1750.pdc");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->numParticles(), 2);

    // Only the last level is made.
    EXPECT_FALSE(runExport("-p " + out("a/b") + " -f pdc fluidShape"));
    // The list holds this one error, so the first export reported none.
    EXPECT_EQ(messages(Kind::Error), std::vector<std::string>{"SprinxExport-> could not write " + out("a/b") +
                                                              "/fluidShape.1750.pdc: its directory cannot be made"});
    // Checks the upper level: making it and then failing on the lower one would leave an empty
    // directory behind.
    EXPECT_FALSE(exists(out("a")));
}

// The repeated flag is not filtered out before the library sees it. The library turns down the
// second channel on the error stream, and the export goes on and succeeds with the first.
TEST_F(ExportTest, DuplicateAttributeIsAddedOnce)
{
    shape->particles->addVectorAttribute("rgbPP");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(runExport("-p " + dir.path() + " -f pda -atr rgbPP -atr rgbPP particleShape1"));
    // Comparing the whole text also shows that the id and the position, added without a flag,
    // don't collide with anything.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Sprinx: addAttribute failed because attr 'rgbPP' already exists\n");
    Particles p = readBack(out("particleShape1.0007.pda"));
    ASSERT_TRUE(p);
    EXPECT_EQ(attributeNames(*p), (std::vector<std::string>{"id", "position", "rgbPP"}));
}

// The three arrays hold 2, 1 and 0 values for three particles. Writing them would mean reading
// past their ends, so each is left out with one warning, while the velocity, which has its full
// length, is still exported.
TEST_F(ExportTest, ArrayShorterThanTheParticlesIsSkipped)
{
    standin::ParticleArrays& a = *shape->particles;
    a.addVectorAttribute("rgbPP");
    a.addDoubleAttribute("radiusPP");
    a.addIntAttribute("myInt");
    a.vectors("rgbPP").resize(2);
    a.doubles("radiusPP").resize(1);
    a.ints("myInt").clear();
    ASSERT_TRUE(
        runExport("-p " + dir.path() + " -f pda -atr rgbPP -atr radiusPP -atr myInt -atr velocity particleShape1"));
    EXPECT_EQ(messages(Kind::Warning).size(), 3u);
    Particles p = readBack(out("particleShape1.0007.pda"));
    ASSERT_TRUE(p);
    EXPECT_EQ(attributeNames(*p), (std::vector<std::string>{"id", "position", "velocity"}));
}

// Checks that a line which is refused leaves no trace: no file and no change of time, just the
// expected errors or the usage text.
TEST_F(ExportTest, Refusals)
{
    // This node exists but is no particle shape. It has to be refused with the same error as a
    // name that isn't found.
    SprinxTestHost::createNode("plain", "transform", MFn::kTransform);
    // Just the beginning of the usage text is compared, so the list of options below it can change
    // without breaking this test.
    const std::string usageStart = "\n-----------------------------------------------------------------------------\n"
                                   "\tsprinxExport [Options]  node \n";
    const std::string d = dir.path();
    struct Case
    {
        std::string line;
        std::vector<std::string> errors;
        bool usage;
    };
    // Asking for help counts as a failed command, even when the rest of the line would be a valid
    // export. Leaving out the format gives the same error as one that is not accepted.
    const Case cases[] = {
        {"-h", {}, true},
        {"-p " + d + " -f pdc -h particleShape1", {}, true},
        {"particleShape1",
         {"SprinxExport-> need the EXPORT PATH and a PARTICLESHAPE's NAME, and at least one ATTRIBUTE's NAME you want "
          "to export."},
         true},
        {"-p " + d + " -f ass particleShape1",
         {"SprinxExport-> format is one of: pda,pdb,pdc,prt,bin,bgeo,geo,ptc,mc,rib,ass"},
         false},
        {"-p " + d + " -mnf 1 particleShape1",
         {"SprinxExport-> format is one of: pda,pdb,pdc,prt,bin,bgeo,geo,ptc,mc,rib,ass"},
         false},
        {"-p " + d + " -f pdc nothing", {"SprinxExport-> can't find your PARTICLESHAPE."}, false},
        {"-p " + d + " -f pdc plain", {"SprinxExport-> can't find your PARTICLESHAPE."}, false},
        {"-p " + d + " -f pdc -bogus particleShape1", {"Invalid flag: -bogus"}, false},
    };
    for (const Case& c : cases) {
        SprinxTestHost::clearMessages();
        EXPECT_FALSE(runExport(c.line)) << c.line;
        EXPECT_EQ(messages(Kind::Error), c.errors) << c.line;
        const std::vector<std::string> info = messages(Kind::Info);
        // An ASSERT rather than an EXPECT, because the next line reads the first message and there
        // must be one.
        ASSERT_EQ(info.size(), c.usage ? 1u : 0u) << c.line;
        if (c.usage) { EXPECT_EQ(info[0].substr(0, usageStart.size()), usageStart) << c.line; }
    }
    // Checked once after the loop, so it covers all the cases together, including the one that
    // gives a frame bound.
    EXPECT_TRUE(listDir(d).empty());
    EXPECT_TRUE(SprinxTestHost::viewedFrames().empty());
}

} // namespace
