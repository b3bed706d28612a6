#ifndef SPRINX_TEST_HOST_H
#define SPRINX_TEST_HOST_H

// The test side of the Maya stand-in: the scene, the MEL the plug-in asks for, the idle
// queue, the message log and the current time. Tests reset it, build a scene, run a
// command or a node and read the logs back. The plug-in's own sources never include it.
//
//   SprinxTestHost::reset();
//   standin::Node* shape = SprinxTestHost::createParticle("particle1", 2);  // particleShape1
//   shape->particles->vectors("position")[1] = MVector(1, 2, 3);
//   SprinxTestHost::setTime(12.0);                                          // frame 12, film
//   MStatus st = SprinxTestHost::runCommand(SprinxExport::creator, SprinxExport::createSyntax,
//                                           "-p /tmp/out -f pdc particleShape1");
//   SprinxTestHost::messages(SprinxTestHost::MessageKind::Info);            // what it showed
//   SprinxTestHost::melCommands();                                          // what it ran
//
//   initializePlugin(SprinxTestHost::pluginObject());                       // node types
//   SprinxTestHost::createPluginNode("sprinxEmitter");                      // sprinxEmitter1
//   SprinxTestHost::connectEmitter("sprinxEmitter1", "particleShape1");
//   SprinxTestHost::evaluate("particleShape1.newParticles[0]");             // runs compute
//   SprinxTestHost::runIdle();                                              // queued MEL

#include <maya/MArgList.h>
#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MDagPath.h>
#include <maya/M3dView.h>
#include <maya/MBoundingBox.h>
#include <maya/MDrawData.h>
#include <maya/MDrawInfo.h>
#include <maya/MDrawRequest.h>
#include <maya/MDrawRequestQueue.h>
#include <maya/MPlug.h>
#include <maya/MPxCommand.h>
#include <maya/MPxNode.h>
#include <maya/MPxSurfaceShape.h>
#include <maya/MPxSurfaceShapeUI.h>
#include <maya/MSelectInfo.h>
#include <maya/MSelectionMask.h>
#include <maya/MSyntax.h>
#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MMessage.h>
#include <maya/MStringArray.h>
#include <maya/MVectorArray.h>
#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class MPointArray;
class MVectorArray;
class MPxNode;
class MPxSurfaceShapeUI;
class MPlug;
class MString;
class MDrawRequest;
class MSelectionList;

namespace standin {

class ObjectImpl;
class Node;
class Attribute;

// The stand-in's reach into the private parts of the maya/ classes: what the host needs to
// build and inspect them, and what Maya does not offer to plug-ins.
struct Access
{
    static MObject object(std::shared_ptr<ObjectImpl> impl)
    {
        MObject o;
        o.impl_ = std::move(impl);
        return o;
    }
    static ObjectImpl* impl(const MObject& o) { return o.impl_.get(); }

    // The storage behind a value array (MIntArray, MVectorArray, ...).
    template <class Array> static auto& values(Array& a) { return a.a_.values(); }
    template <class Array> static const auto& values(const Array& a) { return a.a_.values(); }
    // An array over shared storage: filling it fills whatever owns the storage.
    template <class Array, class T> static Array sharing(const std::shared_ptr<std::vector<T>>& storage)
    {
        return Array(storage, 0);
    }
    template <class Array> static const auto& storage(const Array& a) { return a.a_.storage(); }

    // The dependency graph's handles; a null node gives a handle that fails every call.
    static MDataBlock dataBlock(Node* node) { return MDataBlock(node); }
    static MDataHandle handle(Node* node, const Attribute* attr, int index) { return MDataHandle(node, attr, index); }
    static MArrayDataHandle arrayHandle(Node* node, const Attribute* attr, bool input)
    {
        return MArrayDataHandle(node, attr, input);
    }
    static MArrayDataBuilder builder(Node* node, const Attribute* attr) { return MArrayDataBuilder(node, attr); }

    // A plug's element (-1: none) and component (-1: all).
    static int plugIndex(const MPlug& p) { return p.index_; }
    static int plugComponent(const MPlug& p) { return p.component_; }
    static MPlug plugWith(const MPlug& p, int index, int component) { return p.with(index, component); }

