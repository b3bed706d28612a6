/*
 * Reads PDA particle fixtures and checks attributes, values and messages, then checks the writer's
 * output byte for byte. Beneath that it compares the number formatting and parsing functions with
 * the C library, and TextReader and InPlaceNumbers with those parsers. A word goes through
 * parseFloat or parseInteger to get the expected value, and the faster routes must give the same
 * bits or leave the word alone. Long texts are built in memory so that words and lines cross the
 * reader's blocks. Random input comes from fixed seeds, so a failing case comes back on the next
 * run.
 */
#include "MayaFormatsTestUtil.h"
#include "NumberWords.h"
#include "TextIO.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <string>

using namespace Sprinx;
using namespace mayatest;
using testutil::fixture;

namespace {

TEST(PdaFormat, HeaderVariants)
{
    {
        Particles p = readQuietly(readPDA, fixture("pda/one-line.pda"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numParticles(), 2);
        expectAttribute(*p, 0, "position", VECTOR, 3);
        expectAttribute(*p, 1, "id", FLOAT, 1);
        // The last particle's last values are checked because a value lost or read twice anywhere
        // before them would shift both.
        EXPECT_EQ(componentFloat(*p, "position", 1, 2), 7.0f);
        EXPECT_EQ(componentFloat(*p, "id", 1, 0), 8.0f);
    }
    {
        Particles p = readQuietly(readPDA, fixture("pda/no-attributes.pda"));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->numParticles(), 3);
        EXPECT_EQ(p->numAttributes(), 0);
    }
    {
        Particles p = readQuietly(readPDA, fixture("pda/surplus-types.pda"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numAttributes(), 1);
        expectAttribute(*p, 0, "a", FLOAT, 1);
        EXPECT_EQ(componentFloat(*p, "a", 1, 0), 2.0f);
    }
    {
        // "NUMBER_OF_PARTICLES:" ends the typing: b and c get no attribute.
        Particles p = readQuietly(readPDA, fixture("pda/missing-types.pda"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numAttributes(), 1);
        expectAttribute(*p, 0, "a", VECTOR, 3);
        EXPECT_EQ(componentFloat(*p, "a", 0, 2), 3.0f);
    }
    {
        Particles p = readQuietly(readPDA, fixture("pda/type-words.pda"));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->numAttributes(), 3);
        // Indexing the literal gives one letter per turn, so the attributes must be named r, i and
        // x in that order, each a single float.
        for (int i = 0; i < 3; ++i) expectAttribute(*p, i, std::string(1, "rix"[i]), FLOAT, 1);
        EXPECT_EQ(componentFloat(*p, "x", 0, 0), -3.0f);
    }
    {
        // A count of zero is a valid file: the read succeeds and the attribute stays declared
        // although no particle holds a value for it.
        Particles p = readQuietly(readPDA, fixture("pda/zero-count.pda"));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->numParticles(), 0);
        EXPECT_EQ(p->numAttributes(), 1);
    }
    {
        // The refused second "a" has its value read and dropped; b reads from the right place.
        std::string err;
        Particles p = readCapturing(readPDA, fixture("pda/duplicate-name.pda"), false, err);
        ASSERT_TRUE(p);
        EXPECT_EQ(err, "Sprinx: addAttribute failed because attr 'a' already exists\n");
        ASSERT_EQ(p->numAttributes(), 2);
        EXPECT_EQ(componentFloat(*p, "a", 1, 0), 5.0f);
        EXPECT_EQ(componentFloat(*p, "b", 0, 0), 4.0f);
        EXPECT_EQ(componentFloat(*p, "b", 1, 0), 8.0f);
    }
}

// Without "BEGIN DATA" a headers-only read still holds the header; a full read fails (BadFiles).
TEST(PdaFormat, ValuesReadAsTheParserTakesTheirWords)
{
    // Values of every form and spacing over several of the reader's blocks: the common ones are
    // read where they lie, the others word by word, to the same values.
    std::mt19937 random(37);
    // V takes three values and R one, so each particle uses four words and the text needs 4 *
    // 20000 of them.
    std::string text = "ATTRIBUTES\n position mass\nTYPES\n V R\nNUMBER_OF_PARTICLES: 20000\nBEGIN DATA\n";
    std::vector<uint32_t> expected;
    for (int value = 0; value < 4 * 20000; ++value) {
        const std::string word = numberwords::floatWord(random);
        float parsed;
        // The expected value comes from parseFloat on the same word, so this compares the file
        // reader with the parser and not with constants. The bits are kept, which tells -0 from 0.
        ASSERT_TRUE(parseFloat(word, parsed)) << word;
        expected.push_back(bitsOf(parsed));
        // The fourth value of each particle, its mass, ends the line; between the others stands a
        // random blank.
        text += word + (value % 4 == 3 ? "\n" : numberwords::blank(random));
    }
    testutil::TempDir dir;
    const std::string path = dir.file("forms.pda");
    testutil::writeFile(path, text);
    // 3 << 18 is 786432, three blocks of 256 KiB. A shorter text could pass without enough words
    // lying across a block's edge.
    ASSERT_GT(text.size(), size_t(3) << 18);
    Particles p = readQuietly(readPDA, path);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->numParticles(), 20000);
    for (int particle = 0; particle < 20000; ++particle) {
        // The words were stored in file order, so component c of a particle is at 4 * particle + c
        // and its mass at 4 * particle + 3. For particle 2 these are 8, 9, 10 and 11.
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(componentBits(*p, "position", particle, c), expected[4 * particle + c]) << particle;
        ASSERT_EQ(componentBits(*p, "mass", particle, 0), expected[4 * particle + 3]) << particle;
    }
}

