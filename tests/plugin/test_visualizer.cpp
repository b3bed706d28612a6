// sprinxVisualizer: its attributes, loading a frame's file on pull, reusing it, the missing
// and unreadable files, and the colour, alpha, radius and name steps.
#include "VisualizerTestUtil.h"

#include "Readers.h"
#include "sprinx4MayaShared.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace viztest;

// Four attributes: position (k, 2k, -k), a colour, an rgba and a one-component "size".
std::vector<Column> fourColumns(float scale = 1.0f)
{
    // The scale applies to the position alone: with 10, particle 2 sits at (20, 40, -20). The
    // order of the columns fixes the indices the tests pass to colorFrom, opacityFrom and
    // radiusFrom: position 0, rgbPP 1, rgba 2, size 3.
    return {
        positions([scale](int k, int c) {
            return scale * (c == 0 ? k : c == 1 ? 2.0f * k : -k);
        }),
        {"rgbPP", Sprinx::VECTOR, 3, [](int k, int c) { return 0.1f * (c + 1) + 0.01f * k; }},
        {"rgba", Sprinx::FLOAT, 4, [](int k, int c) { return c == 3 ? 0.2f + 0.1f * k : 0.5f; }},
        {"size", Sprinx::FLOAT, 1, [](int, int) { return 2.0f; }},
    };
}

// Expected luminance of a three-component value. The sum is formed in double and narrowed once at
// the end.
float lum(float a, float b, float c) { return static_cast<float>(0.2126 * a + 0.7152 * b + 0.0722 * c); }

