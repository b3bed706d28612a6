// An offscreen OpenGL context for tests: an RGBA8 buffer of W x H rendered in software.
// The test executable must link OSMesa ahead of libGL, or GL calls go to a dispatcher with
// no current context; ok() reports that case instead of rendering nothing silently.
#ifndef SPRINX_OFFSCREENGL_H
#define SPRINX_OFFSCREENGL_H

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <cstddef>
#include <string>
#include <vector>

namespace testutil {

class OffscreenGL
{
public:
    OffscreenGL(int width, int height)
        : w(width), h(height), buffer(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0)
    {
        context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        if (!context) {
            failure = "OSMesaCreateContextExt failed";
            return;
        }
        if (!makeCurrent()) {
            failure = "OSMesaMakeCurrent failed";
            return;
        }
        if (!glGetString(GL_VERSION)) failure = "GL calls do not reach OSMesa (link OSMesa before libGL)";
    }
    ~OffscreenGL()
    {
        if (!context) return;
        // Rendering still queued for the buffer must land before the context goes.
        if (OSMesaGetCurrentContext() == context) {
            glFinish();
            OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
        }
        OSMesaDestroyContext(context);
    }
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    bool ok() const { return failure.empty(); }
    const std::string& error() const { return failure; }
    int width() const { return w; }
    int height() const { return h; }

    bool makeCurrent() { return context && OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, w, h); }

    // Finishes rendering and returns the RGBA bytes, bottom row first (GL's order).
    const std::vector<unsigned char>& readPixels()
    {
        glFinish();
        return buffer;
    }

    // One channel (0 red .. 3 alpha) of pixel (x, y), y counted from the bottom row.
    unsigned char channel(int x, int y, int c) const
    {
        return buffer[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 +
                      static_cast<size_t>(c)];
    }

private:
    int w, h;
    std::vector<unsigned char> buffer;
    OSMesaContext context = nullptr;
    std::string failure;
};

} // namespace testutil

#endif
