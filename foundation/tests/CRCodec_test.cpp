// CRCodec_test.cpp: the codec buffer: block sizes, segments, base64, form encoding, gzip files
// read and written in agreement with the system's gzip program, and the codec's temp files.
#include "foundation/CRCodec.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CReadStream.h"
#include "testing/TempDir.h"

namespace {

using vt::testing::ReadFileBytes;
using vt::testing::TempDir;
using vt::testing::WriteFileBytes;

// A stream that reports any length and hands out its bytes at most `chunk` at a time.
class FakeStream : public CReadStream {
public:
    // The reported length is independent of the bytes held, so a test can announce 4 GB and
    // deliver three bytes.
    FakeStream(std::string bytes, ULONGLONG reported, UINT chunk = 1u << 30)
        : m_bytes(std::move(bytes)), m_reported(reported), m_chunk(chunk)
    {
    }
    UINT Read(void* buf, UINT count) override
    {
        // Gives the smallest of the room asked for, the chunk limit and the bytes left; once all
        // are handed out this is 0, the end of the stream.
        size_t n = std::min<size_t>({count, m_chunk, m_bytes.size() - m_pos});
        std::memcpy(buf, m_bytes.data() + m_pos, n);
        m_pos += n;
        return static_cast<UINT>(n);
    }
    ULONGLONG GetLength() const override { return m_reported; }

private:
    std::string m_bytes;
    ULONGLONG m_reported;
    UINT m_chunk;
    size_t m_pos = 0;
};

// Joins the segments through GetData and checks two rules on the way: a zero byte follows the last
// byte, and the count agrees with total. The array belongs to the caller, hence the delete[].
std::string Contents(CRCodec& codec)
{
    int count = -1;
    char* data = codec.GetData(&count);
    std::string s(data, static_cast<size_t>(count));
    EXPECT_EQ(data[count], 0) << "GetData is zero-terminated";
    delete[] data;
    EXPECT_EQ(count, codec.total);
    return s;
}

// Shows how the contents are split into blocks, which the joined result of Contents cannot reveal.
std::vector<int> SegmentLengths(const CRCodec& codec)
{
    std::vector<int> lens;
    for (INT_PTR i = 0; i < codec.segments.GetSize(); ++i)
        lens.push_back(codec.segments[i]->len);
    return lens;
}

// The seed fixes the mt19937 sequence, so a failing test fails again with the same bytes.
std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

// Compressible text with some variety, so that gzip has real work to do.
std::string SampleText(size_t n)
{
    std::string s;
    for (int i = 0; s.size() < n; ++i)
        s += "<item id=\"" + std::to_string(i * 7919 % 100003) + "\">caf\xC3\xA9 & co</item>\n";
    // Cuts the last item wherever n falls, so the text need not end on a whole line or character.
    s.resize(n);
    return s;
}

// Returns the status of std::system, where 0 means success. Commands take paths from dir.file,
// while the codec is given those from dir.windows.
int Shell(const std::string& command)
{
    return std::system(command.c_str());
}

} // namespace

