#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MArgParser.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <maya/MSyntax.h>

#include <SprinxTestHost.h>

#include <cstring>
#include <string>

namespace {

bool toBool(const MString& s, bool& out)
{
    MString t = s;
    t.toLowerCase();
    if (t == "true" || t == "on" || t == "yes" || t == "1") {
        out = true;
        return true;
    }
    if (t == "false" || t == "off" || t == "no" || t == "0") {
        out = false;
        return true;
    }
    return false;
}

// Integers from integer text, or from decimal text truncated toward zero.
bool toInt(const MString& s, int& out)
{
    if (s.isInt()) {
        out = s.asInt();
        return true;
    }
    if (s.isDouble()) {
        double d = s.asDouble();
        if (d > -2147483649.0 && d < 2147483648.0) {
            out = static_cast<int>(d);
            return true;
        }
    }
    return false;
}

bool toDouble(const MString& s, double& out)
{
    if (!s.isDouble()) return false;
    out = s.asDouble();
    return true;
}

template <class T> T setStatus(MStatus* status, bool ok, T value)
{
    if (status) *status = ok ? MS::kSuccess : MS::kInvalidParameter;
    return value;
}

bool isFlagWord(const MString& w)
{
    const char* s = w.asChar();
    return s[0] == '-' && ((s[1] >= 'a' && s[1] <= 'z') || (s[1] >= 'A' && s[1] <= 'Z'));
}

bool fitsType(MSyntax::MArgType type, const MString& v)
{
    bool b;
    switch (type) {
    case MSyntax::kBoolean: return toBool(v, b);
    case MSyntax::kLong: return v.isInt();
    case MSyntax::kUnsigned: return v.isUnsigned();
    case MSyntax::kDouble:
    case MSyntax::kDistance:
    case MSyntax::kAngle:
    case MSyntax::kTime: return v.isDouble();
    default: return true;
    }
}

// Flag names are given with their '-'; a lookup without it finds them too.
std::string withDash(const char* name)
{
    if (!name) return std::string();
    return name[0] == '-' ? std::string(name) : std::string("-") + name;
}

} // namespace

// ---- MArgList

const unsigned int MArgList::kInvalidArgIndex = 0xffffffffu;

unsigned int MArgList::length(MStatus* status) const
{
    if (status) *status = MS::kSuccess;
    return static_cast<unsigned int>(words_.size());
}

bool MArgList::asBool(unsigned int index, MStatus* status) const
{
    bool v = false;
    bool ok = index < words_.size() && toBool(words_[index], v);
    return setStatus(status, ok, ok && v);
}
int MArgList::asInt(unsigned int index, MStatus* status) const
{
    int v = 0;
    bool ok = index < words_.size() && toInt(words_[index], v);
    return setStatus(status, ok, ok ? v : 0);
}
double MArgList::asDouble(unsigned int index, MStatus* status) const
{
    double v = 0;
    bool ok = index < words_.size() && toDouble(words_[index], v);
    return setStatus(status, ok, ok ? v : 0.0);
}
MString MArgList::asString(unsigned int index, MStatus* status) const
{
    bool ok = index < words_.size();
    return setStatus(status, ok, ok ? words_[index] : MString());
}
MDistance MArgList::asDistance(unsigned int index, MStatus* status) const
{
    double v = 0;
    bool ok = index < words_.size() && toDouble(words_[index], v);
    return setStatus(status, ok, MDistance(ok ? MDistance::uiToInternal(v) : 0.0, MDistance::internalUnit()));
}
MTime MArgList::asTime(unsigned int index, MStatus* status) const
{
    double v = 0;
    bool ok = index < words_.size() && toDouble(words_[index], v);
    return setStatus(status, ok, MTime(ok ? v : 0.0, MTime::uiUnit()));
}
MVector MArgList::asVector(unsigned int& index, unsigned int numElements, MStatus* status) const
{
    MVector r;
    if (numElements > 3 || index + numElements > words_.size()) return setStatus(status, false, r);
    for (unsigned int k = 0; k < numElements; ++k)
        if (!toDouble(words_[index + k], r[k])) return setStatus(status, false, MVector());
    index += numElements;
    return setStatus(status, true, r);
}
MPoint MArgList::asPoint(unsigned int& index, unsigned int numElements, MStatus* status) const
{
    MPoint r;
    if (numElements > 4 || index + numElements > words_.size()) return setStatus(status, false, r);
    for (unsigned int k = 0; k < numElements; ++k)
        if (!toDouble(words_[index + k], r[k])) return setStatus(status, false, MPoint());
    index += numElements;
    return setStatus(status, true, r);
}
MStringArray MArgList::asStringArray(unsigned int& index, MStatus* status) const
{
    MStringArray r;
    if (index >= words_.size()) return setStatus(status, false, r);
    while (index < words_.size() && !isFlagWord(words_[index])) r.append(words_[index++]);
    return setStatus(status, true, r);
}

