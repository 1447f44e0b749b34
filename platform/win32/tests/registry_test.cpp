// registry_test.cpp: the registry stand-in as the system uses it, on hive files in a temporary folder.
#include "platform/win32/registry.h"

#include "platform/win32/registry_os.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Gives each test its own registry in a temporary folder, so the user's hives are not touched. The
// helpers go through the public registry calls and open, set and read keys the way a program
// would.
class Registry : public ::testing::Test {
protected:
    // Must stay before the environment member: members are built in the order declared, and that
    // one takes its path from this folder.
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv env{"VELLUMTIDE_REGISTRY", dir.path()};

    // Switches off an injected failure even when an ASSERT has left the test early; otherwise it
    // would strike in the next test.
    void TearDown() override { vt::win32::regos::FailAt(0, 0); }

    // Opens the key or creates it with its missing parents. The caller owns the handle and must
    // close it. On failure the test is marked as failed and a null handle is returned.
    static HKEY Create(HKEY base, const char* sub, DWORD* disposition = nullptr)
    {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyEx(base, sub, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k,
                                 disposition),
                  ERROR_SUCCESS)
            << sub;
        return k;
    }
    // The size includes the terminating zero, as REG_SZ data do, so "abcdef" is stored as 7 bytes.
    static LONG SetString(HKEY k, const char* name, const std::string& text)
    {
        return RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1));
    }
    static LONG SetDword(HKEY k, const char* name, DWORD v)
    {
        return RegSetValueEx(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    }
    // Returns "<missing>" for a failed query as well as for a value of another type. A text too
    // long for the 512 bytes also counts as missing, because the query then fails.
    static std::string GetString(HKEY k, const char* name)
    {
        char buf[512] = {};
        DWORD size = sizeof buf, type = 0;
        if (RegQueryValueEx(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            return "<missing>";
        return std::string(buf);
    }
    // Lists names in the order the registry gives them and stops at the first error, the normal
    // end included.
    static std::vector<std::string> ValueNames(HKEY k)
    {
        std::vector<std::string> names;
        for (DWORD i = 0;; ++i) {
            char name[256];
            // Reset in each round because the call replaces the buffer size with the length of the
            // name, which leaves out the zero.
            DWORD size = sizeof name;
            if (RegEnumValue(k, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(name, size);
        }
        return names;
    }
};

// Stores a value once and reaches it under other spellings of both the key path and the name.
// Extra separators at the ends or in the middle of the path are ignored.
TEST_F(Registry, KeyAndValueNamesAreComparedWithoutCase)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Vellumtide\\Drives");
    ASSERT_EQ(SetString(k, "LastDrawing", "Z:\\home\\a\\B.dwg"), ERROR_SUCCESS);
    RegCloseKey(k);

    struct Case {
        const char* id;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"as written", "Software\\Vellumtide\\Drives", "LastDrawing"},
        {"upper", "SOFTWARE\\VELLUMTIDE\\DRIVES", "LASTDRAWING"},
        {"lower", "software\\vellumtide\\drives", "lastdrawing"},
        {"outer and doubled separators", "\\Software\\\\vellumTIDE\\Drives\\", "lAsTdRaWiNg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HKEY o = nullptr;
        ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, c.key, 0, KEY_READ, &o), ERROR_SUCCESS);
        EXPECT_EQ(GetString(o, c.value), "Z:\\home\\a\\B.dwg");
        EXPECT_EQ(RegCloseKey(o), ERROR_SUCCESS);
    }

    // Setting a value under another case replaces it and keeps the name as first written.
    k = Create(HKEY_CURRENT_USER, "SOFTWARE\\vellumtide\\drives");
    ASSERT_EQ(SetString(k, "LASTDRAWING", "x"), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(k), std::vector<std::string>{"LastDrawing"});
    char name[64];
    DWORD size = sizeof name;
    // The key has since been opened as "vellumtide", but enumeration must still give the spelling
    // it was created with.
    HKEY sw = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software", 0, KEY_READ, &sw), ERROR_SUCCESS);
    ASSERT_EQ(RegEnumKeyEx(sw, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Vellumtide");
    RegCloseKey(sw);
    RegCloseKey(k);
}

// The size is both input and output: the room in the buffer goes in, the bytes of the value come
// out, even when they do not fit. Asking without a buffer succeeds, while a buffer that is too
// small gives ERROR_MORE_DATA and stays unwritten.
TEST_F(Registry, QueryReportsTypeAndSizeAndRefusesASmallBuffer)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Vellumtide");
    ASSERT_EQ(SetString(k, "Text", "abcdef"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(k, "Count", 10), ERROR_SUCCESS);
    ASSERT_EQ(SetString(k, nullptr, "default"), ERROR_SUCCESS);

    struct Case {
        const char* id;
        const char* name;
        DWORD bufSize;    // 0: no data buffer, only ask for the size
        LONG result;
        DWORD type;       // expected type (0: type left as it was)
        DWORD size;       // expected size afterwards
        const char* data; // expected bytes in the buffer (nullptr: buffer untouched)
    };
    const Case cases[] = {
        {"string fits, size counts the zero", "Text", 64, ERROR_SUCCESS, REG_SZ, 7, "abcdef"},
        {"string fits exactly", "Text", 7, ERROR_SUCCESS, REG_SZ, 7, "abcdef"},
        {"no room for the zero", "Text", 6, ERROR_MORE_DATA, REG_SZ, 7, nullptr},
        {"size only", "Text", 0, ERROR_SUCCESS, REG_SZ, 7, nullptr},
        {"dword read by a string reader is reported as a dword", "COUNT", 64, ERROR_SUCCESS, REG_DWORD, 4,
         "\x0a\0\0\0"},
        {"dword into two bytes", "Count", 2, ERROR_MORE_DATA, REG_DWORD, 4, nullptr},
        {"default value by null name", nullptr, 64, ERROR_SUCCESS, REG_SZ, 8, "default"},
        {"default value by empty name", "", 64, ERROR_SUCCESS, REG_SZ, 8, "default"},
        {"missing value", "Nothing", 64, ERROR_FILE_NOT_FOUND, 0, 64, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        char buf[64];
        // Filled with '#', which none of the data start with, so a query that should not write can
        // be caught.
        std::memset(buf, '#', sizeof buf);
        DWORD type = 0, size = c.bufSize;
        LONG r = RegQueryValueEx(k, c.name, nullptr, &type, c.bufSize ? reinterpret_cast<BYTE*>(buf) : nullptr,
                                 &size);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
        // Compares as many bytes as the size tells, the zero included. The dword 10 is expected
        // low byte first, as 0a 00 00 00.
        if (c.data)
            EXPECT_EQ(std::string(buf, c.size), std::string(c.data, c.size));
        else
            EXPECT_EQ(buf[0], '#') << "buffer written";
    }

    // A data buffer without a size has no known room, so the query is refused.
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueEx(k, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(&size), nullptr),
              ERROR_INVALID_PARAMETER);
    // A dword must come with exactly the room of a DWORD; two bytes are refused when setting it.
    DWORD bad = 5;
    EXPECT_EQ(RegSetValueEx(k, "Bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&bad), 2), ERROR_INVALID_PARAMETER);
    // A value's name stands on a single line of the hive text, so one with a line break is
    // refused.
    EXPECT_EQ(SetString(k, "line\nbreak", "x"), ERROR_INVALID_PARAMETER);
    RegCloseKey(k);
}

// The rows build on each other: the first creates Software, Vellumtide and Portal, which the next
// three find existing. Reordering them would change the expected results.
TEST_F(Registry, CreateReportsWhetherTheKeyIsNewAndOpenFindsOnlyExistingKeys)
{
    struct Case {
        const char* id;
        const char* sub;
        DWORD disposition;
    };
    const Case cases[] = {
        {"new, with new parents", "Software\\Vellumtide\\Portal", REG_CREATED_NEW_KEY},
        {"same key again", "Software\\Vellumtide\\Portal", REG_OPENED_EXISTING_KEY},
        {"same key in another case", "software\\VELLUMTIDE\\portal", REG_OPENED_EXISTING_KEY},
        {"a parent that exists", "Software", REG_OPENED_EXISTING_KEY},
        {"a sibling", "Software\\Vellumtide\\Updater", REG_CREATED_NEW_KEY},
        {"the hive itself", "", REG_OPENED_EXISTING_KEY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Starts at 0, which is neither of the two results, so a call that does not report is
        // noticed.
        DWORD disposition = 0;
        HKEY k = Create(HKEY_LOCAL_MACHINE, c.sub, &disposition);
        EXPECT_EQ(disposition, c.disposition);
        EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    }

    // A made-up handle value that a failed open must leave in place.
    HKEY k = reinterpret_cast<HKEY>(0x1234);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Nobody", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(k, reinterpret_cast<HKEY>(0x1234)) << "out-parameter written on failure";
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Vellumtide", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND)
        << "hives are separate";

    // Relative to an open key.
    HKEY base = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &base), ERROR_SUCCESS);
    DWORD disposition = 0;
    // The path is taken from the open Software key, so this reaches the Portal key made by the
    // first row.
    HKEY sub = Create(base, "Vellumtide\\Portal", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(sub);
    RegCloseKey(base);

    // Handles are checked against those in use: a closed one and an invented one both give an
    // error.
    EXPECT_EQ(RegCloseKey(base), ERROR_INVALID_HANDLE) << "closed twice";
    EXPECT_EQ(RegOpenKeyEx(reinterpret_cast<HKEY>(0x42), "x", 0, KEY_READ, &k), ERROR_INVALID_HANDLE);
}

// Sub-keys are created as portal, Alpha, beta and listed by name; values are listed as they were
// set. Code that deletes or adds while enumerating has to expect these different orders.
TEST_F(Registry, EnumerationListsKeysInNameOrderAndValuesInTheOrderSet)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Vellumtide");
    for (const char* sub : {"portal", "Alpha", "beta"})
        RegCloseKey(Create(k, sub));
    ASSERT_EQ(SetString(k, "Zeta", "1"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(k, "alpha", 2), ERROR_SUCCESS);
    ASSERT_EQ(SetString(k, "", "d"), ERROR_SUCCESS);

    std::vector<std::string> keys;
    DWORD i = 0;
    for (;; ++i) {
        char name[64];
        DWORD size = sizeof name;
        LONG r = RegEnumKeyEx(k, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        // On success the size is the length without the zero, unlike the needed size reported on
        // failure.
        EXPECT_EQ(size, std::strlen(name));
        keys.push_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "portal"}));
    EXPECT_EQ(ValueNames(k), (std::vector<std::string>{"Zeta", "alpha", ""}));

    struct Case {
        const char* id;
        DWORD nameSize, dataSize;
        LONG result;
        DWORD wantNameSize, wantDataSize;
    };
    // The value at index 1 is "alpha", a dword. Success gives a name length of 5, but a buffer of
    // 5 lacks room for the zero, so 6 is reported as needed. Only the size that was too small is
    // changed: the other one keeps its 16.
    const Case cases[] = {
        {"fits", 16, 16, ERROR_SUCCESS, 5, 4},
        {"name has no room for its zero", 5, 16, ERROR_MORE_DATA, 6, 16},
        {"data too small", 16, 3, ERROR_MORE_DATA, 16, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        char name[16];
        BYTE data[16];
        DWORD nameSize = c.nameSize, dataSize = c.dataSize, type = 0;
        EXPECT_EQ(RegEnumValue(k, 1, name, &nameSize, nullptr, &type, data, &dataSize), c.result);
        EXPECT_EQ(nameSize, c.wantNameSize);
        EXPECT_EQ(dataSize, c.wantDataSize);
    }
    // "Alpha" needs 5 characters and a zero, so a buffer of 4 fails and the size becomes 6.
    char name[4];
    DWORD size = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(k, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    RegCloseKey(k);
}

// Deletes keys and values one after another and then checks what is left. A key that still has
// sub-keys is refused by RegDeleteKey and needs RegDeleteTree.
TEST_F(Registry, DeleteRemovesKeysAndValues)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Vellumtide");
    RegCloseKey(Create(k, "Leaf"));
    RegCloseKey(Create(k, "Branch\\Twig"));
    ASSERT_EQ(SetString(k, "Keep", "1"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(k, "Drop", "2"), ERROR_SUCCESS);
    // Opened before the key is deleted, to see how a handle behaves when its key is gone.
    HKEY leaf = nullptr;
    ASSERT_EQ(RegOpenKeyEx(k, "leaf", 0, KEY_READ, &leaf), ERROR_SUCCESS);

    struct Case {
        const char* id;
        LONG got;
        LONG want;
    };
    // The calls run while this table is built, from top to bottom as braced initialisers are
    // evaluated, so the row order is the test's sequence. "Leaf" can only be missing in the third
    // row because the second deleted it.
    const Case cases[] = {
        {"key with sub-keys stays", RegDeleteKey(k, "Branch"), ERROR_ACCESS_DENIED},
        {"leaf key, other case", RegDeleteKey(k, "LEAF"), ERROR_SUCCESS},
        {"leaf key again", RegDeleteKey(k, "Leaf"), ERROR_FILE_NOT_FOUND},
        {"value of the deleted key", RegQueryValueEx(leaf, "x", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED},
        {"value, other case", RegDeleteValue(k, "DROP"), ERROR_SUCCESS},
        {"value again", RegDeleteValue(k, "Drop"), ERROR_FILE_NOT_FOUND},
        {"tree", RegDeleteTree(k, "Branch"), ERROR_SUCCESS},
        {"a hive", RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.got, c.want);
    }
    char name[64];
    DWORD size = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(k, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(ValueNames(k), std::vector<std::string>{"Keep"});
    // A handle to a deleted key stays open and still has to be closed.
    EXPECT_EQ(RegCloseKey(leaf), ERROR_SUCCESS);
    RegCloseKey(k);
}

// Fixes the file format in both directions: the exact text written for a hive, then a text with
// other line ends and spacing that must be readable.
TEST_F(Registry, HiveFileIsReadableRegedit4Text)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Vellumtide\\Drives");
    ASSERT_EQ(SetString(k, "D", "Z:\\mnt\\data"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(k, "Quote", "say \"hi\""), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(k, "Count", 10), ERROR_SUCCESS);
    ASSERT_EQ(SetString(k, nullptr, "default"), ERROR_SUCCESS);
    RegCloseKey(k);

    EXPECT_EQ(vt::win32::RegistryHiveFile(HKEY_CURRENT_USER), dir.file("HKEY_CURRENT_USER.reg"));
    // Compared byte for byte, so any change to the writer's layout shows here. Parent keys get
    // sections even without values, values keep the order they were set in, and the default value
    // is written as "@".
    EXPECT_EQ(vt::testing::ReadFileBytes(dir.file("HKEY_CURRENT_USER.reg")),
              "REGEDIT4\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Vellumtide]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Vellumtide\\Drives]\n"
              "\"D\"=\"Z:\\\\mnt\\\\data\"\n"
              "\"Quote\"=\"say \\\"hi\\\"\"\n"
              "\"Count\"=dword:0000000a\n"
              "@=\"default\"\n"
              "\n");

    // A person's edit (CR LF line ends, a comment, a value continued over two lines) is read.
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("HKEY_LOCAL_MACHINE.reg"),
                                            "REGEDIT4\r\n\r\n; edited by hand\r\n"
                                            "[HKEY_LOCAL_MACHINE\\Software\\Vellumtide]\r\n"
                                            "\"Home\"=\"C:\\\\Vellumtide\"\r\n"
                                            "\"Port\"=dword:00001F90\r\n"
                                            "\"Blob\"=hex:01,02,\\\r\n  03\r\n"));
    // The file was put in place behind the registry's back; dropping the cache makes the next open
    // read it.
    vt::win32::RegistryDropCache();
    HKEY m = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\vellumtide", 0, KEY_READ, &m), ERROR_SUCCESS);
    EXPECT_EQ(GetString(m, "home"), "C:\\Vellumtide");
    DWORD port = 0, size = sizeof port;
    EXPECT_EQ(RegQueryValueEx(m, "Port", nullptr, nullptr, reinterpret_cast<BYTE*>(&port), &size), ERROR_SUCCESS);
    // 0x1F90 is 4096 + 3840 + 144 = 8080; upper-case hex digits are accepted.
    EXPECT_EQ(port, 8080u);
    BYTE blob[8];
    DWORD type = 0;
    // Has to be set again, since the query for the port left its own size here.
    size = sizeof blob;
    EXPECT_EQ(RegQueryValueEx(m, "Blob", nullptr, &type, blob, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(blob), size), std::string("\x01\x02\x03"));
    RegCloseKey(m);
}

// Repeats the name with '=' through the registry calls and the file, with 40 bytes so that the hex
// is long, and with a second value behind it that must not be swallowed.
TEST_F(Registry, AValueWhoseNameHoldsAnEqualsSignSurvivesAFreshRead)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Vellumtide");
    const std::string bytes(40, '\x5a');
    ASSERT_EQ(RegSetValueEx(k, "a=b", 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                            static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    ASSERT_EQ(SetString(k, "next", "kept"), ERROR_SUCCESS);
    RegCloseKey(k);

    // Without this the values could come from memory and the file's text would not be tested.
    vt::win32::RegistryDropCache();
    HKEY m = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Vellumtide", 0, KEY_READ, &m), ERROR_SUCCESS);
    BYTE buf[64];
    DWORD size = sizeof buf, type = 0;
    ASSERT_EQ(RegQueryValueEx(m, "a=b", nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), bytes);
    EXPECT_EQ(GetString(m, "next"), "kept");
    RegCloseKey(m);
}

// A hive that is no settings file is kept aside and said once; the defaults stand, and the
// next write makes a fresh hive without touching the file kept aside.
TEST_F(Registry, AnUnreadableHiveIsKeptAsideAndToldOnce)
{
    const std::string hive = dir.path() + "/HKEY_CURRENT_USER.reg";
    // The explicit length keeps the zero byte near the start. A piece of a section line follows,
    // but without the header it must not make the text count as settings.
    const std::string garbage("\x1f\x8b\x08\0binary settings?\n[HKEY_CURRENT_USER\\Software]\n", 40);
    ASSERT_TRUE(vt::testing::WriteFileBytes(hive, garbage));
    ::testing::internal::CaptureStderr();
    // The hive is first read here, so the capture of stderr has to begin before it. The two reads
    // that follow must not add a second message.
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Vellumtide");
    EXPECT_EQ(GetString(k, "Database"), "<missing>");
    EXPECT_EQ(GetString(k, "Database"), "<missing>");
    ASSERT_EQ(SetString(k, "Database", "C:\\Projects.qrvprj"), ERROR_SUCCESS);
    RegCloseKey(k);
    const std::string said = ::testing::internal::GetCapturedStderr();

    std::vector<std::string> aside;
    // Only the start of the copy's name is fixed, so the folder is searched for it.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("HKEY_CURRENT_USER.reg.unreadable-", 0) == 0)
            aside.push_back(e.path().string());
    ASSERT_EQ(aside.size(), 1u) << said;
    EXPECT_EQ(vt::testing::ReadFileBytes(aside[0]), garbage);
    const std::string told = "The settings file " + hive + " could not be read (it is not a REGEDIT4 settings file): "
                             "the settings were reset to their defaults, and the old file is kept as " + aside[0] + ".\n";
    // The whole output is compared, which also proves that nothing was said twice.
    EXPECT_EQ(said, told);
    vt::win32::RegistryDropCache();
    HKEY m = Create(HKEY_CURRENT_USER, "Software\\Vellumtide");
    EXPECT_EQ(GetString(m, "Database"), "C:\\Projects.qrvprj");
    RegCloseKey(m);
}

// A line of a good hive that cannot be read is left out and told with its number, a password
// masked; the rest of the hive is read.
TEST_F(Registry, ALineThatCannotBeReadIsToldWithItsNumber)
{
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.path() + "/HKEY_CURRENT_USER.reg",
                                            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vellumtide]\n"
                                            "\"Database\"=\"C:\\\\P.qrvprj\"\n"
                                            "\"Width\"=dword:zz\n"
                                            "\"PortalPassword\"=\"secret\n"));
    ::testing::internal::CaptureStderr();
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Vellumtide");
    EXPECT_EQ(GetString(k, "Database"), "C:\\P.qrvprj");
    EXPECT_EQ(GetString(k, "Width"), "<missing>");
    RegCloseKey(k);
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string hive = dir.path() + "/HKEY_CURRENT_USER.reg";
    // The value after PortalPassword is replaced by *** although its line could not be parsed, so
    // masking must work on the raw line and not on a parsed value.
    EXPECT_EQ(said, "The settings file " + hive + " line 5 could not be read and is left out: \"Width\"=dword:zz\n"
                    "The settings file " + hive + " line 6 could not be read and is left out: \"PortalPassword\"=***\n");
}

// A hive that was not read whole is kept beside itself, byte for byte, before the first write
// replaces it; the write keeps every value that was read, and a later write keeps no second copy.
TEST_F(Registry, AHiveNotReadWholeIsKeptAsItWasBeforeItIsWritten)
{
    // Each row is a hive with the right header but damaged content. In the last one no value can
    // be read, so only the newly written one is expected.
    struct Case {
        const char* id;
        std::string text;
        std::vector<const char*> kept; // values of Software\Vellumtide read and written back
    } cases[] = {
        {"a section line without its ']'",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vellumtide\n\"Database\"=\"C:\\\\P.qrvprj\"\n\"Portal\"=\"x\"\n",
         {"Database", "Portal"}},
        {"a bad line between two values",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vellumtide]\n\"Database\"=\"C:\\\\P.qrvprj\"\n"
         "\"Width\"=dword:zz\n\"Portal\"=\"x\"\n",
         {"Database", "Portal"}},
        {"garbage under a settings header", "REGEDIT4\n\x01\x02\x03 garbage\n\xff\xfe more\n", {}},
    };
    const std::string hive = dir.file("HKEY_CURRENT_USER.reg");
    // Lists the copies lying beside the hive at the moment it is called.
    auto copies = [&] {
        std::vector<std::string> aside;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("HKEY_CURRENT_USER.reg.unreadable-", 0) == 0)
                aside.push_back(e.path().string());
        return aside;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Removes the copies of earlier rows, so the count of one below belongs to this row.
        for (const std::string& f : copies())
            std::filesystem::remove(f);
        ASSERT_TRUE(vt::testing::WriteFileBytes(hive, c.text));
        vt::win32::RegistryDropCache();
        ::testing::internal::CaptureStderr();
        HKEY k = Create(HKEY_CURRENT_USER, "Software\\Vellumtide");
        ASSERT_EQ(SetString(k, "Written", "now"), ERROR_SUCCESS);
        // After the first write the hive on disk is whole, so this one must not make another copy.
        ASSERT_EQ(SetString(k, "Written", "again"), ERROR_SUCCESS);
        RegCloseKey(k);
        const std::string said = ::testing::internal::GetCapturedStderr();

        const std::vector<std::string> aside = copies();
        ASSERT_EQ(aside.size(), 1u) << said;
        EXPECT_EQ(vt::testing::ReadFileBytes(aside[0]), c.text);
        // Later cases may make a copy of the same name in the same second, said once.
        if (&c == &cases[0]) {
            EXPECT_NE(said.find("is kept as it was as " + aside[0]), std::string::npos) << said;
        }
        // The message quotes the damaged line, whose control bytes must not reach the terminal
        // raw.
        EXPECT_EQ(said.find_first_of("\x01\x02\x03"), std::string::npos) << "control bytes are shown escaped";
        // Reads the rewritten file afresh: the values found in the damaged hive have to be in it
        // next to the new one.
        vt::win32::RegistryDropCache();
        HKEY m = Create(HKEY_CURRENT_USER, "Software\\Vellumtide");
        for (const char* name : c.kept)
            EXPECT_NE(GetString(m, name), "<missing>") << name;
        EXPECT_EQ(GetString(m, "Written"), "again");
        RegCloseKey(m);
    }
}

// The copy of a hive not read whole is made through the same seam as the write: when it fails,
// the hive is not written and the failure is returned.
TEST_F(Registry, AHiveThatCannotBeKeptIsNotWritten)
{
    const std::string hive = dir.file("HKEY_CURRENT_USER.reg");
    const std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vellumtide]\n\"Width\"=dword:zz\n\"A\"=\"1\"\n";
    bool passed = false;
    // Fails the first system call of the write, then the second, and so on. Once n is larger than
    // the number of calls made, the write succeeds and the loop ends; 40 only keeps it from
    // running on.
    for (long n = 1; n < 40 && !passed; ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        // Each round starts from the damaged text and an empty cache, so the copy is due again.
        ASSERT_TRUE(vt::testing::WriteFileBytes(hive, text));
        vt::win32::RegistryDropCache();
        // Done before the failure is armed: the key exists already, so the counted calls belong to
        // the value's write.
        HKEY k = Create(HKEY_CURRENT_USER, "Software\\Vellumtide");
        ::testing::internal::CaptureStderr();
        vt::win32::regos::FailAt(n, EIO);
        const LONG r = SetString(k, "New", "v");
        // Switched off before anything is checked, so that later registry calls are not hit.
        vt::win32::regos::FailAt(0, 0);
        ::testing::internal::GetCapturedStderr();
        RegCloseKey(k);
        bool copied = false;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("HKEY_CURRENT_USER.reg.unreadable-", 0) == 0) {
                // A copy may exist even in a failed round, when a call after the copying was the
                // one to fail. Then it must be complete, and it is removed so the next round
                // starts without it.
                EXPECT_EQ(vt::testing::ReadFileBytes(e.path().string()), text) << "a copy is whole or none";
                copied = true;
                std::filesystem::remove(e.path());
            }
        }
        // Success without a copy would mean that the damaged lines were lost; failure must leave
        // the hive's bytes unchanged.
        if (r == ERROR_SUCCESS) {
            passed = true;
            EXPECT_TRUE(copied);
        } else {
            EXPECT_EQ(vt::testing::ReadFileBytes(hive), text);
        }
    }
    EXPECT_TRUE(passed);
}

