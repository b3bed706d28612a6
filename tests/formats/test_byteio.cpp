// The shared byte reader: counts and lengths are checked against what the file can hold, and the
// end of compressed data is checked when a read finishes.
#include "ByteIO.h"
#include "Capture.h"
#include "Hostile.h"
#include "TestUtil.h"
#include "TextIO.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Shifting the unsigned copy avoids the sign extension a negative value would bring: -2 becomes FF
// FF FF FE.
std::string bigEndian32(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    return std::string{char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
}

// Gives each test its own directory. The path is kept as a member because the expected messages
// contain it.
class ByteReaderTest : public testing::Test
{
protected:
    testutil::TempDir dir;
    std::string path;
    // The reader is built on a reference to the returned stream, so the caller must keep the
    // pointer alive as long as the reader. Each call reuses the same file name.
    std::unique_ptr<std::istream> open(const std::string& bytes)
    {
        path = dir.file("data.bin");
        testutil::writeFile(path, bytes);
        return Sprinx::openInput(path.c_str());
    }
};

TEST_F(ByteReaderTest, ValuesInBothByteOrders)
{
    auto in = open(bigEndian32(-2) + std::string("\x01\x02\x03\x04", 4) + std::string("\x3f\xf0\0\0\0\0\0\0", 8));
    Sprinx::ByteReader reader(*in, path.c_str());
    int32_t be = 0;
    uint32_t le = 0;
    double d = 0;
    ASSERT_TRUE(reader.readBE(be));
    ASSERT_TRUE(reader.readLE(le));
    ASSERT_TRUE(reader.readBE(d));
    EXPECT_EQ(be, -2);
    EXPECT_EQ(le, 0x04030201u);
    EXPECT_EQ(d, 1.0);
    testutil::captureMessages();
    EXPECT_FALSE(reader.readBE(be));
    EXPECT_FALSE(reader.readBE(be));
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(testutil::capturedMessages(), "Sprinx: Unexpected end of file " + path + "\n");
}

TEST_F(ByteReaderTest, CountsAreCheckedAgainstTheBytesLeft)
{
    auto in = open(std::string(100, 'x'));
    Sprinx::ByteReader reader(*in, path.c_str());
    EXPECT_TRUE(reader.fits(0, 8, "particle count"));
    EXPECT_TRUE(reader.fits(12, 8, "particle count"));
    EXPECT_TRUE(reader.fits(100, 1, "name length"));
    // Records of no bytes: at most one per byte of the file.
    EXPECT_TRUE(reader.fits(100, 0, "attribute count"));
    testutil::captureMessages();
    EXPECT_FALSE(reader.fits(13, 8, "particle count"));
    EXPECT_EQ(testutil::capturedMessages(), "Sprinx: particle count 13 is more than file " + path + " can hold\n");
    EXPECT_FALSE(reader.ok());

    auto again = open(std::string(100, 'x'));
    Sprinx::ByteReader zeroWidth(*again, path.c_str());
    char bytes[40];
    ASSERT_TRUE(zeroWidth.read(bytes, 40));
    EXPECT_TRUE(zeroWidth.fits(100, 0, "particle count")); // the bytes read count too
    testutil::captureMessages();
    EXPECT_FALSE(zeroWidth.fits(101, 0, "particle count"));
    EXPECT_EQ(testutil::capturedMessages(), "Sprinx: particle count 101 is more than file " + path + " can hold\n");
}

TEST_F(ByteReaderTest, HugeAndNegativeCountsFailWithoutOverflow)
{
    const struct
    {
        int64_t count;
        uint64_t record;
        const char* message;
    } cases[] = {
        {-1, 4, "Negative name length -1 in file "},
        {2147483647, 24, "name length 2147483647 is more than file "},
        {INT64_MAX, UINT64_MAX, "name length 9223372036854775807 is more than file "},
    };
    for (const auto& c : cases) {
        auto in = open(std::string(64, 'x'));
        Sprinx::ByteReader reader(*in, path.c_str());
        testutil::captureMessages();
        EXPECT_FALSE(reader.fits(c.count, c.record, "name length"));
        const std::string err = testutil::capturedMessages();
        EXPECT_EQ(err.rfind(std::string("Sprinx: ") + c.message, 0), 0u) << err;
    }
}

TEST_F(ByteReaderTest, StringsAndSkips)
{
    auto in = open(std::string("abc\0def", 7) + "ghij");
    Sprinx::ByteReader reader(*in, path.c_str());
    std::string text;
    ASSERT_TRUE(reader.readZString(text));
    EXPECT_EQ(text, "abc");
    ASSERT_TRUE(reader.skip(3));
    ASSERT_TRUE(reader.readString(text, 2, "name length"));
    EXPECT_EQ(text, "gh");
    testutil::captureMessages();
    EXPECT_FALSE(reader.skip(3));
    EXPECT_NE(testutil::capturedMessages(), "");

    auto endless = open("no terminator here");
    Sprinx::ByteReader unterminated(*endless, path.c_str());
    testutil::captureMessages();
    EXPECT_FALSE(unterminated.readZString(text));
    EXPECT_EQ(testutil::capturedMessages(), "Sprinx: Unexpected end of file " + path + "\n");

    auto longer = open(std::string(50, 'a') + std::string(1, '\0'));
    Sprinx::ByteReader bounded(*longer, path.c_str());
    testutil::captureMessages();
    EXPECT_FALSE(bounded.readZString(text, 10));
    EXPECT_NE(testutil::capturedMessages(), "");
}

TEST_F(ByteReaderTest, WordBlocksContiguousAndStrided)
{
    // Values of three words, 250001 of them: more than one block whichever way they move.
    const size_t n = 250001, words = 3;
    std::vector<uint32_t> values(n * words);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint32_t>(i * 2654435761u);
    for (bool swap : {false, true}) {
        for (size_t stride : {size_t(12), size_t(20)}) {
            // Written from a layout with the given stride, read back into the same layout.
            std::vector<char> layout(n * stride, 0x55);
            for (size_t i = 0; i < n; ++i) std::memcpy(&layout[i * stride], &values[i * words], 12);
            std::ostringstream out;
            {
                Sprinx::ByteWriter writer(out);
                writer.writeWords(layout.data(), n, 12, stride, swap);
                ASSERT_TRUE(writer.flush());
            }
            const std::string bytes = out.str();
            ASSERT_EQ(bytes.size(), n * 12);
            for (size_t i : {size_t(0), size_t(1), n * words - 1}) {
                uint32_t word;
                std::memcpy(&word, &bytes[i * 4], 4);
                EXPECT_EQ(word, swap ? __builtin_bswap32(values[i]) : values[i]) << i;
            }
            std::unique_ptr<std::istream> in = open(bytes);
            Sprinx::ByteReader reader(*in, "words.bin");
            std::vector<char> back(n * stride, 0x55);
            ASSERT_TRUE(reader.readWords(back.data(), n, 12, stride, swap));
            EXPECT_EQ(back, layout) << "stride " << stride << " swap " << swap;
            // One value more than the file holds fails as any short read does.
            std::unique_ptr<std::istream> again = open(bytes);
            Sprinx::ByteReader shortReader(*again, "words.bin");
            testing::internal::CaptureStderr();
            EXPECT_FALSE(shortReader.readWords(back.data(), n, 12, stride, swap) &&
                         shortReader.readWords(back.data(), 1, 12, stride, swap));
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "Sprinx: Unexpected end of file words.bin\n");
        }
    }
}

