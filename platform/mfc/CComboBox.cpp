// CComboBox.cpp: CComboBox creation and an item's text read into a CString.
#include "platform/mfc/CComboBox.h"

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("COMBOBOX", nullptr, style, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& text) const
{
    int length = GetLBTextLen(index);
    if (length == CB_ERR) {
        text.Empty();
        return;
    }
    int got = GetLBText(index, text.GetBufferSetLength(length));
    text.ReleaseBuffer(got == CB_ERR ? 0 : got);
}
