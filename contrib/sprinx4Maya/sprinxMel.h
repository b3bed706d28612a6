// Building MEL statements from Maya names. Every MEL command that carries a node or
// attribute name goes through here, so a name that could end the statement or open a
// string (";", quotes, blanks) never reaches the MEL interpreter.
#ifndef SPRINX_MEL_H
#define SPRINX_MEL_H

#include <maya/MString.h>

namespace sprinx4Maya {

// Letters, digits and underscores, not starting with a digit.
bool isMayaAttributeName(const MString& name);

// Attribute-style names joined by namespace (':') and path ('|') separators; a leading
// '|' (absolute path) and a leading ':' (root namespace) of a path level are allowed.
bool isMayaNodeName(const MString& name);

enum PPAttrKind
{
    kVectorArrayPP,
    kDoubleArrayPP
};

// "spxEmAddPPAttr <attribute> vectorArray|doubleArray <object>;", or an empty string after
// an error message when either name is not a valid Maya name.
MString addPPAttrCommand(const MString& attribute, PPAttrKind kind, const MString& object);

} // namespace sprinx4Maya

#endif
