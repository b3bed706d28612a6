// Each node's attributes against its table: long and short name, kind and type, and the
// default, read through the attribute function sets as a script or Maya would.
#include "SprinxTestHost.h"
#include "sprinxEmitter.h"
#include "sprinxInstancer.h"
#include "sprinxVisualizer.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Registers the emitter, visualizer and instancer nodes with the test host and compares each one's
// attributes with a literal table. Each test creates one node and hands it to checkTable, which
// looks every row up by short name and lets the row's kind select the function set to attach. The
// fixture resets the host before registering and again afterwards, so tests share no nodes and may
// run in any order. The comparison goes from table to node only, so a newly added attribute is
// covered once it has a row here.
enum class Kind
{
    Numeric,
    Colour,
    Typed,
    Unit,
    Enum
};

// One expected attribute. Colour and Enum rows leave type unread, while Typed and Colour rows
// leave def unread, and such fields are written as 0 in the tables.
struct Row
{
    const char* name;
    const char* shortName;
    Kind kind;
    // Means something only together with kind, since three separate API enumerations share this
    // one int.
    int type; // MFnNumericData::Type, MFnData::Type or MFnUnitAttribute::Type
    // Holds every scalar default as a double: booleans as 0 or 1, enums as the field index. The
    // fractional default in use, 0.25, is exact in binary, so it compares equal even after being
    // stored as a float.
    double def;
    bool array;
};

// Plain ints, so that enumerators from different API enumerations fit the single type column and
// the rows stay short.
const int kInt = MFnNumericData::kInt;
const int kBool = MFnNumericData::kBoolean;
const int kFloat = MFnNumericData::kFloat;
const int kString = MFnData::kString;
const int kDistance = MFnUnitAttribute::kDistance;

// An ASSERT returns from this function, so a missing attribute or one of the wrong kind ends the
// table there, while a failed EXPECT lets the later rows run. The function has to return void for
// the ASSERT macros to compile.
void checkTable(standin::Node* node, const std::vector<Row>& rows)
{
    MObject object = SprinxTestHost::object(node);
    MFnDependencyNode fnNode(object);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MStatus status;
        MObject attribute = fnNode.attribute(row.shortName, &status);
        ASSERT_TRUE(status);
        ASSERT_FALSE(attribute.isNull());
        MFnAttribute fn(attribute);
        EXPECT_EQ(std::string(fn.name().asChar()), row.name);
        // The lookup above accepts long names as well, so finding the attribute does not prove
        // that the string is its short name; this comparison does.
        EXPECT_EQ(std::string(fn.shortName().asChar()), row.shortName);
        EXPECT_EQ(fn.isArray(), row.array);
        switch (row.kind) {
        case Kind::Numeric: {
            // The kind is settled before the function set is attached, because answers from a set
            // attached to an incompatible object would mean nothing.
            ASSERT_TRUE(attribute.hasFn(MFn::kNumericAttribute));
            MFnNumericAttribute numeric(attribute);
            EXPECT_EQ(numeric.unitType(), row.type);
            // No row expects -99, so a getDefault that leaves the variable untouched can't pass
            // for a default of 0.
            double def = -99;
            EXPECT_TRUE(numeric.getDefault(def));
            EXPECT_DOUBLE_EQ(def, row.def);
            break;
        }
        case Kind::Colour: {
            ASSERT_TRUE(attribute.hasFn(MFn::kNumericAttribute));
            MFnNumericAttribute numeric(attribute);
            // A colour is one attribute of three floats, which def can't hold. The expected red is
            // therefore fixed in this case, and a colour with another default would need more
            // fields in Row.
            EXPECT_EQ(numeric.unitType(), MFnNumericData::k3Float);
            EXPECT_TRUE(numeric.isUsedAsColor());
            float r = -1, g = -1, b = -1;
            EXPECT_TRUE(numeric.getDefault(r, g, b));
            EXPECT_EQ(r, 1.0f);
            EXPECT_EQ(g, 0.0f);
            EXPECT_EQ(b, 0.0f);
            break;
        }
        case Kind::Typed: {
            ASSERT_TRUE(attribute.hasFn(MFn::kTypedAttribute));
            MFnTypedAttribute typed(attribute);
            EXPECT_EQ(typed.attrType(), row.type);
            MObject def;
            // The status is left unchecked on purpose of the next line: what counts is that def is
            // still null afterwards.
            typed.getDefault(def);
            EXPECT_TRUE(def.isNull()); // created without a default object
            break;
        }
        case Kind::Unit: {
            ASSERT_TRUE(attribute.hasFn(MFn::kUnitAttribute));
            MFnUnitAttribute unit(attribute);
            EXPECT_EQ(unit.unitType(), row.type);
            double def = -99;
            EXPECT_TRUE(unit.getDefault(def));
            EXPECT_DOUBLE_EQ(def, row.def); // internal units: centimetres
            break;
        }
        case Kind::Enum: {
            ASSERT_TRUE(attribute.hasFn(MFn::kEnumAttribute));
            MFnEnumAttribute enumeration(attribute);
            short def = -99;
            EXPECT_TRUE(enumeration.getDefault(def));
            // Enum defaults are field indexes: a cacheFormat row holds 4.0, which is cast to the
            // short 4 before comparing.
            EXPECT_EQ(def, static_cast<short>(row.def));
            break;
        }
        }
    }
}

