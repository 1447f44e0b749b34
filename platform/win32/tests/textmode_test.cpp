// textmode_test.cpp: CR LF written for line feeds and read back as line breaks.
#include "platform/win32/textmode.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/error.h"
#include "testing/TempDir.h"

using namespace vt::win32;

TEST(TextMode, PureConversions)
{
    struct Case {
        const char* id;
        std::string text;
        std::string crlf;
    };
    // Each row is checked in both directions, so the crlf text must be exactly what ToCrLf makes
    // and must also lead back to the text. That holds for a lone CR because neither direction
    // changes it.
    const Case cases[] = {
        {"one break", "a\nb", "a\r\nb"},
        {"trailing break", "a\nb\n", "a\r\nb\r\n"},
        {"lone CR kept", "a\rb\n", "a\rb\r\n"},
        {"empty lines", "\n\n", "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ToCrLf(c.text), c.crlf);
        EXPECT_EQ(FromCrLf(c.crlf), c.text);
    }
    EXPECT_EQ(FromCrLf("a\r\r\nb\n"), "a\r\nb\n"); // the first CR is lone; a bare LF stays a break
}

TEST(TextMode, WritesCrLf)
{
    vt::testing::TempDir dir;
    auto f = TextFile::Open(dir.windows("out.txt"), TextFile::Mode::Write);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Write("a\nb"));
    EXPECT_TRUE(f->Close());
    EXPECT_EQ(vt::testing::ReadFileBytes(dir.file("out.txt")), "a\r\nb");

    // Opened this time by the plain path, where the first open used the Windows form; both must
    // reach one file. Appending "\nc\n" to "a\r\nb" converts just the new bytes, so the CR LF
    // already there does not gain a second CR.
    auto g = TextFile::Open(dir.file("out.txt"), TextFile::Mode::Append);
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->Write("\nc\n"));
    EXPECT_TRUE(g->Close());
    EXPECT_EQ(vt::testing::ReadFileBytes(dir.file("out.txt")), "a\r\nb\r\nc\r\n");
}

