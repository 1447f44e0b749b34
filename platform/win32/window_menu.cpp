// window_menu.cpp: the menus of top-level windows, kept beside the windows (window -> menu)
// and freed with them; opening a bar item goes through TrackPopupMenu like any pop-up.
#include "platform/win32/window_menu.h"

#include "platform/win32/error.h"
#include "platform/win32/message.h"
#include "platform/win32/window_impl.h"

#include <map>
#include <mutex>

namespace {

// Maps windows to their menu bars and turns a choice on a bar into messages to its window. SetMenu
// and FreeWindowMenu change the map, and GetMenu reads it for the other calls. The mutex is not
// recursive and is held only around map access, so a handler that OpenMenuBarItem triggers can
// call SetMenu or GetMenu without deadlock.
std::mutex g_lock;
std::map<HWND, HMENU> g_menus; // guarded by g_lock

bool IsMenuHandle(HMENU menu) { return menu && GetMenuItemCount(menu) >= 0; }

} // namespace

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    if (!vt::win32::detail::IsLive(hwnd) || (hwnd->style & WS_CHILD)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (menu && !IsMenuHandle(menu)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    // Null removes the entry, so no stored value is null and a null from GetMenu means no menu.
    if (menu)
        g_menus[hwnd] = menu;
    else
        g_menus.erase(hwnd);
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_menus.find(hwnd);
    return it == g_menus.end() ? nullptr : it->second;
}

BOOL DrawMenuBar(HWND hwnd) { return GetMenu(hwnd) ? TRUE : FALSE; }

namespace vt::win32 {

UINT OpenMenuBarItem(HWND hwnd, int position)
{
    HMENU bar = GetMenu(hwnd);
    if (!bar || position < 0 || position >= GetMenuItemCount(bar))
        return 0;
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    // The WM_INITMENU handler may have destroyed the window or swapped its menu, leaving `bar`
    // stale.
    if (!IsWindow(hwnd) || GetMenu(hwnd) != bar)
        return 0;
    if (HMENU popup = GetSubMenu(bar, position)) {
        POINT at{};
        GetCursorPos(&at);
        return static_cast<UINT>(TrackPopupMenu(popup, TPM_LEFTALIGN, at.x, at.y, 0, hwnd, nullptr));
    }
    const UINT id = GetMenuItemID(bar, position);
    const UINT state = GetMenuState(bar, static_cast<UINT>(position), MF_BYPOSITION);
    // One of these state bits is enough to refuse the item, so a greyed one posts nothing.
    if (id == 0 || id == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)))
        return 0;
    // Posted, not sent: this call does not wait for the command to be handled.
    PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<int>(id), 0), 0);
    return id;
}

namespace detail {

void FreeWindowMenu(HWND hwnd)
{
    HMENU menu = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = g_menus.find(hwnd);
        if (it == g_menus.end())
            return;
        menu = it->second;
        // The entry goes before the menu is destroyed, so GetMenu cannot hand out a freed handle.
        g_menus.erase(it);
    }
    DestroyMenu(menu);
}

} // namespace detail

} // namespace vt::win32