TEST_F(VisualizerTest, AttributesAndWhatTheyAffect)
{
    struct Row
    {
        const char* name;
        const char* shortName;
        bool keyable;
        double def;
    };
    // Attributes are looked up by short name and the long name is checked afterwards, so a row
    // fails if either one changes.
    const Row rows[] = {
        {"updateCache", "upc", false, 0},   {"iconSize", "isz", false, 0.25},     {"flipYZ", "fyz", true, 0},
        {"drawSkip", "dsk", true, 0},       {"cacheOffset", "coff", true, 0},     {"staticCache", "statC", true, 0},
        {"cacheActive", "cAct", true, 1},   {"cacheFormat", "cachFmt", false, 4}, {"colorFrom", "cfrm", true, -1},
        {"opacityFrom", "ofrm", true, -1},  {"radiusFrom", "rfrm", true, -1},     {"pointSize", "ptsz", true, 2},
        {"defaultAlpha", "dalf", true, 1},  {"invertAlpha", "ialph", true, 0},    {"defaultRadius", "drad", true, 1},
        {"drawStyle", "drwStyl", false, 0}, {"forceReload", "frel", false, 0},    {"time", "tm", true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const standin::Attribute* a = standin::findAttribute(node, row.shortName);
        // The lines below dereference the pointer, so a missing attribute has to end the test
        // here.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->name, row.name);
        EXPECT_EQ(a->keyable, row.keyable);
        EXPECT_DOUBLE_EQ(a->def.n[0], row.def);
    }
    const standin::Attribute* dpc = standin::findAttribute(node, "dpc");
    ASSERT_NE(dpc, nullptr);
    EXPECT_EQ(dpc->name, "defaultPointColor");
    EXPECT_TRUE(dpc->usedAsColor);
    EXPECT_EQ(dpc->def.n[0], 1.0);
    EXPECT_EQ(dpc->def.n[1], 0.0);
    for (const char* s : {"cachD", "cachP"}) EXPECT_TRUE(standin::findAttribute(node, s)->keyable) << s;
    EXPECT_TRUE(standin::findAttribute(node, "upc")->hidden);
    EXPECT_TRUE(standin::findAttribute(node, "rcp")->hidden);
    const standin::Attribute* names = standin::findAttribute(node, "spxCAts");
    EXPECT_TRUE(names->array && names->usesBuilder);
    const standin::Attribute* skip = standin::findAttribute(node, "dsk");
    EXPECT_TRUE(skip->hasMin && skip->hasMax);
    EXPECT_EQ(skip->max, 1000);

    const standin::Attribute* format = standin::findAttribute(node, "cachFmt");
    // The values run from 0 to 11, the same range that EveryWritableFormatOfTheList hands to
    // setExt. Tests that load pdc files pass 4, and those that load bgeo files pass 0.
    ASSERT_EQ(format->fields.size(), 12u);
    EXPECT_EQ(format->fields.front(), std::make_pair(std::string("BGEO"), short(0)));
    EXPECT_EQ(format->fields.back(), std::make_pair(std::string("PCD"), short(11)));
    EXPECT_TRUE(format->channelBox);
    const standin::Attribute* style = standin::findAttribute(node, "drwStyl");
    ASSERT_EQ(style->fields.size(), 4u);
    EXPECT_EQ(style->fields[3], std::make_pair(std::string("boundingBox"), short(3)));

    // A file that does not exist: the evaluation succeeds and leaves the output clean.
    useCache("none.0001.pdc", 4);
    // With the cache active, compute declines this plug with kUnknownParameter and does its work
    // for updateCache. With cacheActive at 0 the same request returns success, as
    // InactiveOrUnsetCachesReadNothing shows.
    EXPECT_EQ(compute("renderCachePath"), MS::kUnknownParameter);
    EXPECT_TRUE(compute());
    // The plug has to be clean first, or the dirty checks below could not tell which input reaches
    // it.
    SprinxTestHost::evaluate("sprinxVisualizer1.updateCache");
    EXPECT_FALSE(SprinxTestHost::isDirty("sprinxVisualizer1.updateCache"));
    set("drawSkip", 3);
    set("cacheActive", 0);
    // Neither drawSkip nor cacheActive dirties updateCache, so changing them does not by itself
    // cause a new evaluation.
    EXPECT_FALSE(SprinxTestHost::isDirty("sprinxVisualizer1.updateCache"));
    set("time", 3);
    EXPECT_TRUE(SprinxTestHost::isDirty("sprinxVisualizer1.updateCache"));
    EXPECT_TRUE(SprinxTestHost::isDirty("sprinxVisualizer1.renderCachePath"));
}

TEST_F(VisualizerTest, LoadsTheFramesFileOnceAndFollowsTheTime)
{
    // For pdc the number in the name is the frame times 250: frame 1 reads p.250.pdc and frame 2
    // reads p.500.pdc. The sample name p.0001.pdc supplies the pattern and need not exist on disk.
    writeCache(dir.file("p.250.pdc"), 1000, fourColumns());
    writeCache(dir.file("p.500.pdc"), 3, fourColumns(10.0f));
    useCache("p.0001.pdc", 4);
    set("time", 1);

    // The first draw pulls updateCache.
    SprinxTestHost::drawShape("sprinxVisualizer1");
    const std::string path1 = dir.path() + "/p.250.pdc";
    // Comparing the whole list, not searching it, also proves that drawing loaded the file a
    // single time.
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning), std::vector<std::string>{"SprinxVisualizer->Loading: " + path1});
    EXPECT_EQ(SprinxTestHost::messages(Kind::Info),
              std::vector<std::string>{"SprinxVisualizer-> LOADED: 1000 particles"});
    EXPECT_FALSE(SprinxTestHost::isDirty("sprinxVisualizer1.updateCache"));
    // For a moving sequence the published path carries a placeholder where the frame number goes,
    // so it stays the same as time advances.
    EXPECT_EQ(SprinxTestHost::getString("sprinxVisualizer1.renderCachePath"), dir.path() + "/p.<frame>.pdc");

    // This reference is used again after later updates, so the shape must refill one record in
    // place and not replace it.
    sprinxVizReaderCache& cache = update();
    ASSERT_NE(cache.particles, nullptr);
    EXPECT_EQ(cache.particles->numParticles(), 1000);
    EXPECT_EQ(cache.positionAttr.name, "position");
    EXPECT_EQ(cache.radii.length(), 1000u);
    // Particles 0 to 999 at (k, 2k, -k) span x from 0 to 999, y from 0 to 1998 and z from -999 to
    // 0.
    MBoundingBox box = shape->boundingBox();
    EXPECT_EQ(box.min().x, 0.0);
    EXPECT_EQ(box.max().x, 999.0);
    EXPECT_EQ(box.max().y, 1998.0);
    EXPECT_EQ(box.min().z, -999.0);
    EXPECT_TRUE(shape->isBounded());
    const std::vector<std::string> names = {"position", "rgbPP", "rgba", "size"};
    // The names are published in file order, so the element index is the number that colorFrom and
    // its siblings take.
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(SprinxTestHost::getString("sprinxVisualizer1.spxCAts[" + std::to_string(i) + "]"), names[i]);

    // The same frame again: nothing read; another input only reruns what it feeds.
    SprinxTestHost::clearMessages();
    set("pointSize", 4);
    update();
    EXPECT_TRUE(SprinxTestHost::messages().empty());

    set("time", 2);
    update();
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning),
              std::vector<std::string>{"SprinxVisualizer->Loading: " + dir.path() + "/p.500.pdc"});
    ASSERT_NE(cache.particles, nullptr);
    EXPECT_EQ(cache.particles->numParticles(), 3);
    // Three particles at scale 10: the last has k = 2, so x = 20.
    EXPECT_EQ(shape->boundingBox().max().x, 20.0);

    // A frame without a file: no message, nothing held, an empty box.
    SprinxTestHost::clearMessages();
    set("time", 3);
    // A missing file counts as success here. The particles of the previous frame must still be
    // dropped, or the view would go on showing frame 2.
    EXPECT_TRUE(SprinxTestHost::evaluate("sprinxVisualizer1.updateCache"));
    EXPECT_TRUE(SprinxTestHost::messages().empty());
    EXPECT_EQ(cache.particles, nullptr);
    box = shape->boundingBox();
    EXPECT_EQ(box.min().x, 0.0);
    EXPECT_EQ(box.max().x, 0.0);
    EXPECT_EQ(box.width() + box.height() + box.depth(), 0.0);

    // Back to the frame that has one: read again.
    set("time", 2);
    update();
    // Frame 3 released what frame 2 had loaded, so coming back costs one more read.
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning).size(), 1u);
    ASSERT_NE(cache.particles, nullptr);
    EXPECT_EQ(shape->boundingBox().max().x, 20.0);
}

