// CFile_test.cpp: binary files: byte-exact contents, positions and lengths, open modes, and
// failures that come back as causes and Win32 codes (a full disk included).
#include "platform/mfc/CFile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/error.h"
#include "testing/TempDir.h"

using vt::testing::ReadFileBytes;
using vt::testing::TempDir;
using vt::testing::WriteFileBytes;

namespace {

// Builds contents that a text-mode conversion would damage: all 256 byte values, then mixed line
// ends and 0x1A, then a long run. The total is 256 + 5 + 100000 = 100261 bytes.
std::string AllBytes()
{
    std::string s;
    for (int i = 0; i < 256; ++i)
        s += static_cast<char>(i);
    return s + "\r\n\n\r\x1a" + std::string(100000, 'z');
}

} // namespace

TEST(CFile, BinaryContentsAreByteExact)
{
    TempDir dir;
    const std::string bytes = AllBytes();
    CFile out;
    ASSERT_TRUE(out.Open(dir.windows("data.bin").c_str(), CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(out.Write(bytes.data(), static_cast<UINT>(bytes.size())));
    EXPECT_EQ(out.GetLength(), bytes.size());
    ASSERT_TRUE(out.Flush());
    // Closed before the file is read back by other means, so the comparison sees everything that
    // was written.
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(ReadFileBytes(dir.file("data.bin")), bytes);

    CFile in(dir.windows("DATA.BIN").c_str(), CFile::modeRead | CFile::shareDenyWrite); // found without case
    ASSERT_TRUE(in.IsOpen());
    // Ten bytes larger than the file, so the read has to stop at the end and report 100261, not
    // the 100271 asked for.
    std::string back(bytes.size() + 10, '\0');
    EXPECT_EQ(in.Read(back.data(), static_cast<UINT>(back.size())), bytes.size());
    back.resize(bytes.size());
    EXPECT_EQ(back, bytes);
    char more;
    EXPECT_EQ(in.Read(&more, 1), 0u) << "0 at the end";
}

TEST(CFile, SeekPositionAndLength)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.file("f"), "0123456789"));
    CFile f;
    ASSERT_TRUE(f.Open(dir.file("f").c_str(), CFile::modeReadWrite));
    struct Case {
        const char* id;
        LONGLONG start; // position before the seek
        LONGLONG offset;
        // A plain UINT, so that a value outside the three origins, such as 7, can be passed.
        UINT from;
        ULONGLONG want;
        char next; // the byte read there, 0 for none
    };
    const Case cases[] = {
        {"from begin", 0, 3, CFile::begin, 3, '3'},
        {"from current", 4, 2, CFile::current, 6, '6'},
        {"back from current", 7, -3, CFile::current, 4, '4'},
        {"from end", 0, -1, CFile::end, 9, '9'},
        {"past the end", 0, 5, CFile::end, 15, 0},
        {"before the start fails", 0, -1, CFile::begin, static_cast<ULONGLONG>(-1), 0},
        {"bad origin fails", 0, 0, 7, static_cast<ULONGLONG>(-1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Every case first seeks to its own absolute start, so the position left by an earlier
        // case or its read does not matter.
        ASSERT_EQ(f.Seek(c.start, CFile::begin), static_cast<ULONGLONG>(c.start));
        ULONGLONG pos = f.Seek(c.offset, c.from);
        // A failed seek returns -1 as an unsigned 64-bit value. Going past the end is no failure:
        // 10 + 5 gives 15.
        EXPECT_EQ(pos, c.want);
        // Cases with 0 here skip the read, as they either failed or stand beyond the last byte.
        if (c.next) {
            char ch = 0;
            EXPECT_EQ(f.Read(&ch, 1), 1u);
            EXPECT_EQ(ch, c.next);
            // Reading one byte moves the position by one, e.g. from 3 to 4 in the first case.
            EXPECT_EQ(f.GetPosition(), c.want + 1);
        }
    }
    EXPECT_EQ(f.SeekToEnd(), 10u);
    // Cutting to 4 leaves "0123"; growing to 6 then appends two zero bytes.
    ASSERT_TRUE(f.SetLength(4));
    EXPECT_EQ(f.GetLength(), 4u);
    ASSERT_TRUE(f.SetLength(6));
    f.Close();
    // The explicit length 6 is needed because the literal contains nulls, at which a plain
    // conversion would stop.
    EXPECT_EQ(ReadFileBytes(dir.file("f")), std::string("0123\0\0", 6));
}

TEST(CFile, OpenModes)
{
    TempDir dir;
    struct Case {
        const char* id;
        const char* before; // nullptr: no file
        UINT flags;
        const char* written;
        bool opens;
        const char* after;
    };
    // Without truncation, writing replaces only as many bytes as it supplies: "new" over "old
    // contents" gives "new contents", and "XY" over "abcdef" gives "XYcdef".
    const Case cases[] = {
        {"create makes a file", nullptr, CFile::modeCreate | CFile::modeWrite, "new", true, "new"},
        {"create truncates", "old contents", CFile::modeCreate | CFile::modeWrite, "new", true, "new"},
        {"no-truncate keeps and writes from the start", "old contents",
         CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, "new", true, "new contents"},
        {"write without create needs the file", nullptr, CFile::modeWrite, "x", false, nullptr},
        {"write without create overwrites in place", "abcdef", CFile::modeWrite, "XY", true, "XYcdef"},
        {"read-only refuses writing", "abc", CFile::modeRead, "x", true, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string path = dir.file("mode.txt");
        // All cases use one path, so the file of the previous case is removed first. The result is
        // ignored because there may be none.
        std::remove(path.c_str());
        if (c.before) {
            ASSERT_TRUE(WriteFileBytes(path, c.before));
        }
        CFile f;
        ASSERT_EQ(f.Open(path.c_str(), c.flags) != FALSE, c.opens);
        // Nothing more to check for a failed open; its after is null and must not reach the
        // comparison below.
        if (!c.opens)
            continue;
        BOOL wrote = f.Write(c.written, static_cast<UINT>(std::string(c.written).size()));
        // The low two bits hold the access mode, so the mask removes modeCreate and modeNoTruncate
        // before the comparison. Only the read-only case expects the write to fail.
        EXPECT_EQ(wrote != FALSE, (c.flags & 3) != CFile::modeRead);
        EXPECT_TRUE(f.Close());
        // Checked for the refused write as well, where the contents must still be "abc".
        EXPECT_EQ(ReadFileBytes(path), c.after);
    }
}

TEST(CFile, OpenFailuresComeBackAsCauses)
{
    TempDir dir;
    struct Case {
        const char* id;
        std::string path;
        UINT flags;
        int cause;
        LONG osError;
    };
    // A missing last name gives fileNotFound, but a missing folder before it gives badPath. Three
    // different Win32 codes share the cause badPath, which is why both values are checked.
    const Case cases[] = {
        {"missing file", dir.windows("none.bin"), CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {"missing folder", dir.windows("no\\such\\f.bin"), CFile::modeRead, CFileException::badPath,
         ERROR_PATH_NOT_FOUND},
        {"a folder", dir.windows(), CFile::modeRead, CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {"network name", "\\\\server\\share\\f.bin", CFile::modeRead, CFileException::badPath, ERROR_BAD_NETPATH},
        {"empty path", "", CFile::modeRead, CFileException::badPath, ERROR_INVALID_NAME},
        {"text mode is not for CFile", dir.windows("t.txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeText,
         CFileException::genericException, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CFile f;
        CFileException e;
        // With an exception object passed in, the failure is expected as a FALSE result and a
        // filled-in object.
        EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &e));
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(e.m_cause, c.cause);
        EXPECT_EQ(e.m_lOsError, c.osError);
        // The same code is also left as the last error, for callers that pass no exception object.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.osError));
        // The path is reported as the caller gave it, in its Windows form and not converted.
        EXPECT_EQ(e.m_strFileName, c.path.c_str());
    }
    // On a file that was never opened, Read gives 0 bytes, while Write and Close give FALSE.
    CFile closed;
    char b;
    EXPECT_EQ(closed.Read(&b, 1), 0u);
    EXPECT_FALSE(closed.Write("x", 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(closed.Close());
}

TEST(CFile, WriteToAFullDiskFails)
{
    CFile f;
    // On Linux, /dev/full can be opened for writing, but every write to it fails for lack of
    // space, so no real disk has to be filled.
    ASSERT_TRUE(f.Open("/dev/full", CFile::modeWrite));
    const std::string block(65536, 'x');
    EXPECT_FALSE(f.Write(block.data(), static_cast<UINT>(block.size())));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
}

TEST(CFile, PathParts)
{
    struct Case {
        const char* path;
        const char* name;
        const char* title;
    };
    // Backslash, slash and the drive colon each end the folder part, so "C:README" gives "README".
    // The title drops only the last extension: "notes.v2.txt" becomes "notes.v2".
    const Case cases[] = {
        {"C:\\Projects\\Tower.dwg", "Tower.dwg", "Tower"},
        {"Z:/home/a/notes.v2.txt", "notes.v2.txt", "notes.v2"},
        {"C:README", "README", "README"},
        {"plain", "plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CFile f;
        // Nothing is opened here: the parts come from the path text alone, so the files need not
        // exist.
        f.SetFilePath(c.path);
        EXPECT_EQ(f.GetFilePath(), c.path);
        EXPECT_EQ(f.GetFileName(), c.name);
        EXPECT_EQ(f.GetFileTitle(), c.title);
    }
}
