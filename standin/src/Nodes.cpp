// Plug-in node types, their registration, callbacks and the host's own node types.

#include <maya/MDGMessage.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MCallbackIdArray.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MMessage.h>
#include <maya/MPlug.h>
#include <maya/MPxCommand.h>
#include <maya/MPxEmitterNode.h>
#include <maya/MPxNode.h>
#include <maya/MPxSurfaceShapeUI.h>
#include <maya/MSceneMessage.h>

#include <SprinxTestHost.h>

#include <algorithm>
#include <set>

using standin::Attribute;
using standin::Node;
using standin::TypeInfo;

// These handles start out null and are filled by makeBaseAttributes when the first plug-in type is
// registered.
MObject MPxNode::message;
MObject MPxEmitterNode::mOutput;
MObject MPxEmitterNode::mSeed;
MObject MPxEmitterNode::mInheritFactor;
MObject MPxEmitterNode::mStartTime;
MObject MPxEmitterNode::mDeltaTime;
MObject MPxEmitterNode::mIsFull;
MObject MPxEmitterNode::mCurrentTime;
MObject MPxEmitterNode::mRate;
MObject MPxEmitterNode::mSpeed;
MObject MPxEmitterNode::mDirection;
MObject MPxEmitterNode::mMinDistance;
MObject MPxEmitterNode::mMaxDistance;
MObject MPxEmitterNode::mEmitterType;
MObject MPxEmitterNode::mWorldMatrix;

