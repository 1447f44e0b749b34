// AcadView.h: the view of one document: a child window of the host's frame that draws the
// document's current space as that document's zoom shows it. Every open document has its own
// view; the current document's is shown and the others are hidden.
//
// A view is a drop target for text (CF_TEXT): a copy dropped on the current document's view
// becomes an MText at the drawing point under the pointer, as VTDROP makes it.
#pragma once

#include "platform/mfc/CWnd.h"
#include "platform/win32/dragdrop.h"

class AcApDocument;

namespace vt::host {

class AcadView : public CWnd, public vt::win32::DropTargetSink {
public:
    explicit AcadView(AcApDocument* doc) : m_doc(doc) {}
    AcApDocument* document() const { return m_doc; }

    DROPEFFECT OnDragEnter(HWND window, const vt::win32::DragData& data, DWORD keyState, POINT pt) override;
    DROPEFFECT OnDragOver(HWND window, const vt::win32::DragData& data, DWORD keyState, POINT pt) override;
    void OnDragLeave(HWND window) override;
    DROPEFFECT OnDrop(HWND window, const vt::win32::DragData& data, DROPEFFECT defaultEffect, DROPEFFECT allowed,
                      POINT pt) override;

protected:
    afx_msg void OnPaint();
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    AcApDocument* m_doc;
};

} // namespace vt::host
