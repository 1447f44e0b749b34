// CScrollBar.cpp: CScrollBar creation.
#include "platform/mfc/CScrollBar.h"

// Creates the control's window from the SCROLLBAR class, without a window text.
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("SCROLLBAR", nullptr, style, rect, parent, id);
}
