// CRKeyword.h: keyword tables, arrays of {value, name} ended by an entry whose name is null,
// looked up by name (byte-wise, case-sensitive) or by value; the first match wins. Also the
// two helpers that fill a combo box from a table and select an item by its data.
#pragma once

#include <cstdint>
#include <string_view>

struct CRKeyword {
    int32_t value;
    const char* name;
};

// The first entry whose name equals name, or null. index (when given) receives the entry's
// position, or the number of entries in the table when there is none.
const CRKeyword* FindKeywordByName(const CRKeyword* table, const char* name, int* index = nullptr);
// The same for a name of known length (which then needs no terminating zero).
const CRKeyword* FindKeywordByText(const CRKeyword* table, std::string_view name, int* index = nullptr);
// The same, matching the value.
const CRKeyword* FindKeywordByValue(const CRKeyword* table, int32_t value, int* index = nullptr);
// Frees the hash indexes of the tables looked up so far; a later lookup makes them again. Only
// for a library about to be unloaded, whose indexes would otherwise be lost with it: no thread
// may look a name up in it any more, and streams (CRStrmIn) keep indexes they were handed.
void ReleaseKeywordIndexes();

// Empties the combo box, then adds each entry's name in table order with the entry's value as
// the item's data. Works with any combo box class offering ResetContent, AddString (the new
// item's index, negative on failure) and SetItemData.
template <class ComboBox>
void FillComboFromKeywords(ComboBox* combo, const CRKeyword* table)
{
    if (!combo)
        return;
    combo->ResetContent();
    for (const CRKeyword* k = table; k && k->name; ++k) {
        int item = combo->AddString(k->name);
        if (item >= 0)
            combo->SetItemData(item, static_cast<intptr_t>(k->value));
    }
}

// Selects the first item whose data equals value and returns the result of the selection;
// returns the number of items when none matches (the selection is unchanged).
template <class ComboBox>
int SelectComboByData(ComboBox* combo, int32_t value)
{
    if (!combo)
        return 0;
    const int n = combo->GetCount();
    for (int i = 0; i < n; ++i) {
        if (static_cast<int32_t>(combo->GetItemData(i)) == value)
            return combo->SetCurSel(i);
    }
    return n;
}
