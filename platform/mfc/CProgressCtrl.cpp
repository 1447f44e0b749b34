// CProgressCtrl.cpp: CProgressCtrl creation and the range read back.
#include "platform/mfc/CProgressCtrl.h"

// Creates the progress bar window through CWnd and reads its range back.
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(PROGRESS_CLASS, nullptr, style, rect, parent, id);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    PBRANGE range;
    // The control writes both limits into the local PBRANGE before SendMessage returns; the
    // message's own answer is unused.
    SendMessage(PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    lower = range.iLow;
    upper = range.iHigh;
}
