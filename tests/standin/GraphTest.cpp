/*
 * Runs small plug-in nodes, emitters and a command inside the host's dependency graph and checks
 * when they compute, what connections carry and how registration and callbacks behave. The fixture
 * resets the host and registers two node types; tests then create nodes by name, connect or set
 * plugs, and pull values, which is what makes compute run. Each compute reads its inputs from the
 * data block, writes the output and marks it clean. Compute counts, connection logs and scene
 * totals live outside the nodes, so they are zeroed before they are checked. The final test
 * exercises data objects without the fixture.
 */
#include <maya/MArgDatabase.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDGMessage.h>
#include <maya/MDataBlock.h>
#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnParticleSystem.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPlugArray.h>
#include <maya/MPxCommand.h>
#include <maya/MPxEmitterNode.h>
#include <maya/MPxNode.h>
#include <maya/MSceneMessage.h>
#include <maya/MSelectionList.h>

#include <SprinxTestHost.h>

#include <gtest/gtest.h>

namespace {

// A node whose output is twice its input plus its frame, counting its evaluations.
class Doubler : public MPxNode
{
public:
    // Shared by all Doubler nodes and filled in by initialize; compute compares the requested plug
    // with them.
    static MObject aInput, aTime, aName, aMode, aOutput, aLabels;
    static int computes;
    static MTypeId id;
    static void* creator() { return new Doubler; }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        MFnUnitAttribute u;
        MFnTypedAttribute t;
        MFnEnumAttribute e;
        // The default of 1.5 is why an untouched node at time 0 answers 2 * 1.5 + 0 = 3.
        aInput = n.create("input", "in", MFnNumericData::kDouble, 1.5);
        n.setKeyable(true);
        aTime = u.create("time", "tm", MFnUnitAttribute::kTime, 0.0);
        aName = t.create("label", "lb", MFnData::kString);
        aMode = e.create("mode", "md", 0);
        e.addField("A", 0);
        e.addField("B", 1);
        // Overrides the 0 passed to create, so a new node's mode reads 1.
        e.setDefault(1);
        aOutput = n.create("output", "out", MFnNumericData::kDouble, 0.0);
        // The value comes from compute alone, so it must not be settable from outside.
        n.setWritable(false);
        aLabels = t.create("labels", "lbs", MFnData::kString);
        t.setArray(true);
        for (const MObject* a : {&aInput, &aTime, &aName, &aMode, &aOutput, &aLabels}) addAttribute(*a);
        // These relations decide what dirties the output. The label attributes have none, so
        // setting d1.label leaves the output clean; mode has one although compute never reads it.
        attributeAffects(aInput, aOutput);
        attributeAffects(aTime, aOutput);
        return attributeAffects(aMode, aOutput);
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        if (plug != aOutput) return MS::kUnknownParameter;
        // Counted before the input is checked, so failed runs count as well.
        ++computes;
        double in = block.inputValue(aInput).asDouble();
        if (in < 0) return MS::kFailure; // leaves the output dirty
        double frame = block.inputValue(aTime).asTime().value();
        MDataHandle out = block.outputValue(aOutput);
        out.set(2 * in + frame);
        out.setClean();
        return MS::kSuccess;
    }
};
MObject Doubler::aInput, Doubler::aTime, Doubler::aName, Doubler::aMode, Doubler::aOutput, Doubler::aLabels;
int Doubler::computes = 0;
MTypeId Doubler::id(0x7f001);

