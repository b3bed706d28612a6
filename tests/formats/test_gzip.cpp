// Gzip input and output streams: files made by other tools, broken files, putback, bounds and
// write failures.
#include "Capture.h"
#include "TestUtil.h"
#include "ZIP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Sprinx;
using testutil::fixture;
using testutil::readFile;
using testutil::run;
using testutil::TempDir;
using testutil::writeFile;

namespace {

// Outcome of one pass through Gzip_In. The two flags are taken while the stream still exists, the
// messages after it is destroyed, so a message from the destructor would land in errors as well.
struct Read
{
    bool opened = false; // the stream was good right after opening
    bool bad = false;    // badbit once everything was read
    std::string data;
    std::string errors; // what went to the standard error stream
};

// Reads the whole file through Gzip_In in chunks of `chunk` bytes.
Read readAll(const std::string& path, size_t chunk = 1 << 20)
{
    Read result;
    testutil::captureMessages();
    {
        std::unique_ptr<std::istream> in(Gzip_In(path, std::ios::in | std::ios::binary));
        result.opened = bool(*in);
        std::vector<char> buffer(chunk);
        // The last read usually comes short: it sets failbit and eofbit and still delivers
        // gcount() bytes. A 2500-byte text in chunks of 1000 gives 1000, 1000 and 500. A stream
        // that failed to open skips the loop and leaves data empty.
        while (*in) {
            in->read(buffer.data(), std::streamsize(chunk));
            result.data.append(buffer.data(), size_t(in->gcount()));
        }
        // failbit is set at a normal end as well, so badbit is what tells a decoding failure from
        // the end of the data.
        result.bad = in->bad();
    }
    result.errors = testutil::capturedMessages();
    return result;
}

size_t lineCount(const std::string& text)
{
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// Particle-like records: positions on a spiral with a little deterministic noise.
std::string particleBytes(size_t count)
{
    std::vector<float> values;
    values.reserve(count * 3);
    uint32_t seed = 12345;
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly; dividing by 2^24 and scaling
        // gives noise between 0 and about 0.01.
        const float noise = float(seed >> 8) / float(1 << 24) * 0.01f;
        const float t = float(i) * 0.001f;
        values.push_back(std::cos(t) * t + noise);
        values.push_back(std::sin(t) * t - noise);
        values.push_back(t * 0.5f);
    }
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
}

// Writes bytes through Gzip_Out in writes of mixed sizes; true when finish() says all went well.
bool writeGzip(const std::string& path, const std::string& bytes)
{
    std::unique_ptr<std::ostream> out(Gzip_Out(path, std::ios::out | std::ios::binary));
    size_t at = 0;
    const size_t sizes[] = {1, 7, 4096, 300000, 3};
    // Ten bytes go out as 1, 7 and 2: the last piece is cut to what is left. Empty input skips the
    // loop, and finish() alone still has to make a complete file.
    for (size_t i = 0; at < bytes.size(); ++i) {
        const size_t n = std::min(sizes[i % 5], bytes.size() - at);
        if (n == 1)
            out->put(bytes[at]);
        else
            out->write(bytes.data() + at, std::streamsize(n));
        at += n;
    }
    // The writes above are not checked one by one; finish() has to report their failures. The cast
    // throws std::bad_cast if the stream does not offer finish().
    return dynamic_cast<FinishableSink&>(*out).finish();
}

} // namespace

