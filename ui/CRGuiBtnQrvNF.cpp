// CRGuiBtnQrvNF.cpp: layout and drawing of the band button.
#include "ui/CRGuiBtnQrvNF.h"

#include "ui/CRGuiImgStore.h"
#include "widgets/CRGuiRoot.h"

// Fills its whole rectangle with the band colour, then draws icon and caption over it, centring
// the text by the height CalcSize measured.
CRGuiBtnQrvNF::CRGuiBtnQrvNF(int nCmd, const char* caption, int sprite)
    : CRGuiBtn(nCmd, 0), m_sprite(sprite), m_caption(caption ? caption : "")
{
}

void CRGuiBtnQrvNF::CalcSize(int cx, int cy)
{
    SIZE size{};
    if (m_root)
        m_root->GetTextExtent(&size, m_caption, this);
    m_captionCx = size.cx;
    m_captionCy = size.cy;
    // With an icon of 16, a caption of 50 and a gap of 4 this gives 78; an offer of 60 yields 60.
    const int w = CRGuiImgStore::Get()->SpriteWidth(m_sprite) + m_captionCx + 3 * Metric(RGM_GAP);
    m_cx = w < cx ? w : cx;
    m_cy = cy;
}

void CRGuiBtnQrvNF::Draw(const RECT*)
{
    if (!m_visible || !m_root)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    RECT r;
    GetRect(&r);
    const COLORREF band = store->m_colors[29];
    m_root->FillRect(&r, band);
    RECT area = r;
    // Only the top edge moves, and the band is already filled, so no strip stays unpainted.
    if (m_pressed)
        area.top += 1;
    const int gap = Metric(RGM_GAP), sw = store->SpriteWidth(m_sprite);
    int x = area.left + gap;
    // Without an icon width the caption starts one gap from the left edge.
    if (sw > 0) {
        RECT cell = {x, area.top, x + sw, area.bottom};
        store->DrawImage(m_sprite, &cell, m_root);
        x += sw;
    }
    RECT t = {x, area.top, area.right, area.bottom};
    const int h = area.bottom - area.top;
    // A caption that does not fit keeps the full height of the area.
    if (m_captionCy < h) {
        t.top = area.top + (h - m_captionCy) / 2;
        t.bottom = t.top + m_captionCy;
    }
    m_root->DrawTextTransparent(&t, 1, GetFontIndex(), store->m_colors[m_enabled ? 30 : 31], m_caption, FALSE);
}
