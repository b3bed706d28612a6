#ifndef MAYA_MUINTARRAY_H
#define MAYA_MUINTARRAY_H

#include <maya/MStatus.h>

#include "../../detail/ValueArray.h"

#include <ostream>

namespace standin {
struct Access;
}

class MUintArray
{
public:
    MUintArray() = default;
    MUintArray(const MUintArray& other) = default;
    MUintArray(unsigned int initialSize, unsigned int initialValue = 0) : a_(initialSize, initialValue) {}
    MUintArray(const unsigned int src[], unsigned int count) : a_(src, count) {}
    ~MUintArray() = default;
    MUintArray& operator=(const MUintArray& other) = default;

    unsigned int operator[](unsigned int index) const { return a_[index]; }
    unsigned int& operator[](unsigned int index) { return a_[index]; }
    MStatus set(unsigned int element, unsigned int index) { return a_.set(element, index); }
    MStatus setLength(unsigned int length) { return a_.setLength(length); }
    unsigned int length() const { return a_.length(); }
    MStatus remove(unsigned int index) { return a_.remove(index); }
    MStatus insert(unsigned int element, unsigned int index) { return a_.insert(element, index); }
    MStatus append(unsigned int element) { return a_.append(element); }
    MStatus copy(const MUintArray& source) { return a_.copyFrom(source.a_); }
    MStatus clear() { return a_.clear(); }
    MStatus get(unsigned int array[]) const { return a_.get(array); }
    void setSizeIncrement(unsigned int newIncrement) { a_.setSizeIncrement(newIncrement); }
    unsigned int sizeIncrement() const { return a_.sizeIncrement(); }

    friend std::ostream& operator<<(std::ostream& os, const MUintArray& array)
    {
        return standin::printArray(os, array.a_);
    }

private:
    friend struct standin::Access;
    MUintArray(const std::shared_ptr<std::vector<unsigned int>>& storage, int shared) : a_(storage, shared) {}
    standin::ValueArray<unsigned int> a_;
};

#endif
