// CEdit.cpp: CEdit creation and the members that pack or unpack their message's values.
#include "platform/mfc/CEdit.h"

#include <vector>

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("EDIT", nullptr, style, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const
{
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}

void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    if (!noScroll)
        SendMessage(EM_SCROLLCARET);
}

int CEdit::GetLine(int line, LPTSTR buffer, int maxLength) const
{
    if (!buffer || maxLength < static_cast<int>(sizeof(WORD)))
        return 0;
    // The control reads the buffer's size from its first word.
    *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(maxLength > 0xFFFF ? 0xFFFF : maxLength);
    return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
}

int CEdit::GetLine(int line, LPTSTR buffer) const
{
    // The caller put the buffer's size in its first word.
    return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
}

CPoint CEdit::PosFromChar(UINT index) const
{
    LRESULT r = SendMessage(EM_POSFROMCHAR, index);
    return CPoint(static_cast<short>(LOWORD(static_cast<DWORD_PTR>(r))), static_cast<short>(HIWORD(static_cast<DWORD_PTR>(r))));
}
