/*
 * Keeps node values in slots keyed by attribute and element index, where -1 stands for a plain
 * attribute or an array as a whole. Writing through a plug stores the value and flags what depends
 * on it as dirty, following connections and the type's affects pairs; nothing is recomputed until
 * a read. A read goes to pull, which fetches through an incoming connection or runs the node's
 * compute. Compute reads and writes the same slots through MDataBlock and its handles, and must
 * mark its output clean. The connection list and the set of running computes are shared by the
 * whole process.
 */
#include <maya/MDGContext.h>
// The dependency graph of the stand-in: attributes, stored values, connections, dirty
// propagation and evaluation on pull, and the plug and data-block views over them.

#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPxNode.h>

#include <SprinxTestHost.h>

#include <cmath>
#include <set>
#include <tuple>

using standin::Attribute;
using standin::Node;
using standin::Slot;
using standin::Value;

namespace {

// Types not listed count as one component. The result bounds the loops over Value::n, so it must
// not exceed the four entries that convert copies.
int componentsOf(int numericType)
{
    switch (numericType) {
    case MFnNumericData::k2Short:
    case MFnNumericData::k2Long:
    case MFnNumericData::k2Float:
    case MFnNumericData::k2Double: return 2;
    case MFnNumericData::k3Short:
    case MFnNumericData::k3Long:
    case MFnNumericData::k3Float:
    case MFnNumericData::k3Double: return 3;
    case MFnNumericData::k4Double: return 4;
    default: return 1;
    }
}

// Gives null both for a null object and for an object that holds something other than a node;
// callers test for null instead of checking the object's type first.
Node* nodeOf(const MObject& o) { return o.isNull() ? nullptr : dynamic_cast<Node*>(standin::Access::impl(o)); }

// Decides where numbers lose their fraction: convert rounds and writeNumber truncates when this is
// true. The two- and three-component integer types are not listed, so a true result implies a
// single component.
bool isIntegral(const Attribute* a)
{
    if (a->kind == Attribute::Kind::Enum) return true;
    if (a->kind != Attribute::Kind::Numeric) return false;
    switch (a->numericType) {
    case MFnNumericData::kBoolean:
    case MFnNumericData::kByte:
    case MFnNumericData::kChar:
    case MFnNumericData::kShort:
    case MFnNumericData::kLong:
    case MFnNumericData::kInt64:
    case MFnNumericData::kAddr: return true;
    default: return false;
    }
}

// The kind is tested first because unitType has a meaning only on unit attributes.
bool isUnit(const Attribute* a, int unit) { return a->kind == Attribute::Kind::Unit && a->unitType == unit; }

// A number as the user sees it: times in the ui unit, distances in the ui unit.
double uiNumber(const Attribute* a, double internal)
{
    // Time is stored in seconds. With a ui unit of 24 frames per second, a stored 2.0 comes out as
    // 48. Unit types other than time and distance pass through unchanged.
    if (isUnit(a, MFnUnitAttribute::kTime)) return MTime(internal, MTime::kSeconds).as(MTime::uiUnit());
    if (isUnit(a, MFnUnitAttribute::kDistance)) return MDistance::internalToUI(internal);
    return internal;
}
// The inverse of uiNumber: at 24 frames per second, 48 goes in and 2.0 seconds comes out. The two
// must treat the same unit types, or a value would change on its way through a connection.
double internalNumber(const Attribute* a, double ui)
{
    if (isUnit(a, MFnUnitAttribute::kTime)) return MTime(ui, MTime::uiUnit()).as(MTime::kSeconds);
    if (isUnit(a, MFnUnitAttribute::kDistance)) return MDistance::uiToInternal(ui);
    return ui;
}

// A value crossing a connection takes the destination's units; integers round to nearest.
Value convert(const Value& v, const Attribute* from, const Attribute* to)
{
    Value r = v;
    // The assignment above leaves both values holding the same data object; the result of copyData
    // takes its place in the converted value.
    r.data = standin::copyData(v.data);
    // Values with the same kind and unit skip the trip through ui units and its rounding error.
    // Otherwise the number the user sees is kept: a time of 2.0 seconds feeding a plain double
    // arrives as 48 at 24 frames per second, and 48 in a double feeding a time arrives as 2.0
    // seconds.
    bool sameUnits = from->kind == to->kind && from->unitType == to->unitType;
    for (int k = 0; k < 4; ++k) {
        double x = sameUnits ? v.n[k] : internalNumber(to, uiNumber(from, v.n[k]));
        // std::round takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3. A plug
        // write differs: writeNumber truncates.
        r.n[k] = isIntegral(to) ? std::round(x) : x;
    }
    return r;
}

// Names one slot in the graph. It serves the visited sets of dirty propagation and the set of
// running computes; the order follows the pointer values, so it is good for lookup but carries no
// meaning.
struct Key
{
    const Node* node;
    const Attribute* attr;
    int index;
    bool operator<(const Key& o) const { return std::tie(node, attr, index) < std::tie(o.node, o.attr, o.index); }
};

// The slots whose compute is running at this moment. pull inserts a key before it calls compute
// and erases it afterwards, so a compute that reads its own output gets the stored value instead
// of calling itself without end. The set is left allocated for the life of the process.
std::set<Key>& computing()
{
    static std::set<Key>& s = *new std::set<Key>;
    return s;
}

// In an affects pair, first is the input and second the output it drives. An attribute that is
// second in some pair needs compute to give it a value, so its new slots start dirty.
bool isOutput(const Node* n, const Attribute* a)
{
    if (!n->typeInfo) return false;
    for (const auto& e : n->typeInfo->affects)
        if (e.second == a) return true;
    return false;
}

// The index must match exactly: a connection into element 3 is not found when asking for -1, nor
// the reverse. The pointer leads into the shared vector and goes stale as soon as a connection is
// added or removed, so copy the entry before running anything that could do so.
const standin::Connection* incoming(const Node* n, const Attribute* a, int index)
{
    for (const standin::Connection& c : standin::connections())
        if (c.dstNode == n && c.dstAttr == a && c.dstIndex == index) return &c;
    return nullptr;
}

// Declared ahead because dirtyFrom and dirtyDownstream call each other.
void dirtyFrom(Node* n, const Attribute* a, int index, std::set<Key>& seen);

// Marks what depends on a slot but leaves the slot itself alone, which lets setValue store a clean
// value and dirty the rest. An index of -1 matches connections from any element, while an element
// index matches only its own.
void dirtyDownstream(Node* n, const Attribute* a, int index, std::set<Key>& seen)
{
    for (const standin::Connection& c : standin::connections())
        if (c.srcNode == n && c.srcAttr == a && (c.srcIndex == index || index < 0))
            dirtyFrom(c.dstNode, c.dstAttr, c.dstIndex, seen);
    // Affects pairs link attributes, not elements, so the affected output is dirtied as a whole
    // with -1, and dirtyFrom spreads that to its existing elements.
    if (n->typeInfo)
        for (const auto& e : n->typeInfo->affects)
            if (e.first == a) dirtyFrom(n, e.second, -1, seen);
}

void dirtyFrom(Node* n, const Attribute* a, int index, std::set<Key>& seen)
{
    // A slot already visited ends the walk. Without this, connections that form a loop, such as A
    // to B and back to A, would recurse forever.
    if (!seen.insert({n, a, index}).second) return;
    std::vector<int> targets{index};
    // Dirtying a whole array reaches its existing elements too. With elements 0, 2 and 5 the
    // targets are -1, 0, 2 and 5; elementIndices leaves out -1, so it is not listed twice.
    if (index < 0 && a->array) {
        std::vector<int> elements = standin::elementIndices(n, a);
        targets.insert(targets.end(), elements.begin(), elements.end());
    }
    // Flags the targets before following what hangs on them. slot creates a missing entry, so an
    // attribute that was not read before gets its slot here.
    for (int t : targets) standin::slot(n, a, t).dirty = true;
    for (int t : targets) dirtyDownstream(n, a, t, seen);
}

} // namespace