// An emitter that writes its seed element and the frame into its output data.
class TestEmitter : public MPxEmitterNode
{
public:
    static void* creator() { return new TestEmitter; }
    static MStatus initialize() { return MS::kSuccess; }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        // Compares the attribute and not the plug, because the request is for one element, such as
        // output[1].
        if (plug.attribute() != mOutput) return MS::kUnknownParameter;
        unsigned int index = plug.logicalIndex();
        MArrayDataHandle seeds = block.inputArrayValue(mSeed);
        // Seeds pair with outputs by logical index: output[1] uses seed[1], and -1 is written when
        // that element does not exist.
        int seed = seeds.jumpToElement(index) ? seeds.inputValue().asInt() : -1;
        double frame = block.inputValue(mCurrentTime).asTime().value();
        MArrayDataHandle outArray = block.outputArrayValue(mOutput);
        MArrayDataBuilder builder = outArray.builder();
        // Takes a logical index, so output[1] can be built without an output[0].
        MDataHandle out = builder.addElement(index);
        MFnArrayAttrsData fn;
        MObject data = fn.create();
        // The returned array shares its storage with data, so appending fills the object that is
        // handed to the output below.
        fn.doubleArray("seed").append(seed);
        fn.doubleArray("frame").append(frame);
        out.set(data);
        // The new element becomes part of the output array only once the builder is set back.
        outArray.set(builder);
        block.setClean(plug);
        return MS::kSuccess;
    }
};

// An emitter that, like the plug-in's, gives every particle shape it is connected to an id
// array, and removes its callback when it goes.
class TaggingEmitter : public MPxEmitterNode
{
public:
    // Counts live instances, which lets the test see that deleting a node really destroys its user
    // object.
    static int alive;
    static void* creator() { return new TaggingEmitter; }
    static MStatus initialize() { return MS::kSuccess; }
    TaggingEmitter() { ++alive; }
    ~TaggingEmitter() override
    {
        // The callback is registered with the message system, not tied to this object, so it has
        // to be removed here or it would outlive the node.
        MMessage::removeCallback(callback_);
        --alive;
    }
    // Each node registers its own callback, so with two nodes alive onConnect runs twice for one
    // connection.
    void postConstructor() override { callback_ = MDGMessage::addConnectionCallback(onConnect); }
    static void onConnect(MPlug& src, MPlug& dst, bool, void*)
    {
        MFnDependencyNode srcNode(src.node()), dstNode(dst.node());
        // The callback hears about connections between any nodes. The id must equal the one
        // NodeCallbacksLiveAsLongAsTheirNode registers for tagger, or nothing gets tagged.
        if (srcNode.typeId() != MTypeId(0x7f003) || dstNode.typeName() != "particle") return;
        MFnParticleSystem ps(dst.node());
        // Stops the second node's callback from adding the attributes again for the same
        // connection.
        if (ps.isPerParticleDoubleAttribute("tagID")) return;
        MFnTypedAttribute t;
        dstNode.addAttribute(t.create("tagID0", "tg0", MFnData::kDoubleArray));
        // Added last because its presence is the marker tested above: once tagID is found, tagID0
        // has been dealt with too.
        dstNode.addAttribute(t.create("tagID", "tg", MFnData::kDoubleArray));
    }

private:
    MCallbackId callback_ = 0;
};
int TaggingEmitter::alive = 0;

std::vector<std::string> connectionsSeen;
void onConnection(MPlug& src, MPlug& dst, bool made, void*)
{
    // Builds entries such as +a.out>b.in, with a minus for a broken connection; plug names use the
    // short attribute names.
    connectionsSeen.push_back(std::string(made ? "+" : "-") + src.name().asChar() + ">" + dst.name().asChar());
}
int sceneCalls = 0;
// Adds the int behind the pointer on every call, so the total is calls times weight. The int must
// stay alive as long as messages can arrive.
void onScene(void* data) { sceneCalls += *static_cast<int*>(data); }

class GraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the registrations, since a type name or id that is already taken is
        // refused.
        SprinxTestHost::reset();
        // A static count survives the reset, so it is cleared separately.
        Doubler::computes = 0;
        MObject pluginObject = SprinxTestHost::pluginObject();
        MFnPlugin plugin(pluginObject, "tests", "1.0", "Any");
        ASSERT_TRUE(plugin.registerNode("doubler", Doubler::id, Doubler::creator, Doubler::initialize));
        // The kEmitterNode argument has to agree with the MPxEmitterNode base class; leaving it
        // out would register a plain dependency node.
        ASSERT_TRUE(plugin.registerNode("testEmitter", MTypeId(0x7f002), TestEmitter::creator, TestEmitter::initialize,
                                        MPxNode::kEmitterNode));
    }
    void TearDown() override { SprinxTestHost::reset(); }
};

