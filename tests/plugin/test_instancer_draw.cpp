// sprinxInstancerUI: requests, selection, and what each style draws into an offscreen
// context (object space is clip space here: x and y from -1 to 1 over 64 pixels).
#include "GlStateTestUtil.h"
#include "test_instancer_util.h"

#include "sprinx4MayaShared.h"

#include <maya/MDrawRequest.h>
#include <maya/MSelectionList.h>

#include <GL/gl.h>

namespace {

using namespace insttest;

// Width and height of the square target; the pixel arithmetic in at() and pixel() depends on it.
const int W = 64;

// The object coordinate of a pixel column's (or row's) centre.
float at(int pixel) { return (pixel + 0.5f) / (W / 2) - 1.0f; }

class InstancerDrawTest : public gltest::OffscreenDrawTest<InstancerTest, W>
{
protected:
    // Frame 1 with particles at these pixels, moving right at 24 units a second, and an
    // index column of the given type.
    void particlesAt(const std::vector<std::pair<int, int>>& px, Column index = column("index", Sprinx::FLOAT, 1, 2.9f))
    {
        // The order of the columns gives their attribute numbers: position 0, velocity 1, id 2 and
        // index 3, which is why the tests set indexFrom to 3. The positions use at(), so a
        // particle lands on the centre of its pixel; for pixel 10 that is 10.5 / 32 - 1 =
        // -0.671875.
        writeCache(dir.file("d.0001.bgeo"), static_cast<int>(px.size()),
                   {{"position", Sprinx::VECTOR, 3,
                     [px](int k, int c) { return c == 0   ? at(px[k].first)
                                                 : c == 1 ? at(px[k].second)
                                                          : 0.0f; }},
                    column("velocity", Sprinx::VECTOR, 3, 24.0f),
                    column("id", Sprinx::INT, 1, 1.0f),
                    index});
        useCache("d.0001.bgeo", 0);
        set("time", 1);
    }

