/*
 * Carries scene queries and edits made through Maya's API classes over to in-memory standin::Node
 * objects. Handles resolve to a Node through nodeOf(), and what a method finds goes back out as a
 * handle, path or string. A function set is first attached with setObject(), where accepts()
 * decides by the set's type; its later calls look the node up again, so a node that is no longer
 * alive makes them fail or come back empty. Paths and selection lists likewise hold handles rather
 * than names, and particle calls go one step further, to the ParticleArrays the node owns.
 */
#include <maya/MDagPath.h>
#include <maya/MFnBase.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnParticleSystem.h>
#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include <SprinxTestHost.h>

using standin::Node;
using standin::ParticleArrays;

namespace {

// Gives null for an empty handle, for one whose object is no longer alive, and for a live object
// that is no node, such as an attribute or a data object. Callers therefore need to test only the
// returned pointer.
Node* nodeOf(const MObject& o)
{
    if (o.isNull()) return nullptr;
    return dynamic_cast<Node*>(standin::Access::impl(o));
}

// Decides which DAG nodes hasFn(kShape) answers true for, so a new shape type has to be listed
// here. MDagPath::extendToShape() does not consult it: there, a child that is not a transform
// counts as a shape.
bool isShapeType(MFn::Type t)
{
    return t == MFn::kParticle || t == MFn::kNParticle || t == MFn::kMesh || t == MFn::kPluginShape ||
           t == MFn::kLocator || t == MFn::kPluginLocatorNode;
}

bool isAttributeType(MFn::Type t)
{
    return t == MFn::kAttribute || t == MFn::kNumericAttribute || t == MFn::kTypedAttribute ||
           t == MFn::kEnumAttribute || t == MFn::kUnitAttribute || t == MFn::kCompoundAttribute ||
           t == MFn::kMessageAttribute;
}

// The value is computed before the call whatever ok says, so a caller that reads through a pointer
// must guard that expression itself, as in n ? n->typeId : MTypeId(). A null status is allowed,
// and the value is returned on failure too.
template <class T> T withStatus(MStatus* status, bool ok, T value)
{
    if (status) *status = ok ? MS::kSuccess : MS::kFailure;
    return value;
}

} // namespace

// ---- MObject

MObject MObject::kNullObj;

MObject::MObject() = default;
MObject::MObject(const MObject& other) = default;
MObject::~MObject() = default;
MObject& MObject::operator=(const MObject& other) = default;

// Null covers two cases: a handle that was never set, and one whose object has since stopped being
// alive. A handle kept in a function set, path or selection item thus turns null without being
// touched. apiType() and hasFn() rely on this test before they use impl_.
bool MObject::isNull() const { return !impl_ || !impl_->isAlive(); }

MFn::Type MObject::apiType() const { return isNull() ? MFn::kInvalid : impl_->apiType(); }

// Types without a case of their own, the data and attribute types among them, come back as
// "kBase".
const char* MObject::apiTypeStr() const
{
    switch (apiType()) {
    case MFn::kInvalid: return "kInvalid";
    case MFn::kDependencyNode: return "kDependencyNode";
    case MFn::kTransform: return "kTransform";
    case MFn::kParticle: return "kParticle";
    case MFn::kNParticle: return "kNParticle";
    case MFn::kMesh: return "kMesh";
    case MFn::kPluginDependNode: return "kPluginDependNode";
    case MFn::kPluginLocatorNode: return "kPluginLocatorNode";
    case MFn::kPluginShape: return "kPluginShape";
    case MFn::kPluginEmitterNode: return "kPluginEmitterNode";
    default: return "kBase";
    }
}

