// Zip archives: our archives checked by unzip and Python, archives of other tools read back,
// broken archives refused, and the format's limits kept.
#include "Capture.h"
#include "TestUtil.h"
#include "ZIP.h"

#include <gtest/gtest.h>

#include <cstring>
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

// The contents make_fixtures.py puts in its archives.
std::string alpha()
{
    // Gives 2890 bytes: 10 lines of 8, 90 of 9 and 200 of 10. The text must stay equal to what the
    // fixtures hold.
    std::string text;
    for (int i = 0; i < 300; ++i) text += "alpha " + std::to_string(i) + "\n";
    return text;
}
std::string beta()
{
    std::string text;
    for (int i = 0; i < 50; ++i) text += "beta ";
    return text;
}

// Gives the same bytes on each run. Every seventh byte is pseudo-random and the rest repeat a
// 64-step ramp, so the data shrinks under deflate but not to almost nothing.
std::string binaryData(size_t n)
{
    std::string data(n, '\0');
    uint32_t seed = 7;
    for (size_t i = 0; i < n; ++i) {
        // The unsigned product wraps modulo 2^32, which is well defined. The seed advances for
        // each byte, though only every seventh byte uses it.
        seed = seed * 1103515245u + 12345u;
        data[i] = char((i % 7 == 0) ? (seed >> 16) : (i & 0x3f));
    }
    return data;
}

// The outcome of reading one member. A member can be found and still be bad, and data then holds
// what came out before the failure.
struct Member
{
    bool found = false;
    bool bad = false;
    std::string data;
    std::string errors;
};

// Reads a member to its end in blocks and collects the messages printed from the opening on. It
// restarts the capture, so a test must take earlier messages before calling it.
Member readMember(ZipFileReader& reader, const std::string& name)
{
    Member m;
    testutil::captureMessages();
    std::unique_ptr<std::istream> in(reader.Get_File(name));
    if (in) {
        m.found = true;
        char buffer[4096];
        // The last read usually comes short and sets eofbit and failbit, but gcount() still tells
        // how many bytes arrived, so they are appended before the loop ends.
        while (*in) {
            in->read(buffer, sizeof(buffer));
            m.data.append(buffer, size_t(in->gcount()));
        }
        // Only badbit marks an error here, because failbit is also set by a normal read up to the
        // end.
        m.bad = in->bad();
    }
    m.errors = testutil::capturedMessages();
    return m;
}

std::vector<std::string> names(const ZipFileReader& reader)
{
    // The entry put in beforehand must be gone afterwards: Get_File_List replaces the list and
    // does not append to it.
    std::vector<std::string> list = {"left over"};
    reader.Get_File_List(list);
    return list;
}

// Copies four bytes in host order, so the result is right on a little-endian host. The copy avoids
// an unaligned access; at + 4 must not exceed the size.
uint32_t le32(const std::string& bytes, size_t at)
{
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

} // namespace

