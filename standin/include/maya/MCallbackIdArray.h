#ifndef MAYA_MCALLBACKIDARRAY_H
#define MAYA_MCALLBACKIDARRAY_H

#include <maya/MMessage.h>

#include "../../detail/ValueArray.h"

#include <ostream>

namespace standin {
struct Access;
}

class MCallbackIdArray
{
public:
    MCallbackIdArray() = default;
    MCallbackIdArray(const MCallbackIdArray& other) = default;
    MCallbackIdArray(unsigned int initialSize, MCallbackId initialValue = 0) : a_(initialSize, initialValue) {}
    MCallbackIdArray(const MCallbackId src[], unsigned int count) : a_(src, count) {}
    ~MCallbackIdArray() = default;
    MCallbackIdArray& operator=(const MCallbackIdArray& other) = default;

    MCallbackId operator[](unsigned int index) const { return a_[index]; }
    MCallbackId& operator[](unsigned int index) { return a_[index]; }
    MStatus set(MCallbackId element, unsigned int index) { return a_.set(element, index); }
    MStatus setLength(unsigned int length) { return a_.setLength(length); }
    unsigned int length() const { return a_.length(); }
    MStatus remove(unsigned int index) { return a_.remove(index); }
    MStatus insert(MCallbackId element, unsigned int index) { return a_.insert(element, index); }
    MStatus append(MCallbackId element) { return a_.append(element); }
    MStatus copy(const MCallbackIdArray& source) { return a_.copyFrom(source.a_); }
    MStatus clear() { return a_.clear(); }
    MStatus get(MCallbackId array[]) const { return a_.get(array); }
    void setSizeIncrement(unsigned int newIncrement) { a_.setSizeIncrement(newIncrement); }
    unsigned int sizeIncrement() const { return a_.sizeIncrement(); }

private:
    friend struct standin::Access;
    MCallbackIdArray(const std::shared_ptr<std::vector<MCallbackId>>& storage, int shared) : a_(storage, shared) {}
    standin::ValueArray<MCallbackId> a_;
};

#endif