// Needs no temporary folder, as only paths are computed. An empty variable counts as unset, and
// the hive's file name is the root key's name with ".reg".
TEST(RegistryRoot, ComesFromTheEnvironmentElseTheUsersConfigFolder)
{
    struct Case {
        const char* id;
        const char* registry; // nullptr: unset
        const char* home;
        std::string want;
    };
    const Case cases[] = {
        {"set", "/srv/reg", "/home/a", "/srv/reg"},
        {"unset", nullptr, "/home/a", "/home/a/.config/vellumtide"},
        {"empty", "", "/home/b", "/home/b/.config/vellumtide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        vt::testing::ScopedEnv home("HOME", c.home);
        vt::testing::ScopedEnv reg("VELLUMTIDE_REGISTRY", c.registry ? c.registry : "");
        // The line above has to set some text, so the unset row removes the variable again
        // afterwards.
        if (!c.registry)
            unsetenv("VELLUMTIDE_REGISTRY");
        EXPECT_EQ(vt::win32::RegistryRoot(), c.want);
        EXPECT_EQ(vt::win32::RegistryHiveFile(HKEY_LOCAL_MACHINE), c.want + "/HKEY_LOCAL_MACHINE.reg");
    }
}

// A child process changes a value that the parent has already read. The parent does not drop its
// cache, so the registry itself has to notice that the file changed.
TEST_F(Registry, AChangeByAnotherWriterIsSeenByTheNextRead)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Vellumtide");
    ASSERT_EQ(SetString(k, "A", "1"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(k, "A"), "1");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // Leaves with _exit so that the child runs neither the rest of the test nor destructors such
    // as the temporary folder's.
    if (pid == 0)
        _exit(SetString(k, "A", "22") == ERROR_SUCCESS ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(GetString(k, "A"), "22");
    RegCloseKey(k);
}

// Each writer sets `count` values named "<prefix><n>" under one key, one change at a time.
int WriteMany(const std::string& prefix, int count)
{
    // Failures are counted and returned rather than asserted, because the writers run in child
    // processes and threads; a child's recorded failures would not reach the parent.
    int failures = 0;
    HKEY k = nullptr;
    // Without the key no value can be written, so all of them count as failed.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Vellumtide\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                       &k, nullptr) != ERROR_SUCCESS)
        return count;
    for (int i = 0; i < count; ++i) {
        std::string name = prefix + std::to_string(i);
        DWORD v = static_cast<DWORD>(i);
        if (RegSetValueEx(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) != ERROR_SUCCESS)
            ++failures;
    }
    RegCloseKey(k);
    return failures;
}

// Reads the hive afresh and looks for each writer's values by name. The total must match too: two
// prefixes with 200 values make 400.
void ExpectAllValues(const std::vector<std::string>& prefixes, int count)
{
    vt::win32::RegistryDropCache();
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Vellumtide\\Shared", 0, KEY_READ, &k), ERROR_SUCCESS);
    std::set<std::string> seen;
    for (DWORD i = 0;; ++i) {
        char name[64];
        DWORD size = sizeof name;
        if (RegEnumValue(k, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), prefixes.size() * static_cast<size_t>(count));
    for (const std::string& p : prefixes)
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(seen.count(p + std::to_string(i))) << p << i;
    RegCloseKey(k);
}

// Both children change the same hive file. If one could write a state read before the other's
// change, that change would vanish and the count would fall short of 400.
TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing)
{
    pid_t pids[2];
    const char* prefixes[2] = {"first", "second"};
    for (int p = 0; p < 2; ++p) {
        // Both are started before either is waited for, so that their writes overlap. The child
        // leaves inside the loop and never forks a child of its own.
        pids[p] = fork();
        ASSERT_GE(pids[p], 0);
        if (pids[p] == 0)
            _exit(WriteMany(prefixes[p], 200) == 0 ? 0 : 1);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer saw a failure";
    }
    ExpectAllValues({"first", "second"}, 200);
}

// Here both writers belong to one process, so a lock that only keeps processes apart would not be
// enough.
TEST_F(Registry, TwoThreadsWritingAtOnceLoseNothing)
{
    // Each thread writes its own element, and both are read only after the joins, so the counters
    // need no lock.
    int failures[2] = {0, 0};
    std::thread a([&] { failures[0] = WriteMany("left", 200); });
    std::thread b([&] { failures[1] = WriteMany("right", 200); });
    a.join();
    b.join();
    EXPECT_EQ(failures[0] + failures[1], 0);
    ExpectAllValues({"left", "right"}, 200);
}

// The child writes values without end and reports each one over a pipe once it is stored. The
// parent kills it at an arbitrary moment and then demands each value that was reported.
TEST_F(Registry, AWriterKilledMidWayLosesNoCommittedValueAndHoldsNoLock)
{
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(acks[0]);
        HKEY k = nullptr;
        RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Vellumtide\\Killed", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                       nullptr);
        for (int i = 0;; ++i) {
            std::string name = std::string("v").append(std::to_string(i));
            if (SetDword(k, name.c_str(), static_cast<DWORD>(i)) != ERROR_SUCCESS)
                _exit(1);
            // Sent only after the set call has succeeded, so a number in the pipe stands for a
            // value that must survive.
            if (write(acks[1], &i, sizeof i) != sizeof i) // committed: tell the parent
                _exit(1);
        }
    }
    // The parent's copy of the write end has to be closed, or reading would not end after the
    // child's death.
    close(acks[1]);
    int last = -1, i = 0;
    // Stops once number 40 has arrived, that is after the 41 values v0 to v40, so the child is
    // killed in the middle of its work.
    while (last < 40 && read(acks[0], &i, sizeof i) == sizeof i)
        last = i;
    // SIGKILL cannot be caught, so the child gets no chance to finish a write or release anything.
    kill(pid, SIGKILL);
    while (read(acks[0], &i, sizeof i) == sizeof i) // acknowledgements already in the pipe
        last = i;
    close(acks[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_GE(last, 40);

    vt::win32::RegistryDropCache();
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Vellumtide\\Killed", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    // Checks up to the last number received. The child may have stored one more value without
    // reporting it, so nothing is asserted about later names.
    for (int n = 0; n <= last; ++n) {
        DWORD v = 0, size = sizeof v;
        std::string name = std::string("v").append(std::to_string(n));
        ASSERT_EQ(RegQueryValueEx(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS)
            << name;
        EXPECT_EQ(v, static_cast<DWORD>(n));
    }
    // A write needs the hive's lock, so it would not go through if the killed process still held
    // it.
    EXPECT_EQ(SetDword(k, "after", 1), ERROR_SUCCESS) << "the dead writer's lock is gone";
    RegCloseKey(k);
}

// Breaks one system call of a write per round. A failed write must return an error, leave the
// file's bytes as they were and remove its temporary file.
TEST_F(Registry, AFailedSystemCallIsReturnedAndLeavesTheHiveAsItWas)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Vellumtide");
    ASSERT_EQ(SetString(k, "Committed", "yes"), ERROR_SUCCESS);
    const std::string hive = dir.file("HKEY_CURRENT_USER.reg");
    const std::string before = vt::testing::ReadFileBytes(hive);

    // Fail each system call of one change in turn, until the change goes through untouched.
    bool passed = false;
    int failed = 0;
    for (long n = 1; n < 40 && !passed; ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        // Odd rounds fail with EIO and even ones with ENOSPC, which is why a full disk is accepted
        // below besides read and write faults.
        vt::win32::regos::FailAt(n, n % 2 ? EIO : ENOSPC);
        LONG r = SetString(k, "New", "value " + std::to_string(n));
        vt::win32::regos::FailAt(0, 0);
        // Makes the checks read the file. A value left only in memory after a failed write would
        // otherwise be taken for stored, or hide that the file is intact.
        vt::win32::RegistryDropCache();
        std::string after = vt::testing::ReadFileBytes(hive);
        if (r == ERROR_SUCCESS) {
            // The text carries the round's number, so it can only come from this round's write.
            EXPECT_EQ(GetString(k, "New"), "value " + std::to_string(n));
            passed = true;
        } else {
            ++failed;
            EXPECT_TRUE(r == ERROR_WRITE_FAULT || r == ERROR_READ_FAULT || r == ERROR_DISK_FULL) << r;
            EXPECT_EQ(after, before);
            EXPECT_EQ(GetString(k, "New"), "<missing>");
        }
        EXPECT_EQ(GetString(k, "Committed"), "yes");
        EXPECT_FALSE(std::filesystem::exists(hive + ".tmp")) << "temporary file left behind";
    }
    EXPECT_TRUE(passed);
    // Guards the loop itself: if fewer calls went through the failing layer, the test would pass
    // early and prove little.
    EXPECT_GE(failed, 8) << "lock, read, write, fsync and rename are all failed once";
    RegCloseKey(k);
}

} // namespace
