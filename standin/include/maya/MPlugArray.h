#ifndef MAYA_MPLUGARRAY_H
#define MAYA_MPLUGARRAY_H

#include <maya/MPlug.h>

#include "../../detail/ValueArray.h"

#include <ostream>

namespace standin {
struct Access;
}

class MPlugArray
{
public:
    MPlugArray() = default;
    MPlugArray(const MPlugArray& other) = default;
    MPlugArray(unsigned int initialSize, const MPlug& initialValue) : a_(initialSize, initialValue) {}
    MPlugArray(const MPlug src[], unsigned int count) : a_(src, count) {}
    ~MPlugArray() = default;
    MPlugArray& operator=(const MPlugArray& other) = default;

    const MPlug& operator[](unsigned int index) const { return a_[index]; }
    MPlug& operator[](unsigned int index) { return a_[index]; }
    MStatus set(const MPlug& element, unsigned int index) { return a_.set(element, index); }
    MStatus setLength(unsigned int length) { return a_.setLength(length); }
    unsigned int length() const { return a_.length(); }
    MStatus remove(unsigned int index) { return a_.remove(index); }
    MStatus insert(const MPlug& element, unsigned int index) { return a_.insert(element, index); }
    MStatus append(const MPlug& element) { return a_.append(element); }
    MStatus copy(const MPlugArray& source) { return a_.copyFrom(source.a_); }
    MStatus clear() { return a_.clear(); }
    MStatus get(MPlug array[]) const { return a_.get(array); }
    void setSizeIncrement(unsigned int newIncrement) { a_.setSizeIncrement(newIncrement); }
    unsigned int sizeIncrement() const { return a_.sizeIncrement(); }

private:
    friend struct standin::Access;
    MPlugArray(const std::shared_ptr<std::vector<MPlug>>& storage, int shared) : a_(storage, shared) {}
    standin::ValueArray<MPlug> a_;
};

#endif
