// sprinxEmitter: its attributes, the sprinxID attribute its connections give particle
// objects, and the evaluation that makes a particle object follow cache files written
// through the library, frame by frame.
#include "EmitterTestUtil.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>

#include <maya/MMatrix.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace emittertest;

// ---- the node

TEST_F(EmitterTest, AttributesHaveTheirNamesDefaultsAndFlags)
{
    standin::Node* node = SprinxTestHost::findNode("sprinxEmitter1");
    ASSERT_NE(node, nullptr);
    // Scene files store this id to find the node type, so changing it would cut saved scenes off
    // from the node.
    EXPECT_EQ(node->typeId, MTypeId(0x116ED0));
    EXPECT_EQ(node->user->type(), MPxNode::kEmitterNode);

    // Points at the node class's static attribute objects, so this table also proves that each
    // static holds the attribute its name promises, which a lookup by name would not show.
    struct Expected
    {
        const char* name;
        const char* shortName;
        const MObject* object;
        bool keyable;
    };
    const Expected table[] = {
        {"cacheDir", "cachD", &sprinxEmitter::aCacheDir, false},
        {"cachePrefix", "cachP", &sprinxEmitter::aCacheFile, false},
        {"cacheOffset", "coff", &sprinxEmitter::aCacheOffset, true},
        {"cacheActive", "cAct", &sprinxEmitter::aCacheActive, true},
        {"staticCache", "statC", &sprinxEmitter::aCacheStatic, true},
        {"cacheFormat", "cachFmt", &sprinxEmitter::aCacheFormat, false},
        {"useEmitterTransform", "uet", &sprinxEmitter::aUseEmitterTransform, true},
        {"iconSize", "isz", &sprinxEmitter::aSize, false},
        {"flipYZ", "fyz", &sprinxEmitter::aFlipYZ, true},
        {"jitterPos", "jpos", &sprinxEmitter::aJitterPos, true},
        {"jitterFreq", "jfreq", &sprinxEmitter::aJitterFreq, true},
        {"sprinxCacheAttributes", "spxCAts", &sprinxEmitter::aSprinxAttributes, false},
        {"mayaPPAttributes", "spxMPPAts", &sprinxEmitter::aMayaPPAttributes, false},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        MFnAttribute fn(*e.object);
        EXPECT_EQ(fn.name(), e.name);
        EXPECT_EQ(fn.shortName(), e.shortName);
        EXPECT_EQ(fn.isKeyable(), e.keyable);
        // True when the short name starts with spx: spxCAts is found at 0, while cachD gives npos.
        // A new array attribute with another prefix would need its own flag in the table.
        EXPECT_EQ(fn.isArray(), std::string(e.shortName).rfind("spx", 0) == 0);
        EXPECT_TRUE(fn.isReadable() && fn.isWritable() && fn.isConnectable() && fn.isStorable());
    }

    // Read through the plugs of a live node this time, so the defaults are seen as a scene sees
    // them rather than as the attribute object reports them.
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("sprinxEmitter1.coff"), 0.0);
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("sprinxEmitter1.cAct"), 1.0);
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("sprinxEmitter1.statC"), 0.0);
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("sprinxEmitter1.cachFmt"), 4.0);
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("sprinxEmitter1.uet"), 0.0);
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("sprinxEmitter1.isz"), 0.25);
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("sprinxEmitter1.fyz"), 0.0);
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("sprinxEmitter1.jpos"), 0.0);
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("sprinxEmitter1.jfreq"), 1.0);

    MFnNumericAttribute jitter(sprinxEmitter::aJitterPos);
    double limit = -1;
    EXPECT_TRUE(jitter.hasMin());
    jitter.getMin(limit);
    EXPECT_EQ(limit, 0.0);
    EXPECT_TRUE(jitter.hasSoftMax());
    // limit still holds 0 from the minimum, so a call that wrote nothing would fail the comparison
    // with 999.
    jitter.getSoftMax(limit);
    EXPECT_EQ(limit, 999.0);

    MFnEnumAttribute format(sprinxEmitter::aCacheFormat);
    EXPECT_TRUE(format.isChannelBoxFlagSet());
    const char* fields[] = {"BGEO", "GEO", "PDA", "PDB", "PDC", "MC", "BIN", "PRT", "PTC", "PTS", "XYZ", "PCD"};
    // The order matters, not just the names: a scene stores the field's number, so a format
    // inserted in the middle would turn a saved 4, PDC, into its neighbour.
    for (short i = 0; i < 12; ++i) EXPECT_EQ(format.fieldName(i), fields[i]) << i;
    short last = 0;
    format.getMax(last);
    EXPECT_EQ(last, 11);
}

