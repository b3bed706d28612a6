// Drawing tests: the OpenGL state a viewport holds around a draw, read back and compared,
// and two viewports that differ in everything the shapes' drawing touches.
#ifndef SPRINX_GL_STATE_TEST_UTIL_H
#define SPRINX_GL_STATE_TEST_UTIL_H

#include "SprinxTestHost.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace gltest {

// The viewport's state that a draw could change, read back.
struct GlState
{
    GLboolean blend, depthTest, depthMask, pointSmooth, vertexArray, colorArray;
    GLint blendSrc, blendDst, attribDepth, clientAttribDepth;
    GLfloat colour[4], pointSize, modelView[16];

    static GlState read()
    {
        GlState s;
        s.blend = glIsEnabled(GL_BLEND);
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
        s.pointSmooth = glIsEnabled(GL_POINT_SMOOTH);
        s.vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
        s.colorArray = glIsEnabled(GL_COLOR_ARRAY);
        glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
        glGetIntegerv(GL_BLEND_DST, &s.blendDst);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &s.attribDepth);
        glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &s.clientAttribDepth);
        glGetFloatv(GL_CURRENT_COLOR, s.colour);
        glGetFloatv(GL_POINT_SIZE, &s.pointSize);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelView);
        return s;
    }
    void expectEqual(const GlState& o) const
    {
        EXPECT_EQ(blend, o.blend);
        EXPECT_EQ(depthTest, o.depthTest);
        EXPECT_EQ(depthMask, o.depthMask);
        EXPECT_EQ(pointSmooth, o.pointSmooth);
        EXPECT_EQ(vertexArray, o.vertexArray);
        EXPECT_EQ(colorArray, o.colorArray);
        EXPECT_EQ(blendSrc, o.blendSrc);
        EXPECT_EQ(blendDst, o.blendDst);
        EXPECT_EQ(attribDepth, o.attribDepth);
        EXPECT_EQ(clientAttribDepth, o.clientAttribDepth);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(colour[k], o.colour[k]) << k;
        EXPECT_EQ(pointSize, o.pointSize);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(modelView[k], o.modelView[k]) << k;
    }
};

inline std::vector<std::pair<const char*, std::function<void()>>> viewports()
{
    return {{"quiet",
             [] {
                 glDisable(GL_BLEND);
                 glDisable(GL_DEPTH_TEST);
                 glDepthMask(GL_FALSE);
                 glEnable(GL_POINT_SMOOTH);
                 glBlendFunc(GL_ONE, GL_ZERO);
                 glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
                 glPointSize(3.0f);
             }},
            {"busy", [] {
                 glEnable(GL_BLEND);
                 glEnable(GL_DEPTH_TEST);
                 glDepthMask(GL_TRUE);
                 glDisable(GL_POINT_SMOOTH);
                 glBlendFunc(GL_DST_COLOR, GL_ONE);
                 glColor4f(0.5f, 0.25f, 1.0f, 1.0f);
                 glPointSize(5.0f);
                 glEnableClientState(GL_VERTEX_ARRAY);
             }}};
}

// A shape fixture that draws into a size x size offscreen context, without the icon and with
// one-pixel points; skipped where no offscreen OpenGL is to be had.
template <class ShapeFixture, int size> class OffscreenDrawTest : public ShapeFixture
{
protected:
    void SetUp() override
    {
        ShapeFixture::SetUp();
        if (!SprinxTestHost::makeGLContext(size, size)) GTEST_SKIP() << "no offscreen OpenGL";
        glContext = true;
        this->set("iconSize", 0);
        this->set("pointSize", 1);
    }
    void TearDown() override
    {
        if (glContext) SprinxTestHost::destroyGLContext();
        ShapeFixture::TearDown();
    }

    bool glContext = false;
};

} // namespace gltest

#endif