    static void attach(MPxNode* user, Node* node) { user->node_ = node; }
    static Node* nodeOf(const MPxNode* user) { return user->node_; }
    static bool renderable(const MPxSurfaceShape& shape) { return shape.renderable_; }
    static void setSyntax(MPxCommand& command, const MSyntax& syntax)
    {
        command.syntax_ = syntax;
        command.hasSyntax_ = true;
    }
    static const std::vector<MSyntax::Flag>& flags(const MSyntax& syntax) { return syntax.flags_; }
    static const std::vector<MSyntax::MArgType>& commandArgs(const MSyntax& syntax) { return syntax.args_; }
    static MSyntax::MObjectFormat objectFormat(const MSyntax& syntax) { return syntax.objectFormat_; }
    static bool selectionAsDefault(const MSyntax& syntax) { return syntax.selectionDefault_; }

    // Drawing: a view of a size and style, what the draw and select calls get.
    static M3dView view(int width, int height, M3dView::DisplayStyle style)
    {
        M3dView v;
        v.width_ = width;
        v.height_ = height;
        v.style_ = style;
        return v;
    }
    static MDrawInfo drawInfo(const M3dView& view, const MDagPath& path, M3dView::DisplayStyle style,
                              M3dView::DisplayStatus status, unsigned int displayObjects)
    {
        MDrawInfo info;
        info.view_ = view;
        info.path_ = path;
        info.style_ = style;
        info.status_ = status;
        info.objects_ = displayObjects;
        return info;
    }
    static MSelectInfo selectInfo(const M3dView& view, const MDagPath& path, bool singleSelection = true)
    {
        MSelectInfo info;
        info.view_ = view;
        info.path_ = path;
        info.single_ = singleSelection;
        return info;
    }
    static void setShape(MPxSurfaceShapeUI& ui, MPxSurfaceShape* shape) { ui.shape_ = shape; }
    static void setGeometry(MDrawData& data, void* geometry) { data.geometry_ = geometry; }
    static size_t size(const MDrawRequestQueue& queue) { return queue.q_.size(); }
    // Whether the request was given a colour, and from which table.
    static bool colorSet(const MDrawRequest& r) { return r.colorSet_; }
    static M3dView::ColorTable colorTable(const MDrawRequest& r) { return r.colorTable_; }
    static int colorIndex(const MDrawRequest& r) { return r.colorIndex_; }
    static MSelectionMask::SelectionType selectionType(const MSelectionMask& m) { return m.type_; }
    // Whether anything was added since the last clear.
    static bool isEmpty(const MBoundingBox& box) { return box.empty_; }

    // Every DAG node of the stand-in has one parent at most, so a path is its end node.
    static MDagPath dagPath(const MObject& node)
    {
        MDagPath p;
        p.node_ = node;
        return p;
    }
};

class ObjectImpl
{
public:
    virtual ~ObjectImpl() = default;
    virtual MFn::Type apiType() const = 0;
    // False once the host has deleted the thing or been reset; MObject::isNull then holds.
    virtual bool isAlive() const { return true; }
};

// Named per-particle arrays of one particle shape, all of count() elements.
class ParticleArrays
{
public:
    enum class Kind
    {
        Vector,
        Double,
        Int
    };
    struct Array
    {
        Kind kind = Kind::Double;
        std::vector<MVector> vectors;
        std::vector<double> doubles;
        std::vector<int> ints;
        MVector vectorDefault;
        double doubleDefault = 0.0;
        int intDefault = 0;
        size_t size() const;
        void resize(size_t n);
    };

    ParticleArrays();

    unsigned int count() const { return count_; }
    bool has(const std::string& name) const { return arrays_.count(name) != 0; }
    bool has(const std::string& name, Kind kind) const;
    const Array* find(const std::string& name) const;
    Array* find(const std::string& name);
    const std::map<std::string, Array>& arrays() const { return arrays_; }
    std::vector<std::string> names() const;

    // Fails when the name is taken; the new array holds count() default values.
    MStatus addAttribute(const std::string& name, Kind kind);
    MStatus addVectorAttribute(const std::string& name, const MVector& def = MVector());
    MStatus addDoubleAttribute(const std::string& name, double def = 0.0);
    MStatus addIntAttribute(const std::string& name, int def = 0);
    bool removeAttribute(const std::string& name);

    // Direct access for tests; throws std::out_of_range for a missing name or another kind.
    std::vector<MVector>& vectors(const std::string& name);
    std::vector<double>& doubles(const std::string& name);
    std::vector<int>& ints(const std::string& name);

