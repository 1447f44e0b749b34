// CQRVDialog.h: the main panel's part that the tray frame and the automation object use now:
// its top-most state. The panel itself (its buttons and the data-manager commands) comes with
// the data-manager client.
#pragma once

#include "platform/mfc/CDialog.h"

class CQRVDialog : public CDialog {
public:
    void SetTopMost(BOOL on)
    {
        if (m_hWnd)
            ::SetWindowPos(m_hWnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        m_bTopMost = on;
    }
    BOOL m_bTopMost = FALSE;
};
