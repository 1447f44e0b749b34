// CRGuiBtnTxtProp.cpp: the framed text button.
#include "ui/CRGuiBtnTxtProp.h"

#include "ui/CRGuiImgStore.h"
#include "widgets/CRGuiRoot.h"

// Measures the caption once, then fits the button to the offered space and paints it as a frame
// with one line of text.
CRGuiBtnTxtProp::CRGuiBtnTxtProp(int nCmd, const char* caption, int nData)
    : CRGuiBtn(nCmd, nData), m_caption(caption ? caption : "")
{
    m_color = CRGuiImgStore::Get()->m_colors[24];
}

void CRGuiBtnTxtProp::CalcSize(int cx, int cy)
{
    // Zero means not measured yet. Without a root there is nothing to measure with, so the width
    // stays 0 until a later call.
    if (m_naturalCx == 0 && m_root) {
        SIZE size{};
        m_root->GetTextExtent(&size, m_caption, nullptr);
        m_naturalCx = size.cx + 2 * Metric(RGM_GAP) + 2 * Metric(RGM_FRAMEWIDTH);
    }
    m_cx = m_naturalCx < cx ? m_naturalCx : cx;
    m_cy = cy;
}

void CRGuiBtnTxtProp::Draw(const RECT*)
{
    if (!m_visible || !m_root)
        return;
    RECT r;
    GetRect(&r);
    COLORREF back = RGB(255, 255, 255);
    GetBkColor(this, &back);
    // The focus bit is forced on and the read-only bit off, whatever the real state is.
    m_root->DrawBtnFrame(&r, (GetDrawState() | RGS_FOCUS) & ~static_cast<UINT>(RGS_READONLY), m_pressed);
    m_root->DrawText(&r, 1, -1, m_color, back, m_caption, FALSE);
}
