/*
 * Holds text as UTF-8 bytes in one std::string and builds searching, splitting, replacing and
 * number conversion on top of it, along with a bounds-checked array of such strings and readable
 * text for status codes. The plain index and substring calls count bytes; the W forms count
 * characters by first mapping the bytes through charStarts, so the two kinds of index agree only
 * while the text before them is ASCII. Reading numbers comes in two strengths: the as-conversions
 * take a leading number and clamp integers, while the is-tests demand that the whole trimmed text
 * be a number. Splitting feeds the array type, whose subscripts end the process on a bad index
 * while its insert and remove report failure instead.
 */
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include "../detail/ValueArray.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <limits>

namespace {

// Byte offset of each character start, plus the end; malformed bytes count as one character.
std::vector<size_t> charStarts(const std::string& s)
{
    std::vector<size_t> starts;
    size_t i = 0;
    while (i < s.size()) {
        starts.push_back(i);
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 110xxxxx starts two bytes, 1110xxxx three, 11110xxx
        // four. A stray continuation byte or 0xf8 and above falls through to 1. For 0xC3 0xA9,
        // 0xC3 >> 5 is 6, so n is 2.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
        for (size_t k = 1; k < n; ++k) {
            // A sequence cut off by the end of the string or broken by a non-continuation byte
            // shrinks to its lead byte alone, so scanning resumes at the very next byte and i
            // still advances.
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) {
                n = 1;
                break;
            }
        }
        i += n;
    }
    // The closing entry lets callers take character c as starts[c] up to starts[c + 1], even for
    // the last one. The result therefore has one entry more than there are characters, and {0} for
    // an empty string.
    starts.push_back(s.size());
    return starts;
}

// Gives -1 when the byte lies inside a character or at the end of the string, since only true
// character starts are compared.
int charIndexOfByte(const std::string& s, size_t byte)
{
    std::vector<size_t> starts = charStarts(s);
    for (size_t c = 0; c + 1 < starts.size(); ++c)
        if (starts[c] == byte) return static_cast<int>(c);
    return -1;
}