TEST(PdaFormat, HeadersOnlyWithoutBeginData)
{
    // The last argument asks for headers only, which is what lets this file through.
    Particles p = readQuietly(readPDA, fixture("pda/no-begin.pda"), true);
    ASSERT_TRUE(p);
    ParticleAttribute first;
    ASSERT_TRUE(p->attributeInfo(0, first));
    // A headers-only read declares the attributes but leaves them without values, so callers must
    // expect a null pointer here.
    EXPECT_EQ(p->dataInternal(first, 0), nullptr);
}

TEST(PdaFormat, BadFiles)
{
    // 4294967295 is 2^32 - 1 and must be reported as written. Narrowed to a 32-bit int before the
    // check it would become -1 and get the message for negative counts instead.
    const std::vector<Refused> cases = {
        {"pda/bad-first-word.pda", ""},
        {"pda/no-begin.pda", "", true},
        {"pda/truncated-values.pda", "Sprinx: Unexpected end of file ", true},
        {"pda/not-a-number.pda", "Sprinx: Not a number '1,5' in file ", true},
        {"pda/negative-count.pda", "Sprinx: Negative particle count -4 in file "},
        {"pda/huge-count.pda", "Sprinx: particle count 2000000000 is more than file "},
        {"pda/count-past-int.pda", "Sprinx: particle count 4294967295 is more than file "},
        {"pda/missing.pda", "Sprinx: Can't open particle data file: "},
    };
    expectRefused(readPDA, cases);
}

