// CStdioFile_test.cpp: text mode writes CR LF and reads lines back; binary mode keeps bytes;
// line reading in both forms; appending; write failures reported.
#include "platform/mfc/CStdioFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/error.h"
#include "testing/TempDir.h"

using vt::testing::ReadFileBytes;
using vt::testing::TempDir;
using vt::testing::WriteFileBytes;

namespace {

// Writes and reads files in a temporary directory through CStdioFile and checks the bytes on disk
// or the pieces returned, mostly with a text and a binary case in one table. The other side of
// each check uses WriteFileBytes or ReadFileBytes, so a mistake in writing cannot be cancelled out
// by the same mistake in reading. Files that were written are closed before their bytes are
// compared, because output may still be buffered until then.
std::vector<std::string> Lines(CStdioFile& f)
{
    std::vector<std::string> lines;
    CString line;
    // An empty line still counts as a successful read, so only the end of the file stops the loop:
    // "\r\n\r\nz" gives "", "" and "z".
    while (f.ReadString(line))
        lines.push_back(line.GetString());
    return lines;
}

} // namespace

TEST(CStdioFile, WritesTextAndBinaryAsTheModeSays)
{
    TempDir dir;
    struct Case {
        const char* id;
        UINT type; // typeText, typeBinary or 0 (text by default)
        std::string written;
        std::string onDisk;
    };
    // In text mode each LF gains a CR, so the three characters "a\nb" become four bytes. A CR of
    // its own is left alone, and binary mode changes nothing.
    const Case cases[] = {
        {"text: line breaks become CR LF", CFile::typeText, "a\nb", "a\r\nb"},
        {"text by default", 0, "one\ntwo\n", "one\r\ntwo\r\n"},
        {"text: lone CR kept", CFile::typeText, "x\ry\n", "x\ry\r\n"},
        {"text: empty", CFile::typeText, "", ""},
        {"binary: bytes as they are", CFile::typeBinary, "a\nb\r\n", "a\nb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CStdioFile f;
        // modeCreate without modeNoTruncate empties the file, so the cases can share one name.
        ASSERT_TRUE(f.Open(dir.windows("out.txt").c_str(), CFile::modeCreate | CFile::modeWrite | c.type));
        EXPECT_TRUE(f.WriteString(c.written.c_str()));
        EXPECT_TRUE(f.Close());
        EXPECT_EQ(ReadFileBytes(dir.file("out.txt")), c.onDisk);
    }
}

TEST(CStdioFile, ReadsLinesBack)
{
    TempDir dir;
    const std::string longLine(100000, 'L');
    struct Case {
        const char* id;
        UINT type;
        std::string onDisk;
        std::vector<std::string> lines;
    };
    // In text mode a CR is dropped only right before an LF, which is why "x\ry" keeps its own.
    // Binary mode breaks at the LF alone and leaves the CR at the end of the line.
    const Case cases[] = {
        {"CR LF lines", CFile::typeText, "a\r\nb\r\n", {"a", "b"}},
        {"last line without a break", CFile::typeText, "a\r\nb", {"a", "b"}},
        {"LF alone is a break too", CFile::typeText, "a\nb\n", {"a", "b"}},
        {"lone CR inside a line", CFile::typeText, "x\ry\r\n", {"x\ry"}},
        {"empty lines", CFile::typeText, "\r\n\r\nz", {"", "", "z"}},
        {"empty file", CFile::typeText, "", {}},
        {"a line longer than any buffer", CFile::typeText, longLine + "\r\nend", {longLine, "end"}},
        {"binary keeps the CR", CFile::typeBinary, "a\r\nb", {"a\r", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(WriteFileBytes(dir.file("in.txt"), c.onDisk));
        CStdioFile f(dir.windows("in.txt").c_str(), CFile::modeRead | c.type);
        ASSERT_TRUE(f.IsOpen());
        EXPECT_EQ(Lines(f), c.lines);
    }
}

TEST(CStdioFile, ReadStringIntoABufferKeepsTheBreak)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.file("in.txt"), "abcdef\r\nxy"));
    struct Case {
        const char* id;
        UINT type;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"text", CFile::typeText, {"abc", "def", "\n", "xy"}},
        {"binary", CFile::typeBinary, {"abc", "def", "\r\n", "xy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CStdioFile f(dir.file("in.txt").c_str(), CFile::modeRead | c.type);
        // Room for three characters and the terminating null, so "abcdef" comes in two pieces and
        // its break in a third. A piece ends after a break even with room left: "\n" in text mode,
        // "\r\n" in binary.
        char buf[4];
        std::vector<std::string> pieces;
        while (f.ReadString(buf, sizeof buf))
            pieces.push_back(buf);
        EXPECT_EQ(pieces, c.pieces);
    }
}

TEST(CStdioFile, BinaryPositionsAccountForReadAhead)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.file("b.bin"), "line1\nline2\nrest"));
    CStdioFile f;
    ASSERT_TRUE(f.Open(dir.file("b.bin").c_str(), CFile::modeReadWrite | CFile::typeBinary));
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "line1");
    // "line1" and its LF are six bytes. The stream may have read further ahead, but the position
    // reported is the one the caller has reached.
    EXPECT_EQ(f.GetPosition(), 6u);
    char two[2];
    // Read goes on where ReadString stopped, taking bytes 6 and 7.
    ASSERT_EQ(f.Read(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "li");
    ASSERT_TRUE(f.Write("NE", 2)); // lands right after what was read
    // The write replaced bytes 8 and 9 and left the position at 10, so four back is 6, the start
    // of the second line.
    EXPECT_EQ(f.Seek(-4, CFile::current), 6u);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "liNE2");
    f.Close();
    EXPECT_EQ(ReadFileBytes(dir.file("b.bin")), "line1\nliNE2\nrest");
}

