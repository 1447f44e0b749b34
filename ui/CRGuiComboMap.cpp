// CRGuiComboMap.cpp: the mapping row's pick-only fixed value.
#include "ui/CRGuiComboMap.h"

#include "ui/CRGuiMapHost.h"
#include "ui/QrvValueEditors.h"

#include "datastore/CQrvPropDefn.h"

// Binds a combo to the fixed value of the mapping row that hosts it. A load matches the host's
// text against the labels of the row definition's list, and the bound text is read and written
// through the host.
CRGuiComboMap::CRGuiComboMap()
{
    m_commitOnChoice = TRUE;
}

CQrvPropDefn* CRGuiComboMap::PropDefnGet()
{
    CRGuiMapHost* host = QrvMapHostOf(this);
    return host ? host->PropDefnGet() : nullptr;
}

int CRGuiComboMap::GetItemCount()
{
    const CQrvPropDefn* defn = PropDefnGet();
    // The list is looked up again at each count, so FindLabel, which counts first, searches the
    // list of the current definition.
    m_list = defn ? defn->List : nullptr;
    return CRGuiComboList::GetItemCount();
}

BOOL CRGuiComboMap::LoadSel(int)
{
    const int found = FindLabel(GetBoundText());
    const int before = m_curSel;
    // A text that matches no label leaves the selection as it was.
    if (found >= 0)
        m_curSel = found;
    m_committedSel = m_curSel;
    return m_curSel != before;
}

CString CRGuiComboMap::GetBoundText()
{
    CRGuiMapHost* host = QrvMapHostOf(this);
    return host ? host->GetFixedValue() : CString();
}

void CRGuiComboMap::SetBoundText(const char* text)
{
    if (CRGuiMapHost* host = QrvMapHostOf(this))
        host->SetFixedValue(text);
}
