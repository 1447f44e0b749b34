// CStatic.cpp: CStatic creation.
#include "platform/mfc/CStatic.h"

// Creates the control's window from the STATIC class with the given text.
IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("STATIC", text, style, rect, parent, id);
}