// Each branch puts the high bits in the lead byte and six bits in each following byte. For 0x20AC
// the three-byte branch gives 0xE2, 0x82, 0xAC.
void appendUtf8(std::string& out, unsigned long cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// Without a format or precision, to_chars writes the shortest text that reads back as the same
// double, whatever the locale: 0.1 gives "0.1" and 1.0 gives "1". That form fits well within 64
// characters. No terminator is written, so the string is built from r.ptr.
std::string numberText(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string trimmed(const std::string& s)
{
    // The casts below matter because isspace is undefined for negative char values, which UTF-8
    // bytes can be. All-blank text leaves b equal to e and gives an empty string.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Whole (trimmed) text as an integer; false when anything but the number is there.
bool parseWholeInt(const std::string& s, long long& out)
{
    std::string t = trimmed(s);
    const char* b = t.c_str();
    const char* e = b + t.size();
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over here.
    if (b != e && *b == '+') ++b;
    if (b == e) return false;
    auto r = std::from_chars(b, e, out);
    // Requiring r.ptr to reach the end rejects "12abc" and "3.0". In those cases out may already
    // hold the leading number, so it means something only when the result is true.
    return r.ec == std::errc() && r.ptr == e;
}

bool parseWholeDouble(const std::string& s, double& out)
{
    std::string t = trimmed(s);
    const char* b = t.c_str();
    const char* e = b + t.size();
    if (b != e && *b == '+') ++b;
    if (b == e) return false;
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// Leading number as the C conversions take it: what follows it is ignored, no number gives 0.
long long leadingInt(const std::string& s)
{
    size_t b = 0;
    while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    if (b < s.size() && s[b] == '+') ++b;
    long long v = 0;
    auto r = std::from_chars(s.data() + b, s.data() + s.size(), v);
    // On overflow from_chars leaves v untouched, so the sign character picks which limit to
    // return. The caller's clampTo then narrows that to its own type.
    if (r.ec == std::errc::result_out_of_range)
        return (b < s.size() && s[b] == '-') ? std::numeric_limits<long long>::min()
                                             : std::numeric_limits<long long>::max();
    return r.ec == std::errc() ? v : 0;
}

double leadingDouble(const std::string& s)
{
    size_t b = 0;
    while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    if (b < s.size() && s[b] == '+') ++b;
    double v = 0;
    auto r = std::from_chars(s.data() + b, s.data() + s.size(), v);
    return r.ec == std::errc() ? v : 0.0;
}

// T's limits must themselves fit in long long, because they are converted to it for the
// comparison. With T as short, 70000 gives 32767.
template <class T> T clampTo(long long v)
{
    if (v < static_cast<long long>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v > static_cast<long long>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

} // namespace

MString::MString(const char* text) : s_(text ? text : "") {}
MString::MString(const char* text, int byteLength)
{
    // The length is in bytes and text needs no terminator. A null pointer or a length of zero or
    // less leaves the string empty.
    if (text && byteLength > 0) s_.assign(text, static_cast<size_t>(byteLength));
}
MString::MString(const wchar_t* text)
{
    if (!text) return;
    for (; *text; ++text) appendUtf8(s_, static_cast<unsigned long>(*text));
}

MString& MString::operator=(const char* text)
{
    set(text);
    return *this;
}
MString& MString::operator=(double value)
{
    set(value);
    return *this;
}

MString& MString::operator+=(const MString& other)
{
    s_ += other.s_;
    return *this;
}
MString& MString::operator+=(const char* text)
{
    if (text) s_ += text;
    return *this;
}
MString& MString::operator+=(int value)
{
    s_ += std::to_string(value);
    return *this;
}
MString& MString::operator+=(unsigned int value)
{
    s_ += std::to_string(value);
    return *this;
}
MString& MString::operator+=(float value)
{
    s_ += numberText(static_cast<double>(value));
    return *this;
}
MString& MString::operator+=(double value)
{
    s_ += numberText(value);
    return *this;
}

MString MString::operator+(const MString& other) const
{
    MString r(*this);
    r += other;
    return r;
}
MString MString::operator+(const char* text) const
{
    MString r(*this);
    r += text;
    return r;
}
MString MString::operator+(double value) const
{
    MString r(*this);
    r += value;
    return r;
}
// Going through MString(text) makes a null left operand count as empty.
MString operator+(const char* text, const MString& str) { return MString(text) + str; }

// A null pointer compares equal to an empty string, matching how construction and set treat null.
bool MString::operator==(const char* text) const { return s_ == (text ? text : ""); }

MStatus MString::set(const char* text)
{
    s_ = text ? text : "";
    return MS::kSuccess;
}
MStatus MString::set(const char* text, int charLength)
{
    // Clearing first means null text or a non-positive length ends as an empty string rather than
    // keeping the old contents. The length is used as a byte count.
    s_.clear();
    if (text && charLength > 0) s_.assign(text, static_cast<size_t>(charLength));
    return MS::kSuccess;
}
MStatus MString::set(double value)
{
    s_ = numberText(value);
    return MS::kSuccess;
}
MStatus MString::set(double value, int precision)
{
    if (precision < 0) precision = 0;
    if (precision > 40) precision = 40;
    // With precision capped at 40, the longest result is a sign, 309 integer digits, a point and
    // 40 decimals, 351 characters, so 400 bytes hold it with the terminator. Raising the cap means
    // resizing this buffer.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", precision, value);
    s_ = buf;
    return MS::kSuccess;
}

const char* MString::asChar(int& byteLength) const
{
    // The length is in bytes and excludes the terminator. The returned pointer refers to s_
    // itself, so it lasts only until the string is changed or destroyed.
    byteLength = static_cast<int>(s_.size());
    return s_.c_str();
}

const wchar_t* MString::asWChar() const
{
    // wide_ is a buffer kept in the object and rebuilt on every call, so a pointer from an earlier
    // call must not be used after calling this again.
    wide_.clear();
    std::vector<size_t> starts = charStarts(s_);
    for (size_t c = 0; c + 1 < starts.size(); ++c) {
        size_t b = starts[c], n = starts[c + 1] - b;
        unsigned long cp = static_cast<unsigned char>(s_[b]);
        if (n > 1) {
            // The mask strips the length marker from the lead byte: 0x1f for two bytes, 0x0f for
            // three, 0x07 for four. For 0xC3 0xA9, 3 shifted left by six and joined with 0x29
            // gives 0xE9.
            cp &= (0x7f >> n);
            for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s_[b + k]) & 0x3f);
        }
        wide_ += static_cast<wchar_t>(cp);
    }
    return wide_.c_str();
}

unsigned int MString::numChars() const { return static_cast<unsigned int>(charStarts(s_).size() - 1); }

// Both ends are byte positions and end is inclusive: "hello" with 1 and 3 gives "ell".
// Out-of-range ends are pulled in, and a range that is then reversed gives an empty string.
MString MString::substring(int start, int end) const
{
    if (s_.empty()) return MString();
    int last = static_cast<int>(s_.size()) - 1;
    if (start < 0) start = 0;
    if (end > last) end = last;
    if (start > end) return MString();
    return MString(s_.data() + start, end - start + 1);
}

MString MString::substringW(int start, int end) const
{
    std::vector<size_t> starts = charStarts(s_);
    // Subtracting 2 allows for the closing entry and for counting from zero, so empty text gives
    // -1.
    int last = static_cast<int>(starts.size()) - 2;
    if (last < 0) return MString();
    if (start < 0) start = 0;
    if (end > last) end = last;
    if (start > end) return MString();
    // end + 1 is a valid position even for the last character thanks to the closing entry. With
    // starts {0, 1, 3, 4}, asking for 1 to 1 takes bytes 1 and 2, a whole two-byte character.
    size_t b = starts[static_cast<size_t>(start)], e = starts[static_cast<size_t>(end) + 1];
    return MString(s_.data() + b, static_cast<int>(e - b));
}

int MString::index(char c) const
{
    size_t p = s_.find(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}
int MString::rindex(char c) const
{
    size_t p = s_.rfind(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}
int MString::indexW(char c) const
{
    size_t p = s_.find(c);
    // The search runs on bytes and the hit is then turned into a character position: an ASCII
    // letter after one two-byte character is at byte 2 but character 1.
    return p == std::string::npos ? -1 : charIndexOfByte(s_, p);
}
int MString::indexW(const MString& text) const
{
    size_t p = s_.find(text.s_);
    return p == std::string::npos ? -1 : charIndexOfByte(s_, p);
}
int MString::rindexW(char c) const
{
    size_t p = s_.rfind(c);
    return p == std::string::npos ? -1 : charIndexOfByte(s_, p);
}
int MString::rindexW(const MString& text) const
{
    size_t p = s_.rfind(text.s_);
    return p == std::string::npos ? -1 : charIndexOfByte(s_, p);
}

// Runs of delimiters give no empty elements, as in the host.
MStatus MString::split(char delimiter, MStringArray& result) const
{
    result.clear();
    size_t b = 0;
    // For "a,,b" the pieces end at 1, 2 and 4; the middle one has e equal to b and is skipped.
    // After the last piece b becomes size + 1, which ends the loop.
    while (b <= s_.size()) {
        size_t e = s_.find(delimiter, b);
        if (e == std::string::npos) e = s_.size();
        if (e > b) result.append(MString(s_.data() + b, static_cast<int>(e - b)));
        b = e + 1;
    }
    return MS::kSuccess;
}

MStatus MString::split(wchar_t delimiter, MStringArray& result) const
{
    std::string d;
    appendUtf8(d, static_cast<unsigned long>(delimiter));
    // A one-byte delimiter goes to the char overload; longer ones are searched for as a whole byte
    // sequence and skipped by their full length.
    if (d.size() == 1) return split(d[0], result);
    result.clear();
    size_t b = 0;
    while (b <= s_.size()) {
        size_t e = s_.find(d, b);
        if (e == std::string::npos) e = s_.size();
        if (e > b) result.append(MString(s_.data() + b, static_cast<int>(e - b)));
        b = e + d.size();
    }
    return MS::kSuccess;
}

MString& MString::toLowerCase()
{
    // Only ASCII letters change, so the bytes of multi-byte characters and the total length stay
    // as they were.
    for (char& c : s_)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return *this;
}
MString& MString::toUpperCase()
{
    for (char& c : s_)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return *this;
}

MStatus MString::substitute(const MString& from, const MString& to)
{
    // An empty pattern would match at every position without moving b forward, so the loop below
    // would never finish.
    if (from.s_.empty()) return MS::kInvalidParameter;
    // Building the result apart from s_ means inserted text is not searched again, so a
    // replacement may contain the pattern. Matches go left to right without overlap: replacing
    // "aa" by "b" in "aaa" gives "ba". It also keeps from and to intact if either is this same
    // string.
    std::string out;
    size_t b = 0, p;
    while ((p = s_.find(from.s_, b)) != std::string::npos) {
        out.append(s_, b, p - b);
        out += to.s_;
        b = p + from.s_.size();
    }
    out.append(s_, b, std::string::npos);
    s_ = out;
    return MS::kSuccess;
}
MStatus MString::substituteFirst(const MString& from, const MString& to)
{
    if (from.s_.empty()) return MS::kInvalidParameter;
    size_t p = s_.find(from.s_);
    if (p != std::string::npos) s_.replace(p, from.s_.size(), to.s_);
    return MS::kSuccess;
}

// Text without a leading number gives 0, and "12abc" gives 12, so a result of 0 doesn't show
// whether a number was there; isShort and its relatives answer that.
short MString::asShort() const { return clampTo<short>(leadingInt(s_)); }
int MString::asInt() const { return clampTo<int>(leadingInt(s_)); }
unsigned int MString::asUnsigned() const
{
    long long v = leadingInt(s_);
    // Negative numbers become 0 rather than wrapping to a large unsigned value.
    return v < 0 ? 0u : clampTo<unsigned int>(v);
}
float MString::asFloat() const { return static_cast<float>(leadingDouble(s_)); }
double MString::asDouble() const { return leadingDouble(s_); }

bool MString::isShort() const
{
    long long v;
    // The parse must come first, since v has no value until it succeeds. The same order holds in
    // isInt and isUnsigned.
    return parseWholeInt(s_, v) && v >= std::numeric_limits<short>::min() && v <= std::numeric_limits<short>::max();
}
bool MString::isInt() const
{
    long long v;
    return parseWholeInt(s_, v) && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}
bool MString::isUnsigned() const
{
    long long v;
    return parseWholeInt(s_, v) && v >= 0 && v <= std::numeric_limits<unsigned int>::max();
}
bool MString::isFloat() const
{
    double v;
    return parseWholeDouble(s_, v);
}
bool MString::isDouble() const
{
    double v;
    return parseWholeDouble(s_, v);
}

std::ostream& operator<<(std::ostream& out, const MString& str) { return out << str.asChar(); }

// ---- MStringArray

MStringArray::MStringArray(unsigned int length, const MString& initial) : v_(length, initial) {}
MStringArray::MStringArray(const MString strings[], unsigned int count) : v_(strings, strings + count) {}
MStringArray::MStringArray(const char* strings[], unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i) v_.emplace_back(strings[i]);
}

MStatus MStringArray::setLength(unsigned int length)
{
    v_.resize(length);
    return MS::kSuccess;
}
MStatus MStringArray::append(const MString& element)
{
    v_.push_back(element);
    return MS::kSuccess;
}
MStatus MStringArray::insert(const MString& element, unsigned int index)
{
    // An index equal to the length is allowed and appends; remove, by contrast, needs an existing
    // element.
    if (index > v_.size()) return MS::kFailure;
    v_.insert(v_.begin() + index, element);
    return MS::kSuccess;
}
MStatus MStringArray::remove(unsigned int index)
{
    if (index >= v_.size()) return MS::kFailure;
    v_.erase(v_.begin() + index);
    return MS::kSuccess;
}
MStatus MStringArray::set(const MString& element, unsigned int index)
{
    // Setting past the end grows the array, filling any gap with default-constructed strings:
    // index 4 on an array of two leaves five elements.
    if (index >= v_.size()) v_.resize(index + 1);
    v_[index] = element;
    return MS::kSuccess;
}
MStatus MStringArray::clear()
{
    v_.clear();
    return MS::kSuccess;
}
MStatus MStringArray::get(MString array[]) const
{
    // The caller must supply room for every element, as no size is passed to check against.
    for (size_t i = 0; i < v_.size(); ++i) array[i] = v_[i];
    return MS::kSuccess;
}
// The reference points into the vector's storage, so growing or shrinking the array can invalidate
// it. The const overload returns a copy instead.
MString& MStringArray::operator[](unsigned int index)
{
    if (index >= v_.size()) standin::indexPastEnd(index, v_.size());
    return v_[index];
}
MString MStringArray::operator[](unsigned int index) const
{
    if (index >= v_.size()) standin::indexPastEnd(index, v_.size());
    return v_[index];
}

namespace standin {
// Never returns, which is what lets the subscript operators go straight on to v_[index] after
// their check. It sits outside the unnamed namespace, so other translation units can link to it.
void indexPastEnd(unsigned int index, size_t length)
{
    std::fprintf(stderr, "Maya stand-in: array index %u past the end (length %zu)\n", index, length);
    std::abort();
}
} // namespace standin

std::ostream& operator<<(std::ostream& out, const MStringArray& array)
{
    out << "[";
    // The separator goes before each element but the first, so an empty array prints as [].
    for (unsigned int i = 0; i < array.length(); ++i) out << (i ? ", " : "") << array[i];
    return out << "]";
}

// ---- MStatus

MString MStatus::errorString() const
{
    switch (code_) {
    case MS::kSuccess: return "Success";
    case MS::kFailure: return "Failure";
    case MS::kInsufficientMemory: return "Insufficient Memory";
    case MS::kInvalidParameter: return "Invalid Parameter";
    case MS::kLicenseFailure: return "License Failure";
    case MS::kUnknownParameter: return "Unknown Parameter";
    case MS::kNotImplemented: return "Not Implemented";
    case MS::kNotFound: return "Not Found";
    case MS::kEndOfFile: return "End of File";
    }
    // Reached only for a code that none of the cases match.
    return "Unknown Status";
}

void MStatus::perror(const char* text) const { std::cerr << (text ? text : "") << ": " << errorString() << std::endl; }
void MStatus::perror(const MString& text) const { perror(text.asChar()); }

std::ostream& operator<<(std::ostream& out, MStatus& status) { return out << status.errorString(); }