// Answers for the type itself and for the wider types it belongs to. A live kNParticle node with
// isDag set gives true for kNParticle, kParticle, kShape, kDagNode, kDependencyNode and kBase, but
// false for kTransform.
bool MObject::hasFn(MFn::Type type) const
{
    if (isNull()) return false;
    MFn::Type t = apiType();
    if (t == type || type == MFn::kBase) return true;
    Node* n = dynamic_cast<Node*>(impl_.get());
    switch (type) {
    case MFn::kNamedObject:
    case MFn::kDependencyNode: return n != nullptr;
    case MFn::kDagNode: return n && n->isDag;
    case MFn::kShape: return n && n->isDag && isShapeType(t);
    // Works one way only: an nParticle also passes as a particle, while a plain kParticle object
    // asked for kNParticle falls through to false. The exact match was already settled above.
    case MFn::kParticle: return t == MFn::kNParticle;
    case MFn::kAttribute: return isAttributeType(t);
    case MFn::kData:
        return t == MFn::kStringData || t == MFn::kStringArrayData || t == MFn::kDoubleArrayData ||
               t == MFn::kIntArrayData || t == MFn::kVectorArrayData || t == MFn::kPointArrayData ||
               t == MFn::kMatrixData || t == MFn::kDynArrayAttrsData;
    default: return false;
    }
}

// ---- MFnBase

MFnBase::MFnBase() = default;
MFnBase::~MFnBase() = default;
MFn::Type MFnBase::type() const { return MFn::kBase; }
// The cast selects the const overload; without it the call would resolve to this same function and
// recurse without end.
MStatus MFnBase::setObject(MObject& object) { return setObject(static_cast<const MObject&>(object)); }

// Asks about the object already attached, by type; the overload taking an object asks whether that
// object could be attached.
bool MFnBase::hasObj(MFn::Type type) const { return obj_.hasFn(type); }
namespace {

// Whether the object may be attached to the function set, by the set's type.
bool accepts(const MFnBase& fn, const MObject& object)
{
    if (object.isNull()) return false;
    Node* node = nodeOf(object);
    const standin::Attribute* attribute = standin::attributeOf(object);
    // Data objects carry their own type tag, which must equal the function set's type exactly: a
    // set for double arrays refuses an int array.
    auto data = [&](MFn::Type type) {
        auto* d = dynamic_cast<const standin::DataObject*>(standin::Access::impl(object));
        return d && d->type == type;
    };
    auto attributeOfKind = [&](standin::Attribute::Kind kind) { return attribute && attribute->kind == kind; };
    // Recognised by its C++ class before the switch, so its type() plays no part. The one object
    // it takes is the host's plugin object.
    if (dynamic_cast<const MFnPlugin*>(&fn)) return object == SprinxTestHost::pluginObject();
    switch (fn.type()) {
    case MFn::kDependencyNode: return node != nullptr;
    case MFn::kDagNode: return node && node->isDag;
    // Looks for the particle arrays themselves, not for a particle type tag. This is what lets
    // MFnParticleSystem's methods expect arraysOf() to find something while the attached node is
    // alive.
    case MFn::kParticle: return node && node->particles;
    case MFn::kAttribute:
    case MFn::kMessageAttribute: return attribute != nullptr;
    case MFn::kNumericAttribute: return attributeOfKind(standin::Attribute::Kind::Numeric);
    case MFn::kTypedAttribute: return attributeOfKind(standin::Attribute::Kind::Typed);
    case MFn::kEnumAttribute: return attributeOfKind(standin::Attribute::Kind::Enum);
    case MFn::kUnitAttribute: return attributeOfKind(standin::Attribute::Kind::Unit);
    case MFn::kStringData:
    case MFn::kStringArrayData:
    case MFn::kDoubleArrayData:
    case MFn::kIntArrayData:
    case MFn::kVectorArrayData:
    case MFn::kPointArrayData:
    case MFn::kMatrixData:
    case MFn::kDynArrayAttrsData: return data(fn.type());
    // A function set whose type has no case, the kBase of MFnBase itself included, takes any
    // object that is not null.
    default: return true;
    }
}

} // namespace

bool MFnBase::hasObj(const MObject& object) const { return accepts(*this, object); }

MObject MFnBase::object(MStatus* status) const { return withStatus(status, !obj_.isNull(), obj_); }