// Registers all three types for every test, although each test creates just one node.
class AttributeTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears whatever an earlier test in the same process left, so the registrations below
        // start from an empty host.
        SprinxTestHost::reset();
        MObject pluginObject = SprinxTestHost::pluginObject();
        MFnPlugin plugin(pluginObject);
        // Registering runs the type's initialize, which creates the attributes, so it has to come
        // before any node is created. A fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(plugin.registerNode("sprinxEmitter", sprinxEmitter::id, sprinxEmitter::creator,
                                        sprinxEmitter::initialize, MPxNode::kEmitterNode));
        // Shapes go through registerShape because they bring a second creator, for their UI class;
        // the emitter has none and is registered as a plain node of emitter kind.
        ASSERT_TRUE(plugin.registerShape("sprinxVisualizer", sprinxVisualizer::id, sprinxVisualizer::creator,
                                         sprinxVisualizer::initialize, sprinxVisualizerUI::creator));
        ASSERT_TRUE(plugin.registerShape("sprinxInstancer", sprinxInstancer::id, sprinxInstancer::creator,
                                         sprinxInstancer::initialize, sprinxInstancerUI::creator));
    }
    // gtest calls this after a failed assertion too, so a broken test doesn't leave its nodes to
    // the next one.
    void TearDown() override { SprinxTestHost::reset(); }
};

TEST_F(AttributeTableTest, Emitter)
{
    standin::Node* node = SprinxTestHost::createPluginNode("sprinxEmitter");
    // Fatal, because checkTable goes straight on to use the node.
    ASSERT_NE(node, nullptr);
    checkTable(node, {
                         {"cacheDir", "cachD", Kind::Typed, kString, 0, false},
                         {"cachePrefix", "cachP", Kind::Typed, kString, 0, false},
                         {"cacheOffset", "coff", Kind::Numeric, kInt, 0, false},
                         {"cacheActive", "cAct", Kind::Numeric, kBool, 1, false},
                         {"staticCache", "statC", Kind::Numeric, kBool, 0, false},
                         {"cacheFormat", "cachFmt", Kind::Enum, 0, 4, false},
                         {"useEmitterTransform", "uet", Kind::Numeric, kBool, 0, false},
                         {"iconSize", "isz", Kind::Unit, kDistance, 0.25, false},
                         {"flipYZ", "fyz", Kind::Numeric, kBool, 0, false},
                         {"jitterPos", "jpos", Kind::Numeric, kFloat, 0, false},
                         {"jitterFreq", "jfreq", Kind::Numeric, kFloat, 1.0, false},
                         {"sprinxCacheAttributes", "spxCAts", Kind::Typed, kString, 0, true},
                         {"mayaPPAttributes", "spxMPPAts", Kind::Typed, kString, 0, true},
                     });
}

