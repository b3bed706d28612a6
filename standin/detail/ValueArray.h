#ifndef STANDIN_VALUEARRAY_H
#define STANDIN_VALUEARRAY_H

// Shared body of the stand-in's value arrays (MIntArray, MDoubleArray, ...). Copies are deep;
// an array that a data object hands out (MFnArrayAttrsData::vectorArray and the like) shares
// that object's storage, so that filling it fills the data. Maya documents no bounds check:
// an index past the end ends the process here, so no caller can come to rely on catching it.

#include <maya/MStatus.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <vector>

namespace standin {

[[noreturn]] void indexPastEnd(unsigned int index, size_t length);

template <class T> class ValueArray
{
public:
    ValueArray() : p_(std::make_shared<std::vector<T>>()) {}
    ValueArray(unsigned int length, const T& initial = T()) : p_(std::make_shared<std::vector<T>>(length, initial)) {}
    ValueArray(const T* values, unsigned int count) : p_(std::make_shared<std::vector<T>>(values, values + count)) {}
    ValueArray(const ValueArray& o) : p_(std::make_shared<std::vector<T>>(*o.p_)) {}
    ValueArray& operator=(const ValueArray& o)
    {
        if (this != &o) *p_ = *o.p_;
        return *this;
    }
    ~ValueArray() = default;

    unsigned int length() const { return static_cast<unsigned int>(p_->size()); }
    MStatus setLength(unsigned int length)
    {
        p_->resize(length);
        return MS::kSuccess;
    }
    MStatus append(const T& element)
    {
        p_->push_back(element);
        return MS::kSuccess;
    }
    MStatus insert(const T& element, unsigned int index)
    {
        if (index > p_->size()) return MS::kFailure;
        p_->insert(p_->begin() + index, element);
        return MS::kSuccess;
    }
    MStatus remove(unsigned int index)
    {
        if (index >= p_->size()) return MS::kFailure;
        p_->erase(p_->begin() + index);
        return MS::kSuccess;
    }
    MStatus set(const T& element, unsigned int index)
    {
        if (index >= p_->size()) return MS::kFailure;
        (*p_)[index] = element;
        return MS::kSuccess;
    }
    MStatus copyFrom(const ValueArray& o)
    {
        if (this != &o) *p_ = *o.p_;
        return MS::kSuccess;
    }
    MStatus clear()
    {
        p_->clear();
        return MS::kSuccess;
    }
    MStatus get(T* out) const
    {
        for (size_t i = 0; i < p_->size(); ++i) out[i] = (*p_)[i];
        return MS::kSuccess;
    }
    void setSizeIncrement(unsigned int) {}
    unsigned int sizeIncrement() const { return 1; }

    T& operator[](unsigned int index)
    {
        if (index >= p_->size()) indexPastEnd(index, p_->size());
        return (*p_)[index];
    }
    const T& operator[](unsigned int index) const
    {
        if (index >= p_->size()) indexPastEnd(index, p_->size());
        return (*p_)[index];
    }

    const std::vector<T>& values() const { return *p_; }
    std::vector<T>& values() { return *p_; }

    // An array over shared storage (see above); the int only tells this constructor apart.
    ValueArray(const std::shared_ptr<std::vector<T>>& storage, int) : p_(storage) {}
    const std::shared_ptr<std::vector<T>>& storage() const { return p_; }

private:
    std::shared_ptr<std::vector<T>> p_;
};

template <class T> std::ostream& printArray(std::ostream& out, const ValueArray<T>& a)
{
    out << "[";
    for (unsigned int i = 0; i < a.length(); ++i) out << (i ? ", " : "") << a[i];
    return out << "]";
}

} // namespace standin

#endif
