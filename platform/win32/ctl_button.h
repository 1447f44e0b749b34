// ctl_button.h: the BUTTON: push, default, owner-drawn, check box, radio button and group box window class and its messages.
//
// One class, "BUTTON", whose type is the low four bits of the style (BS_TYPEMASK):
// - push buttons (BS_PUSHBUTTON, BS_DEFPUSHBUTTON with a thicker frame) and owner-drawn buttons
//   (BS_OWNERDRAW: the parent paints them on WM_DRAWITEM, with ODA_DRAWENTIRE on WM_PAINT,
//   ODA_SELECT when the pushed state changes and ODA_FOCUS when the focus does);
// - check boxes (BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE, BS_AUTO3STATE) and radio buttons
//   (BS_RADIOBUTTON, BS_AUTORADIOBUTTON); an auto radio button that is clicked checks itself and
//   clears the other radio buttons of its group: the siblings from the WS_GROUP control at or
//   before it up to the next WS_GROUP control, in the parent's order (other controls inside the
//   group are passed over, ids play no part);
// - group boxes (BS_GROUPBOX): a frame with the text that lets the mouse through to the
//   controls beneath it (WM_NCHITTEST answers HTTRANSPARENT) and never paints its inside.
//
// A click is a press and a release inside the button with the left mouse button (the button
// holds the capture in between and looks pushed while the pointer is inside), the Space key
// pressed and released while it has the focus, or BM_CLICK; each sends BN_CLICKED to the parent
// as WM_COMMAND (MAKEWPARAM(id, BN_CLICKED), hwnd). A release outside, a disabled button or
// BM_CLICK on a disabled button gives nothing. Radio and owner-drawn buttons (and any with
// BS_NOTIFY) send BN_DOUBLECLICKED for a double click; BS_NOTIFY adds BN_SETFOCUS/BN_KILLFOCUS.
// Getting the focus checks nothing: a dialog that puts the focus on an unchecked radio button
// leaves the group without a choice.
//
// Colours: check boxes, radio buttons and group boxes ask the parent with WM_CTLCOLORSTATIC: a
// brush answered fills the background (a group box's only behind its text) and the DC's text
// colour and background mode are used. Push buttons ask with WM_CTLCOLORBTN but keep the button
// face and text colours of the system, as Windows' do; owner-drawn buttons ask with
// WM_CTLCOLORBTN just before WM_DRAWITEM. Disabled text is COLOR_GRAYTEXT. Without a font
// (WM_SETFONT) the text is drawn with DEFAULT_GUI_FONT.
// WM_GETDLGCODE: DLGC_BUTTON with DLGC_UNDEFPUSHBUTTON / DLGC_DEFPUSHBUTTON for push buttons,
// DLGC_BUTTON | DLGC_RADIOBUTTON for radio buttons, DLGC_STATIC for group boxes, DLGC_BUTTON
// for the others. BM_SETSTYLE replaces the low 16 bits of the style (the dialog manager turns
// BS_DEFPUSHBUTTON on and off with it).
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/message.h"
#include "platform/win32/types.h"

// Button styles.
#ifndef BS_PUSHBUTTON
#define BS_PUSHBUTTON 0x00000000u
#define BS_DEFPUSHBUTTON 0x00000001u
#define BS_CHECKBOX 0x00000002u
#define BS_AUTOCHECKBOX 0x00000003u
#define BS_RADIOBUTTON 0x00000004u
#define BS_3STATE 0x00000005u
#define BS_AUTO3STATE 0x00000006u
#define BS_GROUPBOX 0x00000007u
#define BS_USERBUTTON 0x00000008u
#define BS_AUTORADIOBUTTON 0x00000009u
#define BS_PUSHBOX 0x0000000Au
#define BS_OWNERDRAW 0x0000000Bu
#define BS_TYPEMASK 0x0000000Fu
#define BS_LEFTTEXT 0x00000020u
#define BS_RIGHTBUTTON BS_LEFTTEXT
#define BS_TEXT 0x00000000u
#define BS_ICON 0x00000040u
#define BS_BITMAP 0x00000080u
#define BS_LEFT 0x00000100u
#define BS_RIGHT 0x00000200u
#define BS_CENTER 0x00000300u
#define BS_TOP 0x00000400u
#define BS_BOTTOM 0x00000800u
#define BS_VCENTER 0x00000C00u
#define BS_PUSHLIKE 0x00001000u
#define BS_MULTILINE 0x00002000u
#define BS_NOTIFY 0x00004000u
#define BS_FLAT 0x00008000u
#endif

// Messages.
#ifndef BM_GETCHECK
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#endif

// Check and push states (BM_GETCHECK, BM_SETCHECK, BM_GETSTATE).
#ifndef BST_UNCHECKED
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#endif

// Notices (WM_COMMAND to the parent).
#ifndef BN_CLICKED
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_PUSHED BN_HILITE
#define BN_UNPUSHED BN_UNHILITE
#define BN_DBLCLK BN_DOUBLECLICKED
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7
#endif

// Image kinds of BM_SETIMAGE / BM_GETIMAGE.
#ifndef IMAGE_BITMAP
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#endif

// Owner drawing, shared by every control class that draws through its parent.
#ifndef WM_DRAWITEM
#define WM_DRAWITEM 0x002B
#endif
#ifndef WM_MEASUREITEM
#define WM_MEASUREITEM 0x002C
#endif

#ifndef ODT_MENU
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#endif

#ifndef ODA_DRAWENTIRE
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#endif

#ifndef ODS_SELECTED
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
#define ODS_HOTLIGHT 0x0040
#define ODS_INACTIVE 0x0080
#define ODS_NOACCEL 0x0100
#define ODS_NOFOCUSRECT 0x0200
#define ODS_COMBOBOXEDIT 0x1000
#endif

// WM_DRAWITEM: wParam is the control id, lParam this structure. hDC draws into the control's
// client area (clipped to it); rcItem is the part to draw (the whole client area of a button).
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    ULONG_PTR itemData = 0;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;
typedef DRAWITEMSTRUCT* PDRAWITEMSTRUCT;

// WM_MEASUREITEM: wParam is the control id, lParam this structure; the parent fills in the
// item's size.
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    ULONG_PTR itemData = 0;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;
typedef MEASUREITEMSTRUCT* PMEASUREITEMSTRUCT;

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterButtonClass();

} // namespace vt::win32