TEST(PdaFormat, WriterSkipsWhatThePdaFormatCannotHold)
{
    Particles particles(create());
    // The type letters stand for fixed widths, V for three floats and R for one, so a FLOAT of 3
    // or a VECTOR of 2 has no letter. The name "two words" has a type that fits, but the header
    // separates names by blanks and would be read back as two names.
    fillPositionAndLabel(
        *particles,
        {{"nothing", NONE, 1}, {"triple", FLOAT, 3}, {"pair", VECTOR, 2}, {"ints", INT, 2}, {"two words", FLOAT, 1}});
    testutil::TempDir dir;
    const std::string path = dir.file("odd.pda");
    std::string err;
    // Dropped attributes do not make the write fail: it returns true and gives one message for
    // each, in attribute order.
    ASSERT_TRUE(writeCapturing(writePDA, path, *particles, false, err));
    EXPECT_EQ(err, "Sprinx: pda cannot hold attribute 'nothing' (NONE 1); not written to " + path + "\n" +
                       "Sprinx: pda cannot hold attribute 'triple' (FLOAT 3); not written to " + path + "\n" +
                       "Sprinx: pda cannot hold attribute 'pair' (VECTOR 2); not written to " + path + "\n" +
                       "Sprinx: pda cannot hold attribute 'ints' (INT 2); not written to " + path + "\n" +
                       "Sprinx: pda cannot hold attribute 'two words' (FLOAT 1); not written to " + path + "\n");
    // Names, types and values must leave out the same attributes. If only one of the rows kept an
    // entry, the later types or values would belong to the wrong names.
    EXPECT_EQ(testutil::readFile(path), "ATTRIBUTES\n position label\nTYPES\n V I\nNUMBER_OF_PARTICLES: 2\n"
                                        "BEGIN DATA\n1 2 3 0 \n2 2 3 1 \n");
}

TEST(TextNumbers, FormatLikeTheStreamDefault)
{
    // The values sit where %g changes its form or its rounding. 100000 stays plain while 1000000
    // becomes 1e+06, and 0.0001 stays plain while 0.00001 becomes 1e-05. 100000.5 and 100001.5 are
    // exact ties at six digits, which round to the even neighbours 100000 and 100002. 999999.5
    // rounds up into a seventh digit and so turns to 1e+06.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.1,
                                  1.0,
                                  -1.5,
                                  25000000.0,
                                  100000.0,
                                  1000000.0,
                                  123456.7,
                                  0.0001,
                                  0.00001,
                                  1e-300,
                                  1e300,
                                  5e-324,
                                  3.4028234663852886e38,
                                  0.3333333333,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  100000.5,
                                  100001.5,
                                  999999.5,
                                  9999995.0,
                                  0.1234565,
                                  1e-5,
                                  9.999995e-6,
                                  1e15,
                                  999999999999999.0,
                                  0.00001234565,
                                  123456.5};
    std::mt19937_64 random(11);
    // Floats of every common magnitude, where the fast path works.
    for (int i = 0; i < 300000; ++i) {
        // The mask keeps a random sign and fraction, and the exponent field gets 100 to 169. With
        // the bias of 127 that is 2^-27 up to just under 2^43, so no zero, subnormal, infinity or
        // NaN comes up here.
        const uint32_t bits = static_cast<uint32_t>((random() & 0x807FFFFFu) | ((100 + random() % 70) << 23));
        float value;
        std::memcpy(&value, &bits, 4);
        values.push_back(value);
    }
    for (int i = 0; i < 20000; ++i) {
        // Any bit pattern may come up here, subnormals and infinities included. NaNs are left out
        // because the C library is free in how it spells them.
        uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, 8);
        if (!std::isnan(value)) values.push_back(value);
        // A whole number below 100000 times a power of two often has few decimal digits and can
        // end in an exact tie. 8193 * 2^-3 is 1024.125, which has to become 1024.12 at six digits.
        // The cast to float loses nothing, since the number has at most 17 bits.
        values.push_back(
            static_cast<float>(std::ldexp(static_cast<double>(random() % 100000), int(random() % 60) - 30)));
    }
    // It stays in force until the test ends, so the integer checks further down run under it too.
    CommaLocale comma; // neither the global locale nor the C locale changes a digit
    for (double value : values) {
        // The formatter returns the end of its text and writes no terminator. The extra byte is
        // for the zero that the test stores there.
        char ours[maxNumberChars + 1];
        *formatNumber(ours, value) = 0;
        char theirs[64];
        std::snprintf(theirs, sizeof theirs, "%g", value);
        ASSERT_STREQ(ours, theirs);
        *formatNumber(ours, value, 9) = 0;
        std::snprintf(theirs, sizeof theirs, "%.9g", value);
        ASSERT_STREQ(ours, theirs);
    }
    char text[maxNumberChars + 1];
    *formatInteger(text, INT64_MIN) = 0;
    // The magnitude of INT64_MIN does not fit an int64_t, so a formatter that simply negated its
    // argument would overflow on this value.
    EXPECT_STREQ(text, "-9223372036854775808");
    // Every length of the short integers, their edges and both signs.
    const int64_t magnitudes[] = {0,    1,    9,     10,     99,     100,     999,          1000,
                                  1001, 9999, 10000, 100010, 999999, 1000000, 2147483648LL, INT64_MAX};
    for (int64_t magnitude : magnitudes)
        for (int64_t value : {magnitude, -magnitude}) {
            // Filling the buffer first keeps digits or zeros of the previous round from hiding a
            // byte that was not written.
            std::memset(text, 'x', sizeof text);
            *formatInteger(text, value) = 0;
            EXPECT_EQ(std::string(text), std::to_string(value));
        }
}

