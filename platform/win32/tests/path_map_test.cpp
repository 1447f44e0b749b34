// path_map_test.cpp: Windows-form paths mapped to POSIX paths, lexically and on disk.
#include "platform/win32/path_map.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win32/registry.h"
#include "testing/TempDir.h"

using namespace vt::win32;

namespace {

// Supplies the drive folders for the lexical table, so that test depends on neither the registry
// nor the environment. Z: answers with a folder that no expected path contains: a mapper that
// asked the table about Z: instead of taking it as the POSIX root would fail the Z: rows.
struct FakeDrives : DriveTable {
    // Knows capital letters only. The row "c:\" still expects /data/c, so the mapper has to raise
    // the letter before it asks; a lower-case 'c' would reach the default and count as unmapped,
    // as Q: does.
    std::string Folder(char letter) const override
    {
        switch (letter) {
        case 'C': return "/data/c";
        // Ends in "/" on purpose: joining it to "\x" must give /mnt/d/x with a single separator.
        case 'D': return "/mnt/d/";
        case 'Z': return "/must/not/be/used";
        default: return "";
        }
    }
};

} // namespace

// Maps each row without looking at the disk; none of these paths has to exist. In "C:sub\f.txt"
// with the current folder C:\work, the drives agree, so the tail is joined to \work and C: is then
// replaced by /data/c, giving /data/c/work/sub/f.txt.
TEST(PathMap, LexicalMappingTable)
{
    // The current folder is in Windows form and matters only for relative, rooted and
    // drive-relative paths. The expected path is ignored when the mapping is to be refused.
    struct Case {
        const char* windows;
        const char* cwd;
        bool ok;
        const char* posix;
    };
    const Case cases[] = {
        {"Z:\\home\\a\\B.dwg", "Z:\\", true, "/home/a/B.dwg"},
        {"z:\\home\\a\\B.dwg", "Z:\\", true, "/home/a/B.dwg"},
        {"Z:/home/a/B.dwg", "Z:\\", true, "/home/a/B.dwg"},           // "/" separators
        {"Z:\\home/a\\B.dwg", "Z:\\", true, "/home/a/B.dwg"},          // mixed
        {"Z:\\", "Z:\\", true, "/"},
        {"Z:", "C:\\x", true, "/"},                                   // drive-relative, other drive: its root
        {"Z:\\home\\\\a\\.\\B.dwg", "Z:\\", true, "/home/a/B.dwg"},    // empty and "." components
        {"Z:\\home\\x\\..\\a\\B.dwg", "Z:\\", true, "/home/a/B.dwg"},  // ".."
        {"Z:\\..\\..\\etc", "Z:\\", true, "/etc"},                     // never above the root
        {"C:\\..\\..\\etc\\passwd", "Z:\\", true, "/data/c/etc/passwd"}, // nor above a drive's folder
        {"C:\\Proj\\a.dwg", "Z:\\", true, "/data/c/Proj/a.dwg"},
        {"c:\\", "Z:\\", true, "/data/c"},
        {"D:\\x", "Z:\\", true, "/mnt/d/x"},                          // trailing "/" of a folder
        {"Q:\\x", "Z:\\", false, ""},                                 // unmapped drive
        {"B.dwg", "Z:\\home\\a", true, "/home/a/B.dwg"},              // relative
        {"..\\b\\B.dwg", "Z:\\home\\a", true, "/home/b/B.dwg"},
        {"\\etc\\hosts", "C:\\work", true, "/data/c/etc/hosts"},      // rooted: drive of the cwd
        {"C:sub\\f.txt", "C:\\work", true, "/data/c/work/sub/f.txt"}, // drive-relative, same drive
        {"Z:\\home\\a\\name.", "Z:\\", true, "/home/a/name"},        // trailing dot dropped
        {"Z:\\home\\a \\b", "Z:\\", true, "/home/a/b"},              // trailing blank dropped
        {"\\\\?\\Z:\\home\\a", "Z:\\", true, "/home/a"},             // long-path prefix
        {"/home/a/B.dwg", "C:\\", true, "/home/a/B.dwg"},            // POSIX taken as it is
        {"/tmp/name.", "C:\\", true, "/tmp/name."},
        {"\\\\server\\share\\a.dwg", "Z:\\", false, ""},              // UNC: network layer
        {"//server/share/a.dwg", "Z:\\", false, ""},
        {"\\\\?\\UNC\\server\\share", "Z:\\", false, ""},
        {"", "Z:\\", false, ""},
        {"rel\\x", "", false, ""},                                    // relative without a cwd
    };
    FakeDrives drives;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.windows) + " in " + c.cwd);
        // A marker that no row expects, so a refused path that still wrote to the out-parameter is
        // noticed.
        std::string out = "untouched";
        EXPECT_EQ(MapWindowsPathLexical(c.windows, drives, c.cwd, out), c.ok);
        EXPECT_EQ(out, c.ok ? std::string(c.posix) : std::string("untouched"));
    }
}