TEST(ZipFileWriter, ArchivesPassUnzipAndPythonAndReadBack)
{
    TempDir dir;
    const std::string archive = dir.file("out.zip");
    // The names are deliberately out of order: the archive keeps the order of adding, while the
    // reader lists them sorted. The empty member checks that zero bytes also make a valid deflated
    // entry.
    const std::vector<std::pair<std::string, std::string>> members = {
        {"zeta/data.bin", binaryData(300000)}, {"alpha.txt", alpha()}, {"empty", ""}};
    {
        ZipFileWriter writer(archive);
        for (const auto& member : members) {
            // The caller owns the stream. It is destroyed at the end of each pass, before the next
            // member is added.
            std::unique_ptr<std::ostream> out(writer.Add_File(member.first, true));
            out->write(member.second.data(), std::streamsize(member.second.size()));
            EXPECT_TRUE(dynamic_cast<FinishableSink&>(*out).finish()) << member.first;
            // Saves the contents under the member's index, 0 to 2, which is where the Python
            // script looks for them.
            writeFile(dir.file(std::to_string(&member - &members[0])), member.second);
        }
        // Close() must come before the outside tools run, since the archive is complete only after
        // it.
        EXPECT_TRUE(writer.Close());
    }
    EXPECT_EQ(run("unzip -tq '" + archive + "' >/dev/null"), 0);
    // zipfile checks every member's CRC-32 and its local header against the directory.
    writeFile(dir.file("check.py"), "import sys, zipfile\n"
                                    "z = zipfile.ZipFile(sys.argv[1])\n"
                                    "names = [i.filename for i in z.infolist()]\n"
                                    "assert names == ['zeta/data.bin', 'alpha.txt', 'empty'], names\n"
                                    "assert all(i.compress_type == zipfile.ZIP_DEFLATED for i in z.infolist())\n"
                                    "for k, name in enumerate(names):\n"
                                    "    assert z.read(name) == open(sys.argv[2] + '/' + str(k), 'rb').read(), name\n");
    EXPECT_EQ(run("python3 '" + dir.file("check.py") + "' '" + archive + "' '" + dir.path() + "'"), 0);

    // Each local header was patched with the member's final CRC-32 and sizes.
    const std::string bytes = readFile(archive);
    // The first member's local header starts at byte 0. In it the CRC-32 is at offset 14, the
    // compressed size at 18 and the uncompressed size at 22. Without this signature those offsets
    // would mean nothing, hence the ASSERT.
    ASSERT_EQ(le32(bytes, 0), 0x04034b50u);
    EXPECT_EQ(le32(bytes, 22), members[0].second.size());
    EXPECT_GT(le32(bytes, 18), 0u);
    EXPECT_EQ(le32(bytes, 14), uint32_t(crc32(0, reinterpret_cast<const Bytef*>(members[0].second.data()),
                                              uInt(members[0].second.size()))));

    ZipFileReader reader(archive);
    EXPECT_EQ(names(reader), (std::vector<std::string>{"alpha.txt", "empty", "zeta/data.bin"}));
    for (const auto& member : members) {
        Member m = readMember(reader, member.first);
        EXPECT_TRUE(m.found);
        EXPECT_FALSE(m.bad) << member.first << m.errors;
        EXPECT_EQ(m.data, member.second) << member.first;
    }
    // Members can be opened again, in any order, after one was read to its end.
    EXPECT_EQ(readMember(reader, "alpha.txt").data, alpha());
    EXPECT_EQ(readMember(reader, "alpha.txt").data, alpha());
    // Lookup needs the exact name: neither another case nor a mere prefix finds alpha.txt.
    EXPECT_FALSE(readMember(reader, "Alpha.txt").found);
    EXPECT_FALSE(readMember(reader, "alpha").found);
}

TEST(ZipFileReader, ReadsArchivesMadeByZip)
{
    TempDir dir;
    const std::string data = binaryData(100000);
    writeFile(dir.file("a.txt"), alpha());
    writeFile(dir.file("b.bin"), data);
    // Deflated and stored members with zip's extra fields; from a pipe, data descriptors.
    ASSERT_EQ(run("cd '" + dir.path() +
                  "' && zip -q deflated.zip a.txt b.bin && zip -q -0 stored.zip a.txt b.bin"
                  " && cat a.txt | zip -q - - > pipe.zip"),
              0);
    for (const char* archive : {"deflated.zip", "stored.zip"}) {
        ZipFileReader reader(dir.file(archive));
        EXPECT_EQ(names(reader), (std::vector<std::string>{"a.txt", "b.bin"})) << archive;
        EXPECT_EQ(readMember(reader, "a.txt").data, alpha()) << archive;
        Member b = readMember(reader, "b.bin");
        EXPECT_FALSE(b.bad) << b.errors;
        EXPECT_EQ(b.data, data) << archive;
    }
    // zip names a member read from standard input "-".
    ZipFileReader piped(dir.file("pipe.zip"));
    ASSERT_EQ(names(piped), std::vector<std::string>{"-"});
    Member m = readMember(piped, "-");
    EXPECT_FALSE(m.bad) << m.errors;
    EXPECT_EQ(m.data, alpha());
}