TEST_F(GraphTest, ComputeRunsOnPullOnlyWhenDirty)
{
    SprinxTestHost::createPluginNode("doubler", "d1");
    EXPECT_TRUE(SprinxTestHost::isDirty("d1.output"));
    // A new node starts dirty. The first pull computes 3, and the second, through the long name,
    // reuses it, so the count stays at 1.
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("d1.out"), 3.0);
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("d1.output"), 3.0);
    EXPECT_EQ(Doubler::computes, 1);
    EXPECT_TRUE(SprinxTestHost::setAttr("d1.input", 4.0));
    EXPECT_TRUE(SprinxTestHost::isDirty("d1.output"));
    EXPECT_EQ(Doubler::computes, 1); // nothing pulled yet
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("d1.output"), 8.0);
    EXPECT_EQ(Doubler::computes, 2);
    // An attribute that affects nothing leaves the output clean.
    EXPECT_TRUE(SprinxTestHost::setAttr("d1.label", "x"));
    EXPECT_FALSE(SprinxTestHost::isDirty("d1.output"));
    EXPECT_EQ(SprinxTestHost::getString("d1.lb"), "x");
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("d1.mode"), 1.0);
}

TEST_F(GraphTest, EvaluateReturnsWhatComputeReturned)
{
    SprinxTestHost::createPluginNode("doubler", "a");
    SprinxTestHost::createPluginNode("doubler", "b");
    ASSERT_TRUE(SprinxTestHost::connect("a.output", "b.input"));
    // Pulling b pulls a first, hence two computes: a gives 2 * 1.5 = 3 and b gives 2 * 3 = 6.
    EXPECT_EQ(SprinxTestHost::evaluate("b.output"), MS::kSuccess);
    EXPECT_EQ(Doubler::computes, 2);
    // A failed compute leaves its plug dirty, so every pull runs it again; a destination
    // reports its source's compute. b's own compute succeeds whatever its input gave it.
    ASSERT_TRUE(SprinxTestHost::setAttr("a.input", -1.0));
    EXPECT_EQ(SprinxTestHost::evaluate("a.output"), MS::kFailure);
    EXPECT_EQ(SprinxTestHost::evaluate("a.output"), MS::kFailure);
    EXPECT_EQ(SprinxTestHost::evaluate("b.input"), MS::kFailure);
    EXPECT_EQ(SprinxTestHost::evaluate("b.output"), MS::kSuccess);
    // The new value dirties both nodes, so a yields 2 * 2 = 4 and b yields 2 * 4 = 8.
    ASSERT_TRUE(SprinxTestHost::setAttr("a.input", 2.0));
    EXPECT_EQ(SprinxTestHost::evaluate("b.output"), MS::kSuccess);
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("b.output"), 8.0);
    // Clean plugs run nothing; a plug that does not exist is an invalid parameter.
    EXPECT_EQ(SprinxTestHost::evaluate("b.output"), MS::kSuccess);
    EXPECT_EQ(SprinxTestHost::evaluate("b.nothing"), MS::kInvalidParameter);
}

