// CClientDC.cpp: GetDC/ReleaseDC around the object's life.
#include "platform/mfc/CClientDC.h"

#include "platform/mfc/CWnd.h"

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}