TEST(ZipFileReader, ReadsPythonArchives)
{
    const std::string a = alpha(), b = beta();
    // The members stand in the sorted order that the reader lists. The strings with zero bytes
    // carry explicit lengths, as a literal would end at the first one. In signature-in-data.zip,
    // the 4 signature bytes and 18 zeros add up to 22 bytes, the size of a full end record without
    // comment, so taking the first match in the file would find a false directory.
    const struct
    {
        const char* archive;
        std::vector<std::pair<std::string, std::string>> members;
    } cases[] = {
        {"python-deflated.zip", {{"a.txt", a}, {"b.txt", b}, {"dir/c.txt", ""}}},
        {"python-stored.zip", {{"a.txt", a}, {"b.txt", b}}},
        {"data-descriptor.zip", {{"a.txt", a}, {"b.txt", b}}}, // local sizes 0
        {"zip64-local-extra.zip", {{"a.txt", a}}},             // local sizes 0xFFFFFFFF
        {"comment.zip", {{"a.txt", a}}},
        {"signature-in-data.zip", // the end signature in member data
         {{"a.txt", std::string("before PK\x05\x06", 11) + std::string(18, '\0') + " after"}, {"b.txt", b}}},
        {"duplicate-names.zip", {{"a.txt", b}}}, // the later entry wins
    };
    for (const auto& c : cases) {
        // The capture starts before the reader is built, because the constructor reads the
        // directory and prints its messages.
        testutil::captureMessages();
        ZipFileReader reader(fixture(std::string("zip/") + c.archive));
        EXPECT_EQ(testutil::capturedMessages(), "") << c.archive;
        std::vector<std::string> expected;
        for (const auto& member : c.members) expected.push_back(member.first);
        EXPECT_EQ(names(reader), expected) << c.archive;
        for (const auto& member : c.members) {
            Member m = readMember(reader, member.first);
            EXPECT_FALSE(m.bad) << c.archive << " " << member.first << ": " << m.errors;
            EXPECT_EQ(m.data, member.second) << c.archive << " " << member.first;
            EXPECT_EQ(m.errors, "") << c.archive;
        }
    }
}

TEST(ZipFileReader, BadArchivesAndMembersAreRefusedWithOneMessage)
{
    // A damaged directory gives a message and lists the entries read before the damage, possibly
    // none. A damaged member leaves the directory silent and shows only when that member is read.
    const struct
    {
        const char* archive;
        const char* directoryMessage; // while reading the directory
        std::vector<std::string> names;
        const char* memberMessage; // while reading a.txt
    } cases[] = {
        {"empty.zip", "ZIP: Invalid read buffer size\n", {}, ""},
        {"three-bytes.zip", "ZIP: Failed to find zip header\n", {}, ""},
        {"zip64-archive.zip", "ZIP: zip64 archives are not supported\n", {}, ""},
        {"bad-central-signature.zip", "Did not find global header signature\n", {"a.txt"}, ""},
        {"encrypted.zip", "", {"a.txt"}, "ZIP: encrypted members are not supported\n"},
        {"unsupported-method.zip",
         "",
         {"a.txt"},
         "ZIP: got unrecognized compressed data (Supported deflate/uncompressed)\n"},
        {"bad-local-signature.zip", "", {"a.txt"}, "Did not find local header signature\n"},
        {"short-compressed-size.zip", "", {"a.txt"}, "ZIP: unexpected end of member data\n"},
        {"stored-short-compressed-size.zip", "", {"a.txt"}, "ZIP: unexpected end of member data\n"},
    };
    for (const auto& c : cases) {
        testutil::captureMessages();
        ZipFileReader reader(fixture(std::string("zip/") + c.archive));
        EXPECT_EQ(testutil::capturedMessages(), c.directoryMessage) << c.archive;
        EXPECT_EQ(names(reader), c.names) << c.archive;
        // Without a listed name or an expected member message there is nothing to read in this
        // case.
        if (c.names.empty() || !*c.memberMessage) continue;
        Member m = readMember(reader, "a.txt");
        // Get_File still returns a stream for a member it cannot read; the failure shows as badbit
        // on that stream, not as a null pointer.
        EXPECT_TRUE(m.found);
        EXPECT_TRUE(m.bad) << c.archive;
        EXPECT_EQ(m.errors, c.memberMessage) << c.archive;
        // Whatever was delivered before the failure must be a true beginning of the contents. No
        // data at all passes too.
        EXPECT_EQ(alpha().compare(0, m.data.size(), m.data), 0) << c.archive;
    }
    // A member that sends the archive stream past its end does not spoil the next one.
    ZipFileReader pastEnd(fixture("zip/offset-past-end.zip"));
    // b.txt has to be read first, since its failure is what could disturb the archive stream that
    // a.txt then uses.
    Member b = readMember(pastEnd, "b.txt");
    EXPECT_TRUE(b.bad);
    EXPECT_EQ(b.errors, "ZIP: Unexpected end of file in local header\n");
    EXPECT_EQ(readMember(pastEnd, "a.txt").data, alpha());

    // The bad central entry does not spoil the member before it.
    testutil::captureMessages();
    ZipFileReader reader(fixture("zip/bad-central-signature.zip"));
    // The directory's message is dropped here, as the table above already checks it.
    testutil::capturedMessages();
    EXPECT_EQ(readMember(reader, "a.txt").data, alpha());
}

