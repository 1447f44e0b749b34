// ui_menuwindow.cpp: the pop-up menu window and its modal loop.
#include "platform/win32/ui_menuwindow.h"

#include <mutex>
#include <string>

#include "platform/win32/display.h"
#include "platform/win32/gdi.h"
#include "platform/win32/message.h"
#include "platform/win32/mnemonic.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

namespace vt::win32 {
namespace {

// Shows a list of menu items as a small window at a screen point and waits until one is picked or
// the menu is dismissed. The backend's popupMenu leads here when there is a display and falls back
// to the terminal prompt otherwise. ShowMenuWindow keeps the state on its stack and lends the
// window a pointer to it; the window procedure writes the outcome there, and the nested message
// loop watches it.
const char kClass[] = "VtPopupMenuWindow";
constexpr int kRow = 20, kWidth = 180;

// Must outlive the window's use of it. `chosen` stays 0 unless an enabled row is clicked, so each
// other way out answers 0.
struct MenuState {
    const std::vector<MenuItem>* items = nullptr;
    UINT chosen = 0;
    bool done = false;
};

LRESULT CALLBACK MenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until ShowMenuWindow stores the pointer, so messages sent during window creation must
    // cope without it.
    auto* st = reinterpret_cast<MenuState*>(GetWindowLongPtr(hwnd, 0));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
        FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        if (st && st->items) {
            SetBkMode(dc, TRANSPARENT);
            HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            int y = 2;
            for (const MenuItem& item : *st->items) {
                if (item.separator) {
                    RECT line{4, y + kRow / 2, rc.right - 4, y + kRow / 2 + 1};
                    FillRect(dc, &line, GetSysColorBrush(COLOR_GRAYTEXT));
                } else {
                    SetTextColor(dc, item.greyed ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
                    RECT text{20, y, rc.right - 4, y + kRow};
                    std::string label = MenuItemLabel(item.text);
                    DrawText(dc, label.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                }
                // Separators take a full row too, which lets a click be turned into an item index
                // by division alone.
                y += kRow;
            }
            SelectObject(dc, oldFont);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONUP: {
        // Undoes the 2-pixel top margin: a click at y = 45 gives (45 - 2) / 20 = 2, the third
        // item.
        const int row = (GET_Y_LPARAM(lParam) - 2) / kRow;
        if (st && st->items && row >= 0 && row < static_cast<int>(st->items->size())) {
            const MenuItem& item = (*st->items)[static_cast<size_t>(row)];
            if (!item.greyed && !item.separator) {
                st->chosen = item.id;
                st->done = true;
            }
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE && st)
            st->done = true;
        return 0;
    // Losing the focus dismisses the menu without a choice.
    case WM_KILLFOCUS:
        if (st)
            st->done = true;
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

UINT ShowMenuWindow(const std::vector<MenuItem>& items, POINT at)
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc;
        wc.lpfnWndProc = MenuProc;
        // Reserves the slot at offset 0 that holds the MenuState pointer.
        wc.cbWndExtra = sizeof(void*);
        wc.lpszClassName = kClass;
        RegisterClass(&wc);
    });
    MenuState st;
    st.items = &items;
    const int height = static_cast<int>(items.size()) * kRow + 4;
    // Opens above the point, or below it when the top would leave the screen: five items are 104
    // high, so at.y = 50 gives -54 and the menu starts at 50.
    int x = at.x, y = at.y - height;
    if (y < 0)
        y = at.y;
    if (x + kWidth > GetSystemMetrics(SM_CXSCREEN))
        x = GetSystemMetrics(SM_CXSCREEN) - kWidth;
    HWND hwnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClass, "", WS_POPUP | WS_VISIBLE, x, y, kWidth,
                               height, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd)
        return 0;
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(&st));
    // Asks for a repaint now that the items can be reached; an earlier paint would have drawn only
    // the background and frame.
    InvalidateRect(hwnd, nullptr, TRUE);
    SetFocus(hwnd);
    // Also stops when something else destroys the window, which would otherwise leave the loop
    // waiting for ever.
    RunMessageLoopUntil([&] { return st.done || !IsWindow(hwnd); });
    if (IsWindow(hwnd)) {
        // Detaches the state first, so messages sent during destruction find none.
        SetWindowLongPtr(hwnd, 0, 0);
        DestroyWindow(hwnd);
    }
    return st.chosen;
}

WindowMenuUiBackend::WindowMenuUiBackend(std::istream& in, std::ostream& out, bool interactive)
    : TerminalUiBackend(in, out, interactive)
{
}

UINT WindowMenuUiBackend::popupMenu(const std::vector<MenuItem>& items)
{
    if (DisplayIsHeadless())
        return TerminalUiBackend::popupMenu(items);
    POINT at{};
    GetCursorPos(&at);
    return ShowMenuWindow(items, at);
}

} // namespace vt::win32