namespace {

struct CommandInfo
{
    MCreatorFunction creator;
    MCreateSyntaxFunction syntax;
};

// Holds either kind of callback. When scene is true, basic is set and message says which scene
// event it waits for; otherwise conn is set and message is unused.
struct Callback
{
    bool scene;
    int message;
    void (*basic)(void*);
    void (*conn)(MPlug&, MPlug&, bool, void*);
    void* clientData;
};

// State shared by registration, callbacks and node creation. The type maps own their TypeInfo
// through unique_ptr, so the raw pointers kept in nodes and in initializing survive other
// insertions and last until their own entry is erased.
struct Registry
{
    std::map<std::string, std::unique_ptr<TypeInfo>> types;
    std::map<std::string, CommandInfo> commands;
    // Names armed to fail once: the attempt that meets a name here removes it, and the next
    // attempt goes ahead.
    std::set<std::string> failRegister, failDeregister;
    // Non-null only while registerType runs a type's initialize function. The static MPxNode calls
    // take no type argument and find their target here.
    TypeInfo* initializing = nullptr;
    std::map<MCallbackId, Callback> callbacks;
    // Starts at 1 so that 0 can mean "no callback". A reset does not rewind it, so an id kept from
    // before the reset does not match a newer callback.
    MCallbackId nextCallback = 1;
    // Kept apart from types, so built-in names are not found by SprinxTestHost::typeInfo or listed
    // among the registered types.
    std::map<std::string, std::unique_ptr<TypeInfo>> builtins;
    std::shared_ptr<standin::ObjectImpl> plugin;
};

Registry& reg()
{
    static Registry& r = *new Registry; // never destroyed, as the host state
    return r;
}

// Exists so that MFnPlugin has a non-null object to hold; its register and deregister calls refuse
// to work without one.
class PluginObject : public standin::ObjectImpl
{
public:
    MFn::Type apiType() const override { return MFn::kBase; }
};

MObject makeAttr(MFnNumericAttribute& fn, const char* l, const char* s, MFnNumericData::Type t, double def)
{
    // create leaves fn attached to the new attribute, so a setArray call on the same function set
    // right afterwards applies to it.
    return fn.create(l, s, t, def);
}

// Attributes every node of a kind has; made once, as the host's own are.
MObject worldMatrixAttribute()
{
    // One attribute object is shared by the plug-in DAG types, the particle types and the
    // transform, so its flags are set only on the first call.
    static MObject a;
    if (a.isNull()) {
        MFnTypedAttribute t;
        MFnMatrixData identity;
        a = t.create("worldMatrix", "wm", MFnData::kMatrix, identity.create(MMatrix()));
        t.setArray(true);
        // Not writable, so connect refuses it as a destination. setWorldMatrix stores its value
        // directly instead.
        t.setWritable(false);
    }
    return a;
}

void makeBaseAttributes()
{
    // The message handle doubles as the "already done" flag. Running twice would replace
    // attributes that registered types refer to by pointer.
    if (!MPxNode::message.isNull()) return;
    MFnNumericAttribute n;
    MFnTypedAttribute t;
    MFnUnitAttribute u;
    MPxNode::message = makeAttr(n, "message", "msg", MFnNumericData::kBoolean, 0);
    MPxEmitterNode::mOutput = t.create("output", "ot", MFnData::kDynArrayAttrs);
    // Each setArray call acts on the attribute last created through the same function set. Another
    // create on t, n or u placed in between would turn the wrong attribute into an array.
    t.setArray(true);
    t.setUsesArrayDataBuilder(true);
    MPxEmitterNode::mSeed = makeAttr(n, "seed", "sd", MFnNumericData::kInt, 0);
    n.setArray(true);
    MPxEmitterNode::mInheritFactor = makeAttr(n, "inheritFactor", "inh", MFnNumericData::kDouble, 0);
    n.setArray(true);
    MPxEmitterNode::mStartTime = u.create("startTime", "stt", MFnUnitAttribute::kTime, 0.0);
    u.setArray(true);
    MPxEmitterNode::mDeltaTime = u.create("deltaTime", "dt", MFnUnitAttribute::kTime, 0.0);
    u.setArray(true);
    MPxEmitterNode::mIsFull = makeAttr(n, "isFull", "ifl", MFnNumericData::kBoolean, 0);
    n.setArray(true);
    MPxEmitterNode::mCurrentTime = u.create("currentTime", "ct", MFnUnitAttribute::kTime, 0.0);
    MPxEmitterNode::mRate = makeAttr(n, "rate", "rat", MFnNumericData::kDouble, 100);
    MPxEmitterNode::mSpeed = makeAttr(n, "speed", "spd", MFnNumericData::kDouble, 1);
    MPxEmitterNode::mDirection = makeAttr(n, "direction", "d", MFnNumericData::k3Double, 0);
    MPxEmitterNode::mMinDistance = makeAttr(n, "minDistance", "min", MFnNumericData::kDouble, 0);
    MPxEmitterNode::mMaxDistance = makeAttr(n, "maxDistance", "max", MFnNumericData::kDouble, 0);
    MPxEmitterNode::mEmitterType = makeAttr(n, "emitterType", "emt", MFnNumericData::kShort, 1);
    MPxEmitterNode::mWorldMatrix = worldMatrixAttribute();
}

void addAffects(TypeInfo& t, const MObject& from, const MObject& to)
{
    // Stores the pair without the membership checks of attributeAffects; the caller has just added
    // both attributes to the type.
    t.affects.emplace_back(standin::attributeOf(from), standin::attributeOf(to));
}

void addBaseAttributes(TypeInfo& t)
{
    // Must come first: until it has run, the static handles used below are null.
    makeBaseAttributes();
    t.attributes.push_back(MPxNode::message);
    // Plain dependency nodes get only the message attribute; these three kinds also get a world
    // matrix.
    bool dag = t.kind == MPxNode::kLocatorNode || t.kind == MPxNode::kSurfaceShape || t.kind == MPxNode::kEmitterNode;
    if (dag) t.attributes.push_back(worldMatrixAttribute());
    if (t.kind == MPxNode::kEmitterNode) {
        for (const MObject* a : {&MPxEmitterNode::mOutput, &MPxEmitterNode::mSeed, &MPxEmitterNode::mInheritFactor,
                                 &MPxEmitterNode::mStartTime, &MPxEmitterNode::mDeltaTime, &MPxEmitterNode::mIsFull,
                                 &MPxEmitterNode::mCurrentTime, &MPxEmitterNode::mRate, &MPxEmitterNode::mSpeed,
                                 &MPxEmitterNode::mDirection, &MPxEmitterNode::mMinDistance,
                                 &MPxEmitterNode::mMaxDistance, &MPxEmitterNode::mEmitterType})
            t.attributes.push_back(*a);
        // These are the inputs the output depends on. The distances, the emitter type and the
        // world matrix have no affects pair with it.
        for (const MObject* a : {&MPxEmitterNode::mSeed, &MPxEmitterNode::mInheritFactor, &MPxEmitterNode::mStartTime,
                                 &MPxEmitterNode::mDeltaTime, &MPxEmitterNode::mIsFull, &MPxEmitterNode::mCurrentTime,
                                 &MPxEmitterNode::mRate, &MPxEmitterNode::mSpeed, &MPxEmitterNode::mDirection})
            addAffects(t, *a, MPxEmitterNode::mOutput);
    }
}

MFn::Type apiTypeFor(int kind)
{
    switch (kind) {
    case MPxNode::kLocatorNode: return MFn::kPluginLocatorNode;
    case MPxNode::kSurfaceShape: return MFn::kPluginShape;
    case MPxNode::kEmitterNode: return MFn::kPluginEmitterNode;
    default: return MFn::kPluginDependNode;
    }
}

// Resolves "node.attr" or "node.attr[n]". For "emitter1.seed[2]" it finds node emitter1, attribute
// seed and index 2; without brackets the index is -1, meaning the plug as a whole. When it returns
// false the output arguments may be unset or half set, so callers must not read them.
bool parsePlug(const std::string& text, Node*& node, const Attribute*& attr, int& index)
{
    size_t dot = text.find('.');
    if (dot == std::string::npos) return false;
    node = SprinxTestHost::findNode(text.substr(0, dot));
    std::string a = text.substr(dot + 1);
    index = -1;
    size_t br = a.find('[');
    if (br != std::string::npos) {
        if (a.back() != ']') return false;
        // Takes what lies between the brackets: in "seed[2]" the bracket is at 4 and the size is
        // 7, so 7 - 4 - 2 = 1 character, "2". Empty or signed text should not pass as an index.
        MString digits(a.substr(br + 1, a.size() - br - 2).c_str());
        if (!digits.isUnsigned()) return false;
        index = digits.asInt();
        a = a.substr(0, br);
    }
    attr = node ? standin::findAttribute(node, a) : nullptr;
    // An element index on a non-array attribute is refused, while an array attribute named without
    // an index is accepted.
    if (!attr || (index >= 0 && !attr->array)) return false;
    return true;
}

void fireConnection(Node* sn, const Attribute* sa, int si, Node* dn, const Attribute* da, int di, bool made)
{
    // Works on a copy because a callback may add or remove callbacks, which would upset a loop
    // over the map itself. A callback removed during this round by an earlier one is therefore
    // still called.
    std::vector<Callback> list;
    for (const auto& kv : reg().callbacks)
        if (!kv.second.scene) list.push_back(kv.second);
    for (const Callback& c : list) {
        // The callback takes its plugs by non-const reference, so each one gets new plugs and
        // cannot change what the next receives.
        MPlug src = standin::makePlug(sn, sa, si);
        MPlug dst = standin::makePlug(dn, da, di);
        c.conn(src, dst, made, c.clientData);
    }
}

} // namespace

