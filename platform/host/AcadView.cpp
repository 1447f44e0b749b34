// AcadView.cpp: a document's view window, painted with the GDI layer; a drop target for text.
#include "platform/host/AcadView.h"

#include <cmath>
#include <string>

#include "platform/host/AcadFrame.h"
#include "platform/host/HostImpl.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/globalmem.h"

namespace vt::host {

namespace {

// The text of a drag's CF_TEXT block, up to its first NUL; false when it has none.
bool DraggedText(const vt::win32::DragData& data, std::string& text)
{
    // The caller of GetGlobalData frees the block, so the text is copied into the string before
    // GlobalFree, and a block that cannot be locked is still freed.
    HGLOBAL block = data.GetGlobalData(CF_TEXT);
    if (!block) return false;
    const char* p = static_cast<const char*>(GlobalLock(block));
    const size_t size = GlobalSize(block);
    if (p) {
        // The scan stops at the block's size as well as at a NUL, so a block without a terminator
        // is not read past its end.
        size_t n = 0;
        while (n < size && p[n]) ++n;
        text.assign(p, n);
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return p != nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(AcadView, CWnd)
    ON_WM_PAINT()
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

int AcadView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1) return -1;
    // The registration holds this view as its sink, so it is made only once the window exists and
    // must end before the view does; OnDestroy ends it.
    vt::win32::RegisterDropTarget(m_hWnd, this);
    return 0;
}

void AcadView::OnDestroy()
{
    // Revoked first, while the window handle is still valid.
    vt::win32::RevokeDropTarget(m_hWnd);
    CWnd::OnDestroy();
}

DROPEFFECT AcadView::OnDragEnter(HWND, const vt::win32::DragData& data, DWORD, POINT)
{
    // Only the data format is judged here; whether the document can take the text is decided in
    // OnDrop.
    return data.IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

DROPEFFECT AcadView::OnDragOver(HWND window, const vt::win32::DragData& data, DWORD keyState, POINT pt)
{
    return OnDragEnter(window, data, keyState, pt);
}

void AcadView::OnDragLeave(HWND) {}

DROPEFFECT AcadView::OnDrop(HWND, const vt::win32::DragData& data, DROPEFFECT, DROPEFFECT allowed, POINT pt)
{
    Host::Impl* h = CurrentImpl();
    std::string text;
    // The tests run left to right: m_doc is only a pointer the view does not own, so it must be
    // found among the open documents before use, and the text is fetched last, when nothing else
    // can refuse the drop.
    if (!h || !h->isOpen(m_doc) || h->cur() != m_doc || !(allowed & DROPEFFECT_COPY) || !DraggedText(data, text))
        return DROPEFFECT_NONE;
    // Counts the drops that passed the tests, even when DropText then fails.
    ++h->viewDrops;
    // The drop point arrives in screen coordinates, while DrawingPointOf expects client ones.
    POINT client = pt;
    ::ScreenToClient(m_hWnd, &client);
    double at[3];
    DrawingPointOf(*h, m_doc, client, at);
    return DropText(*h, at, text) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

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

namespace {

// The view's client size and the scale DrawView uses (pixels per drawing unit).
bool ViewGeometry(Host::Impl& h, AcApDocument* doc, RECT& area, double& scale)
{
    CWnd* view = h.mainFrame ? h.mainFrame->ViewOf(doc) : nullptr;
    if (!view) return false;
    view->GetClientRect(&area);
    const double size = h.view(doc).size;
    // The view's size is the drawing height it shows: 600 pixels for a size of 30 give 20 pixels
    // per unit. A size of zero or less counts as 1. A window without height gives scale 0 and thus
    // false, which keeps DrawingPointOf from dividing by zero.
    scale = (area.bottom - area.top) / (size > 0 ? size : 1);
    return scale > 0;
}

} // namespace

POINT ViewPointOf(Host::Impl& h, AcApDocument* doc, const double point[3])
{
    RECT area{};
    double scale = 1;
    POINT q{0, 0};
    if (!ViewGeometry(h, doc, area, scale)) return q;
    const Host::Impl::View& v = h.view(doc);
    q.x = static_cast<LONG>(std::lround((area.left + area.right) / 2.0 + (point[0] - v.center[0]) * scale));
    // Client y grows downwards and drawing y upwards, hence the minus. With an 800 by 600 area,
    // size 30 and centre (10, 5), the point (12, 6) lands at x = 400 + 2 * 20 = 440 and y = 300 -
    // 1 * 20 = 280.
    q.y = static_cast<LONG>(std::lround((area.top + area.bottom) / 2.0 - (point[1] - v.center[1]) * scale));
    return q;
}

void DrawingPointOf(Host::Impl& h, AcApDocument* doc, POINT client, double out[3])
{
    RECT area{};
    double scale = 1;
    out[0] = out[1] = out[2] = 0;
    if (!ViewGeometry(h, doc, area, scale)) return;
    const Host::Impl::View& v = h.view(doc);
    // The inverse of ViewPointOf: with the same numbers, pixel (440, 280) gives 10 + 40 / 20 = 12
    // and 5 + 20 / 20 = 6. The z stays 0.
    out[0] = v.center[0] + (client.x - (area.left + area.right) / 2.0) / scale;
    out[1] = v.center[1] - (client.y - (area.top + area.bottom) / 2.0) / scale;
}

} // namespace vt::host
