// The logo icon, rendered offscreen from above.
#include "sprinx4MayaShared.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The software renderer keeps a few small allocations past its context's end; they are
// its own, not the plug-in's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }

namespace {

constexpr int kPixels = 200;
constexpr float kView = 5.0f; // the view shows -5 .. 5 on x and z

struct Extent
{
    int lit = 0, outside = 0, wrongColour = 0;
    int minX = kPixels, maxX = -1, minY = kPixels, maxY = -1;
};

// Draws the logo in red, looking down the y axis, and sorts the lit pixels by whether they
// fall inside the square +-2.5 * size (one pixel of slack for rasterisation).
Extent renderLogo(testutil::OffscreenGL& gl, float size)
{
    glViewport(0, 0, kPixels, kPixels);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kView, kView, -kView, kView, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f); // world y towards the eye: screen x = x, screen y = -z
    glColor3f(1.0f, 0.0f, 0.0f);
    sprinx4Maya::drawSprinxLogo(size);
    gl.readPixels();

    const float pixel = kPixels / (2.0f * kView);
    const int lo = static_cast<int>(std::floor((kView - 2.5f * size) * pixel)) - 1;
    const int hi = static_cast<int>(std::ceil((kView + 2.5f * size) * pixel));
    Extent e;
    for (int y = 0; y < kPixels; ++y)
        for (int x = 0; x < kPixels; ++x) {
            if (gl.channel(x, y, 0) == 0 && gl.channel(x, y, 1) == 0 && gl.channel(x, y, 2) == 0) continue;
            ++e.lit;
            if (gl.channel(x, y, 1) != 0 || gl.channel(x, y, 2) != 0) ++e.wrongColour;
            if (x < lo || x > hi || y < lo || y > hi) ++e.outside;
            e.minX = std::min(e.minX, x);
            e.maxX = std::max(e.maxX, x);
            e.minY = std::min(e.minY, y);
            e.maxY = std::max(e.maxY, y);
        }
    return e;
}

} // namespace

TEST(SharedLogo, DrawsInsideItsSquareFromAbove)
{
    testutil::OffscreenGL gl(kPixels, kPixels);
    ASSERT_TRUE(gl.ok()) << gl.error();

    for (float size : {1.0f, 1.9f, 0.4f}) {
        SCOPED_TRACE(size);
        Extent e = renderLogo(gl, size);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); // begin and end paired
        EXPECT_GT(e.lit, 50);
        EXPECT_EQ(e.outside, 0);
        EXPECT_EQ(e.wrongColour, 0); // the caller's colour
        // The drawing fills most of its square, so the size scales every vertex.
        const float span = 5.0f * size * kPixels / (2.0f * kView);
        EXPECT_GT(e.maxX - e.minX, 0.8f * span);
        EXPECT_GT(e.maxY - e.minY, 0.8f * span);
    }
}

TEST(SharedLogo, LeavesGLStateAlone)
{
    testutil::OffscreenGL gl(64, 64);
    ASSERT_TRUE(gl.ok()) << gl.error();
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glLineWidth(3.0f);
    sprinx4Maya::drawSprinxLogo(0.25f);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLfloat colour[4], width = 0.0f;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    EXPECT_FLOAT_EQ(width, 3.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}
