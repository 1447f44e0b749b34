// CRGuiLRowChkBox.cpp: the check rows' layout (row height from the font, the check box
// indented by level), drawing (white row, black or grey text, the folder for headings) and
// the check box's command.
#include "ui/CRGuiLRowChkBox.h"

#include "ui/CRGuiBtnImgLRowChk.h"
#include "ui/CRGuiImgStore.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiRoot.h"

namespace {

// Image store entries of the check rows.
enum { SIZE_INDENT = 11 };
enum { CLR_TEXT = 24, CLR_TEXT_OFF = 25, CLR_ROW = 26 };
enum { SPR_CHECK = 0, SPR_CHECK_TICKED = 2, SPR_FOLDER = 40 };

} // namespace

// Only a row with a check box gets a child widget, the button at position 0 that CalcSize places;
// a heading draws its folder itself.
CRGuiLRowChkBox::CRGuiLRowChkBox(int rowIndex, int level, BOOL withCheckBox)
    : m_rowIndex(rowIndex), m_rowLevel(level), m_hasCheck(withCheckBox)
{
    m_typeName = "LRowChkBox";
    if (withCheckBox) {
        m_font = new CRGuiFont("Tahoma", 8.0);
        Add(new CRGuiBtnImgLRowChk(CMD_CHECK, 0));
    } else {
        m_font = new CRGuiFont("Tahoma", 8.0, TRUE);
    }
}

BOOL CRGuiLRowChkBox::IsCheckable()
{
    return TRUE;
}

// A ticked row gives 2 with flag TRUE and 3 with FALSE; an unticked one gives 0 and 1.
int CRGuiLRowChkBox::CheckImageGet(BOOL flag)
{
    return (CheckGet() ? 2 : 0) + (flag ? 0 : 1);
}

int CRGuiLRowChkBox::GetBtnImage(int key)
{
    return CheckImageGet(key ? TRUE : FALSE);
}

// Walks upwards from the row just above and stops at the first lower level: with levels 0, 1, 1, 2
// the last row finds the row at position 2. Children that are not check rows are skipped.
int CRGuiLRowChkBox::ParentRowFind()
{
    m_parentRow = -1;
    if (!m_parent)
        return -1;
    for (int i = m_index - 1; i >= 0; --i) {
        auto* row = dynamic_cast<CRGuiLRowChkBox*>(m_parent->GetChild(i));
        if (row && row->m_rowLevel < m_rowLevel) {
            // A row that has not been drawn yet may still have index -1, so its list position
            // stands in for it.
            m_parentRow = row->m_rowIndex >= 0 ? row->m_rowIndex : i;
            break;
        }
    }
    return m_parentRow;
}

void CRGuiLRowChkBox::CalcSize(int cx, int)
{
    // Measured once the root can measure (before its window exists it answers 0).
    if (m_rowHeight <= 0 && m_root) {
        // A text height of 13 gives a row of 13 + 3 = 16 and a text offset of 2. While the height
        // is 0 the measurement is tried again at the next layout.
        const int t = m_root->GetTextHeight(this);
        m_rowHeight = t + t / 4;
        m_textTop = m_rowHeight / 8;
    }
    m_cx = cx;
    m_cy = m_rowHeight;
    if (m_hasCheck && GetCount() > 0) {
        CRGuiImgStore* store = CRGuiImgStore::Get();
        CRGuiMem* mem = GetMem(0);
        mem->child->CalcSize(store->SpriteWidth(SPR_CHECK), store->SpriteHeight(SPR_CHECK));
        // Draw computes the text's left edge from the same indent and gap, so the two must change
        // together.
        mem->x = m_rowLevel * store->m_sizes[SIZE_INDENT] + Metric(RGM_GAP);
        mem->y = (m_cy - mem->child->m_cy) / 2;
    }
}

void CRGuiLRowChkBox::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    // Fixed at the first draw and kept afterwards, even if the row's position in the list changes
    // later.
    if (m_rowIndex < 0)
        m_rowIndex = m_index;
    CRGuiImgStore* store = CRGuiImgStore::Get();
    const COLORREF white = store->m_colors[CLR_ROW];
    const int gap = Metric(RGM_GAP);
    const int indent = m_rowLevel * store->m_sizes[SIZE_INDENT];
    RECT r;
    GetRect(&r);
    m_root->FillRect(&r, white);
    RECT text = r;
    text.top += m_textTop;
    text.right -= gap;
    COLORREF colour = store->m_colors[CLR_TEXT];
    if (m_hasCheck) {
        // One gap stands before the check box and one after it, matching the button's x in
        // CalcSize.
        text.left = r.left + indent + 2 * gap + store->SpriteWidth(SPR_CHECK_TICKED);
        if (!IsCheckable())
            colour = store->m_colors[CLR_TEXT_OFF];
    } else {
        const int x = r.left + indent + gap;
        RECT folder = {x, r.top, x + store->SpriteWidth(SPR_FOLDER), r.bottom};
        store->DrawImage(SPR_FOLDER, &folder, m_root);
        text.left = folder.right + gap;
    }
    if (text.right > text.left) {
        CString caption;
        TextGet(caption);
        m_root->DrawText(&text, 0, GetFontIndex(), colour, white, caption, FALSE);
    }
    // The base class draws last, so that the white fill does not cover the check box.
    CRGuiCont::Draw(clip);
}

BOOL CRGuiLRowChkBox::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code != RGC_COMMAND || arg != CMD_CHECK)
        return CRGuiLRow::OnCommand(code, arg, data);
    if (IsCheckable()) {
        // A subclass may refuse the tick inside CheckSet, so the state is compared before and
        // after, and only a real change repaints.
        const BOOL before = CheckGet();
        CheckSet(data);
        if (CheckGet() != before) {
            if (m_parent)
                m_parent->Invalidate();
            else
                Invalidate();
        }
    }
    // The command counts as handled even when the row cannot be ticked, so it goes no further.
    return TRUE;
}
