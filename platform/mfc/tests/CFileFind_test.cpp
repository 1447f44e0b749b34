// CFileFind_test.cpp: MFC's file search over the Win32 stand-in.
#include "platform/mfc/CFileFind.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

struct Found {
    std::string name, path, title;
    bool dots, directory, hidden, system;
};

// Collects every match in the order the search gives them. If first is given, it receives the
// result of FindFile itself, which tells a failed search from its later steps.
std::vector<Found> FindAll(const std::string& pattern, BOOL* first = nullptr)
{
    std::vector<Found> out;
    CFileFind find;
    BOOL more = find.FindFile(pattern.c_str());
    if (first)
        *first = more;
    // FindFile only starts the search; FindNextFile loads an entry and tells whether another
    // follows. The entry is therefore stored even when more has just become FALSE, or the last
    // match would be lost.
    while (more) {
        more = find.FindNextFile();
        // The BOOL results are compared with FALSE because brace initialization does not allow
        // narrowing an int to bool.
        out.push_back({find.GetFileName().str(), find.GetFilePath().str(), find.GetFileTitle().str(),
                       find.IsDots() != FALSE, find.IsDirectory() != FALSE, find.IsHidden() != FALSE,
                       find.IsSystem() != FALSE});
    }
    return out;
}

TEST(CFileFind, WalksAFolderWithDotsFoldersAndFiles)
{
    vt::testing::TempDir dir;
    vt::testing::WriteFileBytes(dir.file("b.mdb"), "1");
    vt::testing::WriteFileBytes(dir.file("A.txt"), "22");
    ::mkdir(dir.file("sub").c_str(), 0755);
    // "*.*" also matches names without a dot, so "sub" is among the five entries.
    std::vector<Found> all = FindAll(dir.windows("*.*"));
    ASSERT_EQ(all.size(), 5u);
    // Rows are compared by index, so they stand in the order expected of the search: the two dot
    // entries first, then the names sorted.
    struct Case {
        const char* name;
        bool dots, directory;
    } expected[] = {{".", true, true}, {"..", true, true}, {"A.txt", false, false}, {"b.mdb", false, false},
                    {"sub", false, true}};
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(all[i].name, expected[i].name);
        // The folder path comes without a trailing backslash, so one is added before the name.
        EXPECT_EQ(all[i].path, dir.windows("") + "\\" + expected[i].name);
        EXPECT_EQ(all[i].dots, expected[i].dots);
        EXPECT_EQ(all[i].directory, expected[i].directory);
        EXPECT_FALSE(all[i].hidden);
        EXPECT_FALSE(all[i].system);
    }
    EXPECT_EQ(all[2].title, "A");
}

TEST(CFileFind, NamesBeginningWithADotAreHiddenAndEntriesThatAreNeitherFileNorFolderAreSystem)
{
    vt::testing::TempDir dir;
    vt::testing::WriteFileBytes(dir.file(".keep"), "1");
    vt::testing::WriteFileBytes(dir.file("plain"), "1");
    ::mkdir(dir.file(".cache").c_str(), 0755);
    // A named pipe is neither a regular file nor a folder, which makes it the entry expected to be
    // reported as system.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    std::vector<Found> all = FindAll(dir.windows("*"));
    // "." and ".." begin with a dot too, but are expected as plain folders, not hidden ones.
    struct Case {
        const char* name;
        bool directory, hidden, system;
    } expected[] = {{".", true, false, false},     {"..", true, false, false}, {".cache", true, true, false},
                    {".keep", false, true, false}, {"pipe", false, false, true}, {"plain", false, false, false}};
    // Must stop the test on a mismatch, because the loop uses the same index for both arrays.
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(all[i].name, expected[i].name);
        EXPECT_EQ(all[i].directory, expected[i].directory);
        EXPECT_EQ(all[i].hidden, expected[i].hidden);
        EXPECT_EQ(all[i].system, expected[i].system);
    }
}

TEST(CFileFind, FindsOneNameWithoutCaseAndAnswersFalseForNone)
{
    vt::testing::TempDir dir;
    vt::testing::WriteFileBytes(dir.file("Office.MDB"), "x");
    std::vector<Found> one = FindAll(dir.windows("office.mdb"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "Office.MDB");
    // Name and path carry the case stored on disk, not the case of the pattern.
    EXPECT_EQ(one[0].path, dir.windows("Office.MDB"));

    // Starts as TRUE, so the FALSE checked below can only have come from FindFile.
    BOOL first = TRUE;
    EXPECT_TRUE(FindAll(dir.windows("missing.mdb"), &first).empty());
    EXPECT_FALSE(first);
}

TEST(CFileFind, AccessorsAreEmptyBeforeTheFirstStep)
{
    vt::testing::TempDir dir;
    vt::testing::WriteFileBytes(dir.file("x.dat"), "12345");
    CFileFind find;
    ASSERT_TRUE(find.FindFile(dir.windows("*.dat").c_str()));
    // A successful FindFile has not loaded an entry yet, so the name is still empty.
    EXPECT_STREQ(find.GetFileName(), "");
    EXPECT_FALSE(find.FindNextFile()) << "the only file is the last one";
    // The FALSE above meant that nothing follows; the call still loaded x.dat, whose five bytes
    // give the length below.
    EXPECT_STREQ(find.GetFileName(), "x.dat");
    EXPECT_EQ(find.GetLength(), 5u);
    // Stepping past the last entry gives FALSE again.
    EXPECT_FALSE(find.FindNextFile());
}

} // namespace
