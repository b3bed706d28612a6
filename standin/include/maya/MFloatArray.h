#ifndef MAYA_MFLOATARRAY_H
#define MAYA_MFLOATARRAY_H

#include <maya/MStatus.h>

#include "../../detail/ValueArray.h"

#include <ostream>

namespace standin {
struct Access;
}

class MFloatArray
{
public:
    MFloatArray() = default;
    MFloatArray(const MFloatArray& other) = default;
    MFloatArray(unsigned int initialSize, float initialValue = 0) : a_(initialSize, initialValue) {}
    MFloatArray(const float src[], unsigned int count) : a_(src, count) {}
    ~MFloatArray() = default;
    MFloatArray& operator=(const MFloatArray& other) = default;

    float operator[](unsigned int index) const { return a_[index]; }
    float& operator[](unsigned int index) { return a_[index]; }
    MStatus set(float element, unsigned int index) { return a_.set(element, index); }
    MStatus setLength(unsigned int length) { return a_.setLength(length); }
    unsigned int length() const { return a_.length(); }
    MStatus remove(unsigned int index) { return a_.remove(index); }
    MStatus insert(float element, unsigned int index) { return a_.insert(element, index); }
    MStatus append(float element) { return a_.append(element); }
    MStatus copy(const MFloatArray& source) { return a_.copyFrom(source.a_); }
    MStatus clear() { return a_.clear(); }
    MStatus get(float array[]) const { return a_.get(array); }
    void setSizeIncrement(unsigned int newIncrement) { a_.setSizeIncrement(newIncrement); }
    unsigned int sizeIncrement() const { return a_.sizeIncrement(); }

    friend std::ostream& operator<<(std::ostream& os, const MFloatArray& array)
    {
        return standin::printArray(os, array.a_);
    }

private:
    friend struct standin::Access;
    MFloatArray(const std::shared_ptr<std::vector<float>>& storage, int shared) : a_(storage, shared) {}
    standin::ValueArray<float> a_;
};

#endif
