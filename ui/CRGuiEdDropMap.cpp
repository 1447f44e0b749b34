// CRGuiEdDropMap.cpp: the mapping row's fixed value with suggestions.
#include "ui/CRGuiEdDropMap.h"

#include "ui/CRGuiMapHost.h"
#include "ui/QrvValueEditors.h"

#include "datastore/CQrvPropDefn.h"

#include <cstring>

CRGuiEdDropMap::CRGuiEdDropMap()
{
    m_buttonOnlyFocused = TRUE;
}

CQrvPropDefn* CRGuiEdDropMap::PropDefnGet()
{
    CRGuiMapHost* host = QrvMapHostOf(this);
    return host ? host->PropDefnGet() : nullptr;
}

CString CRGuiEdDropMap::BoundTextGet()
{
    CRGuiMapHost* host = QrvMapHostOf(this);
    return host ? host->GetFixedValue() : CString();
}

void CRGuiEdDropMap::BoundTextSet(const char* text)
{
    if (CRGuiMapHost* host = QrvMapHostOf(this))
        host->SetFixedValue(text);
}

// The list is chosen anew at each count, following the row's current definition. GetItemText reads
// the same m_list, so the count must be asked first.
int CRGuiEdDropMap::GetItemCount()
{
    const CQrvPropDefn* defn = PropDefnGet();
    m_list = defn ? defn->List : nullptr;
    return CRGuiEdDropList::GetItemCount();
}

BOOL CRGuiEdDropMap::StoreText(const char* text, CString& error)
{
    const char* t = text ? text : "";
    // Unchanged text passes without a check or a write, even if the definition would now reject
    // it.
    if (std::strcmp(t, m_text) == 0)
        return TRUE;
    if (!QrvCheckText(t, PropDefnGet(), error))
        return FALSE;
    // Kept before the write, so a LoadText that follows finds the same text and reports no change.
    m_text = t;
    BoundTextSet(t);
    return TRUE;
}

int CRGuiEdDropMap::GetMaxLength()
{
    return QrvMaxLength(PropDefnGet());
}

// TRUE means that the row's value differed and the field took it over.
BOOL CRGuiEdDropMap::LoadText(int)
{
    const CString text = BoundTextGet();
    if (text == m_text)
        return FALSE;
    m_text = text;
    return TRUE;
}

void CRGuiEdDropMap::CalcSize(int cx, int cy)
{
    // Sized by the base class first, because the narrowing starts from the width it leaves.
    CRGuiEdDrop::CalcSize(cx, cy);
    m_cx = QrvNarrowToLenMax(this, PropDefnGet(), m_cx);
}