TEST(ZipFileReader, MembersBoundTheirBytes)
{
    ZipFileReader reader(fixture("zip/python-stored.zip"));
    std::unique_ptr<std::istream> in(reader.Get_File("a.txt"));
    ASSERT_TRUE(in);
    // The bound is a second interface of the stream's buffer, so it is reached by a cross cast,
    // which gives null if the buffer lacks it.
    const BoundedSource* source = dynamic_cast<const BoundedSource*>(in->rdbuf());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->maxBytesLeft(), alpha().size());
    char buffer[100];
    in->read(buffer, sizeof(buffer));
    // The bound falls by the bytes delivered: 2890 - 100 leaves 2790.
    EXPECT_EQ(source->maxBytesLeft(), alpha().size() - sizeof(buffer));

    ZipFileReader deflatedReader(fixture("zip/python-deflated.zip"));
    std::unique_ptr<std::istream> deflated(deflatedReader.Get_File("a.txt"));
    const BoundedSource* bound = dynamic_cast<const BoundedSource*>(deflated->rdbuf());
    ASSERT_NE(bound, nullptr);
    // For deflated data the bound is only an upper limit, but it must count unpacked bytes: the
    // compressed size would be less than 2890 and fail here.
    EXPECT_GE(bound->maxBytesLeft(), alpha().size());
}

TEST(ZipFileWriter, WriteFailuresAreNotSuccess)
{
    // /dev/full accepts the open and fails every write.
    ZipFileWriter writer("/dev/full");
    std::unique_ptr<std::ostream> out(writer.Add_File("a.bin", true));
    // About 150,000 of these bytes are pseudo-random, so deflate has plenty to write and the
    // failure does not hide in a small buffer.
    const std::string data = binaryData(1 << 20);
    out->write(data.data(), std::streamsize(data.size()));
    EXPECT_FALSE(dynamic_cast<FinishableSink&>(*out).finish());
    EXPECT_TRUE(out->bad());
    out.reset();
    // A member's failure sticks to the archive, so Close() reports it even after that member's
    // stream is gone.
    EXPECT_FALSE(writer.Close());
}

TEST(ZipFiles, UnopenableArchivesThrow)
{
    for (int writing = 0; writing < 2; ++writing) {
        try {
            if (writing)
                ZipFileWriter writer("/nonexistent-dir/out.zip");
            else
                ZipFileReader reader("/nonexistent-dir/in.zip");
            // Reached only if the constructor returns. An exception of another type is not caught
            // below and fails the test as well.
            FAIL() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "ZIP: Invalid file handle");
        }
    }
}

