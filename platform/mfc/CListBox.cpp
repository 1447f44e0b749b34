// CListBox.cpp: CListBox creation, an item's text read into a CString, and the point hit test.
#include "platform/mfc/CListBox.h"

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("LISTBOX", nullptr, style, rect, parent, id);
}

void CListBox::GetText(int index, CString& text) const
{
    int length = GetTextLen(index);
    if (length == LB_ERR) {
        text.Empty();
        return;
    }
    int got = GetText(index, text.GetBufferSetLength(length));
    text.ReleaseBuffer(got == LB_ERR ? 0 : got);
}

UINT CListBox::ItemFromPoint(CPoint point, BOOL& outside) const
{
    DWORD r = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y)));
    outside = HIWORD(r) ? TRUE : FALSE;
    return LOWORD(r);
}
