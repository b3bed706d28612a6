#include "sprinxVisualizer.h"

#include "sprinx4MayaShared.h"
#include "sprinxShapeCore.h"

#include <maya/MDrawData.h>
#include <maya/MPoint.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// The attribute's range; a connection can bring any value, and a negative one would never
// advance the particle index.
int particleStep(int drawSkip) { return std::min(std::max(drawSkip, 0), 1000) + 1; }

// The largest vertex array stride OpenGL accepts (the least value of
// GL_MAX_VERTEX_ATTRIB_STRIDE); a longer one fails and leaves the old pointer in place.
const GLsizei kMaxStride = 2048;

// Styles radius and disk: one circle per shown particle, facing the camera.
void drawCircles(const sprinxVisualizerUI& ui, const sprinxVizReaderCache& cache, int style, int step, bool blend,
                 float pointSize)
{
    const Sprinx::ParticlesData& particles = *cache.particles;
    const int count = particles.numParticles();
    glPointSize(pointSize);
    for (int i = 0; i < count; i += step) {
        const float* rgb = cache.rgbColors + 3 * static_cast<size_t>(i);
        if (blend)
            glColor4f(rgb[0], rgb[1], rgb[2], cache.rgbaColors[4 * static_cast<size_t>(i) + 3]);
        else
            glColor3f(rgb[0], rgb[1], rgb[2]);
        const float* p = particles.valuesOf<float>(cache.positionAttr, static_cast<Sprinx::ParticleIndex>(i));
        ui.drawBillboardCircleAtPoint(MVector(p[0], p[1], p[2]), cache.radii[static_cast<unsigned int>(i)], 10, style);
    }
}

