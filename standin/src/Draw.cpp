// Viewport side of the stand-in: the view, draw requests of shapes, node drawing and an
// offscreen OpenGL context for tests.

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MDrawInfo.h>
#include <maya/MDrawRequestQueue.h>
#include <maya/MPxEmitterNode.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MPxSurfaceShape.h>
#include <maya/MPxSurfaceShapeUI.h>
#include <maya/MSelectInfo.h>
#include <maya/MSelectionList.h>

#include <SprinxTestHost.h>

#ifdef SPRINX_STANDIN_OSMESA
#include <GL/osmesa.h>
#endif

namespace {

// The size stays 0 by 0 until makeGLContext() succeeds. The buffer is the memory OSMesa renders
// into, four bytes per pixel, so it must not be reallocated while the context is bound to it. The
// recorded texts do not depend on the context and outlast it.
struct DrawState
{
    int width = 0, height = 0;
    std::vector<unsigned char> buffer;
#ifdef SPRINX_STANDIN_OSMESA
    OSMesaContext context = nullptr;
#endif
    std::vector<SprinxTestHost::DrawnText> texts;
};

DrawState& draw()
{
    static DrawState& s = *new DrawState; // never destroyed: plug-in destructors may run late
    return s;
}

M3dView viewFor(M3dView::DisplayStyle style) { return standin::Access::view(draw().width, draw().height, style); }

} // namespace

// Forgets the recorded texts only; the context, the buffer and the view size stay as they are.
void standinResetDraw() { draw().texts.clear(); }

// ---- M3dView

M3dView M3dView::active3dView(MStatus* status)
{
    if (status) *status = MS::kSuccess;
    return viewFor(kGouraudShaded);
}

// The context bound by makeGLContext() stays current between draws, so there is nothing to bind or
// release here.
MStatus M3dView::beginGL() { return MS::kSuccess; }
MStatus M3dView::endGL() { return MS::kSuccess; }
MStatus M3dView::refresh(bool, bool) { return MS::kSuccess; }

// Text is recorded, not rendered: it leaves no pixels, and tests read it back through
// drawnTexts().
MStatus M3dView::drawText(const MString& text, const MPoint position, TextPosition justification)
{
    SprinxTestHost::addDrawnText({text.asChar(), position, static_cast<int>(justification)});
    return MS::kSuccess;
}

// A small fixed palette: the host's colour tables are the user's preferences.
MStatus M3dView::setDrawColor(unsigned int index, ColorTable table)
{
    static const float palette[8][3] = {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0},
                                        {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    // The table's value shifts the index and the sum wraps at eight, so any index is in range:
    // index 7 with a table of value 2 gives 9 % 8 = 1, white.
    const float* c = palette[(index + static_cast<unsigned int>(table)) % 8];
    glColor3f(c[0], c[1], c[2]);
    return MS::kSuccess;
}

void MPxSurfaceShapeUI::setGeometry(MDrawData& data, void* geometry) { standin::Access::setGeometry(data, geometry); }

// ---- host drawing

// One context serves the whole process: destroying one leaves some of its memory behind.
bool SprinxTestHost::makeGLContext(int width, int height)
{
#ifdef SPRINX_STANDIN_OSMESA
    DrawState& s = draw();
    // Must come before the casts below, where a negative size would turn into a huge unsigned one.
    if (width <= 0 || height <= 0) return false;
    if (!s.context) s.context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!s.context) return false;
    // The buffer takes its final size before its address goes to OSMesa, since assign() may move
    // it. An image of 640 by 480 needs 1,228,800 bytes, all zeroed.
    s.buffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    if (!OSMesaMakeCurrent(s.context, s.buffer.data(), GL_UNSIGNED_BYTE, width, height)) {
        s.buffer.clear();
        return false;
    }
    s.width = width;
    s.height = height;
    // GL sets the viewport by itself only when a context is first made current, so a reused
    // context would keep the earlier size.
    glViewport(0, 0, width, height);
    return true;
#else
    (void)width, (void)height;
    return false;
#endif
}

