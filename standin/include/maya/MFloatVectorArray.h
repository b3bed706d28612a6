#ifndef MAYA_MFLOATVECTORARRAY_H
#define MAYA_MFLOATVECTORARRAY_H

#include <maya/MFloatVector.h>

#include "../../detail/ValueArray.h"

#include <ostream>

namespace standin {
struct Access;
}

class MFloatVectorArray
{
public:
    MFloatVectorArray() = default;
    MFloatVectorArray(const MFloatVectorArray& other) = default;
    MFloatVectorArray(unsigned int initialSize, const MFloatVector& initialValue = MFloatVector())
        : a_(initialSize, initialValue)
    {}
    MFloatVectorArray(const MFloatVector src[], unsigned int count) : a_(src, count) {}
    ~MFloatVectorArray() = default;
    MFloatVectorArray& operator=(const MFloatVectorArray& other) = default;

    const MFloatVector& operator[](unsigned int index) const { return a_[index]; }
    MFloatVector& operator[](unsigned int index) { return a_[index]; }
    MStatus set(const MFloatVector& element, unsigned int index) { return a_.set(element, index); }
    MStatus setLength(unsigned int length) { return a_.setLength(length); }
    unsigned int length() const { return a_.length(); }
    MStatus remove(unsigned int index) { return a_.remove(index); }
    MStatus insert(const MFloatVector& element, unsigned int index) { return a_.insert(element, index); }
    MStatus append(const MFloatVector& element) { return a_.append(element); }
    MStatus copy(const MFloatVectorArray& source) { return a_.copyFrom(source.a_); }
    MStatus clear() { return a_.clear(); }
    MStatus get(float array[][3]) const
    {
        for (unsigned int i = 0; i < a_.length(); ++i)
            for (unsigned int k = 0; k < 3; ++k) array[i][k] = static_cast<float>(a_[i][k]);
        return MS::kSuccess;
    }
    void setSizeIncrement(unsigned int newIncrement) { a_.setSizeIncrement(newIncrement); }
    unsigned int sizeIncrement() const { return a_.sizeIncrement(); }

private:
    friend struct standin::Access;
    MFloatVectorArray(const std::shared_ptr<std::vector<MFloatVector>>& storage, int shared) : a_(storage, shared) {}
    standin::ValueArray<MFloatVector> a_;
};

#endif