    // Identity matrices are what make object space equal clip space. The current colour is left at
    // grey, so a white pixel shows that the drawing set its own colour.
    static void clear()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(0.5f, 0.5f, 0.5f);
    }
    // Clears to identity matrices itself, so a test that needs another view has to call clear(),
    // set its matrix and call drawShape directly.
    std::vector<unsigned char> draw(M3dView::DisplayStyle style = M3dView::kGouraudShaded)
    {
        clear();
        EXPECT_EQ(SprinxTestHost::drawShape("sprinxInstancer1", style), 1);
        return SprinxTestHost::readPixels();
    }
    static std::vector<int> pixel(const std::vector<unsigned char>& px, int x, int y)
    {
        // Four bytes a pixel, rows counted from the bottom: pixel (10, 20) starts at byte (20 * 64
        // + 10) * 4 = 5160. The alpha byte is left out of the result.
        const size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    static int litCount(const std::vector<unsigned char>& px)
    {
        int n = 0;
        // The comparison is made before the addition, so each pixel adds 0 or 1. Any colour above
        // the black background counts as lit.
        for (size_t i = 0; i < px.size(); i += 4) n += px[i] + px[i + 1] + px[i + 2] > 0;
        return n;
    }
};

const std::vector<int> white = {255, 255, 255};

TEST_F(InstancerDrawTest, PointsStayAtTheFilePositionsBetweenFrames)
{
    particlesAt({{10, 10}, {50, 40}});
    std::vector<unsigned char> px = draw();
    EXPECT_EQ(pixel(px, 10, 10), white);
    EXPECT_EQ(pixel(px, 50, 40), white);
    EXPECT_EQ(litCount(px), 2);
    EXPECT_TRUE(SprinxTestHost::drawnTexts().empty());

    // Half a frame back: the published positions move by half a unit, the points do not.
    set("computeVeloPos", 1);
    set("time", 0.5);
    px = draw();
    EXPECT_EQ(pixel(px, 10, 10), white);
    EXPECT_EQ(pixel(px, 50, 40), white);
    EXPECT_EQ(litCount(px), 2);
    // Half a frame at 24 units a second is 0.5 units, so the published x is -1.171875. That lies
    // outside the view, and points drawn from the published positions would have been missing
    // above.
    EXPECT_FLOAT_EQ(static_cast<float>(vectors("position")[0].x), at(10) - 0.5f);

    // A larger point size covers the neighbours.
    set("pointSize", 3);
    px = draw();
    EXPECT_EQ(pixel(px, 11, 11), white);
    // Each point is now a 3 by 3 square, and the two are too far apart to overlap: 2 * 9 = 18.
    EXPECT_EQ(litCount(px), 18);
}

TEST_F(InstancerDrawTest, LabelsShowTheObjectIndexAttribute)
{
    struct Case
    {
        Column index;
        const char* label;
    };
    // A float is cut to its whole part, not rounded, so 2.9 gives 2. A vector shows its first
    // component with its fraction, and the 9 in the others must not appear. An indexed string
    // gives an empty label, but still one text for each particle.
    const Case cases[] = {
        {column("index", Sprinx::FLOAT, 1, 2.9f), "2"},
        {column("index", Sprinx::INT, 1, 7.0f), "7"},
        {{"index", Sprinx::VECTOR, 3, [](int, int c) { return c ? 9.0f : 2.5f; }}, "2.5"},
        {column("index", Sprinx::INDEXEDSTR, 1, 0.0f), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        particlesAt({{10, 20}, {40, 30}}, c.index);
        set("drawStyle", 1);
        // The attribute names have to be published by an evaluation before indexFrom is chosen
        // from them.
        update();
        set("indexFrom", 3);
        const std::vector<unsigned char> px = draw();
        EXPECT_EQ(pixel(px, 10, 20), white);
        const std::vector<SprinxTestHost::DrawnText>& texts = SprinxTestHost::drawnTexts();
        ASSERT_EQ(texts.size(), 2u);
        for (const SprinxTestHost::DrawnText& text : texts) {
            EXPECT_EQ(text.text, c.label);
            EXPECT_EQ(text.justification, 0);
        }
        // The second text belongs to the second particle and is placed at that particle's own
        // position.
        EXPECT_FLOAT_EQ(static_cast<float>(texts[1].position.x), at(40));
        EXPECT_FLOAT_EQ(static_cast<float>(texts[1].position.y), at(30));
        EXPECT_EQ(texts[1].position.w, 1.0);
        TearDown();
    }
}

TEST_F(InstancerDrawTest, LabelsNeverReadAnAttributeOfAnEarlierFile)
{
    particlesAt({{10, 20}}, column("index", Sprinx::FLOAT, 1, 4.0f));
    set("drawStyle", 1);
    update();
    set("indexFrom", 3);
    draw();
    ASSERT_EQ(SprinxTestHost::drawnTexts().size(), 1u);
    EXPECT_EQ(SprinxTestHost::drawnTexts()[0].text, "4");

    // Frame 2's file has fewer attributes; indexFrom back at -1 leaves no index to show.
    writeCache(dir.file("d.0002.bgeo"), 2,
               {column("position", Sprinx::VECTOR, 3, 0.25f), column("id", Sprinx::INT, 1, 1.0f)});
    set("indexFrom", -1);
    set("time", 2);
    draw();
    // The texts of successive draws add up within a test: one from frame 1 and two from frame 2.
    // Entries 1 and 2 are therefore the new ones, and neither may show the 4 of the earlier file.
    ASSERT_EQ(SprinxTestHost::drawnTexts().size(), 3u);
    EXPECT_EQ(SprinxTestHost::drawnTexts()[1].text, "");
    EXPECT_EQ(SprinxTestHost::drawnTexts()[2].text, "");
}

TEST_F(InstancerDrawTest, WithoutParticlesOnlyTheLogoIsDrawn)
{
    set("iconSize", 0.1);
    // What the logo alone gives.
    clear();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f); // its plane y = 0 faces the view
    sprinx4Maya::drawSprinxLogo(0.1f);
    const std::vector<unsigned char> logo = SprinxTestHost::readPixels();
    // A blank reference would make the image comparisons below pass with nothing drawn at all.
    ASSERT_GT(litCount(logo), 0);

    // No file for the frame, then a file without a position: nothing of either is drawn.
    writeCache(dir.file("n.0001.pdb"), 3, {column("P", Sprinx::VECTOR, 3, 0.5f), column("id", Sprinx::INT, 1, 1.0f)});
    useCache("n.0005.pdb", 3);
    for (int frame : {5, 1}) {
        set("time", frame);
        for (int style : {0, 1}) {
            // Frame and style in one number: 51 is frame 5 with style 1.
            SCOPED_TRACE(frame * 10 + style);
            set("drawStyle", style);
            // Done by hand because draw() would reset the rotation under which the reference image
            // was made.
            clear();
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
            EXPECT_EQ(SprinxTestHost::drawShape("sprinxInstancer1"), 1);
            EXPECT_EQ(SprinxTestHost::readPixels(), logo);
            EXPECT_TRUE(SprinxTestHost::drawnTexts().empty());
        }
    }
    // The loop ends on frame 1, whose file has particles but names its position column P.
    EXPECT_NE(update().particles, nullptr); // held, but not drawn
}

TEST_F(InstancerDrawTest, BoundingBoxStyleDrawsOnlyTheBoxEdges)
{
    particlesAt({{10, 10}, {50, 40}});
    const std::vector<int> edge = {255, 128, 128};
    // Two ways to the same picture: drawStyle 3 in a shaded view, and drawStyle 0 in a view that
    // itself asks for bounding boxes.
    for (int drawStyle : {3, 0}) {
        SCOPED_TRACE(drawStyle);
        set("drawStyle", drawStyle);
        const std::vector<unsigned char> px = draw(drawStyle == 3 ? M3dView::kGouraudShaded : M3dView::kBoundingBox);
        for (int k = 0; k < 3; ++k) {
            // The box runs from pixel (10, 10) to (50, 40), so row 10 is its lower edge and column
            // 50 its right one. The tolerance of 1 allows for a half-intensity channel being
            // stored as 127 or 128.
            EXPECT_NEAR(pixel(px, 30, 10)[k], edge[k], 1); // bottom edge
            EXPECT_NEAR(pixel(px, 50, 25)[k], edge[k], 1); // right edge
        }
        EXPECT_EQ(pixel(px, 30, 25), (std::vector<int>{0, 0, 0}));
        // The particle sits on this corner of the box, where a drawn point would show as white.
        EXPECT_NE(pixel(px, 10, 10), white);
        EXPECT_TRUE(SprinxTestHost::drawnTexts().empty());
    }
}

TEST_F(InstancerDrawTest, RequestsAndSelection)
{
    particlesAt({{10, 10}});
    std::vector<MDrawRequest> requests;
    EXPECT_EQ(SprinxTestHost::drawShape("sprinxInstancer1", M3dView::kGouraudShaded, M3dView::kActive, ~0u, &requests),
              1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].color(M3dView::kActiveColors), 15);
    EXPECT_EQ(standin::Access::colorTable(requests[0]), M3dView::kActiveColors);

