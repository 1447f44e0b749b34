// ctl_listbox.h: the LISTBOX window class (single selection), its messages, styles and notices,
// and the rows of a list that the list box and a combo box's dropped list share.
//
// A list box holds its items in a ListModel (sorted without case with LBS_SORT) and draws them
// one per row: the selection highlighted, the caret item framed while the box has the focus,
// and a plain scroll bar at the right when WS_VSCROLL is set and the items overflow. The user
// selects with a click, the arrows, Home/End, PageUp/PageDown and by typing the first letter of
// an item; the wheel, the scroll bar, WM_VSCROLL and LB_SETTOPINDEX scroll. With LBS_NOTIFY the
// parent gets LBN_SELCHANGE for changes the user makes (never for LB_SETCURSEL) and LBN_DBLCLK;
// LBN_SETFOCUS and LBN_KILLFOCUS always.
//
// Error contract: LB_ERR (-1) for an index out of range, a search that finds nothing, and
// the messages of multiple selection (the box keeps one selection). Strings are copied; a null
// string counts as empty.
#pragma once

#include "platform/win32/handles.h"
#include "platform/win32/list_model.h"
#include "platform/win32/types.h"

#include <cstdint>

// Messages.
#ifndef LB_ADDSTRING
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_SELITEMRANGEEX 0x0183
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_DIR 0x018D
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETTABSTOPS 0x0192
#define LB_GETHORIZONTALEXTENT 0x0193
#define LB_SETHORIZONTALEXTENT 0x0194
#define LB_SETCOLUMNWIDTH 0x0195
#define LB_ADDFILE 0x0196
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SELITEMRANGE 0x019B
#define LB_SETANCHORINDEX 0x019C
#define LB_GETANCHORINDEX 0x019D
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_SETLOCALE 0x01A5
#define LB_GETLOCALE 0x01A6
#define LB_SETCOUNT 0x01A7
#define LB_INITSTORAGE 0x01A8
#define LB_ITEMFROMPOINT 0x01A9
#endif

// Answers.
#ifndef LB_OKAY
#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#endif

// Notices (WM_COMMAND to the parent).
#ifndef LBN_SELCHANGE
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5
#endif

// Styles.
#ifndef LBS_NOTIFY
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_NODATA 0x2000L
#define LBS_NOSEL 0x4000L
#define LBS_STANDARD 0x00A00003L
#endif

namespace vt::win32 {

// Registers the window class; called once through RegisterStandardControls.
void RegisterListBoxClass();

// The rows of a list (a list box, or the dropped list of a combo box) over its model: the
// row height, the first row shown, hit tests, keyboard moves, the drawing of the rows and of
// a plain vertical scroll bar. Heights are client heights in pixels.
class ListRows {
public:
    explicit ListRows(const ListModel& model) : m_model(model) {}

    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height) { m_itemHeight = height > 0 ? height : 1; }
    int Top() const { return m_top; }

    // Whole rows that fit (at least 1).
    int PageRows(int height) const;
    bool Overflows(int height) const { return m_model.Count() > PageRows(height); }
    // Sets the first row shown, kept between 0 and the last full page; true when it moved.
    bool SetTop(int index, int height);
    // Scrolls the least so that the item is shown whole; true when it moved.
    bool EnsureVisible(int index, int height);
    // The item at a client y (-1 past the last item or above the first).
    int ItemAt(int y) const;
    // The item's rectangle in a list `width` pixels wide (off the client when scrolled away).
    RECT ItemRect(int index, int width) const;
    // Where a navigation key moves from `current` (-1: none); -1 when the key is not one.
    int KeyTarget(UINT vk, int current, int height) const;

    // Draws the rows into `area` (background, texts, the highlighted item, a focus frame on
    // `focusItem` when >= 0). Colours: `text` and `background` for plain rows, the system
    // highlight colours for the highlighted one.
    void Paint(HDC dc, const RECT& area, HBRUSH background, COLORREF text, int highlighted, int focusItem) const;

    // The scroll bar: its parts in `bar` (a rectangle SM_CXVSCROLL wide at the right).
    enum class BarPart { None, LineUp, LineDown, PageUp, PageDown, Thumb };
    BarPart HitBar(const RECT& bar, POINT p, int height) const;
    RECT ThumbRect(const RECT& bar, int height) const;
    // The first row for a thumb dragged so that its top is at `y` in the bar.
    int TopForThumb(const RECT& bar, int y, int height) const;
    void PaintBar(HDC dc, const RECT& bar, int height) const;

private:
    const ListModel& m_model;
    int m_itemHeight = 16;
    int m_top = 0;
};

// Helpers the list box and the combo box share.
// A raised button face with an up or down arrow (pressed: sunk and the arrow moved by a pixel).
void DrawListArrowButton(HDC dc, const RECT& box, bool up, bool pressed, bool enabled);
// The height of a list row in a font (null: the default GUI font): the font's cell height.
int FontRowHeight(HFONT font);
// WM_COMMAND (control id, code) with the control's handle to its parent; nothing without one.
void SendControlNotice(HWND hwnd, int code);

} // namespace vt::win32