    // Test side: grows (new particles get fresh ids and defaults) or shrinks every array.
    void resize(unsigned int n);
    // Test side: resize to the points and set their positions (and velocities when given).
    void setParticles(const std::vector<MVector>& positions, const std::vector<MVector>& velocities = {});

    // What the function set does.
    MStatus setVectors(const std::string& name, const std::vector<MVector>& values);
    MStatus setDoubles(const std::string& name, const std::vector<double>& values);
    MStatus setInts(const std::string& name, const std::vector<int>& values);
    void setCount(unsigned int n);
    MStatus emit(const std::vector<MPoint>& points, const std::vector<MVector>& velocities);
    void saveInitialState();

    // Call records, for tests.
    std::vector<unsigned int> setCountCalls;
    unsigned int emitCalls = 0;
    unsigned int initialStateSaves = 0;
    std::map<std::string, Array> initialState;
    int nextId = 0;

private:
    std::map<std::string, Array> arrays_;
    unsigned int count_ = 0;
};

// One value of an attribute: numbers (up to four components, in internal units: cm,
// radians, seconds), a string, or a data object.
struct Value
{
    double n[4] = {0, 0, 0, 0};
    std::string s;
    MObject data;
    // What a handle's asFloat3/asDouble3 hand out: it lives with the value, as the data block's does.
    mutable float f3[3] = {0, 0, 0};
    mutable double d3[3] = {0, 0, 0};
};

class Attribute : public ObjectImpl
{
public:
    enum class Kind
    {
        Numeric,
        Typed,
        Enum,
        Unit,
        Message
    };
    MFn::Type apiType() const override;
    std::string name, shortName;
    Kind kind = Kind::Numeric;
    int numericType = 0; // MFnNumericData::Type
    int dataType = 0;    // MFnData::Type
    int unitType = 0;    // MFnUnitAttribute::Type
    int components = 1;
    Value def;
    bool readable = true, writable = true, connectable = true, storable = true, cached = true, keyable = false,
         hidden = false, array = false, usesBuilder = false, channelBox = false, internal = false, usedAsColor = false,
         indexMatters = true;
    bool hasMin = false, hasMax = false, hasSoftMin = false, hasSoftMax = false;
    double min = 0, max = 0, softMin = 0, softMax = 0;
    std::vector<std::pair<std::string, short>> fields; // enumeration
};

// Data objects made by the MFn*Data function sets.
class DataObject : public ObjectImpl
{
public:
    MFn::Type apiType() const override { return type; }
    MFn::Type type = MFn::kData;
    std::string text;
    MStringArray strings;
    std::shared_ptr<std::vector<double>> doubles = std::make_shared<std::vector<double>>();
    std::shared_ptr<std::vector<int>> ints = std::make_shared<std::vector<int>>();
    std::shared_ptr<std::vector<MVector>> vectors = std::make_shared<std::vector<MVector>>();
    std::shared_ptr<std::vector<MPoint>> points = std::make_shared<std::vector<MPoint>>();
    MMatrix matrix;
    // Array-attributes data: name to (kind, storage); kind 1 vector, 2 double, 3 int.
    struct Named
    {
        int kind = 0;
        std::shared_ptr<std::vector<MVector>> vectors;
        std::shared_ptr<std::vector<double>> doubles;
        std::shared_ptr<std::vector<int>> ints;
    };
    std::map<std::string, Named> named;
};
// A deep copy, for values copied across a connection.
MObject copyData(const MObject& data);

// A registered node type (plug-in types and the host's own: time, particle, nParticle).
struct TypeInfo
{
    std::string name;
    MTypeId id;
    int kind = 0; // MPxNode::Type
    MCreatorFunction creator = nullptr;
    MCreatorFunction uiCreator = nullptr;
    std::vector<MObject> attributes;
    std::vector<std::pair<const Attribute*, const Attribute*>> affects; // (changes, is affected)
    bool isShape = false;
};

struct Slot
{
    Value value;
    bool dirty = false;
};

class Node : public ObjectImpl
{
public:
    Node(const std::string& name, const std::string& typeName, MFn::Type type);
    ~Node() override;
    MFn::Type apiType() const override { return type; }
    bool isAlive() const override { return alive; }
    std::string fullPathName() const;
    bool isParticleShape() const { return particles != nullptr; }

