/*
 * Passes script commands, messages, time changes and selection edits on to SprinxTestHost, and
 * collects the results that commands set. Each executeCommand overload runs its text through
 * run(), which fills a local result whose values are strings, and then converts them to the type
 * the caller asked for. The caller's output is written only after the run and the conversions have
 * succeeded. From the other side, MPxCommand's setResult and appendToResult write into the shared
 * result returned by currentResult(), as text plus a kind and an array flag.
 */
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>
#include <maya/MSelectionList.h>

#include <SprinxTestHost.h>

#include <algorithm>

namespace {

using Result = SprinxTestHost::MelResult;

MStatus run(const MString& command, Result& result, bool displayEnabled, bool undoEnabled)
{
    return SprinxTestHost::runMel(command.asChar(), &result, displayEnabled, undoEnabled);
}

// The result's words as numbers; kInvalidParameter, the array untouched, when one is none.
template <typename Array, typename Convert>
MStatus runNumbers(const MString& command, Array& result, bool displayEnabled, bool undoEnabled, Convert convert)
{
    Result r;
    MStatus s = run(command, r, displayEnabled, undoEnabled);
    if (!s) return s;
    // Values gather in a separate array so that a late failure loses nothing of the caller's: with
    // the words "1", "2.5" and "x", two are converted before "x" stops the loop, and result is
    // still as it was. A single value is accepted too and gives an array of one; no values give an
    // empty array.
    Array out;
    for (const std::string& v : r.values) {
        MString t(v.c_str());
        if (!t.isDouble()) return MS::kInvalidParameter;
        out.append(convert(t));
    }
    result = out;
    return s;
}

} // namespace

// ---- MGlobal

MStatus MGlobal::executeCommand(const MString& command, bool displayEnabled, bool undoEnabled)
{
    // The result is dropped; the caller learns only whether the command ran.
    Result r;
    return run(command, r, displayEnabled, undoEnabled);
}

// An array result does not fit a single value: that is a failure, as is text that is no number.
MStatus MGlobal::executeCommand(const MString& command, MString& result, bool displayEnabled, bool undoEnabled)
{
    Result r;
    MStatus s = run(command, r, displayEnabled, undoEnabled);
    if (!s) return s;
    if (r.isArray) return MS::kInvalidParameter;
    // A command without a result counts as success with an empty string, unlike in the int and
    // double overloads, which need exactly one value.
    result = r.values.empty() ? "" : r.values[0].c_str();
    return s;
}

MStatus MGlobal::executeCommand(const MString& command, int& result, bool displayEnabled, bool undoEnabled)
{
    Result r;
    MStatus s = run(command, r, displayEnabled, undoEnabled);
    if (!s) return s;
    // The command has already run by now, so its effects remain even when kInvalidParameter is
    // returned.
    if (r.isArray || r.values.size() != 1) return MS::kInvalidParameter;
    MString v(r.values[0].c_str());
    if (!v.isDouble()) return MS::kInvalidParameter;
    // Text with a fraction is cut toward zero: "3.7" gives 3 and "-3.7" gives -3.
    result = v.isInt() ? v.asInt() : static_cast<int>(v.asDouble());
    return s;
}

MStatus MGlobal::executeCommand(const MString& command, double& result, bool displayEnabled, bool undoEnabled)
{
    Result r;
    MStatus s = run(command, r, displayEnabled, undoEnabled);
    if (!s) return s;
    // A command that returns nothing fails here as well, since there is no number to hand back.
    if (r.isArray || r.values.size() != 1) return MS::kInvalidParameter;
    MString v(r.values[0].c_str());
    if (!v.isDouble()) return MS::kInvalidParameter;
    result = v.asDouble();
    return s;
}

MStatus MGlobal::executeCommand(const MString& command, MStringArray& result, bool displayEnabled, bool undoEnabled)
{
    Result r;
    MStatus s = run(command, r, displayEnabled, undoEnabled);
    if (!s) return s;
    // Cleared only after the command succeeded. A scalar result becomes an array of one, and no
    // word is rejected, as text needs no conversion.
    result.clear();
    for (const std::string& v : r.values) result.append(v.c_str());
    return s;
}

