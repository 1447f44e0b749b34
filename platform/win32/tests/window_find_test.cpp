// window_find_test.cpp: FindWindow by class name and title.
#include "WindowFixture.h"

using namespace vt::win32::testing;

namespace {

// Checks FindWindow against three live windows: two top-level ones of different classes and a
// child of the first. Each row of a table gives a class name and a title, where null matches
// anything, and the handle that the lookup must return.
class FindWindowTest : public WindowTest {};

TEST_F(FindWindowTest, FindsTopLevelWindowsByClassAndTitleWithoutCase)
{
    RegisterLogClass("VtFindOther");
    HWND a = CreateWindowEx(0, "VtLogWindow", "Alpha", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindowEx(0, "VtFindOther", "Beta", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, "VtFindOther", "Gamma", WS_CHILD, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
    struct Case {
        const char* cls;
        const char* title;
        HWND want;
    } cases[] = {
        {"VtFindOther", nullptr, b},
        {"vtfindother", "BETA", b},
        {"VtLogWindow", "Alpha", a},
        {nullptr, "alpha", a},
        {"VtLogWindow", "Beta", nullptr},
        {"VtFindOther", "Gamma", nullptr}, // a child window is not a top-level window
        {"NoSuchClass", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls ? c.cls : "(any)") + " / " + (c.title ? c.title : "(any)"));
        EXPECT_EQ(FindWindow(c.cls, c.title), c.want);
    }
    DestroyWindow(child);
    DestroyWindow(b);
    // With the child and b destroyed, no window of this class is left. Since a is still alive, the
    // null shows that a destroyed window is no longer found.
    EXPECT_EQ(FindWindowA("VtFindOther", nullptr), nullptr);
    DestroyWindow(a);
}

} // namespace
