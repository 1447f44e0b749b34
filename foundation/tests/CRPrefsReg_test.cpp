// CRPrefsReg_test.cpp: the registry preference store on hives in a temporary folder.
#include "foundation/CRPrefsReg.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/registry.h"
#include "platform/win32/resources.h"
#include "testing/TempDir.h"

namespace {

// Checks a preference store that keeps its values in the registry, reading the user's root first
// and the machine's second, and writing to the user's. The store is given a string resource number
// instead of a path, so the fixture loads a module whose string 33100 holds the path and makes it
// current. The path here must match that string. Set and Get work on raw registry values under a
// chosen root, so a test can prepare or inspect one side without going through the store. The
// hives lie in a temporary folder.
const char kKey[] = "Software\\QRV\\LUMO\\Preferences";

class CRPrefsRegTest : public ::testing::Test {
protected:
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv env{"VELLUMTIDE_REGISTRY", dir.path()};
    // Saved while the fixture is built, before SetUp replaces it, so that TearDown can put it
    // back.
    HINSTANCE oldModule = AfxGetResourceHandle();
    HINSTANCE module = nullptr;

    void SetUp() override
    {
        std::string error;
        // Backslashes are escaped twice, once for C++ and once for the resource text: four here
        // become two in the script and one in the string.
        module = vt::win32::LoadResourceModuleFromText(
            "STRINGTABLE\nBEGIN\n    33100 \"Software\\\\QRV\\\\LUMO\\\\Preferences\"\nEND\n", "prefs.rc", "", &error);
        ASSERT_NE(module, nullptr) << error;
        AfxSetResourceHandle(module);
    }
    void TearDown() override
    {
        // The old handle is restored before the module is freed, so the current handle does not
        // refer to a freed module. The module is null if loading failed.
        AfxSetResourceHandle(oldModule);
        if (module)
            FreeResourceModule(module);
    }

    static void Set(HKEY root, const char* name, DWORD type, const std::string& data)
    {
        HKEY k = nullptr;
        // Opens the key if it exists and creates it otherwise, so repeated calls can add values to
        // one key.
        ASSERT_EQ(RegCreateKeyEx(root, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        // The size includes the ending zero, as string data in the registry should. With
        // REG_DWORD, "abc" and its zero make exactly the four bytes of that type.
        ASSERT_EQ(RegSetValueEx(k, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                                static_cast<DWORD>(data.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
    // Looks under the given root alone, with no fallback, and leaves out unchanged if the key or
    // the value is missing.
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
};

} // namespace

TEST_F(CRPrefsRegTest, ReadsTheUserFirstThenTheMachine)
{
    Set(HKEY_LOCAL_MACHINE, "Both", REG_SZ, "machine");
    Set(HKEY_CURRENT_USER, "Both", REG_SZ, "user");
    Set(HKEY_LOCAL_MACHINE, "MachineOnly", REG_SZ, "m");
    Set(HKEY_CURRENT_USER, "Dword", REG_DWORD, "abc");
    Set(HKEY_LOCAL_MACHINE, "Dword", REG_SZ, "from machine");
    Set(HKEY_CURRENT_USER, "Long", REG_SZ, std::string(300, 'x'));
    Set(HKEY_LOCAL_MACHINE, "Long", REG_SZ, "short");
    Set(HKEY_CURRENT_USER, "Empty", REG_SZ, "");
    Set(HKEY_CURRENT_USER, "OnlyDword", REG_DWORD, "abc");

    CRPrefsReg prefs(33100);
    struct Case {
        const char* name;
        BOOL found;
        const char* value;
    };
    // Names match without regard to case, as "both" shows. When neither root has a usable string,
    // Read returns FALSE and leaves the caller's text alone, so a default can be set beforehand.
    const Case cases[] = {
        {"both", TRUE, "user"},
        {"MachineOnly", TRUE, "m"},
        {"Dword", TRUE, "from machine"}, // a REG_DWORD of that name counts as absent
        {"Long", TRUE, "short"},         // too long for the read buffer: absent under that root
        {"Empty", TRUE, ""},
        {"OnlyDword", FALSE, "untouched"},
        {"Missing", FALSE, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString v("untouched");
        EXPECT_EQ(prefs.Read(c.name, v), c.found);
        EXPECT_STREQ(v, c.value);
    }
    int n = 5;
    // A present but empty value counts as found and reads as 0, so it replaces the 5.
    EXPECT_TRUE(prefs.ReadInt("Empty", n));
    EXPECT_EQ(n, 0);
}

TEST_F(CRPrefsRegTest, WritesGoToTheUserOnlyAndHideTheMachineValue)
{
    Set(HKEY_LOCAL_MACHINE, "Width", REG_SZ, "10");
    CRPrefsReg prefs(33100);
    prefs.WriteInt("Width", 20);
    prefs.WriteDouble("Scale", 1.5);
    std::string v;
    ASSERT_TRUE(Get(HKEY_CURRENT_USER, "Width", v));
    EXPECT_EQ(v, "20");
    // The machine's 10 is still there, but ReadInt below gives 20 because the user's value is
    // found first.
    ASSERT_TRUE(Get(HKEY_LOCAL_MACHINE, "Width", v));
    EXPECT_EQ(v, "10");
    EXPECT_FALSE(Get(HKEY_LOCAL_MACHINE, "Scale", v));
    int w = 0;
    ASSERT_TRUE(prefs.ReadInt("Width", w));
    EXPECT_EQ(w, 20);
    double s = 0;
    ASSERT_TRUE(prefs.ReadDouble("Scale", s));
    EXPECT_DOUBLE_EQ(s, 1.5);
}

TEST_F(CRPrefsRegTest, WithoutItsKeyResourceTheStoreIsEmptyAndTriesAgain)
{
    // With no resource module the path cannot be found. Write then stores nothing and Read reports
    // FALSE, without any error to the caller.
    AfxSetResourceHandle(nullptr);
    CRPrefsReg prefs(33100);
    prefs.Write("Lost", "x");
    CString v("untouched");
    EXPECT_FALSE(prefs.Read("Lost", v));
    EXPECT_STREQ(v, "untouched");
    std::string raw;
    EXPECT_FALSE(Get(HKEY_CURRENT_USER, "Lost", raw));

    AfxSetResourceHandle(module); // the path is looked up again at the next access
    prefs.Write("Found", "y");
    EXPECT_TRUE(prefs.Read("Found", v));
    EXPECT_STREQ(v, "y");
}
