// sprinxVisualizerUI: requests, selection, and what each style draws into an offscreen
// context (object space is clip space here: x and y from -1 to 1 over 64 pixels).
#include "GlStateTestUtil.h"
#include "VisualizerTestUtil.h"

#include <maya/MDrawRequest.h>
#include <maya/MSelectionList.h>

#include <GL/gl.h>

#include <algorithm>
#include <functional>

namespace {

using namespace viztest;

// Also the fixture's template argument, so it has to be a compile-time constant. One object unit
// covers W / 2 = 32 pixels.
const int W = 64;

// The object coordinate of a pixel column's (or row's) centre.
float at(int pixel) { return (pixel + 0.5f) / (W / 2) - 1.0f; }

struct Rgb
{
    int r, g, b;
};

// Adds an offscreen context of W by W pixels to the visualizer fixture. A test places particles
// with particlesAt, draws with draw and then examines the returned bytes through pixel, lit and
// litCount.
class VisualizerDrawTest : public gltest::OffscreenDrawTest<VisualizerTest, W>
{
protected:
    // Writes frame 1 with the particles at these pixels, a colour column and an alpha column.
    void particlesAt(const std::vector<std::pair<int, int>>& pixels, float alpha = 0.25f)
    {
        const auto px = pixels;
        // Particles lie on pixel centres in the plane z = 0: pixel 16 becomes 16.5 / 32 - 1 =
        // -0.484375. The columns get the indices position 0, green 1 and alpha 2, which the tests
        // use for colorFrom and opacityFrom.
        writeCache(dir.file("d.0001.bgeo"), static_cast<int>(px.size()),
                   {positions([px](int k, int c) {
                        return c == 0 ? at(px[k].first) : c == 1 ? at(px[k].second) : 0.0f;
                    }),
                    {"green", Sprinx::VECTOR, 3, [](int, int c) { return c == 1 ? 1.0f : 0.0f; }},
                    {"alpha", Sprinx::FLOAT, 1, [alpha](int, int) { return alpha; }}});
        useCache("d.0001.bgeo", 0);
        set("time", 1);
    }

    std::vector<unsigned char> draw(M3dView::DisplayStyle style = M3dView::kGouraudShaded)
    {
        // Identity matrices make object space equal to clip space. Blending and depth testing are
        // switched off so that a draw does not depend on the one before it.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1, 1, 1);
        // One request is expected even when no particles are loaded, since the logo is then drawn.
        EXPECT_EQ(SprinxTestHost::drawShape("sprinxVisualizer1", style), 1);
        return SprinxTestHost::readPixels();
    }

