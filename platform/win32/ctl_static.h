// ctl_static.h: the STATIC: text labels, frames and bitmaps window class and its messages.
//
// Text statics (SS_LEFT, SS_CENTER, SS_RIGHT, SS_SIMPLE, SS_LEFTNOWORDWRAP) draw their window
// text with DrawText: word-wrapped except SS_LEFTNOWORDWRAP and SS_SIMPLE, '&' marking a
// prefix unless SS_NOPREFIX, one line centred vertically with SS_CENTERIMAGE, cut with an
// ellipsis with SS_ENDELLIPSIS / SS_PATHELLIPSIS / SS_WORDELLIPSIS. Before drawing text or an
// image the static selects its font and asks its parent with WM_CTLCOLORSTATIC (HDC, hwnd): a
// brush answered fills the background, and the text colour, background mode and font left
// on the DC draw the text. Rectangles and frames (SS_BLACKRECT ... SS_WHITEFRAME) use the
// 3-D shadow, dark-shadow and highlight colours; SS_ETCHEDHORZ / VERT / FRAME draw an etched
// line along the top or left edge or all round; SS_SUNKEN draws a half-sunken edge inside.
//
// SS_BITMAP shows the bitmap given with STM_SETIMAGE (IMAGE_BITMAP) at the corner, or centred
// with SS_CENTERIMAGE; without SS_CENTERIMAGE or SS_REALSIZECONTROL the control takes the
// bitmap's size. The static never owns nor deletes that bitmap: STM_SETIMAGE answers the one
// it replaces and the caller frees it. A bitmap static whose text names a bitmap ("#145") shows
// that BITMAP resource of the module it is created for, and owns it: it deletes it when it is
// destroyed, unless STM_SETIMAGE has handed it back before. SS_ICON shows an icon in the system's icon size, at the
// corner or centred with SS_CENTERIMAGE, and takes that size unless SS_CENTERIMAGE or
// SS_REALSIZECONTROL: the icon its text names ("#101") in the module it is created for
// (LoadIcon; none when that fails), or the one given with STM_SETICON / STM_SETIMAGE
// (IMAGE_ICON), which it keeps without owning. SS_OWNERDRAW draws nothing.
//
// Only a static with SS_NOTIFY takes the mouse: it answers WM_NCHITTEST with HTCLIENT and
// tells its parent STN_CLICKED on a press and STN_DBLCLK on a double click (and STN_ENABLE /
// STN_DISABLE); without SS_NOTIFY it answers HTTRANSPARENT. WM_GETDLGCODE answers DLGC_STATIC.
#pragma once

#include "platform/win32/types.h"

#ifndef SS_LEFT
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_OWNERDRAW 0x0000000DL
#define SS_BITMAP 0x0000000EL
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDVERT 0x00000011L
#define SS_ETCHEDFRAME 0x00000012L
#define SS_TYPEMASK 0x0000001FL
#define SS_REALSIZECONTROL 0x00000040L
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_RIGHTJUST 0x00000400L
#define SS_REALSIZEIMAGE 0x00000800L
#define SS_SUNKEN 0x00001000L
#define SS_EDITCONTROL 0x00002000L
#define SS_ENDELLIPSIS 0x00004000L
#define SS_PATHELLIPSIS 0x00008000L
#define SS_WORDELLIPSIS 0x0000C000L
#define SS_ELLIPSISMASK 0x0000C000L
#endif

#ifndef STM_SETICON
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#endif

#ifndef STN_CLICKED
#define STN_CLICKED 0
#define STN_DBLCLK 1
#define STN_ENABLE 2
#define STN_DISABLE 3
#endif

#ifndef IMAGE_BITMAP
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#endif

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterStaticClass();

// Draws the frame a child control's style gives it (WS_BORDER in the window-frame colour,
// then the sunken WS_EX_CLIENTEDGE and the half-sunken WS_EX_STATICEDGE) in the room the
// window layer keeps for it around the client area. The window layer paints no non-client
// area, so the controls call this after painting their client area; it draws through the
// parent's DC and so shows nothing under a parent with WS_CLIPCHILDREN.
void PaintControlFrame(HWND hwnd);

} // namespace vt::win32
