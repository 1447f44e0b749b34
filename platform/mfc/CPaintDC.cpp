// CPaintDC.cpp: BeginPaint/EndPaint around one WM_PAINT.
#include "platform/mfc/CPaintDC.h"

#include "platform/mfc/CWnd.h"

// Ties BeginPaint and EndPaint to the object's lifetime, using the same window and m_ps for both.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    if (m_hDC) {
        ::EndPaint(m_hWnd, &m_ps);
        // EndPaint has already released the DC, so the base class must not see it again.
        Detach();
    }
}