// Draws go nowhere afterwards; the context stays for the next makeGLContext.
void SprinxTestHost::destroyGLContext()
{
    DrawState& s = draw();
#ifdef SPRINX_STANDIN_OSMESA
    if (s.context) {
        // The context has to leave the buffer before that is cleared. One RGBA pixel is enough,
        // and it is static because the context keeps its address after this function returns.
        static unsigned char spare[4];
        OSMesaMakeCurrent(s.context, spare, GL_UNSIGNED_BYTE, 1, 1);
    }
#endif
    s.buffer.clear();
    s.width = s.height = 0;
}

std::vector<unsigned char> SprinxTestHost::readPixels()
{
    // Makes pending drawing land in the buffer before it is copied. The buffer is empty when no
    // context has been set up.
    glFinish();
    return draw().buffer;
}

const std::vector<SprinxTestHost::DrawnText>& SprinxTestHost::drawnTexts() { return draw().texts; }
void SprinxTestHost::addDrawnText(const DrawnText& text) { draw().texts.push_back(text); }

namespace {
// Returns the node only if it has a user object and its type registered a UI creator. The UI
// object is made on first use and kept in the node, so drawing and selecting share one instance.
standin::Node* shapeWithUi(const std::string& name)
{
    standin::Node* n = SprinxTestHost::findNode(name);
    if (!n || !n->user || !n->typeInfo || !n->typeInfo->uiCreator) return nullptr;
    if (!n->ui) {
        n->ui = static_cast<MPxSurfaceShapeUI*>(n->typeInfo->uiCreator());
        standin::Access::setShape(*n->ui, dynamic_cast<MPxSurfaceShape*>(n->user));
    }
    return n;
}
} // namespace

// Returns -1 when the shape or its UI is missing, and otherwise the number of requests queued,
// which may be 0.
int SprinxTestHost::drawShape(const std::string& shapeName, M3dView::DisplayStyle style, M3dView::DisplayStatus status,
                              unsigned int displayObjects, std::vector<MDrawRequest>* requests)
{
    standin::Node* n = shapeWithUi(shapeName);
    if (!n) return -1;
    M3dView view = viewFor(style);
    MDrawInfo info =
        standin::Access::drawInfo(view, standin::Access::dagPath(object(n)), style, status, displayObjects);
    MDrawRequestQueue queue;
    n->ui->getDrawRequests(info, false, queue);
    // Taken before the loop, because remove() empties the queue.
    const int count = static_cast<int>(standin::Access::size(queue));
    while (!queue.isEmpty()) {
        MDrawRequest r = queue.remove();
        // Requests are appended, so a vector reused over several calls collects them all.
        if (requests) requests->push_back(r);
        n->ui->draw(r, view);
    }
    return count;
}

void SprinxTestHost::drawNode(const std::string& nodeName, M3dView::DisplayStyle style, M3dView::DisplayStatus status)
{
    standin::Node* n = findNode(nodeName);
    if (!n || !n->user) return;
    M3dView view = viewFor(style);
    MDagPath path = standin::Access::dagPath(object(n));
    // A node that is neither an emitter nor a locator is passed over silently.
    if (auto* e = dynamic_cast<MPxEmitterNode*>(n->user)) e->draw(view, path, style, status);
    if (auto* l = dynamic_cast<MPxLocatorNode*>(n->user)) l->draw(view, path, style, status);
}

// False means either no usable shape or a miss. The caller's selection is left alone in the first
// case and replaced in the second.
bool SprinxTestHost::selectShape(const std::string& shapeName, MSelectionList* selection)
{
    standin::Node* n = shapeWithUi(shapeName);
    if (!n) return false;
    MSelectInfo info =
        standin::Access::selectInfo(viewFor(M3dView::kGouraudShaded), standin::Access::dagPath(object(n)));
    MSelectionList list;
    MPointArray points;
    bool r = n->ui->select(info, list, points);
    if (selection) *selection = list;
    return r;
}

// OSMesa keeps a few hundred bytes of its own per process that leak checkers report; the
// suppression names only that library.
extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }
