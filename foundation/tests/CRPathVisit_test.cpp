// CRPathVisit_test.cpp: folder walks with wildcards, counting and purging, in a temporary folder.
#include "foundation/CRPathVisit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/TempDir.h"

using vt::testing::TempDir;

namespace {

// root: one.txt two.dat sub\ (a.txt b.txt c.dat) sub\deeper\ (d.txt)
void MakeTree(const TempDir& dir)
{
    // Creates sub and deeper in one call, which must happen before files are written into them.
    std::filesystem::create_directories(dir.file("sub/deeper"));
    for (const char* f : {"one.txt", "two.dat", "sub/a.txt", "sub/b.txt", "sub/c.dat", "sub/deeper/d.txt"})
        ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file(f), f));
}

// Returns FALSE from the first OnFile call and counts the calls, so a test can see that no second
// file was visited.
class StopAtFirstFile : public CRPathVisit {
public:
    int calls = 0;
    BOOL OnFile(const char*, const WIN32_FIND_DATA&) override
    {
        ++calls;
        return FALSE;
    }
};

} // namespace

TEST(CRPathVisit, CountsWithAndWithoutRecursion)
{
    TempDir dir;
    MakeTree(dir);
    struct Case {
        const char* id;
        BOOL recurse;
        const char* pattern;
        int files, folders;
    };
    // The pattern filters folders as well as files. "*.txt" finds one.txt but does not enter sub,
    // whose name fails the pattern. "s*" enters sub, where neither a file nor deeper begins with
    // s. "*.*" also matches names without a dot, giving 6 files and 2 folders.
    const Case cases[] = {
        {"all, recursive", TRUE, "*.*", 6, 2},
        {"all, flat", FALSE, "*", 2, 1},
        {"txt, recursive: sub-folders must match too", TRUE, "*.txt", 1, 0},
        {"s*, recursive", TRUE, "s*", 0, 1},
        {"nothing matches", TRUE, "*.none", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CRPathVisitCount count;
        EXPECT_TRUE(count.Walk(dir.windows().c_str(), c.recurse, c.pattern));
        EXPECT_EQ(count.files, c.files);
        EXPECT_EQ(count.folders, c.folders);
    }
    CRPathVisitCount missing;
    // A missing folder counts as an empty walk and returns TRUE, so the result does not tell
    // whether the folder exists.
    EXPECT_TRUE(missing.Walk(dir.windows("nope").c_str(), TRUE, "*.*"));
    EXPECT_EQ(missing.files, 0);
}

TEST(CRPathVisit, TheFirstFalseEndsTheWalk)
{
    TempDir dir;
    MakeTree(dir);
    StopAtFirstFile stop;
    EXPECT_FALSE(stop.Walk(dir.windows().c_str(), TRUE, "*.*"));
    EXPECT_EQ(stop.calls, 1);
}

TEST(CRPathVisit, PurgeEmptiesTheTreeButKeepsTheRoot)
{
    TempDir dir;
    MakeTree(dir);
    // The three purges share one tree and each relies on what the last one left. This first one
    // removes the two files in the root.
    CRPathVisitPurge flat;
    EXPECT_TRUE(flat.Walk(dir.windows().c_str(), FALSE, "*.*"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("one.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("sub/a.txt"))) << "without recursion sub-folders stay";

    // Removes a.txt and b.txt, while c.dat stays and keeps sub from being empty.
    CRPathVisitPurge onlyTxt;
    EXPECT_TRUE(onlyTxt.Walk(dir.windows("sub").c_str(), TRUE, "*.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("sub/a.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("sub/c.dat")));

    // What is left is nested: a folder can be removed once it is empty, so deeper has to go before
    // sub.
    CRPathVisitPurge all;
    EXPECT_TRUE(all.Walk(dir.windows().c_str(), TRUE, "*.*"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}