namespace standin {

// The switch covers the named kinds; the final return answers for a kind value outside them, since
// makeAttribute builds the kind by casting an int.
MFn::Type Attribute::apiType() const
{
    switch (kind) {
    case Kind::Numeric: return MFn::kNumericAttribute;
    case Kind::Typed: return MFn::kTypedAttribute;
    case Kind::Enum: return MFn::kEnumAttribute;
    case Kind::Unit: return MFn::kUnitAttribute;
    case Kind::Message: return MFn::kMessageAttribute;
    }
    return MFn::kAttribute;
}

// One list for all nodes, searched from start to end by each lookup. Entries hold plain pointers
// to nodes and attributes and do not keep them alive, so a connection has to be removed before
// either end goes away.
std::vector<Connection>& connections()
{
    static std::vector<Connection>& c = *new std::vector<Connection>; // never destroyed, as the host state
    return c;
}

// Null for a null object and for one that is not an attribute, so callers can pass on whatever
// MObject they were given and test the result.
const Attribute* attributeOf(const MObject& attribute)
{
    return attribute.isNull() ? nullptr : dynamic_cast<const Attribute*>(standin::Access::impl(attribute));
}

// Compares attribute objects, not names: another attribute with the same name does not count. The
// type's attributes are shared by its nodes, while the dynamic ones belong to this node alone.
bool hasAttribute(const Node* n, const Attribute* a)
{
    if (!n || !a) return false;
    if (n->typeInfo)
        for (const MObject& o : n->typeInfo->attributes)
            if (attributeOf(o) == a) return true;
    for (const MObject& o : n->dynamicAttributes)
        if (attributeOf(o) == a) return true;
    return false;
}

// Matches the long or the short name, looking at the type's attributes first, then the dynamic
// ones. The lookup can change the node: the name of a per-particle array without an attribute adds
// one to dynamicAttributes.
const Attribute* findAttribute(Node* n, const std::string& name)
{
    if (!n) return nullptr;
    auto match = [&](const MObject& o) {
        const Attribute* a = attributeOf(o);
        return a && (a->name == name || a->shortName == name);
    };
    if (n->typeInfo)
        for (const MObject& o : n->typeInfo->attributes)
            if (match(o)) return attributeOf(o);
    for (const MObject& o : n->dynamicAttributes)
        if (match(o)) return attributeOf(o);
    // A per-particle array that was made without an attribute object gets one now.
    if (n->particles && n->particles->has(name)) {
        // The name serves as both long and short name. Later lookups find the new attribute in the
        // dynamic list, so an array gets one attribute object however often it is asked for.
        auto a = std::make_shared<Attribute>();
        a->name = a->shortName = name;
        a->kind = Attribute::Kind::Typed;
        switch (n->particles->find(name)->kind) {
        case ParticleArrays::Kind::Vector: a->dataType = MFnData::kVectorArray; break;
        case ParticleArrays::Kind::Double: a->dataType = MFnData::kDoubleArray; break;
        case ParticleArrays::Kind::Int: a->dataType = MFnData::kIntArray; break;
        }
        // The local shared_ptr ends with this function, so the returned pointer relies on the
        // object stored in the list and lasts as long as that entry does.
        n->dynamicAttributes.push_back(standin::Access::object(a));
        return a.get();
    }
    return nullptr;
}

// Finds a slot or makes it from the attribute's default, so it does not fail for a valid node and
// attribute. For an index of 0 or more, the first access also brings the array element into being:
// reading element 5 is enough for it to be counted by elementIndices.
Slot& slot(Node* n, const Attribute* a, int index)
{
    auto key = std::make_pair(a, index);
    auto it = n->slots.find(key);
    if (it != n->slots.end()) return it->second;
    Slot s;
    s.value = a->def;
    s.value.data = copyData(a->def.data);
    // An output or a connected input starts dirty so that its first read evaluates it. An
    // unconnected input starts clean, and its default is its value.
    s.dirty = isOutput(n, a) || incoming(n, a, index) != nullptr;
    return n->slots.emplace(key, s).first->second;
}

// Looks without creating, unlike slot; use it to test for an element without bringing it into
// being.
bool hasSlot(const Node* n, const Attribute* a, int index) { return n->slots.count(std::make_pair(a, index)) != 0; }

// Returns an up-to-date value: a clean slot at once, a connected one from its source, any other
// through the node's compute. The status is written through computed only if a compute ran, so the
// caller must set it beforehand. The dirty flag of a computed slot is not cleared here; compute
// has to call setClean, or the next read computes again.
const Value& pull(Node* n, const Attribute* a, int index, MStatus* computed)
{
    Slot& s = slot(n, a, index);
    if (!s.dirty) return s.value;
    if (const Connection* c = incoming(n, a, index)) {
        // The recursive pull may run a compute that adds or removes connections, which would leave
        // the pointer into the vector dangling. The copy is still needed afterwards for the source
        // attribute.
        Connection copy = *c;
        s.dirty = false; // first, so that a cycle ends here
        // The recursion climbs to the first clean or computed value upstream, then converts once
        // per connection on the way back down. The result is held by value before this node's slot
        // is looked up again.
        Value v = convert(pull(copy.srcNode, copy.srcAttr, copy.srcIndex, computed), copy.srcAttr, a);
        Slot& again = slot(n, a, index); // the source's compute may have edited this node
        again.value = v;
        again.dirty = false;
        return again.value;
    }
    Key key{n, a, index};
    // A node without a user object has nothing to compute, and a slot already being computed must
    // not start again; in both cases the stored value is returned as it stands.
    if (n->user && computing().insert(key).second) {
        MPlug plug = makePlug(n, a, index);
        MDataBlock block = standin::Access::dataBlock(n);
        // compute gets a plug for exactly the requested slot and a block over this node. What it
        // writes through the block lands in the slots, so its status is the one thing to collect
        // here.
        const MStatus status = n->user->compute(plug, block);
        if (computed) *computed = status;
        computing().erase(key);
    }
    return slot(n, a, index).value; // compute may have removed and remade the element
}

// Stores the value as given: rounding, unit conversion and kind checks are up to the caller.
// Dependents are flagged dirty but not evaluated.
MStatus setValue(Node* n, const Attribute* a, int index, const Value& v)
{
    if (incoming(n, a, index)) return MS::kFailure; // a connected destination takes its source's value
    Slot& s = slot(n, a, index);
    s.value = v;
    s.dirty = false;
    // The slot's own key is entered as visited beforehand. If the connections lead back to this
    // slot, the walk stops there and the value just stored stays clean.
    std::set<Key> seen{{n, a, index}};
    dirtyDownstream(n, a, index, seen);
    return MS::kSuccess;
}

// Flags the slot itself as well as what depends on it, where setValue dirties just the dependents.
// With -1 on an array attribute the existing elements are included.
void markDirty(Node* n, const Attribute* a, int index)
{
    std::set<Key> seen;
    dirtyFrom(n, a, index, seen);
}

// Slots are ordered by attribute and then index, so an attribute's elements lie side by side.
// Starting at index 0 skips the whole-array slot at -1: slots -1, 0, 2 and 5 give 0, 2 and 5. The
// ascending order is what defines physical indices.
std::vector<int> elementIndices(const Node* n, const Attribute* a)
{
    std::vector<int> r;
    for (auto it = n->slots.lower_bound(std::make_pair(a, 0)); it != n->slots.end() && it->first.first == a; ++it)
        r.push_back(it->first.second);
    return r;
}

// Drops the slot together with the connections at either end of it, so no connection is left to
// bring the element back on the next pull. It is also used with -1, for an attribute's whole slot.
void removeElement(Node* n, const Attribute* a, int index)
{
    n->slots.erase(std::make_pair(a, index));
    auto& c = connections();
    // Runs from the back so that an erase shifts only entries already looked at. The decrement
    // inside the test also handles an empty list, where the unsigned index would otherwise wrap.
    for (size_t i = c.size(); i-- > 0;)
        if ((c[i].srcNode == n && c[i].srcAttr == a && c[i].srcIndex == index) ||
            (c[i].dstNode == n && c[i].dstAttr == a && c[i].dstIndex == index))
            c.erase(c.begin() + static_cast<long>(i));
}

// A plug is made of MObjects, so the attribute pointer has to be matched back to the object that
// holds it. If neither list has it, the attribute object stays null and the resulting plug is a
// null plug.
MPlug makePlug(Node* n, const Attribute* a, int index)
{
    MObject node = SprinxTestHost::object(n);
    MObject attr;
    if (n->typeInfo)
        for (const MObject& o : n->typeInfo->attributes)
            if (attributeOf(o) == a) attr = o;
    for (const MObject& o : n->dynamicAttributes)
        if (attributeOf(o) == a) attr = o;
    // A component of -1 means the full value rather than one child of it.
    return standin::Access::plugWith(MPlug(node, attr), index, -1);
}

} // namespace standin

// ---- MFnAttribute and its kinds

MFnAttribute::MFnAttribute(const MObject& object, MStatus* status)
{
    // Attaching may fail; the function set then holds no attribute, and methods that go through
    // attrOf report it.
    MStatus s = setObject(object);
    if (status) *status = s;
}

namespace {

// Resolves the attached object on each call and gives null if it is not an attribute. The cast is
// needed because lookups return const while the setters edit the attribute in place; such an edit
// is seen by each node and plug that refers to the same object.
Attribute* attrOf(const MFnAttribute& fn) { return const_cast<Attribute*>(standin::attributeOf(fn.object())); }

// Makes the attribute object the function set then works on.
MObject makeAttribute(MFnAttribute& fn, const MString& fullName, const MString& briefName, int kind, MStatus* status)
{
    // Both names are required, since findAttribute and the plug names use either one.
    if (fullName.length() == 0 || briefName.length() == 0) {
        if (status) *status = MS::kInvalidParameter;
        // Detaches the function set. The create methods go on to fill in whatever attrOf returns,
        // so an attribute left attached from an earlier create would be overwritten by the failed
        // one.
        fn.setObject(MObject());
        return MObject();
    }
    auto a = std::make_shared<Attribute>();
    a->name = fullName.asChar();
    a->shortName = briefName.asChar();
    a->kind = static_cast<Attribute::Kind>(kind);
    // Attaching the new attribute lets the caller go on with setters such as setArray on the same
    // function set.
    fn.setObject(standin::Access::object(a));
    if (status) *status = MS::kSuccess;
    return fn.object();
}

} // namespace

// Makes a getter and setter pair for one flag. The getter returns false both for a flag that is
// off and for a missing attribute, and only the status tells them apart.
#define STANDIN_ATTR_FLAG(getter, setter, field)                                                                       \
    bool MFnAttribute::getter(MStatus* status) const                                                                   \
    {                                                                                                                  \
        if (status) *status = attrOf(*this) ? MS::kSuccess : MS::kFailure;                                             \
        return attrOf(*this) && attrOf(*this)->field;                                                                  \
    }                                                                                                                  \
    MStatus MFnAttribute::setter(bool state)                                                                           \
    {                                                                                                                  \
        if (!attrOf(*this)) return MS::kFailure;                                                                       \
        attrOf(*this)->field = state;                                                                                  \
        return MS::kSuccess;                                                                                           \
    }
// Of these flags, array is the one the graph code here acts on: it decides whether elements can be
// addressed and how far dirtying spreads. The rest are kept and handed back; plug writes do not
// consult writable or connectable.
STANDIN_ATTR_FLAG(isReadable, setReadable, readable)
STANDIN_ATTR_FLAG(isWritable, setWritable, writable)
STANDIN_ATTR_FLAG(isConnectable, setConnectable, connectable)
STANDIN_ATTR_FLAG(isStorable, setStorable, storable)
STANDIN_ATTR_FLAG(isCached, setCached, cached)
STANDIN_ATTR_FLAG(isArray, setArray, array)
STANDIN_ATTR_FLAG(isKeyable, setKeyable, keyable)
STANDIN_ATTR_FLAG(isHidden, setHidden, hidden)
STANDIN_ATTR_FLAG(isUsedAsColor, setUsedAsColor, usedAsColor)
STANDIN_ATTR_FLAG(indexMatters, setIndexMatters, indexMatters)
STANDIN_ATTR_FLAG(isChannelBoxFlagSet, setChannelBox, channelBox)
STANDIN_ATTR_FLAG(usesArrayDataBuilder, setUsesArrayDataBuilder, usesBuilder)
STANDIN_ATTR_FLAG(internal, setInternal, internal)
#undef STANDIN_ATTR_FLAG