TEST(TextMode, ReadsLines)
{
    // Long enough to span several read blocks of 65536 bytes, so the reader has to join pieces of
    // one line from more than two blocks.
    std::string longLine(200000, 'x');
    longLine[65535] = '\r'; // a CR at the end of a read block, not followed by LF
    struct Case {
        const char* id;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // The long rows are sized around a block of 65536 bytes. With 65535 letters before "\r\n" the
    // CR is the last byte of the first block and the LF the first of the next, so the reader must
    // hold the CR back until it sees what follows. With 65535 letters and "\n" the break ends the
    // block and the file together, and no extra empty line may come out. The zero byte row passes
    // its length, 6, since a plain literal would stop at the zero.
    const Case cases[] = {
        {"CR LF breaks", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR inside a line kept", "a\rb\r\nc\r\n", {"a\rb", "c"}},
        {"last line without a break", "a\r\nb", {"a", "b"}},
        {"bare LF is a break too", "a\nb\n", {"a", "b"}},
        {"empty lines", "\r\n\r\nx", {"", "", "x"}},
        {"empty file", "", {}},
        {"very long line", longLine + "\r\nend", {longLine, "end"}},
        {"CR LF split by the read block", std::string(65535, 'a') + "\r\nb", {std::string(65535, 'a'), "b"}},
        {"line ending at the read block's end", std::string(65535, 'a') + "\n", {std::string(65535, 'a')}},
        {"last line filling the read block", std::string(65536, 'a'), {std::string(65536, 'a')}},
        {"line across the read block", std::string(65530, 'a') + "\r\n" + std::string(20, 'b') + "\r\nc",
         {std::string(65530, 'a'), std::string(20, 'b'), "c"}},
        {"zero byte inside a line", std::string("a\0b\r\nc", 6), {std::string("a\0b", 3), "c"}},
        {"last line ending in CR", "a\r\nb\r", {"a", "b\r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        vt::testing::TempDir dir;
        ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("in.txt"), c.bytes));
        // Written as in.txt and opened as IN.TXT in the Windows form, so the open must find the
        // file whatever the case of the name.
        auto f = TextFile::Open(dir.windows("IN.TXT"), TextFile::Mode::Read);
        ASSERT_TRUE(f);
        std::vector<std::string> got;
        std::string line;
        while (f->ReadLine(line))
            got.push_back(line);
        EXPECT_EQ(got, c.lines);

        // In place: the same lines, each ended by a zero byte.
        auto g = TextFile::Open(dir.file("in.txt"), TextFile::Mode::Read);
        ASSERT_TRUE(g);
        std::vector<std::string> inPlace;
        // Starts at a value that no short row has, so a call that returned a line without setting
        // the length would show.
        size_t length = 99;
        // Null ends the loop, not an empty line: an empty line is a valid pointer with length 0.
        // The text is copied by its length because a zero byte may stand inside a line.
        while (const char* text = g->ReadLineInPlace(length)) {
            EXPECT_EQ(text[length], '\0');
            inPlace.emplace_back(text, length);
        }
        EXPECT_EQ(inPlace, c.lines);
        EXPECT_EQ(g->ReadLineInPlace(length), nullptr); // and stays at the end
    }
}

TEST(TextMode, ReadTranslatesAcrossBlocks)
{
    // A CR LF split by the block boundary of the reader and by the caller's buffer.
    std::string bytes(65535, 'y');
    // The CR lands at offset 65535 and its LF at 65536. In "z\r\r\n" the first CR is lone and
    // stays, while the second joins the LF into one break, which gives "z\r\n" after reading.
    bytes += "\r\nz\r\r\n";
    vt::testing::TempDir dir;
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("in.txt"), bytes));
    auto f = TextFile::Open(dir.file("in.txt"), TextFile::Mode::Read);
    ASSERT_TRUE(f);
    std::string text;
    char buf[7];
    // A return of 0 means the end of the file, so a block that ends in a CR must not make Read
    // return 0 while bytes are still to come.
    while (size_t n = f->Read(buf, sizeof buf))
        text.append(buf, n);
    EXPECT_EQ(text, std::string(65535, 'y') + "\nz\r\n");
}

TEST(TextMode, OpenFailuresReportTheError)
{
    vt::testing::TempDir dir;
    struct Case {
        std::string path;
        TextFile::Mode mode;
        unsigned long error;
    };
    // A missing file and a missing folder are told apart, a folder opened as a file is refused as
    // access denied, and a network share has no place to map to, so it reports a bad network path.
    const Case cases[] = {
        {dir.windows("missing.txt"), TextFile::Mode::Read, ERROR_FILE_NOT_FOUND},
        {dir.windows("no\\such\\folder.txt"), TextFile::Mode::Write, ERROR_PATH_NOT_FOUND},
        {dir.windows(), TextFile::Mode::Read, ERROR_ACCESS_DENIED},
        {"\\\\server\\share\\a.txt", TextFile::Mode::Read, ERROR_BAD_NETPATH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The error goes out in two ways, through this optional argument and as the last error,
        // and both must agree. It restarts at 0 so that a row cannot pass on the value of the one
        // before.
        unsigned long err = 0;
        EXPECT_FALSE(TextFile::Open(c.path, c.mode, &err));
        EXPECT_EQ(err, c.error);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(TextMode, AFullDiskIsReported)
{
    // On Linux this device opens normally and refuses the bytes with "no space left", so the
    // failure shows up when the buffer is flushed and not at the open.
    auto f = TextFile::Open("/dev/full", TextFile::Mode::Write);
    ASSERT_TRUE(f);
    f->Write("a line\n"); // buffered
    EXPECT_FALSE(f->Flush());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    // The failure sticks: after the failed flush, later writes and the close report false as well,
    // so a caller that checks just the close still learns that data was lost.
    EXPECT_FALSE(f->Write("more\n"));
    EXPECT_FALSE(f->Close());
}