    std::string name;
    std::string typeName;
    MFn::Type type;
    MTypeId typeId;
    bool alive = true;
    bool isDag = false;
    Node* parent = nullptr; // the scene owns every node; links are cleared on deletion
    std::vector<Node*> children;
    std::unique_ptr<ParticleArrays> particles;

    // The dependency graph.
    TypeInfo* typeInfo = nullptr;
    MPxNode* user = nullptr;         // the plug-in's node object, owned
    MPxSurfaceShapeUI* ui = nullptr; // its draw class, owned, made at the first draw
    std::vector<MObject> dynamicAttributes;
    std::map<std::pair<const Attribute*, int>, Slot> slots; // index -1: not an element
    void destroyUser();
};

// The graph operations behind plugs and data blocks.
const Attribute* attributeOf(const MObject& attribute);
const Attribute* findAttribute(Node* node, const std::string& name); // long or short name
bool hasAttribute(const Node* node, const Attribute* attr);
// The stored value, made from the default when missing; no evaluation.
Slot& slot(Node* node, const Attribute* attr, int index);
bool hasSlot(const Node* node, const Attribute* attr, int index);
// Evaluates (pulls connections, runs compute on dirty outputs) and returns the value. What
// Maya's reference does not state, the stand-in assumes: reading a dirty input through the
// data block (inputValue, inputArrayValue, MPlug getters) evaluates it first; outputValue
// does not; a compute that leaves its plug dirty is run again at the next read.
// computed, when given, gets the status of the compute run for this plug (through its
// connections), if one runs.
const Value& pull(Node* node, const Attribute* attr, int index, MStatus* computed = nullptr);
// Sets a value from outside compute and marks what depends on it dirty. Marking goes on
// through plugs that are dirty already: Maya's reference does not say whether its
// propagation stops there, so the stand-in relies on neither.
MStatus setValue(Node* node, const Attribute* attr, int index, const Value& value);
void markDirty(Node* node, const Attribute* attr, int index);
std::vector<int> elementIndices(const Node* node, const Attribute* attr);
void removeElement(Node* node, const Attribute* attr, int index);
MPlug makePlug(Node* node, const Attribute* attr, int index);

struct Connection
{
    Node* srcNode;
    const Attribute* srcAttr;
    int srcIndex;
    Node* dstNode;
    const Attribute* dstAttr;
    int dstIndex;
};
std::vector<Connection>& connections();
// Built-in node types of the host, by type name; null for others.
TypeInfo* builtinType(const std::string& typeName);

} // namespace standin

class SprinxTestHost
{
public:
    // ---- everything back to an empty scene: plug-in nodes destroyed (their destructors run),
    // nodes, connections, callbacks, node type and command registrations, logs, idle queue,
    // selection, drawn texts; time 0 in film units, the time range 1 to 24, ui units film and
    // centimetres, the default MEL handlers, no time hook. The scene then holds "time1" (type
    // "time", attribute outTime), which follows the current time.
    static void reset();

    // ---- scene
    // A dependency node; with a parent (or of type kTransform) a DAG node.
    static standin::Node* createNode(const std::string& name, const std::string& typeName,
                                     MFn::Type type = MFn::kDependencyNode, standin::Node* parent = nullptr);
    // A transform and a particle (or nParticle) shape below it, named as the host names them:
    // "particle1" gets "particleShape1", "foo" gets "fooShape"; a taken name gets the next free
    // number. Returns the shape, which holds the built-in arrays: position, velocity,
    // acceleration (vectors), particleId, mass, lifespanPP, age (doubles). count particles.
    static standin::Node* createParticle(const std::string& transformName, unsigned int count = 0,
                                         bool nParticle = false);
    // By name or DAG path; null when absent.
    static standin::Node* findNode(const std::string& nameOrPath);
    // The particle arrays of a shape, or of the particle shape below a transform; null otherwise.
    static standin::ParticleArrays* particles(const std::string& nameOrPath);
    static MObject object(standin::Node* node);
    static bool deleteNode(const std::string& nameOrPath);
    static std::vector<standin::Node*> nodes();
    static std::string uniqueName(const std::string& wanted);
    static void select(const std::vector<std::string>& names);
    static std::vector<MObject> selection();
    static void setSelection(const std::vector<MObject>& objects);

