// CPlansmithApp_test.cpp: start-up (the single-instance rule, the command line), the
// settings read and written, the Run value and the autostart entry.
#include "tray/CPlansmithApp.h"

#include <sys/stat.h>

#include "platform/com/regutil.h"
#include "platform/installer/testserver/UpdateServer.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icon.h"
#include "platform/win32/mutex.h"
#include "platform/win32/path_map.h"
#include "plugin/CRegVal.h"
#include "tray/tests/TrayFixture.h"

namespace {

using vt::tray_testing::TrayTest;

// ReadValue's answer is dropped, so a caller cannot tell a missing value from an empty one. The
// Run value check further down relies on this: it compares a value that was not written with "".
CString RegText(HKEY root, const char* key, const char* name)
{
    CString out;
    CRegVal::ReadValue(root, key, name, &out, nullptr, TRUE);
    return out;
}

// Any failure to open the key counts as "not there", not just a missing key. The key is opened for
// reading and closed again, so the question leaves the registry as it was.
bool HasKey(HKEY root, const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

class PlansmithStartTest : public TrayTest {};

// "/register" and "/unregister" end the program only when they are the sole argument and in lower
// case: "/Register" or "/register x" still makes a frame. "/unregister x" runs too, yet leaves the
// class unregistered, as "-Embedding" does.
TEST_F(PlansmithStartTest, TheCommandLineDecidesRegistrationAndWhetherTheProgramRuns)
{
    struct Case {
        std::vector<const char*> args;
        bool registered; // the class is in the registry afterwards
        bool runs;       // a frame (and its tray icon) is made
        bool automation;
    } cases[] = {
        {{"/register"}, true, false, false},      {{"/unregister"}, false, false, false},
        {{"/Register"}, true, true, false},       {{"/register", "x"}, true, true, false},
        {{"/unregister", "x"}, false, true, false}, {{"-Embedding"}, false, true, true},
        {{}, true, true, false},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* a : c.args)
            line += std::string(a) + " ";
        SCOPED_TRACE("command line: " + line);
        // Each case starts from a registry without the class.
        COleObjectFactory::UpdateRegistryAll(FALSE);
        // Start() answers true even where no frame is made, as for "/register", so the frame is
        // checked on its own below.
        EXPECT_TRUE(Start(c.args));
        EXPECT_EQ(HasKey(HKEY_CLASSES_ROOT, "Plansmith.Application"), c.registered);
        EXPECT_EQ(app->m_pFrame != nullptr, c.runs);
        EXPECT_EQ(app->m_bStartedByAutomation != FALSE, c.automation);
        EXPECT_EQ(vt::win32::NotifyIcons().size(), c.runs ? 1u : 0u);
        // The application ends inside the loop, so that the check below sees the icon removed and
        // the next case begins without one.
        End();
        EXPECT_TRUE(vt::win32::NotifyIcons().empty());
    }
}

TEST_F(PlansmithStartTest, TheTrayIconShowsThePictureOfIcon101)
{
    ASSERT_TRUE(Start());
    const auto icons = vt::win32::NotifyIcons();
    ASSERT_EQ(icons.size(), 1u);
    // rfind with position 0 answers 0 only for a match at the very front, so this tests the prefix
    // and leaves the rest of the tip open.
    EXPECT_EQ(icons[0].tip.rfind("QRV Server ", 0), 0u) << icons[0].tip;
    ASSERT_NE(icons[0].icon, nullptr);
    // LoadIcon answers a shared handle for a resource already loaded, so equal handles mean the
    // tray shows icon 101 itself and not a look-alike.
    EXPECT_EQ(icons[0].icon, LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(101)));
    // Drawn over grey at its own size, the icon shows the pixels of Plansmith.png: a blue disc
    // with a white "P", clear corners and a half-covered rim.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen's context: a fresh memory context holds a one-pixel
    // monochrome bitmap, and one made to match it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH grey = CreateSolidBrush(RGB(100, 100, 100));
    RECT all{0, 0, 16, 16};
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    // Width and height 0 without DI_DEFAULTSIZE mean the icon's own size, so no scaling shifts the
    // pixels sampled below.
    EXPECT_TRUE(DrawIconEx(dc, 0, 0, icons[0].icon, 0, 0, 0, nullptr, DI_NORMAL));
    struct Case {
        const char* id;
        int x, y;
        COLORREF color;
    };
    // The grey of 100 in each channel must survive where the icon is clear; at (7, 5) the blue
    // shows through the hole of the letter, between its stem and its bowl.
    const Case cases[] = {
        {"corner", 0, 0, RGB(100, 100, 100)},  {"far corner", 15, 15, RGB(100, 100, 100)},
        {"disc", 8, 10, RGB(0x20, 0x58, 0xC8)}, {"disc inside the bowl", 7, 5, RGB(0x20, 0x58, 0xC8)},
        {"stem", 5, 11, RGB(255, 255, 255)},    {"bowl", 10, 5, RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(GetPixel(dc, c.x, c.y), c.color);
    }
    // The rim's left edge at the middle row is partly transparent: between grey and its colour.
    const COLORREF rim = GetPixel(dc, 0, 8);
    // Differing from grey rules out a clear pixel; blue below 0x80 (128) rules out the disc's full
    // blue of 0xC8 (200).
    EXPECT_NE(rim, RGB(100, 100, 100));
    EXPECT_LT(GetBValue(rim), 0x80);
    // The bitmap has to leave the context before it is deleted, as GDI does not delete a bitmap
    // that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

// m_bClassRegistered holds what the start found, not what it left behind: the first "/register"
// finds no class and writes it, the second finds it.
TEST_F(PlansmithStartTest, AClassRegisteredAtStartIsRemembered)
{
    COleObjectFactory::UpdateRegistryAll(FALSE);
    ASSERT_TRUE(Start({"/register"}));
    EXPECT_FALSE(app->m_bClassRegistered);
    ASSERT_TRUE(Start({"/register"}));
    EXPECT_TRUE(app->m_bClassRegistered);
}

TEST_F(PlansmithStartTest, ASecondCopyEndsAtOnceAndLeavesNoTrace)
{
    // This process holds the single-instance lock, as a running copy does.
    HANDLE running = CreateMutex(nullptr, TRUE, "Plansmith Host");
    // CreateMutex also succeeds for a name that exists and then sets ERROR_ALREADY_EXISTS, so this
    // proves that no other copy held the lock before.
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    std::string out;
    int code = vt::installer_testing::RunProgram({VT_PLANSMITH_PROGRAM}, {}, &out);
    // Ending as the second copy is not a failure: the exit code is 0 and the reason is printed.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "plansmith: the tray program runs already for this user; this copy ends\n");
    EXPECT_FALSE(HasKey(HKEY_LOCAL_MACHINE, PLANSMITH_REG_KEY));
    EXPECT_FALSE(HasKey(HKEY_CLASSES_ROOT, "Plansmith.Application"));

    // In this process, too, a second start ends at once without writing anything.
    EXPECT_FALSE(Start());
    EXPECT_EQ(app->m_pFrame, nullptr);
    EXPECT_TRUE(app->m_bAlreadyRunning);
    End();
    EXPECT_FALSE(HasKey(HKEY_LOCAL_MACHINE, PLANSMITH_REG_KEY));
    // The named mutex lives as long as a handle to it is open, so the handle is kept until both
    // attempts have been checked.
    CloseHandle(running);
}

class PlansmithSettingsTest : public TrayTest {};

// LoadSettings runs on a bare application object, without Start(), so the values come from its
// defaults alone.
TEST_F(PlansmithSettingsTest, DefaultsWithoutRegistryValuesAndNoInstallFolder)
{
    CPlansmithApp a;
    a.LoadSettings();
    EXPECT_STREQ(a.m_keynoteDb, PLANSMITH_DEFAULT_LOCATION "NOTARBOR2004.MDB")
        << "the database default is made from the location before the folder check";
    EXPECT_TRUE(a.m_bNotInstalled);
    EXPECT_STREQ(a.m_versionUrl, "https://updates.vellumtide.invalid/qrvonline/downloads/qrvcadver.txt");
    EXPECT_STREQ(a.m_setupUrl, "https://updates.vellumtide.invalid/qrvonline/downloads/Vellumtide.msi");
    EXPECT_EQ(a.m_updateTime, 0u);

    // The location is a private folder in the temporary folder, the same one on every read.
    std::string posix;
    ASSERT_TRUE(vt::win32::MapWindowsPath(static_cast<const char*>(a.m_location), posix));
    EXPECT_EQ(posix.rfind(dir.file("tmp/plansmith-"), 0), 0u) << posix;
    struct stat st {};
    // lstat does not follow links, so a symbolic link at this name would fail the folder check
    // below even if it led to a folder.
    ASSERT_EQ(::lstat(posix.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The copy is taken before the second read writes m_location again; without it the comparison
    // would be of the member with itself.
    const CString first = a.m_location;
    a.LoadSettings();
    EXPECT_STREQ(a.m_location, first);
}

// The ending is compared without regard to case, and a missing one is appended, never swapped in:
// "notes.accdb" becomes "notes.accdb.mdb". Names of four characters stay as they are, so "keys" is
// kept while "keys1" becomes "keys1.mdb".
TEST_F(PlansmithSettingsTest, TheDatabasePathGetsItsExtension)
{
    struct Case {
        const char* stored;
        const char* expected;
    } cases[] = {
        {"Z:\\keys\\Notes.MDB", "Z:\\keys\\Notes.MDB"}, {"Z:\\keys\\notes.mdb", "Z:\\keys\\notes.mdb"},
        {"Z:\\keys\\notes.Mdb", "Z:\\keys\\notes.Mdb"}, {"Z:\\keys\\notes.accdb", "Z:\\keys\\notes.accdb.mdb"},
        {"Z:\\keys\\notes", "Z:\\keys\\notes.mdb"},     {"a.md", "a.md"},
        {"keys", "keys"},                                 {"keys1", "keys1.mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CRegVal::WriteValue(HKEY_LOCAL_MACHINE, PLANSMITH_REG_KEY, "DBFile", c.stored, 0, TRUE);
        CPlansmithApp a;
        a.LoadSettings();
        EXPECT_STREQ(a.m_keynoteDb, c.expected);
    }
}

TEST_F(PlansmithSettingsTest, TheRunValueAndTheAutostartEntryAreWrittenOnlyWhenInstalled)
{
    {
        CPlansmithApp a;
        a.LoadSettings();
        a.m_updateTime = 49500;
        a.SaveSettings();
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, PLANSMITH_RUN_KEY, "Plansmith"), "");
        EXPECT_NE(::access(AutostartEntryPath().c_str(), F_OK), 0);
        // Saving without an install folder still writes the settings themselves, including the
        // default addresses; just the Run value and the autostart entry are held back.
        DWORD time = 0;
        ASSERT_TRUE(CRegVal::ReadValue(HKEY_LOCAL_MACHINE, PLANSMITH_REG_KEY, "updateTime", nullptr, &time, FALSE));
        EXPECT_EQ(time, 49500u);
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, PLANSMITH_REG_KEY, "versionUrl"),
                  "https://updates.vellumtide.invalid/qrvonline/downloads/qrvcadver.txt");
    }
    // The folder must exist before LoadSettings, which is where m_bNotInstalled is decided;
    // SaveSettings then goes by that flag.
    MakeProductFolder();
    CPlansmithApp a;
    a.m_programFolder = "/opt/vellumtide/bin";
    a.LoadSettings();
    EXPECT_FALSE(a.m_bNotInstalled);
    a.SaveSettings();
    // The quotes belong to the stored value: the path holds a space and would otherwise split as a
    // command line.
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, PLANSMITH_RUN_KEY, "Plansmith"),
              "\"C:\\Program Files\\Qorvane\\TESSAPLAN\\Plansmith.exe\"");
    EXPECT_EQ(AutostartEntryPath(), dir.file("config/autostart/plansmith.desktop"));
    const std::string entry = vt::testing::ReadFileBytes(AutostartEntryPath());
    EXPECT_NE(entry.find("Exec=\"/opt/vellumtide/bin/plansmith\"\n"), std::string::npos) << entry;
}

// No versionUrl is stored here, so the default is built from the host and the fixed path.
TEST_F(PlansmithSettingsTest, TheUpdateHostNamesTheDefaultAddresses)
{
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, PLANSMITH_REG_KEY, "updateHost", "updates.example.test", 0, TRUE);
    CPlansmithApp a;
    a.LoadSettings();
    EXPECT_STREQ(a.m_versionUrl, "https://updates.example.test/qrvonline/downloads/qrvcadver.txt");
    EXPECT_STREQ(a.m_transfer[6], "updates.example.test");
}

} // namespace
