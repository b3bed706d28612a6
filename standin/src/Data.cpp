// Data objects and their function sets.

#include <maya/MFnArrayAttrsData.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnPointArrayData.h>
#include <maya/MFnStringArrayData.h>
#include <maya/MFnStringData.h>
#include <maya/MFnVectorArrayData.h>

#include <SprinxTestHost.h>

using standin::DataObject;

// matrix() returns a reference, so it needs an object that outlives the call to fall back on when
// no data is attached. This static one serves that purpose.
const MMatrix MMatrix::identity;

namespace {

// A null handle and a handle onto some other kind of object both give nullptr, which the callers
// below turn into kFailure or an empty value. The cast tests the class only; the type tag that
// newData() sets is not looked at.
DataObject* dataOf(const MObject& o)
{
    return o.isNull() ? nullptr : dynamic_cast<DataObject*>(standin::Access::impl(o));
}

// Shared first step of the create() methods: makes a blank DataObject, tags it with its type and
// attaches the function set to it. The callers then fill the new object through dataOf(object()),
// which works only because setObject() has already run here. A null status pointer is allowed.
MObject newData(MFn::Type t, MFnBase& fn, MStatus* status)
{
    auto d = std::make_shared<DataObject>();
    d->type = t;
    MObject made = standin::Access::object(d);
    fn.setObject(made);
    if (status) *status = MS::kSuccess;
    return made;
}

} // namespace

namespace standin {
// Gives the copy its own arrays, so that later edits to one object do not show in the other. A
// handle that holds no DataObject, null included, comes back as it was.
MObject copyData(const MObject& data)
{
    DataObject* d = dataOf(data);
    if (!d) return data;
    // The copy constructor duplicates the shared_ptr members, not the vectors behind them. With
    // doubles {1, 2}, both objects point to one vector after this line, and writing 9 through the
    // copy would change the source too. The lines below replace each pointer with a fresh vector.
    // They dereference the four member pointers unchecked, so a DataObject must always have these
    // set. A new shared_ptr array field needs its own line here.
    auto c = std::make_shared<DataObject>(*d);
    c->doubles = std::make_shared<std::vector<double>>(*d->doubles);
    c->ints = std::make_shared<std::vector<int>>(*d->ints);
    c->vectors = std::make_shared<std::vector<MVector>>(*d->vectors);
    c->points = std::make_shared<std::vector<MPoint>>(*d->points);
    // The copied entries still point to the source's vectors, so each is cloned in turn. Here a
    // null pointer is tolerated and stays null.
    for (auto& kv : c->named) {
        if (kv.second.vectors) kv.second.vectors = std::make_shared<std::vector<MVector>>(*kv.second.vectors);
        if (kv.second.doubles) kv.second.doubles = std::make_shared<std::vector<double>>(*kv.second.doubles);
        if (kv.second.ints) kv.second.ints = std::make_shared<std::vector<int>>(*kv.second.ints);
    }
    return standin::Access::object(c);
}
} // namespace standin

// ---- string data

MFnStringData::MFnStringData(const MObject& object, MStatus* status)
{
    // The outcome of setObject() is the only error report a constructor can give, and only if the
    // caller passed a status pointer.
    MStatus s = setObject(object);
    if (status) *status = s;
}
// Leaves this function set attached to the new data, so string() and set() can follow at once
// without another setObject().
MObject MFnStringData::create(const MString& value, MStatus* status)
{
    newData(MFn::kStringData, *this, status);
    dataOf(object())->text = value.asChar();
    return object();
}
// An empty string comes back both for stored empty text and for missing data; only the status
// tells the two apart.
MString MFnStringData::string(MStatus* status) const
{
    DataObject* d = dataOf(object());
    if (status) *status = d ? MS::kSuccess : MS::kFailure;
    return d ? MString(d->text.c_str()) : MString();
}
// Overwrites the text of the attached object in place; no new MObject is made, and with nothing
// attached nothing is stored.
MStatus MFnStringData::set(const MString& value)
{
    DataObject* d = dataOf(object());
    if (!d) return MS::kFailure;
    d->text = value.asChar();
    return MS::kSuccess;
}

