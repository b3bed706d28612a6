#ifndef MAYA_MSTATUS_H
#define MAYA_MSTATUS_H

#include <ostream>

class MString;

class MStatus
{
public:
    enum MStatusCode
    {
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

    MStatus() : code_(kSuccess) {}
    MStatus(MStatusCode code) : code_(code) {}
    MStatus(const MStatus& other) : code_(other.code_) {}
    MStatus& operator=(const MStatus& other)
    {
        code_ = other.code_;
        return *this;
    }

    bool error() const { return code_ != kSuccess; }
    void clear() { code_ = kSuccess; }
    MStatusCode statusCode() const { return code_; }
    MString errorString() const;
    void perror(const char* text) const;
    void perror(const MString& text) const;
    operator bool() const { return code_ == kSuccess; }
    bool operator==(const MStatus& other) const { return code_ == other.code_; }
    bool operator==(MStatusCode code) const { return code_ == code; }
    bool operator!=(const MStatus& other) const { return code_ != other.code_; }
    bool operator!=(MStatusCode code) const { return code_ != code; }
    friend bool operator==(const MStatus::MStatusCode code, const MStatus& status) { return status == code; }
    friend bool operator!=(const MStatus::MStatusCode code, const MStatus& status) { return status != code; }
    friend std::ostream& operator<<(std::ostream& out, MStatus& status);

private:
    MStatusCode code_;
};

typedef MStatus MS;

#define CHECK_MSTATUS_AND_RETURN(_status, _retVal)                                                                     \
    {                                                                                                                  \
        MStatus _maya_status = (_status);                                                                              \
        if (MStatus::kSuccess != _maya_status) {                                                                       \
            cerr << "\nAPI error detected in " << __FILE__ << " at line " << __LINE__ << endl;                         \
            _maya_status.perror("");                                                                                   \
            return (_retVal);                                                                                          \
        }                                                                                                              \
    }

#define CHECK_MSTATUS_AND_RETURN_IT(_status) CHECK_MSTATUS_AND_RETURN((_status), (_status))

#define CHECK_MSTATUS(_status)                                                                                         \
    {                                                                                                                  \
        MStatus _maya_status = (_status);                                                                              \
        if (MStatus::kSuccess != _maya_status) {                                                                       \
            cerr << "\nAPI error detected in " << __FILE__ << " at line " << __LINE__ << endl;                         \
            _maya_status.perror("");                                                                                   \
        }                                                                                                              \
    }

#endif