MString MFnAttribute::name(MStatus* status) const
{
    if (status) *status = attrOf(*this) ? MS::kSuccess : MS::kFailure;
    return attrOf(*this) ? MString(attrOf(*this)->name.c_str()) : MString();
}
MString MFnAttribute::shortName(MStatus* status) const
{
    if (status) *status = attrOf(*this) ? MS::kSuccess : MS::kFailure;
    return attrOf(*this) ? MString(attrOf(*this)->shortName.c_str()) : MString();
}
// Components of a vector are reached through the plug's component number and not as attributes of
// their own, so no attribute has a parent to return.
MObject MFnAttribute::parent(MStatus* status) const
{
    if (status) *status = MS::kFailure;
    return MObject();
}
// These four setters check that an attribute is attached but store nothing, so there is no value
// to read back.
MStatus MFnAttribute::setAffectsAppearance(bool) { return attrOf(*this) ? MS::kSuccess : MS::kFailure; }
MStatus MFnAttribute::setRenderSource(bool) { return attrOf(*this) ? MS::kSuccess : MS::kFailure; }
MStatus MFnAttribute::setDisconnectBehavior(DisconnectBehavior) { return attrOf(*this) ? MS::kSuccess : MS::kFailure; }
MStatus MFnAttribute::setNiceNameOverride(const MString&) { return attrOf(*this) ? MS::kSuccess : MS::kFailure; }

MFnNumericAttribute::MFnNumericAttribute(const MObject& object, MStatus* status)
{
    MStatus s = setObject(object);
    if (status) *status = s;
}
// The default goes into each component: k3Float with 0.5 starts as 0.5, 0.5, 0.5.
MObject MFnNumericAttribute::create(const MString& fullName, const MString& briefName, MFnNumericData::Type unitType,
                                    double defaultValue, MStatus* status)
{
    MObject o = makeAttribute(*this, fullName, briefName, static_cast<int>(Attribute::Kind::Numeric), status);
    // Null after a failed makeAttribute, in which case the status has already been set and the
    // null object is returned.
    if (Attribute* a = attrOf(*this)) {
        a->numericType = unitType;
        a->components = componentsOf(unitType);
        for (int k = 0; k < a->components; ++k) a->def.n[k] = defaultValue;
    }
    return o;
}
MObject MFnNumericAttribute::createColor(const MString& fullName, const MString& briefName, MStatus* status)
{
    MObject o = create(fullName, briefName, MFnNumericData::k3Float, 0.0, status);
    // Checked again because create may have failed and left nothing attached.
    if (attrOf(*this)) attrOf(*this)->usedAsColor = true;
    return o;
}
MObject MFnNumericAttribute::createPoint(const MString& fullName, const MString& briefName, MStatus* status)
{
    return create(fullName, briefName, MFnNumericData::k3Double, 0.0, status);
}
MFnNumericData::Type MFnNumericAttribute::unitType(MStatus* status) const
{
    if (status) *status = attrOf(*this) ? MS::kSuccess : MS::kFailure;
    return attrOf(*this) ? static_cast<MFnNumericData::Type>(attrOf(*this)->numericType) : MFnNumericData::kInvalid;
}

namespace {
// Fills the defaults from the numbers given. One number goes to each component; otherwise the last
// one given is repeated, so 1 and 2 on a three-component attribute give 1, 2, 2. Surplus numbers
// are ignored on an attribute with fewer components.
MStatus setDefaults(Attribute* a, double x, double y, double z, int given)
{
    if (!a) return MS::kFailure;
    double v[3] = {x, y, z};
    // The index is capped at given - 1, which keeps it inside the three-entry array even for a
    // four-component attribute.
    for (int k = 0; k < a->components; ++k) a->def.n[k] = given == 1 ? x : v[k < given ? k : given - 1];
    return MS::kSuccess;
}
} // namespace

MStatus MFnNumericAttribute::setDefault(bool value) { return setDefaults(attrOf(*this), value ? 1 : 0, 0, 0, 1); }
MStatus MFnNumericAttribute::setDefault(int value) { return setDefaults(attrOf(*this), value, 0, 0, 1); }
MStatus MFnNumericAttribute::setDefault(float value) { return setDefaults(attrOf(*this), value, 0, 0, 1); }
MStatus MFnNumericAttribute::setDefault(double value) { return setDefaults(attrOf(*this), value, 0, 0, 1); }
MStatus MFnNumericAttribute::setDefault(float a, float b) { return setDefaults(attrOf(*this), a, b, 0, 2); }
MStatus MFnNumericAttribute::setDefault(float a, float b, float c) { return setDefaults(attrOf(*this), a, b, c, 3); }
MStatus MFnNumericAttribute::setDefault(double a, double b, double c) { return setDefaults(attrOf(*this), a, b, c, 3); }
// The single-value getters read the first component, so on a vector the others are not reported.
// On failure the caller's variable is left as it was.
MStatus MFnNumericAttribute::getDefault(bool& value)
{
    if (!attrOf(*this)) return MS::kFailure;
    value = attrOf(*this)->def.n[0] != 0;
    return MS::kSuccess;
}
MStatus MFnNumericAttribute::getDefault(int& value)
{
    if (!attrOf(*this)) return MS::kFailure;
    // The cast drops the fraction: a default of 2.9 is returned as 2.
    value = static_cast<int>(attrOf(*this)->def.n[0]);
    return MS::kSuccess;
}
MStatus MFnNumericAttribute::getDefault(float& value)
{
    if (!attrOf(*this)) return MS::kFailure;
    value = static_cast<float>(attrOf(*this)->def.n[0]);
    return MS::kSuccess;
}
MStatus MFnNumericAttribute::getDefault(double& value)
{
    if (!attrOf(*this)) return MS::kFailure;
    value = attrOf(*this)->def.n[0];
    return MS::kSuccess;
}
MStatus MFnNumericAttribute::getDefault(float& a, float& b, float& c)
{
    if (!attrOf(*this)) return MS::kFailure;
    a = static_cast<float>(attrOf(*this)->def.n[0]);
    b = static_cast<float>(attrOf(*this)->def.n[1]);
    c = static_cast<float>(attrOf(*this)->def.n[2]);
    return MS::kSuccess;
}

// Makes a limit setter that records the number along with a flag saying it is set, as 0 is a valid
// limit and cannot mean "none".
#define STANDIN_LIMIT(Class, setter, getter, has, flag, field)                                                         \
    MStatus Class::setter(double value)                                                                                \
    {                                                                                                                  \
        if (!attrOf(*this)) return MS::kFailure;                                                                       \
        attrOf(*this)->flag = true;                                                                                    \
        attrOf(*this)->field = value;                                                                                  \
        return MS::kSuccess;                                                                                           \
    }
// Limits are stored as given, without unit conversion, so on a unit attribute they count in the
// same internal units as its values. They are not enforced: setValue stores a number outside them
// unchanged.
STANDIN_LIMIT(MFnNumericAttribute, setMin, getMin, hasMin, hasMin, min)
STANDIN_LIMIT(MFnNumericAttribute, setMax, getMax, hasMax, hasMax, max)
STANDIN_LIMIT(MFnNumericAttribute, setSoftMin, getSoftMin, hasSoftMin, hasSoftMin, softMin)
STANDIN_LIMIT(MFnNumericAttribute, setSoftMax, getSoftMax, hasSoftMax, hasSoftMax, softMax)
STANDIN_LIMIT(MFnUnitAttribute, setMin, getMin, hasMin, hasMin, min)
STANDIN_LIMIT(MFnUnitAttribute, setMax, getMax, hasMax, hasMax, max)
STANDIN_LIMIT(MFnUnitAttribute, setSoftMin, getSoftMin, hasSoftMin, hasSoftMin, softMin)
STANDIN_LIMIT(MFnUnitAttribute, setSoftMax, getSoftMax, hasSoftMax, hasSoftMax, softMax)
#undef STANDIN_LIMIT

bool MFnNumericAttribute::hasMin(MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    return attrOf(*this) && attrOf(*this)->hasMin;
}
bool MFnNumericAttribute::hasMax(MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    return attrOf(*this) && attrOf(*this)->hasMax;
}
bool MFnNumericAttribute::hasSoftMin(MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    return attrOf(*this) && attrOf(*this)->hasSoftMin;
}
bool MFnNumericAttribute::hasSoftMax(MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    return attrOf(*this) && attrOf(*this)->hasSoftMax;
}
// Fails when no minimum was set and leaves value untouched, so the status must be checked before
// using it. The other three limit getters work the same way.
MStatus MFnNumericAttribute::getMin(double& value) const
{
    if (!attrOf(*this) || !attrOf(*this)->hasMin) return MS::kFailure;
    value = attrOf(*this)->min;
    return MS::kSuccess;
}
MStatus MFnNumericAttribute::getMax(double& value) const
{
    if (!attrOf(*this) || !attrOf(*this)->hasMax) return MS::kFailure;
    value = attrOf(*this)->max;
    return MS::kSuccess;
}
MStatus MFnNumericAttribute::getSoftMin(double& value) const
{
    if (!attrOf(*this) || !attrOf(*this)->hasSoftMin) return MS::kFailure;
    value = attrOf(*this)->softMin;
    return MS::kSuccess;
}
MStatus MFnNumericAttribute::getSoftMax(double& value) const
{
    if (!attrOf(*this) || !attrOf(*this)->hasSoftMax) return MS::kFailure;
    value = attrOf(*this)->softMax;
    return MS::kSuccess;
}

