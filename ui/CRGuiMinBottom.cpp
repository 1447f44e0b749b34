// CRGuiMinBottom.cpp: the foldable lower pane: its bar, buttons and layout.
#include "ui/CRGuiMinBottom.h"

#include "ui/CRGuiImgStore.h"

#include "foundation/CRFont.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiSpltH.h"

namespace {
// Shows a title bar with a button at each end above one child, and folds the pane by changing the
// size its parent splitter gives it. The folded state is not stored here: IsCollapsed reads it
// from the splitter and Fold flips it there. CalcSize settles the bar height once the caption can
// be measured, and the button positions, the child's place and the folded size all follow from
// that height.
enum { SPR_BUTTON = 30, SPR_BUTTON_PRESSED = 31 };
} // namespace

CRGuiMinBottom::CRGuiMinBottom(const char* caption, int barColour, int frameColour, int textColour)
    : m_caption(caption)
{
    CRGuiImgStore* store = CRGuiImgStore::Get();
    m_typeName = "MinBottom";
    // Leaves 2 pixels above and below the button; CalcSize raises it for a taller caption, so a
    // button of 14 gives 18, and a text of 20 then makes it 22.
    m_barHeight = store->SpriteHeight(SPR_BUTTON) + 4;
    m_barColour = store->m_colors[barColour];
    m_frameColour = store->m_colors[frameColour];
    m_textColour = store->m_colors[textColour];
    m_font = new CRFont;
    m_font->face = "Tahoma";
    m_font->ptSize = 10;
    m_font->bold = TRUE;
}

BOOL CRGuiMinBottom::IsCollapsed() const
{
    auto* splitter = dynamic_cast<CRGuiSpltH*>(m_parent);
    // A negative m_fixed means the proportional split. Under any other kind of parent the pane
    // counts as open.
    return splitter && splitter->m_fixed >= 0;
}

void CRGuiMinBottom::GetButtonRect(int button, RECT* out) const
{
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const int w = store->SpriteWidth(SPR_BUTTON), h = store->SpriteHeight(SPR_BUTTON);
    const int top = m_y + (m_barHeight - h) / 2;
    const int left = button == 1 ? m_x + 2 : m_x + m_cx - 2 - w;
    ::SetRect(out, left, top, left + w, top + h);
}

void CRGuiMinBottom::CalcSize(int cx, int cy)
{
    // Zero means not measured yet; measuring needs the root, which the constructor does not use.
    if (m_textHeight == 0 && m_root) {
        m_textHeight = m_root->GetTextHeight(this);
        if (m_barHeight < m_textHeight + 2)
            m_barHeight = m_textHeight + 2;
    }
    m_cx = cx;
    m_cy = cy;
    if (CRGuiMem* mem = GetMem(0)) {
        mem->x = 0;
        mem->y = m_barHeight;
        // A pane folded to the bar's height leaves the child a height of 0, never a negative one.
        mem->child->CalcSize(cx, cy - m_barHeight > 0 ? cy - m_barHeight : 0);
    }
}

void CRGuiMinBottom::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    RECT bar = {m_x, m_y, m_x + m_cx, m_y + m_barHeight};
    m_root->FillRect(&bar, m_barColour);
    m_root->DrawFrame(&bar, m_frameColour);
    RECT b1, b2;
    GetButtonRect(1, &b1);
    GetButtonRect(2, &b2);
    store->DrawImage(m_pressed == 1 ? SPR_BUTTON_PRESSED : SPR_BUTTON, &b1, m_root);
    store->DrawImage(m_pressed == 2 ? SPR_BUTTON_PRESSED : SPR_BUTTON, &b2, m_root);
    RECT text = {b1.right, bar.top, b2.left, bar.bottom};
    if (m_textHeight < m_barHeight)
        text.top += (m_barHeight - m_textHeight) / 2;
    // The box is exactly one text height and centred: a bar of 22 with a text of 14 starts it 4
    // pixels down.
    text.bottom = text.top + m_textHeight;
    m_root->DrawText(&text, 1, GetFontIndex(), m_textColour, m_barColour, m_caption, FALSE);
    if (IsCollapsed())
        return;
    if (CRGui* child = GetChild(0)) {
        child->Draw(clip);
    } else if (GetCount() == 0) {
        RECT rest = {m_x, m_y + m_barHeight, m_x + m_cx, m_y + m_cy};
        m_root->FillRect(&rest, RGB(255, 255, 255));
    }
}

void CRGuiMinBottom::Fold()
{
    // -1 returns the splitter to its proportional split; the bar height leaves just the title bar
    // showing.
    if (auto* splitter = dynamic_cast<CRGuiSpltH*>(m_parent))
        splitter->SetFixedSize(IsCollapsed() ? -1 : m_barHeight);
}
