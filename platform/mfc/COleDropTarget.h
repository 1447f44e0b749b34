// COleDropTarget.h: COleDropTarget, a window's part in drags: registered for one CWnd, it
// hears the drags that pass over that window (or over a child without a target of its own).
//
// A derived class overrides the notifications; points are client coordinates of the
// registered window and the data object is attached to the dragged data for the length of
// the call only. Every answer is masked by the effects the source allows. The base answers
// DROPEFFECT_NONE to enter, over and scroll, FALSE to OnDrop and (DROPEFFECT)-1 to OnDropEx,
// which means "not handled here": the drop then goes to OnDrop, whose TRUE drops with the
// default effect (the last effect the target answered). OnDragScroll is asked first at every
// enter and over; an answer holding DROPEFFECT_SCROLL is taken instead of OnDragEnter or
// OnDragOver. A drop replaces the leave notification; a release over a target whose last
// answer was DROPEFFECT_NONE gives OnDragLeave and no drop.
//
// Register answers FALSE for a null CWnd or one without a window; registering again moves the
// target to the new window. The destructor revokes.
#pragma once

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/COleDataObject.h"
#include "platform/mfc/CRect.h"
#include "platform/win32/dragdrop.h"

class CWnd;

class COleDropTarget : public CCmdTarget {
public:
    COleDropTarget();
    ~COleDropTarget() override;
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    BOOL Register(CWnd* wnd);
    virtual void Revoke();

    virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point);
    virtual void OnDragLeave(CWnd* wnd);
    virtual BOOL OnDrop(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropEffect, CPoint point);
    virtual DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault,
                                DROPEFFECT dropList, CPoint point);
    virtual DROPEFFECT OnDragScroll(CWnd* wnd, DWORD keyState, CPoint point);

protected:
    HWND m_hWnd = nullptr; // the registered window

private:
    // Turns the window layer's notifications into the virtual calls above.
    struct Sink : vt::win32::DropTargetSink {
        COleDropTarget* owner = nullptr;
        DROPEFFECT OnDragEnter(HWND window, const vt::win32::DragData& data, DWORD keyState, POINT pt) override;
        DROPEFFECT OnDragOver(HWND window, const vt::win32::DragData& data, DWORD keyState, POINT pt) override;
        void OnDragLeave(HWND window) override;
        DROPEFFECT OnDrop(HWND window, const vt::win32::DragData& data, DROPEFFECT defaultEffect,
                          DROPEFFECT allowed, POINT pt) override;
    };
    DROPEFFECT EnterOrOver(bool enter, HWND window, const vt::win32::DragData& data, DWORD keyState, POINT pt);
    Sink m_sink;
};
