// volume_test.cpp: volume information of paths in a temporary folder.
#include "platform/win32/volume.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testing/TempDir.h"

// Asks for a folder and for a file inside it, and expects one serial number for both.
TEST(Volume, TheSameVolumeGivesTheSameSerial)
{
    vt::testing::TempDir dir;
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("f"), "x"));
    // The serials start out different, so they can only be equal if the calls wrote them.
    DWORD a = 0, b = 1, maxLen = 0, flags = 0;
    // Filled beforehand, so that the empty label checked below must have been written by the call.
    char fs[64] = "stale";
    char label[8] = "stale";
    ASSERT_TRUE(GetVolumeInformation(dir.windows().c_str(), label, sizeof label, &a, &maxLen, &flags, fs, sizeof fs));
    ASSERT_TRUE(GetVolumeInformation(dir.windows("f").c_str(), nullptr, 0, &b, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(a, b);
    EXPECT_GE(maxLen, 255u);
    EXPECT_TRUE(flags & FILE_CASE_PRESERVED_NAMES);
    EXPECT_STREQ(label, "");
    EXPECT_GT(std::strlen(fs), 0u);
    // Room for two characters and the terminator: a longer name must be cut, not overrun the
    // buffer.
    char tiny[3];
    ASSERT_TRUE(GetVolumeInformation(dir.path().c_str(), nullptr, 0, nullptr, nullptr, nullptr, tiny, sizeof tiny));
    EXPECT_LE(std::strlen(tiny), 2u);
}

TEST(Volume, MissingPathsFail)
{
    vt::testing::TempDir dir;
    // A failed call must leave this value alone.
    DWORD serial = 42;
    SetLastError(0);
    EXPECT_FALSE(GetVolumeInformation(dir.windows("missing\\deeper").c_str(), nullptr, 0, &serial, nullptr, nullptr,
                                      nullptr, 0));
    EXPECT_EQ(serial, 42u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(GetVolumeInformation("\\\\server\\share\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(GetVolumeInformation(nullptr, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
}
