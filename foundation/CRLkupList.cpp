// CRLkupList.cpp: lookup lists (see CRLkupList.h).
#include "foundation/CRLkupList.h"

#include <cstring>

#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"

// Keeps an ordered list of heap-allocated abbreviation and description pairs that the list owns,
// searches it and moves it through object streams. Copying and assignment go through CopyFrom,
// which makes new items, so the two lists share none. The searches run front to back through one
// FindFirst template and differ in their test, so the earliest match wins. Load uses FindAbbrv to
// keep abbreviations unique, while Add takes duplicates as they come.
CRLkupItem::CRLkupItem(const char* a, const char* d) : abbrv(a ? a : ""), desc(d ? d : (a ? a : "")) {}

void CRLkupItem::Format(CString& out) const
{
    out.Format("%s - %s", abbrv.GetString(), desc.GetString());
}

CRLkupList::CRLkupList(const CRLkupList& other)
{
    CopyFrom(other);
}

CRLkupList& CRLkupList::operator=(const CRLkupList& other)
{
    if (this != &other) {
        RemoveAll();
        CopyFrom(other);
    }
    return *this;
}

CRLkupList::~CRLkupList()
{
    RemoveAll();
}

// Appends to items without emptying it, so the target must be empty: the copy constructor starts
// that way and operator= calls RemoveAll first.
void CRLkupList::CopyFrom(const CRLkupList& other)
{
    abbrv = other.abbrv;
    name = other.name;
    for (INT_PTR i = 0; i < other.items.GetSize(); ++i)
        items.Add(new CRLkupItem(*other.items.GetAt(i)));
}

// The array holds bare pointers, so the items are deleted before it is emptied. The list's own
// abbrv and name stay.
void CRLkupList::RemoveAll()
{
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
        delete items.GetAt(i);
    items.RemoveAll();
}

void CRLkupList::Add(const char* a, const char* d)
{
    items.Add(new CRLkupItem(a, d));
}

CRLkupItem* CRLkupList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return items.GetAt(index);
}

namespace {

template <class Pred>
CRLkupItem* FindFirst(const CTypedPtrArray<CPtrArray, CRLkupItem*>& items, int* index, Pred pred)
{
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
        if (pred(*items.GetAt(i))) {
            if (index)
                *index = static_cast<int>(i);
            return items.GetAt(i);
        }
    }
    return nullptr;
}

bool StartsWith(const CString& s, const char* prefix)
{
    size_t n = std::strlen(prefix);
    // compare limits n to the length of s, so a shorter text such as "AB" differs from the prefix
    // "ABC"; an empty prefix matches any text.
    return s.str().compare(0, n, prefix) == 0 && static_cast<size_t>(s.GetLength()) >= n;
}

} // namespace

CRLkupItem* CRLkupList::FindAbbrv(const char* text, int* index) const
{
    const char* t = text ? text : "";
    CRLkupItem* item = FindFirst(items, index, [t](const CRLkupItem& it) { return it.abbrv.str() == t; });
    // FindFirst leaves index alone on a miss, so the -1 has to be set here.
    if (!item && index)
        *index = -1;
    return item;
}

CRLkupItem* CRLkupList::FindDesc(const char* text, int* index) const
{
    const char* t = text ? text : "";
    return FindFirst(items, index, [t](const CRLkupItem& it) { return it.desc.str() == t; });
}

CRLkupItem* CRLkupList::FindAbbrvPrefixOf(const char* text, int* index) const
{
    CString t(text ? text : "");
    return FindFirst(items, index, [&t](const CRLkupItem& it) {
        // The first match in list order wins, not the longest: with items "A" and "AB", the text
        // "abc" finds "A".
        return it.abbrv.GetLength() <= t.GetLength() && t.Left(it.abbrv.GetLength()).CompareNoCase(it.abbrv) == 0;
    });
}

CRLkupItem* CRLkupList::FindAbbrvStart(const char* text, int* index) const
{
    const char* t = text ? text : "";
    return FindFirst(items, index, [t](const CRLkupItem& it) { return StartsWith(it.abbrv, t); });
}

CRLkupItem* CRLkupList::FindDescStart(const char* text, int* index) const
{
    const char* t = text ? text : "";
    return FindFirst(items, index, [t](const CRLkupItem& it) { return StartsWith(it.desc, t); });
}

CStringArray* CRLkupList::MakeTextArray() const
{
    auto* texts = new CStringArray;
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
        CString s;
        items.GetAt(i)->Format(s);
        texts->Add(s);
    }
    return texts;
}

int CRLkupList::Load(CRStrmIn* in)
{
    RemoveAll();
    int result = 1;
    while (result == 1 && in->NextItem()) {
        const CString& itemName = in->GetName();
        if (std::strcmp(itemName, "Abbrv") == 0) {
            abbrv = in->GetString();
        } else if (std::strcmp(itemName, "Name") == 0) {
            name = in->GetString();
        } else if (std::strcmp(itemName, "Item") == 0) {
            CString a, d;
            if (in->IsObject()) {
                while (in->NextItem()) {
                    const CString& n = in->GetName();
                    if (std::strcmp(n, "Abbrv") == 0)
                        a = in->GetString();
                    else if (std::strcmp(n, "Desc") == 0)
                        d = in->GetString();
                    else if (in->IsObject())
                        in->SkipObject(-1);
                }
            }
            // An Item that is not an object also ends here, since a stays empty. Items read before
            // it remain in the list.
            if (a.IsEmpty()) {
                result = 0;
                in->ReportError(1, "LkupItem Abbrv property required", 1);
                break;
            }
            // Each round adds one X until no loaded item matches: three entries "A" become "A",
            // "AX" and "AXX". This runs before the description default, so an empty description
            // takes the suffixed form.
            while (FindAbbrv(a))
                a += 'X';
            if (d.IsEmpty())
                d = a;
            Add(a, d);
        } else if (in->IsObject()) {
            in->SkipObject(-1);
        }
    }
    return result;
}

int CRLkupList::Save(CRStrmOut* out) const
{
    if (!abbrv.IsEmpty())
        out->WriteString("Abbrv", abbrv);
    if (!name.IsEmpty())
        out->WriteString("Name", name);
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
        const CRLkupItem* it = items.GetAt(i);
        out->BeginObject("Item");
        out->WriteString("Abbrv", it->abbrv);
        out->WriteString("Desc", it->desc);
        out->EndObject();
    }
    // The result rests on the writer's error count after the writes, as the single calls are not
    // checked.
    return out->GetErrorCount() == 0 ? 1 : 0;
}
