#include <SprinxTestHost.h>

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MPxCommand.h>
#include <maya/MString.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <stdexcept>

void standinResetUnits();
void standinResetGraph();
void standinResetDraw();
void standinTimeChanged(const MTime& time);
bool standinRunRegisteredCommand(const std::vector<std::string>& words, MStatus& status);

using standin::Node;
using standin::ParticleArrays;

// ---- ParticleArrays

size_t ParticleArrays::Array::size() const
{
    switch (kind) {
    case Kind::Vector: return vectors.size();
    case Kind::Double: return doubles.size();
    case Kind::Int: return ints.size();
    }
    return 0;
}

void ParticleArrays::Array::resize(size_t n)
{
    switch (kind) {
    case Kind::Vector: vectors.resize(n, vectorDefault); break;
    case Kind::Double: doubles.resize(n, doubleDefault); break;
    case Kind::Int: ints.resize(n, intDefault); break;
    }
}

ParticleArrays::ParticleArrays()
{
    addVectorAttribute("position");
    addVectorAttribute("velocity");
    addVectorAttribute("acceleration");
    addDoubleAttribute("particleId");
    addDoubleAttribute("mass", 1.0);
    addDoubleAttribute("lifespanPP", 1.0);
    addDoubleAttribute("age");
}

bool ParticleArrays::has(const std::string& name, Kind kind) const
{
    const Array* a = find(name);
    return a && a->kind == kind;
}

const ParticleArrays::Array* ParticleArrays::find(const std::string& name) const
{
    auto it = arrays_.find(name);
    return it == arrays_.end() ? nullptr : &it->second;
}

ParticleArrays::Array* ParticleArrays::find(const std::string& name)
{
    auto it = arrays_.find(name);
    return it == arrays_.end() ? nullptr : &it->second;
}

std::vector<std::string> ParticleArrays::names() const
{
    std::vector<std::string> r;
    for (const auto& kv : arrays_) r.push_back(kv.first);
    return r;
}

MStatus ParticleArrays::addAttribute(const std::string& name, Kind kind)
{
    if (name.empty() || has(name)) return MS::kFailure;
    Array a;
    a.kind = kind;
    a.resize(count_);
    arrays_[name] = a;
    return MS::kSuccess;
}

MStatus ParticleArrays::addVectorAttribute(const std::string& name, const MVector& def)
{
    MStatus s = addAttribute(name, Kind::Vector);
    if (s) {
        arrays_[name].vectorDefault = def;
        arrays_[name].vectors.assign(count_, def);
    }
    return s;
}

MStatus ParticleArrays::addDoubleAttribute(const std::string& name, double def)
{
    MStatus s = addAttribute(name, Kind::Double);
    if (s) {
        arrays_[name].doubleDefault = def;
        arrays_[name].doubles.assign(count_, def);
    }
    return s;
}

MStatus ParticleArrays::addIntAttribute(const std::string& name, int def)
{
    MStatus s = addAttribute(name, Kind::Int);
    if (s) {
        arrays_[name].intDefault = def;
        arrays_[name].ints.assign(count_, def);
    }
    return s;
}

bool ParticleArrays::removeAttribute(const std::string& name) { return arrays_.erase(name) != 0; }

namespace {
ParticleArrays::Array& arrayOf(std::map<std::string, ParticleArrays::Array>& arrays, const std::string& name,
                               ParticleArrays::Kind kind)
{
    auto it = arrays.find(name);
    if (it == arrays.end() || it->second.kind != kind)
        throw std::out_of_range("no per-particle array of that kind: " + name);
    return it->second;
}
} // namespace

std::vector<MVector>& ParticleArrays::vectors(const std::string& name)
{
    return arrayOf(arrays_, name, Kind::Vector).vectors;
}
std::vector<double>& ParticleArrays::doubles(const std::string& name)
{
    return arrayOf(arrays_, name, Kind::Double).doubles;
}
std::vector<int>& ParticleArrays::ints(const std::string& name) { return arrayOf(arrays_, name, Kind::Int).ints; }

