// CRegVal_test.cpp: the registry routines and the preferences' keynote-database rule.
#include "plugin/CRegVal.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives each test an empty registry in a temporary folder, named by an environment variable, so
// the tests neither see each other's values nor touch the user's.
class Registry : public ::testing::Test {
protected:
    vt::testing::TempDir dir;
    // Must stay below dir: members are built in the order of declaration, and this one needs the
    // folder's path.
    vt::testing::ScopedEnv env{"VELLUMTIDE_REGISTRY", dir.path()};

    // Writes a value of a given type and exact size through the registry API, for data that
    // WriteValue's text and number forms do not cover. An ASSERT here leaves only this helper, so
    // the calling test goes on after a failure.
    static void SetRaw(const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(Registry, TextAndNumberValuesRoundTrip)
{
    // The last argument chooses the form. TRUE uses the text and ignores the number, FALSE uses
    // the number and accepts a null text. ReadValue follows the same rule with its two targets.
    ASSERT_TRUE(CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "lastproject", "P-17", 0, TRUE));
    ASSERT_TRUE(CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "count", nullptr, 4242, FALSE));
    CString text;
    DWORD number = 0;
    EXPECT_TRUE(CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "lastproject", &text, nullptr, TRUE));
    EXPECT_STREQ(text, "P-17");
    EXPECT_TRUE(CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "count", nullptr, &number, FALSE));
    EXPECT_EQ(number, 4242u);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // Without a data buffer the call reports just the type and the size.
    ASSERT_EQ(RegQueryValueEx(key, "lastproject", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // "P-17" has four characters, and the zero makes five bytes.
    EXPECT_EQ(size, 5u) << "the size counts the terminating zero";
}

TEST_F(Registry, FailedReadsLeaveTheTargetsUnchanged)
{
    // Both targets start with values that no read could produce here, so any write to them would
    // show at the end.
    CString text = "kept";
    DWORD number = 7;
    // No key at all, then the key without the value.
    EXPECT_FALSE(CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "DBFile", &text, nullptr, TRUE));
    ASSERT_TRUE(CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "other", "x", 0, TRUE));
    EXPECT_FALSE(CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "DBFile", &text, nullptr, TRUE));
    EXPECT_FALSE(CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "DBFile", nullptr, &number, FALSE));
    // A binary value is neither text nor number.
    const BYTE bytes[3] = {1, 2, 3};
    SetRaw("blob", REG_BINARY, bytes, sizeof bytes);
    EXPECT_FALSE(CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "blob", &text, nullptr, TRUE));
    EXPECT_STREQ(text, "kept");
    EXPECT_EQ(number, 7u);
}

// The bytes are stored lowest first. 0x00434241 is 41 42 43 00 and reads as "ABC". 0x44434241 has
// no zero among its four bytes and still gives exactly "ABCD". 0x00004100 starts with a zero byte
// and gives an empty text, which counts as a successful read.
TEST_F(Registry, ADwordReadAsTextGivesItsBytesUpToTheFirstZero)
{
    struct Case {
        DWORD value;
        const char* text;
    } cases[] = {
        {0x00434241u, "ABC"},
        {0x44434241u, "ABCD"},
        {0x00004100u, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetRaw("dw", REG_DWORD, &c.value, sizeof c.value);
        // Starts non-empty so that the case with an empty result proves the target was written.
        CString text = "x";
        EXPECT_TRUE(CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "dw", &text, nullptr, TRUE));
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(Registry, ATextOverTheBufferIsNotRead)
{
    std::string fits(4999, 'a'); // with its zero: exactly 5000 bytes
    // With its zero this is 5001 bytes, one more than the longest text that can be read. Writing
    // it works; it is the read that refuses.
    std::string over(5000, 'b');
    ASSERT_TRUE(CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "fits", fits.c_str(), 0, TRUE));
    ASSERT_TRUE(CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "over", over.c_str(), 0, TRUE));
    CString text = "kept";
    EXPECT_TRUE(CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "fits", &text, nullptr, TRUE));
    EXPECT_EQ(text.GetLength(), 4999);
    text = "kept";
    EXPECT_FALSE(CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "over", &text, nullptr, TRUE));
    EXPECT_STREQ(text, "kept");
}

// A stored DBFile wins over the location, even when it is empty. Without one, the default name is
// put straight behind the location, which must bring its own backslash. A name of more than four
// characters that does not end in .mdb, in either case, gets .mdb added: "abcde" becomes
// "abcde.mdb", while "abcd" and "a.db" stay as they are.
TEST_F(Registry, PreferencesChooseTheKeynoteDatabase)
{
    struct Case {
        const char* location; // null: absent
        const char* dbFile;   // null: absent
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "NOTARBOR2004.MDB"},
        {"C:\\Qrv\\", nullptr, "C:\\Qrv\\NOTARBOR2004.MDB"},
        {"C:\\Qrv\\", "D:\\Notes\\Office", "D:\\Notes\\Office.mdb"},
        {nullptr, "D:\\Notes\\Office.mdb", "D:\\Notes\\Office.mdb"},
        {nullptr, "D:\\Notes\\Office.MdB", "D:\\Notes\\Office.MdB"},
        {nullptr, "D:\\Notes\\Office.accdb", "D:\\Notes\\Office.accdb.mdb"},
        {nullptr, "a.db", "a.db"},
        {nullptr, "abcd", "abcd"},
        {nullptr, "abcde", "abcde.mdb"},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.location ? c.location : "-") + " " + (c.dbFile ? c.dbFile : "-"));
        // Removes the values of the case before, otherwise an absent one would still be found.
        RegDeleteTree(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY);
        if (c.location) {
            ASSERT_TRUE(CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "location", c.location, 0, TRUE));
        }
        if (c.dbFile) {
            ASSERT_TRUE(CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "DBFile", c.dbFile, 0, TRUE));
        }
        // The preferences read the registry while being constructed, so the values must be written
        // first.
        CPreferences prefs;
        EXPECT_STREQ(prefs.location, c.location ? c.location : "");
        EXPECT_STREQ(prefs.DBFile, c.expected);
    }
}

TEST_F(Registry, SetDBFileWritesTheMemberAndAnswersTheWrite)
{
    CPreferences prefs;
    // SetDBFile takes no argument: it stores whatever the member holds at the time of the call.
    prefs.DBFile = "Z:\\notes\\Office.mdb";
    EXPECT_EQ(prefs.SetDBFile(), 1);
    CString text;
    EXPECT_TRUE(CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "DBFile", &text, nullptr, TRUE));
    EXPECT_STREQ(text, "Z:\\notes\\Office.mdb");
}

} // namespace

namespace {

// Stands outside the Registry fixture because it needs a registry that cannot be written.
TEST(PreferencesWrite, SetDBFileAnswersZeroWhenTheWriteFails)
{
    vt::testing::TempDir dir;
    std::string notAFolder = dir.file("hives");
    // A plain file where the registry folder should be: no key can be created below it, so the
    // write fails whatever rights the user has.
    vt::testing::WriteFileBytes(notAFolder, "x");
    vt::testing::ScopedEnv env{"VELLUMTIDE_REGISTRY", notAFolder};
    CPreferences prefs;
    prefs.DBFile = "Z:\\notes\\Office.mdb";
    EXPECT_EQ(prefs.SetDBFile(), 0);
}

} // namespace