TEST_F(GraphTest, ConnectionsCarryValuesAndTimeAcrossNodes)
{
    SprinxTestHost::createPluginNode("doubler", "a");
    SprinxTestHost::createPluginNode("doubler", "b");
    MDGMessage::addConnectionCallback(onConnection);
    // The log is shared with other tests, so old entries have to go before the exact comparison.
    connectionsSeen.clear();
    ASSERT_TRUE(SprinxTestHost::connect("a.output", "b.input"));
    ASSERT_TRUE(MGlobal::executeCommand("connectAttr time1.outTime b.time"));
    EXPECT_FALSE(SprinxTestHost::connect("a.output", "b.input")); // already has a source
    EXPECT_FALSE(SprinxTestHost::setAttr("b.input", 1.0));        // connected destinations are read-only
    // Two entries only: the refused connection and the refused setAttr reach no callback.
    EXPECT_EQ(connectionsSeen, (std::vector<std::string>{"+a.out>b.in", "+time1.o>b.tm"}));

    SprinxTestHost::setTime(10.0);
    // Time is connected to b alone, so a still gives 3 and only b adds the frame: 2 * 3 + 10 = 16.
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("b.output"), 2 * 3.0 + 10.0);
    SprinxTestHost::setAttr("a.input", 0.5);
    // Dirt crosses the connection from a.input to b.output before anything is pulled.
    EXPECT_TRUE(SprinxTestHost::isDirty("b.output"));
    EXPECT_DOUBLE_EQ(SprinxTestHost::getDouble("b.output"), 2 * 1.0 + 10.0);

    MPlugArray sources;
    // The two flags ask for plugs feeding this one and not for plugs it feeds; the emitter test
    // below swaps them.
    EXPECT_TRUE(SprinxTestHost::plug("b.input").connectedTo(sources, true, false));
    ASSERT_EQ(sources.length(), 1u);
    EXPECT_EQ(sources[0].name(), "a.out");
    EXPECT_TRUE(sources[0] == Doubler::aOutput);

    // Times reach an integer attribute as frames of the ui unit, rounded.
    ASSERT_TRUE(SprinxTestHost::connect("time1.outTime", "a.mode"));
    SprinxTestHost::setTime(10.6);
    EXPECT_EQ(SprinxTestHost::plug("a.mode").asInt(), 11);
    // Half a second is 12 frames at 24 frames a second.
    SprinxTestHost::setTime(MTime(0.5, MTime::kSeconds));
    EXPECT_EQ(SprinxTestHost::plug("a.mode").asInt(), 12);

    // Disconnecting is logged with a minus and makes b.input settable again.
    ASSERT_TRUE(SprinxTestHost::disconnect("a.output", "b.input"));
    EXPECT_EQ(connectionsSeen.back(), "-a.out>b.in");
    EXPECT_TRUE(SprinxTestHost::setAttr("b.input", 1.0));
}

TEST_F(GraphTest, EmitterOutputElementsComputeFromTheirInputs)
{
    SprinxTestHost::createPluginNode("testEmitter", "em");
    standin::Node* shape = SprinxTestHost::createParticle("particle1");
    ASSERT_NE(shape, nullptr);
    // The two element indices need not match; the seed set below uses index 1 because it follows
    // the emitter's output.
    ASSERT_TRUE(SprinxTestHost::connect("em.output[1]", "particleShape1.newParticles[0]"));
    ASSERT_TRUE(SprinxTestHost::connect("time1.outTime", "em.currentTime"));
    SprinxTestHost::setAttr("em.seed[1]", 7.0);
    SprinxTestHost::setTime(5.0);

    MObject data;
    // Reading the shape's input runs the emitter's compute for output[1] across the connection.
    ASSERT_TRUE(SprinxTestHost::plug("particleShape1.newParticles[0]").getValue(data));
    MFnArrayAttrsData fn(data);
    MFnArrayAttrsData::Type type;
    ASSERT_TRUE(fn.checkArrayExist("seed", type));
    EXPECT_EQ(type, MFnArrayAttrsData::kDoubleArray);
    EXPECT_EQ(fn.getDoubleData("seed")[0], 7.0);
    EXPECT_EQ(fn.getDoubleData("frame")[0], 5.0);
    MStatus st;
    // The array exists but holds doubles, so asking for vectors fails instead of converting.
    fn.getVectorData("seed", &st);
    EXPECT_FALSE(st);

    MPlugArray out;
    SprinxTestHost::plug("em.output[1]").connectedTo(out, false, true);
    ASSERT_EQ(out.length(), 1u);
    EXPECT_EQ(MFnDependencyNode(out[0].node()).typeName(), "particle");
    // Counts existing elements, not the highest index plus one, so output[1] alone gives 1.
    EXPECT_EQ(SprinxTestHost::plug("em.output").numElements(), 1u);
}

