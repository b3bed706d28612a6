/*
 * Defines the base class for script commands. A subclass implements doIt, which reads its
 * arguments and reports back through the static result functions. Undo is opt-in, and the syntax
 * reaches the instance from the host before doIt runs.
 */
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

class MPxCommand {
public:
  enum MResultType { kLong, kDouble, kString, kNoArg };

  MPxCommand() = default;
  virtual ~MPxCommand() = default;

  virtual MStatus doIt(const MArgList& args) = 0;
  // Fails unless overridden, so a command that returns true from isUndoable has to supply both
  // undoIt and redoIt.
  virtual MStatus undoIt() { return MS::kFailure; }
  virtual MStatus redoIt() { return MS::kFailure; }
  virtual bool isUndoable() const { return false; }
  virtual bool hasSyntax() const { return true; }

  MSyntax syntax(MStatus* status = nullptr) const;
  bool isHistoryOn(MStatus* status = nullptr) const;
  MString commandString(MStatus* status = nullptr) const { if (status) *status = MS::kSuccess; return commandString_; }
  // Only stores the text for commandString to return; nothing is run.
  MStatus setCommandString(const MString& text) { commandString_ = text; return MS::kSuccess; }
  MStatus setHistoryOn(bool state) { historyOn_ = state; return MS::kSuccess; }

  static void displayInfo(const MString& text, bool addToHistory = false);
  static void displayWarning(const MString& text, bool addToHistory = false);
  static void displayError(const MString& text, bool addToHistory = false);

  // The result functions are static, so a result is not stored in the command instance and helper
  // code can set it without one.
  static void clearResult();
  static void setResult(bool result);
  static void setResult(int result);
  static void setResult(unsigned int result);
  static void setResult(double result);
  static void setResult(const MString& result);
  // Keeps a string literal from converting to bool and selecting setResult(bool).
  static void setResult(const char* result) { setResult(MString(result)); }
  static void setResult(const MIntArray& result);
  static void setResult(const MDoubleArray& result);
  static void setResult(const MStringArray& result);
  // The overloads add to the current result, whereas setResult replaces it.
  static void appendToResult(int result);
  static void appendToResult(double result);
  static void appendToResult(const MString& result);
  static void appendToResult(const char* result) { appendToResult(MString(result)); }
  static void appendToResult(const MStringArray& result);
  static bool isCurrentResultArray();
  static MResultType currentResultType();

  // Set by the host before doIt: the syntax the command was registered with.
  void standinSetSyntax(const MSyntax& syntax) { syntax_ = syntax; hasSyntax_ = true; }

private:
  MSyntax syntax_;
  // Tells a syntax that was handed over from the default-constructed syntax_, which alone would
  // not show the difference.
  bool hasSyntax_ = false;
  bool historyOn_ = false;
  MString commandString_;
};

#endif