    // ---- time (the current time; MAnimControl and MGlobal::viewFrame move it)
    static void setTime(double valueInUiUnit);
    static void setTime(const MTime& time);
    static MTime time();
    static void setTimeRange(const MTime& min, const MTime& max);
    static MTime minTime();
    static MTime maxTime();
    // Called after every move of the current time, to give the scene the new frame's state.
    static void onTimeChange(std::function<void(const MTime&)> hook);
    // The times given to MGlobal::viewFrame, in order.
    static const std::vector<MTime>& viewedFrames();
    // Internal: moves the time, records viewFrame calls and runs the hook.
    static void moveTime(const MTime& time, bool fromViewFrame);

    // ---- MEL
    struct MelResult
    {
        enum Kind
        {
            kNone,
            kInt,
            kDouble,
            kString
        };
        Kind kind = kNone;
        bool isArray = false;
        std::vector<std::string> values;
        void clear() { *this = MelResult(); }
        void setString(const std::string& v)
        {
            kind = kString;
            isArray = false;
            values = {v};
        }
        void setStrings(const std::vector<std::string>& v)
        {
            kind = kString;
            isArray = true;
            values = v;
        }
        void setInt(int v);
        void setDouble(double v);
    };
    // Gets the words of one statement (the command name first, quotes removed).
    using MelHandler = std::function<MStatus(const std::vector<std::string>& words, MelResult& result)>;
    struct MelCall
    {
        std::string command; // the text as handed over
        bool fromIdle = false;
        bool displayEnabled = false;
        bool undoEnabled = false;
        MStatus status;
    };
    // Handlers are keyed by a statement's first word; an empty handler removes one. Defaults:
    // "particle" (-n/-name, -p/-position x y z, repeated; creates a particle object with those
    // particles, result {transform, shape}), "spxEmAddPPAttr" (name, vectorArray|doubleArray,
    // object: adds the attribute and its name+"0" companion; present already: no change;
    // either held by another kind: an error message, nothing added, failure),
    // "source" and "refreshAE" (do nothing, succeed), "removeMultiInstance" ([-b true]
    // node.attr[i]: removes the element), "createNode" (type [-n name]; result the name),
    // "connectAttr"/"disconnectAttr" (src dst), "connectDynamic" (-em emitter particle),
    // "setAttr" (plug value | plug x y z | -type "string" plug text), "getAttr" (plug).
    // Without a handler, a command registered through MFnPlugin runs with the other words
    // as its arguments and its result as the statement's; anything else fails (no message).
    static void setMelHandler(const std::string& firstWord, MelHandler handler);
    // Runs a command text (statements split at ';' outside quotes) and logs it.
    static MStatus runMel(const std::string& command, MelResult* result = nullptr, bool displayEnabled = false,
                          bool undoEnabled = false, bool fromIdle = false);
    static const std::vector<MelCall>& melLog();
    static std::vector<std::string> melCommands();
    static void clearMelLog();
    static void queueIdle(const std::string& command);
    static const std::vector<std::string>& idleQueue();
    // Runs the queued commands in order, including those queued meanwhile; returns how many ran.
    static size_t runIdle();

    // ---- messages (MGlobal::display*, MPxCommand::display*, parser errors)
    enum class MessageKind
    {
        Info,
        Warning,
        Error
    };
    struct Message
    {
        MessageKind kind;
        std::string text;
    };
    static void addMessage(MessageKind kind, const std::string& text);
    static const std::vector<Message>& messages();
    static std::vector<std::string> messages(MessageKind kind);
    static bool hasMessage(MessageKind kind, const std::string& text);
    static void clearMessages();
    // Also print messages to standard error as they arrive (off after reset).
    static void setEcho(bool echo);

