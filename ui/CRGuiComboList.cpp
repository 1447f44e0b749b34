// CRGuiComboList.cpp: combo items from a value list.
#include "ui/CRGuiComboList.h"

#include "datastore/CQrvList.h"

// Serves a combo's items straight from a borrowed value list, so a subclass that points m_list at
// another list changes the count, the texts and the label search together.
CRGuiComboList::CRGuiComboList() = default;

int CRGuiComboList::GetItemCount()
{
    return m_list ? m_list->GetCount() : 0;
}

void CRGuiComboList::GetItemText(int i, CString& text)
{
    const CQrvListItem* item = m_list ? m_list->GetAt(i) : nullptr;
    text = item ? item->Label : CString();
}

int CRGuiComboList::FindLabel(const char* text)
{
    const int n = GetItemCount();
    for (int i = 0; i < n; ++i) {
        CString label;
        GetItemText(i, label);
        if (label == text)
            return i;
    }
    return -1;
}
