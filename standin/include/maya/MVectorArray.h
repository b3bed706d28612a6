#ifndef MAYA_MVECTORARRAY_H
#define MAYA_MVECTORARRAY_H

#include <maya/MVector.h>

#include "../../detail/ValueArray.h"

#include <ostream>

namespace standin {
struct Access;
}

class MVectorArray
{
public:
    MVectorArray() = default;
    MVectorArray(const MVectorArray& other) = default;
    MVectorArray(unsigned int initialSize, const MVector& initialValue = MVector::zero) : a_(initialSize, initialValue)
    {}
    MVectorArray(const MVector src[], unsigned int count) : a_(src, count) {}
    ~MVectorArray() = default;
    MVectorArray& operator=(const MVectorArray& other) = default;

    const MVector& operator[](unsigned int index) const { return a_[index]; }
    MVector& operator[](unsigned int index) { return a_[index]; }
    MStatus set(const MVector& element, unsigned int index) { return a_.set(element, index); }
    MStatus setLength(unsigned int length) { return a_.setLength(length); }
    unsigned int length() const { return a_.length(); }
    MStatus remove(unsigned int index) { return a_.remove(index); }
    MStatus insert(const MVector& element, unsigned int index) { return a_.insert(element, index); }
    MStatus append(const MVector& element) { return a_.append(element); }
    MStatus copy(const MVectorArray& source) { return a_.copyFrom(source.a_); }
    MStatus clear() { return a_.clear(); }
    MStatus get(double array[][3]) const
    {
        for (unsigned int i = 0; i < a_.length(); ++i)
            for (unsigned int k = 0; k < 3; ++k) array[i][k] = static_cast<double>(a_[i][k]);
        return MS::kSuccess;
    }
    MStatus get(float array[][3]) const
    {
        for (unsigned int i = 0; i < a_.length(); ++i)
            for (unsigned int k = 0; k < 3; ++k) array[i][k] = static_cast<float>(a_[i][k]);
        return MS::kSuccess;
    }
    void setSizeIncrement(unsigned int newIncrement) { a_.setSizeIncrement(newIncrement); }
    unsigned int sizeIncrement() const { return a_.sizeIncrement(); }

    friend std::ostream& operator<<(std::ostream& os, const MVectorArray& array)
    {
        return standin::printArray(os, array.a_);
    }

private:
    friend struct standin::Access;
    MVectorArray(const std::shared_ptr<std::vector<MVector>>& storage, int shared) : a_(storage, shared) {}
    standin::ValueArray<MVector> a_;
};

#endif
