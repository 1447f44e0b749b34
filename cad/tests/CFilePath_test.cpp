// CFilePath_test.cpp: splitting paths into folder, name and extension, and the file test.
#include "cad/CFilePath.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Each test builds a CFilePath from literal text and compares its public fields with the expected
// pieces. The constructor and SetPath answer differently for the same shape of path, so each has a
// table of its own: "C:\Dwg\" loses its last separator in the constructor and keeps it in SetPath.
// The final test goes to the disk, through a temporary folder.
TEST(CFilePath, SplitsPathsAsTheCallersExpect)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
        // Tells that a separator was found, not that the folder has text: "\Plan.dwg" gives 1 with
        // an empty folder.
        int hasFolder;
        const char* fullPath; // GetFullPath: folder followed by name
    } cases[] = {
        {"C:\\Dwg\\Plan.A.dwg", "C:\\Dwg\\", "Plan.A.dwg", "dwg", 1, "C:\\Dwg\\Plan.A.dwg"},
        {"Plan.sv$", "", "Plan.sv$", "sv$", 0, "Plan.sv$"},
        {"README", "", "README", "", 0, "README"},
        {"C:\\Dwg\\", "C:\\Dwg", "", "", 1, "C:\\Dwg"},
        {"\\Plan.dwg", "", "Plan.dwg", "dwg", 1, "Plan.dwg"},
        {"/home/a/Plan.dwg", "/home/a/", "Plan.dwg", "dwg", 1, "/home/a/Plan.dwg"},
        {"C:\\Dwg/Sub\\x", "C:\\Dwg/Sub\\", "x", "", 1, "C:\\Dwg/Sub\\x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CFilePath p(c.path);
        EXPECT_STREQ(p.folder, c.folder);
        EXPECT_STREQ(p.name, c.name);
        EXPECT_STREQ(p.extension, c.extension);
        EXPECT_EQ(p.hasFolder, c.hasFolder);
        // fullPath keeps the text as given, while GetFullPath below joins the pieces again, so
        // "C:\Dwg\" comes back as "C:\Dwg".
        EXPECT_STREQ(p.fullPath, c.path);
        CString full;
        p.GetFullPath(full);
        EXPECT_STREQ(full, c.fullPath);
    }
}

TEST(CFilePath, SetPathAnswersWhetherAFolderWasTaken)
{
    struct Case {
        const char* path;
        int result;
        const char* folder;
    } cases[] = {
        {"C:\\Dwg\\Plan.dwg", 1, "C:\\Dwg\\"},
        {"\\Plan.dwg", 0, ""},
        {"Plan.dwg", 0, ""},
        {"C:\\Dwg\\", 0, "C:\\Dwg\\"}, // ends with its separator: the whole path, and 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new object for each row keeps the folder of the row before out of this one.
        CFilePath p("");
        EXPECT_EQ(p.SetPath(c.path), c.result);
        EXPECT_STREQ(p.folder, c.folder);
    }
}

TEST(CFilePath, AnEmptyPathChangesNothing)
{
    CFilePath p("C:\\Dwg\\Plan.dwg");
    p.Parse("");
    EXPECT_STREQ(p.name, "Plan.dwg");
    EXPECT_STREQ(p.fullPath, "C:\\Dwg\\Plan.dwg");
}

TEST(CFilePath, ExistsFindsAFileByItsWindowsPathInAnyCase)
{
    vt::testing::TempDir dir;
    std::ofstream(dir.file("Plan.dwg")) << "x";
    EXPECT_EQ(CFilePath(dir.windows("Plan.dwg").c_str()).Exists(), 1);
    // The file on disk is "Plan.dwg", so the lookup has to ignore letter case even where the file
    // system does not.
    EXPECT_EQ(CFilePath(dir.windows("PLAN.DWG").c_str()).Exists(), 1);
    EXPECT_EQ(CFilePath(dir.windows("Other.dwg").c_str()).Exists(), 0);
}

} // namespace