MFnStringArrayData::MFnStringArrayData(const MObject& object, MStatus* status)
{
    MStatus s = setObject(object);
    if (status) *status = s;
}
// The strings are held directly as an MStringArray, not behind a shared_ptr like the numeric
// arrays, which is why this class is written out and not produced by the macro below.
MObject MFnStringArrayData::create(const MStringArray& values, MStatus* status)
{
    newData(MFn::kStringArrayData, *this, status);
    dataOf(object())->strings = values;
    return object();
}
// Without data the result is an empty array with kFailure, while an empty stored array comes with
// kSuccess.
MStringArray MFnStringArrayData::array(MStatus* status)
{
    DataObject* d = dataOf(object());
    if (status) *status = d ? MS::kSuccess : MS::kFailure;
    return d ? d->strings : MStringArray();
}
// Zero can mean an empty array or no data, so a caller that cares has to read the status.
unsigned int MFnStringArrayData::length(MStatus* status) const
{
    DataObject* d = dataOf(object());
    if (status) *status = d ? MS::kSuccess : MS::kFailure;
    return d ? d->strings.length() : 0u;
}
MStatus MFnStringArrayData::set(const MStringArray& values)
{
    DataObject* d = dataOf(object());
    if (!d) return MS::kFailure;
    d->strings = values;
    return MS::kSuccess;
}
// On failure the caller's array keeps its old contents, because the check comes before the
// assignment.
MStatus MFnStringArrayData::copyTo(MStringArray& values) const
{
    DataObject* d = dataOf(object());
    if (!d) return MS::kFailure;
    values = d->strings;
    return MS::kSuccess;
}

// Writes out the whole function set for one numeric array type; member names the DataObject field,
// a shared_ptr to a vector. array() passes that pointer itself to Access::sharing, whereas
// copyTo() copies the elements into the caller's array. set() and create() assign into the
// existing vector and leave the pointer alone, so any other holder of it sees the change: after
// set({5}) on data {1, 2}, length() is 1 and a holder of the same vector finds {5}.
#define STANDIN_ARRAY_DATA(Class, Array, fnType, member)                                                               \
    Class::Class(const MObject& object, MStatus* status)                                                               \
    {                                                                                                                  \
        MStatus s = setObject(object);                                                                                 \
        if (status) *status = s;                                                                                       \
    }                                                                                                                  \
    MObject Class::create(const Array& values, MStatus* status)                                                        \
    {                                                                                                                  \
        newData(MFn::fnType, *this, status);                                                                           \
        *dataOf(object())->member = standin::Access::values(values);                                                   \
        return object();                                                                                               \
    }                                                                                                                  \
    Array Class::array(MStatus* status)                                                                                \
    {                                                                                                                  \
        DataObject* d = dataOf(object());                                                                              \
        if (status) *status = d ? MS::kSuccess : MS::kFailure;                                                         \
        if (!d) return Array();                                                                                        \
        return standin::Access::sharing<Array>(d->member);                                                             \
    }                                                                                                                  \
    unsigned int Class::length(MStatus* status) const                                                                  \
    {                                                                                                                  \
        DataObject* d = dataOf(object());                                                                              \
        if (status) *status = d ? MS::kSuccess : MS::kFailure;                                                         \
        return d ? static_cast<unsigned int>(d->member->size()) : 0u;                                                  \
    }                                                                                                                  \
    MStatus Class::set(const Array& values)                                                                            \
    {                                                                                                                  \
        DataObject* d = dataOf(object());                                                                              \
        if (!d) return MS::kFailure;                                                                                   \
        *d->member = standin::Access::values(values);                                                                  \
        return MS::kSuccess;                                                                                           \
    }                                                                                                                  \
    MStatus Class::copyTo(Array& values) const                                                                         \
    {                                                                                                                  \
        DataObject* d = dataOf(object());                                                                              \
        if (!d) return MS::kFailure;                                                                                   \
        standin::Access::values(values) = *d->member;                                                                  \
        return MS::kSuccess;                                                                                           \
    }
