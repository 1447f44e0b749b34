// CRLkupList.h: lookup lists: a named list of abbreviation and description pairs, with
// searches and its text form in the object stream format.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class CRStrmIn;
class CRStrmOut;

class CRLkupItem {
public:
    // A null description stands for the abbreviation itself.
    CRLkupItem(const char* abbrv, const char* desc = nullptr);

    // "%s - %s" with abbreviation and description.
    void Format(CString& out) const;

    CString abbrv;
    CString desc;
};

class CRLkupList {
public:
    CRLkupList() = default;
    CRLkupList(const CRLkupList& other);
    CRLkupList& operator=(const CRLkupList& other);
    virtual ~CRLkupList();

    void RemoveAll();
    void Add(const char* abbrv, const char* desc = nullptr);
    int GetCount() const { return static_cast<int>(items.GetSize()); }
    // Null when the index is negative or not below the number of items.
    CRLkupItem* GetAt(int index) const;

    // The first item whose abbreviation equals the text (case-sensitive); null and *index -1
    // when none.
    CRLkupItem* FindAbbrv(const char* text, int* index = nullptr) const;
    // The searches below leave *index unchanged when they find nothing.
    CRLkupItem* FindDesc(const char* text, int* index = nullptr) const;
    // The first item whose abbreviation (without case) begins the text; an empty abbreviation
    // matches any text.
    CRLkupItem* FindAbbrvPrefixOf(const char* text, int* index = nullptr) const;
    // The first item whose abbreviation (description) begins with the text (case-sensitive).
    CRLkupItem* FindAbbrvStart(const char* text, int* index = nullptr) const;
    CRLkupItem* FindDescStart(const char* text, int* index = nullptr) const;

    // A new array (owned by the caller) holding "%s - %s" for each item.
    CStringArray* MakeTextArray() const;

    // The list in a combo box (any combo box class offering ResetContent, AddString,
    // SetItemData, GetItemData, GetCount, GetCurSel and SetCurSel, as CComboBox does).
    // Empties the combo box and adds "%s - %s" for each item with the item's index as data
    // (an entry the combo box refused gets none).
    template <class ComboBox> void FillCombo(ComboBox* combo) const;
    // The item index held by the selected entry; -1 when nothing is selected or its data is
    // not an index of this list.
    template <class ComboBox> int GetComboSel(ComboBox* combo) const;
    // The selected item's abbreviation and 1; an empty text and 0 when there is none.
    template <class ComboBox> int GetComboSelAbbrv(ComboBox* combo, CString& out) const;
    // Selects the first entry holding the item index: 1, or 0 when there is none.
    template <class ComboBox> int SelectComboIndex(ComboBox* combo, int index) const;
    // Selects the entry of the item with that abbreviation: 1, or 0 when there is none.
    template <class ComboBox> int SelectComboAbbrv(ComboBox* combo, const char* abbreviation) const;

    // Reads Abbrv, Name and Item{ Abbrv Desc } objects. An entry without an abbreviation stops
    // the load with 0 and the fatal error "LkupItem Abbrv property required"; a repeated
    // abbreviation gets "X" appended until it is unique; a missing description becomes the
    // abbreviation. Syntax errors stay in the reader's error set.
    int Load(CRStrmIn* in);
    // Writes Abbrv and Name (when not empty), then one Item object per entry; 1 when the
    // writer has no errors.
    int Save(CRStrmOut* out) const;

    CString abbrv;
    CString name;
    CTypedPtrArray<CPtrArray, CRLkupItem*> items; // owned

private:
    void CopyFrom(const CRLkupList& other);
};

template <class ComboBox> void CRLkupList::FillCombo(ComboBox* combo) const
{
    combo->ResetContent();
    for (int i = 0; i < GetCount(); ++i) {
        CString text;
        GetAt(i)->Format(text);
        int at = combo->AddString(text);
        if (at >= 0)
            combo->SetItemData(at, static_cast<DWORD_PTR>(i));
    }
}

template <class ComboBox> int CRLkupList::GetComboSel(ComboBox* combo) const
{
    int sel = combo->GetCurSel();
    if (sel < 0)
        return -1;
    DWORD_PTR data = combo->GetItemData(sel);
    return data < static_cast<DWORD_PTR>(GetCount()) ? static_cast<int>(data) : -1;
}

template <class ComboBox> int CRLkupList::GetComboSelAbbrv(ComboBox* combo, CString& out) const
{
    if (CRLkupItem* item = GetAt(GetComboSel(combo))) {
        out = item->abbrv;
        return 1;
    }
    out.Empty();
    return 0;
}

template <class ComboBox> int CRLkupList::SelectComboIndex(ComboBox* combo, int index) const
{
    if (index < 0)
        return 0;
    int count = combo->GetCount();
    for (int i = 0; i < count; ++i)
        if (combo->GetItemData(i) == static_cast<DWORD_PTR>(index)) {
            combo->SetCurSel(i);
            return 1;
        }
    return 0;
}

template <class ComboBox> int CRLkupList::SelectComboAbbrv(ComboBox* combo, const char* abbreviation) const
{
    int index = -1;
    if (!FindAbbrv(abbreviation, &index))
        return 0;
    return SelectComboIndex(combo, index);
}