MStatus MFnBase::setObject(const MObject& object)
{
    if (!accepts(*this, object)) {
        // A refused object also drops the one held before. A set attached to A and then offered an
        // unsuitable B holds nothing, so later calls fail instead of quietly answering for A.
        obj_ = MObject();
        return MS::kInvalidParameter;
    }
    obj_ = object;
    return MS::kSuccess;
}

// ---- MFnDependencyNode

MFnDependencyNode::MFnDependencyNode(const MObject& object, MStatus* status)
{
    MStatus s = setObject(object);
    if (status) *status = s;
}

MString MFnDependencyNode::name(MStatus* status) const
{
    Node* n = nodeOf(object());
    return withStatus(status, n != nullptr, n ? MString(n->name.c_str()) : MString());
}

// Returns the name the node really ended up with, which may differ from the one asked for, so
// callers should use the result. With no node or an empty name it fails and leaves the node as it
// was. The bool is ignored.
MString MFnDependencyNode::setName(const MString& name, bool, MStatus* status)
{
    Node* n = nodeOf(object());
    if (!n || name.length() == 0) return withStatus(status, false, MString());
    // Renaming a node to its present name is a no-op. Asking for a unique name while the node
    // itself holds that name could otherwise change it needlessly.
    if (n->name != name.asChar()) n->name = SprinxTestHost::uniqueName(name.asChar());
    return withStatus(status, true, MString(n->name.c_str()));
}

MString MFnDependencyNode::typeName(MStatus* status) const
{
    Node* n = nodeOf(object());
    return withStatus(status, n != nullptr, n ? MString(n->typeName.c_str()) : MString());
}

MTypeId MFnDependencyNode::typeId(MStatus* status) const
{
    Node* n = nodeOf(object());
    return withStatus(status, n != nullptr, n ? n->typeId : MTypeId());
}

// The status says whether there was a node to ask, not whether the attribute exists: an unknown
// name on a live node gives false with kSuccess. Particle arrays of any kind count as attributes
// and are looked up first.
bool MFnDependencyNode::hasAttribute(const MString& name, MStatus* status) const
{
    Node* n = nodeOf(object());
    if (status) *status = n ? MS::kSuccess : MS::kFailure;
    return n && ((n->particles && n->particles->has(name.asChar())) || standin::findAttribute(n, name.asChar()));
}

// The answer is false for every node; only the status varies, failing when no node is attached.
bool MFnDependencyNode::isFromReferencedFile(MStatus* status) const
{
    return withStatus(status, nodeOf(object()) != nullptr, false);
}

// ---- MFnDagNode

MFnDagNode::MFnDagNode(const MObject& object, MStatus* status)
{
    // Attaching happens in this body because accepts() asks type(), and during construction a
    // virtual call answers for the class whose constructor body is running. Left to a base
    // constructor, the object would get the base class's check.
    MStatus s = setObject(object);
    if (status) *status = s;
}

MFnDagNode::MFnDagNode(const MDagPath& path, MStatus* status)
{
    MStatus s = setObject(path.node());
    if (status) *status = s;
}

MString MFnDagNode::fullPathName(MStatus* status) const
{
    Node* n = nodeOf(object());
    return withStatus(status, n != nullptr, n ? MString(n->fullPathName().c_str()) : MString());
}

// The bare node name, with no parent part at any depth.
MString MFnDagNode::partialPathName(MStatus* status) const { return name(status); }

// A node has a single parent pointer, so the count is 1 or, at a root, 0, and parent() accepts
// index 0 alone.
unsigned int MFnDagNode::parentCount(MStatus* status) const
{
    Node* n = nodeOf(object());
    return withStatus(status, n != nullptr, n && n->parent ? 1u : 0u);
}

MObject MFnDagNode::parent(unsigned int index, MStatus* status) const
{
    Node* n = nodeOf(object());
    bool ok = n && n->parent && index == 0;
    return withStatus(status, ok, ok ? SprinxTestHost::object(n->parent) : MObject());
}