// Checks the step before mapping: one absolute Windows path with a capital drive letter and single
// backslashes, the case of the names kept. "c:/Proj//x/../A.dwg" loses its empty component, then
// ".." removes x, which leaves C:\Proj\A.dwg. A POSIX path comes out under Z: whatever the current
// drive is.
TEST(PathMap, FullWindowsFormAndBack)
{
    struct Case {
        const char* path;
        const char* cwd;
        const char* full;
    };
    const Case cases[] = {
        {"c:/Proj//x/../A.dwg", "Z:\\", "C:\\Proj\\A.dwg"},
        {"a\\b", "C:\\Work\\", "C:\\Work\\a\\b"},
        {"/home/a/B.dwg", "C:\\", "Z:\\home\\a\\B.dwg"},
        {"..", "Z:\\", "Z:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string full;
        ASSERT_TRUE(NormalizeWindowsPath(c.path, c.cwd, full));
        EXPECT_EQ(full, c.full);
    }
    EXPECT_EQ(PosixToWindowsPath("/home/a/B.dwg"), "Z:\\home\\a\\B.dwg");
    EXPECT_EQ(PosixToWindowsPath("/"), "Z:\\");
    // A relative path has no root to put under Z:, so only its separators change.
    EXPECT_EQ(PosixToWindowsPath("rel/x"), "rel\\x");
}

// Looks names up in a real folder, component by component. It needs a file system that tells case
// apart, because exact.txt and EXACT.txt have to exist side by side.
TEST(PathMap, FindsNamesWithoutCaseOnDisk)
{
    vt::testing::TempDir dir;
    std::filesystem::create_directories(dir.file("Proj/Sub"));
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("Proj/Sub/Plan.DWG"), "x"));
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("Proj/exact.txt"), "x"));
    // Sorts before exact.txt, as 'E' (0x45) is below 'e' (0x65). A request for Exact.TXT matches
    // neither exactly and must give this one, whatever order the directory lists them in.
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("Proj/EXACT.txt"), "x"));
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("Proj/Größe.txt"), "x"));
    struct Case {
        const char* windowsTail;
        const char* posixTail;
    };
    // The last row shows that a missing file is no failure: "proj" is still corrected to Proj,
    // then New and File.txt are passed on as given, so a path for a file yet to be created can be
    // mapped.
    const Case cases[] = {
        {"Proj\\Sub\\Plan.DWG", "Proj/Sub/Plan.DWG"},   // exact
        {"PROJ\\sub\\plan.dwg", "Proj/Sub/Plan.DWG"},   // every component without case
        {"proj\\exact.txt", "Proj/exact.txt"},          // an exact name wins over a case variant
        {"proj\\Exact.TXT", "Proj/EXACT.txt"},          // several variants: the first in order
        {"proj\\GRÖSSE.txt", "Proj/GRÖSSE.txt"},        // not the same name (ß is not SS)
        {"proj\\GRÖßE.TXT", "Proj/Größe.txt"},          // letters beyond ASCII
        {"proj\\New\\File.txt", "Proj/New/File.txt"},   // missing: the rest kept as given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowsTail);
        std::string out;
        ASSERT_TRUE(MapWindowsPath(dir.windows(c.windowsTail), out));
        EXPECT_EQ(out, dir.file(c.posixTail));
    }
}

// With no drive values set, C: is the folder "c" under VELLUMTIDE_HOME. Nothing is created there
// first, so the mapping does not depend on the folder existing.
TEST(PathMap, DriveCDefaultsUnderTheDataHome)
{
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv home("VELLUMTIDE_HOME", dir.path());
    // Points the registry into the temporary folder as well; otherwise a C: entry in the user's
    // own hive could change the result.
    vt::testing::ScopedEnv reg("VELLUMTIDE_REGISTRY", dir.file("reg"));
    std::string out;
    ASSERT_TRUE(MapWindowsPath("C:\\Proj\\a.dwg", out));
    EXPECT_EQ(out, dir.path() + "/c/Proj/a.dwg");
    EXPECT_EQ(DriveFolder('z'), "/");
    EXPECT_EQ(DriveFolder('Q'), "");
    EXPECT_FALSE(MapWindowsPath("Q:\\x", out));
}

// Each value under the Drives key names a letter and holds its folder. The values are set through
// the registry calls, then read by the mapper, so the test covers both sides together.
TEST(PathMap, DriveLettersFromTheRegistry)
{
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv home("VELLUMTIDE_HOME", dir.file("home"));
    vt::testing::ScopedEnv reg("VELLUMTIDE_REGISTRY", dir.file("reg"));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Vellumtide\\Drives", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size counts the terminating zero, which belongs to REG_SZ data. A failed ASSERT leaves
    // only this lambda: the failure is recorded, but the test goes on.
    auto set = [&](const char* name, const std::string& value) {
        ASSERT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
    };
    set("d", dir.file("drive-d"));    // value names without case
    set("C", dir.file("drive-c/"));   // overrides the default of C:
    set("E", "relative/folder");      // not a POSIX folder: ignored
    // F has a valid letter for a name but a number for its data, so only the value's type can make
    // the mapper refuse it.
    DWORD four = 4;
    ASSERT_EQ(RegSetValueEx(key, "F", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&four), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    struct Case {
        const char* windows;
        bool ok;
        std::string posix;
    };
    // The expected paths are built at run time because they lie in the temporary folder. G: has no
    // value at all, while Z: needs none.
    const Case cases[] = {
        {"D:\\Proj\\a.dwg", true, dir.file("drive-d/Proj/a.dwg")},
        {"d:/x", true, dir.file("drive-d/x")},
        {"C:\\Proj\\a.dwg", true, dir.file("drive-c/Proj/a.dwg")},
        {"E:\\x", false, ""},
        {"F:\\x", false, ""},  // a value of another type
        {"G:\\x", false, ""},
        {"Z:\\x", true, "/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        std::string out = "untouched";
        EXPECT_EQ(MapWindowsPath(c.windows, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.posix : std::string("untouched"));
    }
}