// The last two arguments must belong together: the first line makes create() tag the object
// kDoubleArrayData and makes every method work on doubles. A further array type needs a field in
// DataObject and a clone line in copyData() as well as a line here.
STANDIN_ARRAY_DATA(MFnDoubleArrayData, MDoubleArray, kDoubleArrayData, doubles)
STANDIN_ARRAY_DATA(MFnIntArrayData, MIntArray, kIntArrayData, ints)
STANDIN_ARRAY_DATA(MFnVectorArrayData, MVectorArray, kVectorArrayData, vectors)
STANDIN_ARRAY_DATA(MFnPointArrayData, MPointArray, kPointArrayData, points)
#undef STANDIN_ARRAY_DATA

// ---- matrix data

MFnMatrixData::MFnMatrixData(const MObject& object, MStatus* status)
{
    // Attaching is all that happens here; the matrix itself is read on each call to matrix().
    MStatus s = setObject(object);
    if (status) *status = s;
}
// newData() attaches the blank object first, then the matrix is stored in it, so the returned
// handle already carries the value.
MObject MFnMatrixData::create(const MMatrix& value, MStatus* status)
{
    newData(MFn::kMatrixData, *this, status);
    dataOf(object())->matrix = value;
    return object();
}
// The reference points into the data object itself, so it is valid only while that object lives,
// and a later set() shows through it. Without data it refers to the static identity, with kFailure
// in the status.
const MMatrix& MFnMatrixData::matrix(MStatus* status) const
{
    DataObject* d = dataOf(object());
    if (status) *status = d ? MS::kSuccess : MS::kFailure;
    return d ? d->matrix : MMatrix::identity;
}
// Assigns into the matrix that earlier references from matrix() point to, so their holders see the
// new value.
MStatus MFnMatrixData::set(const MMatrix& value)
{
    DataObject* d = dataOf(object());
    if (!d) return MS::kFailure;
    d->matrix = value;
    return MS::kSuccess;
}

// ---- array-attributes data

MFnArrayAttrsData::MFnArrayAttrsData(const MObject& object, MStatus* status)
{
    MStatus s = setObject(object);
    if (status) *status = s;
}
// The new object starts without named arrays; vectorArray(), doubleArray() and intArray() add them
// on first use.
MObject MFnArrayAttrsData::create(MStatus* status) { return newData(MFn::kDynArrayAttrsData, *this, status); }
// Counts the names of all three kinds together, and gives 0 when no data is attached.
unsigned int MFnArrayAttrsData::count() const
{
    DataObject* d = dataOf(object());
    return d ? static_cast<unsigned int>(d->named.size()) : 0u;
}
// Names come in the iteration order of the container, with no sign of their kind;
// checkArrayExist() supplies that for a single name.
MStringArray MFnArrayAttrsData::list(MStatus* status) const
{
    MStringArray r;
    DataObject* d = dataOf(object());
    if (status) *status = d ? MS::kSuccess : MS::kFailure;
    if (d)
        for (const auto& kv : d->named) r.append(kv.first.c_str());
    return r;
}
// A name that is not there is an answer, not an error: the result is false but the status stays
// kSuccess. Only missing data gives kFailure.
bool MFnArrayAttrsData::checkArrayExist(const MString name, Type& arrayType, MStatus* status)
{
    DataObject* d = dataOf(object());
    if (status) *status = d ? MS::kSuccess : MS::kFailure;
    // Set before either early return, so the caller never reads a stale type after a false result.
    arrayType = kInvalid;
    if (!d) return false;
    auto it = d->named.find(name.asChar());
    if (it == d->named.end()) return false;
    // Translates the kind number stored by named() into the public enum: 1 is a vector array, 2 a
    // double array, and the remaining case, 3, an int array.
    arrayType = it->second.kind == 1 ? kVectorArray : it->second.kind == 2 ? kDoubleArray : kIntArray;
    return true;
}
// Removes the entries, after which a name may be used again for another kind. A vector lives on
// only while something else still holds its shared_ptr.
MStatus MFnArrayAttrsData::clear()
{
    DataObject* d = dataOf(object());
    if (!d) return MS::kFailure;
    d->named.clear();
    return MS::kSuccess;
}