unsigned int MFnDagNode::childCount(MStatus* status) const
{
    Node* n = nodeOf(object());
    return withStatus(status, n != nullptr, n ? static_cast<unsigned int>(n->children.size()) : 0u);
}

MObject MFnDagNode::child(unsigned int index, MStatus* status) const
{
    Node* n = nodeOf(object());
    // The null test comes first so that children is read only on a real node. With two children,
    // indexes 0 and 1 succeed, while 2 gives a null object and a failure status.
    bool ok = n && index < n->children.size();
    return withStatus(status, ok, ok ? SprinxTestHost::object(n->children[index]) : MObject());
}

// Leaves the caller's path untouched on failure. dagPath() builds on this and returns a default
// path in that case.
MStatus MFnDagNode::getPath(MDagPath& path) const
{
    if (!nodeOf(object())) return MS::kFailure;
    path = standin::Access::dagPath(object());
    return MS::kSuccess;
}

MDagPath MFnDagNode::dagPath(MStatus* status) const
{
    MDagPath p;
    MStatus s = getPath(p);
    if (status) *status = s;
    return p;
}

// ---- MDagPath

bool MDagPath::isValid(MStatus* status) const
{
    Node* n = nodeOf(node_);
    // Asking is never an error: an empty path, or one whose node is gone, reports kSuccess and
    // answers false through the return value.
    if (status) *status = MS::kSuccess;
    return n && n->isDag;
}

MObject MDagPath::node(MStatus* status) const { return withStatus(status, isValid(), isValid() ? node_ : MObject()); }

MObject MDagPath::transform(MStatus* status) const
{
    Node* n = nodeOf(node_);
    if (!n || !n->isDag) return withStatus(status, false, MObject());
    // A transform is its own answer, and so is a DAG node of any type that has no parent.
    // Otherwise the direct parent is returned, so a shape gives the node it sits under.
    if (n->type == MFn::kTransform || !n->parent) return withStatus(status, true, node_);
    return withStatus(status, true, SprinxTestHost::object(n->parent));
}

MFn::Type MDagPath::apiType(MStatus* status) const { return withStatus(status, isValid(), node_.apiType()); }

bool MDagPath::hasFn(MFn::Type type, MStatus* status) const { return withStatus(status, isValid(), node_.hasFn(type)); }

unsigned int MDagPath::length(MStatus* status) const
{
    unsigned int depth = 0;
    // Counts the steps up to the root; the node itself is added below. For |group|xform|shape the
    // loop runs twice, depth is 2 and the length 3. A root gives 1, an invalid path 0.
    for (Node* n = nodeOf(node_); n && n->parent; n = n->parent) ++depth;
    return withStatus(status, isValid(), isValid() ? depth + 1 : 0u);
}

unsigned int MDagPath::childCount(MStatus* status) const
{
    Node* n = nodeOf(node_);
    return withStatus(status, isValid(), n ? static_cast<unsigned int>(n->children.size()) : 0u);
}

MObject MDagPath::child(unsigned int index, MStatus* status) const
{
    Node* n = nodeOf(node_);
    bool ok = n && index < n->children.size();
    return withStatus(status, ok, ok ? SprinxTestHost::object(n->children[index]) : MObject());
}

MStatus MDagPath::push(const MObject& child)
{
    Node* c = nodeOf(child);
    // Only a direct child may be pushed; a grandchild is refused. The separate test for a missing
    // parent matters for an empty path: its node is null and would otherwise compare equal to the
    // null parent of a root.
    if (!c || !c->parent || c->parent != nodeOf(node_)) return MS::kInvalidParameter;
    node_ = child;
    return MS::kSuccess;
}

MStatus MDagPath::pop(unsigned int levels)
{
    Node* n = nodeOf(node_);
    // Climbs with a local pointer, so the path changes only if every level exists. On a path of
    // length 3, pop(2) ends at the root, while pop(3) fails and leaves the path where it was.
    for (unsigned int k = 0; k < levels; ++k) {
        if (!n || !n->parent) return MS::kInvalidParameter;
        n = n->parent;
    }
    node_ = SprinxTestHost::object(n);
    return MS::kSuccess;
}