MStatus MGlobal::executeCommand(const MString& command, MIntArray& result, bool displayEnabled, bool undoEnabled)
{
    // Whole numbers are read as int directly; others go through double and lose their fraction.
    return runNumbers(command, result, displayEnabled, undoEnabled,
                      [](const MString& t) { return t.isInt() ? t.asInt() : static_cast<int>(t.asDouble()); });
}

MStatus MGlobal::executeCommand(const MString& command, MDoubleArray& result, bool displayEnabled, bool undoEnabled)
{
    return runNumbers(command, result, displayEnabled, undoEnabled, [](const MString& t) { return t.asDouble(); });
}

// Success means only that the command was queued; a failure when it runs later cannot reach this
// caller.
MStatus MGlobal::executeCommandOnIdle(const MString& command, bool)
{
    SprinxTestHost::queueIdle(command.asChar());
    return MS::kSuccess;
}

void MGlobal::displayInfo(const MString& text)
{
    SprinxTestHost::addMessage(SprinxTestHost::MessageKind::Info, text.asChar());
}
void MGlobal::displayWarning(const MString& text)
{
    SprinxTestHost::addMessage(SprinxTestHost::MessageKind::Warning, text.asChar());
}
void MGlobal::displayError(const MString& text)
{
    SprinxTestHost::addMessage(SprinxTestHost::MessageKind::Error, text.asChar());
}

MStatus MGlobal::viewFrame(const MTime& time)
{
    SprinxTestHost::moveTime(time, true);
    return MS::kSuccess;
}
// The number is read in the current UI time unit, so 48 is two seconds when that unit is 24 frames
// per second.
MStatus MGlobal::viewFrame(double time) { return viewFrame(MTime(time, MTime::uiUnit())); }

// Whatever the list held before is replaced, and the host's selection order is kept.
MStatus MGlobal::getActiveSelectionList(MSelectionList& list, bool)
{
    list.clear();
    for (const MObject& o : SprinxTestHost::selection()) list.add(o);
    return MS::kSuccess;
}

// Edits a copy of the selection and hands it over in one step at the end. With {a, b} selected and
// a list of {b, c}, replacing gives {b, c}, adding {a, b, c}, adding at the head {c, a, b},
// removing {a} and XOR {a, c}.
MStatus MGlobal::setActiveSelectionList(const MSelectionList& list, ListAdjustment mode)
{
    std::vector<MObject> current = mode == kReplaceList ? std::vector<MObject>() : SprinxTestHost::selection();
    for (unsigned int i = 0; i < list.length(); ++i) {
        MObject o;
        list.getDependNode(i, o);
        // Searched afresh for each item, because erase and insert invalidate iterators. It also
        // keeps an object from being added twice when the list repeats it.
        auto it = std::find(current.begin(), current.end(), o);
        if (mode == kRemoveFromList || (mode == kXORWithList && it != current.end())) {
            if (it != current.end()) current.erase(it);
        } else if (it == current.end()) {
            // Each new object goes to the very front, so several end up reversed: adding {c, d} to
            // {a} gives {d, c, a}.
            if (mode == kAddToHeadOfList)
                current.insert(current.begin(), o);
            else
                current.push_back(o);
        }
    }
    SprinxTestHost::setSelection(current);
    return MS::kSuccess;
}

// The list is emptied first, so it does not keep its old contents when the name cannot be added.
MStatus MGlobal::getSelectionListByName(const MString& name, MSelectionList& list)
{
    list.clear();
    return list.add(name);
}

MStatus MGlobal::selectByName(const MString& name, ListAdjustment mode)
{
    MSelectionList list;
    MStatus s = list.add(name);
    // An unknown name leaves the selection unchanged, even in replace mode.
    if (!s) return s;
    return setActiveSelectionList(list, mode);
}

MStatus MGlobal::clearSelectionList()
{
    SprinxTestHost::setSelection({});
    return MS::kSuccess;
}

// ---- MPxCommand