TEST(ZipFileWriter, RefusesToPassTheFormatsLimits)
{
    TempDir dir;
    const std::string archive = dir.file("many.zip");
    {
        ZipFileWriter writer(archive);
        testutil::captureMessages();
        // The format stores the length of a name in 16 bits, so 70000 cannot be written.
        std::unique_ptr<std::ostream> longName(writer.Add_File(std::string(70000, 'n'), true));
        EXPECT_EQ(testutil::capturedMessages(), "ZIP: member name is longer than 65535 bytes\n");
        // A refused member still gives a stream, already failed, so callers need not test for
        // null.
        EXPECT_TRUE(longName->fail());
        longName.reset();
        // Adds "0" to "65534", which fills the archive exactly, so the refused long name must not
        // count as a member. Each stream is deleted without finish(), and the member must still be
        // complete, as the unzip check at the end confirms.
        for (int i = 0; i < 65535; ++i) delete writer.Add_File(std::to_string(i), true);
        testutil::captureMessages();
        std::unique_ptr<std::ostream> extra(writer.Add_File("one too many", true));
        EXPECT_EQ(testutil::capturedMessages(), "ZIP: an archive holds at most 65535 members\n");
        EXPECT_TRUE(extra->fail());
        *extra << "lost";
        // Data sent to a refused member must not be reported as stored.
        EXPECT_FALSE(dynamic_cast<FinishableSink&>(*extra).finish());
        extra.reset();
        // Close() returns false because of the refusals, yet it still writes the directory, which
        // the reader below depends on.
        EXPECT_FALSE(writer.Close());
    }
    // What was written before the refusals is a valid archive of 65,535 members.
    ZipFileReader reader(archive);
    std::vector<std::string> list;
    reader.Get_File_List(list);
    EXPECT_EQ(list.size(), 65535u);
    EXPECT_TRUE(readMember(reader, "65534").found);
    EXPECT_EQ(run("unzip -tq '" + archive + "' >/dev/null"), 0);
}

TEST(ZipFileReader, MembersWhoseDataMissesTheirCrcFailLikeABadGzipTrailer)
{
    TempDir dir;
    for (const char* archive : {"python-stored.zip", "python-deflated.zip"}) {
        // The directory entry of a.txt says another CRC-32; the local header keeps the true one.
        std::string bytes = readFile(fixture(std::string("zip/") + archive));
        // Finds the first central directory entry by its signature. The explicit length keeps all
        // four bytes.
        const size_t entry = bytes.find(std::string("PK\x01\x02", 4));
        size_t at = entry;
        // An entry's name starts 46 bytes after its signature. The search goes on from entry to
        // entry until the name is a.txt; npos is tested first, so compare never gets an invalid
        // position.
        while (at != std::string::npos && bytes.compare(at + 46, 5, "a.txt") != 0)
            at = bytes.find(std::string("PK\x01\x02", 4), at + 4);
        ASSERT_NE(at, std::string::npos) << archive;
        // The CRC-32 is at offset 16 of a directory entry. Flipping one bit of it leaves the data
        // and every other field as they were.
        bytes[at + 16] ^= 0x01;
        const std::string path = dir.file(archive);
        writeFile(path, bytes);
        ZipFileReader reader(path);

        Member m = readMember(reader, "a.txt");
        EXPECT_TRUE(m.bad) << archive;
        EXPECT_EQ(m.errors, "ZIP: member data does not match its CRC-32\n") << archive;
        // The last byte is held back when the CRC-32 does not match: 2889 of the 2890 bytes
        // arrive. A caller that knows the size and stops there would otherwise never see the
        // error.
        EXPECT_EQ(m.data, alpha().substr(0, alpha().size() - 1)) << archive;

        // A reader taking exactly the member's bytes still comes short.
        testutil::captureMessages();
        std::unique_ptr<std::istream> in(reader.Get_File("a.txt"));
        std::string exact(alpha().size(), '\0');
        in->read(&exact[0], std::streamsize(exact.size()));
        EXPECT_LT(size_t(in->gcount()), alpha().size()) << archive;
        EXPECT_TRUE(in->bad()) << archive;
        // The stream is destroyed before the messages are compared, so this also shows that
        // closing it does not print the error a second time.
        in.reset();
        EXPECT_EQ(testutil::capturedMessages(), "ZIP: member data does not match its CRC-32\n");

        // The other member is untouched.
        Member b = readMember(reader, "b.txt");
        EXPECT_FALSE(b.bad) << archive << ": " << b.errors;
        EXPECT_EQ(b.data, beta()) << archive;
    }
}
