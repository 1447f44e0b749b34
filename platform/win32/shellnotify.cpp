// shellnotify.cpp: the notification area's icons as a process-wide list, clicks posted to their
// owners, and notices recorded (and shown by the X11 display when one is open).
#include "platform/win32/shellnotify.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/win32/guid.h"
#include "platform/win32/message.h"
#include "platform/win32/sysparams.h"

namespace vt::win32 {
namespace {

// Keeps the notification area's icons and the recorded notices in two process-wide vectors behind
// one mutex. Shell_NotifyIcon adds, changes or removes an entry, then LayOutIcons hands out the
// slots, which the display code turns into windows when there is a display. Vector order is screen
// order; a hidden icon keeps its entry but takes no slot. Clicks go the other way: ClickNotifyIcon
// looks up the entry and posts its callback message to the owner. Find and LayOutIcons take no
// lock themselves, so their callers hold g_lock, which is not recursive.
constexpr int kSlot = 24;

std::mutex g_lock;
std::vector<NotifyIconState>& Icons()
{
    // Allocated once and never freed, so the list is still there for code that runs during process
    // exit.
    static auto* icons = new std::vector<NotifyIconState>;
    return *icons;
}
std::vector<Notice>& NoticeList()
{
    static auto* notices = new std::vector<Notice>;
    return *notices;
}

} // namespace

RECT SlotRect(int slot)
{
    // Slots count from the right edge: on a 1920 x 1080 screen slot 0 is {1896, 1056, 1920, 1080}
    // and slot 1 starts at 1872.
    const int right = GetSystemMetrics(SM_CXSCREEN) - slot * kSlot;
    const int bottom = GetSystemMetrics(SM_CYSCREEN);
    return RECT{right - kSlot, bottom - kSlot, right, bottom};
}

namespace {

std::vector<NotifyIconState>::iterator Find(HWND owner, UINT id)
{
    auto& v = Icons();
    return std::find_if(v.begin(), v.end(), [&](const NotifyIconState& s) { return s.owner == owner && s.id == id; });
}

// Cuts a tip to the 127 characters the record holds.
std::string Tip(const NOTIFYICONDATA& d) { return std::string(d.szTip, strnlen(d.szTip, sizeof d.szTip - 1)); }

} // namespace

std::vector<NotifyIconState> NotifyIcons()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return Icons();
}

BOOL ClickNotifyIcon(HWND owner, UINT id, UINT mouseMessage)
{
    UINT callback = 0;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = Find(owner, id);
        if (it == Icons().end())
            return FALSE;
        // The callback is copied out so that the post runs without g_lock and no iterator is used
        // after the lock is released.
        callback = it->callback;
    }
    return ::PostMessage(owner, callback, id, mouseMessage);
}

// On a real display (shellnotify_window.cpp); nothing headless.
void ShowNoticeOnDisplay(const Notice& notice);
void ShowIconOnDisplay(NotifyIconState& icon, const RECT* slot);
void RemoveIconFromDisplay(HWND window);
RECT SlotRect(int slot);

namespace {

// Puts every icon's window in its slot (hidden icons take none), after icons came, went or
// were hidden (under g_lock).
void LayOutIcons()
{
    // With icons A, B and C where B is hidden, A gets slot 0, B a null slot and C slot 1, so no
    // gap is left.
    int slot = 0;
    for (NotifyIconState& s : Icons()) {
        const RECT r = SlotRect(slot);
        ShowIconOnDisplay(s, s.hidden ? nullptr : &r);
        if (!s.hidden)
            ++slot;
    }
}

} // namespace

BOOL SetNotifyIconHidden(HWND owner, UINT id, bool hidden)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = Find(owner, id);
    if (it == Icons().end())
        return FALSE;
    it->hidden = hidden;
    LayOutIcons();
    return TRUE;
}

void LaunchNotice(const Notice& notice)
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        NoticeList().push_back(notice);
    }
    // Runs after the lock is released, so creating the window does not block other users of the
    // lists.
    ShowNoticeOnDisplay(notice);
}

std::vector<Notice> Notices()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return NoticeList();
}

void ClearNotices()
{
    std::lock_guard<std::mutex> lock(g_lock);
    NoticeList().clear();
}

} // namespace vt::win32

using namespace vt::win32;

BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data)
{
    if (!data)
        return FALSE;
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = Find(data->hWnd, data->uID);
    switch (message) {
    case NIM_ADD: {
        if (it != Icons().end())
            return FALSE;
        NotifyIconState s;
        s.owner = data->hWnd;
        s.id = data->uID;
        if (data->uFlags & NIF_MESSAGE)
            s.callback = data->uCallbackMessage;
        if (data->uFlags & NIF_ICON)
            s.icon = data->hIcon;
        if (data->uFlags & NIF_TIP)
            s.tip = Tip(*data);
        // Stored before the layout, because LayOutIcons writes the new window handle into the
        // list's element, not into this local copy.
        Icons().push_back(s);
        LayOutIcons();
        return TRUE;
    }
    case NIM_MODIFY:
        if (it == Icons().end())
            return FALSE;
        // A field whose flag is absent keeps its earlier value.
        if (data->uFlags & NIF_MESSAGE)
            it->callback = data->uCallbackMessage;
        if (data->uFlags & NIF_ICON)
            it->icon = data->hIcon;
        if (data->uFlags & NIF_TIP)
            it->tip = Tip(*data);
        LayOutIcons();
        return TRUE;
    case NIM_DELETE:
        if (it == Icons().end())
            return FALSE;
        // Must come before the erase, since the window handle lives in the entry; the layout
        // afterwards closes the gap.
        RemoveIconFromDisplay(it->window);
        Icons().erase(it);
        LayOutIcons();
        return TRUE;
    default: return FALSE;
    }
}

HRESULT Shell_NotifyIconGetRect(const NOTIFYICONIDENTIFIER* identifier, RECT* rect)
{
    if (!identifier || !rect)
        return E_FAIL;
    std::lock_guard<std::mutex> lock(g_lock);
    auto& v = Icons();
    // Counts slots just as LayOutIcons does, so the answer holds with or without a display; rect
    // is written only on success.
    int slot = 0;
    for (auto& s : v) {
        if (s.owner == identifier->hWnd && s.id == identifier->uID) {
            if (s.hidden)
                return E_FAIL;
            *rect = SlotRect(slot);
            return S_OK;
        }
        if (!s.hidden)
            ++slot;
    }
    return E_FAIL;
}
