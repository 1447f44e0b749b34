// CRGuiEdDropList.cpp: suggestions from a value list.
#include "ui/CRGuiEdDropList.h"

#include "datastore/CQrvList.h"

CRGuiEdDropList::CRGuiEdDropList() = default;

int CRGuiEdDropList::GetItemCount()
{
    return m_list ? m_list->GetCount() : 0;
}

// Without a list, or without an item at that index, the text is emptied, so no earlier text stays
// behind.
void CRGuiEdDropList::GetItemText(int i, CString& text)
{
    const CQrvListItem* item = m_list ? m_list->GetAt(i) : nullptr;
    text = item ? item->Label : CString();
}
