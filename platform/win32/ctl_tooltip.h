// ctl_tooltip.h: the tooltips_class32: the tooltip window class and the messages its owners send.
//
// A tooltip keeps a list of tools: a window (TTF_IDISHWND: uId is the tool's window) or a
// rectangle of a window's client area (uId the owner's own number), each with its text. It is
// active when made. Mouse messages relayed to it (TTM_RELAYEVENT) choose the tool the tip is
// shown for: a move over a tool shows that tool's tip, a move elsewhere, a button press or
// TTM_ACTIVATE with FALSE takes it away. The tip's place on the screen is not kept: this
// stand-in has no pop-up to draw it in, and TTM_GETCURRENTTOOL answers which tool it shows.
// Texts given as LPSTR_TEXTCALLBACK are not asked for (the tool has no text).
//
// Error contract: TTM_ADDTOOL answers FALSE for a missing TOOLINFO; TTM_DELTOOL removes
// nothing when no tool has that window and id; TTM_GETCURRENTTOOL answers FALSE (and leaves
// its TOOLINFO alone) while no tip is shown.
#pragma once

#include "platform/win32/message.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>

#ifndef TOOLTIPS_CLASS
#define TOOLTIPS_CLASS "tooltips_class32"
#endif

// Styles.
#ifndef TTS_ALWAYSTIP
#define TTS_ALWAYSTIP 0x01u
#define TTS_NOPREFIX 0x02u
#endif

// Tool flags.
#ifndef TTF_IDISHWND
#define TTF_IDISHWND 0x0001u
#define TTF_CENTERTIP 0x0002u
#define TTF_RTLREADING 0x0004u
#define TTF_SUBCLASS 0x0010u
#endif

// Messages.
#ifndef TTM_ACTIVATE
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_ADDTOOL (WM_USER + 4)
#define TTM_DELTOOL (WM_USER + 5)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_GETCURRENTTOOL (WM_USER + 15)
#define TTM_ADDTOOLA TTM_ADDTOOL
#define TTM_DELTOOLA TTM_DELTOOL
#define TTM_GETCURRENTTOOLA TTM_GETCURRENTTOOL
#endif

#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))

struct TOOLINFO {
    UINT cbSize = sizeof(TOOLINFO);
    UINT uFlags = 0;
    HWND hwnd = nullptr; // the window that holds the tool (for TTF_IDISHWND its parent)
    UINT_PTR uId = 0;    // the tool's window for TTF_IDISHWND, else the owner's number
    RECT rect{};         // the tool's part of hwnd's client area (not for TTF_IDISHWND)
    HINSTANCE hinst = nullptr;
    LPSTR lpszText = nullptr; // copied when added; TTM_GETCURRENTTOOL leaves it alone
    LPARAM lParam = 0;
};
typedef TOOLINFO TOOLINFOA;
typedef TOOLINFO TTTOOLINFO;
typedef TOOLINFO* LPTOOLINFO;

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterToolTipClass();

// The text of the tool the tip is shown for, or "" when none is shown (for tests).
std::string ToolTipShownText(HWND tooltip);

} // namespace vt::win32
