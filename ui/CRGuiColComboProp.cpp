// CRGuiColComboProp.cpp: the worksheet grid's list choice cell.
#include "ui/CRGuiColComboProp.h"

#include "ui/CRGuiGridCellCtx.h"
#include "ui/QrvGridCells.h"

#include "datastore/CQrvPropDefn.h"

// Ties a list choice to a grid cell: the cell context finds the row's value by the definition's
// DefID, one call for reading and another for writing. Clones share the definition pointer, so the
// definition must outlive them all.
CRGuiColComboProp::CRGuiColComboProp(CQrvPropDefn* defn) : m_defn(defn)
{
    m_buttonOnlyFocused = TRUE;
}

void CRGuiColComboProp::GetBkColor(CRGui*, COLORREF* colour)
{
    *colour = QrvCellBack(this);
}

// Options are copied one by one; a new one must be added here or clones fall back to its default.
CRGui* CRGuiColComboProp::Clone()
{
    auto* c = new CRGuiColComboProp(m_defn);
    QrvCellCopyLook(this, c);
    c->m_maxRows = m_maxRows;
    c->m_commitOnChoice = m_commitOnChoice;
    c->m_textAsLabel = m_textAsLabel;
    c->m_prompt = m_prompt;
    return c;
}

void CRGuiColComboProp::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
}

CQrvPropVal* CRGuiColComboProp::PropValGet()
{
    return CRGuiGridCellCtx(this).GetValue(m_defn ? m_defn->DefID.GetString() : nullptr);
}

CQrvPropVal* CRGuiColComboProp::PropValWrite()
{
    return CRGuiGridCellCtx(this).GetValueForEdit(m_defn ? m_defn->DefID.GetString() : nullptr);
}

BOOL CRGuiColComboProp::LoadSel(int flags)
{
    const BOOL readOnly =
        QrvCellReadOnlySet(this, CRGuiGridCellCtx(this).IsReadOnly(m_defn ? m_defn->DefID.GetString() : nullptr));
    // Loaded in a statement of its own: inside the || below, a changed read-only state would skip
    // loading the selection.
    const BOOL loaded = CRGuiComboProp::LoadSel(flags);
    return readOnly || loaded;
}