MFnTypedAttribute::MFnTypedAttribute(const MObject& object, MStatus* status)
{
    MStatus s = setObject(object);
    if (status) *status = s;
}
MObject MFnTypedAttribute::create(const MString& fullName, const MString& briefName, MFnData::Type type,
                                  MStatus* status)
{
    // Without default data the attribute's slots start with a null data object, and reading such a
    // plug as an MObject fails until something is set.
    return create(fullName, briefName, type, MObject::kNullObj, status);
}
MObject MFnTypedAttribute::create(const MString& fullName, const MString& briefName, MFnData::Type type,
                                  MObject defaultData, MStatus* status)
{
    MObject o = makeAttribute(*this, fullName, briefName, static_cast<int>(Attribute::Kind::Typed), status);
    if (Attribute* a = attrOf(*this)) {
        a->dataType = type;
        // Slots made later pass this object through copyData; slots that exist already are not
        // revisited.
        a->def.data = defaultData;
    }
    return o;
}
MFnData::Type MFnTypedAttribute::attrType(MStatus* status) const
{
    if (status) *status = attrOf(*this) ? MS::kSuccess : MS::kFailure;
    return attrOf(*this) ? static_cast<MFnData::Type>(attrOf(*this)->dataType) : MFnData::kInvalid;
}
MStatus MFnTypedAttribute::setDefault(const MObject& defaultData)
{
    if (!attrOf(*this)) return MS::kFailure;
    attrOf(*this)->def.data = defaultData;
    return MS::kSuccess;
}
MStatus MFnTypedAttribute::getDefault(MObject& defaultData)
{
    // Success means an attribute is attached, not that it has a default: defaultData may come back
    // null.
    if (!attrOf(*this)) return MS::kFailure;
    defaultData = attrOf(*this)->def.data;
    return MS::kSuccess;
}

MFnEnumAttribute::MFnEnumAttribute(const MObject& object, MStatus* status)
{
    MStatus s = setObject(object);
    if (status) *status = s;
}
// The default is the field's number, not its position, and it is not checked against the fields
// because they are added afterwards.
MObject MFnEnumAttribute::create(const MString& fullName, const MString& briefName, short defaultValue, MStatus* status)
{
    MObject o = makeAttribute(*this, fullName, briefName, static_cast<int>(Attribute::Kind::Enum), status);
    if (attrOf(*this)) attrOf(*this)->def.n[0] = defaultValue;
    return o;
}
// Refuses an empty name as well as a name or number already in use. That keeps names and numbers
// paired one to one, so the first match in fieldName and fieldIndex is the only one.
MStatus MFnEnumAttribute::addField(const MString& fieldName, short index)
{
    if (!attrOf(*this) || fieldName.length() == 0) return MS::kFailure;
    for (const auto& f : attrOf(*this)->fields)
        if (f.first == fieldName.asChar() || f.second == index) return MS::kFailure;
    attrOf(*this)->fields.emplace_back(fieldName.asChar(), index);
    return MS::kSuccess;
}
MString MFnEnumAttribute::fieldName(short index, MStatus* status) const
{
    if (attrOf(*this))
        for (const auto& f : attrOf(*this)->fields)
            if (f.second == index) {
                if (status) *status = MS::kSuccess;
                return MString(f.first.c_str());
            }
    if (status) *status = MS::kFailure;
    return MString();
}
// Returns 0 for an unknown name, which may also be the number of a real field; the status is what
// tells the two apart.
short MFnEnumAttribute::fieldIndex(const MString& fieldName, MStatus* status) const
{
    if (attrOf(*this))
        for (const auto& f : attrOf(*this)->fields)
            if (f.first == fieldName.asChar()) {
                if (status) *status = MS::kSuccess;
                return f.second;
            }
    if (status) *status = MS::kFailure;
    return 0;
}
// Fields stay in the order they were added, so the whole list is scanned: numbers 5, 1, 3 give a
// minimum of 1. With no fields there is no range and the call fails.
MStatus MFnEnumAttribute::getMin(short& minValue) const
{
    if (!attrOf(*this) || attrOf(*this)->fields.empty()) return MS::kFailure;
    minValue = attrOf(*this)->fields[0].second;
    for (const auto& f : attrOf(*this)->fields) minValue = std::min(minValue, f.second);
    return MS::kSuccess;
}
MStatus MFnEnumAttribute::getMax(short& maxValue) const
{
    if (!attrOf(*this) || attrOf(*this)->fields.empty()) return MS::kFailure;
    maxValue = attrOf(*this)->fields[0].second;
    for (const auto& f : attrOf(*this)->fields) maxValue = std::max(maxValue, f.second);
    return MS::kSuccess;
}
MStatus MFnEnumAttribute::setDefault(short index)
{
    if (!attrOf(*this)) return MS::kFailure;
    attrOf(*this)->def.n[0] = index;
    return MS::kSuccess;
}
// An unknown name returns the lookup's failure and keeps the former default.
MStatus MFnEnumAttribute::setDefault(const MString& fieldName)
{
    MStatus s;
    short i = fieldIndex(fieldName, &s);
    return s ? setDefault(i) : s;
}
MStatus MFnEnumAttribute::getDefault(short& index) const
{
    if (!attrOf(*this)) return MS::kFailure;
    index = static_cast<short>(attrOf(*this)->def.n[0]);
    return MS::kSuccess;
}
// If no attribute is attached, i stays 0 and fieldName reports the failure. A default number that
// has no field fails in the same way.
MString MFnEnumAttribute::defaultValue(MStatus* status) const
{
    short i = 0;
    getDefault(i);
    return fieldName(i, status);
}

MFnUnitAttribute::MFnUnitAttribute(const MObject& object, MStatus* status)
{
    MStatus s = setObject(object);
    if (status) *status = s;
}
// The number is taken in internal units: seconds for a time and centimetres for a distance. The
// overloads for MTime and MDistance convert before they call this one.
MObject MFnUnitAttribute::create(const MString& fullName, const MString& briefName, Type unitType, double defaultValue,
                                 MStatus* status)
{
    MObject o = makeAttribute(*this, fullName, briefName, static_cast<int>(Attribute::Kind::Unit), status);
    if (Attribute* a = attrOf(*this)) {
        a->unitType = unitType;
        a->def.n[0] = defaultValue;
    }
    return o;
}
MObject MFnUnitAttribute::create(const MString& fullName, const MString& briefName, const MTime& defaultValue,
                                 MStatus* status)
{
    // A default of 48 frames at 24 frames per second is stored as 2.0.
    return create(fullName, briefName, kTime, defaultValue.as(MTime::kSeconds), status);
}
MObject MFnUnitAttribute::create(const MString& fullName, const MString& briefName, const MDistance& defaultValue,
                                 MStatus* status)
{
    return create(fullName, briefName, kDistance, defaultValue.asCentimeters(), status);
}
MFnUnitAttribute::Type MFnUnitAttribute::unitType(MStatus* status) const
{
    if (status) *status = attrOf(*this) ? MS::kSuccess : MS::kFailure;
    return attrOf(*this) ? static_cast<Type>(attrOf(*this)->unitType) : kInvalid;
}
MStatus MFnUnitAttribute::setDefault(double value)
{
    if (!attrOf(*this)) return MS::kFailure;
    attrOf(*this)->def.n[0] = value;
    return MS::kSuccess;
}
MStatus MFnUnitAttribute::setDefault(const MTime& value) { return setDefault(value.as(MTime::kSeconds)); }
MStatus MFnUnitAttribute::setDefault(const MDistance& value) { return setDefault(value.asCentimeters()); }
MStatus MFnUnitAttribute::getDefault(double& value)
{
    if (!attrOf(*this)) return MS::kFailure;
    value = attrOf(*this)->def.n[0];
    return MS::kSuccess;
}

// A message attribute carries no value, so nothing is set beyond its names and kind. It can still
// be connected and dirtied, while number reads and writes on it are refused.
MObject MFnMessageAttribute::create(const MString& fullName, const MString& briefName, MStatus* status)
{
    return makeAttribute(*this, fullName, briefName, static_cast<int>(Attribute::Kind::Message), status);
}

// ---- MPlug

MPlug::MPlug(const MObject& node, const MObject& attribute) : node_(node), attr_(attribute) {}

namespace {
// What a plug points at, resolved from its two objects. target fills both members or neither, so
// testing node is enough before using attr.
struct PlugTarget
{
    Node* node;
    const Attribute* attr;
};
// Does not check that the attribute belongs to the node; findPlug does that when it makes a plug.
PlugTarget target(const MObject& node, const MObject& attr)
{
    Node* n = nodeOf(node);
    const Attribute* a = standin::attributeOf(attr);
    if (!n || !a) return {nullptr, nullptr};
    return {n, a};
}
// Sets the optional status and passes the value through, so a method can report and return in one
// statement. The value is worked out before the call, so it has to be valid on the failure path as
// well.
template <class T> T result(MStatus* status, bool ok, T value)
{
    if (status) *status = ok ? MS::kSuccess : MS::kFailure;
    return value;
}
} // namespace

// Asking is legal on an empty plug, hence the constant success. A plug is null if either its node
// or its attribute does not resolve.
bool MPlug::isNull(MStatus* status) const { return result(status, true, target(node_, attr_).node == nullptr); }
MObject MPlug::node(MStatus* status) const { return result(status, !node_.isNull(), node_); }
MObject MPlug::attribute(MStatus* status) const { return result(status, !attr_.isNull(), attr_); }

MString MPlug::name(MStatus* status) const { return partialName(true, false, false, false, false, false, status); }

// Builds node, attribute, element and component in that order. For a node "ball" and an attribute
// with short name "p", element 3 and component 1 give "ball.p[3]Y". The unnamed options have no
// effect.
MString MPlug::partialName(bool includeNodeName, bool, bool, bool, bool, bool useLongNames, MStatus* status) const
{
    PlugTarget p = target(node_, attr_);
    if (!p.node) return result(status, false, MString());
    std::string s = includeNodeName ? p.node->name + "." : std::string();
    s += useLongNames ? p.attr->name : p.attr->shortName;
    if (index_ >= 0) s += "[" + std::to_string(index_) + "]";
    // The remainder keeps the lookup inside the three letters.
    if (component_ >= 0) s += (useLongNames ? std::string("") : std::string("")) + "XYZ"[component_ % 3];
    return result(status, true, MString(s.c_str()));
}

