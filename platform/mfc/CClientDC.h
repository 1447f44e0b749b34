// CClientDC.h: a DC of a window's client area (GetDC), given back when destroyed.
#pragma once

#include "platform/mfc/CDC.h"
#include "platform/win32/window.h"

class CWnd;

class CClientDC : public CDC {
public:
    // A null window gives a DC of the screen.
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;
};
