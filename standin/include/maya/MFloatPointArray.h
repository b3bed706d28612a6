#ifndef MAYA_MFLOATPOINTARRAY_H
#define MAYA_MFLOATPOINTARRAY_H

#include <maya/MFloatPoint.h>

#include "../../detail/ValueArray.h"

#include <ostream>

namespace standin {
struct Access;
}

class MFloatPointArray
{
public:
    MFloatPointArray() = default;
    MFloatPointArray(const MFloatPointArray& other) = default;
    MFloatPointArray(unsigned int initialSize, const MFloatPoint& initialValue = MFloatPoint())
        : a_(initialSize, initialValue)
    {}
    MFloatPointArray(const MFloatPoint src[], unsigned int count) : a_(src, count) {}
    ~MFloatPointArray() = default;
    MFloatPointArray& operator=(const MFloatPointArray& other) = default;

    const MFloatPoint& operator[](unsigned int index) const { return a_[index]; }
    MFloatPoint& operator[](unsigned int index) { return a_[index]; }
    MStatus set(const MFloatPoint& element, unsigned int index) { return a_.set(element, index); }
    MStatus setLength(unsigned int length) { return a_.setLength(length); }
    unsigned int length() const { return a_.length(); }
    MStatus remove(unsigned int index) { return a_.remove(index); }
    MStatus insert(const MFloatPoint& element, unsigned int index) { return a_.insert(element, index); }
    MStatus append(const MFloatPoint& element) { return a_.append(element); }
    MStatus copy(const MFloatPointArray& source) { return a_.copyFrom(source.a_); }
    MStatus clear() { return a_.clear(); }
    MStatus get(float array[][4]) const
    {
        for (unsigned int i = 0; i < a_.length(); ++i)
            for (unsigned int k = 0; k < 4; ++k) array[i][k] = static_cast<float>(a_[i][k]);
        return MS::kSuccess;
    }
    void setSizeIncrement(unsigned int newIncrement) { a_.setSizeIncrement(newIncrement); }
    unsigned int sizeIncrement() const { return a_.sizeIncrement(); }

private:
    friend struct standin::Access;
    MFloatPointArray(const std::shared_ptr<std::vector<MFloatPoint>>& storage, int shared) : a_(storage, shared) {}
    standin::ValueArray<MFloatPoint> a_;
};

#endif
