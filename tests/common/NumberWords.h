// Number words of every form the text readers meet, for files whose values are checked against
// the parsers word by word: the writers' own forms, which the readers take where they lie, and
// others (exponents, a '+', many digits) that go the readers' general way.
#ifndef SPRINX_NUMBERWORDS_H
#define SPRINX_NUMBERWORDS_H

#include "TextIO.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace numberwords {

// Words at the edges of the readers' fast paths: plain decimals and integers of every length up
// to the limits, and words that only look like numbers.
inline const std::vector<std::string>& edgeWords()
{
    static const std::vector<std::string> words = {"1.5",
                                                   "-0.25",
                                                   "7",
                                                   "-0",
                                                   "0",
                                                   "5.",
                                                   "-.5",
                                                   ".",
                                                   "-",
                                                   "+2",
                                                   "1e3",
                                                   "1.5x",
                                                   "16777216",
                                                   "16777217",
                                                   "0.1",
                                                   "123456.7",
                                                   "-12345678",
                                                   "12345678.",
                                                   ".1234567",
                                                   "-1234.5678",
                                                   "99999999",
                                                   "0.0000000001",
                                                   "0.00000000001",
                                                   "1.2.3",
                                                   "1-2",
                                                   "--1",
                                                   "-1.",
                                                   "000000000000000000007",
                                                   "2147483647",
                                                   "-999999999",
                                                   "1000000000",
                                                   "999999999999999999",
                                                   "9999999999999999999",
                                                   "-9223372036854775808",
                                                   "12abc",
                                                   "-x"};
    return words;
}

inline std::string floatWord(std::mt19937& random)
{
    static const char* const others[] = {"1.5e-3",    "2E+2",        "+7.25",         "-.5",
                                         "5.",        "0.000000123", "000012.5",      "16777217",
                                         "123456789", "-0",          "0.00000000001", "1e-50"};
    char word[Sprinx::maxNumberChars];
    const unsigned form = random() % 10;
    if (form == 9) return others[random() % (sizeof others / sizeof others[0])];
    const uint32_t bits = (random() & 0x807FFFFFu) | ((110 + random() % 40) << 23);
    float value;
    std::memcpy(&value, &bits, 4);
    return std::string(word, Sprinx::formatNumber(word, value, form == 8 ? 9 : 6));
}

inline std::string integerWord(std::mt19937& random)
{
    static const char* const others[] = {"+12", "-0", "000123", "2147483647", "-2147483648", "1234567890"};
    char word[Sprinx::maxNumberChars];
    if (random() % 10 == 9) return others[random() % (sizeof others / sizeof others[0])];
    return std::string(word, Sprinx::formatInteger(word, static_cast<int32_t>(random()) >> (random() % 32)));
}

// White space between two words: mostly one blank, at times a run or a line break.
inline std::string blank(std::mt19937& random)
{
    static const char* const blanks[] = {" ", " ", " ", " ", " ", "\t", "  ", "\r\n", "\n", "                    "};
    return blanks[random() % (sizeof blanks / sizeof blanks[0])];
}

} // namespace numberwords

#endif