    // A view that hides locators gets no request, but the record is brought up to date.
    set("time", 2);
    writeCache(dir.file("d.0002.bgeo"), 5,
               {column("position", Sprinx::VECTOR, 3, 0.0f), column("id", Sprinx::INT, 1, 1.0f)});
    clear();
    // The mask keeps every object type except locators, and the result of 0 means that no request
    // was made.
    EXPECT_EQ(SprinxTestHost::drawShape("sprinxInstancer1", M3dView::kGouraudShaded, M3dView::kDormant,
                                        ~0u & ~static_cast<unsigned int>(M3dView::kDisplayLocators)),
              0);
    // Frame 1's single particle would put the maximum at -0.671875, so 0 shows that frame 2 was
    // taken up. It is checked ahead of update(), which could otherwise bring the record up to date
    // itself.
    EXPECT_EQ(shape->boundingBox().max().x, 0.0);
    ASSERT_NE(update().particles, nullptr);
    EXPECT_EQ(update().particles->numParticles(), 5);

    MSelectionList selection;
    EXPECT_TRUE(SprinxTestHost::selectShape("sprinxInstancer1", &selection));
    EXPECT_EQ(selection.length(), 1u);
}

TEST_F(InstancerDrawTest, EveryStyleLeavesTheViewportsStateAsItFoundIt)
{
    particlesAt({{16, 48}, {20, 48}});
    // A first draw publishes the attribute names, so that indexFrom can be set to the index
    // column.
    draw();
    set("indexFrom", 3);
    for (const auto& viewport : gltest::viewports()) {
        for (int style : {0, 1, 3}) {
            SCOPED_TRACE(std::string(viewport.first) + " style " + std::to_string(style));
            set("drawStyle", style);
            update();
            // Each round starts from an identity modelview matrix, so nothing a previous viewport
            // setup left there is carried over.
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            viewport.second();
            // Taken after the viewport's setup and right before the draw, so a difference
            // afterwards comes from the draw alone.
            const gltest::GlState before = gltest::GlState::read();
            EXPECT_EQ(SprinxTestHost::drawShape("sprinxInstancer1"), 1);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            before.expectEqual(gltest::GlState::read());
            // Turned off only after the comparison, so that a vertex array left enabled in this
            // round does not reach the next one.
            glDisableClientState(GL_VERTEX_ARRAY);
        }
    }
}

} // namespace