// ---- built-in node types

namespace standin {

TypeInfo* builtinType(const std::string& typeName)
{
    Registry& r = reg();
    // The whole table is built on the first call and then kept, even across resets. These types do
    // not pass through addBaseAttributes, so they have no message attribute.
    if (r.builtins.empty()) {
        MFnNumericAttribute n;
        MFnTypedAttribute t;
        MFnUnitAttribute u;
        auto time = std::make_unique<TypeInfo>();
        time->name = "time";
        time->attributes.push_back(u.create("outTime", "o", MFnUnitAttribute::kTime, 0.0));
        r.builtins["time"] = std::move(time);
        // Both particle types have the same attribute names but separate attribute objects, apart
        // from the shared world matrix.
        for (const char* name : {"particle", "nParticle"}) {
            auto p = std::make_unique<TypeInfo>();
            p->name = name;
            p->attributes.push_back(worldMatrixAttribute());
            p->attributes.push_back(t.create("newParticles", "nwp", MFnData::kDynArrayAttrs));
            t.setArray(true);
            p->attributes.push_back(n.create("count", "cnt", MFnNumericData::kInt, 0));
            p->attributes.push_back(u.create("currentTime", "cti", MFnUnitAttribute::kTime, 0.0));
            // What the object hands its emitters (see connectEmitter).
            p->attributes.push_back(n.create("isFull", "ifl", MFnNumericData::kBoolean, 0));
            p->attributes.push_back(u.create("startTime", "stt", MFnUnitAttribute::kTime, 1.0 / 24.0));
            p->attributes.push_back(u.create("deltaTime", "dt", MFnUnitAttribute::kTime, 1.0 / 24.0));
            p->attributes.push_back(n.create("inheritFactor", "inh", MFnNumericData::kDouble, 0));
            p->attributes.push_back(n.create("seed", "sd", MFnNumericData::kInt, 0));
            // Applies to seed, the last attribute made through n. Seed is an array because each
            // connected emitter reads its own element.
            n.setArray(true);
            r.builtins[name] = std::move(p);
        }
        auto tr = std::make_unique<TypeInfo>();
        tr->name = "transform";
        tr->attributes.push_back(worldMatrixAttribute());
        r.builtins["transform"] = std::move(tr);
    }
    auto it = r.builtins.find(typeName);
    return it == r.builtins.end() ? nullptr : it->second.get();
}

Node::~Node() { destroyUser(); }

void Node::destroyUser()
{
    // The user pointer is cleared before the delete, so code reached from the plug-in's destructor
    // no longer finds a half-destroyed object through the node. It also makes a second call
    // harmless, as when ~Node runs after a reset has already been here.
    delete ui;
    ui = nullptr;
    MPxNode* u = user;
    user = nullptr;
    delete u;
}

} // namespace standin