void ParticleArrays::resize(unsigned int n)
{
    if (n > count_) {
        std::vector<MPoint> points(n - count_);
        emit(points, {});
        --emitCalls; // a test's resize is no emission of the plug-in's
    } else {
        for (auto& kv : arrays_) kv.second.resize(n);
        count_ = n;
    }
}

void ParticleArrays::setParticles(const std::vector<MVector>& positions, const std::vector<MVector>& velocities)
{
    resize(0);
    resize(static_cast<unsigned int>(positions.size()));
    vectors("position") = positions;
    if (!velocities.empty()) {
        std::vector<MVector>& v = vectors("velocity");
        for (size_t i = 0; i < v.size() && i < velocities.size(); ++i) v[i] = velocities[i];
    }
}

namespace {
template <class T> MStatus setArray(std::map<std::string, ParticleArrays::Array>& arrays, unsigned int count,
                                    const std::string& name, ParticleArrays::Kind kind,
                                    std::vector<T> ParticleArrays::Array::*member, const std::vector<T>& values)
{
    auto it = arrays.find(name);
    if (it == arrays.end() || it->second.kind != kind || values.size() != count) return MS::kInvalidParameter;
    it->second.*member = values;
    return MS::kSuccess;
}
} // namespace

MStatus ParticleArrays::setVectors(const std::string& name, const std::vector<MVector>& values)
{
    return setArray(arrays_, count_, name, Kind::Vector, &Array::vectors, values);
}
MStatus ParticleArrays::setDoubles(const std::string& name, const std::vector<double>& values)
{
    return setArray(arrays_, count_, name, Kind::Double, &Array::doubles, values);
}
MStatus ParticleArrays::setInts(const std::string& name, const std::vector<int>& values)
{
    return setArray(arrays_, count_, name, Kind::Int, &Array::ints, values);
}

void ParticleArrays::setCount(unsigned int n)
{
    setCountCalls.push_back(n);
    if (n < count_) {
        for (auto& kv : arrays_) kv.second.resize(n);
        count_ = n;
    }
}

MStatus ParticleArrays::emit(const std::vector<MPoint>& points, const std::vector<MVector>& velocities)
{
    if (!velocities.empty() && velocities.size() != points.size()) return MS::kInvalidParameter;
    ++emitCalls;
    const size_t first = count_;
    const size_t n = first + points.size();
    for (auto& kv : arrays_) kv.second.resize(n);
    Array* pos = find("position");
    Array* vel = find("velocity");
    Array* ids = find("particleId");
    for (size_t k = 0; k < points.size(); ++k) {
        MPoint p = points[k];
        p.cartesianize();
        if (pos && pos->kind == Kind::Vector) pos->vectors[first + k] = MVector(p.x, p.y, p.z);
        if (vel && vel->kind == Kind::Vector && !velocities.empty()) vel->vectors[first + k] = velocities[k];
        if (ids && ids->kind == Kind::Double) ids->doubles[first + k] = nextId;
        ++nextId;
    }
    count_ = static_cast<unsigned int>(n);
    return MS::kSuccess;
}

void ParticleArrays::saveInitialState()
{
    ++initialStateSaves;
    initialState = arrays_;
}

// ---- Node

Node::Node(const std::string& n, const std::string& t, MFn::Type ty) : name(n), typeName(t), type(ty) {}

std::string Node::fullPathName() const
{
    if (!isDag) return name;
    std::string path;
    for (const Node* n = this; n; n = n->parent) path = "|" + n->name + path;
    return path;
}

// ---- host state

