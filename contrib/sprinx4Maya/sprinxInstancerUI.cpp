/*
 * Draws the instancer shape in Maya's viewport and answers its selection. getDrawRequests() asks
 * the shape for its particle cache and queues one request carrying a pointer to it; draw() later
 * takes that pointer back out and chooses between points, numbered points and a plain box. The two
 * drawing helpers rely on the GL block and the saved attribute state that draw() sets up around
 * them, so they are called from inside it.
 */
#include "sprinxInstancer.h"

#include "sprinx4MayaShared.h"
#include "sprinxShapeCore.h"
#include "sprinxInstancerValues.h"

#include <maya/MDrawData.h>
#include <maya/MPoint.h>

#include <GL/gl.h>

using namespace sprinxInstancerValues;

sprinxInstancerUI::sprinxInstancerUI() {}

sprinxInstancerUI::~sprinxInstancerUI() {}

void* sprinxInstancerUI::creator() { return new sprinxInstancerUI; }

void sprinxInstancerUI::getDrawRequests(const MDrawInfo& info, bool objectAndActiveOnly, MDrawRequestQueue& requests)
{
    (void)objectAndActiveOnly;
    sprinx4Maya::addShapeDrawRequest<sprinxInstancer>(*this, info, requests);
}

void sprinxInstancerUI::draw(const MDrawRequest& request, M3dView& view) const
{
    MDrawData data = request.drawData();
    // geometry() hands back an untyped pointer, so this cast has to name the type that
    // addShapeDrawRequest() stored through getDrawData(). The request holds the pointer, not a
    // copy, so the record must outlive it.
    sprinxInstReaderCache* cache = static_cast<sprinxInstReaderCache*>(data.geometry());
    sprinxInstancer* shape = static_cast<sprinxInstancer*>(surfaceShape());
    const MObject node = shape->thisMObject();

    const int drawStyle =
        sprinx4Maya::readDrawSettings(node, sprinxInstancer::aSize, sprinxInstancer::aDrawStyle, shape->iconSizeCm);

    view.beginGL();
    // The viewport gets back the point size and smoothing and the current colour.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_POINT_BIT);
    // Style 3 and up, like the viewport's own bounding box mode, reads no particle and so works
    // with a null cache; the points need one. The logo below is drawn in either case.
    if (drawStyle > 2 || view.displayStyle() == M3dView::kBoundingBox)
        drawBoundingBox();
    else if (cache)
        drawSprinx(cache, drawStyle, view);
    sprinx4Maya::drawSprinxLogo(shape->iconSizeCm);
    glPopAttrib();
    view.endGL();
}

bool sprinxInstancerUI::select(MSelectInfo& selectInfo, MSelectionList& selectionList,
                               MPointArray& worldSpaceSelectPts) const
{
    return sprinx4Maya::selectShape(selectInfo, selectionList, worldSpaceSelectPts);
}

void sprinxInstancerUI::drawBoundingBox() const
{
    const sprinxInstancer* shape = static_cast<const sprinxInstancer*>(surfaceShape());
    sprinx4Maya::drawBoxEdges(shape->pvCache.bbox);
}

void sprinxInstancerUI::drawSprinx(sprinxInstReaderCache* cache, int style, M3dView& view) const
{
    const sprinxInstancer* shape = static_cast<const sprinxInstancer*>(surfaceShape());
    float pointSize = 2.0f;
    MPlug(shape->thisMObject(), sprinxInstancer::aPointSize).getValue(pointSize);

    if (!cache->particles) return;
    const Sprinx::ParticlesData& particles = *cache->particles;
    // A file without a usable position leaves no record of this container to draw with.
    if (!belongsTo(particles, cache->positionAttr) || !readable(cache->positionAttr, 3)) return;
    const Sprinx::ParticleAttribute& position = cache->positionAttr;
    const int count = particles.numParticles();

    // draw() has saved the state this changes, in one group: Mesa (22.3) restores an outer
    // group wrongly once an inner one has been pushed and popped.
    glPointSize(pointSize);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_POINTS);
    for (int i = 0; i < count; ++i) {
        glVertex3f(component(particles, position, i, 0), component(particles, position, i, 1),
                   component(particles, position, i, 2));
    }
    glEnd();
    glDisable(GL_POINT_SMOOTH);

    // The numbers take a second pass over the particles, because text can't be drawn between
    // glBegin() and glEnd().
    if (style == 1) {
        glColor3f(0.0f, 0.0f, 0.0f);
        // The index record may describe an attribute of a file held before: then no number.
        const Sprinx::ParticleAttribute& index = cache->indexAttr;
        const bool numbered = belongsTo(particles, index) && readable(index, 1);
        for (int i = 0; i < count; ++i) {
            MString label;
            if (numbered) {
                // The type decides how the stored bytes become a number: a FLOAT of 7.9 is
                // labelled 7, an INT is taken from its bits, and a VECTOR shows its first
                // component without truncation. Another type leaves the label empty.
                if (index.type == Sprinx::FLOAT)
                    label = static_cast<double>(truncated(component(particles, index, i, 0)));
                else if (index.type == Sprinx::INT)
                    label = static_cast<double>(bits(particles, index, i));
                else if (index.type == Sprinx::VECTOR)
                    label = static_cast<double>(component(particles, index, i, 0));
            }
            const MPoint at(component(particles, position, i, 0), component(particles, position, i, 1),
                            component(particles, position, i, 2), 1.0);
            view.drawText(label, at, M3dView::kLeft);
        }
    }
}