unsigned int MArgList::flagIndex(const char* shortFlag, const char* longFlag) const
{
    std::string s = withDash(shortFlag), l = withDash(longFlag);
    for (size_t i = 0; i < words_.size(); ++i) {
        const char* w = words_[i].asChar();
        if ((!s.empty() && s == w) || (!l.empty() && l == w)) return static_cast<unsigned int>(i);
    }
    return kInvalidArgIndex;
}

MStatus MArgList::addArg(const MString& arg)
{
    words_.push_back(arg);
    return MS::kSuccess;
}
MStatus MArgList::addArg(bool arg) { return addArg(MString(arg ? "true" : "false")); }
MStatus MArgList::addArg(int arg)
{
    MString s;
    s = arg;
    return addArg(s);
}
MStatus MArgList::addArg(double arg)
{
    MString s;
    s = arg;
    return addArg(s);
}
MStatus MArgList::addArg(const MDistance& arg) { return addArg(MDistance::internalToUI(arg.asCentimeters())); }
MStatus MArgList::addArg(const MTime& arg) { return addArg(arg.as(MTime::uiUnit())); }
MStatus MArgList::addArg(const MVector& arg)
{
    addArg(arg.x);
    addArg(arg.y);
    return addArg(arg.z);
}
MStatus MArgList::addArg(const MPoint& arg)
{
    addArg(arg.x);
    addArg(arg.y);
    addArg(arg.z);
    return addArg(arg.w);
}

// ---- MSyntax

MStatus MSyntax::addFlag(const char* shortName, const char* longName, MArgType a1, MArgType a2, MArgType a3,
                         MArgType a4, MArgType a5, MArgType a6)
{
    Flag f;
    f.shortName = withDash(shortName);
    f.longName = withDash(longName);
    if (f.shortName.size() < 2 || f.longName.size() < 2) return MS::kInvalidParameter;
    for (const Flag& g : flags_)
        if (g.shortName == f.shortName || g.longName == f.longName || g.shortName == f.longName ||
            g.longName == f.shortName)
            return MS::kFailure;
    for (MArgType t : {a1, a2, a3, a4, a5, a6}) {
        if (t == kNoArg) break;
        if (t <= kNoArg || t >= kLastArgType) return MS::kInvalidParameter;
        f.args.push_back(t);
    }
    flags_.push_back(f);
    return MS::kSuccess;
}

const MSyntax::Flag* MSyntax::findFlag(const char* name) const
{
    std::string n = withDash(name);
    for (const Flag& f : flags_)
        if (f.shortName == n || f.longName == n) return &f;
    return nullptr;
}

MStatus MSyntax::makeFlagMultiUse(const char* flagName)
{
    Flag* f = const_cast<Flag*>(findFlag(flagName));
    if (!f) return MS::kInvalidParameter;
    f->multiUse = true;
    return MS::kSuccess;
}

MStatus MSyntax::makeFlagQueryWithFullArgs(const char* flagName, bool)
{
    return findFlag(flagName) ? MS::kSuccess : MS::kInvalidParameter;
}

