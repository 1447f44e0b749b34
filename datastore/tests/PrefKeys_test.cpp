// PrefKeys_test.cpp: the preference keys' defaults from an empty registry, machine values as
// defaults that a user's value hides, the two password moves out of plain text, and writes
// that reach the user's hive only.
#include "datastore/PrefKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/PasswordKey.h"
#include "platform/win32/registry.h"
#include "platform/win32/resources.h"
#include "testing/TempDir.h"

namespace {

// Runs the preference functions against a registry kept in a temporary folder and then looks at
// the raw values they leave there. Set and Get reach the registry directly, while the functions
// under test go through the shared store of PrefsGet. The tests cover built-in defaults, machine
// values, user values, and passwords that move from plain to scrambled form. The fixture must set
// up the folder and the key resource before the first preference is read, and it drops the store
// after each test.
const char kKey[] = "Software\\QRV\\LUMO\\Preferences";

// Gives each test its own registry and key resource. The order of the members matters: env takes
// its path from dir, so dir must be built first and is destroyed last.
class PrefKeysTest : public ::testing::Test {
protected:
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv env{"VELLUMTIDE_REGISTRY", dir.path()};
    HINSTANCE oldModule = AfxGetResourceHandle();
    HINSTANCE module = nullptr;

    void SetUp() override
    {
        std::string error;
        // The string holds the same key path as kKey, with its backslashes escaped twice, once for
        // C++ and once for the resource script. If the two differed, Set and Get would look at
        // another key than the preference functions.
        module = vt::win32::LoadResourceModuleFromText(
            "STRINGTABLE\nBEGIN\n    33100 \"Software\\\\QRV\\\\LUMO\\\\Preferences\"\nEND\n", "prefs.rc", "", &error);
        ASSERT_NE(module, nullptr) << error;
        AfxSetResourceHandle(module);
    }
    void TearDown() override
    {
        // The store outlives a single call, so it is dropped here, while this test's registry and
        // resource module are still in place.
        PrefsFree();
        AfxSetResourceHandle(oldModule);
        if (module)
            FreeResourceModule(module);
    }

