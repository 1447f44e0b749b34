// CQrvList.cpp: value lists and their items (see CQrvList.h).
#include "datastore/CQrvList.h"

#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"

namespace {

// Implements a titled list of image and label options that owns its items, with deep copying,
// exact searches and object text. CQrvList::Read makes one item per Item object and passes it the
// stream, so the item takes in its own keywords before the list goes on; Write runs the other way,
// in the order of the keyword tables. Items holds bare pointers, so whatever empties the array
// must delete them, which ItemsClear does for both assignment and destructor.
enum { kItemImage, kItemLabel };
const CRKeyword kItemKeys[] = {{kItemImage, "Image"}, {kItemLabel, "Label"}, {0, nullptr}};

enum { kListDesc, kListTitle, kListItem };
const CRKeyword kListKeys[] = {{kListDesc, "Desc"}, {kListTitle, "Title"}, {kListItem, "Item"}, {0, nullptr}};

} // namespace

CQrvListItem::CQrvListItem(const char* image, const char* label) : Image(image), Label(label) {}

int CQrvListItem::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        if (RecSkipObject(in))
            continue;
        switch (in.MatchName(kItemKeys)) {
        case kItemImage: Image = in.GetString(); break;
        case kItemLabel: Label = in.GetString(); break;
        default: break;
        }
    }
    return 1;
}

int CQrvListItem::Write(CRStrmOut& out) const
{
    for (const CRKeyword* k = kItemKeys; k->name; ++k) {
        // With two keywords, whatever is not the image is the label; a third keyword would need a
        // case of its own here.
        const CString& text = k->value == kItemImage ? Image : Label;
        if (!text.IsEmpty())
            out.WriteString(k->name, text);
    }
    return 1;
}

// The members start out empty, so the ItemsClear inside the assignment finds nothing to delete.
CQrvList::CQrvList(const CQrvList& other)
{
    *this = other;
}

CQrvList& CQrvList::operator=(const CQrvList& other)
{
    // Without this test, assigning a list to itself would delete the items it is about to copy.
    if (this == &other)
        return *this;
    ItemsClear();
    Desc = other.Desc;
    Title = other.Title;
    // Each item is duplicated, because both lists delete their own items later.
    for (INT_PTR i = 0; i < other.Items.GetSize(); ++i)
        Items.Add(new CQrvListItem(*other.Items.GetAt(i)));
    return *this;
}

CQrvList::~CQrvList()
{
    ItemsClear();
}

void CQrvList::ItemsClear()
{
    for (INT_PTR i = Items.GetSize() - 1; i >= 0; --i)
        delete Items.GetAt(i);
    Items.RemoveAll();
}

void CQrvList::ItemAdd(const char* image, const char* label)
{
    Items.Add(new CQrvListItem(image, label));
}

namespace {

// The member pointer chooses the field, so both public searches share one loop. A null text counts
// as empty and finds the first item whose field is empty.
CQrvListItem* FindItem(const CTypedPtrArray<CPtrArray, CQrvListItem*>& items, const char* text,
                       CString CQrvListItem::*field, int* index)
{
    const char* t = text ? text : "";
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
        CQrvListItem* item = items.GetAt(i);
        // Compare is case-sensitive: "Red" does not find "red".
        if ((item->*field).Compare(t) == 0) {
            if (index)
                *index = static_cast<int>(i);
            return item;
        }
    }
    return nullptr;
}

} // namespace

CQrvListItem* CQrvList::ItemFindByLabel(const char* text, int* index) const
{
    return FindItem(Items, text, &CQrvListItem::Label, index);
}

CQrvListItem* CQrvList::ItemFindByImage(const char* text, int* index) const
{
    return FindItem(Items, text, &CQrvListItem::Image, index);
}

CQrvListItem* CQrvList::GetAt(int index) const
{
    if (index < 0 || index >= Items.GetSize())
        return nullptr;
    return Items.GetAt(index);
}

int CQrvList::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        int key = in.MatchName(kListKeys);
        if (in.IsObject()) {
            // Only an object named Item becomes an entry. A plain value of that name falls through
            // to the default case below and is ignored.
            if (key == kListItem) {
                auto* item = new CQrvListItem;
                item->Read(in);
                Items.Add(item);
            } else {
                // The unknown object is skipped whole; otherwise a Desc or Title inside it would
                // overwrite the list's own.
                in.SkipObject(-1);
            }
            continue;
        }
        switch (key) {
        case kListDesc: Desc = in.GetString(); break;
        case kListTitle: Title = in.GetString(); break;
        default: break;
        }
    }
    return 1;
}

int CQrvList::Write(CRStrmOut& out) const
{
    for (const CRKeyword* k = kListKeys; k->name; ++k) {
        switch (k->value) {
        case kListDesc:
            if (!Desc.IsEmpty())
                out.WriteString(k->name, Desc);
            break;
        case kListTitle:
            if (!Title.IsEmpty())
                out.WriteString(k->name, Title);
            break;
        case kListItem:
            // An item with both texts empty still gets its object, so the number and order of
            // items survive writing and reading back.
            for (INT_PTR i = 0; i < Items.GetSize(); ++i) {
                out.BeginObject(k->name);
                Items.GetAt(i)->Write(out);
                out.EndObject();
            }
            break;
        }
    }
    return 1;
}