TEST(CStdioFile, AppendingModes)
{
    TempDir dir;
    struct Case {
        const char* id;
        // Null means that the file must not exist before the open.
        const char* before;
        UINT flags;
        std::string after;
    };
    // Rows without typeBinary write in text mode, so "new\n" ends up as "new\r\n".
    const Case cases[] = {
        {"text, create without truncate", "old\r\n", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite,
         "old\r\nnew\r\n"},
        {"text, write alone appends", "old\r\n", CFile::modeWrite, "old\r\nnew\r\n"},
        {"text, write alone creates", nullptr, CFile::modeWrite, "new\r\n"},
        {"binary, create without truncate", "old\n",
         CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::typeBinary, "old\nnew\n"},
        {"binary, write alone creates", nullptr, CFile::modeWrite | CFile::typeBinary, "new\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string path = dir.file("log.txt");
        // The cases share one path, and a file left by the case before would spoil those that
        // expect the open to create it.
        std::remove(path.c_str());
        if (c.before) {
            ASSERT_TRUE(WriteFileBytes(path, c.before));
        }
        CStdioFile f;
        ASSERT_TRUE(f.Open(path.c_str(), c.flags));
        EXPECT_TRUE(f.WriteString("new\n"));
        EXPECT_TRUE(f.Close());
        EXPECT_EQ(ReadFileBytes(path), c.after);
    }
}

TEST(CStdioFile, FailuresAreReported)
{
    TempDir dir;
    struct Case {
        const char* id;
        UINT type;
    };
    const Case cases[] = {{"text", CFile::typeText}, {"binary", CFile::typeBinary}};
    const std::string block(100000, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CStdioFile f;
        // Every write to this Linux device fails as if the disk were full.
        ASSERT_TRUE(f.Open("/dev/full", CFile::modeCreate | CFile::modeWrite | c.type));
        BOOL ok = f.WriteString(block.c_str());
        // The call stands before the && so that Flush and Close run even after a failure; the
        // other way round, a failed write would skip them. Because of buffering the error may
        // surface in any of the three, so their results are combined.
        ok = f.Flush() && ok;
        ok = f.Close() && ok;
        EXPECT_FALSE(ok) << "a full disk looked like success";
        // The error code must still be set after Close.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    }

    CStdioFile f;
    CFileException e;
    // Reading and writing together is refused in text mode only; the binary test above opens a
    // file that way.
    EXPECT_FALSE(f.Open(dir.file("rw.txt").c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeText, &e));
    EXPECT_EQ(e.m_lOsError, ERROR_NOT_SUPPORTED);
    // The same object is opened again after each refusal, so a failed Open has to leave it closed
    // and usable.
    EXPECT_FALSE(f.Open(dir.windows("missing.txt").c_str(), CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    ASSERT_TRUE(f.Open(dir.file("t.txt").c_str(), CFile::modeCreate | CFile::modeWrite));
    // The unsigned form of -1 is the failure value of Seek.
    EXPECT_EQ(f.Seek(0, CFile::begin), static_cast<ULONGLONG>(-1)) << "text files do not move";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}