// Reset with the host: nodes first (their destructors remove callbacks), then the rest.
void standinResetGraph()
{
    for (Node* n : SprinxTestHost::nodes()) n->destroyUser();
    // Connections refer to attributes by raw pointer, so they go before the types whose attribute
    // lists hold the handles.
    standin::connections().clear();
    Registry& r = reg();
    // The built-in types, the plug-in object and the callback counter are deliberately absent from
    // this list and carry over into the next run.
    r.types.clear();
    r.commands.clear();
    r.failRegister.clear();
    r.failDeregister.clear();
    r.initializing = nullptr;
    r.callbacks.clear();
}

void standinTimeChanged(const MTime& time)
{
    Node* n = SprinxTestHost::findNode("time1");
    const Attribute* a = n ? standin::findAttribute(n, "outTime") : nullptr;
    // Without a time1 node a time change has nowhere to go and is ignored.
    if (!a) return;
    standin::Value v;
    // The plug holds seconds whatever unit the caller used: 48 in kFilm is stored as 2. Nodes
    // connected to outTime, such as emitters wired by connectEmitter, take their time from it.
    v.n[0] = time.as(MTime::kSeconds);
    standin::setValue(n, a, -1, v);
}

// Runs a registered command by name from MEL; false when there is none.
bool standinRunRegisteredCommand(const std::vector<std::string>& words, MStatus& status)
{
    // words must hold at least the command name. status is written only when the command exists,
    // so read it only after a true result.
    auto it = reg().commands.find(words[0]);
    if (it == reg().commands.end()) return false;
    MArgList args;
    // Arguments start after the name and are all passed as strings, numbers included.
    for (size_t i = 1; i < words.size(); ++i) args.addArg(MString(words[i].c_str()));
    status = SprinxTestHost::runCommand(it->second.creator, it->second.syntax, args);
    return true;
}

// ---- MPxNode

MStatus MPxNode::compute(const MPlug&, MDataBlock&) { return MS::kUnknownParameter; }
// node_ is set by the attach step in createPluginNode, which follows the creator call. In a
// plug-in's constructor these getters therefore return empty values; postConstructor is the first
// place where they work.
MTypeId MPxNode::typeId() const { return node_ ? node_->typeId : MTypeId(); }
MString MPxNode::typeName() const { return node_ ? MString(node_->typeName.c_str()) : MString(); }
MString MPxNode::name() const { return node_ ? MString(node_->name.c_str()) : MString(); }
MObject MPxNode::thisMObject() const { return SprinxTestHost::object(node_); }

MStatus MPxNode::addAttribute(const MObject& attribute)
{
    // Null outside an initialize function, so a call made at another time fails without changing
    // anything.
    TypeInfo* t = reg().initializing;
    const Attribute* a = standin::attributeOf(attribute);
    if (!t || !a) return MS::kFailure;
    for (const MObject& o : t->attributes) {
        const Attribute* b = standin::attributeOf(o);
        // A clash of either the long or the short name is enough to refuse. The base attributes
        // are already in the list, so a plug-in attribute named "message" or "msg" fails.
        if (b == a || b->name == a->name || b->shortName == a->shortName) return MS::kFailure;
    }
    t->attributes.push_back(attribute);
    return MS::kSuccess;
}

MStatus MPxNode::attributeAffects(const MObject& whenChanges, const MObject& isAffected)
{
    TypeInfo* t = reg().initializing;
    const Attribute* a = standin::attributeOf(whenChanges);
    const Attribute* b = standin::attributeOf(isAffected);
    if (!t || !a || !b) return MS::kInvalidParameter;
    bool hasA = false, hasB = false;
    // Both ends must already belong to the type, so initialize has to call addAttribute or
    // inheritAttributesFrom before it declares the dependency.
    for (const MObject& o : t->attributes) {
        hasA = hasA || standin::attributeOf(o) == a;
        hasB = hasB || standin::attributeOf(o) == b;
    }
    if (!hasA || !hasB) return MS::kInvalidParameter;
    t->affects.emplace_back(a, b);
    return MS::kSuccess;
}

MStatus MPxNode::inheritAttributesFrom(const MString& parentClassName)
{
    TypeInfo* t = reg().initializing;
    // Looks only among registered plug-in types, so the parent must be registered first and cannot
    // be a built-in.
    TypeInfo* parent = SprinxTestHost::typeInfo(parentClassName.asChar());
    if (!t || !parent) return MS::kFailure;
    // Copies handles, not attributes: parent and child share the same attribute objects. Those
    // both already have, such as message, are recognised by handle and skipped.
    for (const MObject& o : parent->attributes)
        if (std::find(t->attributes.begin(), t->attributes.end(), o) == t->attributes.end()) t->attributes.push_back(o);
    t->affects.insert(t->affects.end(), parent->affects.begin(), parent->affects.end());
    return MS::kSuccess;
}

// ---- MFnPlugin

