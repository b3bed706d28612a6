/*
 * Registers a small shape with its UI class and drives both through the host, from draw request to
 * pixels. The UI puts a pointer to the shape's colour into a request, and draw later reads it back
 * to paint one point and a label in an offscreen context. The test then reads pixels, recorded
 * texts and the selection. Node creation is checked first, since the rest is skipped when no
 * OpenGL context can be made.
 */
#include <maya/M3dView.h>
#include <maya/MFnPlugin.h>
#include <maya/MPxSurfaceShape.h>
#include <maya/MPxSurfaceShapeUI.h>

#include <SprinxTestHost.h>

#include <gtest/gtest.h>

namespace {

class Dot : public MPxSurfaceShape
{
public:
    static void* creator() { return new Dot; }
    static MStatus initialize() { return MS::kSuccess; }
    void postConstructor() override { setRenderable(true); }
    bool isBounded() const override { return true; }
    MBoundingBox boundingBox() const override { return MBoundingBox(MPoint(-1, -1, -1), MPoint(1, 1, 1)); }
    float colour[3] = {0.0f, 1.0f, 0.0f};
};

class DotUI : public MPxSurfaceShapeUI
{
public:
    static void* creator() { return new DotUI; }
    void getDrawRequests(const MDrawInfo& info, bool, MDrawRequestQueue& queue) override
    {
        MDrawRequest request = info.getPrototype(*this);
        MDrawData data;
        getDrawData(static_cast<Dot*>(surfaceShape())->colour, data);
        request.setDrawData(data);
        // Returning before queue.add yields no request, which drawShape reports as 0.
        if (!info.objectDisplayStatus(M3dView::kDisplayLocators)) return;
        // Only an active shape gets a colour index; the point itself is painted from the shape's
        // own array.
        if (info.displayStatus() == M3dView::kActive) request.setColor(15, M3dView::kActiveColors);
        queue.add(request);
    }
    void draw(const MDrawRequest& request, M3dView& view) const override
    {
        // The cast must match what getDrawRequests stored, a pointer to three floats owned by the
        // shape.
        const float* c = static_cast<const float*>(request.drawData().geometry());
        view.beginGL();
        // Clearing to black makes every pixel outside the point read zero, which the test checks
        // at the first pixel.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glPointSize(9.0f);
        glBegin(GL_POINTS);
        glColor3f(c[0], c[1], c[2]);
        glVertex3f(0, 0, 0);
        glEnd();
        view.drawText("label", MPoint(0, 0, 0), M3dView::kCenter);
        view.endGL();
    }
    bool select(MSelectInfo& info, MSelectionList& list, MPointArray& points) const override
    {
        MSelectionList item;
        item.add(info.selectPath());
        info.addSelection(item, MPoint(), list, points, MSelectionMask(MSelectionMask::kSelectObjectsMask), false);
        return true;
    }
};

TEST(DrawTest, ShapeRequestsAreDrawnIntoTheOffscreenContext)
{
    SprinxTestHost::reset();
    MObject pluginObject = SprinxTestHost::pluginObject();
    MFnPlugin plugin(pluginObject);
    ASSERT_TRUE(plugin.registerShape("dot", MTypeId(0x7f010), Dot::creator, Dot::initialize, DotUI::creator));
    standin::Node* shape = SprinxTestHost::createPluginNode("dot");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->name, "dot1");
    EXPECT_EQ(shape->parent->name, "transform1");
    // True only if postConstructor ran, since that is where Dot makes itself renderable.
    EXPECT_TRUE(standin::Access::renderable(*static_cast<Dot*>(shape->user)));

    if (!SprinxTestHost::makeGLContext(16, 16)) GTEST_SKIP() << "no offscreen OpenGL";
    std::vector<MDrawRequest> requests;
    EXPECT_EQ(SprinxTestHost::drawShape("dot1", M3dView::kGouraudShaded, M3dView::kActive, ~0u, &requests), 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(standin::Access::colorSet(requests[0]));
    EXPECT_EQ(requests[0].color(M3dView::kActiveColors), 15);
    std::vector<unsigned char> px = SprinxTestHost::readPixels();
    // Row 8, column 8 of a 16-pixel-wide image at four bytes a pixel: (8 * 16 + 8) * 4 = 544, with
    // green one byte further on.
    const size_t centre = (8 * 16 + 8) * 4;
    EXPECT_EQ(px[centre + 0], 0);
    EXPECT_EQ(px[centre + 1], 255);
    EXPECT_EQ(px[0 + 1], 0);
    ASSERT_EQ(SprinxTestHost::drawnTexts().size(), 1u);
    EXPECT_EQ(SprinxTestHost::drawnTexts()[0].text, "label");

    // All display bits but the locator one are set, so the request is dropped for that reason
    // alone.
    EXPECT_EQ(SprinxTestHost::drawShape("dot1", M3dView::kGouraudShaded, M3dView::kDormant,
                                        ~0u & ~static_cast<unsigned int>(M3dView::kDisplayLocators)),
              0);
    MSelectionList selected;
    EXPECT_TRUE(SprinxTestHost::selectShape("dot1", &selected));
    EXPECT_EQ(selected.length(), 1u);
    SprinxTestHost::destroyGLContext();
    SprinxTestHost::reset();
}

} // namespace
