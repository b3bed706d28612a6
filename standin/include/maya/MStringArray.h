#ifndef MAYA_MSTRINGARRAY_H
#define MAYA_MSTRINGARRAY_H

#include <maya/MStatus.h>
#include <maya/MString.h>

#include <ostream>
#include <vector>

class MStringArray
{
public:
    MStringArray() = default;
    MStringArray(unsigned int length, const MString& initial);
    MStringArray(const MString strings[], unsigned int count);
    MStringArray(const char* strings[], unsigned int count);

    unsigned int length() const { return static_cast<unsigned int>(v_.size()); }
    MStatus setLength(unsigned int length);
    MStatus append(const MString& element);
    MStatus insert(const MString& element, unsigned int index);
    MStatus remove(unsigned int index);
    MStatus set(const MString& element, unsigned int index);
    MStatus clear();
    MStatus get(MString array[]) const;

    MString& operator[](unsigned int index);
    MString operator[](unsigned int index) const;

private:
    std::vector<MString> v_;
};

std::ostream& operator<<(std::ostream& out, const MStringArray& array);

#endif