MFnPlugin::MFnPlugin() = default;
MFnPlugin::~MFnPlugin() = default;
// Maya's plug-in code (MFn::kPlugin) is not among the stand-in's numbers.
MFn::Type MFnPlugin::type() const { return MFn::kBase; }

MFnPlugin::MFnPlugin(MObject& object, const char* vendor, const char* version, const char* requiredApiVersion,
                     MStatus* status)
    : MFnPlugin(static_cast<const MObject&>(object), vendor, version, requiredApiVersion, status)
{}

MFnPlugin::MFnPlugin(const MObject& object, const char* vendor, const char* version, const char* requiredApiVersion,
                     MStatus* status)
    : vendor_(vendor), version_(version), apiVersion_(requiredApiVersion)
{
    // A constructor can report failure only through status. If the object was not accepted, the
    // later register calls test for a null object and fail.
    MStatus s = setObject(object);
    if (status) *status = s;
}

MStatus MFnPlugin::registerNode(const MString& typeName, const MTypeId& typeId, MCreatorFunction creatorFunction,
                                MInitializeFunction initFunction, MPxNode::Type type, const MString*)
{
    // The creator is required because createPluginNode calls it without a check. The initialize
    // function may be null, in which case registerType counts it as successful.
    if (object().isNull() || !creatorFunction) return MS::kFailure;
    TypeInfo t;
    t.name = typeName.asChar();
    t.id = typeId;
    t.kind = type;
    t.creator = creatorFunction;
    // registerType stores its own copy, so passing a local is enough.
    return SprinxTestHost::registerType(t, initFunction);
}

MStatus MFnPlugin::registerShape(const MString& typeName, const MTypeId& typeId, MCreatorFunction creatorFunction,
                                 MInitializeFunction initFunction, MCreatorFunction uiCreatorFunction, const MString*)
{
    // A shape additionally needs a UI creator, which registerNode neither takes nor sets.
    if (object().isNull() || !creatorFunction || !uiCreatorFunction) return MS::kFailure;
    TypeInfo t;
    t.name = typeName.asChar();
    t.id = typeId;
    t.kind = MPxNode::kSurfaceShape;
    t.creator = creatorFunction;
    t.uiCreator = uiCreatorFunction;
    t.isShape = true;
    return SprinxTestHost::registerType(t, initFunction);
}

MStatus MFnPlugin::deregisterNode(const MTypeId& typeId)
{
    if (object().isNull()) return MS::kFailure;
    return SprinxTestHost::deregisterType(typeId);
}

MStatus MFnPlugin::registerCommand(const MString& commandName, MCreatorFunction creatorFunction,
                                   MCreateSyntaxFunction createSyntaxFunction)
{
    if (object().isNull() || !creatorFunction) return MS::kFailure;
    return SprinxTestHost::registerCommand(commandName.asChar(), creatorFunction, createSyntaxFunction);
}

MStatus MFnPlugin::deregisterCommand(const MString& commandName)
{
    if (object().isNull()) return MS::kFailure;
    return SprinxTestHost::deregisterCommand(commandName.asChar());
}

MString MFnPlugin::vendor(MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    return vendor_;
}
MString MFnPlugin::version(MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    return version_;
}
MString MFnPlugin::apiVersion(MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    return apiVersion_;
}
MString MFnPlugin::name(MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    // A fixed name, independent of the object this function set was given.
    return "sprinx4Maya";
}

// ---- messages

MStatus MMessage::removeCallback(MCallbackId id)
{
    return SprinxTestHost::removeCallback(id) ? MS::kSuccess : MS::kFailure;
}
MStatus MMessage::removeCallbacks(MCallbackIdArray& ids)
{
    MStatus s;
    // Goes on after a failed id so that the remaining callbacks are still removed, and then
    // reports the failure for the whole array.
    for (unsigned int i = 0; i < ids.length(); ++i)
        if (!removeCallback(ids[i])) s = MS::kFailure;
    return s;
}
MCallbackId MSceneMessage::addCallback(Message message, MMessage::MBasicFunction func, void* clientData,
                                       MStatus* status)
{
    // A null function registers nothing and leaves the id at 0. Real ids start at 1, so 0 is also
    // what marks the failure in status.
    MCallbackId id = func ? SprinxTestHost::addSceneCallback(message, func, clientData) : 0;
    if (status) *status = id ? MS::kSuccess : MS::kFailure;
    return id;
}
MCallbackId MDGMessage::addConnectionCallback(MMessage::MPlugFunction func, void* clientData, MStatus* status)
{
    MCallbackId id = func ? SprinxTestHost::addConnectionCallback(func, clientData) : 0;
    if (status) *status = id ? MS::kSuccess : MS::kFailure;
    return id;
}

// ---- host: registration, callbacks, graph editing