// The time row is a plain int here but a time unit in the instancer's table, so rows can't be
// copied between the two unchecked.
TEST_F(AttributeTableTest, Visualizer)
{
    standin::Node* node = SprinxTestHost::createPluginNode("sprinxVisualizer");
    ASSERT_NE(node, nullptr);
    checkTable(node, {
                         {"updateCache", "upc", Kind::Numeric, kInt, 0, false},
                         {"iconSize", "isz", Kind::Unit, kDistance, 0.25, false},
                         {"flipYZ", "fyz", Kind::Numeric, kBool, 0, false},
                         {"drawSkip", "dsk", Kind::Numeric, kInt, 0, false},
                         {"cacheDir", "cachD", Kind::Typed, kString, 0, false},
                         {"cachePrefix", "cachP", Kind::Typed, kString, 0, false},
                         {"cacheOffset", "coff", Kind::Numeric, kInt, 0, false},
                         {"staticCache", "statC", Kind::Numeric, kBool, 0, false},
                         {"cacheActive", "cAct", Kind::Numeric, kBool, 1, false},
                         {"cacheFormat", "cachFmt", Kind::Enum, 0, 4, false},
                         {"sprinxCacheAttributes", "spxCAts", Kind::Typed, kString, 0, true},
                         {"colorFrom", "cfrm", Kind::Numeric, kInt, -1, false},
                         {"opacityFrom", "ofrm", Kind::Numeric, kInt, -1, false},
                         {"radiusFrom", "rfrm", Kind::Numeric, kInt, -1, false},
                         {"pointSize", "ptsz", Kind::Numeric, kInt, 2, false},
                         {"defaultPointColor", "dpc", Kind::Colour, 0, 0, false},
                         {"defaultAlpha", "dalf", Kind::Numeric, kFloat, 1.0, false},
                         {"invertAlpha", "ialph", Kind::Numeric, kBool, 0, false},
                         {"defaultRadius", "drad", Kind::Numeric, kFloat, 1.0, false},
                         {"drawStyle", "drwStyl", Kind::Enum, 0, 0, false},
                         {"forceReload", "frel", Kind::Numeric, kBool, 0, false},
                         {"renderCachePath", "rcp", Kind::Typed, kString, 0, false},
                         {"time", "tm", Kind::Numeric, kInt, 0, false},
                     });
}

// The short name rfrm belongs to rotationFrom here and to radiusFrom on the visualizer. That is no
// clash, since short names need to be unique only within a node, and checkTable looks them up on
// the node it is given.
TEST_F(AttributeTableTest, Instancer)
{
    standin::Node* node = SprinxTestHost::createPluginNode("sprinxInstancer");
    ASSERT_NE(node, nullptr);
    checkTable(node, {
                         {"updateCache", "upc", Kind::Numeric, kInt, 0, false},
                         {"iconSize", "isz", Kind::Unit, kDistance, 0.25, false},
                         {"flipYZ", "fyz", Kind::Numeric, kBool, 0, false},
                         {"cacheDir", "cachD", Kind::Typed, kString, 0, false},
                         {"cachePrefix", "cachP", Kind::Typed, kString, 0, false},
                         {"cacheOffset", "coff", Kind::Numeric, kInt, 0, false},
                         {"staticCache", "statC", Kind::Numeric, kBool, 0, false},
                         {"cacheActive", "cAct", Kind::Numeric, kBool, 1, false},
                         {"cacheFormat", "cachFmt", Kind::Enum, 0, 4, false},
                         {"sprinxCacheAttributes", "spxCAts", Kind::Typed, kString, 0, true},
                         {"pointSize", "ptsz", Kind::Numeric, kInt, 2, false},
                         {"drawStyle", "drwStyl", Kind::Enum, 0, 0, false},
                         {"forceReload", "frel", Kind::Numeric, kBool, 0, false},
                         {"renderCachePath", "rcp", Kind::Typed, kString, 0, false},
                         {"rotationFrom", "rfrm", Kind::Numeric, kInt, -1, false},
                         {"lastRotationFrom", "lrfrm", Kind::Numeric, kInt, -1, false},
                         {"scaleFrom", "sfrm", Kind::Numeric, kInt, -1, false},
                         {"lastScaleFrom", "lsfrm", Kind::Numeric, kInt, -1, false},
                         {"indexFrom", "ifrm", Kind::Numeric, kInt, -1, false},
                         {"shaderIndexFrom", "sifrm", Kind::Numeric, kInt, -1, false},
                         {"instanceData", "instd", Kind::Typed, MFnData::kDynArrayAttrs, 0, false},
                         {"computeVeloPos", "cvp", Kind::Numeric, kBool, 0, false},
                         {"time", "tm", Kind::Unit, MFnUnitAttribute::kTime, 0, false},
                     });
}

} // namespace