// An element of an array attribute is not itself an array, so a plug with an index answers false
// even though its attribute has the flag.
bool MPlug::isArray(MStatus* status) const
{
    PlugTarget p = target(node_, attr_);
    return result(status, p.node != nullptr, p.attr && p.attr->array && index_ < 0);
}
bool MPlug::isElement(MStatus* status) const { return result(status, !isNull(), index_ >= 0); }
// A plug for a single component is not compound again; the children go one level deep.
bool MPlug::isCompound(MStatus* status) const
{
    PlugTarget p = target(node_, attr_);
    return result(status, p.node != nullptr, p.attr && p.attr->components > 1 && component_ < 0);
}
bool MPlug::isChild(MStatus* status) const { return result(status, !isNull(), component_ >= 0); }

// Connections are kept per element and not per component, so a child plug answers for the value it
// belongs to. Element and whole-array plugs are told apart by the exact index.
bool MPlug::isDestination(MStatus* status) const
{
    PlugTarget p = target(node_, attr_);
    if (!p.node) return result(status, false, false);
    for (const standin::Connection& c : standin::connections())
        if (c.dstNode == p.node && c.dstAttr == p.attr && c.dstIndex == index_) return result(status, true, true);
    return result(status, true, false);
}
bool MPlug::isSource(MStatus* status) const
{
    PlugTarget p = target(node_, attr_);
    if (!p.node) return result(status, false, false);
    for (const standin::Connection& c : standin::connections())
        if (c.srcNode == p.node && c.srcAttr == p.attr && c.srcIndex == index_) return result(status, true, true);
    return result(status, true, false);
}
bool MPlug::isConnected(MStatus* status) const { return isDestination(status) || isSource(status); }

unsigned int MPlug::logicalIndex(MStatus* status) const
{
    return result(status, index_ >= 0, index_ >= 0 ? static_cast<unsigned int>(index_) : 0u);
}

MPlug MPlug::elementByLogicalIndex(unsigned int logicalIndex, MStatus* status) const
{
    PlugTarget p = target(node_, attr_);
    // The upper bound keeps the cast to int from turning negative, where an index would be taken
    // for the whole array. The element need not exist yet: its slot is made when the plug is first
    // read or written.
    bool ok = p.node && p.attr->array && index_ < 0 && logicalIndex < 0x7fffffffu;
    return result(status, ok, ok ? with(static_cast<int>(logicalIndex), -1) : MPlug());
}

// Counts through the existing elements in ascending order: with elements 0, 2 and 5, physical
// index 1 is logical index 2. Making or removing an element shifts the physical indices after it.
MPlug MPlug::elementByPhysicalIndex(unsigned int physicalIndex, MStatus* status) const
{
    PlugTarget p = target(node_, attr_);
    if (!p.node || !p.attr->array || index_ >= 0) return result(status, false, MPlug());
    std::vector<int> idx = standin::elementIndices(p.node, p.attr);
    if (physicalIndex >= idx.size()) return result(status, false, MPlug());
    return result(status, true, with(idx[physicalIndex], -1));
}

// Counts the slots that exist and evaluates nothing. An element that was only addressed by a plug,
// and neither read, written nor connected and dirtied, is not counted.
unsigned int MPlug::numElements(MStatus* status) const
{
    PlugTarget p = target(node_, attr_);
    if (!p.node || !p.attr->array) return result(status, false, 0u);
    return result(status, true, static_cast<unsigned int>(standin::elementIndices(p.node, p.attr).size()));
}

unsigned int MPlug::getExistingArrayAttributeIndices(MIntArray& indices, MStatus* status)
{
    indices.clear();
    PlugTarget p = target(node_, attr_);
    if (!p.node || !p.attr->array) return result(status, false, 0u);
    for (int i : standin::elementIndices(p.node, p.attr)) indices.append(i);
    return result(status, true, indices.length());
}

// On a plug that is not an element, the status is a failure but the returned plug still refers to
// the attribute as a whole.
MPlug MPlug::array(MStatus* status) const { return result(status, index_ >= 0, with(-1, -1)); }

unsigned int MPlug::numChildren(MStatus* status) const
{
    PlugTarget p = target(node_, attr_);
    bool ok = p.node && p.attr->components > 1 && component_ < 0;
    return result(status, ok, ok ? static_cast<unsigned int>(p.attr->components) : 0u);
}

// Keeps the element index, so child 1 of element 3 is the second component of that element. A
// child has no children of its own.
MPlug MPlug::child(unsigned int index, MStatus* status) const
{
    PlugTarget p = target(node_, attr_);
    bool ok =
        p.node && p.attr->components > 1 && component_ < 0 && index < static_cast<unsigned int>(p.attr->components);
    return result(status, ok, ok ? with(index_, static_cast<int>(index)) : MPlug());
}

MPlug MPlug::parent(MStatus* status) const { return result(status, component_ >= 0, with(index_, -1)); }

// With asDst the plugs that feed this one are listed, with asSrc the plugs it feeds. The array is
// emptied first, so it holds no old entries even on failure; false with a success status means
// there are no connections.
bool MPlug::connectedTo(MPlugArray& array, bool asDst, bool asSrc, MStatus* status) const
{
    array.clear();
    PlugTarget p = target(node_, attr_);
    if (!p.node) return result(status, false, false);
    for (const standin::Connection& c : standin::connections()) {
        if (asDst && c.dstNode == p.node && c.dstAttr == p.attr && c.dstIndex == index_)
            array.append(standin::makePlug(c.srcNode, c.srcAttr, c.srcIndex));
        if (asSrc && c.srcNode == p.node && c.srcAttr == p.attr && c.srcIndex == index_)
            array.append(standin::makePlug(c.dstNode, c.dstAttr, c.dstIndex));
    }
    return result(status, true, array.length() > 0);
}

namespace {

// Reading a plug evaluates it; a child plug reads one component.
bool readNumber(const MObject& node, const MObject& attr, int index, int component, double& out)
{
    // Typed and message attributes hold no number and are refused before anything is evaluated.
    PlugTarget p = target(node, attr);
    if (!p.node || p.attr->kind == Attribute::Kind::Typed || p.attr->kind == Attribute::Kind::Message) return false;
    const Value& v = standin::pull(p.node, p.attr, index);
    // A plug on the full value of a vector reads its first component.
    out = v.n[component < 0 ? 0 : component];
    return true;
}

// Writes one number through setValue, and so fails on a connected plug. Typed and message
// attributes are refused.
MStatus writeNumber(const MObject& node, const MObject& attr, int index, int component, double value)
{
    PlugTarget p = target(node, attr);
    if (!p.node || p.attr->kind == Attribute::Kind::Typed || p.attr->kind == Attribute::Kind::Message)
        return MS::kFailure;
    // setValue replaces the whole value, so the stored one is copied and changed. Writing 5 to
    // component 1 of 1, 2, 3 gives 1, 5, 3. The siblings are taken as stored, without evaluating
    // the plug.
    Value v = standin::slot(p.node, p.attr, index).value;
    // Writing a single number to a full vector plug sets each of its components, unlike
    // MDataHandle::set, which puts zeros in the second and third.
    if (component < 0)
        for (int k = 0; k < p.attr->components; ++k) v.n[k] = value;
    else
        v.n[component] = value;
    // Truncates toward zero, so 2.7 is stored as 2, while the same 2.7 arriving over a connection
    // is rounded to 3. One entry is enough because integral attributes have a single component.
    if (isIntegral(p.attr)) v.n[component < 0 ? 0 : component] = std::trunc(value);
    return standin::setValue(p.node, p.attr, index, v);
}

} // namespace

// Each type shares one path through double. A failed read leaves the caller's value untouched, and
// the context argument is ignored.
#define STANDIN_PLUG_NUMBER(T, CAST)                                                                                   \
    MStatus MPlug::getValue(T& value, MDGContext&) const                                                               \
    {                                                                                                                  \
        double d;                                                                                                      \
        if (!readNumber(node_, attr_, index_, component_, d)) return MS::kFailure;                                     \
        value = CAST;                                                                                                  \
        return MS::kSuccess;                                                                                           \
    }                                                                                                                  \
    MStatus MPlug::setValue(T value)                                                                                   \
    {                                                                                                                  \
        return writeNumber(node_, attr_, index_, component_, static_cast<double>(value));                              \
    }
// Reads into a smaller type cast the stored double, so a fractional value loses its fraction; bool
// is true for anything other than zero.
STANDIN_PLUG_NUMBER(bool, d != 0)
STANDIN_PLUG_NUMBER(char, static_cast<char>(d))
STANDIN_PLUG_NUMBER(short, static_cast<short>(d))
STANDIN_PLUG_NUMBER(int, static_cast<int>(d))
STANDIN_PLUG_NUMBER(float, static_cast<float>(d))
STANDIN_PLUG_NUMBER(double, d)
#undef STANDIN_PLUG_NUMBER

