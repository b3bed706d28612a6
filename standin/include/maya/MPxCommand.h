#ifndef MAYA_MPXCOMMAND_H
#define MAYA_MPXCOMMAND_H

#include <maya/MArgList.h>
#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>
#include <maya/MTypes.h>

namespace standin {
struct Access;
}

class MPxCommand
{
public:
    enum MResultType
    {
        kLong,
        kDouble,
        kString,
        kNoArg
    };

    MPxCommand() = default;
    virtual ~MPxCommand() = default;

    virtual MStatus doIt(const MArgList& args);
    virtual MStatus undoIt() { return MS::kFailure; }
    virtual MStatus redoIt() { return MS::kFailure; }
    virtual bool isUndoable() const { return false; }
    virtual bool hasSyntax() const { return true; }

    MSyntax syntax() const;
    bool isHistoryOn() const;
    MString commandString() const { return commandString_; }
    MStatus setCommandString(const MString& text)
    {
        commandString_ = text;
        return MS::kSuccess;
    }
    MStatus setHistoryOn(bool state)
    {
        historyOn_ = state;
        return MS::kSuccess;
    }

    static void displayInfo(const MString& theInfo);
    static void displayWarning(const MString& theWarning, bool showLineNumber = false);
    static void displayError(const MString& theError, bool showLineNumber = false);

    static void clearResult();
    static void setResult(bool result);
    static void setResult(int result);
    static void setResult(unsigned int result);
    static void setResult(double result);
    static void setResult(const MString& result);
    static void setResult(const char* result) { setResult(MString(result)); }
    static void setResult(const MIntArray& result);
    static void setResult(const MDoubleArray& result);
    static void setResult(const MStringArray& result);
    static void appendToResult(int result);
    static void appendToResult(double result);
    static void appendToResult(const MString& result);
    static void appendToResult(const char* result) { appendToResult(MString(result)); }
    static void appendToResult(const MStringArray& result);
    static bool isCurrentResultArray();
    static MResultType currentResultType();

private:
    friend struct standin::Access;
    MSyntax syntax_;
    bool hasSyntax_ = false;
    bool historyOn_ = false;
    MString commandString_;
};

#endif
