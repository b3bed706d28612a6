#ifndef MAYA_MPOINTARRAY_H
#define MAYA_MPOINTARRAY_H

#include <maya/MPoint.h>

#include "../../detail/ValueArray.h"

#include <ostream>

namespace standin {
struct Access;
}

class MPointArray
{
public:
    MPointArray() = default;
    MPointArray(const MPointArray& other) = default;
    MPointArray(unsigned int initialSize, const MPoint& initialValue = MPoint::origin) : a_(initialSize, initialValue)
    {}
    MPointArray(const MPoint src[], unsigned int count) : a_(src, count) {}
    ~MPointArray() = default;
    MPointArray& operator=(const MPointArray& other) = default;

    const MPoint& operator[](unsigned int index) const { return a_[index]; }
    MPoint& operator[](unsigned int index) { return a_[index]; }
    MStatus set(const MPoint& element, unsigned int index) { return a_.set(element, index); }
    MStatus setLength(unsigned int length) { return a_.setLength(length); }
    unsigned int length() const { return a_.length(); }
    MStatus remove(unsigned int index) { return a_.remove(index); }
    MStatus insert(const MPoint& element, unsigned int index) { return a_.insert(element, index); }
    MStatus append(const MPoint& element) { return a_.append(element); }
    MStatus append(double x, double y, double z = 0, double w = 1) { return a_.append(MPoint(x, y, z, w)); }
    MStatus copy(const MPointArray& source) { return a_.copyFrom(source.a_); }
    MStatus clear() { return a_.clear(); }
    MStatus get(double array[][4]) const
    {
        for (unsigned int i = 0; i < a_.length(); ++i)
            for (unsigned int k = 0; k < 4; ++k) array[i][k] = static_cast<double>(a_[i][k]);
        return MS::kSuccess;
    }
    MStatus get(float array[][4]) const
    {
        for (unsigned int i = 0; i < a_.length(); ++i)
            for (unsigned int k = 0; k < 4; ++k) array[i][k] = static_cast<float>(a_[i][k]);
        return MS::kSuccess;
    }
    void setSizeIncrement(unsigned int newIncrement) { a_.setSizeIncrement(newIncrement); }
    unsigned int sizeIncrement() const { return a_.sizeIncrement(); }

    friend std::ostream& operator<<(std::ostream& os, const MPointArray& array)
    {
        return standin::printArray(os, array.a_);
    }

private:
    friend struct standin::Access;
    MPointArray(const std::shared_ptr<std::vector<MPoint>>& storage, int shared) : a_(storage, shared) {}
    standin::ValueArray<MPoint> a_;
};

#endif