MStatus MPlug::getValue(MString& value, MDGContext&) const
{
    PlugTarget p = target(node_, attr_);
    // Text is kept in Value::s and not as a data object, so a string plug answers here and the
    // MObject overload would find no data set by a string write.
    if (!p.node || p.attr->kind != Attribute::Kind::Typed || p.attr->dataType != MFnData::kString) return MS::kFailure;
    value = standin::pull(p.node, p.attr, index_).s.c_str();
    return MS::kSuccess;
}
MStatus MPlug::setValue(const MString& value)
{
    PlugTarget p = target(node_, attr_);
    if (!p.node || p.attr->kind != Attribute::Kind::Typed || p.attr->dataType != MFnData::kString) return MS::kFailure;
    Value v;
    v.s = value.asChar();
    return standin::setValue(p.node, p.attr, index_, v);
}
MStatus MPlug::getValue(MObject& value, MDGContext&) const
{
    PlugTarget p = target(node_, attr_);
    if (!p.node || p.attr->kind != Attribute::Kind::Typed) return MS::kFailure;
    const Value& v = standin::pull(p.node, p.attr, index_);
    // A typed plug without a data object is reported as a failure, so a success guarantees a
    // non-null object.
    if (v.data.isNull()) return MS::kFailure;
    value = v.data;
    return MS::kSuccess;
}
// Has two destinations: a per-particle attribute writes into the shape's arrays, other typed
// attributes into their slot.
MStatus MPlug::setValue(MObject& value)
{
    PlugTarget p = target(node_, attr_);
    if (!p.node || p.attr->kind != Attribute::Kind::Typed) return MS::kFailure;
    // A per-particle attribute's value is the shape's array: array data of its kind sets it,
    // one value per particle.
    if (p.node->particles && p.node->particles->has(p.attr->name)) {
        // A null object, or one that is not a data object, leaves d null and is refused instead of
        // clearing the array.
        const auto* d =
            value.isNull() ? nullptr : dynamic_cast<const standin::DataObject*>(standin::Access::impl(value));
        if (!d) return MS::kInvalidParameter;
        standin::ParticleArrays& arrays = *p.node->particles;
        using PKind = standin::ParticleArrays::Kind;
        // The data's type and the array's own kind must agree. There is no conversion, so an int
        // array offered to a double array falls through to kInvalidParameter.
        if (d->type == MFn::kIntArrayData && arrays.has(p.attr->name, PKind::Int))
            return arrays.setInts(p.attr->name, *d->ints);
        if (d->type == MFn::kDoubleArrayData && arrays.has(p.attr->name, PKind::Double))
            return arrays.setDoubles(p.attr->name, *d->doubles);
        if (d->type == MFn::kVectorArrayData && arrays.has(p.attr->name, PKind::Vector))
            return arrays.setVectors(p.attr->name, *d->vectors);
        return MS::kInvalidParameter;
    }
    Value v;
    v.data = value;
    return standin::setValue(p.node, p.attr, index_, v);
}
MStatus MPlug::getValue(MDistance& value, MDGContext&) const
{
    double d;
    if (!readNumber(node_, attr_, index_, component_, d)) return MS::kFailure;
    // Stored distances count in centimetres whatever the ui unit is, so the unit has to be named
    // here.
    value = MDistance(d, MDistance::kCentimeters);
    return MS::kSuccess;
}
MStatus MPlug::setValue(MDistance& value)
{
    return writeNumber(node_, attr_, index_, component_, value.asCentimeters());
}
MStatus MPlug::getValue(MTime& value, MDGContext&) const
{
    double d;
    if (!readNumber(node_, attr_, index_, component_, d)) return MS::kFailure;
    MTime t(d, MTime::kSeconds);
    t.setUnit(MTime::uiUnit());
    value = t;
    return MS::kSuccess;
}
MStatus MPlug::setValue(MTime& value)
{
    // Passing seconds keeps the stored value independent of the ui time unit, which may change
    // between write and read.
    return writeNumber(node_, attr_, index_, component_, value.as(MTime::kSeconds));
}

// Reads through the matching getValue. v starts out value-initialised, so a failed read returns
// zero, false, an empty string or a null object, and the status alone shows that it was no real
// value.
#define STANDIN_PLUG_AS(T, name)                                                                                       \
    T MPlug::name(MDGContext&, MStatus* status) const                                                                  \
    {                                                                                                                  \
        T v{};                                                                                                         \
        MStatus s = getValue(v);                                                                                       \
        if (status) *status = s;                                                                                       \
        return v;                                                                                                      \
    }
STANDIN_PLUG_AS(bool, asBool)
STANDIN_PLUG_AS(char, asChar)
STANDIN_PLUG_AS(short, asShort)
STANDIN_PLUG_AS(int, asInt)
STANDIN_PLUG_AS(float, asFloat)
STANDIN_PLUG_AS(double, asDouble)
STANDIN_PLUG_AS(MString, asString)
STANDIN_PLUG_AS(MObject, asMObject)
STANDIN_PLUG_AS(MDistance, asMDistance)
STANDIN_PLUG_AS(MTime, asMTime)
#undef STANDIN_PLUG_AS

MDGContext MDGContext::fsNormal;
MDGContext::MDGContext() = default;
MDGContext::MDGContext(const MDGContext&) = default;
MDGContext::~MDGContext() = default;
MDGContext& MDGContext::operator=(const MDGContext&) = default;
// There is one evaluation state: plug reads ignore the context they are given, so each context
// counts as normal.
bool MDGContext::isNormal(MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    return true;
}

// Element and component are part of the identity: the plug of a vector differs from the plug of
// its first child.
bool MPlug::operator==(const MPlug& other) const
{
    return node_ == other.node_ && attr_ == other.attr_ && index_ == other.index_ && component_ == other.component_;
}
// Compares the attribute alone, so plugs on different nodes or elements match too. A null plug
// does not equal a null attribute. This is the test a compute uses to see which output it was
// asked for.
bool MPlug::operator==(const MObject& attribute) const { return !attr_.isNull() && attr_ == attribute; }

// ---- MDataHandle

namespace {
// Handles look up the slot on each access and do not evaluate it; the data block's input methods
// pull before they hand out a handle. The lookup makes the slot if it is gone.
const Value& valueOf(Node* n, const Attribute* a, int index) { return standin::slot(n, a, index).value; }
Value& mutableValue(Node* n, const Attribute* a, int index) { return standin::slot(n, a, index).value; }
} // namespace

bool MDataHandle::isNumeric() const { return attr_ && attr_->kind == Attribute::Kind::Numeric; }
// Anything that is not typed reports kNumeric, enum and unit attributes included; numericType then
// returns kInvalid for those.
MFnData::Type MDataHandle::type() const
{
    if (!attr_) return MFnData::kInvalid;
    return attr_->kind == Attribute::Kind::Typed ? static_cast<MFnData::Type>(attr_->dataType) : MFnData::kNumeric;
}
MFnNumericData::Type MDataHandle::numericType() const
{
    return isNumeric() ? static_cast<MFnNumericData::Type>(attr_->numericType) : MFnNumericData::kInvalid;
}

// The scalar getters hand out a reference to the handle's copy of the value: the stand-in
// does not see a write through it (Maya's handles do).
#define STANDIN_HANDLE_NUMBER(T, name, cache)                                                                          \
    T& MDataHandle::name() const                                                                                       \
    {                                                                                                                  \
        cache = node_ ? static_cast<T>(valueOf(node_, attr_, index_).n[0]) : T();                                      \
        return cache;                                                                                                  \
    }
// Each call refreshes the cache, so a reference from an earlier call on the same handle changes
// with it. asInt and asLong share one cache.
STANDIN_HANDLE_NUMBER(char, asChar, c_)
STANDIN_HANDLE_NUMBER(short, asShort, sh_)
STANDIN_HANDLE_NUMBER(int, asInt, i_)
STANDIN_HANDLE_NUMBER(int, asLong, i_)
STANDIN_HANDLE_NUMBER(float, asFloat, f_)
STANDIN_HANDLE_NUMBER(double, asDouble, d_)
#undef STANDIN_HANDLE_NUMBER
bool& MDataHandle::asBool() const
{
    b_ = node_ && valueOf(node_, attr_, index_).n[0] != 0;
    return b_;
}
MDistance MDataHandle::asDistance() const
{
    return MDistance(node_ ? valueOf(node_, attr_, index_).n[0] : 0.0, MDistance::kCentimeters);
}
MTime MDataHandle::asTime() const
{
    MTime t(node_ ? valueOf(node_, attr_, index_).n[0] : 0.0, MTime::kSeconds);
    t.setUnit(MTime::uiUnit());
    return t;
}
// The array lives in the slot's value and not in the handle, so the reference outlasts a temporary
// handle such as the one inputValue returns. It ends when the slot is removed, and the next call
// fills it again from the stored numbers.
float3& MDataHandle::asFloat3() const
{
    // A handle without a node has no slot, so it hands out zeros from its own member.
    if (!node_) {
        for (int k = 0; k < 3; ++k) f3_[k] = 0.0f;
        return f3_;
    }
    const Value& value = valueOf(node_, attr_, index_);
    for (int k = 0; k < 3; ++k) value.f3[k] = static_cast<float>(value.n[k]);
    return value.f3;
}
// The same arrangement as asFloat3, with its own array in the slot, so the two can be used side by
// side.
double3& MDataHandle::asDouble3() const
{
    if (!node_) {
        for (int k = 0; k < 3; ++k) d3_[k] = 0.0;
        return d3_;
    }
    const Value& value = valueOf(node_, attr_, index_);
    for (int k = 0; k < 3; ++k) value.d3[k] = value.n[k];
    return value.d3;
}
// The vector is a member of the handle, so unlike the array from asFloat3 the reference is valid
// only while the handle exists; copy the vector when the handle is a temporary.
MFloatVector& MDataHandle::asFloatVector() const
{
    float3& f = asFloat3();
    fv_ = MFloatVector(f[0], f[1], f[2]);
    return fv_;
}
MVector& MDataHandle::asVector() const
{
    double3& d = asDouble3();
    v_ = MVector(d[0], d[1], d[2]);
    return v_;
}
MString& MDataHandle::asString() const
{
    s_ = node_ ? valueOf(node_, attr_, index_).s.c_str() : "";
    return s_;
}
MObject MDataHandle::data() { return node_ ? valueOf(node_, attr_, index_).data : MObject(); }
MMatrix& MDataHandle::asMatrix() const
{
    // A new MMatrix is the identity, which is the answer when the slot has no data object.
    // Resetting it on each call clears the result of an earlier read.
    m_ = MMatrix();
    MObject d = node_ ? valueOf(node_, attr_, index_).data : MObject();
    if (auto* o = dynamic_cast<standin::DataObject*>(standin::Access::impl(d))) m_ = o->matrix;
    return m_;
}