// Every format of the cacheFormat list that the library writes, read back through the shape.
TEST_F(VisualizerTest, EveryWritableFormatOfTheList)
{
    // Collects the formats that made the whole round trip, so that skipping too many of them fails
    // the test at the end.
    std::vector<std::string> shown;
    for (short format = 0; format < 12; ++format) {
        const std::string ext = sprinx4Maya::setExt(format).asChar();
        // The list also holds formats that the library has no writer for, and no sample can be
        // made for those.
        if (!Sprinx::writers().count(ext)) continue;
        SCOPED_TRACE(ext);
        const std::string sample = "f.0001." + ext;
        // The library may print while writing or reading. Both captures are ended before the
        // continue further down, because gtest allows one capture per stream at a time and the
        // next round starts new ones.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        // Frame 1 is number 250 for pdc and the four-digit 0001 for the other formats, so the file
        // name has to differ.
        writeCache(dir.file(ext == "pdc" ? "f.250.pdc" : sample), 3, fourColumns());
        useCache(sample, format);
        set("time", 1);
        sprinxVizReaderCache& cache = update();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        if (!cache.particles) continue; // a reader still missing from the library
        shown.push_back(ext);
        EXPECT_EQ(cache.particles->numParticles(), 3);
        const MBoundingBox box = shape->boundingBox();
        // The last of the three particles has k = 2 and lies at (2, 4, -2).
        EXPECT_FLOAT_EQ(static_cast<float>(box.max().x), 2.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(box.max().y), 4.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(box.min().z), -2.0f);
    }
    EXPECT_GE(shown.size(), 3u);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "pdc"), shown.end());
}