TEST_F(EmitterTest, OnlyTheFileChoosingInputsDirtyTheOutput)
{
    connectParticles(0);
    // text picks the string or the number form of setAttr; affects tells whether the output must
    // be dirty afterwards.
    struct Case
    {
        const char* attribute;
        bool text;
        bool affects;
    };
    const Case cases[] = {
        {"cachD", true, true},         {"cachP", true, true}, {"coff", false, true}, {"statC", false, true},
        {"cachFmt", false, true},      {"uet", false, true},  {"jpos", false, true}, {"jfreq", false, true},
        {"cAct", false, false},        {"isz", false, false}, {"fyz", false, false}, {"spxCAts[0]", true, false},
        {"spxMPPAts[0]", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        // Needed in every round: jfreq leaves the output dirty, and cAct right after it would
        // otherwise seem to affect it.
        markOutputClean();
        const std::string plug = std::string("sprinxEmitter1.") + c.attribute;
        if (c.text)
            SprinxTestHost::setAttr(plug, "x");
        else
            SprinxTestHost::setAttr(plug, 1.0);
        // jfreq is set to 1.0, the value it already has, and must still dirty the output, so the
        // act of setting counts and not a change of value.
        EXPECT_EQ(outputDirty(), c.affects);
    }
}

TEST_F(EmitterTest, ConnectionsGiveParticleObjectsTheirIdAttribute)
{
    standin::Node* shape = SprinxTestHost::createParticle("particle1", 2);
    standin::Node* nshape = SprinxTestHost::createParticle("nParticle1", 1, true);
    SprinxTestHost::createPluginNode("sprinxEmitter", "sprinxEmitter2");
    EXPECT_EQ(SprinxTestHost::callbackCount(), 8u); // three scene messages and one connection each

    ASSERT_TRUE(SprinxTestHost::connectEmitter("sprinxEmitter1", "particleShape1"));
    // Maya's particle objects pair a per-particle attribute with an initial-state one named with a
    // trailing 0, so both are expected, each already sized to the two particles.
    for (const char* name : {"sprinxID", "sprinxID0"}) {
        EXPECT_TRUE(shape->particles->has(name, standin::ParticleArrays::Kind::Double)) << name;
        EXPECT_EQ(shape->particles->doubles(name).size(), 2u);
    }
    const standin::Attribute* id = standin::findAttribute(shape, "spxID");
    const standin::Attribute* companion = standin::findAttribute(shape, "spxID0");
    ASSERT_NE(id, nullptr);
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(id->name, "sprinxID");
    EXPECT_EQ(companion->name, "sprinxID0");
    EXPECT_TRUE(id->keyable && id->storable);
    EXPECT_TRUE(!companion->keyable && companion->storable);
    // The second emitter's callback finds the attribute there and says nothing.
    EXPECT_TRUE(SprinxTestHost::messages().empty());

    // Another emitter, an nParticle object, and a plug that is no output: the same.
    ASSERT_TRUE(SprinxTestHost::connect("sprinxEmitter2.cacheOffset", "nParticleShape1.count"));
    EXPECT_TRUE(nshape->particles->has("sprinxID", standin::ParticleArrays::Kind::Double));
    EXPECT_TRUE(nshape->particles->has("sprinxID0", standin::ParticleArrays::Kind::Double));
    // A destination that is no particle object gets nothing.
    ASSERT_TRUE(SprinxTestHost::connect("sprinxEmitter2.cacheOffset", "sprinxEmitter1.cacheOffset"));
    EXPECT_TRUE(emitter->dynamicAttributes.empty());
    EXPECT_TRUE(SprinxTestHost::messages().empty());

    // Breaking a connection runs the same steps: a lost attribute comes back.
    MFnDependencyNode fnShape(SprinxTestHost::object(shape));
    // Both names have to go: createPPAttr, tested below, makes nothing while either of them is
    // present.
    ASSERT_TRUE(fnShape.removeAttribute(fnShape.attribute("sprinxID")));
    ASSERT_TRUE(fnShape.removeAttribute(fnShape.attribute("sprinxID0")));
    ASSERT_FALSE(shape->particles->has("sprinxID"));
    ASSERT_TRUE(SprinxTestHost::disconnect("sprinxEmitter1.output[0]", "particleShape1.newParticles[0]"));
    EXPECT_TRUE(shape->particles->has("sprinxID", standin::ParticleArrays::Kind::Double));

    EXPECT_TRUE(SprinxTestHost::deleteNode("sprinxEmitter2"));
    // Deleting the second emitter has to take its four registrations along, 8 down to 4, and leave
    // the first emitter's in place.
    EXPECT_EQ(SprinxTestHost::callbackCount(), 4u);
}

TEST_F(EmitterTest, CreatePPAttrMakesOneKindOfArrayAndRefusesTheRest)
{
    standin::Node* shape = SprinxTestHost::createParticle("particle1", 3);
    MFnParticleSystem part(SprinxTestHost::object(shape));
    struct Case
    {
        int kind;
        ArrayKind made;
    };
    // The kind numbers createPPAttr understands, with the array each one makes.
    const Case cases[] = {{0, ArrayKind::Int}, {1, ArrayKind::Double}, {2, ArrayKind::Vector}};
    for (const Case& c : cases) {
        const std::string name = "attr" + std::to_string(c.kind);
        EXPECT_TRUE(sprinxEmitter::createPPAttr(part, name.c_str(), ("a" + std::to_string(c.kind)).c_str(), c.kind));
        EXPECT_TRUE(shape->particles->has(name, c.made));
        // The companion's name is the name plus 0, so attr1 comes with attr10.
        EXPECT_TRUE(shape->particles->has(name + "0", c.made));
        // Present already, by either name: nothing made.
        EXPECT_FALSE(sprinxEmitter::createPPAttr(part, name.c_str(), "b", c.kind));
    }
    // Only the companion exists here. That alone must stop the call, and half must not be made
    // without a partner of its own.
    shape->particles->addDoubleAttribute("half0");
    EXPECT_FALSE(sprinxEmitter::createPPAttr(part, "half", "hf", 1));
    EXPECT_FALSE(shape->particles->has("half"));

    // 3 and -1 lie just outside the valid kinds 0 to 2. The unchanged count shows that a refused
    // call leaves neither half of a pair behind.
    const size_t before = shape->particles->names().size();
    EXPECT_FALSE(sprinxEmitter::createPPAttr(part, "odd", "od", 3));
    EXPECT_FALSE(sprinxEmitter::createPPAttr(part, "odd", "od", -1));
    EXPECT_EQ(shape->particles->names().size(), before);

    // A short name taken by another attribute: the addition fails with its warning.
    SprinxTestHost::clearMessages();
    // Relies on the loop above, which gave the short name a1 to attr1. The order of the warnings
    // shows that the companion is tried first and that its failure doesn't keep the main attribute
    // from being tried.
    EXPECT_FALSE(sprinxEmitter::createPPAttr(part, "clash", "a1", 1));
    EXPECT_EQ(SprinxTestHost::messages(emittertest::Kind::Warning),
              (std::vector<std::string>{"SprinxEmitter->error:  was unable to create clash0 attr",
                                        "SprinxEmitter->error:  was unable to create clash attr"}));
}

TEST_F(EmitterTest, InputElementsAndTheWorldPositionHaveFallbacks)
{
    connectParticles(0);
    // Both values differ from 0, so the fallback for a missing element further down can't be
    // mistaken for them.
    SprinxTestHost::setAttr("particleShape1.seed[0]", 12.0);
    SprinxTestHost::setAttr("particleShape1.inheritFactor", 0.75);
    // The host keeps the node as its base class; the cast holds because this node is a
    // sprinxEmitter.
    sprinxEmitter* node = static_cast<sprinxEmitter*>(emitter->user);
    MDataBlock block = standin::Access::dataBlock(emitter);
    EXPECT_EQ(node->seedValue(0, block), 12);
    EXPECT_EQ(node->inheritFactorValue(0, block), 0.75);
    EXPECT_EQ(node->startTimeValue(0, block), MTime(1.0, MTime::kFilm));
    EXPECT_EQ(node->deltaTimeValue(0, block), MTime(1.0, MTime::kFilm));
    // An element that isn't there.
    EXPECT_EQ(node->seedValue(3, block), 0);
    EXPECT_EQ(node->inheritFactorValue(3, block), 0.0);
    EXPECT_EQ(node->startTimeValue(3, block), MTime(0.0, MTime::kFilm));
    EXPECT_EQ(node->deltaTimeValue(3, block), MTime(0.0, MTime::kFilm));

    MMatrix m;
    m[3][0] = 1.5;
    m[3][1] = -2;
    m[3][2] = 40;
    // Maya multiplies row vectors, so the translation sits in row 3. Code that read the last
    // column instead would pick up this 99.
    m[0][3] = 99; // not the translation row
    SprinxTestHost::setWorldMatrix("sprinxEmitter1", m);
    // The w of 7 is there to survive: getWorldPosition may write x, y and z only.
    MPoint point(0, 0, 0, 7);
    EXPECT_TRUE(node->getWorldPosition(point));
    EXPECT_EQ(point, MPoint(1.5, -2, 40, 7));
}

TEST_F(EmitterTest, DrawsTheIconAtItsSizeWhateverTheStyle)
{
    // Ten units across 100 pixels make 10 pixels per unit, the scale behind every width checked
    // below.
    constexpr int kPixels = 100; // the view shows -5 .. 5 on x and z
    if (!SprinxTestHost::makeGLContext(kPixels, kPixels)) GTEST_SKIP() << "no offscreen OpenGL";
    // width is the last lit column minus the first, one less than the columns covered. With
    // nothing lit it comes out as -1 - 100 = -101, so it has meaning only when lit is above 0.
    struct Picture
    {
        int lit = 0, notRed = 0, width = 0;
    };
    // Sets the viewport, background, matrices and colour anew on every call, so pictures can be
    // compared whatever the previous drawing left behind.
    auto render = [&](double size, M3dView::DisplayStyle style, M3dView::DisplayStatus status) {
        SprinxTestHost::setAttr("sprinxEmitter1.iconSize", size);
        glViewport(0, 0, kPixels, kPixels);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-5, 5, -5, 5, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f); // the icon's plane y = 0 faces the eye
        glColor3f(1, 0, 0);
        SprinxTestHost::drawNode("sprinxEmitter1", style, status);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const std::vector<unsigned char> px = SprinxTestHost::readPixels();
        Picture picture;
        int minX = kPixels, maxX = -1;
        for (int y = 0; y < kPixels; ++y)
            for (int x = 0; x < kPixels; ++x) {
                // Four bytes per pixel, row after row: x = 3, y = 2 starts at (200 + 3) * 4 = 812.
                const unsigned char* c = &px[(static_cast<size_t>(y) * kPixels + x) * 4];
                // The background is cleared with alpha 1, so only the three colour bytes can tell
                // a drawn pixel from it.
                if (!c[0] && !c[1] && !c[2]) continue;
                ++picture.lit;
                if (c[1] || c[2]) ++picture.notRed;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        picture.width = maxX - minX;
        return picture;
    };

    const Picture standard = render(1.0, M3dView::kGouraudShaded, M3dView::kDormant);
    EXPECT_GT(standard.lit, 30);
    EXPECT_EQ(standard.notRed, 0); // the view's colour: the node sets none
    EXPECT_GT(standard.width, 40); // +-2.5 icon units of 10 pixels each
    EXPECT_LE(standard.width, 52);
    // Nine combinations, compared for exact equality: the same lines through the same matrices
    // must light the same number of pixels.
    for (auto style : {M3dView::kWireFrame, M3dView::kPoints, M3dView::kBoundingBox})
        for (auto status : {M3dView::kActive, M3dView::kLead, M3dView::kTemplate}) {
            const Picture other = render(1.0, style, status);
            EXPECT_EQ(other.lit, standard.lit);
            EXPECT_EQ(other.width, standard.width);
        }

    // 5 icon units * 1.8 * 10 pixels = 90, which still fits the view. From size 2 on the icon
    // would reach the edges and the width would stop growing.
    const Picture big = render(1.8, M3dView::kGouraudShaded, M3dView::kDormant);
    EXPECT_GT(big.width, 80);
    // At size 0 all points fall together, so one pixel at most may be lit; lit is checked because
    // width says nothing about an empty picture.
    EXPECT_LE(render(0.0, M3dView::kGouraudShaded, M3dView::kDormant).lit, 1);
    // The default size, 0.25 cm.
    SprinxTestHost::setAttr("sprinxEmitter1.iconSize", 0.25);
    // 5 units * 0.25 * 10 pixels = 12.5, so 14 leaves a little room for rounding to whole pixels.
    EXPECT_LE(render(0.25, M3dView::kGouraudShaded, M3dView::kDormant).width, 14);
}

} // namespace
