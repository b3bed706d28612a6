#ifndef MAYA_MARGLIST_H
#define MAYA_MARGLIST_H

#include <maya/MDistance.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MTime.h>
#include <maya/MVector.h>

#include <vector>

// The words of a command line, each kept as its text.
class MArgList
{
public:
    MArgList() = default;

    unsigned int length(MStatus* status = nullptr) const;
    bool asBool(unsigned int index, MStatus* status = nullptr) const;
    int asInt(unsigned int index, MStatus* status = nullptr) const;
    double asDouble(unsigned int index, MStatus* status = nullptr) const;
    MString asString(unsigned int index, MStatus* status = nullptr) const;
    MDistance asDistance(unsigned int index, MStatus* status = nullptr) const;
    MTime asTime(unsigned int index, MStatus* status = nullptr) const;
    // These take several words and move the index past them.
    MVector asVector(unsigned int& index, unsigned int numElements = 3, MStatus* status = nullptr) const;
    MPoint asPoint(unsigned int& index, unsigned int numElements = 3, MStatus* status = nullptr) const;
    MStringArray asStringArray(unsigned int& index, MStatus* status = nullptr) const;

    // Index of the flag's word, or kInvalidArgIndex.
    unsigned int flagIndex(const char* shortFlag, const char* longFlag = nullptr) const;

    MStatus addArg(const MString& arg);
    MStatus addArg(bool arg);
    MStatus addArg(int arg);
    MStatus addArg(double arg);
    MStatus addArg(const MDistance& arg);
    MStatus addArg(const MTime& arg);
    MStatus addArg(const MVector& arg);
    MStatus addArg(const MPoint& arg);

    // Maya does not state the value; the stand-in uses the largest unsigned number.
    static const unsigned int kInvalidArgIndex;

private:
    std::vector<MString> words_;
};

#endif