// The quarter is held between 8192 and 16 MB (16 << 20): 32767 / 4 is 8191 and is raised to 8192,
// 40000 / 4 stays 10000, and 4 GB / 4 would be 1 GB and is lowered to 16 MB.
TEST(CRCodec, BlockSizeOfAStreamIsAQuarterOfItsLength)
{
    struct Case {
        const char* id;
        ULONGLONG reported;
        int want;
    };
    // In the last case a length cut to 32 bits would look like 40000 and give 10000, so the
    // expected 16 MB proves that the full 64-bit length is used.
    const Case cases[] = {
        {"unknown length", 0, 8192},
        {"just below 32 KB", 32767, 8192},
        {"32 KB", 32768, 8192},
        {"40000 bytes", 40000, 10000},
        {"a server announcing 4 GB gets no 1 GB block", 1ull << 32, 16 << 20},
        {"beyond 32 bits", (1ull << 40) + 40000, 16 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CRCodec codec;
        FakeStream stream("abc", c.reported);
        // The result counts the bytes that really arrived; the announced length decides the block
        // size alone.
        EXPECT_EQ(codec.ReadStream(&stream), 3);
        EXPECT_EQ(codec.blockSize, c.want);
        EXPECT_EQ(Contents(codec), "abc");
    }
}

TEST(CRCodec, FilesAreReadInAFewWholeBlocks)
{
    TempDir dir;
    // A quarter of 40004 is 10001, a multiple of neither 3 nor 4, so both base64 roundings become
    // visible in the table below.
    const std::string bytes = RandomBytes(40004, 1);
    ASSERT_TRUE(WriteFileBytes(dir.file("raw.bin"), bytes));
    ASSERT_TRUE(WriteFileBytes(dir.file("small.bin"), "xyz"));
    ASSERT_EQ(Shell("gzip -c -n " + dir.file("raw.bin") + " > " + dir.file("raw.gz")), 0);

    struct Case {
        const char* id;
        int (CRCodec::*read)(const char*);
        std::string file;
        int blockSize;
    };
    // Base64 decoding takes groups of 4 characters and encoding takes groups of 3 bytes. Blocks
    // made of whole groups can be converted one by one, without carrying a rest over or padding in
    // the middle of the output.
    const Case cases[] = {
        {"raw: a quarter of the size", &CRCodec::ReadFile, "raw.bin", 10001},
        {"raw: small file", &CRCodec::ReadFile, "small.bin", 8192},
        {"base64 text: rounded down to a multiple of 4", &CRCodec::ReadBase64File, "raw.bin", 10000},
        {"base64 encoding: rounded up to a multiple of 3", &CRCodec::ReadFileBase64, "raw.bin", 10002},
        {"base64 encoding: 8192 becomes 8193", &CRCodec::ReadFileBase64, "small.bin", 8193},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CRCodec codec;
        // Random bytes are not base64, so for that case just success is asked for, not a
        // particular number of decoded bytes.
        ASSERT_GE((codec.*c.read)(dir.windows(c.file).c_str()), 0);
        EXPECT_EQ(codec.blockSize, c.blockSize);
    }

    CRCodec raw;
    ASSERT_EQ(raw.ReadFile(dir.windows("raw.bin").c_str()), 40004);
    // Four blocks of 10001 use up the 40004 bytes exactly, and no empty fifth segment may follow.
    EXPECT_EQ(SegmentLengths(raw), (std::vector<int>{10001, 10001, 10001, 10001}));
    EXPECT_EQ(Contents(raw), bytes);

    // A gzip file is sized by its compressed length; it inflates to the original.
    CRCodec gz;
    ASSERT_EQ(gz.ReadGzipFile(dir.windows("raw.gz").c_str()), 40004);
    EXPECT_EQ(Contents(gz), bytes);
}

TEST(CRCodec, AStreamGivingShortReadsStillFillsWholeBlocks)
{
    const std::string bytes = RandomBytes(40000, 2);
    // At 100 bytes a read, a block of 10000 takes a hundred reads. Storing a segment per read
    // would give 400 segments instead of four.
    FakeStream stream(bytes, bytes.size(), 100);
    CRCodec codec;
    ASSERT_EQ(codec.ReadStream(&stream), 40000);
    EXPECT_EQ(SegmentLengths(codec), (std::vector<int>{10000, 10000, 10000, 10000}));
    EXPECT_EQ(Contents(codec), bytes);
}

// An empty file is a success with 0 bytes, unlike a missing one, which gives -1. It still replaces
// the old contents, which is why each codec starts with "old".
TEST(CRCodec, EmptyFilesGiveNoSegment)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.file("empty"), ""));
    ASSERT_EQ(Shell("gzip -c -n " + dir.file("empty") + " > " + dir.file("empty.gz")), 0);
    struct Case {
        const char* id;
        int (CRCodec::*read)(const char*);
        const char* file;
    };
    const Case cases[] = {
        {"raw", &CRCodec::ReadFile, "empty"},
        {"base64 text", &CRCodec::ReadBase64File, "empty"},
        {"base64 encoding", &CRCodec::ReadFileBase64, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CRCodec codec;
        codec.AppendText("old");
        EXPECT_EQ((codec.*c.read)(dir.windows(c.file).c_str()), 0);
        EXPECT_EQ(codec.segments.GetSize(), 0);
        int count = -1;
        char* data = codec.GetData(&count);
        EXPECT_EQ(count, 0);
        // Even with no segment GetData returns an array holding the closing zero, and the caller
        // must free it.
        EXPECT_EQ(data[0], 0);
        delete[] data;
    }
    // One file is a valid gzip stream with nothing in it, the other has no bytes at all, not even
    // a gzip header; both count as empty.
    for (const char* file : {"empty.gz", "empty"}) {
        SCOPED_TRACE(std::string("gzip: ") + file);
        CRCodec gz;
        gz.AppendText("old");
        EXPECT_EQ(gz.ReadGzipFile(dir.windows(file).c_str()), 0);
        EXPECT_EQ(gz.segments.GetSize(), 0);
    }
}