TEST_F(VisualizerTest, OffsetAndStaticCachePickTheFile)
{
    EXPECT_TRUE(standin::Access::renderable(*shape));
    // The two files hold different particle counts, so the count alone tells which one was loaded.
    writeCache(dir.file("p.250.pdc"), 1, fourColumns());
    writeCache(dir.file("p.1.pdc"), 2, fourColumns());
    useCache("p.0001.pdc", 4);
    set("time", 0);
    set("cacheOffset", 1);
    // Time 0 plus offset 1 is frame 1, which is number 250 and the file with one particle.
    sprinxVizReaderCache& cache = update();
    ASSERT_NE(cache.particles, nullptr);
    EXPECT_EQ(cache.particles->numParticles(), 1);

    // A static sequence stays on the sample's own number, whatever the time.
    set("staticCache", 1);
    set("time", 7);
    // The sample's 0001 is taken as the plain number 1, without the factor of 250 and without
    // padding, so p.1.pdc with its two particles is read.
    update();
    ASSERT_NE(cache.particles, nullptr);
    EXPECT_EQ(cache.particles->numParticles(), 2);
    // The published path keeps the sample's own digits, although the file read is p.1.pdc.
    EXPECT_EQ(SprinxTestHost::getString("sprinxVisualizer1.renderCachePath"), dir.path() + "/p.0001.pdc");
}

TEST_F(VisualizerTest, InactiveOrUnsetCachesReadNothing)
{
    // A loadable file for frame 0 is in place, so an empty result can only come from the settings.
    writeCache(dir.file("p.0.pdc"), 2, fourColumns());
    set("cacheActive", 0);
    useCache("p.0001.pdc", 4);
    EXPECT_TRUE(compute());
    EXPECT_TRUE(compute("renderCachePath"));
    // The inactive path returns success without marking the plug clean.
    EXPECT_TRUE(SprinxTestHost::isDirty("sprinxVisualizer1.updateCache"));
    EXPECT_EQ(update().particles, nullptr);

    set("cacheActive", 1);
    SprinxTestHost::setAttr("sprinxVisualizer1.cachePrefix", std::string());
    // An active cache whose prefix has been cleared is a failure, unlike an inactive one. The plug
    // stays dirty, and no message is issued.
    EXPECT_FALSE(compute());
    EXPECT_EQ(SprinxTestHost::evaluate("sprinxVisualizer1.updateCache"), MS::kFailure);
    EXPECT_TRUE(SprinxTestHost::isDirty("sprinxVisualizer1.updateCache"));
    EXPECT_EQ(update().particles, nullptr);
    EXPECT_TRUE(SprinxTestHost::messages().empty());
}

