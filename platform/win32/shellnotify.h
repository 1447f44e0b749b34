// shellnotify.h: icons in the notification area (Shell_NotifyIcon) and the short notices
// shown at them.
//
// The notification area is a row of 24 x 24 slots along the bottom right of the screen, one per
// icon in the order they were added. A click on an icon reaches its owner window as the
// callback message with the mouse message in lParam (as the shell sends it); tests click an
// icon with ClickNotifyIcon and hide it with SetNotifyIconHidden (as a user can hide an icon in
// the shell's overflow area). Shell_NotifyIconGetRect answers the icon's screen rectangle,
// E_FAIL for a hidden or unknown icon.
//
// A notice (LaunchNotice) is a title, a text and an icon at a screen point, above other
// windows, that closes itself after its life time or on its close button. Every notice is
// recorded (Notices); under the X11 display it is also a small top-most pop-up window.
//
// Error contract: Shell_NotifyIcon answers FALSE for NIM_ADD of an icon that exists and for
// NIM_MODIFY or NIM_DELETE of one that does not.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/types.h"

#define NIM_ADD 0x00000000u
#define NIM_MODIFY 0x00000001u
#define NIM_DELETE 0x00000002u
#define NIF_MESSAGE 0x00000001u
#define NIF_ICON 0x00000002u
#define NIF_TIP 0x00000004u

struct NOTIFYICONDATA {
    DWORD cbSize = sizeof(NOTIFYICONDATA);
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = nullptr;
    CHAR szTip[128] = {};
};
typedef NOTIFYICONDATA NOTIFYICONDATAA;
typedef NOTIFYICONDATA* PNOTIFYICONDATA;

struct NOTIFYICONIDENTIFIER {
    DWORD cbSize = sizeof(NOTIFYICONIDENTIFIER);
    HWND hWnd = nullptr;
    UINT uID = 0;
};

BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data);
#define Shell_NotifyIconA Shell_NotifyIcon
HRESULT Shell_NotifyIconGetRect(const NOTIFYICONIDENTIFIER* identifier, RECT* rect);

namespace vt::win32 {

struct NotifyIconState {
    HWND owner = nullptr;
    UINT id = 0;
    UINT callback = 0;
    HICON icon = nullptr;
    std::string tip;
    bool hidden = false;
    HWND window = nullptr; // its window on a real display
};
// The icons now in the notification area, in their order.
std::vector<NotifyIconState> NotifyIcons();
// Sends the icon's owner its callback message with `mouseMessage` (WM_LBUTTONDOWN ...) in
// lParam and the icon id in wParam, as a posted message. FALSE when there is no such icon.
BOOL ClickNotifyIcon(HWND owner, UINT id, UINT mouseMessage);
BOOL SetNotifyIconHidden(HWND owner, UINT id, bool hidden);

struct Notice {
    std::string title;
    std::string text;
    POINT anchor;
    UINT icon = 0;       // IDI_* resource number
    DWORD options = 0;
    DWORD lifetimeMs = 0;
};
// On a terminal (no display): shows the icons' tips on standard error and, on the calling
// thread's timer, takes typed lines from standard input as clicks on the first icon ("left",
// "right", "double") or as a command of its owner ("command <id>"). A typed "quit" ends the
// program; so does the end of the input (closed from the start included) with `quitAtEnd`, as
// a program on a terminal ends when its input does. Either way the typing stops and `end` is
// called (on that thread) when given, so that the program ends through its own exit; without
// it the thread's message loop is ended (WM_QUIT). The end of the input without `quitAtEnd`
// only stops the typing.
void StartTerminalNotifyInput(bool quitAtEnd = false, std::function<void()> end = nullptr);
// The next line typed at the terminal for a question asked meanwhile (a menu the typed "right"
// opened): lines typed ahead come first, in order, then the wait is for a new one. True with a
// line (its line end taken off), false at the end of the input. Shares its input with the
// typed clicks, so that no line is taken by one reader while the other waits for it.
bool ReadTypedLine(std::string& line);

// Shows a notice (returns at once).
void LaunchNotice(const Notice& notice);
// The notices shown so far in this process, and forgetting them.
std::vector<Notice> Notices();
void ClearNotices();

} // namespace vt::win32
