#ifndef MAYA_MARGDATABASE_H
#define MAYA_MARGDATABASE_H

#include <maya/MArgParser.h>
#include <maya/MSelectionList.h>

class MArgDatabase : public MArgParser
{
public:
    MArgDatabase() = default;
    MArgDatabase(const MSyntax& syntax, const MArgList& args, MStatus* status = nullptr)
        : MArgParser(syntax, args, status)
    {}
    MStatus getObjects(MStringArray& result) const { return MArgParser::getObjects(result); }
    MStatus getObjects(MSelectionList& result) const;
};

#endif
