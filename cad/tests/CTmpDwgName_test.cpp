// CTmpDwgName_test.cpp: temporary drawing names beside a drawing, created exclusively, with "X"
// inserted before ".dwg" while a name is taken.
#include "cad/CTmpDwgName.h"

#include <filesystem>
#include <fstream>

#include "platform/win32/path_map.h"
#include "testing/TempDir.h"

namespace fs = std::filesystem;

namespace {

// CTmpDwgName takes a drawing's path and reserves a new file name in the same folder by creating
// an empty file. The tests check this with its own name source, then with this fixed one, which
// returns the same name each time and so forces collisions.
CString Fixed(const char*)
{
    return "qrvfixed.dwg";
}

class TmpDwgNameTest : public ::testing::Test {
protected:
    // The name source is static and shared by all objects, so null is set after each test to keep
    // the fixed one out of the next.
    void TearDown() override { CTmpDwgName::SetUniqueSource(nullptr); }
    vt::testing::TempDir tmp;
};

TEST_F(TmpDwgNameTest, NameIsMadeInTheDrawingsFolderAndCreatedEmpty)
{
    std::string dwg = vt::win32::PosixToWindowsPath(tmp.path() + "/Plan.dwg");
    CTmpDwgName first(dwg.c_str());
    CTmpDwgName second(dwg.c_str());
    for (const CTmpDwgName* t : {&first, &second}) {
        std::string posix;
        ASSERT_TRUE(vt::win32::MapWindowsPath(t->path.GetString(), posix)) << t->path.GetString();
        EXPECT_EQ(fs::path(posix).parent_path(), fs::path(tmp.path()));
        std::string name = fs::path(posix).filename().string();
        EXPECT_EQ(name.rfind("qrv", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".dwg");
        EXPECT_EQ(fs::file_size(posix), 0u);
    }
    EXPECT_STRNE(first.path, second.path);
    // Plan.dwg itself is never created, so the two reserved files are all the folder should hold.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 2)
        << "no reservation is left over";
}

TEST_F(TmpDwgNameTest, TakenNamesGetAnXBeforeTheExtensionUntilOneIsFree)
{
    CTmpDwgName::SetUniqueSource(&Fixed);
    for (const char* taken : {"qrvfixed.dwg", "qrvfixedX.dwg"}) {
        std::ofstream out(tmp.path() + "/" + taken);
        out << "someone's";
    }
    CTmpDwgName t((tmp.path() + "/Plan.dwg").c_str());
    EXPECT_EQ(fs::path(t.path.GetString()).filename().string(), "qrvfixedXX.dwg");
    // "someone's" is nine characters; a file opened for truncation would have dropped to 0.
    EXPECT_EQ(fs::file_size(tmp.path() + "/qrvfixed.dwg"), 9u) << "taken files are left alone";
    EXPECT_EQ(fs::file_size(tmp.path() + "/qrvfixedX.dwg"), 9u);
}

TEST_F(TmpDwgNameTest, AFolderThatCannotBeWrittenGivesNoName)
{
    // The parent folder does not exist, so the file cannot be created and the path stays empty.
    CTmpDwgName t((tmp.path() + "/missing/Plan.dwg").c_str());
    EXPECT_STREQ(t.path, "");
}

} // namespace
