// CRGuiColEdDropProp.cpp: the worksheet grid's text-with-suggestions cell.
#include "ui/CRGuiColEdDropProp.h"

#include "ui/CRGuiGridCellCtx.h"
#include "ui/QrvGridCells.h"

#include "datastore/CQrvPropDefn.h"

// Ties a text field with suggestions to a grid cell. Only the value lookup, the read-only state
// and the look are settled here; the row's value is found by the definition's DefID at each call,
// so the cell keeps no pointer to it.
CRGuiColEdDropProp::CRGuiColEdDropProp(CQrvPropDefn* defn) : m_defn(defn)
{
    m_buttonOnlyFocused = TRUE;
}

void CRGuiColEdDropProp::GetBkColor(CRGui*, COLORREF* colour)
{
    *colour = QrvCellBack(this);
}

// The clone shares the definition, which must outlive it. The options set here are the ones a
// template passes on.
CRGui* CRGuiColEdDropProp::Clone()
{
    auto* c = new CRGuiColEdDropProp(m_defn);
    QrvCellCopyLook(this, c);
    c->m_multiLine = m_multiLine;
    c->m_maxRows = m_maxRows;
    c->m_prompt = m_prompt;
    return c;
}

void CRGuiColEdDropProp::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
}

CQrvPropVal* CRGuiColEdDropProp::PropValGet()
{
    return CRGuiGridCellCtx(this).GetValue(m_defn ? m_defn->DefID.GetString() : nullptr);
}

CQrvPropVal* CRGuiColEdDropProp::PropValWrite()
{
    return CRGuiGridCellCtx(this).GetValueForEdit(m_defn ? m_defn->DefID.GetString() : nullptr);
}

BOOL CRGuiColEdDropProp::LoadText(int flags)
{
    const BOOL readOnly =
        QrvCellReadOnlySet(this, CRGuiGridCellCtx(this).IsReadOnly(m_defn ? m_defn->DefID.GetString() : nullptr));
    // The text is loaded even when the read-only state has already changed; TRUE reports a change
    // in either.
    const BOOL loaded = CRGuiEdDropProp::LoadText(flags);
    return readOnly || loaded;
}