MObject SprinxTestHost::pluginObject()
{
    Registry& r = reg();
    // Made once and kept, so handles from repeated calls refer to the same object.
    if (!r.plugin) r.plugin = std::make_shared<PluginObject>();
    return standin::Access::object(r.plugin);
}

bool SprinxTestHost::isNodeTypeRegistered(const std::string& typeName) { return reg().types.count(typeName) != 0; }
bool SprinxTestHost::isCommandRegistered(const std::string& commandName)
{
    return reg().commands.count(commandName) != 0;
}
std::vector<std::string> SprinxTestHost::registeredNodeTypes()
{
    std::vector<std::string> r;
    for (const auto& kv : reg().types) r.push_back(kv.first);
    return r;
}
std::vector<std::string> SprinxTestHost::registeredCommands()
{
    std::vector<std::string> r;
    for (const auto& kv : reg().commands) r.push_back(kv.first);
    return r;
}
// The armed name applies to node types and commands alike, whichever is registered under it first.
void SprinxTestHost::failRegistration(const std::string& name) { reg().failRegister.insert(name); }
void SprinxTestHost::failDeregistration(const std::string& name) { reg().failDeregister.insert(name); }

TypeInfo* SprinxTestHost::typeInfo(const std::string& typeName)
{
    auto it = reg().types.find(typeName);
    return it == reg().types.end() ? nullptr : it->second.get();
}
TypeInfo* SprinxTestHost::typeInfo(const MTypeId& id)
{
    // registerType refuses an id already in use, so at most one type can match.
    for (auto& kv : reg().types)
        if (kv.second->id == id) return kv.second.get();
    return nullptr;
}
TypeInfo* SprinxTestHost::initializingType() { return reg().initializing; }

MStatus SprinxTestHost::registerType(const TypeInfo& info, MStatus (*initialize)())
{
    Registry& r = reg();
    // erase both tests for the armed failure and uses it up, so a retry with the same name can
    // succeed.
    if (r.failRegister.erase(info.name)) return MS::kFailure;
    // Name and id must both be new, since types are looked up by either.
    if (info.name.empty() || r.types.count(info.name) || typeInfo(info.id)) return MS::kFailure;
    auto t = std::make_unique<TypeInfo>(info);
    addBaseAttributes(*t);
    TypeInfo* raw = t.get();
    r.types[info.name] = std::move(t);
    // The type is already in the map while initialize runs, so lookups by name or id from there
    // find it. raw stays valid after the move because only ownership changed hands.
    r.initializing = raw;
    MStatus s = initialize ? initialize() : MStatus(MS::kSuccess);
    // Cleared before a failed type is erased, so it never points at a deleted TypeInfo.
    r.initializing = nullptr;
    if (!s) r.types.erase(info.name);
    return s;
}

MStatus SprinxTestHost::deregisterType(const MTypeId& id)
{
    Registry& r = reg();
    TypeInfo* t = typeInfo(id);
    // An unknown id is refused first and does not use up an armed failure.
    if (!t || r.failDeregister.erase(t->name)) return MS::kFailure;
    // Nodes keep a raw pointer to their TypeInfo, which would dangle if the type were erased while
    // they exist.
    for (Node* n : nodes())
        if (n->typeInfo == t) return MS::kFailure; // nodes of the type are still in the scene
    r.types.erase(t->name);
    return MS::kSuccess;
}

MStatus SprinxTestHost::registerCommand(const std::string& name, MCreatorFunction creator, MCreateSyntaxFunction syntax)
{
    Registry& r = reg();
    if (r.failRegister.erase(name)) return MS::kFailure;
    if (name.empty() || r.commands.count(name)) return MS::kFailure;
    r.commands[name] = {creator, syntax};
    return MS::kSuccess;
}

MStatus SprinxTestHost::deregisterCommand(const std::string& name)
{
    Registry& r = reg();
    // The armed failure is tested first and stops the evaluation, so the command stays registered
    // and a second call can remove it.
    if (r.failDeregister.erase(name) || !r.commands.erase(name)) return MS::kFailure;
    return MS::kSuccess;
}

MCallbackId SprinxTestHost::addSceneCallback(int message, void (*func)(void*), void* clientData)
{
    Registry& r = reg();
    MCallbackId id = r.nextCallback++;
    r.callbacks[id] = Callback{true, message, func, nullptr, clientData};
    return id;
}

MCallbackId SprinxTestHost::addConnectionCallback(void (*func)(MPlug&, MPlug&, bool, void*), void* clientData)
{
    Registry& r = reg();
    MCallbackId id = r.nextCallback++;
    r.callbacks[id] = Callback{false, 0, nullptr, func, clientData};
    return id;
}

bool SprinxTestHost::removeCallback(MCallbackId id) { return reg().callbacks.erase(id) != 0; }
size_t SprinxTestHost::callbackCount() { return reg().callbacks.size(); }