    static Rgb pixel(const std::vector<unsigned char>& px, int x, int y)
    {
        // Four bytes per pixel, rows one after the other. Rows count in the same direction as
        // at(), so a particle placed at (x, y) is found at (x, y).
        const size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    // Relies on draw having cleared to black: a single non-zero channel counts as drawn.
    static bool lit(const std::vector<unsigned char>& px, int x, int y)
    {
        const Rgb c = pixel(px, x, y);
        return c.r + c.g + c.b > 0;
    }
    // Both rows are included in the count.
    static int litCount(const std::vector<unsigned char>& px, int rowFrom, int rowTo)
    {
        int n = 0;
        for (int y = rowFrom; y <= rowTo; ++y)
            for (int x = 0; x < W; ++x) n += lit(px, x, y);
        return n;
    }
};

TEST_F(VisualizerDrawTest, PointsAndDisksDrawEveryStepOfDrawSkip)
{
    // Ten particles at columns 4, 10 and so on up to 58, far enough apart for the small disks not
    // to touch.
    std::vector<std::pair<int, int>> row;
    for (int i = 0; i < 10; ++i) row.push_back({4 + 6 * i, 48});
    particlesAt(row);
    set("colorFrom", 1);
    set("defaultRadius", 0.05);
    // The first load hands back indexes past the names published so far; set again.
    draw();
    set("colorFrom", 1);

    struct Case
    {
        int style, skip;
        std::vector<int> drawn;
    };
    // The step is drawSkip + 1. With skip 2, points draw 10 / 3 = 3 particles and stop at 6, while
    // disks go on to particle 9, so the two styles differ in the last one.
    const Case cases[] = {
        {0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {0, 2, {0, 3, 6}},
        {2, 2, {0, 3, 6, 9}},
        {2, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style) + " skip " + std::to_string(c.skip));
        set("drawStyle", c.style);
        set("drawSkip", c.skip);
        const std::vector<unsigned char> px = draw();
        for (int i = 0; i < 10; ++i) {
            const bool expected = std::find(c.drawn.begin(), c.drawn.end(), i) != c.drawn.end();
            const Rgb colour = pixel(px, 4 + 6 * i, 48);
            EXPECT_EQ(colour.g, expected ? 255 : 0) << i;
            // The default colour is red, so a red channel above 0 would mean that colorFrom had
            // been lost.
            EXPECT_EQ(colour.r, 0) << i;
        }
        // Points of size 1 light one pixel each; disks a few.
        const int drawnPixels = litCount(px, 0, W - 1);
        if (c.style == 0) {
            EXPECT_EQ(drawnPixels, static_cast<int>(c.drawn.size()));
        } else {
            EXPECT_GE(drawnPixels, static_cast<int>(c.drawn.size()));
        }
    }
}

TEST_F(VisualizerDrawTest, AlphaBlendsOnlyWhenAskedFor)
{
    particlesAt({{16, 48}}, 0.25f);
    set("drawStyle", 2);
    set("defaultRadius", 0.1);
    SprinxTestHost::setAttr("sprinxVisualizer1.defaultPointColor", 1.0, 1.0, 1.0);
    // This first draw loads the file and publishes the names, so that opacityFrom = 2 is accepted
    // later.
    draw();
    struct Case
    {
        int opacityFrom;
        double defaultAlpha;
        int expected;
    };
    // White over black leaves alpha * 255: 0.5 gives about 128 and the file's 0.25 about 64. The
    // tolerance of 1 allows for rounding.
    const Case cases[] = {{-1, 1.0, 255}, {-1, 0.5, 128}, {2, 1.0, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacityFrom);
        set("opacityFrom", c.opacityFrom);
        set("defaultAlpha", c.defaultAlpha);
        const Rgb colour = pixel(draw(), 16, 48);
        EXPECT_NEAR(colour.r, c.expected, 1);
        EXPECT_EQ(colour.r, colour.b);
    }
}

TEST_F(VisualizerDrawTest, BoundingBoxStyleDrawsOnlyTheEdges)
{
    // The first two particles are the corners of the box. The third lies inside it and would light
    // up if particles were drawn as well.
    particlesAt({{16, 16}, {47, 47}, {32, 40}});
    draw();
    // The box can be asked for by the node's drawStyle or by the view's own style; the second must
    // win over drawStyle 0.
    for (bool fromView : {false, true}) {
        SCOPED_TRACE(fromView ? "view in bounding-box style" : "drawStyle boundingBox");
        set("drawStyle", fromView ? 0 : 3);
        const std::vector<unsigned char> px = draw(fromView ? M3dView::kBoundingBox : M3dView::kGouraudShaded);
        // One sample on each of the four sides, away from the corners: columns 16 and 47, then
        // rows 16 and 47.
        for (std::pair<int, int> edge :
             {std::make_pair(16, 30), std::make_pair(47, 30), std::make_pair(30, 16), std::make_pair(30, 47)}) {
            const Rgb c = pixel(px, edge.first, edge.second);
            EXPECT_EQ(c.r, 255);
            EXPECT_NEAR(c.g, 128, 1);
            EXPECT_NEAR(c.b, 128, 1);
        }
        EXPECT_FALSE(lit(px, 32, 40));
        EXPECT_FALSE(lit(px, 30, 30));
    }
}

TEST_F(VisualizerDrawTest, CirclesFaceTheCamera)
{
    particlesAt({{32, 48}});
    set("defaultRadius", 0.25);
    draw();
    set("drawStyle", 1);
    std::vector<unsigned char> px = draw();
    // Style 1 draws an outline, so the centre stays dark. A radius of 0.25 is 8 pixels, which puts
    // the rim near column 40.
    EXPECT_FALSE(lit(px, 32, 48));
    EXPECT_TRUE(lit(px, 40, 48) || lit(px, 39, 48)); // the first vertex, at (r, 0)

    // Turned a quarter round y: a plain disk would be seen edge-on.
    set("drawStyle", 2);
    // draw() would reset the modelview matrix, so the steps are done by hand here, with the
    // rotation set just before drawing.
    update();
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    SprinxTestHost::drawShape("sprinxVisualizer1");
    px = SprinxTestHost::readPixels();
    EXPECT_TRUE(lit(px, 32, 48));
    // Five pixels to either side of the centre, inside the radius of 8. A disk that turned with
    // the object would shrink to a line and leave both dark.
    EXPECT_TRUE(lit(px, 37, 48));
    EXPECT_TRUE(lit(px, 27, 48));
}

TEST_F(VisualizerDrawTest, WithoutParticlesOnlyTheLogoIsDrawn)
{
    particlesAt({{16, 48}});
    // No file matches this name, so the particles loaded under the earlier name have to be
    // dropped.
    useCache("missing.0001.bgeo", 0);
    set("iconSize", 0.25);
    for (int style : {0, 1, 2}) {
        SCOPED_TRACE(style);
        set("drawStyle", style);
        const std::vector<unsigned char> px = draw();
        EXPECT_EQ(update().particles, nullptr);
        EXPECT_GT(litCount(px, 30, 33), 10); // the logo lies in the plane y = 0
        // Nothing outside the four middle rows may be lit, so a particle left over at row 48 would
        // fail here.
        EXPECT_EQ(litCount(px, 0, 29) + litCount(px, 34, W - 1), 0);
    }
}

TEST_F(VisualizerDrawTest, EveryStyleLeavesTheViewportsStateAsItFoundIt)
{
    particlesAt({{16, 48}, {20, 48}, {24, 48}});
    // Loads the file first, so that colorFrom = 1 is not handed back as -1.
    draw();
    set("colorFrom", 1);
    for (const auto& viewport : gltest::viewports()) {
        for (int style : {0, 1, 2, 3}) {
            for (double alpha : {1.0, 0.5}) {
                SCOPED_TRACE(std::string(viewport.first) + " style " + std::to_string(style) +
                             (alpha < 1.0 ? " blended" : " opaque"));
                set("drawStyle", style);
                set("defaultAlpha", alpha);
                // Brings the record up to date before the state is recorded, so the comparison is
                // about drawing.
                update();
                glMatrixMode(GL_MODELVIEW);
                glLoadIdentity();
                // With an identity matrix, a draw that reset the modelview instead of restoring it
                // would go unnoticed.
                glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
                viewport.second();
                const gltest::GlState before = gltest::GlState::read();
                EXPECT_EQ(SprinxTestHost::drawShape("sprinxVisualizer1"), 1);
                EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                before.expectEqual(gltest::GlState::read());
                // Keeps a vertex array enabled in this round from carrying over into the next one.
                glDisableClientState(GL_VERTEX_ARRAY);
            }
        }
    }
}

// OpenGL takes vertex strides up to 2048 bytes; skipping more particles than that spans
// draws, without an error, the pixels of a file that holds only the particles shown.
TEST_F(VisualizerDrawTest, LargeDrawSkipsDrawTheSameParticlesWithoutAnError)
{
    // 2500 particles on a 50 x 50 grid of pixels.
    const int n = 2500;
    std::vector<std::pair<int, int>> grid;
    // Columns and rows 7 to 56, one pixel per particle: particle 51 lands at (8, 8). Since no two
    // share a pixel, lit pixels can be counted as particles.
    for (int k = 0; k < n; ++k) grid.push_back({7 + k % 50, 7 + k / 50});
    auto write = [](const std::string& path, const std::vector<std::pair<int, int>>& px) {
        writeCache(path, static_cast<int>(px.size()),
                   {positions([px](int k, int c) {
                        return c == 0 ? at(px[k].first) : c == 1 ? at(px[k].second) : 0.0f;
                    }),
                    {"green", Sprinx::VECTOR, 3, [](int, int c) { return c == 1 ? 1.0f : 0.0f; }},
                    {"alpha", Sprinx::FLOAT, 1, [](int, int) { return 0.25f; }}});
    };
    write(dir.file("all.0001.bgeo"), grid);
    useCache("all.0001.bgeo", 0);
    set("time", 1);
    // The first load hands back indexes past the names published so far; set after it.
    draw();
    set("colorFrom", 1);
    for (double alpha : {1.0, 0.5}) {
        // Four floats take 16 bytes per particle, so skip 127 gives a stride of 16 * 128 = 2048,
        // exactly the limit. With skip 200 even three floats exceed it: 12 * 201 = 2412.
        for (int skip : {0, 127, 200, 1000}) {
            SCOPED_TRACE("skip " + std::to_string(skip) + (alpha < 1.0 ? " blended" : " opaque"));
            set("defaultAlpha", alpha);
            set("drawSkip", skip);
            // The previous round ended on the reference file, so the full one is selected again.
            useCache("all.0001.bgeo", 0);
            const std::vector<unsigned char> skipped = draw();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

            const int step = skip + 1;
            std::vector<std::pair<int, int>> shown;
            // The count is rounded down as for points: skip 200 gives 2500 / 201 = 12 particles,
            // the last being 2211, and 2412 is left out.
            for (int k = 0; k < n / step; ++k) shown.push_back(grid[static_cast<size_t>(k * step)]);
            // Same columns in the same order as the full file, so colorFrom = 1 still means green.
            write(dir.file("shown.0001.bgeo"), shown);
            useCache("shown.0001.bgeo", 0);
            set("drawSkip", 0);
            set("forceReload", 1);
            // The reference path is reused with new content in each round, which is why
            // forceReload is set before this draw.
            const std::vector<unsigned char> reference = draw();
            EXPECT_TRUE(skipped == reference);
            if (alpha == 1.0) {
                // Opaque points cover one pixel each; blended ones may touch more, so there the
                // count is a lower bound.
                EXPECT_EQ(litCount(skipped, 0, W - 1), static_cast<int>(shown.size()));
            } else {
                EXPECT_GE(litCount(skipped, 0, W - 1), static_cast<int>(shown.size()));
            }
        }
    }
}

TEST_F(VisualizerDrawTest, RequestsFollowTheDisplayStatus)
{
    particlesAt({{16, 48}});
    // A view without locators gets nothing, but the record is brought up to date.
    EXPECT_EQ(SprinxTestHost::drawShape("sprinxVisualizer1", M3dView::kGouraudShaded, M3dView::kDormant,
                                        ~0u & ~static_cast<unsigned int>(M3dView::kDisplayLocators)),
              0);
    // The loading message proves that the file was read although no request was made.
    EXPECT_EQ(SprinxTestHost::messages(Kind::Warning).size(), 1u);
    ASSERT_NE(update().particles, nullptr);

    struct Case
    {
        M3dView::DisplayStatus status;
        bool set;
        int colour;
        M3dView::ColorTable table;
    };
    const Case cases[] = {
        {M3dView::kActive, true, 15, M3dView::kActiveColors},
        {M3dView::kDormant, true, 4, M3dView::kDormantColors},
        {M3dView::kHilite, true, 17, M3dView::kActiveColors},
        {M3dView::kLead, true, 18, M3dView::kActiveColors},
        {M3dView::kActiveAffected, true, 8, M3dView::kActiveColors},
        {M3dView::kTemplate, false, 0, M3dView::kActiveColors},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        std::vector<MDrawRequest> requests;
        EXPECT_EQ(SprinxTestHost::drawShape("sprinxVisualizer1", M3dView::kGouraudShaded, c.status, ~0u, &requests), 1);
        // The checks below use the first request, so an empty list has to stop the test.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(standin::Access::colorSet(requests[0]), c.set);
        // The template status sets no colour, so the last row's colour and table are placeholders
        // and are not compared.
        if (c.set) {
            EXPECT_EQ(requests[0].color(c.table), c.colour);
            EXPECT_EQ(standin::Access::colorTable(requests[0]), c.table);
        }
        // The request carries a pointer to the shape's own record and not a copy, so the record
        // must stay in place until the request has been drawn.
        EXPECT_EQ(requests[0].drawData().geometry(), static_cast<void*>(shape->updateParticleCache()));
    }

    MSelectionList selected;
    EXPECT_TRUE(SprinxTestHost::selectShape("sprinxVisualizer1", &selected));
    // The pick must add the shape once, and the entry must be this node's own object.
    ASSERT_EQ(selected.length(), 1u);
    MObject picked;
    selected.getDependNode(0, picked);
    EXPECT_EQ(picked, SprinxTestHost::object(node));
}

} // namespace
