// CWindowDC.cpp: GetWindowDC/ReleaseDC around the object's life.
#include "platform/mfc/CWindowDC.h"

#include "platform/mfc/CWnd.h"

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}