// Style points: the shown particles as one vertex array.
void drawPoints(const sprinxVizReaderCache& cache, int step, bool blend, float pointSize)
{
    const Sprinx::ParticlesData& particles = *cache.particles;
    const int count = particles.numParticles();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glPointSize(pointSize);
    if (count > 0) {
        // Positions straight from the container's column; the distance between two
        // particles' values is its stride (12 bytes for three floats).
        const char* first = static_cast<const char*>(particles.dataInternal(cache.positionAttr, 0));
        GLsizei positionStride = 12;
        if (count > 1)
            positionStride =
                static_cast<GLsizei>(static_cast<const char*>(particles.dataInternal(cache.positionAttr, 1)) - first);
        const int shown = count / step;
        const int channels = blend ? 4 : 3;
        const float* colours = blend ? cache.rgbaColors : cache.rgbColors;
        std::vector<float> packed;
        if (step == 1 && positionStride <= kMaxStride) {
            glVertexPointer(3, GL_FLOAT, positionStride, first);
            glColorPointer(channels, GL_FLOAT, 0, colours);
        } else {
            // Skipping: the shown particles packed together keep every stride in bounds.
            packed.resize(static_cast<size_t>(shown) * static_cast<size_t>(3 + channels));
            float* p = packed.data();
            float* c = p + 3 * static_cast<size_t>(shown);
            for (int k = 0; k < shown; ++k) {
                const int i = k * step;
                std::memcpy(p + 3 * static_cast<size_t>(k),
                            particles.valuesOf<float>(cache.positionAttr, static_cast<Sprinx::ParticleIndex>(i)),
                            3 * sizeof(float));
                std::memcpy(c + static_cast<size_t>(channels) * static_cast<size_t>(k),
                            colours + static_cast<size_t>(channels) * static_cast<size_t>(i),
                            static_cast<size_t>(channels) * sizeof(float));
            }
            glVertexPointer(3, GL_FLOAT, 0, p);
            glColorPointer(channels, GL_FLOAT, 0, c);
        }
        glDrawArrays(GL_POINTS, 0, shown);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

} // namespace

sprinxVisualizerUI::sprinxVisualizerUI() {}

sprinxVisualizerUI::~sprinxVisualizerUI() {}

void* sprinxVisualizerUI::creator() { return new sprinxVisualizerUI; }

void sprinxVisualizerUI::getDrawRequests(const MDrawInfo& info, bool objectAndActiveOnly, MDrawRequestQueue& requests)
{
    (void)objectAndActiveOnly;
    sprinx4Maya::addShapeDrawRequest<sprinxVisualizer>(*this, info, requests);
}

void sprinxVisualizerUI::draw(const MDrawRequest& request, M3dView& view) const
{
    MDrawData data = request.drawData();
    sprinxVizReaderCache* cache = static_cast<sprinxVizReaderCache*>(data.geometry());
    sprinxVisualizer* shape = static_cast<sprinxVisualizer*>(surfaceShape());
    const MObject node = shape->thisMObject();

    const int drawStyle =
        sprinx4Maya::readDrawSettings(node, sprinxVisualizer::aSize, sprinxVisualizer::aDrawStyle, shape->iconSizeCm);

    view.beginGL();
    // The viewport gets back every state the drawing changes: blending, depth test and
    // mask, point size and smoothing, the current colour and the client arrays.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_POINT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    if (drawStyle == 3 || view.displayStyle() == M3dView::kBoundingBox)
        drawBoundingBox();
    else if (cache)
        drawSprinx(cache, drawStyle);
    sprinx4Maya::drawSprinxLogo(shape->iconSizeCm);
    glPopClientAttrib();
    glPopAttrib();
    view.endGL();
}

bool sprinxVisualizerUI::select(MSelectInfo& selectInfo, MSelectionList& selectionList,
                                MPointArray& worldSpaceSelectPts) const
{
    return sprinx4Maya::selectShape(selectInfo, selectionList, worldSpaceSelectPts);
}

void sprinxVisualizerUI::drawBoundingBox() const
{
    // Reads the box straight from the node's own record, not through the pointer in the request.
    const sprinxVisualizer* shape = static_cast<const sprinxVisualizer*>(surfaceShape());
    sprinx4Maya::drawBoxEdges(shape->pvCache.bbox);
}

void sprinxVisualizerUI::drawBillboardCircleAtPoint(MVector position, float radius, int numSegments, int style) const
{
    const float px = static_cast<float>(position.x);
    const float py = static_cast<float>(position.y);
    const float pz = static_cast<float>(position.z);
    glPushMatrix();
    glTranslatef(px, py, pz);

    // Keep the translation, drop rotation and scale: the circle faces the camera.
    GLfloat m[16];
    // OpenGL stores the matrix by columns, so the translation sits in m[12] to m[14], which the
    // next lines leave alone. With scale gone, the radius is measured in eye-space units.
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    m[0] = m[5] = m[10] = 1.0f;
    m[1] = m[2] = m[4] = m[6] = m[8] = m[9] = 0.0f;
    glLoadMatrixf(m);

    // One sine-free rotation step is reused for each vertex: c * (x - t * y) equals x cos - y sin.
    // With 10 segments theta is 36 degrees, so (r, 0) moves to about (0.809r, 0.588r).
    const float theta = static_cast<float>(6.2831852 / static_cast<float>(numSegments));
    const float t = std::tan(theta);
    const float c = std::cos(theta);

    bool begun = true;
    if (style == 1)
        glBegin(GL_LINE_LOOP);
    else if (style == 2)
        glBegin(GL_POLYGON);
    else
        begun = false;

    float x = radius;
    float y = 0.0f;
    // The first vertex is not repeated at the end, because line loops and polygons close
    // themselves.
    for (int k = 0; k < numSegments; ++k) {
        glVertex2f(x, y);
        const float nx = c * (x - t * y);
        const float ny = c * (y + t * x);
        x = nx;
        y = ny;
    }
    // An end without a begin would only raise a GL error.
    if (begun) glEnd();

    glTranslatef(-px, -py, -pz);
    glPopMatrix();
}

void sprinxVisualizerUI::drawSprinx(sprinxVizReaderCache* cache, int style) const
{
    const sprinxVisualizer* shape = static_cast<const sprinxVisualizer*>(surfaceShape());
    const MObject node = shape->thisMObject();
    int drawSkip = 0;
    MPlug(node, sprinxVisualizer::aDrawSkip).getValue(drawSkip);
    float pointSize = 2.0f;
    MPlug(node, sprinxVisualizer::aPointSize).getValue(pointSize);
    int opacityFrom = -1;
    MPlug(node, sprinxVisualizer::aAlphaFrom).getValue(opacityFrom);
    float defaultAlpha = 1.0f;
    MPlug(node, sprinxVisualizer::aDefaultAlpha).getValue(defaultAlpha);
    const bool blend = opacityFrom >= 0 || defaultAlpha < 1.0f;

    if (!cache->particles) return;
    const int step = particleStep(drawSkip);

    // draw() has saved the state this changes, in one group: Mesa (22.3) restores an outer
    // group wrongly once an inner one has been pushed and popped.
    if (blend) {
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glEnable(GL_POINT_SMOOTH);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    if (style == 1 || style == 2) drawCircles(*this, *cache, style, step, blend, pointSize);
    if (style == 0) drawPoints(*cache, step, blend, pointSize);

    glDisable(GL_POINT_SMOOTH);
}