// Moves from a transform to its shape only when the choice is unambiguous: exactly one child that
// is not a transform. None or several fail and keep the path. A path already at something other
// than a transform succeeds unchanged.
MStatus MDagPath::extendToShape()
{
    Node* n = nodeOf(node_);
    if (!n || !n->isDag) return MS::kFailure;
    if (n->type != MFn::kTransform) return MS::kSuccess;
    Node* shape = nullptr;
    for (Node* c : n->children) {
        if (c->type == MFn::kTransform) continue;
        if (shape) return MS::kFailure; // more than one shape below
        shape = c;
    }
    if (!shape) return MS::kFailure;
    node_ = SprinxTestHost::object(shape);
    return MS::kSuccess;
}

MString MDagPath::fullPathName(MStatus* status) const
{
    Node* n = nodeOf(node_);
    return withStatus(status, isValid(), isValid() ? MString(n->fullPathName().c_str()) : MString());
}

MString MDagPath::partialPathName(MStatus* status) const
{
    Node* n = nodeOf(node_);
    return withStatus(status, isValid(), isValid() ? MString(n->name.c_str()) : MString());
}

// The path is written only on success, so a caller's earlier value survives a null or non-DAG
// node.
MStatus MDagPath::getAPathTo(const MObject& node, MDagPath& path)
{
    Node* n = nodeOf(node);
    if (!n || !n->isDag) return MS::kInvalidParameter;
    path = standin::Access::dagPath(node);
    return MS::kSuccess;
}

// ---- MSelectionList

MStatus MSelectionList::clear()
{
    items_.clear();
    return MS::kSuccess;
}

unsigned int MSelectionList::length(MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    return static_cast<unsigned int>(items_.size());
}

// Splits at the first dot, so "node.a.b" selects attribute "a.b" of "node". Both "node." and ".a"
// are refused. The attribute name is not checked here; a name that does not resolve shows up
// later, in getPlug(). The bool is ignored, and naming a node twice gives two items.
MStatus MSelectionList::add(const MString& matchString, bool)
{
    std::string text = matchString.asChar();
    std::string attribute;
    size_t dot = text.find('.');
    if (dot != std::string::npos) {
        attribute = text.substr(dot + 1);
        text = text.substr(0, dot);
        if (attribute.empty()) return MS::kInvalidParameter;
    }
    Node* n = text.empty() ? nullptr : SprinxTestHost::findNode(text);
    if (!n) return MS::kInvalidParameter;
    items_.push_back({SprinxTestHost::object(n), MString(attribute.c_str())});
    return MS::kSuccess;
}

MStatus MSelectionList::add(const MObject& object, bool mergeWithExisting)
{
    if (object.isNull()) return MS::kInvalidParameter;
    // With merging on, adding an object that is already listed succeeds without growing the list.
    // With it off, the duplicate gets an index of its own.
    if (mergeWithExisting && hasItem(object)) return MS::kSuccess;
    items_.push_back({object, MString()});
    return MS::kSuccess;
}

// The component is ignored: the path is reduced to its node, and the whole object is added.
MStatus MSelectionList::add(const MDagPath& path, const MObject&, bool mergeWithExisting)
{
    if (!path.isValid()) return MS::kInvalidParameter;
    return add(path.node(), mergeWithExisting);
}

MStatus MSelectionList::remove(unsigned int index)
{
    if (index >= items_.size()) return MS::kInvalidParameter;
    // Later items move down by one, so a caller removing several indexes should work from the
    // highest to the lowest.
    items_.erase(items_.begin() + index);
    return MS::kSuccess;
}

MStatus MSelectionList::getDependNode(unsigned int index, MObject& depNode) const
{
    // An item whose node is no longer alive stays in the list and still counts in length(), but it
    // can no longer be fetched.
    if (index >= items_.size() || items_[index].node.isNull()) return MS::kInvalidParameter;
    depNode = items_[index].node;
    return MS::kSuccess;
}

