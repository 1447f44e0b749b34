// SysRegistry_test.cpp: registry helpers on hives in a temporary folder.
#include "foundation/SysRegistry.h"

#include <gtest/gtest.h>

#include "testing/TempDir.h"

namespace {

// Exercises the registry helpers below HKEY_CURRENT_USER, with VELLUMTIDE_REGISTRY pointing to a
// temporary folder of each test's own. dir must stay declared before env, which is built from its
// path; destruction runs in reverse, so env goes before the folder does. One test creates a key,
// reopens it and reads its values back, and the other builds several keys, deletes one tree and
// uses Exists to see what is left.
class SysRegistry : public ::testing::Test {
protected:
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv env{"VELLUMTIDE_REGISTRY", dir.path()};

    // Opens the key instead of using RegOpenOrCreateKey, which would create the very key being
    // looked for.
    static bool Exists(HKEY root, const char* sub)
    {
        HKEY k = nullptr;
        if (RegOpenKeyEx(root, sub, 0, KEY_READ, &k) != ERROR_SUCCESS)
            return false;
        RegCloseKey(k);
        return true;
    }
};

} // namespace

TEST_F(SysRegistry, OpenOrCreateAndStringValues)
{
    BOOL created = 99;
    HKEY k = RegOpenOrCreateKey(HKEY_CURRENT_USER, "Software\\T\\A", &created);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(created);
    EXPECT_TRUE(RegSetDefaultValue(k, "default text"));
    EXPECT_TRUE(RegSetStringValue(k, "Name", "value"));
    RegCloseKey(k);

    k = RegOpenOrCreateKey(HKEY_CURRENT_USER, "Software\\T\\A", &created);
    ASSERT_NE(k, nullptr);
    EXPECT_FALSE(created);
    char buf[64];
    DWORD type = 0, size = sizeof buf;
    // Written as "Name" and read as "name": value names are matched without regard to case.
    ASSERT_EQ(RegQueryValueEx(k, "name", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 6u) << "the terminator is included";
    EXPECT_STREQ(buf, "value");
    // The query stored the 6 bytes it used in size, so the capacity must be set again; "default
    // text" needs 13 bytes and would not fit in 6.
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueEx(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "default text");
    RegCloseKey(k);
}

TEST_F(SysRegistry, DeleteKeyTreeRemovesEverythingBelow)
{
    // The tree has siblings and several levels because RegDeleteKey refuses a key that still has
    // subkeys, so the deepest keys must go first. "Keep" lies beside "Top" and must survive.
    const char* keys[] = {"Software\\T\\Top\\A\\A1", "Software\\T\\Top\\A\\A2\\deep", "Software\\T\\Top\\B",
                          "Software\\T\\Keep"};
    for (const char* sub : keys) {
        HKEY k = RegOpenOrCreateKey(HKEY_CURRENT_USER, sub, nullptr);
        ASSERT_NE(k, nullptr) << sub;
        RegSetStringValue(k, "v", "x");
        RegCloseKey(k);
    }
    EXPECT_TRUE(RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\T\\Top"));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "Software\\T\\Top"));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "Software\\T\\Top\\A\\A2\\deep"));
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, "Software\\T\\Keep"));
    // A key that is not there counts as deleted.
    EXPECT_TRUE(RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\T\\Missing"));
}