    // A failed assertion ends only this helper, not the test that called it. The test is marked as
    // failed but runs on.
    static void Set(HKEY root, const char* key, const char* name, const std::string& data)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyEx(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        // The size of a REG_SZ value counts the terminating zero, hence the extra 1.
        ASSERT_EQ(RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                static_cast<DWORD>(data.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
    static void Set(HKEY root, const char* name, const std::string& data) { Set(root, kKey, name, data); }
    // Returns false both when the key is missing and when the value is, and leaves out as it was.
    // A value that does not fit the 1024 bytes also counts as not found.
    static bool Get(HKEY root, const char* name, std::string& out)
    {
        HKEY k = nullptr;
        if (RegOpenKeyEx(root, kKey, 0, KEY_READ, &k) != ERROR_SUCCESS)
            return false;
        char buf[1024];
        DWORD type = 0, size = sizeof buf;
        bool ok = RegQueryValueEx(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS;
        RegCloseKey(k);
        if (ok)
            out = buf;
        return ok;
    }
    static std::string Unscrambled(const std::string& stored)
    {
        CString plain;
        UnscramblePassword(stored.c_str(), plain);
        return plain.str();
    }
};

TEST_F(PrefKeysTest, AnEmptyRegistryGivesEveryDefault)
{
    struct Case {
        const char* name;
        // The getters return different types, so each row wraps its own in a function that gives
        // text. It runs only in the loop below, after the whole table is built.
        std::function<std::string()> read;
        std::string expected;
    } cases[] = {
        {"ShowInactive", [] { return std::to_string(PrefShowInactiveGet()); }, "1"},
        {"RefrDwgNew", [] { return std::to_string(PrefRefrDwgNewGet()); }, "1"},
        {"RefrDwgOpen", [] { return std::to_string(PrefRefrDwgOpenGet()); }, "0"},
        {"UpldDwgSave", [] { return std::to_string(PrefUpldDwgSaveGet()); }, "0"},
        {"XRefTransfer", [] { return std::to_string(PrefXRefTransferGet()); }, "-1"},
        {"XRefCombine", [] { return std::to_string(PrefXRefCombineGet()); }, "0"},
        {"PortalUser", [] { return PortalUserGet().str(); }, "qsfcpnwvc-oop-rogr"},
        // The tests may reach only this machine: their built-in portal is the loopback one.
        {"UserMasterURL", [] { return UserMasterURLGet().str(); }, "http://127.0.0.1:9/qrvonline/"},
        {"UserPswd", [] { CString p; return std::string(UserPswdLoad(p) ? "found " : "absent ") + p.str(); }, "absent "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, c.read());
    }
    EXPECT_EQ("GridCnfg-Pages", PrefGridCnfgKey("Pages").str());
    {
        // With the variable empty the loopback portal no longer applies. The inner block keeps the
        // change away from the checks that follow.
        vt::testing::ScopedEnv anywhere("VT_LOOPBACK_ONLY", "");
        EXPECT_EQ("https://portal.qorvane.com/qrvonline/", UserMasterURLGet().str()) << "a user's built-in portal";
    }

    // The portal password falls back to the built-in one, which is then found stored scrambled
    // for the user (and nowhere in plain text).
    EXPECT_EQ("m472larkspurs", PortalPswdGet().str());
    std::string stored;
    ASSERT_TRUE(Get(HKEY_CURRENT_USER, "DlgPortalCnfg", stored));
    EXPECT_NE("m472larkspurs", stored);
    EXPECT_EQ("m472larkspurs", Unscrambled(stored));
    // The fallback writes to the user's hive alone. The call fails, so stored still holds the
    // user's value.
    EXPECT_FALSE(Get(HKEY_LOCAL_MACHINE, "DlgPortalCnfg", stored));
}

TEST_F(PrefKeysTest, MachineValuesServeAsDefaultsUntilTheUserHasOwnOnes)
{
    Set(HKEY_LOCAL_MACHINE, "ShowInactive", "0");
    Set(HKEY_LOCAL_MACHINE, "XRefTransfer", "1");
    Set(HKEY_LOCAL_MACHINE, "PortalUser", "site-user");
    EXPECT_FALSE(PrefShowInactiveGet());
    EXPECT_EQ(1, PrefXRefTransferGet());
    EXPECT_EQ("site-user", PortalUserGet().str());
    // The same getters have already answered from the machine values. That the new values show at
    // once means the earlier answers were not kept.
    Set(HKEY_CURRENT_USER, "ShowInactive", "1");
    Set(HKEY_CURRENT_USER, "PortalUser", "me");
    EXPECT_TRUE(PrefShowInactiveGet());
    EXPECT_EQ("me", PortalUserGet().str());
}

TEST_F(PrefKeysTest, TheBuiltInPortalCredentialsAreSettings)
{
    // These two settings live under kPluginRegKey, not under the preferences key, so the overload
    // that takes a key is needed.
    Set(HKEY_LOCAL_MACHINE, kPluginRegKey, "PortalUserDefault", "other-user");
    Set(HKEY_LOCAL_MACHINE, kPluginRegKey, "PortalPswdDefault", "other-secret");
    EXPECT_EQ("other-user", PortalUserGet().str());
    EXPECT_EQ("other-secret", PortalPswdGet().str());
    std::string stored;
    ASSERT_TRUE(Get(HKEY_CURRENT_USER, "DlgPortalCnfg", stored));
    // A configured default is treated like the built-in one: once used, it is stored scrambled for
    // the user.
    EXPECT_EQ("other-secret", Unscrambled(stored));
}

// Both passwords: a plain value left by an earlier version is used, stored scrambled, and taken
// out of the user's hive; a machine-wide plain value is hidden for the user.
TEST_F(PrefKeysTest, PlainPasswordsMoveIntoTheirScrambledValues)
{
    // Each row names the plain value, the scrambled value that replaces it, the hive the plain one
    // starts in, and the call that triggers the move.
    struct Case {
        const char* what;
        const char* plainName;
        const char* scrambledName;
        HKEY plainRoot;
        std::string plain;
        std::function<std::string()> load;
    } cases[] = {
        {"user password", "UserPswd", "DlgLookupCnfg", HKEY_CURRENT_USER, "s3cret",
         [] { CString p; UserPswdLoad(p); return p.str(); }},
        {"empty user password", "UserPswd", "DlgLookupCnfg", HKEY_CURRENT_USER, "",
         [] { CString p; return std::string(UserPswdLoad(p) ? "found:" : "absent:") + p.str(); }},
        {"portal password", "PortalPswd", "DlgPortalCnfg", HKEY_CURRENT_USER, "portal-pw",
         [] { return PortalPswdGet().str(); }},
        {"machine user password", "UserPswd", "DlgLookupCnfg", HKEY_LOCAL_MACHINE, "site-pw",
         [] { CString p; UserPswdLoad(p); return p.str(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vt::testing::TempDir hives;
        // Each row gets hives of its own. Otherwise the scrambled value left by the first row
        // would answer for the second, which uses the same names.
        vt::testing::ScopedEnv root("VELLUMTIDE_REGISTRY", hives.path());
        Set(c.plainRoot, c.plainName, c.plain);
        std::string expected = c.plain;
        // An empty password that was stored counts as found, unlike one that was never stored,
        // which reads as absent. The prefix makes that difference visible.
        if (std::string(c.what) == "empty user password")
            expected = "found:";
        EXPECT_EQ(expected, c.load());

        std::string stored;
        ASSERT_TRUE(Get(HKEY_CURRENT_USER, c.scrambledName, stored));
        // Plain and stored text are compared only when there is some plain text. The empty
        // password is checked just by unscrambling it.
        if (!c.plain.empty()) {
            EXPECT_NE(c.plain, stored);
        }
        EXPECT_EQ(c.plain, Unscrambled(stored));
        // The plain text is gone from the user's hive, or hidden there by an empty value.
        std::string left;
        CString read;
        // A user's plain value is deleted, so neither the raw read nor the store finds it. A
        // machine value stays where it is, and an empty user value of the same name hides it.
        if (c.plainRoot == HKEY_CURRENT_USER) {
            EXPECT_FALSE(Get(HKEY_CURRENT_USER, c.plainName, left)) << left;
            EXPECT_FALSE(PrefsGet()->Read(c.plainName, read));
        } else {
            ASSERT_TRUE(Get(HKEY_CURRENT_USER, c.plainName, left));
            EXPECT_EQ("", left);
        }
        // Read again: the scrambled value answers now.
        EXPECT_EQ(expected, c.load());
    }
}

TEST_F(PrefKeysTest, WritesReachTheUsersHiveOnly)
{
    // The address is given without a final slash, and the table below expects one to be added.
    UserMasterURLSet("https://example.test/master");
    PortalPswdSet("pw1");
    UserPswdStore("pw2");
    struct Case {
        const char* name;
        std::string expected; // as stored for the user ("*" + plain: scrambled)
    } cases[] = {
        {"UserMasterURL", "https://example.test/master/"},
        {"DlgPortalCnfg", "*pw1"},
        {"DlgLookupCnfg", "*pw2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string got;
        ASSERT_TRUE(Get(HKEY_CURRENT_USER, c.name, got));
        // The star only marks a row as scrambled and is cut off before comparing. Such a value
        // must differ from the plain text and unscramble to it.
        if (c.expected[0] == '*') {
            EXPECT_NE(c.expected.substr(1), got);
            EXPECT_EQ(c.expected.substr(1), Unscrambled(got));
        } else {
            EXPECT_EQ(c.expected, got);
        }
        EXPECT_FALSE(Get(HKEY_LOCAL_MACHINE, c.name, got));
    }
    UserMasterURLSet("https://example.test/other/");
    EXPECT_EQ("https://example.test/other/", UserMasterURLGet().str()) << "no second slash";
    CString pw;
    EXPECT_TRUE(UserPswdLoad(pw));
    EXPECT_EQ("pw2", pw.str());
    EXPECT_EQ("pw1", PortalPswdGet().str());
}

TEST_F(PrefKeysTest, PrefsFreeDropsTheStoreAndTheNextGetMakesANewOne)
{
    // Repeated calls share one store until PrefsFree.
    CRPrefs* first = PrefsGet();
    EXPECT_EQ(first, PrefsGet());
    first->Write("DebugFile", "c:\\trace.txt");
    // The pointer in first is dead from here on, so PrefsGet has to be called again.
    PrefsFree();
    CString value;
    // The value comes back through a new store, so Write had put it in the registry and not just
    // in memory. Comparing the two addresses would prove nothing, as the allocator may reuse one.
    EXPECT_TRUE(PrefsGet()->Read("DebugFile", value));
    EXPECT_EQ("c:\\trace.txt", value.str());
}

} // namespace
