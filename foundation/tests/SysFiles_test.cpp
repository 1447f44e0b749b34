// SysFiles_test.cpp: module versions and volume serials.
#include "foundation/SysFiles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/TempDir.h"

// Checks three file helpers against real modules and a temporary folder: a module's version packed
// into a DWORD, a volume's serial number, and a test of whether a file can be opened. The failing
// calls matter as much as the others: they must give version 0, leave the output variable alone,
// or deliver the system's error text.
TEST(SysFiles, ModuleVersions)
{
    struct Case {
        const char* id;
        const char* module;
        DWORD want;
    };
    // The major version goes into the high word and the minor into the low word: 3.21 is 3 * 65536
    // + 21 = 196629. The test module reports its major version as 0x10003, of which only the low
    // 16 bits, 3, may count.
    const Case cases[] = {
        {"versioned module", VT_VERSIONED_MODULE, (3u << 16) | 21u},
        {"module without the export", "libc.so.6", 0},
        {"missing module", "Z:\\no\\such\\module.so", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(GetDllVersion(c.module), c.want);
    }
}

TEST(SysFiles, VolumeSerial)
{
    vt::testing::TempDir dir;
    // The start values differ, so the later equality cannot come from two calls that wrote
    // nothing.
    DWORD a = 0, b = 1;
    ASSERT_TRUE(GetVolumeSerial(dir.windows().c_str(), &a));
    ASSERT_TRUE(GetVolumeSerial(dir.path().c_str(), &b));
    EXPECT_EQ(a, b);
    EXPECT_TRUE(GetVolumeSerial(dir.path().c_str(), nullptr));
    DWORD untouched = 42;
    EXPECT_FALSE(GetVolumeSerial(dir.windows("missing\\x").c_str(), &untouched));
    EXPECT_EQ(untouched, 42u);
}

TEST(SysFiles, FileAccess)
{
    vt::testing::TempDir dir;
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("f.txt"), "x"));
    CString error("stale");
    EXPECT_TRUE(CheckFileAccess(dir.windows("f.txt").c_str(), FALSE, error));
    EXPECT_TRUE(CheckFileAccess(dir.windows("f.txt").c_str(), TRUE, error));
    EXPECT_TRUE(vt::testing::ReadFileBytes(dir.file("f.txt")) == "x") << "the check changes nothing";
    EXPECT_FALSE(CheckFileAccess(dir.windows("missing.txt").c_str(), FALSE, error));
    // Position 0 means that the message replaced "stale" rather than being appended to it.
    EXPECT_EQ(error.Find("The system cannot find the file specified."), 0) << error.GetString();
    EXPECT_FALSE(std::ifstream(dir.file("missing.txt")).good()) << "nothing is created";
}
