/*
 * Parsing happens in the MArgParser constructor and the queries are inherited; only constructors
 * are added here.
 */
#ifndef MAYA_MARGDATABASE_H
#define MAYA_MARGDATABASE_H

#include <maya/MArgParser.h>

class MArgDatabase : public MArgParser {
public:
  MArgDatabase() = default;
  MArgDatabase(const MSyntax& syntax, const MArgList& args, MStatus* status = nullptr)
      : MArgParser(syntax, args, status) {}
};

#endif
