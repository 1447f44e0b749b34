// PasswordKey_test.cpp: the password key setting and the stored password form.
#include "foundation/PasswordKey.h"

#include <gtest/gtest.h>

#include "foundation/Rc4Crypt.h"
#include "foundation/SysRegistry.h"
#include "testing/TempDir.h"

namespace {

class PasswordKey : public ::testing::Test {
protected:
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv env{"VELLUMTIDE_REGISTRY", dir.path()};
};

} // namespace

TEST_F(PasswordKey, StoredPasswordsStayReadableWithTheDefaultKey)
{
    // "secret" as stored by earlier versions under the built-in key.
    CString stored;
    ScramblePassword("secret", stored);
    EXPECT_STREQ(stored, "56CFDEF14FC6");
    CString back;
    UnscramblePassword("56CFDEF14FC6", back);
    EXPECT_STREQ(back, "secret");
}

TEST_F(PasswordKey, TheKeyComesFromThePluginsRegistryKeyWhenSet)
{
    const CString builtIn = PasswordScrambleKey();
    HKEY k = RegOpenOrCreateKey(HKEY_LOCAL_MACHINE, kPluginRegKey, nullptr);
    ASSERT_NE(k, nullptr);
    ASSERT_TRUE(RegSetStringValue(k, "PasswordKey", "site key"));
    RegCloseKey(k);
    EXPECT_STREQ(PasswordScrambleKey(), "site key");
    CString stored, expected, back;
    ScramblePassword("pw", stored);
    Rc4Crypt("pw", "site key", expected, RC4_OUT_HEX);
    EXPECT_STREQ(stored, expected);
    UnscramblePassword(stored, back);
    EXPECT_STREQ(back, "pw");

    // An empty setting falls back to the default rather than to no key at all.
    k = RegOpenOrCreateKey(HKEY_LOCAL_MACHINE, kPluginRegKey, nullptr);
    RegSetStringValue(k, "PasswordKey", "");
    RegCloseKey(k);
    EXPECT_STREQ(PasswordScrambleKey(), builtIn);
}