namespace {

struct State
{
    std::vector<std::shared_ptr<Node>> nodes;
    std::vector<MObject> selection;
    MTime time{0.0, MTime::kFilm};
    MTime minTime{1.0, MTime::kFilm};
    MTime maxTime{24.0, MTime::kFilm};
    std::function<void(const MTime&)> timeHook;
    std::vector<MTime> viewed;
    std::map<std::string, SprinxTestHost::MelHandler> handlers;
    std::vector<SprinxTestHost::MelCall> melLog;
    std::vector<std::string> idle;
    std::vector<SprinxTestHost::Message> messages;
    bool echo = false;
    SprinxTestHost::MelResult commandResult;
};

State& state()
{
    static State& s = *new State; // never destroyed: node destructors at exit still reach the host
    return s;
}

void installDefaultHandlers();

struct Initialiser
{
    Initialiser() { installDefaultHandlers(); }
};

State& host()
{
    static Initialiser once;
    return state();
}

void killTree(Node* n)
{
    n->alive = false;
    for (Node* c : n->children) killTree(c);
}

std::string shapeNameFor(const std::string& transform)
{
    size_t e = transform.size();
    while (e > 0 && std::isdigit(static_cast<unsigned char>(transform[e - 1]))) --e;
    return transform.substr(0, e) + "Shape" + transform.substr(e);
}

MStatus particleHandler(const std::vector<std::string>& w, SprinxTestHost::MelResult& result)
{
    std::string name;
    std::vector<MVector> points;
    for (size_t i = 1; i < w.size(); ++i) {
        if ((w[i] == "-n" || w[i] == "-name") && i + 1 < w.size()) {
            name = w[++i];
        } else if ((w[i] == "-p" || w[i] == "-position") && i + 3 < w.size()) {
            MString x(w[i + 1].c_str()), y(w[i + 2].c_str()), z(w[i + 3].c_str());
            if (!x.isDouble() || !y.isDouble() || !z.isDouble()) return MS::kInvalidParameter;
            points.emplace_back(x.asDouble(), y.asDouble(), z.asDouble());
            i += 3;
        } else {
            return MS::kInvalidParameter;
        }
    }
    Node* shape = SprinxTestHost::createParticle(name.empty() ? "particle1" : name);
    shape->particles->setParticles(points);
    result.setStrings({shape->parent->name, shape->name});
    return MS::kSuccess;
}

MStatus addPPAttrHandler(const std::vector<std::string>& w, SprinxTestHost::MelResult& result)
{
    result.clear();
    if (w.size() != 4) return MS::kInvalidParameter;
    ParticleArrays* p = SprinxTestHost::particles(w[3]);
    if (!p) return MS::kInvalidParameter;
    ParticleArrays::Kind kind;
    if (w[2] == "vectorArray")
        kind = ParticleArrays::Kind::Vector;
    else if (w[2] == "doubleArray")
        kind = ParticleArrays::Kind::Double;
    else
        return MS::kInvalidParameter;
    // As the script: a name held by another kind is an error, and then neither is added.
    for (const std::string& n : {w[1] + "0", w[1]}) {
        if (p->has(n) && !p->has(n, kind)) {
            SprinxTestHost::addMessage(SprinxTestHost::MessageKind::Error,
                                       "spxEmAddPPAttr: " + w[3] + "." + n +
                                           " exists with another kind, nothing added");
            return MS::kFailure;
        }
    }
    for (const std::string& n : {w[1] + "0", w[1]})
        if (!p->has(n)) p->addAttribute(n, kind);
    return MS::kSuccess;
}

MStatus nothingHandler(const std::vector<std::string>&, SprinxTestHost::MelResult& result)
{
    result.clear();
    return MS::kSuccess;
}

MStatus createNodeHandler(const std::vector<std::string>& w, SprinxTestHost::MelResult& result)
{
    if (w.size() < 2) return MS::kInvalidParameter;
    std::string type = w[1], name;
    for (size_t i = 2; i < w.size(); ++i) {
        if ((w[i] == "-n" || w[i] == "-name") && i + 1 < w.size())
            name = w[++i];
        else
            return MS::kInvalidParameter;
    }
    Node* n = SprinxTestHost::createPluginNode(type, name);
    if (!n && (type == "particle" || type == "nParticle")) {
        n = SprinxTestHost::createParticle(name.empty() ? "particle1" : name, 0, type == "nParticle");
    } else if (!n && standin::builtinType(type)) {
        n = SprinxTestHost::createNode(name.empty() ? type + "1" : name, type,
                                       type == "transform" ? MFn::kTransform : MFn::kDependencyNode);
    }
    if (!n) return MS::kFailure;
    result.setString(n->name);
    return MS::kSuccess;
}

MStatus connectHandler(const std::vector<std::string>& w, SprinxTestHost::MelResult& result)
{
    result.clear();
    std::vector<std::string> plugs;
    for (size_t i = 1; i < w.size(); ++i)
        if (w[i] != "-f" && w[i] != "-force") plugs.push_back(w[i]);
    if (plugs.size() != 2) return MS::kInvalidParameter;
    return w[0] == "connectAttr" ? SprinxTestHost::connect(plugs[0], plugs[1])
                                 : SprinxTestHost::disconnect(plugs[0], plugs[1]);
}

// connectDynamic -em emitter particleShape
MStatus connectDynamicHandler(const std::vector<std::string>& w, SprinxTestHost::MelResult& result)
{
    result.clear();
    if (w.size() != 4 || (w[1] != "-em" && w[1] != "-emitters")) return MS::kInvalidParameter;
    Node* target = SprinxTestHost::findNode(w[3]);
    if (target && !target->particles)
        for (Node* c : target->children)
            if (c->particles) target = c;
    return target ? SprinxTestHost::connectEmitter(w[2], target->name) : MStatus(MS::kInvalidParameter);
}

MStatus setAttrHandler(const std::vector<std::string>& w, SprinxTestHost::MelResult& result)
{
    result.clear();
    std::vector<std::string> rest;
    bool isString = false;
    for (size_t i = 1; i < w.size(); ++i) {
        if (w[i] == "-type" && i + 1 < w.size()) {
            isString = w[++i] == "string";
            continue;
        }
        rest.push_back(w[i]);
    }
    if (rest.size() < 2) return MS::kInvalidParameter;
    if (isString) return rest.size() == 2 ? SprinxTestHost::setAttr(rest[0], rest[1]) : MStatus(MS::kInvalidParameter);
    std::vector<double> v;
    for (size_t i = 1; i < rest.size(); ++i) {
        MString t(rest[i].c_str());
        bool b = t == "true" || t == "on";
        if (!t.isDouble() && !b && t != "false" && t != "off") return MS::kInvalidParameter;
        v.push_back(t.isDouble() ? t.asDouble() : b ? 1.0 : 0.0);
    }
    if (v.size() == 1) return SprinxTestHost::setAttr(rest[0], v[0]);
    if (v.size() == 3) return SprinxTestHost::setAttr(rest[0], v[0], v[1], v[2]);
    return MS::kInvalidParameter;
}

MStatus getAttrHandler(const std::vector<std::string>& w, SprinxTestHost::MelResult& result)
{
    if (w.size() != 2) return MS::kInvalidParameter;
    MPlug p = SprinxTestHost::plug(w[1]);
    if (p.isNull()) return MS::kInvalidParameter;
    MString s;
    if (p.getValue(s))
        result.setString(s.asChar());
    else
        result.setDouble(p.asDouble());
    return MS::kSuccess;
}

// removeMultiInstance [-b true] node.attr[i]
MStatus removeMultiHandler(const std::vector<std::string>& w, SprinxTestHost::MelResult& result)
{
    result.clear();
    std::string target;
    for (size_t i = 1; i < w.size(); ++i) {
        if ((w[i] == "-b" || w[i] == "-break") && i + 1 < w.size()) {
            ++i;
            continue;
        }
        target = w[i];
    }
    MPlug p = SprinxTestHost::plug(target);
    if (p.isNull() || standin::Access::plugIndex(p) < 0) return MS::kInvalidParameter;
    MObject node = p.node();
    standin::removeElement(dynamic_cast<Node*>(standin::Access::impl(node)), standin::attributeOf(p.attribute()),
                           standin::Access::plugIndex(p));
    return MS::kSuccess;
}

void installDefaultHandlers()
{
    State& s = state();
    s.handlers.clear();
    s.handlers["particle"] = particleHandler;
    s.handlers["spxEmAddPPAttr"] = addPPAttrHandler;
    s.handlers["source"] = nothingHandler;
    s.handlers["refreshAE"] = nothingHandler;
    s.handlers["removeMultiInstance"] = removeMultiHandler;
    s.handlers["createNode"] = createNodeHandler;
    s.handlers["connectAttr"] = connectHandler;
    s.handlers["disconnectAttr"] = connectHandler;
    s.handlers["setAttr"] = setAttrHandler;
    s.handlers["connectDynamic"] = connectDynamicHandler;
    s.handlers["getAttr"] = getAttrHandler;
}

std::vector<std::string> statements(const std::string& text)
{
    std::vector<std::string> r;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted && c == '\\' && i + 1 < text.size()) {
            cur += c;
            cur += text[++i];
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted) {
            r.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    r.push_back(cur);
    return r;
}

} // namespace

