// CWindowDC.h: a DC of a whole window, frame included (GetWindowDC), given back when destroyed.
#pragma once

#include "platform/mfc/CDC.h"
#include "platform/win32/window.h"

class CWnd;

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd = nullptr;
};