namespace {
// Writes straight into the slot. Unlike a plug write it does not refuse a connected attribute,
// does not dirty dependents and does not clear the slot's own dirty flag, which is left to
// setClean.
void setNumbers(Node* n, const Attribute* a, int index, double x, double y, double z, bool all)
{
    if (!n) return;
    Value& v = mutableValue(n, a, index);
    v.n[0] = x;
    v.n[1] = all ? x : y;
    v.n[2] = all ? x : z;
}
} // namespace

// The scalar overloads pass 0 for the second and third numbers, so setting 5 on a vector gives 5,
// 0, 0.
void MDataHandle::set(bool value) { setNumbers(node_, attr_, index_, value ? 1 : 0, 0, 0, false); }
void MDataHandle::set(char value) { setNumbers(node_, attr_, index_, value, 0, 0, false); }
void MDataHandle::set(short value) { setNumbers(node_, attr_, index_, value, 0, 0, false); }
void MDataHandle::set(int value) { setNumbers(node_, attr_, index_, value, 0, 0, false); }
void MDataHandle::set(float value) { setNumbers(node_, attr_, index_, value, 0, 0, false); }
void MDataHandle::set(double value) { setNumbers(node_, attr_, index_, value, 0, 0, false); }
void MDataHandle::set(const MDistance& value) { setNumbers(node_, attr_, index_, value.asCentimeters(), 0, 0, false); }
void MDataHandle::set(const MTime& value) { setNumbers(node_, attr_, index_, value.as(MTime::kSeconds), 0, 0, false); }
void MDataHandle::set(float a, float b, float c) { setNumbers(node_, attr_, index_, a, b, c, false); }
void MDataHandle::set(double a, double b, double c) { setNumbers(node_, attr_, index_, a, b, c, false); }
void MDataHandle::set(const MFloatVector& v) { setNumbers(node_, attr_, index_, v.x, v.y, v.z, false); }
void MDataHandle::set(const MVector& v) { setNumbers(node_, attr_, index_, v.x, v.y, v.z, false); }
void MDataHandle::set(const MString& value)
{
    if (node_) mutableValue(node_, attr_, index_).s = value.asChar();
}
MStatus MDataHandle::set(const MObject& data)
{
    // Only typed attributes take a data object; on others the value is left as it was.
    if (!node_ || attr_->kind != Attribute::Kind::Typed) return MS::kFailure;
    mutableValue(node_, attr_, index_).data = data;
    return MS::kSuccess;
}
// Ends the recompute cycle: until the slot is dirtied again, pull returns the stored value without
// calling compute.
void MDataHandle::setClean()
{
    if (node_) standin::slot(node_, attr_, index_).dirty = false;
}

// ---- array handles and builders

MDataHandle MArrayDataBuilder::addElement(unsigned int index, MStatus* status)
{
    // The same bound as for plugs: the index must fit an int and stay clear of the negative range.
    // The handle returned on failure has no node, so writes through it do nothing.
    if (!node_ || index >= 0x7fffffffu) {
        if (status) *status = MS::kFailure;
        return standin::Access::handle(nullptr, nullptr, -1);
    }
    // Called for its effect of making the element. An element that exists keeps its value, and a
    // new one starts from the attribute's default.
    standin::slot(node_, attr_, static_cast<int>(index));
    if (status) *status = MS::kSuccess;
    return standin::Access::handle(node_, attr_, static_cast<int>(index));
}
// Continues after the highest index: elements 0, 2 and 5 give 6, and an empty array gives 0. Gaps
// are not filled. The highest index an element can have still leaves room for the addition, and
// addElement then refuses the result.
MDataHandle MArrayDataBuilder::addLast(MStatus* status)
{
    std::vector<int> idx = node_ ? standin::elementIndices(node_, attr_) : std::vector<int>();
    return addElement(idx.empty() ? 0u : static_cast<unsigned int>(idx.back() + 1), status);
}
MStatus MArrayDataBuilder::removeElement(unsigned int index)
{
    // hasSlot is used because slot would create the very element being tested for. Removing an
    // element also cuts its connections.
    if (!node_ || !standin::hasSlot(node_, attr_, static_cast<int>(index))) return MS::kFailure;
    standin::removeElement(node_, attr_, static_cast<int>(index));
    return MS::kSuccess;
}
unsigned int MArrayDataBuilder::elementCount(MStatus* status) const
{
    if (status) *status = node_ ? MS::kSuccess : MS::kFailure;
    return node_ ? static_cast<unsigned int>(standin::elementIndices(node_, attr_).size()) : 0u;
}

// Works from a list of element indices taken at construction, with a position into it. An input
// handle evaluates the listed elements at once, an output handle none.
MArrayDataHandle::MArrayDataHandle(Node* node, const Attribute* attr, bool input)
    : node_(node), attr_(attr), input_(input)
{
    refresh();
    // Loops over the handle's own list, so elements added or removed by a compute that runs here
    // do not upset the iteration.
    if (input_)
        for (int i : indices_) standin::pull(node_, attr_, i);
}
void MArrayDataHandle::refresh()
{
    indices_ = node_ ? standin::elementIndices(node_, attr_) : std::vector<int>();
    // If elements went away, the position is brought back to the end of the list, which the access
    // methods treat as "no element": position 4 with three elements left becomes 3.
    if (position_ > indices_.size()) position_ = indices_.size();
}
MDataHandle MArrayDataHandle::inputValue(MStatus* status)
{
    if (!node_ || position_ >= indices_.size()) {
        if (status) *status = MS::kFailure;
        return standin::Access::handle(nullptr, nullptr, -1);
    }
    // Pulls again although the constructor did, since the element may have been dirtied in
    // between; on a clean one this costs just the lookup.
    standin::pull(node_, attr_, indices_[position_]);
    if (status) *status = MS::kSuccess;
    return standin::Access::handle(node_, attr_, indices_[position_]);
}
// Does not evaluate the element, as compute is about to write it and a pull would ask for the
// value being produced.
MDataHandle MArrayDataHandle::outputValue(MStatus* status)
{
    if (!node_ || position_ >= indices_.size()) {
        if (status) *status = MS::kFailure;
        return standin::Access::handle(nullptr, nullptr, -1);
    }
    if (status) *status = MS::kSuccess;
    return standin::Access::handle(node_, attr_, indices_[position_]);
}
// Fails on the step past the last element, so a loop can end on the status: with three elements
// two calls succeed and the third fails. After that the position is at the end and the value
// methods fail as well.
MStatus MArrayDataHandle::next()
{
    if (position_ >= indices_.size()) return MS::kFailure;
    ++position_;
    return position_ < indices_.size() ? MS::kSuccess : MS::kFailure;
}
unsigned int MArrayDataHandle::elementCount(MStatus* status)
{
    if (status) *status = node_ ? MS::kSuccess : MS::kFailure;
    return static_cast<unsigned int>(indices_.size());
}
unsigned int MArrayDataHandle::elementIndex(MStatus* status)
{
    bool ok = position_ < indices_.size();
    if (status) *status = ok ? MS::kSuccess : MS::kFailure;
    return ok ? static_cast<unsigned int>(indices_[position_]) : 0u;
}
// Takes a logical index and leaves the position alone if no such element is listed.
MStatus MArrayDataHandle::jumpToElement(unsigned int index)
{
    for (size_t p = 0; p < indices_.size(); ++p)
        if (indices_[p] == static_cast<int>(index)) {
            position_ = p;
            return MS::kSuccess;
        }
    return MS::kInvalidParameter;
}
// Takes a position in the list, not a logical index: with elements 0, 2 and 5, position 1 is the
// element that jumpToElement(2) finds.
MStatus MArrayDataHandle::jumpToArrayElement(unsigned int position)
{
    if (position >= indices_.size()) return MS::kInvalidParameter;
    position_ = position;
    return MS::kSuccess;
}
// Clears the flag of the array as a whole; the elements keep theirs, so a compute that wrote them
// needs setAllClean.
MStatus MArrayDataHandle::setClean()
{
    if (!node_) return MS::kFailure;
    standin::slot(node_, attr_, -1).dirty = false;
    return MS::kSuccess;
}
MStatus MArrayDataHandle::setAllClean()
{
    if (!node_) return MS::kFailure;
    for (int i : indices_) standin::slot(node_, attr_, i).dirty = false;
    return setClean();
}
MArrayDataBuilder MArrayDataHandle::builder(MStatus* status)
{
    if (status) *status = node_ ? MS::kSuccess : MS::kFailure;
    return standin::Access::builder(node_, attr_);
}
// The builder has already changed the node's slots directly, so there is nothing to copy. The
// index list has to be read again for the handle to see the added and removed elements.
MStatus MArrayDataHandle::set(MArrayDataBuilder&)
{
    if (!node_) return MS::kFailure;
    refresh();
    return MS::kSuccess;
}

// ---- MDataBlock

namespace {
// Admits only attributes that belong to the block's node. This matters because slot would
// otherwise make an entry for any attribute it is handed.
const Attribute* blockAttr(Node* n, const MObject& attribute, MStatus* status)
{
    const Attribute* a = standin::attributeOf(attribute);
    bool ok = n && a && standin::hasAttribute(n, a);
    if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
    return ok ? a : nullptr;
}
} // namespace