namespace {
// kind 1 vector, 2 double, 3 int; a name already used for another kind fails.
DataObject::Named* named(const MObject& obj, const MString& name, int kind, bool make, MStatus* status)
{
    // With make set, a missing name is created; without it, a missing name is kInvalidParameter
    // and the map is left unchanged. The returned pointer leads into the map, so it must be used
    // before the entry is removed.
    DataObject* d = dataOf(obj);
    if (!d) {
        if (status) *status = MS::kFailure;
        return nullptr;
    }
    auto it = d->named.find(name.asChar());
    if (it == d->named.end()) {
        if (!make) {
            if (status) *status = MS::kInvalidParameter;
            return nullptr;
        }
        DataObject::Named n;
        n.kind = kind;
        // All three vectors are allocated whatever the kind, so no pointer in an entry made here
        // is null. The callers use only the one that matches the kind.
        n.vectors = std::make_shared<std::vector<MVector>>();
        n.doubles = std::make_shared<std::vector<double>>();
        n.ints = std::make_shared<std::vector<int>>();
        it = d->named.emplace(name.asChar(), n).first;
    }
    // A fresh entry always passes this test. If doubleArray("mass") made the entry with kind 2,
    // vectorArray("mass") asks for kind 1 and ends here with kInvalidParameter.
    if (it->second.kind != kind) {
        if (status) *status = MS::kInvalidParameter;
        return nullptr;
    }
    if (status) *status = MS::kSuccess;
    return &it->second;
}
} // namespace

// Asking for an unknown name creates it, so even a call meant as a read adds an empty array and
// raises count(). getVectorData() looks without creating.
MVectorArray MFnArrayAttrsData::vectorArray(const MString name, MStatus* status)
{
    DataObject::Named* n = named(object(), name, 1, true, status);
    // On failure the returned array has no link to the data object, so values added to it are not
    // stored there.
    return n ? standin::Access::sharing<MVectorArray>(n->vectors) : MVectorArray();
}
MDoubleArray MFnArrayAttrsData::doubleArray(const MString name, MStatus* status)
{
    DataObject::Named* n = named(object(), name, 2, true, status);
    return n ? standin::Access::sharing<MDoubleArray>(n->doubles) : MDoubleArray();
}
// Kind 3 must stay in step with checkArrayExist(), which reports it as kIntArray.
MIntArray MFnArrayAttrsData::intArray(const MString name, MStatus* status)
{
    DataObject::Named* n = named(object(), name, 3, true, status);
    return n ? standin::Access::sharing<MIntArray>(n->ints) : MIntArray();
}
// Passes make as false, so a missing name gives an empty array and kInvalidParameter instead of a
// new entry.
MVectorArray MFnArrayAttrsData::getVectorData(const MString name, MStatus* status)
{
    DataObject::Named* n = named(object(), name, 1, false, status);
    return n ? standin::Access::sharing<MVectorArray>(n->vectors) : MVectorArray();
}
MDoubleArray MFnArrayAttrsData::getDoubleData(const MString name, MStatus* status)
{
    DataObject::Named* n = named(object(), name, 2, false, status);
    return n ? standin::Access::sharing<MDoubleArray>(n->doubles) : MDoubleArray();
}
// An empty array with kSuccess means the name exists as an int array without values; a wrong kind
// or missing name shows only in the status.
MIntArray MFnArrayAttrsData::getIntData(const MString name, MStatus* status)
{
    DataObject::Named* n = named(object(), name, 3, false, status);
    return n ? standin::Access::sharing<MIntArray>(n->ints) : MIntArray();
}
