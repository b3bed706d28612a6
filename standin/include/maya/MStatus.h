/*
 * Carries the outcome of a call as a single code, with zero for success. A call returns an MStatus
 * or fills one through a pointer, and the caller tests it as a bool, compares it with a code or
 * wraps the call in a CHECK macro. On failure the macros report to the standard error stream, then
 * return the status, return a chosen value or carry on.
 */
#ifndef MAYA_MSTATUS_H
#define MAYA_MSTATUS_H

#include <iostream>
#include <ostream>

class MString;

namespace MS {
enum MStatusCode {
  kSuccess = 0,
  kFailure,
  kInsufficientMemory,
  kInvalidParameter,
  kLicenseFailure,
  kUnknownParameter,
  kNotImplemented,
  kNotFound,
  kEndOfFile
};
}  // namespace MS

class MStatus {
public:
  using MStatusCode = MS::MStatusCode;
  // These repeat the MS values at class scope, so MStatus::kSuccess and MS::kSuccess name the same
  // code.
  static constexpr MStatusCode kSuccess = MS::kSuccess;
  static constexpr MStatusCode kFailure = MS::kFailure;
  static constexpr MStatusCode kInsufficientMemory = MS::kInsufficientMemory;
  static constexpr MStatusCode kInvalidParameter = MS::kInvalidParameter;
  static constexpr MStatusCode kLicenseFailure = MS::kLicenseFailure;
  static constexpr MStatusCode kUnknownParameter = MS::kUnknownParameter;
  static constexpr MStatusCode kNotImplemented = MS::kNotImplemented;
  static constexpr MStatusCode kNotFound = MS::kNotFound;
  static constexpr MStatusCode kEndOfFile = MS::kEndOfFile;

  MStatus() = default;
  // Left implicit so that a function returning MStatus can simply return MS::kFailure.
  MStatus(MStatusCode code) : code_(code) {}

  bool error() const { return code_ != MS::kSuccess; }
  void clear() { code_ = MS::kSuccess; }
  MStatusCode statusCode() const { return code_; }
  MString errorString() const;
  void perror(const char* text) const;
  void perror(const MString& text) const;
  // True means success, although kSuccess is 0. The raw enum converts the other way round:
  // MS::kSuccess by itself is false in a condition, so wrap a code in an MStatus before testing
  // it.
  operator bool() const { return code_ == MS::kSuccess; }
  bool operator==(const MStatus& other) const { return code_ == other.code_; }
  // Taking the raw code gives an exact match, so neither a temporary MStatus nor the bool
  // conversion comes into play.
  bool operator==(MStatusCode code) const { return code_ == code; }
  bool operator!=(const MStatus& other) const { return code_ != other.code_; }
  bool operator!=(MStatusCode code) const { return code_ != code; }

private:
  MStatusCode code_ = MS::kSuccess;
};

std::ostream& operator<<(std::ostream& out, const MStatus& status);

// The host's checking macros: where and what went wrong, on the standard error stream.
#define STANDIN_REPORT_MSTATUS(_maya_status)                                                         \
  do {                                                                                               \
    std::cerr << "\nAPI error detected in " << __FILE__ << " at line " << __LINE__ << std::endl;     \
    (_maya_status).perror("");                                                                       \
  } while (0)

// The argument is stored in a local first, so a call passed in runs once however often its result
// is used. The do-while makes the macro one statement, which keeps it usable in an if-else without
// braces. The enclosing function must have a return type that accepts an MStatus.
#define CHECK_MSTATUS_AND_RETURN_IT(_status)                   \
  do {                                                         \
    MStatus _maya_status = (_status);                          \
    if (MStatus::kSuccess != _maya_status.statusCode()) {      \
      STANDIN_REPORT_MSTATUS(_maya_status);                    \
      return _maya_status;                                     \
    }                                                          \
  } while (0)

// For functions that return something other than a status; _retVal is evaluated only on failure.
#define CHECK_MSTATUS_AND_RETURN(_status, _retVal)             \
  do {                                                         \
    MStatus _maya_status = (_status);                          \
    if (MStatus::kSuccess != _maya_status.statusCode()) {      \
      STANDIN_REPORT_MSTATUS(_maya_status);                    \
      return (_retVal);                                        \
    }                                                          \
  } while (0)

#define CHECK_MSTATUS(_status)                                 \
  do {                                                         \
    MStatus _maya_status = (_status);                          \
    if (MStatus::kSuccess != _maya_status.statusCode()) {      \
      STANDIN_REPORT_MSTATUS(_maya_status);                    \
    }                                                          \
  } while (0)

#endif
