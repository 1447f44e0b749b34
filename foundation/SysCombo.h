// SysCombo.h: filling a combo box from a list of texts and selecting an entry by its item data.
// Both work with any combo box class offering ResetContent, AddString (the new entry's index,
// negative when refused), SetItemData, GetItemData, GetCount and SetCurSel, as CComboBox does.
#pragma once

#include "platform/win32/types.h"

// Resets the combo box and adds the texts in order (the list ends with a null pointer), each
// new entry with its text's index in the list as item data (an entry the combo box refused
// gets none); answers the number of texts.
template <class ComboBox> int FillComboFromList(ComboBox* combo, const char* const items[])
{
    combo->ResetContent();
    int count = 0;
    for (; items && items[count]; ++count) {
        int at = combo->AddString(items[count]);
        if (at >= 0)
            combo->SetItemData(at, static_cast<DWORD_PTR>(count));
    }
    return count;
}

// Selects the first entry whose item data equals data and answers its index; -1 (the selection
// unchanged) when none does.
template <class ComboBox> int SelectComboByItemData(ComboBox* combo, DWORD data)
{
    int count = combo->GetCount();
    for (int i = 0; i < count; ++i)
        if (static_cast<DWORD>(combo->GetItemData(i)) == data) {
            combo->SetCurSel(i);
            return i;
        }
    return -1;
}