MStatus MSyntax::addArg(MArgType argType)
{
    if (argType <= kNoArg || argType >= kLastArgType) return MS::kInvalidParameter;
    args_.push_back(argType);
    return MS::kSuccess;
}

void MSyntax::useSelectionAsDefault(bool useSelection) { selectionDefault_ = useSelection; }

MStatus MSyntax::setObjectType(MObjectFormat format, unsigned int minimumObjects)
{
    return setObjectType(format, minimumObjects, 0xffffffffu);
}
MStatus MSyntax::setObjectType(MObjectFormat format, unsigned int minimumObjects, unsigned int maximumObjects)
{
    if (format <= kInvalidObjectFormat || format >= kLastObjectFormat || minimumObjects > maximumObjects)
        return MS::kInvalidParameter;
    objectFormat_ = format;
    minObjects_ = minimumObjects;
    maxObjects_ = maximumObjects;
    return MS::kSuccess;
}
void MSyntax::setMinObjects(unsigned int minimumObjects) { minObjects_ = minimumObjects; }
void MSyntax::setMaxObjects(unsigned int maximumObjects) { maxObjects_ = maximumObjects; }

// ---- MArgParser

MArgParser::MArgParser(const MSyntax& syntax, const MArgList& args, MStatus* status) : syntax_(syntax)
{
    auto fail = [&](const std::string& text) {
        MGlobal::displayError(text.c_str());
        if (status) *status = MS::kInvalidParameter;
    };
    if (status) *status = MS::kSuccess;
    const unsigned int n = args.length();
    std::vector<MString> positional;
    unsigned int i = 0;
    while (i < n) {
        MString w = args.asString(i);
        if (!positional.empty() || !isFlagWord(w)) {
            positional.push_back(w);
            ++i;
            continue;
        }
        if (syntax_.queryEnabled() && (w == "-q" || w == "-query")) {
            query_ = true;
            ++i;
            continue;
        }
        if (syntax_.editEnabled() && (w == "-e" || w == "-edit")) {
            edit_ = true;
            ++i;
            continue;
        }
        int f = lookup(w.asChar());
        if (f < 0) {
            fail(std::string("Invalid flag: ") + w.asChar());
            return;
        }
        const MSyntax::Flag& flag = syntax_.flags()[static_cast<size_t>(f)];
        if (!flag.multiUse && numberOfFlagUses(w.asChar()) > 0) {
            fail(std::string("Flag ") + w.asChar() + " can be used only once");
            return;
        }
        Use use{static_cast<size_t>(f), i, {}};
        // In query mode flags are asked about, not given values.
        const size_t wanted = query_ ? 0 : flag.args.size();
        if (i + 1 + wanted > n) {
            fail(std::string("Flag ") + w.asChar() + " needs " + std::to_string(wanted) + " argument(s)");
            return;
        }
        for (size_t k = 0; k < wanted; ++k) {
            MString v = args.asString(i + 1 + static_cast<unsigned int>(k));
            if (!fitsType(flag.args[k], v)) {
                fail(std::string("Invalid argument for flag ") + w.asChar() + ": " + v.asChar());
                return;
            }
            use.values.push_back(v);
        }
        uses_.push_back(use);
        i += 1 + static_cast<unsigned int>(wanted);
    }

    size_t p = 0;
    for (; p < positional.size() && p < syntax_.commandArgs().size(); ++p) {
        if (!fitsType(syntax_.commandArgs()[p], positional[p])) {
            fail(std::string("Invalid argument: ") + positional[p].asChar());
            return;
        }
        commandArgs_.push_back(positional[p]);
    }
    if (p < positional.size() && syntax_.objectFormat() == MSyntax::kNone) {
        fail(std::string("Too many arguments: ") + positional[p].asChar());
        return;
    }
    for (; p < positional.size(); ++p) {
        if (syntax_.objectFormat() == MSyntax::kSelectionList && !SprinxTestHost::findNode(positional[p].asChar())) {
            fail(std::string("No object matches name: ") + positional[p].asChar());
            return;
        }
        objects_.push_back(positional[p]);
    }
    if (objects_.empty() && syntax_.selectionAsDefault()) {
        for (const MObject& o : SprinxTestHost::selection()) {
            MFnDependencyNode fn(o);
            objects_.push_back(fn.name());
        }
    }
    if (syntax_.objectFormat() != MSyntax::kNone) {
        if (objects_.size() < syntax_.minObjects()) {
            fail("Not enough objects or values.");
            return;
        }
        if (objects_.size() > syntax_.maxObjects()) {
            fail("Too many objects or values.");
            return;
        }
    }
}

