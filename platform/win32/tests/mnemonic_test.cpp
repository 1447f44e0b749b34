// mnemonic_test.cpp: the '&' mnemonics of texts, as one table read through every window that
// shows such a text: the function itself, drawn text, the scenario and terminal answers, the
// scripted answers of the tests, and the pop-up menu window.
#include "platform/win32/mnemonic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/display.h"
#include "platform/win32/gdi.h"
#include "platform/win32/message.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui_backend.h"
#include "platform/win32/ui_menuwindow.h"
#include "platform/win32/ui_scenario.h"
#include "platform/win32/window.h"
#include "testing/UiScript.h"

namespace {

using namespace vt::win32;

struct Case {
    const char* text;
    const char* shown;
    char mnemonic;
};
const Case kCases[] = {
    {"&File", "File", 'F'},
    {"A&&B", "A&B", 0},
    {"Save&", "Save&", 0}, // a '&' at the end marks nothing and stays
    {"None", "None", 0},
    {"&&&Go", "&Go", 'G'},
    {"MText &Circle", "MText Circle", 'C'},
};

TEST(Mnemonics, TheShownTextAndTheMarkedCharacter)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StripMnemonics(c.text), c.shown);
        EXPECT_EQ(MnemonicChar(c.text), c.mnemonic);
        EXPECT_EQ(MenuItemLabel(std::string(c.text) + "\tCtrl+K"), c.shown) << "the accelerator text is not the label";
    }
}

TEST(Mnemonics, DrawnTextShowsTheTextWithoutItsMarks)
{
    HDC dc = GetDC(nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        RECT drawn{0, 0, 0, 0}, plain{0, 0, 0, 0};
        DrawText(dc, c.text, -1, &drawn, DT_CALCRECT | DT_SINGLELINE);
        DrawText(dc, c.shown, -1, &plain, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_EQ(drawn.right, plain.right);
    }
    ReleaseDC(nullptr, dc);
}

TEST(Mnemonics, ScenarioTerminalAndScriptedMenusShowTheLabel)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const std::vector<MenuItem> items{{7, c.text}};
        {
            std::vector<ScenarioRule> rules;
            std::string error;
            ASSERT_TRUE(ParseScenario(std::string("menu \"") + c.shown + "\" -> choose\n", rules, error)) << error;
            std::ostringstream report;
            ScenarioUiBackend scenario(std::move(rules), report);
            EXPECT_EQ(scenario.popupMenu(items), 7u);
            EXPECT_NE(report.str().find(std::string("-> ") + c.shown + "\n"), std::string::npos) << report.str();
        }
        {
            std::istringstream in("1\n");
            std::ostringstream out;
            TerminalUiBackend terminal(in, out, true);
            EXPECT_EQ(terminal.popupMenu(items), 7u);
            EXPECT_NE(out.str().find(std::string("1. ") + c.shown + "\n"), std::string::npos) << out.str();
        }
        {
            vt::testing::UiScript ui;
            ui.menuChoice(c.shown);
            EXPECT_EQ(ChooseFromMenu(items), 7u);
        }
    }
}

std::vector<COLORREF> g_pixels;

// Reads the menu window's pixels and closes it: a message to this window that waits in the
// queue runs inside the menu's modal loop, once the menu has the focus.
LRESULT CALLBACK LookAtMenu(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_USER)
        return DefWindowProc(hwnd, message, wParam, lParam);
    HWND menu = GetFocus();
    if (!menu)
        return 0;
    UpdateWindow(menu);
    static int shown = 0;
    if (const char* keep = std::getenv("VT_KEEP_PNG"); keep && *keep)
        SaveWindowPng(menu, std::string(keep) + "/menu-window-" + std::to_string(++shown) + ".png");
    RECT rc;
    GetClientRect(menu, &rc);
    for (int y = 0; y < rc.bottom; ++y)
        for (int x = 0; x < rc.right; ++x)
            g_pixels.push_back(GetWindowPixel(menu, x, y));
    PostMessage(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    return 0;
}

// The pixels of the pop-up menu window showing one item.
std::vector<COLORREF> MenuWindowPixels(const char* text)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc;
        wc.lpfnWndProc = LookAtMenu;
        wc.lpszClassName = "VtLookAtMenu";
        RegisterClass(&wc);
        registered = true;
    }
    HWND looker = CreateWindowEx(0, "VtLookAtMenu", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    g_pixels.clear();
    PostMessage(looker, WM_USER, 0, 0);
    EXPECT_EQ(ShowMenuWindow({{7, text}}, POINT{200, 200}), 0u) << "Escape chooses nothing";
    DestroyWindow(looker);
    return g_pixels;
}

TEST(Mnemonics, ThePopUpMenuWindowShowsOneAmpersandForTwo)
{
    std::vector<COLORREF> doubled = MenuWindowPixels("A&&B");
    ASSERT_FALSE(doubled.empty());
    EXPECT_EQ(doubled, MenuWindowPixels("&A&&B")) << "the mark is not shown";
    EXPECT_NE(doubled, MenuWindowPixels("AB")) << "the '&' of \"&&\" is shown";
}

} // namespace
