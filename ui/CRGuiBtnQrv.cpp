// CRGuiBtnQrv.cpp: layout and drawing of the face button.
#include "ui/CRGuiBtnQrv.h"

#include "ui/CRGuiImgStore.h"
#include "widgets/CRGuiRoot.h"

// Measures its caption in CalcSize and reuses that measurement in Draw to place the text. Layout
// therefore has to run before drawing, and again after a change of caption or font.
CRGuiBtnQrv::CRGuiBtnQrv(int nCmd, const char* caption, int sprite)
    : CRGuiBtn(nCmd, 0), m_sprite(sprite), m_caption(caption ? caption : "")
{
}

void CRGuiBtnQrv::CalcSize(int cx, int cy)
{
    CRGuiImgStore* store = CRGuiImgStore::Get();
    SIZE size{};
    if (m_root)
        m_root->GetTextExtent(&size, m_caption, this);
    m_captionCx = size.cx;
    m_captionCy = size.cy;
    // With a caption of 50, a padding of 4 and no icon the width is 58. An offer of 40 cuts it to
    // 40, while 0 or 80 leaves 58.
    int w = m_captionCx + 2 * store->m_sizes[0];
    if (m_sprite >= 0)
        w += store->SpriteWidth(m_sprite) + Metric(RGM_GAP);
    int h = m_captionCy + 2 * store->m_sizes[1];
    m_cx = cx != 0 && cx < w ? cx : w;
    m_cy = cy != 0 && cy < h ? cy : h;
}

void CRGuiBtnQrv::Draw(const RECT*)
{
    if (!m_visible || !m_root)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    COLORREF frame, text;
    // Disabled is tested before hot, so a disabled button under the pointer keeps the disabled
    // colour.
    if (!m_enabled)
        frame = text = store->m_colors[8];
    else if (m_hot)
        frame = text = store->m_colors[9];
    else {
        frame = store->m_colors[6];
        text = store->m_colors[7];
    }
    RECT r;
    GetRect(&r);
    // One pixel is left free on each side for the outline.
    RECT inner = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    store->DrawImage(m_pressed ? 46 : 47, &inner, m_root);
    m_root->DrawRoundFrame(&r, frame);
    int x = inner.left + store->m_sizes[0];
    if (m_sprite >= 0) {
        const int sw = store->SpriteWidth(m_sprite);
        RECT cell = {x, inner.top, x + sw, inner.bottom};
        store->DrawImage(m_sprite, &cell, m_root);
        x += sw + Metric(RGM_GAP);
    }
    RECT t = {x, inner.top, inner.right, inner.bottom};
    const int h = inner.bottom - inner.top;
    // A caption lower than the face is centred: 12 in 20 starts 4 down, or 5 while pressed. A
    // taller one keeps the full face height.
    if (m_captionCy < h) {
        t.top = inner.top + (h - m_captionCy) / 2 + (m_pressed ? 1 : 0);
        t.bottom = t.top + m_captionCy;
    }
    m_root->DrawTextTransparent(&t, 0, GetFontIndex(), text, m_caption, FALSE);
}
