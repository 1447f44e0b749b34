// CPaintDC.h: the DC of one WM_PAINT: BeginPaint when made, EndPaint when destroyed.
#pragma once

#include "platform/mfc/CDC.h"
#include "platform/win32/window.h"

class CWnd;

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd = nullptr;
};
