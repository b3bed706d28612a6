/*
 * Checks attribute and node names character by character and builds a MEL statement only from
 * names that pass. The statement is returned, not run, so the caller has to test for an empty
 * string first.
 */
#include "sprinxMel.h"

#include <maya/MGlobal.h>

namespace sprinx4Maya {

namespace {

// The ranges are spelled out in ASCII, so the locale has no say and the bytes of an accented
// letter are refused.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One identifier: text[begin, end).
bool isIdentifier(const char* text, unsigned int begin, unsigned int end)
{
    // An empty range fails here, which is how isMayaNodeName() refuses "a:" and "a::b".
    if (begin >= end || !isLetter(text[begin])) return false;
    for (unsigned int i = begin + 1; i < end; ++i)
        if (!isLetter(text[i]) && !isDigit(text[i])) return false;
    return true;
}

} // namespace

bool isMayaAttributeName(const MString& name) { return isIdentifier(name.asChar(), 0, name.length()); }

bool isMayaNodeName(const MString& name)
{
    const char* text = name.asChar();
    const unsigned int length = name.length();
    unsigned int i = 0;
    if (i < length && text[i] == '|') ++i;
    if (i >= length) return false;
    // i is below length at the start of each level. For "|a:b|c" the levels are "a:b" and "c";
    // "a|" fails after its last separator.
    while (true) {
        // One path level: an optional root-namespace ':' and then identifiers joined by ':'.
        if (text[i] == ':') ++i;
        while (true) {
            unsigned int end = i;
            while (end < length && text[end] != ':' && text[end] != '|') ++end;
            if (!isIdentifier(text, i, end)) return false;
            i = end;
            if (i == length) return true;
            if (text[i] == '|') break;
            ++i; // past ':'
        }
        ++i; // past '|'
        if (i >= length) return false;
    }
}

MString addPPAttrCommand(const MString& attribute, PPAttrKind kind, const MString& object)
{
    if (!isMayaAttributeName(attribute)) {
        MGlobal::displayError(MString("sprinx4Maya-> not a valid attribute name, nothing run: ") + attribute);
        return MString();
    }
    if (!isMayaNodeName(object)) {
        MGlobal::displayError(MString("sprinx4Maya-> not a valid particle object name, nothing run: ") + object);
        return MString();
    }
    // The kind is a two-way choice: whatever is not kVectorArrayPP becomes doubleArray.
    return MString("spxEmAddPPAttr ") + attribute + (kind == kVectorArrayPP ? " vectorArray " : " doubleArray ") +
           object + ";";
}

} // namespace sprinx4Maya
