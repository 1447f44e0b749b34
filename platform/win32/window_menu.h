// window_menu.h: a top-level window's menu bar: SetMenu/GetMenu, CreateWindowEx's menu for a
// window that is not a child, and opening the bar's items as a click on them would.
//
// The bar is kept, not drawn: it takes no room in the window (programs that draw a bar of
// their own keep their client area). A window frees its menu when it is destroyed, as the
// platform does; SetMenu hands the old one back to the caller.
//
// Error contract: SetMenu answers FALSE with ERROR_INVALID_WINDOW_HANDLE for a bad window or
// a child window and ERROR_INVALID_HANDLE for a handle that is no menu; GetMenu answers null
// for a window without a menu.
#pragma once

#include "platform/win32/ui.h"
#include "platform/win32/window.h"

BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
// Nothing to redraw here: TRUE for a window with a menu.
BOOL DrawMenuBar(HWND hwnd);

namespace vt::win32 {

// What a click on the menu bar item at `position` does: the window gets WM_INITMENU with its
// menu, then the item's pop-up is tracked with the window as owner (WM_INITMENUPOPUP, the
// choice posted as WM_COMMAND); an enabled command item of the bar posts its WM_COMMAND
// itself. Answers the command id chosen, 0 for none or for no such item.
UINT OpenMenuBarItem(HWND hwnd, int position);

namespace detail {
// The window is going: its menu is freed. (window.cpp)
void FreeWindowMenu(HWND hwnd);
} // namespace detail

} // namespace vt::win32
