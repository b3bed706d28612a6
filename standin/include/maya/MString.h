#ifndef MAYA_MSTRING_H
#define MAYA_MSTRING_H

#include <maya/MStatus.h>

#include <ostream>
#include <string>

// Declared only, because MStringArray.h includes this header and holds MString by value; including
// it from here would be circular.
class MStringArray;

// Bytes are held as given (UTF-8); the W variants count characters, the others bytes.
class MString
{
public:
    MString() = default;
    MString(const char* text);
    MString(const char* text, int byteLength);
    MString(const wchar_t* text);
    MString(const MString& other) = default;
    ~MString() = default;

    MString& operator=(const MString& other) = default;
    MString& operator=(const char* text);
    MString& operator=(double value);

    MString& operator+=(const MString& other);
    MString& operator+=(const char* text);
    MString& operator+=(int value);
    MString& operator+=(unsigned int value);
    MString& operator+=(float value);
    MString& operator+=(double value);

    MString operator+(const MString& other) const;
    MString operator+(const char* text) const;
    MString operator+(double value) const;

    bool operator==(const MString& other) const { return s_ == other.s_; }
    bool operator==(const char* text) const;
    bool operator!=(const MString& other) const { return s_ != other.s_; }
    bool operator!=(const char* text) const { return !(*this == text); }

    MStatus set(const char* text);
    MStatus set(const char* text, int charLength);
    MStatus set(double value);
    MStatus set(double value, int precision);

    const char* asChar() const { return s_.c_str(); }
    const char* asChar(int& byteLength) const;
    const char* asUTF8() const { return s_.c_str(); }
    const wchar_t* asWChar() const;
    unsigned int length() const { return static_cast<unsigned int>(s_.size()); }
    unsigned int numChars() const;
    void clear() { s_.clear(); }

    // Inclusive byte range, clamped to the string; empty when start > end.
    MString substring(int start, int end) const;
    MString substringW(int start, int end) const;
    int index(char c) const;
    int rindex(char c) const;
    int indexW(char c) const;
    int indexW(const MString& text) const;
    int rindexW(char c) const;
    int rindexW(const MString& text) const;
    MStatus split(char delimiter, MStringArray& result) const;
    MStatus split(wchar_t delimiter, MStringArray& result) const;
    // In place.
    MString& toUpperCase();
    MString& toLowerCase();
    MStatus substitute(const MString& from, const MString& to);
    MStatus substituteFirst(const MString& from, const MString& to);

    short asShort() const;
    int asInt() const;
    unsigned int asUnsigned() const;
    float asFloat() const;
    double asDouble() const;
    bool isShort() const;
    bool isInt() const;
    bool isUnsigned() const;
    bool isFloat() const;
    bool isDouble() const;

private:
    std::string s_;
    mutable std::wstring wide_;
};

MString operator+(const char* text, const MString& str);
std::ostream& operator<<(std::ostream& out, const MString& str);

#endif