void SprinxTestHost::MelResult::setInt(int v)
{
    kind = kInt;
    isArray = false;
    values = {std::to_string(v)};
}
void SprinxTestHost::MelResult::setDouble(double v)
{
    MString s;
    s = v;
    kind = kDouble;
    isArray = false;
    values = {s.asChar()};
}

void SprinxTestHost::reset()
{
    State& s = host();
    standinResetGraph();
    standinResetDraw();
    for (auto& n : s.nodes) n->alive = false;
    s.nodes.clear();
    s.selection.clear();
    s.time = MTime(0.0, MTime::kFilm);
    s.minTime = MTime(1.0, MTime::kFilm);
    s.maxTime = MTime(24.0, MTime::kFilm);
    s.timeHook = nullptr;
    s.viewed.clear();
    s.melLog.clear();
    s.idle.clear();
    s.messages.clear();
    s.echo = false;
    s.commandResult.clear();
    installDefaultHandlers();
    standinResetUnits();
    Node* time = createNode("time1", "time", MFn::kTime);
    time->typeInfo = standin::builtinType("time");
}

// ---- scene

std::string SprinxTestHost::uniqueName(const std::string& wanted)
{
    if (!findNode(wanted)) return wanted;
    size_t e = wanted.size();
    while (e > 0 && std::isdigit(static_cast<unsigned char>(wanted[e - 1]))) --e;
    const std::string base = wanted.substr(0, e);
    for (unsigned long k = 1;; ++k) {
        std::string candidate = base + std::to_string(k);
        if (!findNode(candidate)) return candidate;
    }
}

