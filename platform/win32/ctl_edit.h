// ctl_edit.h: the EDIT: single and multi-line edit controls window class and its messages.
//
// The class draws an EditModel (edit_model.h) with the GDI layer and routes keys, the mouse,
// the clipboard messages and the EM_ messages to it. Text positions are byte offsets into the
// text (UTF-8); caret keys, Backspace and Delete step over whole characters, and a line break
// of a multi-line edit is "\r\n". A multi-line edit without ES_AUTOHSCROLL wraps its lines at
// word boundaries; its line messages (EM_GETLINECOUNT, EM_LINEINDEX ...) count the rows shown.
//
// Notices to the parent (WM_COMMAND, MAKEWPARAM(id, code), the edit's handle): EN_UPDATE then
// EN_CHANGE once for every change (typing, Return, Backspace, Delete, cut, clear, paste,
// EM_REPLACESEL, undo and WM_SETTEXT), EN_UPDATE before the new text is drawn and EN_CHANGE
// after; EN_MAXTEXT when an insertion met the text limit (EM_LIMITTEXT, 0 or less: none), or
// would not fit a single-line edit without ES_AUTOHSCROLL or a multi-line edit without
// ES_AUTOVSCROLL (nothing is inserted then); EN_SETFOCUS and EN_KILLFOCUS.
//
// WM_SETTEXT puts the whole text in whatever the limit (the limit binds what is typed, pasted
// or replaced), puts the caret at 0 and clears the modify flag. A read-only edit refuses
// typing, cut, clear, paste and undo, but still copies, and EM_REPLACESEL still writes into
// it. A password edit (single-line) shows one password character per character and refuses
// copy and cut.
//
// WM_GETDLGCODE answers DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS, and DLGC_WANTALLKEYS
// for a multi-line edit; asked about a WM_KEYDOWN message (lParam: the MSG), a multi-line edit
// wants Return only with ES_WANTRETURN and never wants Escape or Tab, so that the dialog
// manager keeps its default button, cancel and tab order.
#pragma once

#include "platform/win32/types.h"

#ifndef ES_LEFT
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L
#endif

#ifndef EM_GETSEL
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_LINEFROMCHAR 0x00C9
#define EM_SETTABSTOPS 0x00CB
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_SETMARGINS 0x00D3
#define EM_GETMARGINS 0x00D4
#define EM_GETLIMITTEXT 0x00D5
#define EM_POSFROMCHAR 0x00D6
#define EM_CHARFROMPOS 0x00D7
#endif

#ifndef EN_SETFOCUS
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602
#endif

// EM_SETMARGINS flags.
#ifndef EC_LEFTMARGIN
#define EC_LEFTMARGIN 0x0001
#define EC_RIGHTMARGIN 0x0002
#define EC_USEFONTINFO 0xFFFF
#endif

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterEditClass();

} // namespace vt::win32
