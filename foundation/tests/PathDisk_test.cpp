// PathDisk_test.cpp: existence, longest existing folder and folder creation, in a temporary folder.
#include "foundation/PathUtils.h"

#include <gtest/gtest.h>

#include "testing/TempDir.h"

using vt::testing::TempDir;

TEST(PathDisk, CreateFolderPathMakesEveryMissingFolder)
{
    TempDir dir;
    CString error;
    std::string target = dir.windows("a") + "/b\\c";
    ASSERT_TRUE(CreateFolderPath(target.c_str(), error)) << error.GetString();
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_TRUE(FileExists(dir.windows("a\\b\\c").c_str()));
    EXPECT_TRUE(CreateFolderPath(target.c_str(), error)) << "existing folders are fine";

    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("a/file"), "x"));
    std::string blocked = dir.windows("a\\file\\sub");
    EXPECT_FALSE(CreateFolderPath(blocked.c_str(), error));
    EXPECT_EQ(error.str(), "\"" + dir.windows("a\\file") + "\"exists but isn't a folder");

    EXPECT_FALSE(CreateFolderPath("\\\\server\\share\\x", error));
    EXPECT_STREQ(error, "Unable to create \"\\\\server\"");
}

TEST(PathDisk, FindExistingFolderCutsBackToAFolder)
{
    TempDir dir;
    CString error;
    ASSERT_TRUE(CreateFolderPath(dir.windows("a\\b").c_str(), error));
    struct Case {
        std::string path;
        std::string want;
    };
    const Case cases[] = {
        {dir.windows("a\\b\\missing\\more.txt"), dir.windows("a\\b")},
        {dir.windows("a\\b\\"), dir.windows("a\\b\\")},
        {dir.windows("a\\x\\"), dir.windows("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CString p(c.path);
        EXPECT_TRUE(FindExistingFolder(p));
        EXPECT_EQ(p.str(), c.want);
    }
    CString none("nowhere\\at\\all");
    EXPECT_FALSE(FindExistingFolder(none));
    EXPECT_FALSE(FileExists(dir.windows("a\\nothing").c_str()));
}
