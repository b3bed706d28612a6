// Point-cloud text, one point a line, after a first line holding the point count (never used):
//
//   3
//   1 2 3
//   4 5 6
//   7 8 9
//
// The column count of the first point line chooses the layout: x y z, then optionally a
// remission, a quality (pts only) and r g b. Lines with another number of values are passed
// over. The file's y and z change places and the new z is negated; colours are divided by 255.
// This source also holds the line reader that the xyz format shares.
#include "ByteIO.h"
#include "FormatStreams.h"
#include "Messages.h"
#include "PointLines.h"
#include "Readers.h"
#include "TextIO.h"

#include <cfloat>
#include <climits>
#include <cstring>
#include <iostream>

namespace Sprinx {

namespace {

// A line holds at most 1023 characters; a longer one fails the read rather than ending it early.
const size_t maxLine = 1023;
const int maxColumns = 8;

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Tokens separated by spaces and tabs.
int columnCount(std::string_view line)
{
    int count = 0;
    for (size_t i = 0; i < line.size();) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) break;
        ++count;
        while (i < line.size() && !isBlank(line[i])) ++i;
    }
    return count;
}

// The number a stream's float extraction takes from the front of the word: the characters
// after it are ignored, a word that does not begin with one gives 0, and a number past the
// float's range the largest float of its sign. Parsed as the classic locale has it.
float leadingFloat(std::string_view word)
{
    float plain;
    if (parsePlainDecimal(word, plain)) return plain; // the whole word is the number

    size_t i = 0;
    const size_t n = word.size();
    if (i < n && (word[i] == '+' || word[i] == '-')) ++i;
    bool mantissa = false;
    for (; i < n && isDigit(word[i]); ++i) mantissa = true;
    if (i < n && word[i] == '.')
        for (++i; i < n && isDigit(word[i]); ++i) mantissa = true;
    if (!mantissa) return 0;
    if (i < n && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        if (i < n && (word[i] == '+' || word[i] == '-')) ++i;
        bool exponent = false;
        for (; i < n && isDigit(word[i]); ++i) exponent = true;
        if (!exponent) return 0; // a stream takes the 'e' and then cannot convert the text
    }
    float value;
    if (parseFloat(word.substr(0, i), value)) return value;
    return word[0] == '-' ? -FLT_MAX : FLT_MAX;
}

// Truncated toward zero; values past the integer's range stay at its ends.
int32_t truncated(float value)
{
    const double wide = value;
    if (wide != wide) return 0;
    if (wide >= 2147483647.0) return INT32_MAX;
    if (wide <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(wide);
}

} // namespace

ParticlesDataMutable* readPointLines(std::istream& first, const char* filename, const bool headersOnly,
                                     const PointLinesLayout& layout, const Reopen& reopen)
{
    const std::streampos start = reopen ? std::streampos(0) : first.tellg();
    OwnedParticles<> particles = makeContainer(headersOnly);
    const ParticleAttribute id = particles->addAttribute("id", INT, 1);

    // A file whose layout is not one of these gives null without a message, as it always has.
    int columns = 0;
    {
        TextReader head(first, filename, maxLine);
        std::string_view line;
        if ((!layout.countLine || head.line(line)) && head.line(line)) columns = columnCount(line);
        if (!head.ok()) return nullptr; // the reader has said why
    }
    const bool accepted =
        columns == 3 || columns == 4 || columns == 6 || columns == 7 || (columns == 8 && layout.acceptsQuality);
    if (!accepted) return nullptr;
    const ParticleAttribute position = particles->addAttribute("position", VECTOR, 3);
    ParticleAttribute intensity, quality, color;
    if (columns == 4 || columns >= 7) intensity = particles->addAttribute(layout.intensityName, FLOAT, 1);
    if (columns == 8) quality = particles->addAttribute("quality", INT, 1);
    if (columns >= 6) color = particles->addAttribute("pointColor", VECTOR, 3);

    if (headersOnly) return particles.release();

    // The points are read from the start again: through a new stream for a file (a decompressing
    // one cannot be repositioned), else through the same one repositioned.
    std::unique_ptr<std::istream> again;
    std::istream* second = secondPass(first, start, reopen, again);
    if (!second) return nullptr; // reported
    TextReader in(*second, filename, maxLine);
    std::string_view line;
    if (layout.countLine && !in.line(line)) return nullptr;
    while (in.line(line)) {
        float values[maxColumns] = {};
        int words = 0;
        for (size_t i = 0; i < line.size();) {
            while (i < line.size() && isSpace(line[i])) ++i;
            if (i == line.size()) break;
            const size_t start = i;
            while (i < line.size() && !isSpace(line[i])) ++i;
            if (words < maxColumns) values[words] = leadingFloat(line.substr(start, i - start));
            ++words;
        }
        if (words != columns) continue;
        const ParticleIndex index = particles->addParticle();
        // A particle that could not be added: the container has said why.
        if (static_cast<ParticleIndex>(particles->numParticles()) != index + 1) return nullptr;
        *particles->mutableValuesOf<int32_t>(id, index) = static_cast<int32_t>(index);
        float* xyz = particles->mutableValuesOf<float>(position, index);
        xyz[0] = values[0];
        xyz[1] = values[2];
        xyz[2] = -values[1];
        if (intensity.type != NONE) *particles->mutableValuesOf<float>(intensity, index) = values[3];
        if (quality.type != NONE) *particles->mutableValuesOf<int32_t>(quality, index) = truncated(values[4]);
        if (color.type != NONE) {
            float* rgb = particles->mutableValuesOf<float>(color, index);
            for (int c = 0; c < 3; ++c) rgb[c] = values[columns - 3 + c] / 255.0f;
        }
    }
    if (!in.finish()) return nullptr; // an overlong line or damaged compressed data, reported
    return particles.release();
}

ParticlesDataMutable* readPointLines(const char* filename, const bool headersOnly, const PointLinesLayout& layout)
{
    std::unique_ptr<std::istream> input = openInput(filename);
    const Reopen reopen = [filename]() {
        std::unique_ptr<std::istream> opened = openInput(filename);
        if (*opened) return opened;
        messageStream() << cannotOpen << filename << std::endl;
        return std::unique_ptr<std::istream>();
    };
    if (!*input) {
        messageStream() << cannotOpen << filename << std::endl;
        return nullptr;
    }
    return readPointLines(*input, filename, headersOnly, layout, reopen);
}

const PointLinesLayout ptsLayout = {true, "remission", true};

ParticlesDataMutable* rereadPTS(std::istream& first, const char* filename, const bool headersOnly, const Reopen& reopen)
{
    return readPointLines(first, filename, headersOnly, ptsLayout, reopen);
}

ParticlesDataMutable* readPTSStream(std::istream& in, const char* filename, const bool headersOnly)
{
    return rereadPTS(in, filename, headersOnly, Reopen());
}

ParticlesDataMutable* readPTS(const char* filename, const bool headersOnly)
{
    return readPointLines(filename, headersOnly, ptsLayout);
}

} // namespace Sprinx