Node* SprinxTestHost::createNode(const std::string& name, const std::string& typeName, MFn::Type type, Node* parent)
{
    State& s = host();
    auto n = std::make_shared<Node>(uniqueName(name), typeName, type);
    n->isDag = parent != nullptr || type == MFn::kTransform;
    n->typeInfo = standin::builtinType(typeName);
    if (parent) {
        n->parent = parent;
        parent->children.push_back(n.get());
    }
    s.nodes.push_back(n);
    return n.get();
}

Node* SprinxTestHost::createParticle(const std::string& transformName, unsigned int count, bool nParticle)
{
    Node* t = createNode(transformName, "transform", MFn::kTransform);
    Node* shape = createNode(shapeNameFor(t->name), nParticle ? "nParticle" : "particle",
                             nParticle ? MFn::kNParticle : MFn::kParticle, t);
    shape->particles = std::make_unique<ParticleArrays>();
    shape->particles->resize(count);
    return shape;
}

Node* SprinxTestHost::findNode(const std::string& nameOrPath)
{
    State& s = host();
    if (nameOrPath.find('|') != std::string::npos) {
        const std::string tail = nameOrPath[0] == '|' ? nameOrPath : "|" + nameOrPath;
        for (auto& n : s.nodes) {
            const std::string full = n->fullPathName();
            if (n->isDag && full.size() >= tail.size() &&
                full.compare(full.size() - tail.size(), tail.size(), tail) == 0 &&
                (nameOrPath[0] != '|' || full == tail))
                return n.get();
        }
        return nullptr;
    }
    for (auto& n : s.nodes)
        if (n->name == nameOrPath) return n.get();
    return nullptr;
}