TEST(GzipIn, PlainFilesComeBackAsFileStreamsAndTooShortFilesFail)
{
    TempDir dir;
    writeFile(dir.file("plain.gz"), "ab"); // the name does not matter
    writeFile(dir.file("frame.pdc"), "plain particle text");
    for (const char* name : {"plain.gz", "frame.pdc"}) {
        std::unique_ptr<std::istream> in(Gzip_In(dir.file(name), std::ios::in | std::ios::binary));
        ASSERT_TRUE(*in) << name;
        // The dynamic type shows that no decoding layer was put in between: the caller gets the
        // file stream itself, still positioned at the first byte.
        EXPECT_NE(dynamic_cast<std::ifstream*>(in.get()), nullptr) << name;
        std::string text((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, readFile(dir.file(name)));
    }

    writeFile(dir.file("empty"), "");
    writeFile(dir.file("one"), "\x1f");
    for (const char* name : {"missing", "empty", "one"}) {
        std::unique_ptr<std::istream> in(Gzip_In(dir.file(name), std::ios::in | std::ios::binary));
        // A stream comes back even for a file that cannot be used; the failure is in its state, so
        // callers must test the stream rather than the pointer.
        EXPECT_TRUE(in->fail()) << name;
    }
}

TEST(GzipIn, ReadsFilesMadeByGzipWhateverTheirName)
{
    TempDir dir;
    const std::string text = readFile(fixture("gzip/text.txt"));
    writeFile(dir.file("frame.txt"), text);
    ASSERT_EQ(run("cd '" + dir.path() + "' && gzip -c frame.txt > named.gz && gzip -9 -n -c frame.txt > frame.pdc"), 0);
    EXPECT_EQ(readFile(dir.file("named.gz"))[3] & 0x08, 0x08); // FNAME is set

    for (const char* name : {"named.gz", "frame.pdc"}) {
        for (size_t chunk : {size_t(1), size_t(1000), size_t(1) << 20}) {
            Read r = readAll(dir.file(name), chunk);
            EXPECT_TRUE(r.opened) << name;
            EXPECT_FALSE(r.bad) << name;
            EXPECT_EQ(r.data, text) << name << " in chunks of " << chunk;
            EXPECT_EQ(r.errors, "");
        }
    }
}

TEST(GzipIn, ReadsOptionalFieldsConcatenatedMembersAndEmptyStreams)
{
    const std::string text = readFile(fixture("gzip/text.txt"));
    const struct
    {
        const char* file;
        std::string expected;
    } cases[] = {
        {"optional-fields.gz", text}, // FTEXT, FHCRC, FEXTRA, FNAME, FCOMMENT
        {"two-members.gz", text},
        {"trailing-zeros.gz", text}, // ignored like gzip ignores them
        {"empty.gz", ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<std::istream> in(
            Gzip_In(fixture(std::string("gzip/") + c.file), std::ios::in | std::ios::binary));
        // This read asks for exactly the expected bytes, and stopping right at the end must leave
        // the stream good. For empty.gz it is a read of zero bytes.
        std::string exact(c.expected.size(), '\0');
        in->read(&exact[0], std::streamsize(exact.size()));
        EXPECT_TRUE(*in) << c.file;
        EXPECT_EQ(exact, c.expected) << c.file;

        Read r = readAll(fixture(std::string("gzip/") + c.file));
        EXPECT_TRUE(r.opened) << c.file;
        EXPECT_FALSE(r.bad) << c.file;
        EXPECT_EQ(r.data, c.expected) << c.file;
        EXPECT_EQ(r.errors, "") << c.file;
    }
}

TEST(GzipIn, BrokenFilesDeliverWhatDecodesThenFailWithOneMessage)
{
    const std::string text = readFile(fixture("gzip/text.txt"));
    const struct
    {
        const char* file;
        const char* message;
        bool wholeText; // every byte but the last decoded before the fault showed
    } cases[] = {
        {"bad-crc.gz", "gzip: CRC-32 in trailer does not match the data\n", true},
        {"bad-size.gz", "gzip: size in trailer does not match the data\n", true},
        {"no-trailer.gz", "gzip: missing trailer\n", true},
        {"truncated.gz", "gzip: unexpected end of compressed data\n", false},
        {"truncated-second-header.gz", "gzip: got to end of file after only reading gzip header\n", true},
        {"short-header.gz", "gzip: got to end of file after only reading gzip header\n", false},
    };
    for (const auto& c : cases) {
        // A reader taking exactly the bytes that it expects still comes short.
        testutil::captureMessages();
        std::unique_ptr<std::istream> in(
            Gzip_In(fixture(std::string("gzip/") + c.file), std::ios::in | std::ios::binary));
        std::string exact(text.size(), '\0');
        // A reader that asks for text.size() bytes would stop before the trailer and take damaged
        // data as complete. The stream therefore holds back the last byte until the checks pass: a
        // text of N bytes with a wrong CRC-32 yields N - 1.
        in->read(&exact[0], std::streamsize(exact.size()));
        EXPECT_TRUE(in->bad()) << c.file;
        EXPECT_LT(size_t(in->gcount()), text.size()) << c.file;
        EXPECT_EQ(testutil::capturedMessages(), c.message) << c.file;

        for (size_t chunk : {size_t(100), size_t(1) << 20}) {
            Read r = readAll(fixture(std::string("gzip/") + c.file), chunk);
            EXPECT_TRUE(r.bad) << c.file;
            EXPECT_EQ(r.errors, c.message) << c.file;
            EXPECT_EQ(text.compare(0, r.data.size(), r.data), 0) << c.file << ": not a prefix";
            if (c.wholeText)
                EXPECT_EQ(r.data.size() + 1, text.size()) << c.file;
            else
                EXPECT_LT(r.data.size(), text.size()) << c.file;
        }
    }
}

TEST(GzipIn, EveryTruncationAndBitFlipOfOurOutputFails)
{
    TempDir dir;
    const std::string data = particleBytes(20000);
    ASSERT_TRUE(writeGzip(dir.file("good.gz"), data));
    const std::string good = readFile(dir.file("good.gz"));
    ASSERT_GT(good.size(), 100u);

    std::vector<std::string> broken;
    // Without optional fields the header is 10 bytes and the trailer 8. The lengths thus leave a
    // bare header, one byte of compressed data, data cut in the middle, data short of its last
    // byte, no trailer, 3 bytes of CRC-32, and a size short of one byte.
    for (size_t length : {size_t(10), size_t(11), good.size() / 3, good.size() / 2, good.size() - 9, good.size() - 8,
                          good.size() - 5, good.size() - 1})
        broken.push_back(good.substr(0, length));
    // Flips start at offset 10 because nothing checks the time and system bytes in this header.
    // The last three hit the trailer: two in the CRC-32 and one in the top byte of the size.
    for (size_t at : {size_t(10), size_t(11), good.size() / 4, good.size() / 2, good.size() - 12, good.size() - 8,
                      good.size() - 6, good.size() - 1}) {
        std::string flipped = good;
        flipped[at] = char(flipped[at] ^ 0x10);
        broken.push_back(flipped);
    }
    for (size_t i = 0; i < broken.size(); ++i) {
        writeFile(dir.file("broken.gz"), broken[i]);
        Read r = readAll(dir.file("broken.gz"));
        EXPECT_TRUE(r.bad) << "case " << i;
        EXPECT_EQ(lineCount(r.errors), 1u) << "case " << i << ": " << r.errors;
        EXPECT_EQ(r.errors.compare(0, 4, "gzip"), 0) << r.errors;
        // gzip exits with 1 for an error and 2 for a mere warning, so this confirms that the case
        // really is broken.
        EXPECT_EQ(run("gzip -t '" + dir.file("broken.gz") + "' 2>/dev/null"), 1) << "case " << i;
    }
}

TEST(GzipIn, WrongMethodGivesThePlainFile)
{
    Read r = readAll(fixture("gzip/bad-method.gz"));
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.bad);
    // Opening succeeds and the raw bytes, header included, come through unchanged; the message is
    // the sole sign that nothing was decoded.
    EXPECT_EQ(r.errors, "gzip: compression method not 0x8\n");
    EXPECT_EQ(r.data, readFile(fixture("gzip/bad-method.gz")));
}

TEST(GzipIn, PutsBackFourCharactersAfterARefill)
{
    TempDir dir;
    const std::string data = particleBytes(60000); // 720,000 bytes: several refills
    ASSERT_TRUE(writeGzip(dir.file("p.gz"), data));
    for (size_t n : {size_t(1), size_t(4), size_t(5), size_t(4096), size_t(4097), size_t(12289), size_t(131071),
                     size_t(131072), size_t(131073), size_t(262148), size_t(500001)}) {
        // read() goes through the buffer's bulk transfer and get() through its single-character
        // path; both have to keep the last four characters.
        for (bool byRead : {true, false}) {
            std::unique_ptr<std::istream> in(Gzip_In(dir.file("p.gz"), std::ios::in | std::ios::binary));
            std::string got(n, '\0');
            if (byRead) {
                in->read(&got[0], std::streamsize(n));
            } else {
                for (size_t i = 0; i < n; ++i) got[i] = char(in->get());
            }
            ASSERT_TRUE(*in) << n;
            ASSERT_EQ(got, data.substr(0, n));
            const size_t back = std::min<size_t>(n, 4);
            for (size_t i = 0; i < back; ++i) ASSERT_TRUE(in->unget()) << n << " back " << i;
            // The read covers the characters put back and the four after them: for n = 4096 it
            // must give bytes 4092 to 4099.
            std::string again(back + 4, '\0');
            in->read(&again[0], std::streamsize(again.size()));
            EXPECT_EQ(again, data.substr(n - back, back + 4)) << n << (byRead ? " read" : " get");
        }
    }
}

TEST(GzipIn, MaxBytesLeftBoundsWhatIsStillToCome)
{
    TempDir dir;
    // Zeros compress close to deflate's limit, so they test the bound hardest.
    const std::string zeros(20u << 20, '\0');
    const std::string floats = particleBytes(100000);
    for (const std::string* data : {&zeros, &floats}) {
        ASSERT_TRUE(writeGzip(dir.file("b.gz"), *data));
        const uint64_t fileSize = readFile(dir.file("b.gz")).size();
        std::unique_ptr<std::istream> in(Gzip_In(dir.file("b.gz"), std::ios::in | std::ios::binary));
        const BoundedSource* source = dynamic_cast<const BoundedSource*>(in->rdbuf());
        ASSERT_NE(source, nullptr);
        // A deflate match makes at most 258 bytes out of no fewer than 2 bits, which is 1032 bytes
        // for one byte of input. The bound may exceed that by a fixed 65536.
        EXPECT_LE(source->maxBytesLeft(), fileSize * 1032 + 65536);
        std::vector<char> buffer(1 << 16);
        uint64_t consumed = 0;
        for (size_t step : {size_t(1), size_t(1000), size_t(65536), size_t(3)}) {
            // The bound may be too high but must not be lower than what is still to come. It is
            // checked around each read because a read moves bytes from the file into the decoder's
            // buffers, where they still count.
            EXPECT_GE(source->maxBytesLeft(), data->size() - consumed);
            in->read(buffer.data(), std::streamsize(step));
            consumed += uint64_t(in->gcount());
            EXPECT_GE(source->maxBytesLeft(), data->size() - consumed);
        }
        while (in->read(buffer.data(), std::streamsize(buffer.size()))) {}
        EXPECT_TRUE(in->eof());
        EXPECT_FALSE(in->bad());
        EXPECT_EQ(source->maxBytesLeft(), 0u);
    }
}

TEST(GzipOut, WritesAGzipFileThatGzipAndZcatAccept)
{
    TempDir dir;
    const std::string data = particleBytes(50000), empty;
    for (const std::string* content : {&data, &empty}) {
        const std::string path = dir.file("out.gz");
        ASSERT_TRUE(writeGzip(path, *content));
        const std::string file = readFile(path);
        // The explicit length is needed because a string built from the literal alone would end at
        // its first zero byte.
        EXPECT_EQ(file.substr(0, 10), std::string("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10));
        EXPECT_EQ(run("gzip -t '" + path + "'"), 0);
        writeFile(dir.file("expected"), *content);
        EXPECT_EQ(run("zcat '" + path + "' | cmp -s - '" + dir.file("expected") + "'"), 0);
        EXPECT_EQ(readAll(path).data, *content);
        if (content->empty()) {
            // 10 header bytes, 2 of an empty deflate stream and 8 of trailer make 20; the CRC-32
            // and the size of no data are both 0.
            EXPECT_EQ(file, std::string("\x1f\x8b\x08\0\0\0\0\0\0\xff\x03\0\0\0\0\0\0\0\0\0", 20));
        }
    }
}

TEST(GzipOut, FileIsCompleteOnlyOnceFinished)
{
    TempDir dir;
    const std::string path = dir.file("f.gz");
    std::unique_ptr<std::ostream> out(Gzip_Out(path, std::ios::out | std::ios::binary));
    *out << "some text " << 42;
    out->flush();
    EXPECT_NE(run("gzip -t '" + path + "' 2>/dev/null"), 0);
    FinishableSink& sink = dynamic_cast<FinishableSink&>(*out);
    EXPECT_TRUE(sink.finish());
    EXPECT_TRUE(sink.finish()); // idempotent
    EXPECT_EQ(run("gzip -t '" + path + "'"), 0);
    EXPECT_EQ(readAll(path).data, "some text 42");
    *out << "too late";
    EXPECT_TRUE(out->bad());
    // Destroying a finished stream must not add anything: a second trailer or the rejected text
    // would show in the read below.
    out.reset();
    EXPECT_EQ(readAll(path).data, "some text 42");
}

TEST(GzipOut, FailuresToOpenOrWriteAreNotSuccess)
{
    std::unique_ptr<std::ostream> out(Gzip_Out("/nonexistent-dir/x.gz", std::ios::out | std::ios::binary));
    EXPECT_TRUE(out->fail()); // at once, before anything was written
    *out << "data";
    EXPECT_FALSE(dynamic_cast<FinishableSink&>(*out).finish());

    // /dev/full accepts the open and fails every write.
    std::unique_ptr<std::ostream> full(Gzip_Out("/dev/full", std::ios::out | std::ios::binary));
    ASSERT_TRUE(*full);
    const std::string data = particleBytes(1000);
    // The stream state is not checked right after this write, since 12,000 bytes may still sit in
    // a buffer; finish() has to push them out and so meets the failure at the latest.
    full->write(data.data(), std::streamsize(data.size()));
    EXPECT_FALSE(dynamic_cast<FinishableSink&>(*full).finish());
    EXPECT_TRUE(full->bad());
}

TEST(GzipOut, ReadingFromACompressingBufferThrows)
{
    TempDir dir;
    std::unique_ptr<std::ostream> out(Gzip_Out(dir.file("w.gz"), std::ios::out | std::ios::binary));
    try {
        // The call goes straight to the buffer because stream functions by default catch
        // exceptions and turn them into badbit, which would hide this one.
        out->rdbuf()->sgetc();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Attempt to read write only ostream");
    }
}
