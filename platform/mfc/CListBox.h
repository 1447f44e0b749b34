// CListBox.h: CListBox, the C++ object over a LISTBOX control (see
// platform/win32/ctl_listbox.h). Indexes are 0-based; LB_ERR (-1) answers a bad index or a
// search that found nothing.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"
#include "platform/win32/ctl_listbox.h"

// Turns list box calls into LB_ messages sent to the control's window, which holds the items,
// selection and scroll position; the object keeps no copy of them. Create has to make the window
// before the other calls mean anything. Results are the control's answers cast to the method's
// type, so failures arrive as LB_ERR in the return value. Texts and arrays pass as raw pointers
// that the caller supplies.
class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox() = default;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Items.
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    // Returns the new item's index. In a box with the sort style that is its sorted place, not
    // necessarily the end.
    int AddString(LPCTSTR text) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    // Puts the item exactly at `index`, even in a sorted box; -1 appends it.
    int InsertString(int index, LPCTSTR text)
    {
        return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    // Answers the items left.
    int DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    // The buffer must hold GetTextLen(index) + 1 characters, as the terminating null is written
    // too and no size is passed. The CString overload sizes its own buffer.
    int GetText(int index, LPTSTR text) const
    {
        return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    // Empties `text` for a bad index.
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index))); }
    // A stored value of -1 looks the same as LB_ERR, so check the index separately if such values
    // are used.
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data)
    {
        return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
    // A bad index gives LB_ERR cast to a pointer, which is not null; a null test does not detect
    // it.
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }

    // Searches from after `startAfter` (-1: from the top), wrapping; without case.
    int FindString(int startAfter, LPCTSTR prefix) const
    {
        return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(prefix)));
    }
    // Matches the whole text, where FindString accepts an item that merely begins with it: "Pump"
    // finds "Pump 2" there but not here.
    int FindStringExact(int startAfter, LPCTSTR text) const
    {
        return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
    }
    // Searches like FindString and also makes the found item the current selection.
    int SelectString(int startAfter, LPCTSTR prefix)
    {
        return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(prefix)));
    }

    // Selection (single-selection boxes; the multiple-selection messages answer LB_ERR).
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    // An index of -1 clears the selection, and the answer is then LB_ERR although nothing failed.
    int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetSel(int index) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(index))); }
    int SetSel(int index, BOOL select = TRUE)
    {
        // This message takes the flag first and the index second, the reverse of the method's
        // parameters.
        return static_cast<int>(SendMessage(LB_SETSEL, static_cast<WPARAM>(select), index));
    }
    int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
    // `items` needs room for maxItems ints; the control writes indexes straight into it.
    int GetSelItems(int maxItems, int* items) const
    {
        return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(maxItems), reinterpret_cast<LPARAM>(items)));
    }
    int GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }
    int SetCaretIndex(int index, BOOL scroll = TRUE)
    {
        // The message's flag has the opposite sense, so scroll TRUE is sent as 0.
        return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(index), scroll ? 0 : 1));
    }

    // Rows and scrolling.
    int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index))); }
    // Fills `rect` in the list box's client coordinates.
    int GetItemRect(int index, LPRECT rect) const
    {
        return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    int GetItemHeight(int index) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    int SetItemHeight(int index, UINT height)
    {
        return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), static_cast<LPARAM>(height)));
    }
    // The item nearest a client point; `outside` tells whether the point lies outside every item.
    UINT ItemFromPoint(CPoint point, BOOL& outside) const;
    UINT GetHorizontalExtent() const { return static_cast<UINT>(SendMessage(LB_GETHORIZONTALEXTENT)); }
    // The width in pixels that the box can scroll across; it is not worked out from the texts, so
    // set it again when longer items arrive.
    void SetHorizontalExtent(UINT extent) { SendMessage(LB_SETHORIZONTALEXTENT, extent); }
};