MStatus MSelectionList::getDagPath(unsigned int index, MDagPath& dagPath, MObject& component) const
{
    // Items are whole objects; the default argument is the shared null object, left as it is.
    if (&component != &MObject::kNullObj) component = MObject();
    // By now the component has been reset, so it is null after a failure as well, while dagPath
    // keeps its value. A bad index gives kInvalidParameter; an item that is not a live DAG node
    // gives kFailure.
    if (index >= items_.size()) return MS::kInvalidParameter;
    Node* n = nodeOf(items_[index].node);
    if (!n || !n->isDag) return MS::kFailure;
    dagPath = standin::Access::dagPath(items_[index].node);
    return MS::kSuccess;
}

// Only items added with an attribute have a plug; a whole-node item gives kInvalidParameter, the
// same as a bad index.
MStatus MSelectionList::getPlug(unsigned int index, MPlug& plug) const
{
    if (index >= items_.size() || items_[index].attribute.length() == 0) return MS::kInvalidParameter;
    Node* n = nodeOf(items_[index].node);
    if (!n) return MS::kFailure;
    // The plug name is rebuilt from the node's current name, so an item still resolves after its
    // node was renamed. The result goes to a local first, to leave the caller's plug alone if
    // nothing is found.
    MPlug p = SprinxTestHost::plug(n->name + "." + items_[index].attribute.asChar());
    if (p.isNull()) return MS::kInvalidParameter;
    plug = p;
    return MS::kSuccess;
}

MStatus MSelectionList::getSelectionStrings(MStringArray& array) const
{
    array.clear();
    for (const Item& it : items_) {
        Node* n = nodeOf(it.node);
        // Items with a dead node are skipped, so positions in the array need not match item
        // indexes: of three items with the middle one dead, the third item's string lands at
        // position 1.
        if (!n) continue;
        MString s(n->name.c_str());
        if (it.attribute.length()) s += MString(".") + it.attribute;
        array.append(s);
    }
    return MS::kSuccess;
}

// Unlike the overload for the whole list, a dead node is reported as a failure here. The array is
// emptied first, so it holds either the one string or nothing.
MStatus MSelectionList::getSelectionStrings(unsigned int index, MStringArray& array) const
{
    array.clear();
    if (index >= items_.size()) return MS::kInvalidParameter;
    Node* n = nodeOf(items_[index].node);
    if (!n) return MS::kFailure;
    MString s(n->name.c_str());
    if (items_[index].attribute.length()) s += MString(".") + items_[index].attribute;
    array.append(s);
    return MS::kSuccess;
}

bool MSelectionList::hasItem(const MObject& item, MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    for (const Item& it : items_)
        if (it.node == item) return true;
    return false;
}

// ---- MFnParticleSystem

MFnParticleSystem::MFnParticleSystem() = default;
MFnParticleSystem::~MFnParticleSystem() = default;
// This value makes accepts() demand a node with particle arrays when an object is attached.
MFn::Type MFnParticleSystem::type() const { return MFn::kParticle; }

MFnParticleSystem::MFnParticleSystem(MObject& object, MStatus* status)
{
    MStatus s = setObject(object);
    if (status) *status = s;
}

MFnParticleSystem::MFnParticleSystem(const MObject& object, MStatus* status)
{
    MStatus s = setObject(object);
    if (status) *status = s;
}

MFnParticleSystem::MFnParticleSystem(const MDagPath& path, MStatus* status)
{
    MStatus s = setObject(path.node());
    if (status) *status = s;
}

namespace {
// The common entry to the particle data. The node owns the arrays, so the pointer is good only
// while the node lives; the methods fetch it anew on each call instead of keeping it. Null means
// that nothing is attached, or that the node is gone or has no particles.
ParticleArrays* arraysOf(const MObject& shape)
{
    Node* n = nodeOf(shape);
    return n ? n->particles.get() : nullptr;
}
} // namespace