void SprinxTestHost::sendSceneMessage(int message)
{
    // Copied so that a handler may remove itself or others while the list runs. Ids rise with each
    // registration and order the map, so handlers run in the order they were added.
    std::vector<Callback> list;
    for (const auto& kv : reg().callbacks)
        if (kv.second.scene && kv.second.message == message) list.push_back(kv.second);
    for (const Callback& c : list) c.basic(c.clientData);
}

Node* SprinxTestHost::createPluginNode(const std::string& typeName, const std::string& name)
{
    TypeInfo* t = typeInfo(typeName);
    if (!t) return nullptr;
    Node* parent = nullptr;
    // Shapes and locators are placed under a transform of their own. An emitter gets no parent
    // here but still counts as a DAG node below.
    if (t->kind == MPxNode::kSurfaceShape || t->kind == MPxNode::kLocatorNode) {
        parent = createNode("transform1", "transform", MFn::kTransform);
        parent->typeInfo = standin::builtinType("transform");
    }
    // An empty name becomes the type name followed by 1.
    Node* n = createNode(name.empty() ? typeName + "1" : name, typeName, apiTypeFor(t->kind), parent);
    n->isDag = parent != nullptr || t->kind == MPxNode::kEmitterNode;
    n->typeInfo = t;
    n->typeId = t->id;
    // The creator returns an untyped pointer, so it must be one that points at the MPxNode base of
    // the new object. The node then owns it until destroyUser.
    n->user = static_cast<MPxNode*>(t->creator());
    // Attaching has to come before postConstructor, which may ask for its own name or object and
    // needs node_ for that.
    standin::Access::attach(n->user, n);
    n->user->postConstructor();
    return n;
}

MPxNode* SprinxTestHost::userNode(const std::string& name)
{
    Node* n = findNode(name);
    // Null covers both an unknown name and a node without a plug-in object, such as a transform.
    return n ? n->user : nullptr;
}

MPlug SprinxTestHost::plug(const std::string& plugName)
{
    Node* n;
    const Attribute* a;
    int index;
    if (!parsePlug(plugName, n, a, index)) return MPlug();
    return standin::makePlug(n, a, index);
}

MStatus SprinxTestHost::connect(const std::string& source, const std::string& destination)
{
    Node *sn, *dn;
    const Attribute *sa, *da;
    int si, di;
    if (!parsePlug(source, sn, sa, si) || !parsePlug(destination, dn, da, di)) return MS::kInvalidParameter;
    if (!sa->connectable || !da->connectable || !da->writable) return MS::kInvalidParameter;
    // A destination takes one source, and an occupied one has to be disconnected first. The index
    // is part of the comparison, so seed[0] and seed[1] can have different sources.
    for (const standin::Connection& c : standin::connections())
        if (c.dstNode == dn && c.dstAttr == da && c.dstIndex == di) return MS::kFailure;
    // Recorded before the dirty marking and the callbacks, so that both see the graph with the new
    // connection in it.
    standin::connections().push_back({sn, sa, si, dn, da, di});
    if (si >= 0) standin::slot(sn, sa, si); // the elements exist once connected
    if (di >= 0) standin::slot(dn, da, di);
    standin::markDirty(dn, da, di);
    fireConnection(sn, sa, si, dn, da, di, true);
    return MS::kSuccess;
}

MStatus SprinxTestHost::disconnect(const std::string& source, const std::string& destination)
{
    Node *sn, *dn;
    const Attribute *sa, *da;
    int si, di;
    if (!parsePlug(source, sn, sa, si) || !parsePlug(destination, dn, da, di)) return MS::kInvalidParameter;
    auto& c = standin::connections();
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].srcNode == sn && c[i].srcAttr == sa && c[i].srcIndex == si && c[i].dstNode == dn &&
            c[i].dstAttr == da && c[i].dstIndex == di) {
            // Removed before the callbacks run, so they see the graph without it. Returning
            // straight afterwards matters too: a callback may edit the list, and i would no longer
            // be reliable.
            c.erase(c.begin() + static_cast<long>(i));
            fireConnection(sn, sa, si, dn, da, di, false);
            return MS::kSuccess;
        }
    return MS::kFailure;
}

MStatus SprinxTestHost::setAttr(const std::string& plugName, double value)
{
    MPlug p = plug(plugName);
    if (p.isNull()) return MS::kInvalidParameter;
    const Attribute* a = standin::attributeOf(p.attribute());
    if (a->kind == Attribute::Kind::Unit && a->unitType == MFnUnitAttribute::kTime) {
        // Time values are read in the current UI unit: with kFilm, 24 means one second.
        MTime t(value, MTime::uiUnit());
        return p.setValue(t);
    }
    if (a->kind == Attribute::Kind::Unit && a->unitType == MFnUnitAttribute::kDistance) {
        // Distances are turned into centimetres first: 2 with kMeters as UI unit is stored as 200
        // centimetres.
        MDistance d(MDistance::uiToInternal(value), MDistance::kCentimeters);
        return p.setValue(d);
    }
    return p.setValue(value);
}

