// CRGuiCatAttr.cpp: a product card's property line: its label, its value blocks, its height.
#include "ui/CRGuiCatAttr.h"

#include "ui/QrvCatalogLook.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiRoot.h"

#include "portal/CQrvMemMfg.h"
#include "portal/CQrvMemNode.h"

using namespace QrvCatalogLook;

// Lays out and paints one line of a product card. CalcSize splits the offered width into a label
// column and a value column and derives the height from the wrapped text. Draw reuses the label
// width stored there, so it must follow a CalcSize. Both take the value texts from Blocks, so the
// measured and the painted blocks are the same.
CRGuiCatAttr::CRGuiCatAttr(CQrvMemPropVal* value) : m_value(value)
{
    m_typeName = "CatAttr";
    m_font = new CRGuiFont("Tahoma", 8.0, FALSE);
}

CString CRGuiCatAttr::GetLabel() const
{
    CString label = m_value ? m_value->name : CString();
    label += ":";
    return label;
}

void CRGuiCatAttr::Blocks(CStringArray& out) const
{
    out.RemoveAll();
    if (!m_value)
        return;
    // A list without children is treated like no list: the display value below becomes the single
    // block.
    if (m_value->list && m_value->list->GetChildCount() > 0) {
        for (int i = 0; i < m_value->list->GetChildCount(); ++i)
            if (auto* item = dynamic_cast<CQrvMemListItem*>(m_value->list->GetChild(i)))
                out.Add(item->l);
        return;
    }
    out.Add(m_value->dispValue);
}

void CRGuiCatAttr::CalcSize(int cx, int)
{
    m_cx = cx;
    // Adding 0.5 rounds to the nearest pixel: a share of 0.25 of a width of 303 is 75.75 and gives
    // 76.
    m_labelWidth = static_cast<int>(cx * PropOf(PROP_LABEL_COLUMN) + 0.5);
    const int R = SizeOf(SIZE_TEXT_ROW);
    if (!m_root) {
        m_cy = R;
        return;
    }
    const int gap = Metric(RGM_GAP);
    const int labelW = m_labelWidth - gap > 0 ? m_labelWidth - gap : 0;
    const int valueW = cx - m_labelWidth - gap > 0 ? cx - m_labelWidth - gap : 0;
    const int labelH = m_root->CalcTextHeight(GetLabel(), labelW, this);
    CStringArray blocks;
    Blocks(blocks);
    int valuesH = 0;
    // An empty block is measured as one space, as Draw does too, so both reach the same height.
    for (INT_PTR i = 0; i < blocks.GetSize(); ++i)
        valuesH += m_root->CalcTextHeight(blocks[i].IsEmpty() ? " " : blocks[i].GetString(), valueW, this);
    int h;
    // With a list, the label's height beyond its first line is added to the values: a label of 26
    // with a line height of 13 and values of 39 give 26 - 13 + 39 = 52. Otherwise the taller side
    // decides.
    if (m_value && m_value->list && m_value->list->GetChildCount() > 0)
        h = labelH - m_root->GetTextHeight(this) + valuesH;
    else
        h = labelH > valuesH ? labelH : valuesH;
    m_cy = h > R ? h : R;
}

void CRGuiCatAttr::Draw(const RECT*)
{
    if (!m_root)
        return;
    RECT r;
    GetRect(&r);
    const COLORREF back = ColourOf(m_index % 2 ? COLOR_ROW_ODD : COLOR_ROW_EVEN), text = ColourOf(COLOR_ROW_TEXT);
    m_root->FillRect(&r, back);
    const int gap = Metric(RGM_GAP);
    RECT label = {r.left, r.top, r.left + m_labelWidth - gap, r.bottom};
    m_root->DrawText(&label, 2, GetFontIndex(), text, back, GetLabel(), TRUE);
    CStringArray blocks;
    Blocks(blocks);
    const int left = r.left + m_labelWidth + gap;
    int y = r.top;
    // A block that would start at or below the bottom edge is not drawn.
    for (INT_PTR i = 0; i < blocks.GetSize() && y < r.bottom; ++i) {
        const char* s = blocks[i].GetString();
        const int h = m_root->CalcTextHeight(*s ? s : " ", r.right - left, this);
        RECT block = {left, y, r.right, y + h};
        m_root->DrawText(&block, 0, GetFontIndex(), text, back, s, TRUE);
        y += h;
    }
}
