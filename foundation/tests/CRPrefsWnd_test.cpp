// CRPrefsWnd_test.cpp: window placements through a preference store, on a headless window.
#include "foundation/CRPrefs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/mfc/CWnd.h"
#include "platform/win32/window.h"

namespace {

// Checks that a window's placement survives a trip through a preference store, for plain handles
// and for CWnd objects. The store is a map in memory, which lets the tests read the exact text
// saved. Each test saves the placement of one window, applies it to a second one and compares the
// edges. Where there is no window, nothing is stored or applied.
class MemPrefs : public CRPrefs {
public:
    std::map<std::string, std::string> values;
    BOOL Read(const char* name, CString& value) override
    {
        auto it = values.find(name);
        if (it == values.end())
            return FALSE;
        value = it->second.c_str();
        return TRUE;
    }
    void Write(const char* name, const char* value) override { values[name] = value; }
};

void RegisterPlacementClass()
{
    static bool registered = false;
    // Registering a class name twice fails, and both tests come through here, so the flag limits
    // it to once per process.
    if (!registered) {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "VtPrefsPlacement";
        RegisterClass(&wc);
        registered = true;
    }
}

HWND MakeWindow()
{
    RegisterPlacementClass();
    // The call takes a position and a size, but a placement stores edges: 120 + 640 = 760 and 80 +
    // 480 = 560.
    return CreateWindowEx(0, "VtPrefsPlacement", "placed", WS_OVERLAPPEDWINDOW, 120, 80, 640, 480, nullptr, nullptr,
                          nullptr, nullptr);
}

} // namespace

TEST(CRPrefsWnd, SavesAndRestoresTheNormalRectangle)
{
    MemPrefs prefs;
    HWND a = MakeWindow();
    ASSERT_NE(a, nullptr);
    prefs.SaveWindowPlacement("DlgPos", a);
    ASSERT_EQ(prefs.values.count("DlgPos"), 1u);
    EXPECT_NE(prefs.values["DlgPos"].find(";120;80;760;560"), std::string::npos) << prefs.values["DlgPos"];

    HWND b = MakeWindow();
    // Moves the second window away first, so that matching edges can only come from the restore.
    MoveWindow(b, 5, 6, 100, 100, FALSE);
    EXPECT_TRUE(prefs.RestoreWindowPlacement("DlgPos", b));
    RECT r;
    GetWindowRect(b, &r);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.bottom, 560);
    EXPECT_FALSE(prefs.RestoreWindowPlacement("Absent", b));
    DestroyWindow(a);
    DestroyWindow(b);

    // Cleared first, so that an empty map shows that the dead handle stored nothing.
    prefs.values.clear();
    prefs.SaveWindowPlacement("Gone", a); // a destroyed window has no placement
    EXPECT_TRUE(prefs.values.empty());
}

TEST(CRPrefsWnd, WindowObjectsSaveAndRestoreTheirWindowsPlacement)
{
    MemPrefs prefs;
    CWnd a, b;
    RegisterPlacementClass();
    ASSERT_TRUE(a.CreateEx(0, "VtPrefsPlacement", "a", WS_OVERLAPPEDWINDOW, 30, 40, 200, 100, nullptr, nullptr));
    prefs.SaveWindowPlacement("Pos", a);
    ASSERT_EQ(prefs.values.count("Pos"), 1u);
    EXPECT_NE(prefs.values["Pos"].find(";30;40;230;140"), std::string::npos) << prefs.values["Pos"];

    ASSERT_TRUE(b.CreateEx(0, "VtPrefsPlacement", "b", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_TRUE(prefs.RestoreWindowPlacement("Pos", b));
    RECT r;
    b.GetWindowRect(&r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.bottom, 140);

    CWnd none; // no window: nothing stored, nothing applied
    prefs.values.clear();
    prefs.SaveWindowPlacement("None", none);
    EXPECT_TRUE(prefs.values.empty());
    // A well-formed text is put in place, so the FALSE below comes from the missing window and not
    // from a missing value.
    prefs.values["None"] = "0;1;-1;-1;-1;-1;1;2;3;4";
    EXPECT_FALSE(prefs.RestoreWindowPlacement("None", none));
}