TEST_F(GraphTest, ConnectEmitterWiresTheShapesInputs)
{
    SprinxTestHost::createPluginNode("testEmitter", "em");
    SprinxTestHost::createParticle("particle1");
    MDGMessage::addConnectionCallback(onConnection);
    connectionsSeen.clear();
    ASSERT_TRUE(MGlobal::executeCommand("connectDynamic -em em particle1"));
    // Only the first connection runs from emitter to shape. The next five feed the shape's own
    // settings back to element 0 of the emitter's inputs, and the last one supplies the time.
    EXPECT_EQ(connectionsSeen,
              (std::vector<std::string>{"+em.ot[0]>particleShape1.nwp[0]", "+particleShape1.ifl>em.ifl[0]",
                                        "+particleShape1.stt>em.stt[0]", "+particleShape1.dt>em.dt[0]",
                                        "+particleShape1.inh>em.inh[0]", "+particleShape1.sd[0]>em.sd[0]",
                                        "+time1.o>em.ct"}));
    // Set on the shape, the seed goes to em.seed[0] through that wiring and comes back in the
    // emitted data.
    SprinxTestHost::setAttr("particleShape1.seed[0]", 3.0);
    SprinxTestHost::setTime(2.0);
    MObject data;
    ASSERT_TRUE(SprinxTestHost::evaluate("particleShape1.newParticles[0]"));
    ASSERT_TRUE(SprinxTestHost::plug("particleShape1.newParticles[0]").getValue(data));
    EXPECT_EQ(MFnArrayAttrsData(data).getDoubleData("seed")[0], 3.0);
    MTime start = SprinxTestHost::plug("em.startTime[0]").asMTime();
    EXPECT_DOUBLE_EQ(start.value(), 1.0);
}

TEST_F(GraphTest, NodeCallbacksLiveAsLongAsTheirNode)
{
    MObject pluginObject = SprinxTestHost::pluginObject();
    MFnPlugin plugin(pluginObject);
    ASSERT_TRUE(plugin.registerNode("tagger", MTypeId(0x7f003), TaggingEmitter::creator, TaggingEmitter::initialize,
                                    MPxNode::kEmitterNode));
    SprinxTestHost::createPluginNode("tagger", "t1");
    SprinxTestHost::createPluginNode("tagger", "t2");
    // Three particles exist before tagging, so the arrays added later must already have three
    // entries each.
    SprinxTestHost::createParticle("particle1", 3);
    // One callback for each tagger; the fixture registers none of its own.
    EXPECT_EQ(SprinxTestHost::callbackCount(), 2u);
    ASSERT_TRUE(SprinxTestHost::connectEmitter("t1", "particleShape1"));
    standin::ParticleArrays* p = SprinxTestHost::particles("particleShape1");
    EXPECT_TRUE(p->has("tagID", standin::ParticleArrays::Kind::Double));
    EXPECT_EQ(p->doubles("tagID0").size(), 3u);
    // Deletion has to run the destructor, which removes t2's callback and lowers the live count.
    EXPECT_TRUE(SprinxTestHost::deleteNode("t2"));
    EXPECT_EQ(TaggingEmitter::alive, 1);
    EXPECT_EQ(SprinxTestHost::callbackCount(), 1u);
    EXPECT_FALSE(plugin.deregisterNode(MTypeId(0x7f003))); // t1 is still in the scene
    SprinxTestHost::reset();
    EXPECT_EQ(TaggingEmitter::alive, 0);
    EXPECT_EQ(SprinxTestHost::callbackCount(), 0u);
}

TEST_F(GraphTest, DynamicAttributesOnParticleShapesArePerParticleArrays)
{
    SprinxTestHost::createParticle("particle1", 2);
    MSelectionList list;
    list.add("particleShape1");
    MObject shape;
    list.getDependNode(0, shape);
    MFnTypedAttribute t;
    MObject companion = t.create("sprinxID0", "spxID0", MFnData::kDoubleArray);
    MObject id = t.create("sprinxID", "spxID", MFnData::kDoubleArray);
    MFnDependencyNode fn(shape);
    ASSERT_TRUE(fn.addAttribute(companion));
    ASSERT_TRUE(fn.addAttribute(id));
    // A taken long name is enough for refusal, even with an unused short name.
    EXPECT_FALSE(fn.addAttribute(t.create("sprinxID", "other", MFnData::kDoubleArray)));
    MFnParticleSystem ps(shape);
    EXPECT_TRUE(ps.isPerParticleDoubleAttribute("sprinxID"));
    EXPECT_TRUE(ps.isPerParticleDoubleAttribute("sprinxID0"));
    MDoubleArray values;
    // The return value is the number of entries, one per particle, although nothing has been
    // written yet.
    EXPECT_EQ(ps.getPerParticleAttribute("sprinxID", values), 2u);
    EXPECT_TRUE(fn.hasAttribute("spxID"));
    EXPECT_FALSE(fn.findPlug("sprinxID", false).isNull());
}

