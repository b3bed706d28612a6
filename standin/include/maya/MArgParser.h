#ifndef MAYA_MARGPARSER_H
#define MAYA_MARGPARSER_H

#include <maya/MArgList.h>
#include <maya/MDistance.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>
#include <maya/MTime.h>

#include <vector>

// Parses a command's words against its syntax: flags first (short or long names with '-'),
// each followed by its typed values, then the command arguments and objects.
class MArgParser
{
public:
    MArgParser() = default;
    MArgParser(const MSyntax& syntax, const MArgList& args, MStatus* status = nullptr);
    virtual ~MArgParser() = default;

    bool isFlagSet(const char* flag, MStatus* status = nullptr) const;
    bool isEdit(MStatus* ReturnStatus = NULL) const
    {
        if (ReturnStatus) *ReturnStatus = MStatus::kSuccess;
        return edit_;
    }
    bool isQuery(MStatus* ReturnStatus = NULL) const
    {
        if (ReturnStatus) *ReturnStatus = MStatus::kSuccess;
        return query_;
    }
    unsigned int numberOfFlagsUsed() const { return static_cast<unsigned int>(uses_.size()); }
    unsigned int numberOfFlagUses(const char* flag) const;

    // Values of the flag's first use; index picks the value within the use.
    MStatus getFlagArgument(const char* flag, unsigned int index, bool& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, int& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, unsigned int& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, double& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, MString& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, MDistance& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, MTime& result) const;
    bool flagArgumentBool(const char* flag, unsigned int index, MStatus* status = nullptr) const;
    int flagArgumentInt(const char* flag, unsigned int index, MStatus* status = nullptr) const;
    double flagArgumentDouble(const char* flag, unsigned int index, MStatus* status = nullptr) const;
    MString flagArgumentString(const char* flag, unsigned int index, MStatus* status = nullptr) const;
    // All values of one use of a multi-use flag.
    MStatus getFlagArgumentList(const char* flag, unsigned int useIndex, MArgList& args) const;
    MStatus getFlagArgumentPosition(const char* flag, unsigned int useIndex, unsigned int& position) const;

    MStatus getCommandArgument(unsigned int index, bool& result) const;
    MStatus getCommandArgument(unsigned int index, int& result) const;
    MStatus getCommandArgument(unsigned int index, double& result) const;
    MStatus getCommandArgument(unsigned int index, MString& result) const;
    MStatus getCommandArgument(unsigned int index, MDistance& result) const;
    MStatus getCommandArgument(unsigned int index, MTime& result) const;
    bool commandArgumentBool(unsigned int index, MStatus* status = nullptr) const;
    int commandArgumentInt(unsigned int index, MStatus* status = nullptr) const;
    double commandArgumentDouble(unsigned int index, MStatus* status = nullptr) const;
    MString commandArgumentString(unsigned int index, MStatus* status = nullptr) const;

    MStatus getObjects(MStringArray& result) const;

private:
    struct Use
    {
        size_t flag; // index into the syntax's flags
        unsigned int position;
        std::vector<MString> values;
    };
    const Use* firstUse(const char* flag) const;
    int lookup(const char* flag) const;

    MSyntax syntax_;
    std::vector<Use> uses_;
    std::vector<MString> commandArgs_;
    std::vector<MString> objects_;
    bool query_ = false;
    bool edit_ = false;
};

#endif