bool MFnParticleSystem::isValid() const { return arraysOf(object()) != nullptr; }
unsigned int MFnParticleSystem::count() const { return arraysOf(object()) ? arraysOf(object())->count() : 0u; }
MString MFnParticleSystem::particleName() const { return name(); }

namespace {

// Emptying the output first means that a missing array, one of another kind or a null p yields an
// empty result, never the caller's old values. There is no status to tell these cases apart from a
// system without particles.
void copyVectors(ParticleArrays* p, const char* name, MVectorArray& out)
{
    out.clear();
    const ParticleArrays::Array* a = p ? p->find(name) : nullptr;
    if (a && a->kind == ParticleArrays::Kind::Vector) standin::Access::values(out) = a->vectors;
}

void copyDoubles(ParticleArrays* p, const char* name, MDoubleArray& out)
{
    out.clear();
    const ParticleArrays::Array* a = p ? p->find(name) : nullptr;
    if (a && a->kind == ParticleArrays::Kind::Double) standin::Access::values(out) = a->doubles;
}

} // namespace

// The fixed getters differ only in the array they read, and its name does not always match the
// method: lifespan, radius, opacity and rgb read names ending in PP, and emission reads
// incandescencePP.
void MFnParticleSystem::position(MVectorArray& result) const { copyVectors(arraysOf(object()), "position", result); }
void MFnParticleSystem::velocity(MVectorArray& result) const { copyVectors(arraysOf(object()), "velocity", result); }
void MFnParticleSystem::acceleration(MVectorArray& result) const
{
    copyVectors(arraysOf(object()), "acceleration", result);
}
void MFnParticleSystem::mass(MDoubleArray& result) const { copyDoubles(arraysOf(object()), "mass", result); }
void MFnParticleSystem::lifespan(MDoubleArray& result) const { copyDoubles(arraysOf(object()), "lifespanPP", result); }
void MFnParticleSystem::age(MDoubleArray& result) const { copyDoubles(arraysOf(object()), "age", result); }
void MFnParticleSystem::radius(MDoubleArray& result) const { copyDoubles(arraysOf(object()), "radiusPP", result); }
void MFnParticleSystem::opacity(MDoubleArray& result) const { copyDoubles(arraysOf(object()), "opacityPP", result); }
void MFnParticleSystem::rgb(MVectorArray& result) const { copyVectors(arraysOf(object()), "rgbPP", result); }
void MFnParticleSystem::emission(MVectorArray& result) const
{
    copyVectors(arraysOf(object()), "incandescencePP", result);
}

void MFnParticleSystem::particleIds(MIntArray& result) const
{
    MDoubleArray ids;
    copyDoubles(arraysOf(object()), "particleId", ids);
    result.clear();
    // Ids are stored as doubles, so each is converted on its own, dropping any fraction: 7.0
    // becomes 7.
    for (unsigned int i = 0; i < ids.length(); ++i) result.append(static_cast<int>(ids[i]));
}

// The kind must match exactly, so an int array is not reported as a double one. The status tells
// only whether particles are attached; an unknown name gives false with kSuccess.
bool MFnParticleSystem::isPerParticleIntAttribute(const MString& name, MStatus* status) const
{
    return withStatus(status, isValid(),
                      arraysOf(object()) && arraysOf(object())->has(name.asChar(), ParticleArrays::Kind::Int));
}
bool MFnParticleSystem::isPerParticleDoubleAttribute(const MString& name, MStatus* status) const
{
    return withStatus(status, isValid(),
                      arraysOf(object()) && arraysOf(object())->has(name.asChar(), ParticleArrays::Kind::Double));
}
bool MFnParticleSystem::isPerParticleVectorAttribute(const MString& name, MStatus* status) const
{
    return withStatus(status, isValid(),
                      arraysOf(object()) && arraysOf(object())->has(name.asChar(), ParticleArrays::Kind::Vector));
}

