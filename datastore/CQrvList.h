// CQrvList.h: value lists of property definitions: the list CQrvList (title, description,
// ordered items) and its item CQrvListItem (image name and label), with their object text.
#pragma once

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

class CQrvListItem {
public:
    CQrvListItem() = default;
    CQrvListItem(const char* image, const char* label);
    CQrvListItem(const CQrvListItem&) = default;
    CQrvListItem& operator=(const CQrvListItem&) = default;

    // Reads the items of the item's object (Image, Label; other names passed over).
    int Read(CRStrmIn& in);
    // Writes Image and Label, each when non-empty.
    int Write(CRStrmOut& out) const;

    CString Image; // name of the option's picture
    CString Label; // the option as shown and stored
};

class CQrvList {
public:
    CQrvList() = default;
    CQrvList(const CQrvList& other);
    CQrvList& operator=(const CQrvList& other);
    ~CQrvList();

    // Deletes every item, last first.
    void ItemsClear();
    void ItemAdd(const char* image, const char* label);
    // The first item whose Label (or Image) equals text exactly, and its index; null (the
    // index untouched) when none.
    CQrvListItem* ItemFindByLabel(const char* text, int* index = nullptr) const;
    CQrvListItem* ItemFindByImage(const char* text, int* index = nullptr) const;
    int GetCount() const { return static_cast<int>(Items.GetSize()); }
    // The item at index, or null out of range.
    CQrvListItem* GetAt(int index) const;

    // Reads Desc, Title and each Item object (appended after the items present).
    int Read(CRStrmIn& in);
    // Desc and Title when non-empty, then one Item object per item.
    int Write(CRStrmOut& out) const;

    CString Desc;
    CString Title;
    CTypedPtrArray<CPtrArray, CQrvListItem*> Items;
};