TEST_F(GraphTest, ArrayElementsAndMelEditing)
{
    SprinxTestHost::createPluginNode("doubler", "d1");
    MFnDependencyNode fn(SprinxTestHost::object(SprinxTestHost::findNode("d1")));
    MPlug labels = fn.findPlug("labels", false);
    ASSERT_FALSE(labels.isNull());
    EXPECT_TRUE(labels.isArray());
    // Setting a value creates the element, so indices 0, 1 and 5 leave three elements with a gap
    // between them.
    for (unsigned int i : {0u, 1u, 5u}) labels.elementByLogicalIndex(i).setValue(MString("n") + static_cast<int>(i));
    EXPECT_EQ(labels.numElements(), 3u);
    // The bracket operator counts existing elements, so position 2 is the one with logical index
    // 5.
    EXPECT_EQ(labels[2].logicalIndex(), 5u);
    EXPECT_EQ(labels.elementByLogicalIndex(1).asString(), "n1");
    EXPECT_EQ(labels.elementByLogicalIndex(1).name(), "d1.lbs[1]");
    // The first flag adds the node name and the last one asks for long attribute names, giving
    // labels instead of lbs.
    EXPECT_EQ(labels.partialName(true, false, false, false, false, true), "d1.labels");
    MSelectionList byName;
    ASSERT_TRUE(byName.add("d1.lbs[5]"));
    MPlug fromList;
    ASSERT_TRUE(byName.getPlug(0, fromList));
    EXPECT_EQ(fromList.asString(), "n5");
    ASSERT_TRUE(
        MGlobal::executeCommand("removeMultiInstance -b true d1.lbs[1]; removeMultiInstance -b true d1.lbs[5]"));
    // Both commands in the string must have run: three elements less two leaves only index 0.
    EXPECT_EQ(labels.numElements(), 1u);
    ASSERT_TRUE(MGlobal::executeCommand("setAttr -type \"string\" d1.label \"a b\"; setAttr d1.input 2"));
    EXPECT_EQ(SprinxTestHost::getString("d1.label"), "a b");
    double v = 0;
    ASSERT_TRUE(MGlobal::executeCommand("getAttr d1.output", v));
    EXPECT_DOUBLE_EQ(v, 4.0);
    MString name;
    ASSERT_TRUE(MGlobal::executeCommand("createNode doubler -n d2", name));
    EXPECT_EQ(name, "d2");
    EXPECT_FALSE(MGlobal::executeCommand("createNode noSuchType"));
}