// A table of file attributes chosen by colorFrom, opacityFrom and radiusFrom.
TEST_F(VisualizerTest, ColourAlphaAndRadiusFromChosenAttributes)
{
    const int n = 3;
    // Attribute indices used below: position 0, vec 1, grey3 2, four 3, one 4. In grey3 the second
    // and third components are 9, so reading them by mistake would stand out.
    writeCache(dir.file("c.0000.bgeo"), n,
               {
                   positions([](int k, int c) { return static_cast<float>(k + c); }),
                   {"vec", Sprinx::VECTOR, 3, [](int k, int c) { return 0.25f * c + 0.125f * k; }},
                   {"grey3", Sprinx::FLOAT, 3, [](int k, int c) { return c == 0 ? 0.5f + 0.1f * k : 9.0f; }},
                   {"four", Sprinx::FLOAT, 4, [](int k, int c) { return c == 3 ? 0.1f * k : 0.2f * c + 0.1f; }},
                   {"one", Sprinx::FLOAT, 1, [](int, int) { return 2.0f; }},
               });
    useCache("c.0000.bgeo", 0);
    sprinxVizReaderCache& cache = update();
    ASSERT_NE(cache.particles, nullptr);
    // The cases select attributes by index, so they mean something only if all five columns were
    // read back.
    ASSERT_EQ(cache.particles->numAttributes(), 5);

    // Defaults: red, alpha 1, radius 1.
    for (int i = 0; i < n; ++i) {
        // rgbColors holds three floats per particle, rgbaColors four and radii one, which is where
        // the factors in the indices come from.
        EXPECT_EQ(cache.rgbColors[3 * i + 0], 1.0f);
        EXPECT_EQ(cache.rgbColors[3 * i + 1], 0.0f);
        EXPECT_EQ(cache.rgbaColors[4 * i + 3], 1.0f);
        EXPECT_EQ(cache.radii[i], 1.0f);
    }

    // An index of -1 selects the default. The functions give the expected value for particle k.
    struct Case
    {
        const char* what;
        int colorFrom, opacityFrom, radiusFrom;
        float defaultAlpha, defaultRadius;
        bool invert;
        std::function<std::vector<float>(int k)> rgb;
        std::function<float(int k)> alpha, radius;
    };
    const Case cases[] = {
        {"vector colour", 1, -1, -1, 1.0f, 1.0f, false,
         [](int k) {
             return std::vector<float>{0.125f * k, 0.25f + 0.125f * k, 0.5f + 0.125f * k};
         },
         [](int) { return 1.0f; }, [](int) { return 1.0f; }},
        {"float of three is grey", 2, -1, -1, 1.0f, 1.0f, false,
         [](int k) {
             float g = 0.5f + 0.1f * k;
             return std::vector<float>{g, g, g};
         },
         [](int) { return 1.0f; }, [](int) { return 1.0f; }},
        {"four components: colour from three, alpha from the fourth", 3, 3, -1, 1.0f, 1.0f, false,
         [](int) {
             return std::vector<float>{0.1f, 0.3f, 0.5f};
         },
         [](int k) { return 0.1f * k; }, [](int) { return 1.0f; }},
        {"inverted fourth", 3, 3, -1, 1.0f, 1.0f, true,
         [](int) {
             return std::vector<float>{0.1f, 0.3f, 0.5f};
         },
         [](int k) { return 1.0f - 0.1f * k; }, [](int) { return 1.0f; }},
        {"inverted default alpha", -1, -1, -1, 0.25f, 1.0f, true,
         [](int) {
             return std::vector<float>{1, 0, 0};
         },
         [](int) { return 0.75f; }, [](int) { return 1.0f; }},
        {"alpha and radius from the luminance of three", -1, 1, 1, 1.0f, 2.0f, false,
         [](int) {
             return std::vector<float>{1, 0, 0};
         },
         [](int k) { return lum(0.125f * k, 0.25f + 0.125f * k, 0.5f + 0.125f * k); },
         [](int k) { return lum(0.125f * k, 0.25f + 0.125f * k, 0.5f + 0.125f * k) * 2.0f; }},
        {"one component radius times the default", -1, 4, 4, 1.0f, 0.5f, false,
         [](int) {
             return std::vector<float>{1, 0, 0};
         },
         [](int) { return 2.0f; }, [](int) { return 1.0f; }},
    };
    // The cases run on one node without a reset, so each must also undo what the one before it
    // left behind, such as the invert flag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set("colorFrom", c.colorFrom);
        set("opacityFrom", c.opacityFrom);
        set("radiusFrom", c.radiusFrom);
        set("defaultAlpha", c.defaultAlpha);
        set("defaultRadius", c.defaultRadius);
        set("invertAlpha", c.invert);
        update();
        for (int k = 0; k < n; ++k) {
            const std::vector<float> rgb = c.rgb(k);
            for (int j = 0; j < 3; ++j) {
                EXPECT_FLOAT_EQ(cache.rgbColors[3 * k + j], rgb[j]) << k << " " << j;
                // The first three components of rgbaColors repeat rgbColors exactly, whichever
                // attribute the colour came from.
                EXPECT_EQ(cache.rgbaColors[4 * k + j], cache.rgbColors[3 * k + j]);
            }
            // Inversion applies to the default as well: 0.25 becomes 0.75. Values above 1 are
            // kept, so the attribute holding 2 gives alpha 2.
            EXPECT_FLOAT_EQ(cache.rgbaColors[4 * k + 3], c.alpha(k)) << k;
            // A radius attribute is multiplied by defaultRadius: 2 * 0.5 = 1. For vec at particle
            // 0 the luminance is 0.7152 * 0.25 + 0.0722 * 0.5 = 0.2149, and the default of 2 makes
            // it 0.4298.
            EXPECT_FLOAT_EQ(cache.radii[k], c.radius(k)) << k;
        }
    }

    // Only colorFrom changes: alpha and radii keep what they had.
    set("opacityFrom", 3);
    set("radiusFrom", 4);
    set("defaultRadius", 0.5f);
    set("invertAlpha", 0);
    // The pending changes are worked off first. Otherwise they would rebuild alpha and radii in
    // the next update and wipe out the marks.
    update();
    // 42 and 43 are marks that no attribute here yields; if they survive, those arrays were not
    // rebuilt.
    cache.rgbaColors[4 * 2 + 3] = 42.0f;
    cache.radii[2] = 43.0f;
    set("colorFrom", 1);
    update();
    // Blue of vec for particle 2 is 0.25 * 2 + 0.125 * 2 = 0.75, so the colour step did run, while
    // the alpha beside it in rgbaColors stayed.
    EXPECT_FLOAT_EQ(cache.rgbColors[3 * 2 + 2], 0.75f);
    EXPECT_EQ(cache.rgbaColors[4 * 2 + 3], 42.0f);
    EXPECT_EQ(cache.radii[2], 43.0f);

    // A default colour that is not a number always counts as changed.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    set("colorFrom", -1);
    SprinxTestHost::setAttr("sprinxVisualizer1.defaultPointColor", nan, 0.0, 1.0);
    update();
    EXPECT_TRUE(std::isnan(cache.rgbColors[0]));
    // NaN differs even from itself, so comparing the stored default with the new one reports a
    // change each time. The mark is therefore overwritten although pointSize has no part in the
    // colour.
    cache.rgbColors[0] = 5.0f;
    set("pointSize", 3);
    update();
    EXPECT_TRUE(std::isnan(cache.rgbColors[0]));
}