// A file that cannot be opened leaves the buffer as it was. Corrupt gzip data, by contrast,
// empties it, as the test of the cap shows.
TEST(CRCodec, AMissingFileGivesMinusOneAndKeepsTheContents)
{
    TempDir dir;
    const std::string missing = dir.windows("missing.bin");
    struct Case {
        const char* id;
        int (CRCodec::*read)(const char*);
    };
    const Case cases[] = {
        {"ReadFile", &CRCodec::ReadFile},
        {"ReadBase64File", &CRCodec::ReadBase64File},
        {"ReadFileBase64", &CRCodec::ReadFileBase64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CRCodec codec;
        codec.AppendText("kept");
        EXPECT_EQ((codec.*c.read)(missing.c_str()), -1);
        EXPECT_EQ(Contents(codec), "kept");
    }
    CRCodec gz;
    gz.AppendText("kept");
    EXPECT_EQ(gz.ReadGzipFile(missing.c_str()), -1);
    EXPECT_EQ(Contents(gz), "kept");
    // Failed writes give -1 too, here because the folder does not exist.
    EXPECT_EQ(gz.WriteGzipFile(dir.windows("no-such-folder\\x.gz").c_str()), -1);
    EXPECT_EQ(gz.WriteFile(dir.windows("no-such-folder\\x.txt").c_str(), FALSE), -1);
}

TEST(CRCodec, Base64FollowsRfc4648)
{
    TempDir dir;
    struct Case {
        std::string bytes;
        std::string text;
    };
    // Text length is 4 characters for every started group of 3 bytes, so 4 bytes give 8. The bytes
    // 00 FF FE split into the 6-bit values 0, 15, 63 and 62, which are A, P, / and +; the explicit
    // length 3 keeps the leading zero byte in the string.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xFF\xFE", 3), "AP/+"},
        {"123456789", "MTIzNDU2Nzg5"}, // 12 characters without padding: 9 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(WriteFileBytes(dir.file("bytes"), c.bytes));
        ASSERT_TRUE(WriteFileBytes(dir.file("text"), c.text));
        CRCodec encode;
        EXPECT_EQ(encode.ReadFileBase64(dir.windows("bytes").c_str()), static_cast<int>(c.text.size()));
        EXPECT_EQ(Contents(encode), c.text);
        CRCodec decode;
        EXPECT_EQ(decode.ReadBase64File(dir.windows("text").c_str()), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(Contents(decode), c.bytes);
    }
}

TEST(CRCodec, Base64OfLargeFilesMatchesTheSystemsBase64Program)
{
    TempDir dir;
    // Several blocks each way, and a length that needs padding at the very end.
    const std::string bytes = RandomBytes(300001, 3);
    ASSERT_TRUE(WriteFileBytes(dir.file("bytes"), bytes));
    // -w0 turns off line wrapping, as the codec's output has no line breaks.
    ASSERT_EQ(Shell("base64 -w0 " + dir.file("bytes") + " > " + dir.file("reference")), 0);

    CRCodec encode;
    // 300001 bytes are 100000 full groups and one byte over: 100001 groups of 4 characters, 400004
    // in all, ending in "==". Padding at the end of an earlier block would change both the length
    // and the text.
    ASSERT_EQ(encode.ReadFileBase64(dir.windows("bytes").c_str()), 400004);
    EXPECT_GT(encode.segments.GetSize(), 1);
    const std::string text = Contents(encode);
    EXPECT_EQ(text, ReadFileBytes(dir.file("reference")));

    ASSERT_EQ(encode.WriteFile(dir.windows("text").c_str(), FALSE), 400004);
    CRCodec decode;
    ASSERT_EQ(decode.ReadBase64File(dir.windows("text").c_str()), 300001);
    EXPECT_GT(decode.segments.GetSize(), 1);
    EXPECT_EQ(Contents(decode), bytes);
}

// Base64DecodedLength is the room to reserve and Base64DecodeBlock returns what it wrote, which
// may be less but not more.
TEST(CRCodec, Base64PrimitivesOnTextThatIsNotBase64)
{
    struct Case {
        const char* text;
        int length;   // Base64DecodedLength
        int written;  // Base64DecodeBlock
    };
    // "QQ==QUJD" has 8 characters and no padding at its end, so 6 bytes are reserved, but its
    // groups yield 1 and 3 bytes, 4 together. "QUJDRA" has one whole group, hence 3.
    const Case cases[] = {
        {"QQ==", 1, 1},
        {"QUI=", 2, 2},
        {"QUJD", 3, 3},
        {"QUJDRA", 3, 3},     // a cut last group adds nothing
        {"A=", 0, 0},         // shorter than a group: nothing, and no negative length
        {"==", 0, 0},
        {"QQ==QUJD", 6, 4},   // padding inside: fewer bytes, never more
        {"Q!Q?", 3, 3},       // characters outside the alphabet decode to something
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int n = static_cast<int>(std::strlen(c.text));
        EXPECT_EQ(Base64DecodedLength(n, c.text), c.length);
        // The extra byte keeps the vector from being empty when the length is 0, so data() points
        // at real storage.
        std::vector<unsigned char> out(static_cast<size_t>(c.length) + 1, 0xAA);
        EXPECT_EQ(Base64DecodeBlock(out.data(), c.text, n), c.written);
    }
}

TEST(CRCodec, AppendTextUrlEncodeAndGetText)
{
    struct Case {
        const char* id;
        std::vector<std::string> texts; // each put in front with AppendText
        bool encode;
        std::string want;
    };
    // In form encoding a blank becomes "+" and the letters stay, while the other characters tried
    // here become "%" and two upper-case hex digits, including "-", "_", "." and "*". UTF-8 text
    // is encoded byte by byte, so C3 A9 becomes %C3%A9.
    const Case cases[] = {
        {"AppendText goes in front", {"xyz", "a=1&"}, false, "a=1&xyz"},
        {"form encoding", {"A z+/="}, true, "A+z%2B%2F%3D"},
        {"punctuation and high bytes", {"a b&c-d_.*~\xC3\xA9"}, true, "a+b%26c%2Dd%5F%2E%2A%7E%C3%A9"},
        {"blanks only", {"a b  c"}, true, "a+b++c"},
        {"every segment", {"x y", "k=", "z"}, true, "z" "k%3D" "x+y"},
        {"control bytes", {"\t\r\n"}, true, "%09%0D%0A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CRCodec codec;
        // Each text goes in front of the earlier ones, so the result reads in reverse order of the
        // list: "x y", "k=", "z" gives "zk=x y" before encoding.
        for (const std::string& t : c.texts)
            codec.AppendText(t.c_str());
        if (c.encode)
            codec.UrlEncode();
        EXPECT_EQ(Contents(codec), c.want);
        CString text;
        codec.GetText(text);
        EXPECT_EQ(text.str(), c.want);
    }
}

TEST(CRCodec, GetTextStopsAtTheFirstZeroByte)
{
    struct Case {
        const char* id;
        std::string bytes;
        std::string want;
    };
    // The lengths are given explicitly because a string built from the bare literal would end at
    // its first zero byte.
    const Case cases[] = {
        {"zero in the middle", std::string("ab\0cd", 5), "ab"},
        {"zero first", std::string("\0ab", 3), ""},
        {"no zero", "abcd", "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A reported length of 0 means unknown, and the stream must still be read to its end.
        FakeStream stream(c.bytes, 0);
        CRCodec codec;
        ASSERT_EQ(codec.ReadStream(&stream), static_cast<int>(c.bytes.size()));
        CString text("old");
        codec.GetText(text);
        EXPECT_EQ(text.str(), c.want);
        EXPECT_EQ(Contents(codec), c.bytes) << "zero bytes are ordinary content";
    }
    // A zero byte in a later segment ends the text there.
    CRCodec codec;
    FakeStream stream(std::string("cd\0e", 4), 0);
    codec.ReadStream(&stream);
    codec.AppendText("ab");
    CString text;
    codec.GetText(text);
    EXPECT_EQ(text, "abcd");
    // Join(3) puts three zero bytes after the contents: "ab" and "cd\0e" are 6 bytes, so 9 can be
    // compared. The zero inside the data does not stop it as it stops GetText. The caller frees
    // the array.
    char* joined = codec.Join(3);
    EXPECT_EQ(std::string(joined, 9), std::string("abcd\0e\0\0\0", 9));
    delete[] joined;
}

TEST(CRCodec, GzipFilesAgreeWithTheSystemsGzipProgram)
{
    TempDir dir;
    struct Case {
        const char* id;
        std::string bytes;
    };
    // The cases cover text that shrinks well, random bytes that hardly shrink at all, and the
    // smallest file that is not empty.
    const Case cases[] = {
        {"text", SampleText(200000)},
        {"binary", RandomBytes(70000, 4)},
        {"one byte", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // gzip -> ReadGzipFile
        ASSERT_TRUE(WriteFileBytes(dir.file("in"), c.bytes));
        ASSERT_EQ(Shell("gzip -c -9 " + dir.file("in") + " > " + dir.file("in.gz")), 0);
        CRCodec read;
        ASSERT_EQ(read.ReadGzipFile(dir.windows("in.gz").c_str()), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(Contents(read), c.bytes);

        // WriteGzipFile -> gzip -t, gunzip; written over the file it was read from, as an
        // upload does.
        CRCodec write;
        ASSERT_EQ(write.ReadFile(dir.windows("in").c_str()), static_cast<int>(c.bytes.size()));
        // The whole input is already in memory, so its file can be overwritten. The return value
        // is the number of bytes before compression, not the size of the file written.
        ASSERT_EQ(write.WriteGzipFile(dir.windows("in").c_str()), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(Shell("gzip -t " + dir.file("in") + " 2>/dev/null"), 0);
        // Feeding gunzip through standard input avoids its check of the file name, which has no
        // .gz suffix here.
        ASSERT_EQ(Shell("gunzip -c < " + dir.file("in") + " > " + dir.file("out")), 0);
        EXPECT_EQ(ReadFileBytes(dir.file("out")), c.bytes);

        CRCodec back;
        ASSERT_EQ(back.ReadGzipFile(dir.windows("in").c_str()), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(Contents(back), c.bytes);
    }
}

TEST(CRCodec, GzipReadingRefusesCorruptDataAndHonoursTheCap)
{
    TempDir dir;
    // 20 MB of zero bytes compress to about 20 KB.
    ASSERT_EQ(Shell("head -c 20000000 /dev/zero | gzip -c > " + dir.file("bomb.gz")), 0);
    const std::string good = ReadFileBytes(dir.file("bomb.gz"));
    // Half of the file lacks the end of the compressed data and the trailer with checksum and
    // length, so reading has to fail.
    ASSERT_TRUE(WriteFileBytes(dir.file("cut.gz"), good.substr(0, good.size() / 2)));
    std::string flipped = good;
    // XOR with a value other than zero is sure to change the byte, whatever it was.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
    ASSERT_TRUE(WriteFileBytes(dir.file("flipped.gz"), flipped));

    struct Case {
        const char* id;
        const char* file;
        int cap;
        int want;
    };
    // The cap is inclusive: 20000000 bytes pass a cap of 20000000 and fail one of 19999999. A cap
    // of 0 means no limit.
    const Case cases[] = {
        {"cap passed: refused", "bomb.gz", 1000000, -1},
        {"cap one byte short", "bomb.gz", 19999999, -1},
        {"cap met exactly", "bomb.gz", 20000000, 20000000},
        {"no cap", "bomb.gz", 0, 20000000},
        {"cut short", "cut.gz", 0, -1},
        {"corrupt", "flipped.gz", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CRCodec codec;
        codec.AppendText("old");
        EXPECT_EQ(codec.ReadGzipFile(dir.windows(c.file).c_str(), c.cap), c.want);
        // After a refusal neither the part already inflated nor the previous "old" may remain, so
        // a caller cannot take a fragment for the whole.
        if (c.want < 0) {
            EXPECT_EQ(codec.total, 0);
            EXPECT_EQ(codec.segments.GetSize(), 0);
        } else {
            EXPECT_EQ(codec.total, c.want);
        }
    }
}

TEST(CRCodec, WriteFileInTextAndBinaryMode)
{
    TempDir dir;
    CRCodec codec;
    codec.AppendText("two\n");
    codec.AppendText("one\n");
    // The old contents are longer than the new ones, so a file that was not truncated would show a
    // leftover tail.
    ASSERT_TRUE(WriteFileBytes(dir.file("t.txt"), "previous, longer contents"));
    // The result counts the 8 bytes of the buffer, although text mode writes 10 by turning each
    // "\n" into "\r\n".
    EXPECT_EQ(codec.WriteFile(dir.windows("t.txt").c_str(), TRUE), 8);
    EXPECT_EQ(ReadFileBytes(dir.file("t.txt")), "one\r\ntwo\r\n");
    EXPECT_EQ(codec.WriteFile(dir.windows("b.bin").c_str(), FALSE), 8);
    EXPECT_EQ(ReadFileBytes(dir.file("b.bin")), "one\ntwo\n");
    EXPECT_EQ(Contents(codec), "one\ntwo\n") << "writing leaves the contents";
}

TEST(CRCodec, CopyStreamToFile)
{
    TempDir dir;
    const std::string bytes = RandomBytes(20000, 5);
    CMemFile mem(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    // The existing file is 10000 bytes longer than the copy, so the comparison also proves that
    // the old end is gone.
    ASSERT_TRUE(WriteFileBytes(dir.file("copy"), std::string(30000, 'z')));
    EXPECT_EQ(CopyStreamToFile(&mem, dir.windows("copy").c_str()), 20000);
    EXPECT_EQ(ReadFileBytes(dir.file("copy")), bytes);

    FakeStream empty("", 0);
    EXPECT_EQ(CopyStreamToFile(&empty, dir.windows("empty").c_str()), 0);
    struct stat st{};
    // An empty stream must still create its file: stat finds it, with size 0.
    EXPECT_EQ(stat(dir.file("empty").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);

    FakeStream some("abc", 3);
    EXPECT_EQ(CopyStreamToFile(&some, dir.windows("no-such-folder\\copy").c_str()), -1);
}

// Making a name also creates the file, which reserves the name, so two calls in a row must differ
// even though nothing was written in between.
TEST(CRCodec, TempFilesAreNewEmptyAndPrivate)
{
    TempDir dir;
    // Set before the first name is made, so that the files land in this test's own folder, where
    // stat looks for them.
    vt::testing::ScopedEnv tmp("TMPDIR", dir.path());
    CString first, second;
    MakeCodecTempFileName(first);
    MakeCodecTempFileName(second);
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_NE(first, second);
    for (const CString* name : {&first, &second}) {
        SCOPED_TRACE(name->GetString());
        // Takes the part after the last backslash, because the returned name is a Windows path
        // while stat needs the file under the folder's native path.
        const std::string file = name->str().substr(name->str().rfind('\\') + 1);
        EXPECT_EQ(file.rfind("RCo", 0), 0u);
        struct stat st{};
        ASSERT_EQ(stat(dir.file(file).c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 0);
        // 0600 lets the owner alone read and write the file.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }

    // The upload's round: raw XML in, gzip back over the same file, base64 out, form-encoded,
    // form fields in front.
    ASSERT_TRUE(WriteFileBytes(dir.file(first.str().substr(first.str().rfind('\\') + 1)), SampleText(5000)));
    CRCodec codec;
    ASSERT_EQ(codec.ReadFile(first), 5000);
    ASSERT_EQ(codec.WriteGzipFile(first), 5000);
    codec.Clear();
    ASSERT_GT(codec.ReadFileBase64(first), 0);
    // Encoding must come before the form fields are put in front. The other way round, the "=" and
    // "&" that separate the fields would turn into %3D and %26.
    codec.UrlEncode();
    codec.AppendText("user=a&data=");
    std::string body = Contents(codec);
    EXPECT_EQ(body.rfind("user=a&data=", 0), 0u);
    // The search starts at 12, the length of "user=a&data=", so the "=" signs of the fields
    // themselves are passed over.
    EXPECT_EQ(body.find_first_of("+/= ", 12), std::string::npos) << "base64 punctuation is percent-encoded";
}

TEST(CRCodec, TempFileNameIsEmptyWhenNoneCanBeMade)
{
    TempDir dir;
    vt::testing::ScopedEnv tmp("TMPDIR", dir.file("no-such-folder"));
    // Starting from "old" shows that a failure clears the name, so callers can test for it with
    // IsEmpty.
    CString name("old");
    MakeCodecTempFileName(name);
    EXPECT_TRUE(name.IsEmpty());
}