int MArgParser::lookup(const char* flag) const
{
    const MSyntax::Flag* f = syntax_.findFlag(flag);
    return f ? static_cast<int>(f - syntax_.flags().data()) : -1;
}

const MArgParser::Use* MArgParser::firstUse(const char* flag) const
{
    int f = lookup(flag);
    if (f < 0) return nullptr;
    for (const Use& u : uses_)
        if (u.flag == static_cast<size_t>(f)) return &u;
    return nullptr;
}

bool MArgParser::isFlagSet(const char* flag, MStatus* status) const
{
    if (status) *status = lookup(flag) < 0 ? MS::kInvalidParameter : MS::kSuccess;
    return firstUse(flag) != nullptr;
}

unsigned int MArgParser::numberOfFlagUses(const char* flag) const
{
    int f = lookup(flag);
    unsigned int count = 0;
    for (const Use& u : uses_)
        if (f >= 0 && u.flag == static_cast<size_t>(f)) ++count;
    return count;
}

#define STANDIN_FLAG_VALUE(T, CONVERT)                                                                                 \
    MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, T& result) const                         \
    {                                                                                                                  \
        const Use* u = firstUse(flag);                                                                                 \
        if (!u || index >= u->values.size()) return MS::kFailure;                                                      \
        const MString& v = u->values[index];                                                                           \
        CONVERT                                                                                                        \
    }

STANDIN_FLAG_VALUE(bool, return toBool(v, result) ? MS::kSuccess : MS::kInvalidParameter;)
STANDIN_FLAG_VALUE(int, return toInt(v, result) ? MS::kSuccess : MS::kInvalidParameter;)
STANDIN_FLAG_VALUE(unsigned int, if (!v.isUnsigned()) return MS::kInvalidParameter; result = v.asUnsigned();
                   return MS::kSuccess;)
STANDIN_FLAG_VALUE(double, return toDouble(v, result) ? MS::kSuccess : MS::kInvalidParameter;)
STANDIN_FLAG_VALUE(MString, result = v; return MS::kSuccess;)
STANDIN_FLAG_VALUE(MDistance, double d; if (!toDouble(v, d)) return MS::kInvalidParameter;
                   result = MDistance(MDistance::uiToInternal(d), MDistance::internalUnit()); return MS::kSuccess;)
STANDIN_FLAG_VALUE(MTime, double d; if (!toDouble(v, d)) return MS::kInvalidParameter;
                   result = MTime(d, MTime::uiUnit()); return MS::kSuccess;)
#undef STANDIN_FLAG_VALUE

bool MArgParser::flagArgumentBool(const char* flag, unsigned int index, MStatus* status) const
{
    bool r = false;
    MStatus s = getFlagArgument(flag, index, r);
    if (status) *status = s;
    return r;
}
int MArgParser::flagArgumentInt(const char* flag, unsigned int index, MStatus* status) const
{
    int r = 0;
    MStatus s = getFlagArgument(flag, index, r);
    if (status) *status = s;
    return r;
}
double MArgParser::flagArgumentDouble(const char* flag, unsigned int index, MStatus* status) const
{
    double r = 0;
    MStatus s = getFlagArgument(flag, index, r);
    if (status) *status = s;
    return r;
}
MString MArgParser::flagArgumentString(const char* flag, unsigned int index, MStatus* status) const
{
    MString r;
    MStatus s = getFlagArgument(flag, index, r);
    if (status) *status = s;
    return r;
}

