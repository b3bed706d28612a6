#ifndef MAYA_STANDINARRAY_H
#define MAYA_STANDINARRAY_H

// Shared body of the stand-in's value arrays (MIntArray, MDoubleArray, ...).

#include <maya/MStatus.h>

#include <ostream>
#include <vector>

namespace standin {

template <class T>
class ValueArray {
public:
  ValueArray() = default;
  ValueArray(unsigned int length, const T& initial = T()) : v_(length, initial) {}
  ValueArray(const T* values, unsigned int count) : v_(values, values + count) {}

  unsigned int length() const { return static_cast<unsigned int>(v_.size()); }
  MStatus setLength(unsigned int length) {
    v_.resize(length);
    return MS::kSuccess;
  }
  MStatus append(const T& element) {
    v_.push_back(element);
    return MS::kSuccess;
  }
  MStatus insert(const T& element, unsigned int index) {
    if (index > v_.size()) return MS::kFailure;
    v_.insert(v_.begin() + index, element);
    return MS::kSuccess;
  }
  MStatus remove(unsigned int index) {
    if (index >= v_.size()) return MS::kFailure;
    v_.erase(v_.begin() + index);
    return MS::kSuccess;
  }
  MStatus set(const T& element, unsigned int index) {
    if (index >= v_.size()) return MS::kFailure;
    v_[index] = element;
    return MS::kSuccess;
  }
  MStatus clear() {
    v_.clear();
    return MS::kSuccess;
  }
  MStatus get(T* out) const {
    for (size_t i = 0; i < v_.size(); ++i) out[i] = v_[i];
    return MS::kSuccess;
  }
  void setSizeIncrement(unsigned int) {}
  unsigned int sizeIncrement() const { return 1; }

  // Checked here so that a test sees an index past the end as an exception.
  T& operator[](unsigned int index) { return v_.at(index); }
  const T& operator[](unsigned int index) const { return v_.at(index); }

  const std::vector<T>& values() const { return v_; }
  std::vector<T>& values() { return v_; }

protected:
  std::vector<T> v_;
};

template <class T>
std::ostream& printArray(std::ostream& out, const ValueArray<T>& a) {
  out << "[";
  for (unsigned int i = 0; i < a.length(); ++i) out << (i ? ", " : "") << a[i];
  return out << "]";
}

}  // namespace standin

#endif
