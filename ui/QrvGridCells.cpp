// QrvGridCells.cpp: the row, background, text and focus press of the application grid cells.
#include "ui/QrvGridCells.h"

#include "ui/CRGuiImgStore.h"
#include "widgets/CRGuiFont.h"
#include "widgets/CRGuiGRow.h"
#include "widgets/CRGuiGrid.h"
#include "widgets/CRGuiRoot.h"

// Gives grid cells their record source, background, text painting and focus on a press. Everything
// is worked out from the cell's parent and root at each call, so a cell moved to another row needs
// no update here. When no source is found, line keeps the caller's value.
CRGuiGRecMgr* QrvCellSource(const CRGui* cell, int* line)
{
    auto* row = cell ? dynamic_cast<CRGuiGRow*>(cell->m_parent) : nullptr;
    if (!row || !row->m_grid)
        return nullptr;
    if (line)
        *line = row->m_index;
    return row->m_grid->m_source;
}

COLORREF QrvCellBack(const CRGui* cell)
{
    const CRGuiCont* row = cell ? cell->m_parent : nullptr;
    return CRGuiImgStore::Get()->m_colors[row && row->m_focusWithin ? 28 : 26];
}

void QrvCellDrawText(CRGui* cell, const char* text)
{
    CRGuiRoot* root = cell->GetRoot();
    if (!root)
        return;
    RECT r;
    cell->GetRect(&r);
    const COLORREF back = QrvCellBack(cell);
    // Filled before the empty-text test, so a cell whose text was cleared loses its old text.
    root->FillRect(&r, back);
    if (!text || !*text)
        return;
    const int inset = cell->Metric(RGM_GAP);
    const int h = root->GetTextHeight(cell);
    // In a cell from 0 to 20 with text 14 high, the line runs from 3 to 17.
    RECT line = {r.left + inset, r.top + (r.bottom - r.top - h) / 2, r.right - inset, 0};
    line.bottom = line.top + h;
    if (line.right <= line.left)
        return;
    int saved[2];
    // Text taller than the cell gets a line reaching outside it; the clip holds the drawing in.
    root->PushClip(&r, saved);
    root->DrawTextTransparent(&line, cell->m_justify, cell->GetFontIndex(), cell->m_color, text, FALSE);
    root->PopClip(saved);
}

BOOL QrvCellFocusOnPress(CRGui* cell, int event, int x, int y)
{
    CRGuiRoot* root = cell->GetRoot();
    if (event != RGM_LDOWN || !root || root->GetFocusWidget() == cell)
        return FALSE;
    cell->SetFocus(x, y);
    return TRUE;
}

void QrvCellCopyLook(const CRGui* from, CRGui* to)
{
    // Without a font in the source, the target keeps its own.
    if (from->m_font)
        to->m_font = new CRGuiFont(*from->m_font);
    to->m_justify = from->m_justify;
    to->m_color = from->m_color;
}
