#ifndef MAYA_MDOUBLEARRAY_H
#define MAYA_MDOUBLEARRAY_H

#include <maya/MStatus.h>

#include "../../detail/ValueArray.h"

#include <ostream>

namespace standin {
struct Access;
}

class MDoubleArray
{
public:
    MDoubleArray() = default;
    MDoubleArray(const MDoubleArray& other) = default;
    MDoubleArray(unsigned int initialSize, double initialValue = 0) : a_(initialSize, initialValue) {}
    MDoubleArray(const double src[], unsigned int count) : a_(src, count) {}
    MDoubleArray(const float src[], unsigned int count)
    {
        for (unsigned int i = 0; i < count; ++i) a_.append(src[i]);
    }
    ~MDoubleArray() = default;
    MDoubleArray& operator=(const MDoubleArray& other) = default;

    double operator[](unsigned int index) const { return a_[index]; }
    double& operator[](unsigned int index) { return a_[index]; }
    MStatus set(double element, unsigned int index) { return a_.set(element, index); }
    MStatus setLength(unsigned int length) { return a_.setLength(length); }
    unsigned int length() const { return a_.length(); }
    MStatus remove(unsigned int index) { return a_.remove(index); }
    MStatus insert(double element, unsigned int index) { return a_.insert(element, index); }
    MStatus append(double element) { return a_.append(element); }
    MStatus copy(const MDoubleArray& source) { return a_.copyFrom(source.a_); }
    MStatus clear() { return a_.clear(); }
    MStatus get(double array[]) const { return a_.get(array); }
    void setSizeIncrement(unsigned int newIncrement) { a_.setSizeIncrement(newIncrement); }
    unsigned int sizeIncrement() const { return a_.sizeIncrement(); }

    friend std::ostream& operator<<(std::ostream& os, const MDoubleArray& array)
    {
        return standin::printArray(os, array.a_);
    }

private:
    friend struct standin::Access;
    MDoubleArray(const std::shared_ptr<std::vector<double>>& storage, int shared) : a_(storage, shared) {}
    standin::ValueArray<double> a_;
};

#endif
