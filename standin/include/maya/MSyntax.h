#ifndef MAYA_MSYNTAX_H
#define MAYA_MSYNTAX_H

#include <maya/MStatus.h>

#include <string>
#include <vector>

namespace standin {
struct Access;
}

class MSyntax
{
public:
    enum MArgType
    {
        kInvalidArgType,
        kNoArg,
        kBoolean,
        kLong,
        kDouble,
        kString,
        kUnsigned,
        kDistance,
        kAngle,
        kTime,
        kSelectionItem,
        kLastArgType
    };
    enum MObjectFormat
    {
        kInvalidObjectFormat,
        kNone,
        kStringObjects,
        kSelectionList,
        kLastObjectFormat
    };

    MSyntax() = default;

    MStatus addFlag(const char* shortName, const char* longName, MArgType argType1 = kNoArg, MArgType argType2 = kNoArg,
                    MArgType argType3 = kNoArg, MArgType argType4 = kNoArg, MArgType argType5 = kNoArg,
                    MArgType argType6 = kNoArg);
    MStatus makeFlagMultiUse(const char* flagName);
    MStatus makeFlagQueryWithFullArgs(const char* flagName, bool listArgs);
    MStatus addArg(MArgType argType);
    void useSelectionAsDefault(bool useSelectionList = false);
    MStatus setObjectType(MObjectFormat format, unsigned int minimumObjects = 0);
    MStatus setObjectType(MObjectFormat format, unsigned int minimumObjects, unsigned int maximumObjects);
    void setMinObjects(unsigned int minimumObjects);
    void setMaxObjects(unsigned int maximumObjects);
    void enableQuery(bool supportsQuery = true) { query_ = supportsQuery; }
    void enableEdit(bool supportsEdit = true) { edit_ = supportsEdit; }
    bool canQuery() const { return query_; }
    bool canEdit() const { return edit_; }
    unsigned int minObjects() const { return minObjects_; }
    unsigned int maxObjects() const { return maxObjects_; }

private:
    friend class MArgParser;
    friend struct standin::Access;
    // The definition as the parser reads it.
    struct Flag
    {
        std::string shortName, longName;
        std::vector<MArgType> args;
        bool multiUse = false;
    };
    const std::vector<Flag>& flags() const { return flags_; }
    const Flag* findFlag(const char* name) const;
    const std::vector<MArgType>& commandArgs() const { return args_; }
    MObjectFormat objectFormat() const { return objectFormat_; }
    bool selectionAsDefault() const { return selectionDefault_; }
    bool queryEnabled() const { return query_; }
    bool editEnabled() const { return edit_; }

    std::vector<Flag> flags_;
    std::vector<MArgType> args_;
    MObjectFormat objectFormat_ = kNone;
    unsigned int minObjects_ = 0;
    unsigned int maxObjects_ = 0xffffffffu;
    bool selectionDefault_ = false;
    bool query_ = false;
    bool edit_ = false;
};

#endif