TEST_F(VisualizerTest, AnIndexPastTheAttributesResetsAllThree)
{
    writeCache(dir.file("p.0.pdc"), 2, fourColumns());
    useCache("p.0001.pdc", 4);
    // Before the first load no names are published: the index is handed back as -1, while
    // this evaluation's colours still come from it.
    set("colorFrom", 1);
    sprinxVizReaderCache& cache = update();
    ASSERT_NE(cache.particles, nullptr);
    EXPECT_EQ(get("colorFrom"), -1);
    // 0.1 is the red of rgbPP for particle 0: 0.1 * (0 + 1) + 0.01 * 0. The default colour would
    // give 1.
    EXPECT_FLOAT_EQ(cache.rgbColors[0], 0.1f);
    set("opacityFrom", 2);
    set("radiusFrom", 3);
    set("defaultAlpha", 0.5);
    update();
    // The size attribute holds 2, so a radius other than 1 shows that index 3 was accepted and
    // that the reset below has something to undo.
    EXPECT_NE(cache.radii[0], 1.0f);

    set("colorFrom", 5);
    // Four attributes make 3 the highest valid index. One bad index sends the other two back to -1
    // as well, although 2 and 3 were valid.
    update();
    EXPECT_EQ(get("colorFrom"), -1);
    EXPECT_EQ(get("opacityFrom"), -1);
    EXPECT_EQ(get("radiusFrom"), -1);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(cache.rgbColors[3 * k], 1.0f);
        // Alpha falls back to defaultAlpha, which is 0.5 here, and not to 1.
        EXPECT_EQ(cache.rgbaColors[4 * k + 3], 0.5f);
        EXPECT_EQ(cache.radii[k], 1.0f);
    }
}