TEST_F(GraphTest, RegistrationAndCallbacks)
{
    MObject pluginObject = SprinxTestHost::pluginObject();
    MFnPlugin plugin(pluginObject);
    // A taken name is refused even with a free id, and on the next line a taken id even with a
    // free name.
    EXPECT_FALSE(plugin.registerNode("doubler", MTypeId(0x7f009), Doubler::creator, Doubler::initialize));
    EXPECT_FALSE(plugin.registerNode("other", Doubler::id, Doubler::creator, Doubler::initialize));
    // Name and id are both free here, so the refusal comes from the host's forced failure alone,
    // and the type must not stay registered.
    SprinxTestHost::failRegistration("third");
    EXPECT_FALSE(plugin.registerNode("third", MTypeId(0x7f00a), Doubler::creator, Doubler::initialize));
    EXPECT_FALSE(SprinxTestHost::isNodeTypeRegistered("third"));

    EXPECT_TRUE(plugin.deregisterNode(MTypeId(0x7f002)));
    EXPECT_FALSE(plugin.deregisterNode(MTypeId(0x7f002)));
    // The forced failure covers a single attempt, so the second try succeeds.
    SprinxTestHost::failDeregistration("doubler");
    EXPECT_FALSE(plugin.deregisterNode(Doubler::id));
    EXPECT_TRUE(plugin.deregisterNode(Doubler::id));

    int weight = 2;
    sceneCalls = 0;
    MCallbackId a = MSceneMessage::addCallback(MSceneMessage::kAfterOpen, onScene, &weight);
    MSceneMessage::addCallback(static_cast<MSceneMessage::Message>(12), onScene, &weight);
    SprinxTestHost::sendSceneMessage(6);
    SprinxTestHost::sendSceneMessage(12);
    SprinxTestHost::sendSceneMessage(4);
    // Messages 6 and 12 each add the weight of 2, and 4 has no listener, so the total is 4.
    EXPECT_EQ(sceneCalls, 4);
    EXPECT_TRUE(MMessage::removeCallback(a));
    EXPECT_FALSE(MMessage::removeCallback(a));
    SprinxTestHost::sendSceneMessage(6);
    EXPECT_EQ(sceneCalls, 4);
    // Only the callback for message 12 is left.
    EXPECT_EQ(SprinxTestHost::callbackCount(), 1u);
}

class Hello : public MPxCommand
{
public:
    static void* creator() { return new Hello; }
    static MSyntax syntax()
    {
        MSyntax s;
        s.addArg(MSyntax::kString);
        return s;
    }
    MStatus doIt(const MArgList& args) override
    {
        // Calls the static syntax above, which hides the base class member, so the arguments are
        // parsed with the same syntax that was registered.
        MArgDatabase db(this->syntax(), args);
        MString who;
        db.getCommandArgument(0, who);
        setResult(MString("hello ") + who);
        return MS::kSuccess;
    }
};

TEST_F(GraphTest, RegisteredCommandsRunFromMel)
{
    MObject pluginObject = SprinxTestHost::pluginObject();
    MFnPlugin plugin(pluginObject);
    ASSERT_TRUE(plugin.registerCommand("hello", Hello::creator, Hello::syntax));
    EXPECT_FALSE(plugin.registerCommand("hello", Hello::creator, Hello::syntax));
    MString r;
    // The quotes keep both words in one argument; without them the syntax would have one too many.
    ASSERT_TRUE(MGlobal::executeCommand("hello \"big world\"", r));
    EXPECT_EQ(r, "hello big world");
    EXPECT_TRUE(plugin.deregisterCommand("hello"));
    EXPECT_FALSE(MGlobal::executeCommand("hello x"));
}

TEST(DataTest, StringAndArrayData)
{
    MFnStringData s;
    MObject o = s.create("abc");
    EXPECT_EQ(MFnStringData(o).string(), "abc");
    EXPECT_EQ(o.apiType(), MFn::kStringData);
    MStatus st;
    // Attaching array functions to string data must fail through the status.
    MFnArrayAttrsData wrong(o, &st);
    EXPECT_FALSE(st);

    MFnArrayAttrsData fn;
    MObject arrays = fn.create();
    MVectorArray pos = fn.vectorArray("position");
    // pos shares storage with the data object, so the append is visible through fn without setting
    // it back.
    pos.append(MVector(1, 2, 3));
    EXPECT_EQ(fn.getVectorData("position").length(), 1u);
    MVectorArray copy = fn.getVectorData("position");
    MVectorArray deep;
    // Assignment copies the elements into separate storage, unlike the array returned by
    // vectorArray, so the append below leaves the stored one at length 1.
    deep = copy;
    deep.append(MVector());
    EXPECT_EQ(fn.getVectorData("position").length(), 1u);
    // The name already belongs to a vector array, so it cannot be reused for doubles, and the
    // refused request adds no entry to the list.
    fn.doubleArray("position", &st);
    EXPECT_FALSE(st);
    EXPECT_EQ(fn.list().length(), 1u);
    fn.clear();
    EXPECT_EQ(fn.count(), 0u);
}

} // namespace
