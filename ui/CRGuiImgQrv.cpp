// CRGuiImgQrv.cpp: the catalogue picture: its download by ticket, its size, where the picture
// is drawn, and the hover button that shows the link.
#include "ui/CRGuiImgQrv.h"

#include "ui/CQrvDlgHtmlHelp.h"
#include "ui/QrvCatalogLook.h"
#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"

#include "coordination/CQrvResourceGuard.h"
#include "portal/CQrvWebQue.h"
#include "platform/imagekit/CxImage.h"

#include <cmath>

// Shows a picture that is fetched in the background. The constructor queues the request and keeps
// its ticket, OnImageLoaded takes the picture and asks for a new layout, and CalcSize and Draw
// then work from its real size. With a link set, moving the mouse over it turns on a hover frame
// and a button handler, and a click opens the link in a dialog.
CRGuiImgQrv::CRGuiImgQrv(const char* imageName, const char* sysCode)
    : m_sysCode(sysCode ? sysCode : ""), m_name(imageName ? imageName : "")
{
    m_typeName = "ImgQrv";
    if (!m_name.IsEmpty())
        m_ticket = WebQueGet()->Add(new CQrvWebItemImg(this, m_name, m_sysCode));
}

CRGuiImgQrv::~CRGuiImgQrv()
{
    // The request holds a pointer to this view, so a pending one must be cancelled before the view
    // goes. The queue may be absent by then.
    if (m_ticket)
        if (CQrvWebQue* que = WebQuePeek())
            que->Cancel(m_ticket);
    m_ticket = 0;
}

void CRGuiImgQrv::OnImageLoaded(CxImage* image)
{
    // The queue calls only for a request that was not cancelled, that is while the view lives.
    m_ticket = 0;
    if (!image)
        return;
    // The view owns the picture from here on and frees it with itself.
    m_image.reset(image);
    // The layout so far used the size without a picture, so it has to be worked out again.
    if (m_root && m_root->m_hWnd)
        m_root->PostCommand(RGC_RELAYOUT, 0);
}

int CRGuiImgQrv::ImageWidth() const
{
    return m_image ? static_cast<int>(m_image->GetWidth()) : 0;
}

int CRGuiImgQrv::ImageHeight() const
{
    return m_image ? static_cast<int>(m_image->GetHeight()) : 0;
}

RECT CRGuiImgQrv::ImageRect(const RECT& target, int iw, int ih)
{
    const int tw = target.right - target.left;
    RECT r = target;
    if (iw <= 0 || ih <= 0)
        return r;
    // Too narrow a target scales the picture by width alone: 200 by 150 in a width of 100 becomes
    // 100 by 75. The target's height is not consulted.
    if (tw < iw) {
        const int h = static_cast<int>(std::lround(static_cast<double>(tw) * ih / iw));
        r.bottom = r.top + h;
    } else if (tw > iw) {
        // A wider target keeps the picture's own size and centres it: 200 in a width of 300 starts
        // 50 pixels in. Equal widths return the target as it is.
        r.left = target.left + (tw - iw) / 2;
        r.right = r.left + iw;
        r.bottom = r.top + ih;
    }
    return r;
}

void CRGuiImgQrv::CalcSize(int cx, int cy)
{
    if (!m_image) {
        // Zero means no size was offered; 20 pixels then hold the place until the picture arrives.
        m_cx = cx ? cx : 20;
        m_cy = cy ? cy : 20;
        return;
    }
    // Two pixels on each side, which Draw takes off again to leave room for the hover frame.
    const int frame = m_link.IsEmpty() ? 0 : 4;
    m_cx = cx ? cx : ImageWidth() + frame;
    m_cy = cy ? cy : ImageHeight() + frame;
}

void CRGuiImgQrv::Draw(const RECT*)
{
    if (!m_root || !m_image)
        return;
    RECT target;
    GetRect(&target);
    if (!m_link.IsEmpty())
        ::InflateRect(&target, -2, -2);
    const RECT r = ImageRect(target, ImageWidth(), ImageHeight());
    m_root->DrawImage(m_image.get(), &r);
    if (m_hover) {
        const COLORREF c = QrvCatalogLook::ColourOf(QrvCatalogLook::COLOR_HOVER_FRAME);
        RECT f = r;
        // Drawn outwards one pixel at a time, so the frame surrounds the picture without covering
        // it.
        for (int i = 0; i < 2; ++i) {
            ::InflateRect(&f, 1, 1);
            m_root->DrawFrame(&f, c);
        }
    }
}

BOOL CRGuiImgQrv::OnMouse(int event, UINT flags, int x, int y)
{
    if (!m_link.IsEmpty() && event == RGM_MOVE && m_root) {
        RECT r;
        GetRect(&r);
        m_root->SetMouseHandler(new CRGuiMsHndlrBtn(this, &r));
        // Stays set until OnCommand receives the button's release or cancel.
        m_hover = TRUE;
        Invalidate();
    }
    return CRGui::OnMouse(event, flags, x, y);
}

BOOL CRGuiImgQrv::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    switch (code) {
    case RGC_BTNDOWN:
        return TRUE;
    case RGC_BTNUP: {
        // Cleared before the dialog opens, because DoModal does not return until it closes and the
        // frame would stay on meanwhile.
        m_hover = FALSE;
        Invalidate();
        // Declared before the dialog, so it is in force while the dialog is created and is
        // released only after the dialog is destroyed.
        CQrvResourceGuard guard(GetResourceModule());
        CQrvDlgHtmlHelp dlg(m_root);
        dlg.m_address = m_link;
        dlg.DoModal();
        return TRUE;
    }
    case RGC_BTNCANCEL:
        m_hover = FALSE;
        Invalidate();
        return TRUE;
    default:
        return CRGui::OnCommand(code, arg, data);
    }
}
