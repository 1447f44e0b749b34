// files_test.cpp: the Win32 file calls over the path mapping.
#include "platform/win32/files.h"
#include "platform/win32/windows.h" // the umbrella header compiles with everything in it

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <vector>

#include "testing/TempDir.h"

namespace {

using vt::testing::ReadFileBytes;
using vt::testing::TempDir;
using vt::testing::WriteFileBytes;

// Runs the Win32 file calls on real files in a temporary folder. Files are mostly prepared and
// inspected by their POSIX names through dir.file, then addressed by Windows names through
// dir.windows, often in a different case, so the calls have to map separators and find names
// without regard to case. Failures are checked by the last error as well as by the result. FindAll
// gathers the names a pattern matches, in the order they are found, and checks that the search
// ended for lack of files and that its handle closes.
std::vector<std::string> FindAll(const std::string& pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATA d;
    HANDLE h = FindFirstFile(pattern.c_str(), &d);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(d.cFileName);
    while (FindNextFile(h, &d));
    // Checked before FindClose, which could set an error of its own.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
}

} // namespace

// Rows cover names in the wrong case, a POSIX path passed straight through, and the different
// errors for a missing file, a missing folder, a wildcard, a network path and an unknown drive.
TEST(Files, AttributesAndErrors)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("Sub"));
    ASSERT_TRUE(WriteFileBytes(dir.file("rw.txt"), "x"));
    ASSERT_TRUE(WriteFileBytes(dir.file("ro.txt"), "x"));
    // Without any write bit the file is reported as read-only.
    chmod(dir.file("ro.txt").c_str(), 0444);
    struct Case {
        std::string path;
        DWORD attributes;
        DWORD error;
    };
    const Case cases[] = {
        {dir.windows("SUB"), FILE_ATTRIBUTE_DIRECTORY, 0},
        {dir.windows("RW.TXT"), FILE_ATTRIBUTE_NORMAL, 0},
        {dir.windows("ro.txt"), FILE_ATTRIBUTE_READONLY, 0},
        {dir.file("rw.txt"), FILE_ATTRIBUTE_NORMAL, 0},
        {dir.windows("missing.txt"), INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {dir.windows("nofolder\\x.txt"), INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {dir.windows("*.txt"), INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
        {"\\\\server\\share\\x", INVALID_FILE_ATTRIBUTES, ERROR_BAD_NETPATH},
        {"Q:\\x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Clears the error of the previous row; the successful rows expect it to be still 0 after
        // the call.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributes(c.path.c_str()), c.attributes);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

// The steps build on each other: the folder is made, filled, refused for removal while it holds a
// file, emptied and then removed.
TEST(Files, FoldersAndDeletes)
{
    TempDir dir;
    std::string sub = dir.windows("New");
    EXPECT_TRUE(CreateDirectory(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectory(dir.windows("NEW").c_str(), nullptr)); // the same name without case
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Only the last part of a path is created; "a" does not exist, so this fails as a missing
    // path.
    EXPECT_FALSE(CreateDirectory(dir.windows("a\\b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    ASSERT_TRUE(WriteFileBytes(dir.file("New/f.txt"), "x"));
    EXPECT_FALSE(RemoveDirectory(sub.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    // DeleteFile is for files only and refuses a folder with access denied.
    EXPECT_FALSE(DeleteFile(sub.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // POSIX lets a file be unlinked whatever its own mode, as long as its folder is writable. The
    // call therefore has to look at the file's write permission itself to refuse this.
    chmod(dir.file("New/f.txt").c_str(), 0444);
    EXPECT_FALSE(DeleteFile(dir.windows("new\\F.TXT").c_str())); // read-only, as on Windows
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    chmod(dir.file("New/f.txt").c_str(), 0644);
    EXPECT_TRUE(DeleteFile(dir.windows("new\\F.TXT").c_str()));
    EXPECT_FALSE(DeleteFile(dir.windows("new\\F.TXT").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(RemoveDirectory(sub.c_str()));
    EXPECT_EQ(GetFileAttributes(sub.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Files, CopyFileHonoursFailIfExists)
{
    TempDir dir;
    // The length is given because the content has a zero byte in the middle: 3 + 1 + 4 = 8 bytes.
    // A copy that stopped at the zero would leave only "new".
    ASSERT_TRUE(WriteFileBytes(dir.file("src.bin"), std::string("new\0data", 8)));
    ASSERT_TRUE(WriteFileBytes(dir.file("old.bin"), "old"));
    // An unusual mode, so that finding 0640 on the copy below shows it was taken from the source.
    chmod(dir.file("src.bin").c_str(), 0640);
    struct Case {
        const char* id;
        const char* to;
        BOOL failIfExists;
        BOOL ok;
        DWORD error;
        std::string after;
    };
    // The rows share one folder and depend on their order: old.bin has to survive two refused
    // copies before the fourth row replaces it. Copying a file onto itself must fail and leave its
    // content whole.
    const Case cases[] = {
        {"new target", "copy.bin", TRUE, TRUE, 0, std::string("new\0data", 8)},
        {"existing, fail", "old.bin", TRUE, FALSE, ERROR_FILE_EXISTS, "old"},
        {"existing without case, fail", "OLD.BIN", TRUE, FALSE, ERROR_FILE_EXISTS, "old"},
        {"existing, replace", "OLD.BIN", FALSE, TRUE, 0, std::string("new\0data", 8)},
        {"onto itself", "src.bin", FALSE, FALSE, ERROR_SHARING_VIOLATION, std::string("new\0data", 8)},
        {"into a missing folder", "no\\x.bin", FALSE, FALSE, ERROR_PATH_NOT_FOUND, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SetLastError(0);
        EXPECT_EQ(CopyFile(dir.windows("Src.bin").c_str(), dir.windows(c.to).c_str(), c.failIfExists), c.ok);
        EXPECT_EQ(GetLastError(), c.error);
        // The POSIX side is case-sensitive, and replacing through "OLD.BIN" must write to the
        // existing old.bin rather than make a second file.
        std::string target = std::string(c.to) == "OLD.BIN" ? "old.bin" : c.to;
        // With no folder there is no target whose content could be read.
        if (c.error != ERROR_PATH_NOT_FOUND) {
            EXPECT_EQ(ReadFileBytes(dir.file(target)), c.after);
        }
    }
    struct stat st;
    ASSERT_EQ(stat(dir.file("copy.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary copy is left beside the targets.
    EXPECT_EQ(FindAll(dir.windows("*")).size(), 5u); // ".", "..", copy.bin, old.bin, src.bin

    EXPECT_FALSE(CopyFile(dir.windows("missing").c_str(), dir.windows("x").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Follows one file through a refused move, a replacing move, a rename and a change of case,
// checking the content or the names that remain.
TEST(Files, MoveFile)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.file("a.txt"), "a"));
    ASSERT_TRUE(WriteFileBytes(dir.file("b.txt"), "b"));
    // B.TXT exists only as b.txt, yet it has to count as the same name and block the move.
    EXPECT_FALSE(MoveFile(dir.windows("a.txt").c_str(), dir.windows("B.TXT").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileEx(dir.windows("a.txt").c_str(), dir.windows("B.TXT").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadFileBytes(dir.file("b.txt")), "a");
    EXPECT_TRUE(MoveFile(dir.windows("b.txt").c_str(), dir.windows("c.txt").c_str()));
    // The target name matches the source itself when case is ignored; that must not be taken for
    // an existing file.
    EXPECT_TRUE(MoveFile(dir.windows("c.txt").c_str(), dir.windows("C.TXT").c_str())); // a new case of the name
    EXPECT_EQ(FindAll(dir.windows("*.txt")), std::vector<std::string>{"C.TXT"});
    EXPECT_FALSE(MoveFile(dir.windows("gone.txt").c_str(), dir.windows("d.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Files, FindFirstFileWildcards)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("Sub"));
    for (const char* n : {"b.DWG", "a.dwg", "a.dwg.bak", "readme", "x1.txt", "x22.txt", "Ä.txt"})
        ASSERT_TRUE(WriteFileBytes(dir.file(n), "12345"));
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // Expected names are in search order, sorted without regard to ASCII case, so "Sub" stands
    // between "readme" and "x1.txt". "*.*" also matches names without a dot, "*." matches only
    // those without an extension, and "?" stands for one character, which leaves x22.txt out of
    // "x?.txt". Case is ignored for "Ä" as well.
    const Case cases[] = {
        {"*.*", {".", "..", "a.dwg", "a.dwg.bak", "b.DWG", "readme", "Sub", "x1.txt", "x22.txt", "Ä.txt"}},
        {"*", {".", "..", "a.dwg", "a.dwg.bak", "b.DWG", "readme", "Sub", "x1.txt", "x22.txt", "Ä.txt"}},
        {"*.dwg", {"a.dwg", "b.DWG"}},
        {"?.DWG", {"a.dwg", "b.DWG"}},
        {"x?.txt", {"x1.txt"}},
        {"x*.txt", {"x1.txt", "x22.txt"}},
        {"readme.*", {"readme"}},
        {"*.", {".", "..", "readme", "Sub"}},
        {"ä.TXT", {"Ä.txt"}},
        {"SUB", {"Sub"}},
        {"nothing*", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FindAll(dir.windows(c.pattern)), c.names);
    }
    SetLastError(0);
    WIN32_FIND_DATA d;
    EXPECT_EQ(FindFirstFile(dir.windows("nothing*").c_str(), &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFile(dir.windows("nofolder\\*").c_str(), &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    HANDLE h = FindFirstFile(dir.windows("A.DWG").c_str(), &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(d.cFileName, "a.dwg");
    // Each file was written with the five bytes "12345"; the high half of the size is used only
    // from 4 GiB on.
    EXPECT_EQ(d.nFileSizeLow, 5u);
    EXPECT_EQ(d.nFileSizeHigh, 0u);
    EXPECT_EQ(d.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    // The time has to agree with the current one within a minute, which allows for slow runs and
    // coarse file times.
    EXPECT_NEAR(static_cast<double>(vt::win32::UnixFromFileTime(d.ftLastWriteTime)),
                static_cast<double>(vt::win32::Now()), 60.0);
    EXPECT_TRUE(FindClose(h));
    // A closed handle must be recognised as invalid when it is closed again.
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Files, TempFilesAreExclusiveAndPrivate)
{
    TempDir dir;
    // Points the temporary path at this test's folder, so the files made here go away with it.
    vt::testing::ScopedEnv tmp("TMPDIR", dir.path());
    char path[MAX_PATH];
    DWORD n = GetTempPath(MAX_PATH, path);
    EXPECT_EQ(std::string(path), dir.windows() + "\\");
    EXPECT_EQ(n, std::string(path).size());
    char small[4];
    // When the buffer is too small the result includes the terminator, so it is one more than the
    // length returned on success.
    EXPECT_EQ(GetTempPath(sizeof small, small), n + 1); // the size needed

    std::set<std::string> names;
    // Number 0 asks the call to choose a number and create the file, so fifty calls in a row must
    // give fifty different names.
    for (int i = 0; i < 50; ++i) {
        char name[MAX_PATH];
        UINT u = GetTempFileName(path, "QrvLumo", 0, name);
        ASSERT_NE(u, 0u);
        char want[32];
        // The name has the first three characters of the prefix, then the returned number in
        // upper-case hexadecimal: "QrvLumo" with 0x1A2B would give "Qrv1A2B.tmp".
        std::snprintf(want, sizeof want, "Qrv%X.tmp", u);
        EXPECT_EQ(std::string(name), std::string(path) + want);
        EXPECT_TRUE(names.insert(name).second) << name;
        struct stat st;
        std::string posix = dir.file(want);
        ASSERT_EQ(stat(posix.c_str(), &st), 0);
        // Only the owner may read or write the new file, and it starts empty.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
    }
    // A given number only builds the name.
    char name[MAX_PATH];
    EXPECT_EQ(GetTempFileName(path, "Pub", 0x1A2B, name), 0x1A2Bu);
    EXPECT_EQ(std::string(name), std::string(path) + "Pub1A2B.tmp");
    // With a number given by the caller no file is created, so looking the name up must fail.
    EXPECT_EQ(GetFileAttributes(name), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetTempFileName(dir.windows("missing").c_str(), "Pub", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST(Files, CurrentDirectoryAndFullPath)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("Work"));
    // The current directory belongs to the whole process. It is kept here and restored in the last
    // line, before the temporary folder is removed.
    char old[4096];
    ASSERT_GT(GetCurrentDirectory(sizeof old, old), 0u);
    ASSERT_TRUE(SetCurrentDirectory(dir.windows("WORK").c_str()));
    char cwd[4096];
    GetCurrentDirectory(sizeof cwd, cwd);
    // Set as "WORK" but reported as "Work", the name the folder has on disk.
    EXPECT_EQ(std::string(cwd), dir.windows("Work"));
    ASSERT_TRUE(WriteFileBytes(dir.file("Work/rel.txt"), "r"));
    EXPECT_EQ(GetFileAttributes("REL.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));

    char full[4096];
    char* filePart = nullptr;
    // Resolved from the Work folder: ".." goes up to the temporary folder, "x" is added and "." is
    // dropped, which leaves x\y.txt. Neither part exists, so the path is worked out from the text
    // alone. `filePart` points at the last name inside `full`.
    DWORD n = GetFullPathName("..\\x\\.\\y.txt", sizeof full, full, &filePart);
    EXPECT_EQ(std::string(full), dir.windows("x\\y.txt"));
    EXPECT_EQ(n, std::string(full).size());
    ASSERT_NE(filePart, nullptr);
    EXPECT_STREQ(filePart, "y.txt");

    EXPECT_FALSE(SetCurrentDirectory(dir.windows("missing").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(SetCurrentDirectory(old));
}