TEST_F(VisualizerTest, NamesFollowTheFileAndFlipYZRebuildsWithoutReading)
{
    std::vector<Column> six = fourColumns();
    six.push_back({"extra1", Sprinx::FLOAT, 1, [](int, int) { return 1.0f; }});
    six.push_back({"extra2", Sprinx::FLOAT, 1, [](int, int) { return 1.0f; }});
    writeCache(dir.file("n.0001.bgeo"), 2, six);
    std::vector<Column> four = fourColumns();
    // Swapping entries 1 and 3 gives position, size, rgba, rgbPP, so stale names would be noticed
    // even where both files have an element.
    std::swap(four[1], four[3]);
    writeCache(dir.file("n.0002.bgeo"), 2, four);
    useCache("n.0001.bgeo", 0);
    set("time", 1);
    update();
    EXPECT_EQ(SprinxTestHost::plug("sprinxVisualizer1.spxCAts").numElements(), 6u);

    set("time", 2);
    update();
    // The array must shrink from six to four, or names from the earlier file would still be
    // offered.
    EXPECT_EQ(SprinxTestHost::plug("sprinxVisualizer1.spxCAts").numElements(), 4u);
    const std::vector<std::string> expected = {"position", "size", "rgba", "rgbPP"};
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(SprinxTestHost::getString("sprinxVisualizer1.spxCAts[" + std::to_string(i) + "]"), expected[i]);

    // flipYZ: the arrays and names again from the file held; nothing read, nothing turned.
    sprinxVizReaderCache& cache = update();
    // A mark in the array: it turns back to 1 only if the radii are built again.
    cache.radii[0] = 7.0f;
    SprinxTestHost::clearMessages();
    set("flipYZ", 1);
    update();
    EXPECT_TRUE(SprinxTestHost::messages().empty());
    EXPECT_EQ(cache.radii[0], 1.0f);
    // Particle 1 lies at (1, 2, -1), so these limits show that y and z were not exchanged.
    EXPECT_EQ(shape->boundingBox().max().y, 2.0);
    EXPECT_EQ(shape->boundingBox().min().z, -1.0);
}

TEST_F(VisualizerTest, ForceReloadReadsTheSameFileAgainOnce)
{
    writeCache(dir.file("p.0.pdc"), 2, fourColumns());
    useCache("p.0001.pdc", 4);
    update();
    SprinxTestHost::clearMessages();
    // Path and frame stay the same, so forceReload is what asks for another read. Five particles
    // in place of two show that the new content arrived.
    writeCache(dir.file("p.0.pdc"), 5, fourColumns());
    set("forceReload", 1);
    sprinxVizReaderCache& cache = update();
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning).size(), 1u);
    ASSERT_NE(cache.particles, nullptr);
    EXPECT_EQ(cache.particles->numParticles(), 5);
    // The evaluation sets the flag back to 0 itself. If it stayed on, the pointSize change below
    // would read the file again.
    EXPECT_EQ(get("forceReload"), 0);
    set("pointSize", 5);
    update();
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning).size(), 1u);
}

