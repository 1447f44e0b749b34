// COleDropTarget.cpp: registration with the window layer's drag loop and the default answers.
#include "platform/mfc/COleDropTarget.h"

#include "platform/mfc/CWnd.h"

namespace {

// Passes the window layer's drag notifications on to the handlers of a drop target. Register hands
// m_sink to the window layer, whose calls arrive at the Sink methods; these turn the window
// handle, screen point and raw data into a CWnd, a client point and a COleDataObject, then call
// the owner. The default handlers accept nothing.
CPoint ToClient(HWND window, POINT screen)
{
    ::ScreenToClient(window, &screen);
    return CPoint(screen);
}

} // namespace

COleDropTarget::COleDropTarget()
{
    m_sink.owner = this;
}

COleDropTarget::~COleDropTarget()
{
    // Not virtual here: a derived part is gone already.
    COleDropTarget::Revoke();
}

BOOL COleDropTarget::Register(CWnd* wnd)
{
    HWND hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
    if (!hwnd || !::IsWindow(hwnd))
        return FALSE;
    // One target serves one window at a time, so moving to another gives up the old one first; if
    // the new registration then fails, the target has no window.
    if (m_hWnd && m_hWnd != hwnd)
        COleDropTarget::Revoke();
    if (!vt::win32::RegisterDropTarget(hwnd, &m_sink))
        return FALSE;
    m_hWnd = hwnd;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    // Only forget the window's registration when it is still this target's.
    if (m_hWnd && vt::win32::FindDropTarget(m_hWnd) == &m_sink)
        vt::win32::RevokeDropTarget(m_hWnd);
    // Cleared even when another target has taken the window over, so a second Revoke does nothing.
    m_hWnd = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

void COleDropTarget::OnDragLeave(CWnd*) {}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    // The value -1 means "not handled" and makes Sink::OnDrop go on to OnDrop; DROPEFFECT_NONE
    // would instead end the drop there.
    return static_cast<DROPEFFECT>(-1);
}

DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::EnterOrOver(bool enter, HWND window, const vt::win32::DragData& data, DWORD keyState,
                                       POINT pt)
{
    CWnd* wnd = CWnd::FromHandle(window);
    CPoint point = ToClient(window, pt);
    DROPEFFECT scroll = OnDragScroll(wnd, keyState, point);
    // While scrolling, the enter or over handler is not called, and the scroll answer goes back as
    // it is.
    if (scroll & DROPEFFECT_SCROLL)
        return scroll;
    COleDataObject object;
    // FALSE leaves the data with the drag. The object lives only for this call, so a handler must
    // not keep its pointer.
    object.Attach(&data, FALSE);
    return enter ? OnDragEnter(wnd, &object, keyState, point) : OnDragOver(wnd, &object, keyState, point);
}

DROPEFFECT COleDropTarget::Sink::OnDragEnter(HWND window, const vt::win32::DragData& data, DWORD keyState, POINT pt)
{
    return owner->EnterOrOver(true, window, data, keyState, pt);
}

DROPEFFECT COleDropTarget::Sink::OnDragOver(HWND window, const vt::win32::DragData& data, DWORD keyState, POINT pt)
{
    return owner->EnterOrOver(false, window, data, keyState, pt);
}

void COleDropTarget::Sink::OnDragLeave(HWND window)
{
    owner->OnDragLeave(CWnd::FromHandle(window));
}

DROPEFFECT COleDropTarget::Sink::OnDrop(HWND window, const vt::win32::DragData& data, DROPEFFECT defaultEffect,
                                        DROPEFFECT allowed, POINT pt)
{
    CWnd* wnd = CWnd::FromHandle(window);
    CPoint point = ToClient(window, pt);
    COleDataObject object;
    object.Attach(&data, FALSE);
    DROPEFFECT effect = owner->OnDropEx(wnd, &object, defaultEffect, allowed, point);
    if (effect != static_cast<DROPEFFECT>(-1))
        return effect;
    // OnDrop only says yes or no, so a yes is reported as the default effect.
    return owner->OnDrop(wnd, &object, defaultEffect, point) ? defaultEffect : DROPEFFECT_NONE;
}