MStatus SprinxTestHost::setAttr(const std::string& plugName, const std::string& value)
{
    MPlug p = plug(plugName);
    if (p.isNull()) return MS::kInvalidParameter;
    return p.setValue(MString(value.c_str()));
}

MStatus SprinxTestHost::setAttr(const std::string& plugName, double a, double b, double c)
{
    Node* n;
    const Attribute* attr;
    int index;
    if (!parsePlug(plugName, n, attr, index) || attr->components < 3) return MS::kInvalidParameter;
    // Starts from the stored value, so only the three numbers change and the rest of the Value is
    // kept.
    standin::Value v = standin::slot(n, attr, index).value;
    v.n[0] = a;
    v.n[1] = b;
    v.n[2] = c;
    return standin::setValue(n, attr, index, v);
}

double SprinxTestHost::getDouble(const std::string& plugName)
{
    MPlug p = plug(plugName);
    // A result of 0 may mean a zero value or a plug that does not exist; getString has the same
    // ambiguity with an empty string.
    return p.isNull() ? 0.0 : p.asDouble();
}

std::string SprinxTestHost::getString(const std::string& plugName)
{
    MPlug p = plug(plugName);
    return p.isNull() ? std::string() : std::string(p.asString().asChar());
}

MStatus SprinxTestHost::evaluate(const std::string& plugName)
{
    Node* n;
    const Attribute* a;
    int index;
    if (!parsePlug(plugName, n, a, index)) return MS::kInvalidParameter;
    MStatus status;
    // The pulled value is dropped, since the caller wants the evaluation and its status.
    standin::pull(n, a, index, &status);
    return status;
}

bool SprinxTestHost::isDirty(const std::string& plugName)
{
    Node* n;
    const Attribute* a;
    int index;
    // False is also the answer for a name that does not resolve, so it does not prove that the
    // plug exists.
    if (!parsePlug(plugName, n, a, index)) return false;
    return standin::slot(n, a, index).dirty;
}

MStatus SprinxTestHost::connectEmitter(const std::string& emitter, const std::string& particleShape)
{
    Node* e = findNode(emitter);
    Node* p = findNode(particleShape);
    if (!e || !p || !p->particles || !dynamic_cast<MPxEmitterNode*>(e->user)) return MS::kInvalidParameter;
    std::vector<int> used = standin::elementIndices(p, standin::findAttribute(p, "newParticles"));
    // One past the last element in use, or 0 when there is none: with elements 0 and 2 in use the
    // next is 3. Gaps are not refilled.
    const int k = used.empty() ? 0 : used.back() + 1;
    std::vector<int> outs = standin::elementIndices(e, standin::attributeOf(MPxEmitterNode::mOutput));
    // Counted separately from k, because an emitter can feed several particle objects and the
    // reverse. An emitter's first output going to a particle object's third slot gives i = 0 and k
    // = 2.
    const int i = outs.empty() ? 0 : outs.back() + 1;
    const std::string ei = "[" + std::to_string(i) + "]", pk = "[" + std::to_string(k) + "]";
    const std::string E = e->name + ".", P = p->name + ".";
    setAttr(P + "seed" + pk, 0.0);
    MStatus s = connect(E + "output" + ei, P + "newParticles" + pk);
    // The particle object has one plug for each of these, and it feeds element i of the emitter's
    // array. The chain stops at the first failure, and connections already made stay in place.
    for (const char* a : {"isFull", "startTime", "deltaTime", "inheritFactor"})
        if (s) s = connect(P + a, E + a + ei);
    // Seed is an array on both sides, so element k of the particle object goes to element i of the
    // emitter.
    if (s) s = connect(P + "seed" + pk, E + "seed" + ei);
    // currentTime is a single plug on the emitter, so it is connected only the first time; a
    // second attempt would fail on the occupied destination.
    if (s && !plug(E + "currentTime").isDestination()) s = connect("time1.outTime", E + "currentTime");
    return s;
}

void SprinxTestHost::setWorldMatrix(const std::string& nodeName, const MMatrix& matrix)
{
    Node* n = findNode(nodeName);
    const Attribute* a = n ? standin::findAttribute(n, "worldMatrix") : nullptr;
    if (!a) return;
    MFnMatrixData fn;
    standin::Value v;
    v.data = fn.create(matrix);
    // The attribute is an array and the matrix goes into element 0. Storing it directly bypasses
    // the not-writable flag that holds for connections.
    standin::setValue(n, a, 0, v);
}
