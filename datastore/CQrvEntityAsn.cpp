// CQrvEntityAsn.cpp: entity assignments (see CQrvEntityAsn.h).
#include "datastore/CQrvEntityAsn.h"

#include <cstdlib>

#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"

namespace {

// Reads and writes the link between a drawing entity and a worksheet page as keyword text, and
// manages arrays that own such links. Read and Write share kKeys, and the enum values also index
// the text table in Write, so enum, keywords and table must stay in step. The array functions
// delete the records they drop and copy by making new ones, so that two arrays do not own the same
// record.
enum { kPage, kDwgDBID, kEntInstID, kEntMapID, kPageDBID, kSheetID };
const CRKeyword kKeys[] = {{kPage, "Page"},         {kDwgDBID, "DwgDBID"},   {kEntInstID, "EntInstID"},
                           {kEntMapID, "EntMapID"}, {kPageDBID, "PageDBID"}, {kSheetID, "SheetID"},
                           {0, nullptr}};

} // namespace

BOOL CQrvEntityAsn::IsSame(const CQrvEntityAsn& other) const
{
    return PageDBID.Compare(other.PageDBID) == 0 && DwgDBID.Compare(other.DwgDBID) == 0 &&
           EntInstID.Compare(other.EntInstID) == 0;
}

void CQrvEntityAsn::PageSet(const char* pageId)
{
    PageDBID = pageId;
    // The last dash counts: "A-12-3" gives Page 3. Without a dash Page keeps its earlier value,
    // and with no digits after the dash it becomes 0.
    int dash = PageDBID.ReverseFind('-');
    if (dash >= 0)
        Page = static_cast<int>(std::strtol(PageDBID.GetString() + dash + 1, nullptr, 10));
}

int CQrvEntityAsn::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        if (RecSkipObject(in))
            continue;
        switch (in.MatchName(kKeys)) {
        case kPage: Page = in.GetInt(); break;
        case kDwgDBID: DwgDBID = in.GetString(); break;
        case kEntInstID: EntInstID = in.GetString(); break;
        case kEntMapID: EntMapID = in.GetString(); break;
        case kPageDBID: PageDBID = in.GetString(); break;
        case kSheetID: SheetID = in.GetString(); break;
        default: break;
        }
    }
    return 0;
}

void CQrvEntityAsn::Write(CRStrmOut& out) const
{
    // Slot 0 is null because Page is a number and takes the other branch; kEntInstID, value 2,
    // picks &EntInstID.
    const CString* texts[] = {nullptr, &DwgDBID, &EntInstID, &EntMapID, &PageDBID, &SheetID};
    for (const CRKeyword* k = kKeys; k->name; ++k) {
        if (k->value == kPage)
            out.WriteInt(k->name, Page);
        else
            out.WriteString(k->name, *texts[k->value]);
    }
}

void EntityAsnArrayFree(CQrvEntityAsnArray& array)
{
    for (INT_PTR i = array.GetSize() - 1; i >= 0; --i)
        delete array.GetAt(i);
    array.RemoveAll();
}

void EntityAsnArrayCopy(CQrvEntityAsnArray& target, const CQrvEntityAsnArray& source)
{
    // Copying an array onto itself would free the source before it is read.
    if (&target == &source)
        return;
    EntityAsnArrayFree(target);
    for (INT_PTR i = 0; i < source.GetSize(); ++i)
        target.Add(new CQrvEntityAsn(*source.GetAt(i)));
}

void EntityAsnArraySubtract(const CQrvEntityAsnArray& a, CQrvEntityAsnArray& b)
{
    if (&a == &b) {
        // Every assignment of b is in a: all go (walking a while b shrinks would read freed
        // records).
        EntityAsnArrayFree(b);
        return;
    }
    if (a.IsEmpty() || b.IsEmpty())
        return;
    // Only the first records are compared, which takes each array to hold the assignments of a
    // single drawing. When they differ, b stays whole, even if later records would match.
    if (a.GetAt(0)->DwgDBID.Compare(b.GetAt(0)->DwgDBID) != 0)
        return;
    for (INT_PTR i = 0; i < a.GetSize() && !b.IsEmpty(); ++i) {
        const CQrvEntityAsn* x = a.GetAt(i);
        for (INT_PTR j = 0; j < b.GetSize(); ++j) {
            if (b.GetAt(j)->IsSame(*x)) {
                // RemoveAt drops only the pointer, so it is fetched first and deleted after. The
                // break limits each record of a to one removal: a = {X} and b = {X, X, Y} leave
                // {X, Y}.
                CQrvEntityAsn* gone = b.GetAt(j);
                b.RemoveAt(j);
                delete gone;
                break;
            }
        }
    }
}