TEST_F(ByteReaderTest, WriterBuffersAndReportsFailure)
{
    const std::string out = dir.file("out.bin");
    {
        std::unique_ptr<std::ostream> stream = Sprinx::openOutput(out.c_str(), false);
        {
            Sprinx::ByteWriter writer(*stream);
            writer.writeBE<int32_t>(1);
            writer.writeLE<int32_t>(1);
            std::string big(200000, 'z');
            writer.write(big.data(), big.size());
            EXPECT_TRUE(writer.flush());
        }
        EXPECT_TRUE(Sprinx::finishOutput(stream, out.c_str()));
    }
    const std::string bytes = testutil::readFile(out);
    ASSERT_EQ(bytes.size(), 200008u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\1\1\0\0\0", 8));

    std::unique_ptr<std::ostream> full = Sprinx::openOutput("/dev/full", false);
    ASSERT_FALSE(full->fail());
    {
        Sprinx::ByteWriter writer(*full);
        std::string big(300000, 'z');
        writer.write(big.data(), big.size());
        writer.flush();
    }
    testutil::captureMessages();
    EXPECT_FALSE(Sprinx::finishOutput(full, "/dev/full"));
    EXPECT_EQ(testutil::capturedMessages(), "Sprinx: Error writing file /dev/full\n");
}

} // namespace

// A damaged end of compressed data fails a read that stops short of it once the reader finishes;
// the text reader also sees an error that arrives with the block carrying the last bytes.
TEST_F(ByteReaderTest, FinishingChecksTheEndOfCompressedData)
{
    const struct
    {
        const char* file;
        bool damaged;
    } cases[] = {{"gzip/text.txt", false},   {"gzip/two-members.gz", false}, {"gzip/bad-crc.gz", true},
                 {"gzip/bad-size.gz", true}, {"gzip/no-trailer.gz", true},   {"gzip/truncated.gz", true}};
    for (const auto& c : cases) {
        const std::string path = testutil::fixture(c.file);
        const std::string done = c.damaged ? "Sprinx: Error reading file " + path + "\n" : "";
        {
            std::unique_ptr<std::istream> in = Sprinx::openInput(path.c_str());
            Sprinx::ByteReader reader(*in, path.c_str());
            char start[10];
            ASSERT_TRUE(reader.read(start, sizeof start)) << c.file;
            testutil::captureMessages();
            EXPECT_EQ(reader.finish(), !c.damaged) << c.file;
            const std::string err = testutil::capturedMessages();
            EXPECT_EQ(err.empty(), !c.damaged) << c.file;
            EXPECT_NE(err.find(done), std::string::npos) << c.file << ": " << err;
        }
        {
            // These files fit in the text reader's first block: the error comes with it.
            std::unique_ptr<std::istream> in = Sprinx::openInput(path.c_str());
            Sprinx::TextReader reader(*in, path.c_str());
            testutil::captureMessages();
            std::string_view word;
            const bool first = reader.word(word);
            const bool finished = first && reader.finish();
            const std::string err = testutil::capturedMessages();
            EXPECT_EQ(first, !c.damaged) << c.file;
            EXPECT_EQ(finished, !c.damaged) << c.file;
            EXPECT_NE(err.find(done), std::string::npos) << c.file << ": " << err;
        }
    }
    // Text past the first block: the words before the damage read, finishing finds it.
    std::string text;
    for (int i = 0; i < 40000; ++i) text += "word" + std::to_string(i) + " ";
    for (const hostile::Damaged& damaged : hostile::damagedEnds(hostile::gzipped(text))) {
        auto in = open(damaged.bytes);
        Sprinx::TextReader reader(*in, path.c_str());
        testutil::captureMessages();
        std::string_view word;
        EXPECT_TRUE(reader.word(word)) << damaged.how;
        EXPECT_FALSE(reader.finish()) << damaged.how;
        const std::string err = testutil::capturedMessages();
        EXPECT_NE(err.find("Sprinx: Error reading file " + path + "\n"), std::string::npos) << damaged.how;
    }
}