MDataHandle MDataBlock::inputValue(const MPlug& plug, MStatus* status)
{
    const Attribute* a = blockAttr(node_, plug.attribute(), status);
    if (!a) return standin::Access::handle(nullptr, nullptr, -1);
    // Evaluates first; the handle itself reads what is stored. The plug's index picks the element,
    // and its component is not used.
    standin::pull(node_, a, standin::Access::plugIndex(plug));
    return standin::Access::handle(node_, a, standin::Access::plugIndex(plug));
}
MDataHandle MDataBlock::inputValue(const MObject& attribute, MStatus* status)
{
    const Attribute* a = blockAttr(node_, attribute, status);
    if (!a) return standin::Access::handle(nullptr, nullptr, -1);
    // Uses the slot at -1, which for an array attribute is the array as a whole and not an
    // element.
    standin::pull(node_, a, -1);
    return standin::Access::handle(node_, a, -1);
}
// Does not pull: compute asks for its output here in order to write it. The value found in the
// slot is the one from the last evaluation, or the default.
MDataHandle MDataBlock::outputValue(const MPlug& plug, MStatus* status)
{
    const Attribute* a = blockAttr(node_, plug.attribute(), status);
    return a ? standin::Access::handle(node_, a, standin::Access::plugIndex(plug)) : MDataHandle();
}
MDataHandle MDataBlock::outputValue(const MObject& attribute, MStatus* status)
{
    const Attribute* a = blockAttr(node_, attribute, status);
    return a ? standin::Access::handle(node_, a, -1) : MDataHandle();
}
MArrayDataHandle MDataBlock::inputArrayValue(const MPlug& plug, MStatus* status)
{
    // The plug's element index plays no part, since the handle covers the whole array.
    return inputArrayValue(plug.attribute(), status);
}
MArrayDataHandle MDataBlock::inputArrayValue(const MObject& attribute, MStatus* status)
{
    const Attribute* a = blockAttr(node_, attribute, status);
    // blockAttr has already reported success for a known attribute, so the status has to be
    // replaced when it turns out not to be an array.
    if (a && !a->array) {
        if (status) *status = MS::kInvalidParameter;
        a = nullptr;
    }
    return a ? standin::Access::arrayHandle(node_, a, true) : standin::Access::arrayHandle(nullptr, nullptr, true);
}
MArrayDataHandle MDataBlock::outputArrayValue(const MPlug& plug, MStatus* status)
{
    return outputArrayValue(plug.attribute(), status);
}
MArrayDataHandle MDataBlock::outputArrayValue(const MObject& attribute, MStatus* status)
{
    const Attribute* a = blockAttr(node_, attribute, status);
    if (a && !a->array) {
        if (status) *status = MS::kInvalidParameter;
        a = nullptr;
    }
    // The last argument marks an output handle, which keeps the constructor from evaluating the
    // elements that compute is going to write.
    return a ? standin::Access::arrayHandle(node_, a, false) : standin::Access::arrayHandle(nullptr, nullptr, false);
}
// The call a compute makes for the plug it was given. It clears one slot: cleaning the plug of
// element 2 leaves the other elements and the whole-array slot as they are.
MStatus MDataBlock::setClean(const MPlug& plug)
{
    const Attribute* a = blockAttr(node_, plug.attribute(), nullptr);
    if (!a) return MS::kInvalidParameter;
    standin::slot(node_, a, standin::Access::plugIndex(plug)).dirty = false;
    return MS::kSuccess;
}
MStatus MDataBlock::setClean(const MObject& attribute)
{
    const Attribute* a = blockAttr(node_, attribute, nullptr);
    if (!a) return MS::kInvalidParameter;
    // For an array this does not reach the elements; use MArrayDataHandle::setAllClean for those.
    standin::slot(node_, a, -1).dirty = false;
    return MS::kSuccess;
}
// Reports the flag without evaluating. An attribute the node does not have counts as not clean.
bool MDataBlock::isClean(const MPlug& plug)
{
    const Attribute* a = blockAttr(node_, plug.attribute(), nullptr);
    return a && !standin::slot(node_, a, standin::Access::plugIndex(plug)).dirty;
}
bool MDataBlock::isClean(const MObject& attribute, MStatus* status)
{
    if (status) *status = MS::kSuccess;
    const Attribute* a = blockAttr(node_, attribute, nullptr);
    return a && !standin::slot(node_, a, -1).dirty;
}

// ---- MFnDependencyNode, graph side

MPlug MFnDependencyNode::findPlug(const MString& attributeName, bool, MStatus* status) const
{
    // The search takes a long or short name and may give a per-particle array its attribute
    // object, so finding a plug can lengthen the node's attribute list.
    const Attribute* a = standin::findAttribute(nodeOf(object()), attributeName.asChar());
    if (status) *status = a ? MS::kSuccess : MS::kInvalidParameter;
    return a ? standin::makePlug(nodeOf(object()), a, -1) : MPlug();
}
MPlug MFnDependencyNode::findPlug(const MString& attributeName, MStatus* status) const
{
    return findPlug(attributeName, false, status);
}
MPlug MFnDependencyNode::findPlug(const MObject& attribute, bool, MStatus* status) const
{
    const Attribute* a = standin::attributeOf(attribute);
    // hasAttribute accepts a null attribute and answers false, so a bad object needs no test of
    // its own.
    bool ok = nodeOf(object()) && standin::hasAttribute(nodeOf(object()), a);
    if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
    return ok ? MPlug(object(), attribute) : MPlug();
}
MPlug MFnDependencyNode::findPlug(const MObject& attribute, MStatus* status) const
{
    return findPlug(attribute, false, status);
}
MObject MFnDependencyNode::attribute(const MString& attributeName, MStatus* status) const
{
    const Attribute* a = standin::findAttribute(nodeOf(object()), attributeName.asChar());
    if (status) *status = a ? MS::kSuccess : MS::kInvalidParameter;
    // The search yields a plain pointer; going through makePlug finds the MObject that holds it.
    return a ? standin::makePlug(nodeOf(object()), a, -1).attribute() : MObject();
}
namespace {
// In Maya every per-particle array is an attribute of its shape; arrays made on the test
// side get their attribute objects before the shape's attributes are listed.
void listParticleArrays(Node* n)
{
    if (!n || !n->particles) return;
    // Called for its side effect: findAttribute makes the attribute object for an array that lacks
    // one, and for others it changes nothing.
    for (const std::string& name : n->particles->names()) standin::findAttribute(n, name);
}
} // namespace

unsigned int MFnDependencyNode::attributeCount(MStatus* status) const
{
    Node* n = nodeOf(object());
    if (status) *status = n ? MS::kSuccess : MS::kFailure;
    if (!n) return 0;
    // Has to come before the counting because it may lengthen dynamicAttributes. attribute(index)
    // does the same, so an index below the count is valid there.
    listParticleArrays(n);
    return static_cast<unsigned int>((n->typeInfo ? n->typeInfo->attributes.size() : 0) + n->dynamicAttributes.size());
}
MObject MFnDependencyNode::attribute(unsigned int index, MStatus* status) const
{
    Node* n = nodeOf(object());
    listParticleArrays(n);
    // Indices run through the type's attributes first and then the dynamic ones. With 10 fixed
    // attributes, index 12 is dynamic attribute 2.
    size_t fixed = n && n->typeInfo ? n->typeInfo->attributes.size() : 0;
    if (n && index < fixed) {
        if (status) *status = MS::kSuccess;
        return n->typeInfo->attributes[index];
    }
    // The subtraction cannot wrap: an index below fixed has returned above.
    if (n && index - fixed < n->dynamicAttributes.size()) {
        if (status) *status = MS::kSuccess;
        return n->dynamicAttributes[index - fixed];
    }
    if (status) *status = MS::kInvalidParameter;
    return MObject();
}

// On a particle shape an array attribute is a per-particle array as well.
MStatus MFnDependencyNode::addAttribute(const MObject& attribute, MAttrClass) { return addAttribute(attribute); }

MStatus MFnDependencyNode::addAttribute(const MObject& attribute)
{
    Node* n = nodeOf(object());
    const Attribute* a = standin::attributeOf(attribute);
    if (!n || !a) return MS::kInvalidParameter;
    // Both names of the new attribute are checked against the long and short names in use, so that
    // a name leads to one attribute. Names of existing per-particle arrays count as taken too.
    for (const std::string& name : {a->name, a->shortName}) {
        if (standin::findAttribute(n, name)) return MS::kFailure;
    }
    if (n->particles && a->kind == Attribute::Kind::Typed) {
        using PKind = standin::ParticleArrays::Kind;
        const int t = a->dataType;
        if (t == MFnData::kDoubleArray || t == MFnData::kVectorArray || t == MFnData::kIntArray) {
            PKind kind = t == MFnData::kDoubleArray   ? PKind::Double
                         : t == MFnData::kVectorArray ? PKind::Vector
                                                      : PKind::Int;
            // The array is made before the attribute is listed, so a refusal here leaves
            // dynamicAttributes unchanged. Other typed data on a particle shape gets no array and
            // lives in slots.
            if (!n->particles->addAttribute(a->name, kind)) return MS::kFailure;
        }
    }
    n->dynamicAttributes.push_back(attribute);
    return MS::kSuccess;
}

MStatus MFnDependencyNode::removeAttribute(const MObject& attribute, MAttrClass) { return removeAttribute(attribute); }

// Only a node's dynamic attributes can go; one that belongs to the type is not in this list and
// gives kFailure.
MStatus MFnDependencyNode::removeAttribute(const MObject& attribute)
{
    Node* n = nodeOf(object());
    const Attribute* a = standin::attributeOf(attribute);
    if (!n || !a) return MS::kInvalidParameter;
    for (size_t i = 0; i < n->dynamicAttributes.size(); ++i)
        if (standin::attributeOf(n->dynamicAttributes[i]) == a) {
            if (n->particles) n->particles->removeAttribute(a->name);
            // Slots and connections refer to the attribute by pointer, so they are cleared before
            // the list entry that holds it is erased. elementIndices returns a copy, which makes
            // removal inside the loop possible.
            for (int idx : standin::elementIndices(n, a)) standin::removeElement(n, a, idx);
            // The elements are gone by now; this takes away the slot at -1 and its connections,
            // which for a non-array attribute is the actual value.
            standin::removeElement(n, a, -1);
            n->dynamicAttributes.erase(n->dynamicAttributes.begin() + static_cast<long>(i));
            return MS::kSuccess;
        }
    return MS::kFailure;
}

// A node without a user object gives null and a failure, the same as no node at all.
MPxNode* MFnDependencyNode::userNode(MStatus* status) const
{
    Node* n = nodeOf(object());
    if (status) *status = n && n->user ? MS::kSuccess : MS::kFailure;
    return n ? n->user : nullptr;
}
