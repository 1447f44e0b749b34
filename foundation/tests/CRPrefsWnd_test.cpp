// CRPrefsWnd_test.cpp: window placements through a preference store, on a headless window.
#include "foundation/CRPrefs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/win32/window.h"

namespace {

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

HWND MakeWindow()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "VtPrefsPlacement";
        RegisterClass(&wc);
        registered = true;
    }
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
    MoveWindow(b, 5, 6, 100, 100, FALSE);
    EXPECT_TRUE(prefs.RestoreWindowPlacement("DlgPos", b));
    RECT r;
    GetWindowRect(b, &r);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.bottom, 560);
    EXPECT_FALSE(prefs.RestoreWindowPlacement("Absent", b));
    DestroyWindow(a);
    DestroyWindow(b);

    prefs.values.clear();
    prefs.SaveWindowPlacement("Gone", a); // a destroyed window has no placement
    EXPECT_TRUE(prefs.values.empty());
}