MStatus MPxCommand::doIt(const MArgList&) { return MS::kFailure; }

MSyntax MPxCommand::syntax() const { return syntax_; }

bool MPxCommand::isHistoryOn() const { return historyOn_; }

void MPxCommand::displayInfo(const MString& text) { MGlobal::displayInfo(text); }
void MPxCommand::displayWarning(const MString& text, bool) { MGlobal::displayWarning(text); }
void MPxCommand::displayError(const MString& text, bool) { MGlobal::displayError(text); }

namespace {
// Formats through MString, so the digits of a double result are those that MString's assignment
// produces.
std::string text(double v)
{
    MString s;
    s = v;
    return s.asChar();
}
// Replaces whatever was set before, including values gathered by append().
void setScalar(Result::Kind kind, const std::string& v)
{
    Result& r = SprinxTestHost::currentResult();
    r.kind = kind;
    r.isArray = false;
    r.values = {v};
}
// The first value fixes the kind, and later ones do not change it. After a scalar setResult(1),
// appending 2 keeps the first value and turns the result into the array {"1", "2"}.
void append(Result::Kind kind, const std::string& v)
{
    Result& r = SprinxTestHost::currentResult();
    if (r.kind == Result::kNone) r.kind = kind;
    r.isArray = true;
    r.values.push_back(v);
}
} // namespace

void MPxCommand::clearResult() { SprinxTestHost::currentResult().clear(); }
// A bool has no kind of its own and travels as the int 1 or 0.
void MPxCommand::setResult(bool result) { setScalar(Result::kInt, result ? "1" : "0"); }
void MPxCommand::setResult(int result) { setScalar(Result::kInt, std::to_string(result)); }
void MPxCommand::setResult(unsigned int result) { setScalar(Result::kInt, std::to_string(result)); }
void MPxCommand::setResult(double result) { setScalar(Result::kDouble, text(result)); }
void MPxCommand::setResult(const MString& result) { setScalar(Result::kString, result.asChar()); }
void MPxCommand::setResult(const MIntArray& result)
{
    clearResult();
    for (unsigned int i = 0; i < result.length(); ++i) append(Result::kInt, std::to_string(result[i]));
    // The loop does nothing for an empty input, so the flag and the kind are set here as well;
    // that way an empty array still counts as an int array. The double and string versions do the
    // same.
    SprinxTestHost::currentResult().isArray = true;
    SprinxTestHost::currentResult().kind = Result::kInt;
}
void MPxCommand::setResult(const MDoubleArray& result)
{
    clearResult();
    for (unsigned int i = 0; i < result.length(); ++i) append(Result::kDouble, text(result[i]));
    SprinxTestHost::currentResult().isArray = true;
    SprinxTestHost::currentResult().kind = Result::kDouble;
}
void MPxCommand::setResult(const MStringArray& result)
{
    clearResult();
    for (unsigned int i = 0; i < result.length(); ++i) append(Result::kString, result[i].asChar());
    SprinxTestHost::currentResult().isArray = true;
    SprinxTestHost::currentResult().kind = Result::kString;
}
void MPxCommand::appendToResult(int result) { append(Result::kInt, std::to_string(result)); }
void MPxCommand::appendToResult(double result) { append(Result::kDouble, text(result)); }
void MPxCommand::appendToResult(const MString& result) { append(Result::kString, result.asChar()); }
// Appending an empty array leaves the current result as it was, kind and array flag included.
void MPxCommand::appendToResult(const MStringArray& result)
{
    for (unsigned int i = 0; i < result.length(); ++i) append(Result::kString, result[i].asChar());
}
bool MPxCommand::isCurrentResultArray() { return SprinxTestHost::currentResult().isArray; }
// Gives the element kind only; isCurrentResultArray() tells whether there is an array. A result
// that has not been set falls to the default, kNoArg.
MPxCommand::MResultType MPxCommand::currentResultType()
{
    switch (SprinxTestHost::currentResult().kind) {
    case Result::kInt: return kLong;
    case Result::kDouble: return kDouble;
    case Result::kString: return kString;
    default: return kNoArg;
    }
}