TEST_F(VisualizerTest, FilesThatCannotBeShown)
{
    // At 250 per frame these files belong to frames 1 to 5: a good one, two without a usable
    // position, one without particles and one that is not a pdc file.
    writeCache(dir.file("p.250.pdc"), 4, fourColumns());
    // No position.
    writeCache(dir.file("p.500.pdc"), 3, {{"P", Sprinx::VECTOR, 3, [](int, int) { return 1.0f; }}});
    // A position too short to read three floats from.
    writeCache(dir.file("p.750.pdc"), 3, {{"position", Sprinx::FLOAT, 1, [](int, int) { return 1.0f; }}});
    writeCache(dir.file("p.1000.pdc"), 0, fourColumns());
    testutil::writeFile(dir.file("p.1250.pdc"), "not a pdc file");
    useCache("p.0001.pdc", 4);
    set("time", 1);
    sprinxVizReaderCache& cache = update();
    ASSERT_NE(cache.particles, nullptr);

    for (int frame : {2, 3}) {
        SCOPED_TRACE(frame);
        SprinxTestHost::clearMessages();
        set("time", frame);
        // compute is called directly because its status is what is tested. The frame 1 data must
        // be gone even though this load failed.
        EXPECT_FALSE(compute());
        EXPECT_TRUE(SprinxTestHost::hasMessage(Kind::Error, "SprinxVisualizer->Failed to find position attribute "));
        EXPECT_EQ(cache.particles, nullptr);
        EXPECT_EQ(shape->boundingBox().max().x, 0.0);
        // Not read again at every evaluation.
        SprinxTestHost::clearMessages();
        // The failed file is remembered as handled, so the second evaluation succeeds without
        // reading it or repeating the error.
        EXPECT_TRUE(compute());
        EXPECT_TRUE(SprinxTestHost::messages().empty());
    }

    // No particles: held, nothing drawn, and no box left over from the file before.
    set("time", 1);
    // Frame 1 is loaded again so that a box reaching x = 3 exists before the empty file replaces
    // it.
    update();
    set("time", 4);
    EXPECT_TRUE(compute());
    ASSERT_NE(cache.particles, nullptr);
    EXPECT_EQ(cache.particles->numParticles(), 0);
    EXPECT_EQ(shape->boundingBox().max().x, 0.0);

    // The reader may print to stderr about the broken file; the capture keeps that out of the test
    // log.
    testing::internal::CaptureStderr();
    set("time", 5);
    EXPECT_TRUE(compute());
    testing::internal::GetCapturedStderr();
    // A file that cannot be parsed ends like a missing one: success, nothing held and no error
    // message. The messages were last cleared in the loop, so the check covers frames 1, 4 and 5.
    EXPECT_EQ(cache.particles, nullptr);
    EXPECT_EQ(SprinxTestHost::messages(Kind::Error).size(), 0u);
}

TEST_F(VisualizerTest, SceneCallbacksComeAndGoWithTheNode)
{
    // The count covers the whole host, so the test relies on the difference after deletion and not
    // on an exact total.
    const size_t before = SprinxTestHost::callbackCount();
    EXPECT_GE(before, 3u);
    writeCache(dir.file("p.0.pdc"), 2, fourColumns());
    useCache("p.0001.pdc", 4);
    update();
    // After a scene is opened the seen inputs match the plugs: a colorFrom set meanwhile
    // rebuilds nothing, the file is kept.
    set("colorFrom", 1);
    SprinxTestHost::clearMessages();
    SprinxTestHost::sendSceneMessage(6);
    sprinxVizReaderCache& cache = update();
    EXPECT_TRUE(SprinxTestHost::messages().empty());
    // Still the default red. Had the new colorFrom been noticed, rgbPP would have given 0.1.
    EXPECT_EQ(cache.rgbColors[0], 1.0f);
    SprinxTestHost::deleteNode("sprinxVisualizer1");
    // The node has to remove its three callbacks when deleted, or the host would go on calling
    // into an object that is gone.
    EXPECT_EQ(SprinxTestHost::callbackCount(), before - 3);
}

} // namespace
