// ctl_combobox.h: the COMBOBOX window class (drop-down and drop-down list) and its messages,
// styles and notices.
//
// A combo box is a field with a drop button at its right and a list of items (a ListModel,
// sorted without case with CBS_SORT). CBS_DROPDOWNLIST shows the selected item's text in a
// plain field; CBS_DROPDOWN has an EDIT child whose text may be any text (CBS_SIMPLE is taken
// as CBS_DROPDOWN). The height a combo box is created with is the height of the field and its
// dropped list together: the window keeps the field's height and the rest is the list's.
//
// The list drops on a click on the field (drop-down list) or on the button, on F4 and on
// Alt+Down, as a pop-up window under the field (above it when it does not fit below) that
// holds the capture. A click on an item selects it and closes the list (CBN_SELENDOK,
// CBN_CLOSEUP, CBN_SELCHANGE in that order); Enter closes it keeping the highlighted item,
// Escape, a click elsewhere and the focus leaving close it without a change (CBN_SELENDCANCEL,
// CBN_CLOSEUP). Up/Down change the selection with the list closed (CBN_SELENDOK,
// CBN_SELCHANGE) or open (CBN_SELCHANGE); typing a letter in a drop-down list selects the next
// item starting with it. CB_SETCURSEL and the other messages notify nothing.
//
// Error contract: CB_ERR (-1) for an index out of range, a search that finds nothing, and the
// edit-field messages of a drop-down list. Strings are copied; a null string counts as empty.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/types.h"

// Messages.
#ifndef CB_GETEDITSEL
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_DIR 0x0145
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_SETEXTENDEDUI 0x0155
#define CB_GETEXTENDEDUI 0x0156
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_SETLOCALE 0x0159
#define CB_GETLOCALE 0x015A
#define CB_GETTOPINDEX 0x015B
#define CB_SETTOPINDEX 0x015C
#define CB_GETHORIZONTALEXTENT 0x015D
#define CB_SETHORIZONTALEXTENT 0x015E
#define CB_GETDROPPEDWIDTH 0x015F
#define CB_SETDROPPEDWIDTH 0x0160
#define CB_INITSTORAGE 0x0161
#endif

// Answers.
#ifndef CB_OKAY
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#endif

// Notices (WM_COMMAND to the parent).
#ifndef CBN_SELCHANGE
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10
#endif

// Styles.
#ifndef CBS_SIMPLE
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L
#define CBS_UPPERCASE 0x2000L
#define CBS_LOWERCASE 0x4000L
#endif

namespace vt::win32 {

// Registers the window class (and the class of its dropped list); called once through
// RegisterStandardControls.
void RegisterComboBoxClass();

// The class name of a combo box's dropped list (a pop-up window that exists while the list
// is shown).
inline constexpr const char* kComboListClass = "ComboLBox";

} // namespace vt::win32