namespace {

// Fills result from the named array of the given kind; an absent name or another kind fails.
template <class A, class T> unsigned int getArray(ParticleArrays* p, const MString& name, ParticleArrays::Kind kind,
                                                  std::vector<T> ParticleArrays::Array::*member, A& result,
                                                  MStatus* status)
{
    // Cleared before the lookup, so a failure returns 0 with an empty result. A successful read of
    // an empty array returns 0 as well; only the status separates the two.
    result.clear();
    const ParticleArrays::Array* a = p ? p->find(name.asChar()) : nullptr;
    if (!a || a->kind != kind) {
        if (status) *status = MS::kInvalidParameter;
        return 0;
    }
    standin::Access::values(result) = a->*member;
    if (status) *status = MS::kSuccess;
    return result.length();
}

} // namespace

unsigned int MFnParticleSystem::getPerParticleAttribute(const MString& name, MIntArray& result, MStatus* status) const
{
    // The kind and the member pointer must name the same pair, since the kind tells which of the
    // array's vectors holds the values. The check in getArray() looks at the kind alone.
    return getArray(arraysOf(object()), name, ParticleArrays::Kind::Int, &ParticleArrays::Array::ints, result, status);
}
unsigned int MFnParticleSystem::getPerParticleAttribute(const MString& name, MDoubleArray& result,
                                                        MStatus* status) const
{
    return getArray(arraysOf(object()), name, ParticleArrays::Kind::Double, &ParticleArrays::Array::doubles, result,
                    status);
}
unsigned int MFnParticleSystem::getPerParticleAttribute(const MString& name, MVectorArray& result,
                                                        MStatus* status) const
{
    return getArray(arraysOf(object()), name, ParticleArrays::Kind::Vector, &ParticleArrays::Array::vectors, result,
                    status);
}

// Const covers the function set only; the values are written into the arrays owned by the node,
// where every other handle to that node sees them. The status is the one setDoubles() returns, or
// kFailure without particles.
void MFnParticleSystem::setPerParticleAttribute(const MString& name, MDoubleArray& values, MStatus* status) const
{
    MStatus s = arraysOf(object()) ? arraysOf(object())->setDoubles(name.asChar(), standin::Access::values(values))
                                   : MStatus(MS::kFailure);
    if (status) *status = s;
}
void MFnParticleSystem::setPerParticleAttribute(const MString& name, MVectorArray& values, MStatus* status) const
{
    MStatus s = arraysOf(object()) ? arraysOf(object())->setVectors(name.asChar(), standin::Access::values(values))
                                   : MStatus(MS::kFailure);
    if (status) *status = s;
}

void MFnParticleSystem::setCount(unsigned int count) const
{
    // With no status to return, a call without attached particles does nothing.
    if (arraysOf(object())) arraysOf(object())->setCount(count);
}

// A single point without a velocity is emitted with an explicit zero vector, whereas the overload
// for a list of points passes an empty velocity list.
MStatus MFnParticleSystem::emit(const MPoint& position) { return emit(position, MVector()); }

MStatus MFnParticleSystem::emit(const MPoint& position, const MVector& velocity)
{
    if (!arraysOf(object())) return MS::kFailure;
    // Wraps the point and its velocity in lists of one, so single and batch emission share the
    // same path in ParticleArrays.
    return arraysOf(object())->emit({position}, {velocity});
}

MStatus MFnParticleSystem::emit(const MPointArray& positions)
{
    if (!arraysOf(object())) return MS::kFailure;
    return arraysOf(object())->emit(standin::Access::values(positions), {});
}

MStatus MFnParticleSystem::emit(const MPointArray& positions, const MVectorArray& velocities)
{
    if (!arraysOf(object())) return MS::kFailure;
    return arraysOf(object())->emit(standin::Access::values(positions), standin::Access::values(velocities));
}

MStatus MFnParticleSystem::saveInitialState() const
{
    if (!arraysOf(object())) return MS::kFailure;
    // Reports nothing back, so the only failure a caller can see is the lack of attached
    // particles.
    arraysOf(object())->saveInitialState();
    return MS::kSuccess;
}
