#ifndef MAYA_MINTARRAY_H
#define MAYA_MINTARRAY_H

#include <maya/MStatus.h>

#include "../../detail/ValueArray.h"

#include <ostream>

namespace standin {
struct Access;
}

class MIntArray
{
public:
    MIntArray() = default;
    MIntArray(const MIntArray& other) = default;
    MIntArray(unsigned int initialSize, int initialValue = 0) : a_(initialSize, initialValue) {}
    MIntArray(const int src[], unsigned int count) : a_(src, count) {}
    ~MIntArray() = default;
    MIntArray& operator=(const MIntArray& other) = default;

    int operator[](unsigned int index) const { return a_[index]; }
    int& operator[](unsigned int index) { return a_[index]; }
    MStatus set(int element, unsigned int index) { return a_.set(element, index); }
    MStatus setLength(unsigned int length) { return a_.setLength(length); }
    unsigned int length() const { return a_.length(); }
    MStatus remove(unsigned int index) { return a_.remove(index); }
    MStatus insert(int element, unsigned int index) { return a_.insert(element, index); }
    MStatus append(int element) { return a_.append(element); }
    MStatus copy(const MIntArray& source) { return a_.copyFrom(source.a_); }
    MStatus clear() { return a_.clear(); }
    MStatus get(int array[]) const { return a_.get(array); }
    void setSizeIncrement(unsigned int newIncrement) { a_.setSizeIncrement(newIncrement); }
    unsigned int sizeIncrement() const { return a_.sizeIncrement(); }

    friend std::ostream& operator<<(std::ostream& os, const MIntArray& array)
    {
        return standin::printArray(os, array.a_);
    }

private:
    friend struct standin::Access;
    MIntArray(const std::shared_ptr<std::vector<int>>& storage, int shared) : a_(storage, shared) {}
    standin::ValueArray<int> a_;
};

#endif
