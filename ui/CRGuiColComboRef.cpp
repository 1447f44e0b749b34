// CRGuiColComboRef.cpp: the worksheet grid's reference choice cell.
#include "ui/CRGuiColComboRef.h"

#include "ui/CRGuiGridCellCtx.h"
#include "ui/QrvGridCells.h"

#include "datastore/CQrvPropDefn.h"

// Ties a reference choice to a grid cell, looking the row's value up by the definition's DefID
// through a cell context made for each call. Clones share the definition and project pointers, so
// both must outlive them.
CRGuiColComboRef::CRGuiColComboRef(CQrvPropDefn* defn, CQrvProject* project) : CRGuiComboRef(project), m_defn(defn)
{
    m_buttonOnlyFocused = TRUE;
}

void CRGuiColComboRef::GetBkColor(CRGui*, COLORREF* colour)
{
    *colour = QrvCellBack(this);
}

// The project goes through the constructor, the look through QrvCellCopyLook and the combo options
// by hand; an option left out here would keep its default in the clones.
CRGui* CRGuiColComboRef::Clone()
{
    auto* c = new CRGuiColComboRef(m_defn, m_project);
    QrvCellCopyLook(this, c);
    c->m_maxRows = m_maxRows;
    c->m_commitOnChoice = m_commitOnChoice;
    c->m_textAsLabel = m_textAsLabel;
    c->m_prompt = m_prompt;
    return c;
}

void CRGuiColComboRef::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
}

CQrvPropVal* CRGuiColComboRef::PropValGet()
{
    return CRGuiGridCellCtx(this).GetValue(m_defn ? m_defn->DefID.GetString() : nullptr);
}

CQrvPropVal* CRGuiColComboRef::PropValWrite()
{
    return CRGuiGridCellCtx(this).GetValueForEdit(m_defn ? m_defn->DefID.GetString() : nullptr);
}

BOOL CRGuiColComboRef::LoadSel(int flags)
{
    const BOOL readOnly =
        QrvCellReadOnlySet(this, CRGuiGridCellCtx(this).IsReadOnly(m_defn ? m_defn->DefID.GetString() : nullptr));
    // Called before the results are combined, so that a changed read-only state cannot
    // short-circuit the base class's load.
    const BOOL loaded = CRGuiComboRef::LoadSel(flags);
    return readOnly || loaded;
}