ParticleArrays* SprinxTestHost::particles(const std::string& nameOrPath)
{
    Node* n = findNode(nameOrPath);
    if (!n) return nullptr;
    if (n->particles) return n->particles.get();
    for (Node* c : n->children)
        if (c->particles) return c->particles.get();
    return nullptr;
}

MObject SprinxTestHost::object(Node* node)
{
    for (auto& n : host().nodes)
        if (n.get() == node) return standin::Access::object(n);
    return MObject();
}

bool SprinxTestHost::deleteNode(const std::string& nameOrPath)
{
    State& s = host();
    Node* n = findNode(nameOrPath);
    if (!n) return false;
    killTree(n);
    for (Node* d : nodes())
        if (!d->alive) d->destroyUser();
    auto& c = standin::connections();
    c.erase(std::remove_if(c.begin(), c.end(),
                           [](const standin::Connection& k) { return !k.srcNode->alive || !k.dstNode->alive; }),
            c.end());
    if (n->parent) {
        auto& c = n->parent->children;
        c.erase(std::remove(c.begin(), c.end(), n), c.end());
        n->parent = nullptr;
    }
    s.nodes.erase(
        std::remove_if(s.nodes.begin(), s.nodes.end(), [](const std::shared_ptr<Node>& p) { return !p->alive; }),
        s.nodes.end());
    s.selection.erase(
        std::remove_if(s.selection.begin(), s.selection.end(), [](const MObject& o) { return o.isNull(); }),
        s.selection.end());
    return true;
}

std::vector<Node*> SprinxTestHost::nodes()
{
    std::vector<Node*> r;
    for (auto& n : host().nodes) r.push_back(n.get());
    return r;
}

void SprinxTestHost::select(const std::vector<std::string>& names)
{
    std::vector<MObject> objects;
    for (const std::string& n : names) {
        MObject o = object(findNode(n));
        if (!o.isNull()) objects.push_back(o);
    }
    setSelection(objects);
}

std::vector<MObject> SprinxTestHost::selection() { return host().selection; }
void SprinxTestHost::setSelection(const std::vector<MObject>& objects) { host().selection = objects; }

// ---- time

void SprinxTestHost::setTime(double valueInUiUnit) { moveTime(MTime(valueInUiUnit, MTime::uiUnit()), false); }
void SprinxTestHost::setTime(const MTime& time) { moveTime(time, false); }
MTime SprinxTestHost::time() { return host().time; }
void SprinxTestHost::setTimeRange(const MTime& min, const MTime& max)
{
    host().minTime = min;
    host().maxTime = max;
}
MTime SprinxTestHost::minTime() { return host().minTime; }
MTime SprinxTestHost::maxTime() { return host().maxTime; }
void SprinxTestHost::onTimeChange(std::function<void(const MTime&)> hook) { host().timeHook = std::move(hook); }
const std::vector<MTime>& SprinxTestHost::viewedFrames() { return host().viewed; }

void SprinxTestHost::moveTime(const MTime& time, bool fromViewFrame)
{
    State& s = host();
    s.time = time;
    standinTimeChanged(time);
    if (fromViewFrame) s.viewed.push_back(time);
    if (s.timeHook) s.timeHook(time);
}

// ---- MEL

void SprinxTestHost::setMelHandler(const std::string& firstWord, MelHandler handler)
{
    if (handler)
        host().handlers[firstWord] = std::move(handler);
    else
        host().handlers.erase(firstWord);
}

MStatus SprinxTestHost::runMel(const std::string& command, MelResult* result, bool displayEnabled, bool undoEnabled,
                               bool fromIdle)
{
    State& s = host();
    MelCall call;
    call.command = command;
    call.fromIdle = fromIdle;
    call.displayEnabled = displayEnabled;
    call.undoEnabled = undoEnabled;
    const size_t logIndex = s.melLog.size();
    s.melLog.push_back(call); // before running, so nested commands log after their caller
    MelResult last;
    MStatus status;
    for (const std::string& statement : statements(command)) {
        std::vector<std::string> w = words(statement);
        if (w.empty()) continue;
        auto it = s.handlers.find(w[0]);
        if (it == s.handlers.end()) {
            if (!standinRunRegisteredCommand(w, status)) status = MS::kFailure;
            last = s.commandResult;
            if (!status) break;
            continue;
        }
        last.clear();
        MelHandler handler = it->second; // a handler may replace itself
        status = handler(w, last);
        if (!status) break;
    }
    s.melLog[logIndex].status = status;
    if (result) *result = last;
    return status;
}