MStatus MArgParser::getFlagArgumentList(const char* flag, unsigned int useIndex, MArgList& args) const
{
    int f = lookup(flag);
    if (f < 0) return MS::kInvalidParameter;
    unsigned int seen = 0;
    for (const Use& u : uses_) {
        if (u.flag != static_cast<size_t>(f)) continue;
        if (seen++ == useIndex) {
            args = MArgList();
            for (const MString& v : u.values) args.addArg(v);
            return MS::kSuccess;
        }
    }
    return MS::kFailure;
}

MStatus MArgParser::getFlagArgumentPosition(const char* flag, unsigned int useIndex, unsigned int& position) const
{
    int f = lookup(flag);
    if (f < 0) return MS::kInvalidParameter;
    unsigned int seen = 0;
    for (const Use& u : uses_) {
        if (u.flag != static_cast<size_t>(f)) continue;
        if (seen++ == useIndex) {
            position = u.position;
            return MS::kSuccess;
        }
    }
    return MS::kFailure;
}

MStatus MArgParser::getCommandArgument(unsigned int index, bool& result) const
{
    if (index >= commandArgs_.size()) return MS::kFailure;
    return toBool(commandArgs_[index], result) ? MS::kSuccess : MS::kInvalidParameter;
}
MStatus MArgParser::getCommandArgument(unsigned int index, int& result) const
{
    if (index >= commandArgs_.size()) return MS::kFailure;
    return toInt(commandArgs_[index], result) ? MS::kSuccess : MS::kInvalidParameter;
}
MStatus MArgParser::getCommandArgument(unsigned int index, double& result) const
{
    if (index >= commandArgs_.size()) return MS::kFailure;
    return toDouble(commandArgs_[index], result) ? MS::kSuccess : MS::kInvalidParameter;
}
MStatus MArgParser::getCommandArgument(unsigned int index, MString& result) const
{
    if (index >= commandArgs_.size()) return MS::kFailure;
    result = commandArgs_[index];
    return MS::kSuccess;
}
MStatus MArgParser::getCommandArgument(unsigned int index, MDistance& result) const
{
    double d;
    MStatus s = getCommandArgument(index, d);
    if (s) result = MDistance(MDistance::uiToInternal(d), MDistance::internalUnit());
    return s;
}
MStatus MArgParser::getCommandArgument(unsigned int index, MTime& result) const
{
    double d;
    MStatus s = getCommandArgument(index, d);
    if (s) result = MTime(d, MTime::uiUnit());
    return s;
}
bool MArgParser::commandArgumentBool(unsigned int index, MStatus* status) const
{
    bool r = false;
    MStatus s = getCommandArgument(index, r);
    if (status) *status = s;
    return r;
}
int MArgParser::commandArgumentInt(unsigned int index, MStatus* status) const
{
    int r = 0;
    MStatus s = getCommandArgument(index, r);
    if (status) *status = s;
    return r;
}
double MArgParser::commandArgumentDouble(unsigned int index, MStatus* status) const
{
    double r = 0;
    MStatus s = getCommandArgument(index, r);
    if (status) *status = s;
    return r;
}
MString MArgParser::commandArgumentString(unsigned int index, MStatus* status) const
{
    MString r;
    MStatus s = getCommandArgument(index, r);
    if (status) *status = s;
    return r;
}

MStatus MArgParser::getObjects(MStringArray& result) const
{
    result.clear();
    for (const MString& o : objects_) result.append(o);
    return MS::kSuccess;
}

MStatus MArgDatabase::getObjects(MSelectionList& result) const
{
    result.clear();
    MStringArray names;
    MArgParser::getObjects(names);
    MStatus status;
    for (unsigned int i = 0; i < names.length(); ++i)
        if (!result.add(names[i])) status = MS::kInvalidParameter;
    return status;
}
