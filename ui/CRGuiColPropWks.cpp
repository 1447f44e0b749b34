// CRGuiColPropWks.cpp: the worksheet grid's read-only text cell.
#include "ui/CRGuiColPropWks.h"

#include "ui/CRGuiGRecMgrWks.h"
#include "ui/QrvGridCells.h"

#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvPropVal.h"

// Shows a stored property value as text in a worksheet grid cell. The row is found through the
// grid's record source and the value within it through the definition's DefID, so clones that
// share a definition differ by the line they sit on. A load caches the text, and drawing uses that
// cached copy.
CRGuiColPropWks::CRGuiColPropWks(CQrvPropDefn* defn) : m_defn(defn)
{
    m_typeName = "ColPropWks";
    m_justify = 0;
    m_tabStop = TRUE;
}

void CRGuiColPropWks::GetBkColor(CRGui*, COLORREF* colour)
{
    *colour = QrvCellBack(this);
}

CRGui* CRGuiColPropWks::Clone()
{
    auto* c = new CRGuiColPropWks(m_defn);
    QrvCellCopyLook(this, c);
    c->m_text = m_text;
    return c;
}

void CRGuiColPropWks::CalcSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
}

CQrvPropVal* CRGuiColPropWks::PropValGet()
{
    int line = 0;
    auto* source = dynamic_cast<CRGuiGRecMgrWks*>(QrvCellSource(this, &line));
    return source && m_defn ? source->GetValue(line, m_defn->DefID) : nullptr;
}

BOOL CRGuiColPropWks::ValueLoad()
{
    CString text;
    if (const CQrvPropVal* value = PropValGet()) {
        // PropValGet as written here gives null without a definition, so the raw Value is used
        // when an override finds a value for a cell that has no definition.
        if (m_defn)
            m_defn->ValueGet(*value, text);
        else
            text = value->Value;
    }
    if (text == m_text)
        return FALSE;
    m_text = text;
    return TRUE;
}

void CRGuiColPropWks::Draw(const RECT*)
{
    QrvCellDrawText(this, m_text);
}

BOOL CRGuiColPropWks::OnMouse(int event, UINT flags, int x, int y)
{
    if (QrvCellFocusOnPress(this, event, x, y))
        return TRUE;
    return CRGui::OnMouse(event, flags, x, y);
}