const std::vector<SprinxTestHost::MelCall>& SprinxTestHost::melLog() { return host().melLog; }

std::vector<std::string> SprinxTestHost::melCommands()
{
    std::vector<std::string> r;
    for (const MelCall& c : host().melLog) r.push_back(c.command);
    return r;
}

void SprinxTestHost::clearMelLog() { host().melLog.clear(); }
void SprinxTestHost::queueIdle(const std::string& command) { host().idle.push_back(command); }
const std::vector<std::string>& SprinxTestHost::idleQueue() { return host().idle; }

size_t SprinxTestHost::runIdle()
{
    State& s = host();
    size_t ran = 0;
    while (!s.idle.empty()) {
        std::string command = s.idle.front();
        s.idle.erase(s.idle.begin());
        runMel(command, nullptr, false, false, true);
        ++ran;
    }
    return ran;
}

// ---- messages

void SprinxTestHost::addMessage(MessageKind kind, const std::string& text)
{
    State& s = host();
    s.messages.push_back({kind, text});
    if (s.echo) {
        const char* k = kind == MessageKind::Info ? "Info" : kind == MessageKind::Warning ? "Warning" : "Error";
        std::cerr << "// " << k << ": " << text << " //" << std::endl;
    }
}

const std::vector<SprinxTestHost::Message>& SprinxTestHost::messages() { return host().messages; }

std::vector<std::string> SprinxTestHost::messages(MessageKind kind)
{
    std::vector<std::string> r;
    for (const Message& m : host().messages)
        if (m.kind == kind) r.push_back(m.text);
    return r;
}

bool SprinxTestHost::hasMessage(MessageKind kind, const std::string& text)
{
    for (const Message& m : host().messages)
        if (m.kind == kind && m.text == text) return true;
    return false;
}

void SprinxTestHost::clearMessages() { host().messages.clear(); }
void SprinxTestHost::setEcho(bool echo) { host().echo = echo; }

// ---- commands

std::vector<std::string> SprinxTestHost::words(const std::string& line)
{
    std::vector<std::string> r;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        std::string w;
        bool any = false;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            if (line[i] == '"') {
                any = true;
                ++i;
                while (i < line.size() && line[i] != '"') {
                    if (line[i] == '\\' && i + 1 < line.size()) {
                        char e = line[++i];
                        w += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    } else {
                        w += line[i];
                    }
                    ++i;
                }
                if (i < line.size()) ++i; // closing quote
            } else {
                w += line[i++];
                any = true;
            }
        }
        if (any) r.push_back(w);
    }
    return r;
}

MArgList SprinxTestHost::args(const std::string& line)
{
    MArgList a;
    for (const std::string& w : words(line)) a.addArg(MString(w.c_str()));
    return a;
}

MStatus SprinxTestHost::runCommand(MCreatorFunction creator, MCreateSyntaxFunction syntax, const MArgList& args)
{
    std::unique_ptr<MPxCommand> cmd(static_cast<MPxCommand*>(creator()));
    if (syntax) standin::Access::setSyntax(*cmd, syntax());
    host().commandResult.clear();
    return cmd->doIt(args);
}

MStatus SprinxTestHost::runCommand(MCreatorFunction creator, MCreateSyntaxFunction syntax, const std::string& line)
{
    return runCommand(creator, syntax, args(line));
}

const SprinxTestHost::MelResult& SprinxTestHost::commandResult() { return host().commandResult; }
// Gives write access to the same object that commandResult() exposes as read-only.
SprinxTestHost::MelResult& SprinxTestHost::currentResult() { return host().commandResult; }
