// AcadView.cpp: a document's view window, painted with the GDI layer.
#include "platform/host/AcadView.h"

#include "platform/host/AcadFrame.h"
#include "platform/host/HostImpl.h"
#include "platform/mfc/CPaintDC.h"

namespace vt::host {

BEGIN_MESSAGE_MAP(AcadView, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void AcadView::OnPaint()
{
    CPaintDC paint(this);
    RECT area;
    GetClientRect(&area);
    Host::Impl* h = CurrentImpl();
    if (h && h->isOpen(m_doc)) {
        Host::Impl::View& v = h->view(m_doc);
        DrawView(paint.GetSafeHdc(), area, m_doc, v.center, v.size);
    } else {
        DrawView(paint.GetSafeHdc(), area, nullptr, nullptr, 0);
    }
}

} // namespace vt::host
