// CRGuiMinLeft.cpp: the foldable left pane: strip, bar, buttons and layout.
#include "ui/CRGuiMinLeft.h"

#include "ui/CRGuiImgStore.h"

#include "foundation/CRFont.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiSpltV.h"

namespace {
// Lays out and draws a strip, a title bar and one child, and folds by way of the parent splitter.
// No folded flag is kept here: IsCollapsed reads the splitter's fixed size, and Draw, ButtonCount
// and Fold all go by that answer. CalcSize settles the bar height and text height that Draw and
// GetButtonRect then use.
enum { SPR_BUTTON = 28, SPR_BUTTON_PRESSED = 29, CLR_CAPTION = 3 };
} // namespace

CRGuiMinLeft::CRGuiMinLeft(const char* caption, int captionSprite, int colour)
    : m_captionSprite(captionSprite), m_caption(caption)
{
    CRGuiImgStore* store = CRGuiImgStore::Get();
    m_typeName = "MinLeft";
    m_barHeight = store->SpriteHeight(SPR_BUTTON) + 4;
    m_stripWidth = store->SpriteWidth(SPR_BUTTON) + 2;
    m_colour = store->m_colors[colour];
    m_font = new CRFont;
    m_font->face = "Tahoma";
    m_font->ptSize = 12;
    m_font->bold = TRUE;
}

BOOL CRGuiMinLeft::IsCollapsed() const
{
    // Without a splitter as parent the pane counts as open, and Fold does nothing.
    auto* splitter = dynamic_cast<CRGuiSpltV*>(m_parent);
    return splitter && splitter->m_fixed >= 0;
}

void CRGuiMinLeft::GetButtonRect(int button, RECT* out) const
{
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const int w = store->SpriteWidth(SPR_BUTTON), h = store->SpriteHeight(SPR_BUTTON);
    const int top = m_y + (m_barHeight - h) / 2;
    // Button 1 is centred in the strip and button 2 keeps the same margin from the right edge.
    // With a 16 wide sprite the strip is 18, so the margin is 1: button 1 starts at m_x + 1,
    // button 2 at m_x + m_cx - 17.
    const int left = button == 1 ? m_x + (m_stripWidth - w) / 2 : m_x + m_cx - (m_stripWidth - w) / 2 - w;
    ::SetRect(out, left, top, left + w, top + h);
}

void CRGuiMinLeft::CalcSize(int cx, int cy)
{
    // Text can only be measured once there is a root, so this waits for the first layout that has
    // one. The bar may grow to fit the caption but does not shrink.
    if (m_textHeight == 0 && m_root) {
        m_textHeight = m_root->GetTextHeight(this);
        if (m_barHeight < m_textHeight)
            m_barHeight = m_textHeight;
    }
    m_cx = cx;
    m_cy = cy;
    if (CRGuiMem* mem = GetMem(0)) {
        mem->x = m_stripWidth;
        mem->y = m_barHeight;
        // The child gets what strip and bar leave over, held at 0 when the pane is smaller than
        // they are.
        mem->child->CalcSize(cx - m_stripWidth > 0 ? cx - m_stripWidth : 0, cy - m_barHeight > 0 ? cy - m_barHeight : 0);
    }
}

void CRGuiMinLeft::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    RECT strip = {m_x, m_y, m_x + m_stripWidth, m_y + m_cy};
    m_root->FillRect(&strip, m_colour);
    if (m_captionSprite >= 0) {
        RECT below = {strip.left, strip.top + m_barHeight, strip.right, strip.bottom};
        RECT pic;
        store->GetSpriteRect(m_captionSprite, &below, &pic);
        // Only the horizontal placement from GetSpriteRect is kept; the picture is moved up to
        // start right under the bar.
        pic.top = below.top;
        pic.bottom = pic.top + store->SpriteHeight(m_captionSprite);
        store->DrawImage(m_captionSprite, &pic, m_root);
    }
    RECT b1;
    GetButtonRect(1, &b1);
    store->DrawImage(m_pressed == 1 ? SPR_BUTTON_PRESSED : SPR_BUTTON, &b1, m_root);
    // Folded, only the strip is visible, so bar, caption, second button and child are skipped.
    if (IsCollapsed())
        return;
    RECT b2;
    GetButtonRect(2, &b2);
    RECT bar = {strip.right, m_y, m_x + m_cx, m_y + m_barHeight};
    m_root->FillRect(&bar, m_colour);
    RECT text = {b1.right, bar.top, b2.left, bar.bottom};
    if (m_textHeight < m_barHeight)
        text.top += (m_barHeight - m_textHeight) / 2;
    text.bottom = text.top + m_textHeight;
    m_root->DrawText(&text, 1, GetFontIndex(), store->m_colors[CLR_CAPTION], m_colour, m_caption, FALSE);
    store->DrawImage(m_pressed == 2 ? SPR_BUTTON_PRESSED : SPR_BUTTON, &b2, m_root);
    if (CRGui* child = GetChild(0))
        child->Draw(clip);
}

int CRGuiMinLeft::ButtonCount() const
{
    return IsCollapsed() ? 1 : 2;
}

void CRGuiMinLeft::Fold()
{
    // A fixed size of -1 ends the fixing, which is also what IsCollapsed takes as open.
    if (auto* splitter = dynamic_cast<CRGuiSpltV*>(m_parent))
        splitter->SetFixedSize(IsCollapsed() ? -1 : m_stripWidth);
}