    // ---- dependency graph
    // A node of a registered plug-in type (shapes and locators get a transform above them;
    // the name defaults to the type name and a number). Runs postConstructor. Null when the
    // type is not registered.
    static standin::Node* createPluginNode(const std::string& typeName, const std::string& name = "");
    static MPxNode* userNode(const std::string& name);
    // "node.attr", "node.attr[3]", short or long attribute names.
    static MPlug plug(const std::string& plugName);
    static MStatus connect(const std::string& source, const std::string& destination);
    static MStatus disconnect(const std::string& source, const std::string& destination);
    // Wires an emitter to a particle shape as the host's dynamics do: the next output element
    // to the next newParticles element, the shape's isFull, startTime (1 frame), deltaTime,
    // inheritFactor and seed to that element of the emitter's inputs, and time1.outTime to
    // its currentTime (unless that has a source already). Connection callbacks run for each.
    static MStatus connectEmitter(const std::string& emitter, const std::string& particleShape);
    static MStatus setAttr(const std::string& plugName, double value);
    static MStatus setAttr(const std::string& plugName, const std::string& value);
    static MStatus setAttr(const std::string& plugName, double a, double b, double c);
    // Evaluates a plug as a consumer would and reads it.
    static double getDouble(const std::string& plugName);
    static std::string getString(const std::string& plugName);
    static bool isDirty(const std::string& plugName);
    // Pulls a plug (runs compute where it is dirty), e.g. "particleShape1.newParticles[0]".
    // Returns what the compute run for the plug (or, through connections, for its source)
    // returned; success when nothing needed computing, kInvalidParameter for a plug that
    // does not exist. Computes of other plugs run on the way are not reported.
    static MStatus evaluate(const std::string& plugName);
    // World matrix of a DAG node (element 0 of its worldMatrix), e.g. an emitter's position.
    static void setWorldMatrix(const std::string& nodeName, const MMatrix& matrix);
    // Runs every callback registered for the scene message.
    static void sendSceneMessage(int message);
    static size_t callbackCount();

    // ---- plug-in registration (MFnPlugin)
    static MObject pluginObject();
    static bool isNodeTypeRegistered(const std::string& typeName);
    static bool isCommandRegistered(const std::string& commandName);
    static std::vector<std::string> registeredNodeTypes();
    static std::vector<std::string> registeredCommands();
    // The next registration or deregistration of that name fails.
    static void failRegistration(const std::string& name);
    static void failDeregistration(const std::string& name);
    static standin::TypeInfo* typeInfo(const std::string& typeName);
    static standin::TypeInfo* typeInfo(const MTypeId& id);
    // Internal to MFnPlugin.
    static MStatus registerType(const standin::TypeInfo& info, MStatus (*initialize)());
    static MStatus deregisterType(const MTypeId& id);
    static MStatus registerCommand(const std::string& name, MCreatorFunction creator, MCreateSyntaxFunction syntax);
    static MStatus deregisterCommand(const std::string& name);
    static standin::TypeInfo* initializingType();
    // Internal to the message classes.
    static MCallbackId addSceneCallback(int message, void (*func)(void*), void* clientData);
    static MCallbackId addConnectionCallback(void (*func)(MPlug&, MPlug&, bool, void*), void* clientData);
    static bool removeCallback(MCallbackId id);

    // ---- drawing
    // Makes an offscreen OpenGL context of that size current (RGBA, depth); false without one.
    static bool makeGLContext(int width, int height);
    static void destroyGLContext();
    // RGBA rows, bottom row first.
    static std::vector<unsigned char> readPixels();
    // Asks the shape's draw class for requests and draws each; returns how many were queued.
    static int drawShape(const std::string& shapeName, M3dView::DisplayStyle style = M3dView::kGouraudShaded,
                         M3dView::DisplayStatus status = M3dView::kDormant, unsigned int displayObjects = ~0u,
                         std::vector<MDrawRequest>* requests = nullptr);
    // Calls the draw of an emitter or locator node.
    static void drawNode(const std::string& nodeName, M3dView::DisplayStyle style = M3dView::kGouraudShaded,
                         M3dView::DisplayStatus status = M3dView::kDormant);
    static bool selectShape(const std::string& shapeName, MSelectionList* selection = nullptr);
    struct DrawnText
    {
        std::string text;
        MPoint position;
        int justification;
    };
    static const std::vector<DrawnText>& drawnTexts();
    static void addDrawnText(const DrawnText& text);

    // ---- commands
    // Splits a command line into words as MEL does: blanks separate, double quotes group
    // (backslash escapes inside them), the quotes themselves are dropped.
    static std::vector<std::string> words(const std::string& line);
    static MArgList args(const std::string& line);
    // Makes the command, gives it its syntax, runs doIt with the words, deletes it.
    static MStatus runCommand(MCreatorFunction creator, MCreateSyntaxFunction syntax, const MArgList& args);
    static MStatus runCommand(MCreatorFunction creator, MCreateSyntaxFunction syntax, const std::string& line);
    // The result the last command set (MPxCommand::setResult and appendToResult).
    static const MelResult& commandResult();
    static MelResult& currentResult();
};

#endif