TEST(TextNumbers, ParseAsAStreamTakesAWholeWord)
{
    struct Case
    {
        const char* text;
        bool ok;
        float value;
    };
    // Too small a number is accepted as a zero that keeps its sign, too large a one is refused.
    // 16777217 is 2^24 + 1, halfway between two floats, and goes to the even 16777216. The last
    // case lies just above the midpoint between 1 and the next float: parsed by way of a double it
    // would lose its final digits, become the midpoint and round down to 1.
    const Case cases[] = {
        {"1.5", true, 1.5f},
        {"+2", true, 2.0f},
        {"-0.25", true, -0.25f},
        {"1e3", true, 1000.0f},
        {"1E-2", true, 0.01f},
        {"1e-50", true, 0.0f},
        {"-1e-50", true, -0.0f},
        {"1e-40", true, 1e-40f},
        {"1e39", false, 0},
        {"-1e400", false, 0},
        {"1,5", false, 0},
        {"1.5x", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
        {"0x10", false, 0},
        {".5", true, 0.5f},
        {"5.", true, 5.0f},
        {"1e", false, 0},
        {"1e+", false, 0},
        {".", false, 0},
        {"-.5", true, -0.5f},
        {"16777217", true, 16777216.0f},
        {"0.1", true, 0.1f},
        {"123456.7", true, 123456.7f},
        {"3.4028235e38", true, 3.4028235e38f},
        {"1.00000005960464477539062501", true, 1.0000001f},
    };
    for (const Case& c : cases) {
        // The odd starting value shows up a parser that reports success without storing a result.
        float value = 123;
        EXPECT_EQ(parseFloat(c.text, value), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(bitsOf(value), bitsOf(c.value)) << c.text; }
    }
    // The one-pass form takes plain decimals only, to the same value.
    for (const Case& c : cases) {
        // The two start out different, so a pair of parsers that both stored nothing would not
        // pass as equal.
        float plain = 123, general = 321;
        // Here a refusal is acceptable and only a wrong value fails. The two lists after this loop
        // fix which words must be taken and which must be left.
        if (parsePlainDecimal(c.text, plain)) {
            ASSERT_TRUE(parseFloat(c.text, general)) << c.text;
            EXPECT_EQ(bitsOf(plain), bitsOf(general)) << c.text;
        }
    }
    // These must be taken, or the fast path would go unused unnoticed. 16777216 is 2^24, the
    // largest mantissa up to which a float holds every whole number.
    for (const char* word : {"1.5", "-0.25", "5.", "-.5", "16777216", "0.00000001", "123456.7"}) {
        float plain = 0;
        EXPECT_TRUE(parsePlainDecimal(word, plain)) << word;
    }
    // Being refused does not mean being no number: parseFloat reads +2, 1e3 and 16777217, so a
    // caller has to try the general parser next.
    for (const char* word : {"+2", "1e3", "0000000001", "16777217", "inf", "nan", ".", "-", "", "1.5x", "1,5"}) {
        float plain = 0;
        EXPECT_FALSE(parsePlainDecimal(word, plain)) << word;
    }
    int64_t integer = 0;
    EXPECT_TRUE(parseInteger("+42", integer));
    EXPECT_EQ(integer, 42);
    // The range is not symmetric: 9223372036854775808 fits only with a minus sign, so the sign has
    // to count before the range is checked.
    EXPECT_TRUE(parseInteger("-9223372036854775808", integer));
    EXPECT_FALSE(parseInteger("9223372036854775808", integer));
    EXPECT_FALSE(parseInteger("4.5", integer));
    double wide = 0;
    // Doubles follow the rule for floats: underflow gives zero and success, overflow fails.
    EXPECT_TRUE(parseDouble("1e-400", wide));
    EXPECT_EQ(wide, 0.0);
    EXPECT_FALSE(parseDouble("1e400", wide));
    // The shortcuts agree with the exact parser on what the formatter writes.
    std::mt19937 random(5);
    for (int i = 0; i < 200000; ++i) {
        // Exponent fields 90 to 179 give magnitudes from 2^-37 up to just under 2^53, all of them
        // normal floats.
        const uint32_t bits = (random() & 0x807FFFFFu) | ((90 + random() % 90) << 23);
        float original;
        std::memcpy(&original, &bits, 4);
        char text[maxNumberChars];
        // The results are compared with strtof and strtod on the same text, not with the original,
        // because six digits are too few to bring every float back.
        for (int precision : {6, 9}) {
            char* end = formatNumber(text, original, precision);
            float ours = 0;
            double oursWide = 0;
            // The parsers get the exact length before any terminator is stored, so they cannot
            // rely on a zero after the digits. strtof and strtod do need one, hence the later
            // store.
            ASSERT_TRUE(parseFloat(std::string_view(text, static_cast<size_t>(end - text)), ours));
            ASSERT_TRUE(parseDouble(std::string_view(text, static_cast<size_t>(end - text)), oursWide));
            *end = 0;
            ASSERT_EQ(bitsOf(ours), bitsOf(std::strtof(text, nullptr))) << text;
            ASSERT_EQ(oursWide, std::strtod(text, nullptr)) << text;
        }
    }
}

// The fast paths' conversion of a plain decimal's digits: the same float as the division, with
// the sign set after it.
TEST(TextNumbers, DecimalFloatIsTheQuotientForEveryMantissaAndScale)
{
    // Each of these powers is exact as a float: 10^10 is 2^10 * 5^10, and 5^10 = 9765625 is below
    // 2^24. With an exact mantissa too, the single division is correctly rounded and can serve as
    // the reference.
    const float powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    for (bool negative : {false, true}) {
        for (unsigned decimals = 0; decimals <= 10; ++decimals) {
            // Mismatches are counted and reported once per scale, as a check on each of the
            // 16777217 mantissas could flood the output.
            uint32_t wrong = 0;
            for (uint32_t mantissa = 0; mantissa <= (1u << 24); ++mantissa) {
                // The sign goes on after the division so that a zero mantissa with negative set
                // gives -0, which the comparison of bits tells from 0.
                const float quotient = withSign(static_cast<float>(mantissa) / powers[decimals], negative);
                wrong += bitsOf(decimalFloat(mantissa, decimals, negative)) != bitsOf(quotient);
            }
            EXPECT_EQ(wrong, 0u) << decimals << " decimals" << (negative ? ", negative" : "");
        }
    }
}

TEST(TextReaderTest, WordsAndLinesAcrossBlocks)
{
    // Words and lines that straddle the reader's 256 KiB blocks come out whole.
    std::string text;
    std::vector<std::string> words;
    for (int i = 0; text.size() < 300000; ++i) {
        // The running number makes every word different, so a word lost or delivered twice is
        // noticed. The changing length moves the words about relative to the block's edge.
        words.push_back(std::string(static_cast<size_t>(1 + i % 37), static_cast<char>('a' + i % 26)) +
                        std::to_string(i));
        // Word 0 is followed by a carriage return and line feed, word 1 by a space and a tab, word
        // 3 by a line feed alone.
        text += words.back() + (i % 5 == 0 ? "\r\n" : i % 3 ? " \t" : "\n");
    }
    {
        std::istringstream in(text);
        TextReader reader(in, "words");
        std::string_view word;
        for (const std::string& expected : words) {
            ASSERT_TRUE(reader.word(word));
            ASSERT_EQ(word, expected);
        }
        // Running out of input also returns false, so ok() is what tells a normal end from a
        // failure.
        EXPECT_FALSE(reader.word(word));
        EXPECT_TRUE(reader.atEnd());
        EXPECT_TRUE(reader.ok());
    }
    {
        std::istringstream in(text);
        TextReader reader(in, "lines");
        std::istringstream expectedLines(text);
        std::string expected;
        std::string_view line;
        while (std::getline(expectedLines, expected)) {
            // getline leaves the carriage return on the line while reader.line() removes it, so
            // the expected line has to drop it as well.
            if (!expected.empty() && expected.back() == '\r') expected.pop_back();
            ASSERT_TRUE(reader.line(line));
            ASSERT_EQ(line, expected);
        }
        EXPECT_FALSE(reader.line(line));
    }
    {
        std::istringstream in("last line without break");
        TextReader reader(in, "tail");
        std::string_view line;
        ASSERT_TRUE(reader.line(line));
        EXPECT_EQ(line, "last line without break");
        EXPECT_FALSE(reader.line(line));
    }
}

TEST(TextReaderTest, WholeLinesInBlocksWithSpacesAfterTheInput)
{
    // Lines of every length up to a few hundred bytes, across the reader's 256 KiB blocks: each
    // block is whole lines, and after the input's end the reader's slack holds spaces.
    std::string text;
    // The lengths run from 0 to 300, so empty lines occur, and every fourth line ends in a
    // carriage return and line feed.
    for (int i = 0; text.size() < 700000; ++i)
        text += std::string(static_cast<size_t>(i % 301), static_cast<char>('a' + i % 26)) + (i % 4 ? "\n" : "\r\n");
    for (const std::string& input : {text, text + "last line"}) {
        std::istringstream in(input);
        TextReader reader(in, "lines");
        std::string joined;
        std::string_view block;
        int blocks = 0;
        while (reader.lines(block)) {
            ++blocks;
            ASSERT_FALSE(block.empty());
            joined += block;
            // Until all input has been collected a block must stop at a line feed. Only the final
            // one may lack it, and it is the one with lineSlack readable spaces behind it.
            if (joined.size() < input.size()) {
                ASSERT_EQ(block.back(), '\n');
            } else {
                for (size_t i = 0; i < TextReader::lineSlack; ++i) ASSERT_EQ(block.data()[block.size() + i], ' ');
            }
        }
        EXPECT_GT(blocks, 2);
        // The joined blocks equal the raw input, so lines() leaves carriage returns in place,
        // unlike line().
        EXPECT_EQ(joined, input);
        EXPECT_TRUE(reader.ok());
        EXPECT_FALSE(reader.lines(block));
    }
    // A line that outgrows the buffer fails the reader once, as line() does.
    std::istringstream in("a\n" + std::string(300000, 'x') + "\nb\n");
    // The third argument limits a word or line to 1000 bytes. The complete line before the long
    // one is still delivered; the "b" after it is not.
    TextReader reader(in, "long.txt", 1000);
    std::string_view block;
    ASSERT_TRUE(reader.lines(block));
    EXPECT_EQ(block, "a\n");
    testutil::captureMessages();
    EXPECT_FALSE(reader.lines(block));
    EXPECT_FALSE(reader.lines(block));
    EXPECT_EQ(testutil::capturedMessages(), "Sprinx: Word or line longer than 1000 bytes in file long.txt\n");
    EXPECT_FALSE(reader.ok());
}

TEST(TextReaderTest, NumbersReadAsTheParsersTakeTheirWords)
{
    // Plain decimals are parsed where they lie in the block; every other word goes the general
    // way. Both must agree with the parsers, at the blocks' edges and at the end of the input too.
    const std::vector<std::string>& words = numberwords::edgeWords();
    std::string text;
    std::vector<std::string> expected;
    // The words are repeated past 600000 bytes, so the sequence runs over two block edges, at
    // 262144 and 524288.
    for (size_t i = 0; text.size() < 600000; ++i) {
        expected.push_back(words[i % words.size()]);
        text += expected.back() + (i % 7 == 0 ? "\n" : " ");
    }
    // And many numbers as writers make them: six and nine significant digits, and integers.
    std::mt19937 random(17);
    for (int i = 0; i < 60000; ++i) {
        char word[maxNumberChars + 1];
        char* end;
        if (i % 3 == 2) {
            // Shifting by 0 to 31 bits gives integers of every length instead of mostly ten-digit
            // ones, and odd turns make them negative.
            end = formatInteger(word, static_cast<int64_t>(random() >> (random() % 32)) * (i % 2 ? -1 : 1));
        } else {
            const uint32_t bits = (random() & 0x807FFFFFu) | ((100 + random() % 60) << 23);
            float number;
            std::memcpy(&number, &bits, 4);
            end = formatNumber(word, number, i % 3 ? 9 : 6);
        }
        expected.push_back(std::string(word, end));
        text += expected.back() + (i % 11 == 0 ? "\t" : " ");
    }
    text += "2.5"; // the last word ends with the input
    expected.push_back("2.5");
    // The same text is read once as floats and once as integers. A word that is no number of the
    // wanted kind is still consumed, so the next call must meet the next word.
    for (bool integers : {false, true}) {
        std::istringstream in(text);
        TextReader reader(in, "numbers");
        for (const std::string& word : expected) {
            if (integers) {
                int64_t want = 0, got = 0;
                const bool ok = parseInteger(word, want);
                ASSERT_EQ(reader.number(got), ok ? TextReader::Read : TextReader::NotANumber) << word;
                if (ok) { ASSERT_EQ(got, want) << word; }
            } else {
                float want = 0, got = 0;
                const bool ok = parseFloat(word, want);
                ASSERT_EQ(reader.number(got), ok ? TextReader::Read : TextReader::NotANumber) << word;
                if (ok) { ASSERT_EQ(bitsOf(got), bitsOf(want)) << word; }
            }
            // lastWord() has to name the word after a refusal as well as after a success, and on
            // the fast path too.
            ASSERT_EQ(reader.lastWord(), word);
        }
        float none = 0;
        EXPECT_EQ(reader.number(none), TextReader::End);
        EXPECT_TRUE(reader.ok());
    }
}

TEST(TextReaderTest, InPlaceNumbersTakeWhatTheParsersTake)
{
    // Every word at every offset from the window's end, before every kind of byte: a word taken
    // in place has the parser's value and ends where the word ends; one it leaves, the general
    // way reads (so it may leave numbers, but never take a word that is none).
    std::vector<std::string> words = numberwords::edgeWords();
    std::mt19937 random(23);
    for (int i = 0; i < 3000; ++i) {
        char word[maxNumberChars + 1];
        const uint32_t bits = (random() & 0x807FFFFFu) | ((100 + random() % 60) << 23);
        float number;
        std::memcpy(&number, &bits, 4);
        // The returned end pointer closes the range that the string copies, so no terminator is
        // needed.
        words.emplace_back(word, formatNumber(word, number, i % 2 ? 9 : 6));
        words.emplace_back(word, formatInteger(word, static_cast<int32_t>(random()) >> (random() % 32)));
    }
    const char ends[] = {' ', '\t', '\n', '\r', '(', ')', 'x', '+', 'e', '.', '-', '/'};
    // What the readers ask after a number: white space, or a parenthesis in geo point lines.
    const auto separated = [](const InPlaceNumbers& numbers, const char* last) {
        // The comparison with last comes first, so the byte beyond the window is not looked at. A
        // number that runs up to the window's end counts as not separated.
        const char* const at = numbers.at();
        return at != last && (isTextSpace(*at) || *at == '(' || *at == ')');
    };
    for (const std::string& word : words) {
        float wantFloat = 0;
        int64_t wantInteger = 0;
        const bool isFloat = parseFloat(word, wantFloat);
        // plainInteger gives 32 bits while parseInteger gives 64. A word such as 2147483648 parses
        // but does not fit, so taking it in place has to count as an error.
        const bool isInteger = parseInteger(word, wantInteger) && wantInteger >= INT32_MIN && wantInteger <= INT32_MAX;
        for (char end : ends) {
            for (size_t room = word.size(); room < word.size() + 20; ++room) {
                // The window ends `room` bytes after the word's start; beyond it lie digits.
                std::string block = word + end + std::string(40, '7');
                // With no room after the word, digits follow it directly. Reading past the window
                // would make the number longer instead of going unnoticed.
                if (room == word.size()) block = word + std::string(40, '7');
                const char* const first = block.data();
                const char* const last = first + room;
                // A word may only be taken if a separator follows it inside the window. At its
                // very end the reader cannot know whether more digits belong to it.
                const bool ends = room > word.size() && std::strchr(" \t\n\r()", end);
                InPlaceNumbers floats(first, last);
                float gotFloat = 0;
                if (floats.plainFloat(gotFloat) && separated(floats, last)) {
                    ASSERT_TRUE(isFloat && ends) << word << " before " << int(end);
                    ASSERT_EQ(bitsOf(gotFloat), bitsOf(wantFloat)) << word;
                    // The position has to be exactly the end of the word, because the caller
                    // carries on reading from there.
                    ASSERT_EQ(floats.at(), first + word.size()) << word;
                }
                InPlaceNumbers integers(first, last);
                int32_t gotInteger = 0;
                if (integers.plainInteger(gotInteger) && separated(integers, last)) {
                    ASSERT_TRUE(isInteger && ends) << word << " before " << int(end);
                    ASSERT_EQ(gotInteger, wantInteger) << word;
                    ASSERT_EQ(integers.at(), first + word.size()) << word;
                }
            }
        }
    }
    // What the writers make is taken in place, with room or without.
    for (const char* text : {"-84.7383 ", "0.956446\t", "1)", "999999 ", "-0.000123457 ", "12345678 "}) {
        const std::string block = std::string(text) + std::string(20, ' ');
        // The first window ends right after the single separator, the second has 20 spaces more.
        // The loop above would also pass if no word were ever taken in place; this one demands it.
        for (size_t room : {std::strlen(text), block.size()}) {
            InPlaceNumbers numbers(block.data(), block.data() + room);
            float value;
            EXPECT_TRUE(numbers.plainFloat(value) && separated(numbers, block.data() + room)) << text << room;
        }
    }
}

TEST(TextReaderTest, OverlongWordFailsOnce)
{
    std::istringstream in("short " + std::string(5000, 'x') + " after");
    TextReader reader(in, "long.txt", 1000);
    std::string_view word;
    ASSERT_TRUE(reader.word(word));
    testutil::captureMessages();
    EXPECT_FALSE(reader.word(word));
    // The failure lasts: the second call returns false without another message, and the word after
    // the long one is not delivered.
    EXPECT_FALSE(reader.word(word));
    EXPECT_EQ(testutil::capturedMessages(), "Sprinx: Word or line longer than 1000 bytes in file long.txt\n");
    EXPECT_FALSE(reader.ok());
}

} // namespace
