// CQrvSheet.cpp: the worksheet record, its definitions, its pages in name order and its
// attachments.
#include "datastore/CQrvSheet.h"

#include <cstring>

#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/QrvDBID.h"
#include "datastore/OwnedMaps.h"
#include "datastore/RecItems.h"
#include "foundation/CRKeyword.h"
#include "foundation/SysGuid.h"
#include "platform/win32/time.h"

namespace {

// Reads and writes a worksheet as keyword items and keeps its definitions and pages in step in
// memory. The table kKeys serves both directions: Read matches item names against it and Write
// walks it from top to bottom. A new page gets its number in PageNew, then PageAdd places it by
// name and adds its issues to m_issueTotal; code that changes the name afterwards has to move the
// page with PageResort. The naming definition found by PropDefnPageGet is cached in m_defnPage, so
// code that deletes definitions must clear that pointer. Deleting a page only sets its DltState:
// the object stays in m_pages.
enum {
    kPageLast,
    kInstance,
    kMultEntPerPg,
    kSpecDirty,
    kDesc,
    kName,
    kProdType,
    kSchedFile,
    kSheetDBID,
    kSheetID,
    kTitle,
    kPropDefn,
    kAttach
};
// The table order is the order of items in the written record. The end entry has the value 0, the
// same as kPageLast, so a loop must stop on the null name and not on the value.
const CRKeyword kKeys[] = {{kPageLast, "PageLast"},   {kInstance, "Instance"}, {kMultEntPerPg, "MultEntPerPg"},
                           {kSpecDirty, "SpecDirty"}, {kDesc, "Desc"},         {kName, "Name"},
                           {kProdType, "ProdType"},   {kSchedFile, "SchedFile"}, {kSheetDBID, "SheetDBID"},
                           {kSheetID, "SheetID"},     {kTitle, "Title"},       {kPropDefn, "PropDefn"},
                           {kAttach, "Attach"},       {0, nullptr}};

} // namespace

CQrvSheet::CQrvSheet(CQrvProject* owner) : m_owner(owner) {}

CQrvSheet::~CQrvSheet()
{
    for (INT_PTR i = m_pages.GetSize() - 1; i >= 0; --i)
        delete m_pages.GetAt(i);
    m_pages.RemoveAll();
    PropDefnMapFree(Defns);
    Attach.RemoveAll();
}

CQrvSheet& CQrvSheet::operator=(const CQrvSheet& other)
{
    // Without this test a self-assignment would free the definitions below before they are copied.
    if (this == &other)
        return *this;
    PageLast = other.PageLast;
    Instance = other.Instance;
    MultEntPerPg = other.MultEntPerPg;
    SpecDirty = other.SpecDirty;
    Desc = other.Desc;
    Name = other.Name;
    ProdType = other.ProdType;
    SchedFile = other.SchedFile;
    SheetDBID = other.SheetDBID;
    SheetID = other.SheetID;
    Title = other.Title;
    m_owner = other.m_owner;
    m_issueTotal = 0;
    // The cache points into Defns, whose objects are deleted on the next line; the naming
    // definition is looked up again among the copies.
    m_defnPage = nullptr;
    PropDefnMapFree(Defns);
    POSITION pos = other.Defns.GetStartPosition();
    while (pos) {
        CString key;
        CQrvPropDefn* defn = nullptr;
        other.Defns.GetNextAssoc(pos, key, defn);
        Defns.SetAt(key, new CQrvPropDefn(*defn));
    }
    Attach.RemoveAll();
    for (INT_PTR i = 0; i < other.Attach.GetSize(); ++i)
        Attach.Add(other.Attach[i]);
    return *this;
}

// Nothing is reset first: a text or flag without an item keeps its present value, and Attach items
// are added to the paths already there. Items and objects of unknown name are passed over, and the
// result is 0 in every case.
int CQrvSheet::Read(CRStrmIn& in)
{
    while (in.NextItem()) {
        int key = in.MatchName(kKeys);
        if (in.IsObject()) {
            if (key == kPropDefn) {
                CQrvPropDefn* defn = new CQrvPropDefn;
                // The definition must be read before it is added, because PropDefnAdd files it
                // under the DefID that comes out of the record.
                defn->Read(in);
                PropDefnAdd(defn);
            } else {
                RecSkipObject(in);
            }
            continue;
        }
        switch (key) {
        case kPageLast: PageLast = in.GetInt(); break;
        case kInstance: Instance = in.GetBool(); break;
        case kMultEntPerPg: MultEntPerPg = in.GetBool(); break;
        case kSpecDirty: SpecDirty = in.GetBool(); break;
        case kDesc: Desc = in.GetString(); break;
        case kName: Name = in.GetString(); break;
        case kProdType: ProdType = in.GetString(); break;
        case kSchedFile: SchedFile = in.GetString(); break;
        case kSheetDBID: SheetDBID = in.GetString(); break;
        case kSheetID: SheetID = in.GetString(); break;
        case kTitle: Title = in.GetString(); break;
        case kAttach: Attach.Add(in.GetString()); break;
        default: break;
        }
    }
    return 0;
}

void CQrvSheet::Write(CRStrmOut& out) const
{
    // Same order as kDesc to kTitle in the enum, since the default branch finds the text by
    // subtraction: kSheetID is 9 and kDesc is 4, so index 5 gives SheetID. A new text keyword
    // needs its place in both lists, or a wrong text is written.
    const CString* texts[] = {&Desc, &Name, &ProdType, &SchedFile, &SheetDBID, &SheetID, &Title};
    for (const CRKeyword* k = kKeys; k->name; ++k) {
        switch (k->value) {
        case kPageLast:
            if (PageLast != 0)
                out.WriteInt(k->name, PageLast);
            break;
        case kInstance:
            if (Instance)
                out.WriteBool(k->name, Instance);
            break;
        case kMultEntPerPg:
            if (MultEntPerPg)
                out.WriteBool(k->name, MultEntPerPg);
            break;
        case kSpecDirty:
            if (SpecDirty)
                out.WriteBool(k->name, SpecDirty);
            break;
        case kPropDefn: {
            POSITION pos = Defns.GetStartPosition();
            while (pos) {
                CString key;
                CQrvPropDefn* defn = nullptr;
                Defns.GetNextAssoc(pos, key, defn);
                // One object per definition under the same keyword; Read takes them back one at a
                // time through PropDefnAdd.
                out.BeginObject(k->name);
                defn->Write(out);
                out.EndObject();
            }
            break;
        }
        case kAttach:
            for (INT_PTR i = 0; i < Attach.GetSize(); ++i)
                out.WriteString(k->name, Attach[i]);
            break;
        default: {
            const CString& text = *texts[k->value - kDesc];
            if (!text.IsEmpty())
                out.WriteString(k->name, text);
            break;
        }
        }
    }
}

void CQrvSheet::PropDefnAdd(CQrvPropDefn* defn)
{
    if (!defn)
        return;
    CQrvPropDefn* old = nullptr;
    // Adding the object that is already filed under its DefID must not delete it, hence the
    // comparison of pointers. A different object with that DefID is replaced and freed, and the
    // cache is cleared if it pointed there.
    if (Defns.Lookup(defn->DefID, old) && old != defn) {
        if (old == m_defnPage)
            m_defnPage = nullptr;
        delete old;
    }
    Defns.SetAt(defn->DefID, defn);
}

CQrvPropDefn* CQrvSheet::PropDefnGet(const char* defId) const
{
    CQrvPropDefn* defn = nullptr;
    return Defns.Lookup(defId ? defId : "", defn) ? defn : nullptr;
}

CQrvPropDefn* CQrvSheet::PropDefnFindByName(const char* name) const
{
    POSITION pos = Defns.GetStartPosition();
    while (pos) {
        CString key;
        CQrvPropDefn* defn = nullptr;
        Defns.GetNextAssoc(pos, key, defn);
        if (defn->Name.Compare(name ? name : "") == 0)
            return defn;
    }
    return nullptr;
}

// With required string definitions of Order 30, 10 and 20 the one with 10 wins; of equal orders
// the first in map order stays, as the comparison is strict. A search that finds none leaves the
// cache null, so the next call searches again.
CQrvPropDefn* CQrvSheet::PropDefnPageGet()
{
    if (m_defnPage)
        return m_defnPage;
    CQrvPropDefn* best = nullptr;
    POSITION pos = Defns.GetStartPosition();
    while (pos) {
        CString key;
        CQrvPropDefn* defn = nullptr;
        Defns.GetNextAssoc(pos, key, defn);
        if (defn->Mutability == QRV_MU_REQD && defn->DataType == QRV_DT_STRING && (!best || defn->Order < best->Order))
            best = defn;
    }
    m_defnPage = best;
    return best;
}

// Searches from the front, because the list is ordered by name and not by number. When no page has
// the number, index is left as the caller set it.
CQrvSheetPage* CQrvSheet::PageFind(int number, INT_PTR* index) const
{
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
        if (m_pages.GetAt(i)->Page == number) {
            if (index)
                *index = i;
            return m_pages.GetAt(i);
        }
    }
    return nullptr;
}

CQrvSheetPage* CQrvSheet::PageFindByGUID(const char* guid) const
{
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
        if (m_pages.GetAt(i)->PageGUID.Compare(guid ? guid : "") == 0)
            return m_pages.GetAt(i);
    }
    return nullptr;
}

CString CQrvSheet::PageNameOf(CQrvSheetPage* page)
{
    CString name;
    page->PageNameGet(this, name);
    return name;
}

// For a new B among A, B, B, D the scan passes D and both Bs, stops at A and returns 1, in front
// of the equal names. Without a lower name the result is 0. The page being placed must not be in
// the list at this time.
INT_PTR CQrvSheet::PageInsertAt(const CString& name) const
{
    // From the end towards the front: behind the last page whose name is below the new one.
    INT_PTR i = m_pages.GetSize();
    while (i > 0) {
        CString other;
        m_pages.GetAt(i - 1)->PageNameGet(const_cast<CQrvSheet*>(this), other);
        if (other.Compare(name) < 0)
            break;
        --i;
    }
    return i;
}

void CQrvSheet::PageAdd(CQrvSheetPage* page)
{
    if (!page)
        return;
    page->SheetSet(this);
    m_issueTotal += page->IssueCntGet();
    m_pages.InsertAt(PageInsertAt(PageNameOf(page)), page);
}

void CQrvSheet::PagesAddSorted(const std::vector<std::pair<const char*, CQrvSheetPage*>>& named)
{
    // Pages already present may belong between the new ones, so each new page is placed by a
    // search of its own.
    if (m_pages.GetSize() > 0) {
        for (const auto& entry : named)
            PageAdd(entry.second);
        return;
    }
    // PageAdd puts a page in front of the pages of its name already there: each run of one
    // name goes in backwards, behind the pages of lower names.
    for (size_t first = 0; first < named.size();) {
        size_t end = first + 1;
        while (end < named.size() && std::strcmp(named[end].first, named[first].first) == 0)
            ++end;
        for (size_t i = end; i > first; --i) {
            CQrvSheetPage* page = named[i - 1].second;
            if (!page)
                continue;
            page->SheetSet(this);
            m_issueTotal += page->IssueCntGet();
            m_pages.Add(page);
        }
        first = end;
    }
}

void CQrvSheet::PageResort(INT_PTR index, const char* oldName)
{
    if (m_pages.GetSize() < 2 || index < 0 || index >= m_pages.GetSize())
        return;
    CQrvSheetPage* page = m_pages.GetAt(index);
    CString name = PageNameOf(page);
    if (name.Compare(oldName ? oldName : "") == 0)
        return;
    // The page has to come out before the search. With A, B, C and A renamed to D, the search over
    // B, C gives 2, the end of the list; with the page still in, it would give 3, past the end of
    // the two that remain. RemoveAt drops only the pointer, the page lives on.
    m_pages.RemoveAt(index);
    m_pages.InsertAt(PageInsertAt(name), page);
}

void CQrvSheet::PropDefnListGet(CTypedPtrArray<CPtrArray, CQrvPropDefn*>& out) const
{
    out.RemoveAll();
    POSITION pos = Defns.GetStartPosition();
    while (pos) {
        CString key;
        CQrvPropDefn* defn = nullptr;
        Defns.GetNextAssoc(pos, key, defn);
        INT_PTR at = out.GetSize();
        // Insertion from the back: Orders 2, 1, 2 give 1, 2, 2, and the strict comparison leaves
        // the later 2 behind the earlier one.
        while (at > 0 && out[at - 1]->Order > defn->Order)
            --at;
        out.InsertAt(at, defn);
    }
}

void CQrvSheet::PropDefnsPrune(const CQrvSheet& other, CQrvPropValMap* values)
{
    // Keys are collected first and removed in a second pass, so that the map does not change while
    // it is being iterated.
    CStringArray gone;
    POSITION pos = Defns.GetStartPosition();
    while (pos) {
        CString key;
        CQrvPropDefn* defn = nullptr;
        Defns.GetNextAssoc(pos, key, defn);
        if (!other.PropDefnGet(key))
            gone.Add(key);
    }
    for (INT_PTR i = 0; i < gone.GetSize(); ++i) {
        CQrvPropDefn* defn = nullptr;
        if (Defns.Lookup(gone[i], defn)) {
            Defns.RemoveKey(gone[i]);
            delete defn;
        }
        CQrvPropVal* value = nullptr;
        // The map passed in owns its values, so the entry is removed and its object deleted.
        // Values of pages whose map was not passed are left alone.
        if (values && values->Lookup(gone[i], value)) {
            values->RemoveKey(gone[i]);
            delete value;
        }
    }
    if (gone.GetSize())
        m_defnPage = nullptr;
}

// Compares the stored naming value itself, with case. An empty or null name therefore finds the
// first page whose naming value is empty or missing.
CQrvSheetPage* CQrvSheet::PageFindByName(const char* name, BOOL withDeleted)
{
    CQrvPropDefn* defn = PropDefnPageGet();
    if (!defn)
        return nullptr;
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
        CQrvSheetPage* page = m_pages.GetAt(i);
        if (page->DltState != QRV_PAGE_LIVE && !withDeleted)
            continue;
        // A page without the value counts as named with the empty text.
        CQrvPropVal* value = nullptr;
        CString text = page->Values.Lookup(defn->DefID, value) ? value->Value : CString();
        if (text.Compare(name ? name : "") == 0)
            return page;
    }
    return nullptr;
}

int CQrvSheet::PagesDltCount() const
{
    int n = 0;
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i)
        n += m_pages.GetAt(i)->DltState == QRV_PAGE_DELETED ? 1 : 0;
    return n;
}

// Pages marked deleted are counted here too: with 3 live, 2 deleted and 1 gone page the result is
// 5, while PagesDltCount gives 2.
int CQrvSheet::PagesLiveCount() const
{
    int n = 0;
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i)
        n += m_pages.GetAt(i)->DltState != QRV_PAGE_GONE ? 1 : 0;
    return n;
}

BOOL CQrvSheet::PageNameDefault(CQrvSheetPage* page, CString& out)
{
    CQrvPropDefn* defn = PropDefnPageGet();
    if (!defn || !page)
        return FALSE;
    // DefValue "P-" gives P-07 for page 7 and P-123 for page 123; two digits are the least, not
    // the limit. DefValue is an argument and not part of the format, so a percent sign in it is
    // harmless.
    out.Format("%s%02d", defn->DefValue.GetString(), page->Page);
    return TRUE;
}

void CQrvSheet::PageNameInit(CQrvSheetPage* page)
{
    CString name;
    if (!PageNameDefault(page, name))
        return;
    // PageNameDefault has returned TRUE, so both the page and the naming definition exist here.
    // The page is not moved; the caller puts it back in name order.
    CQrvPropVal* value = page->PropValGetAdd(PropDefnPageGet()->DefID, TRUE);
    if (value->Value.IsEmpty())
        value->Value = name;
}

void CQrvSheet::PageDefaultsSet(CQrvSheetPage* page)
{
    if (!page)
        return;
    // The naming value is left empty (its DefValue is the prefix of the default name), so
    // that PageNameInit can give each page its own name instead of one shared prefix.
    CQrvPropDefn* naming = PropDefnPageGet();
    POSITION pos = Defns.GetStartPosition();
    while (pos) {
        CString key;
        CQrvPropDefn* defn = nullptr;
        Defns.GetNextAssoc(pos, key, defn);
        page->PropValGetAdd(key, TRUE)->Value = defn == naming ? CString() : defn->DefValue;
    }
}

// The page is owned by m_pages when this returns, so a caller must not delete it. SpecDirty is set
// before a number is asked for and stays set when null is returned.
CQrvSheetPage* CQrvSheet::PageNew(int origin)
{
    if (origin != QRV_PAGE_EXTERN)
        SpecDirty = TRUE;
    // The number comes from the stored worksheet, read under its lock: other programs number
    // pages of the same worksheet, so this copy's count is out of date as soon as they do.
    // Without a database nothing is shared and the worksheet's own count serves.
    int number = 0;
    CQrvDBaseProj* db = ProjDBaseGet();
    if (!db->IsOpen())
        number = PageLastNext();
    else if (!db->SheetPageNumbersAlloc(this, 1, number))
        return nullptr;
    CQrvSheetPage* page = new CQrvSheetPage;
    CString id;
    // Worksheet id W5 and number 7 give the page id W5-7. The number reaches the page only through
    // this id.
    id.Format("%s%c%d", SheetDBID.GetString(), '-', number);
    page->Create = origin;
    page->PageDBIDSet(id);
    PageAdd(page);
    return page;
}

CQrvSheetPage* CQrvSheet::PageNewForDwg(const char* dwgDBID)
{
    CQrvSheetPage* page = PageNew(QRV_PAGE_ENTASN);
    if (!page)
        return nullptr;
    // The name under which PageNew placed the page, kept so that PageResortPage can tell whether
    // the page has to move.
    const CString before = PageNameOf(page);
    page->DwgAdd(dwgDBID);
    __time64_t now = _time64(nullptr);
    CString user = ProjDBaseGet()->UserIDGet();
    page->ChgTime = page->CreateTime = now;
    page->ChgUser = page->CreateUser = user;
    CreateGuidString(page->PageGUID);
    // This order matters: PageDefaultsSet empties the naming value and PageNameInit fills only an
    // empty one. The other way round the new name would be wiped.
    PageDefaultsSet(page);
    PageNameInit(page);
    // The page went in by its number; its name is known only now.
    PageResortPage(page, before);
    return page;
}

void CQrvSheet::PageDltSet(int number, int state)
{
    if (CQrvSheetPage* page = PageFind(number)) {
        m_issueTotal -= page->IssueCntGet();
        page->DltState = state;
    }
    SpecDirty = TRUE;
    ProjDBaseGet()->SheetPut(this);
}

// An unknown number returns early without storing anything, unlike PageDltSet.
CQrvSheetPage* CQrvSheet::PageUnDlt(int number)
{
    CQrvSheetPage* page = PageFind(number);
    if (!page)
        return nullptr;
    page->DltState = QRV_PAGE_LIVE;
    SpecDirty = TRUE;
    m_issueTotal += page->IssueCntGet();
    ProjDBaseGet()->SheetPut(this);
    return page;
}

BOOL CQrvSheet::PageEntityAsnAdd(const CQrvEntityAsn* asn)
{
    CQrvSheetPage* page = asn ? PageFind(asn->Page) : nullptr;
    return page ? page->EntityAsnAdd(asn) : FALSE;
}

// The result describes the page after the call, not whether the assignment was found on it. The
// page is neither marked deleted nor stored here; PageEntityAsnDelete does both.
BOOL CQrvSheet::PageEntityAsnRemove(const CQrvEntityAsn* asn)
{
    CQrvSheetPage* page = asn ? PageFind(asn->Page) : nullptr;
    if (!page)
        return FALSE;
    page->EntityAsnRemove(asn);
    return page->EntityAsns.GetSize() == 0 && page->Create == QRV_PAGE_ENTASN;
}

int CQrvSheet::PageDwgRemove(int number, const char* dwgDBID)
{
    CQrvSheetPage* page = PageFind(number);
    return page ? page->DwgRemove(dwgDBID) : 0;
}

void CQrvSheet::PageEntityAsnDelete(int number, const CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& list)
{
    CQrvSheetPage* page = PageFind(number);
    if (!page)
        return;
    CQrvDBaseProj* db = ProjDBaseGet();
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        CQrvEntityAsn* asn = list[i];
        // The list may mix assignments of several worksheets and pages; those of others are
        // skipped and stay in the database.
        if (asn->SheetID.Compare(SheetID) != 0 || asn->Page != number)
            continue;
        page->EntityAsnRemove(asn);
        db->EntityAsnDelete(asn);
    }
    if (page->EntityAsns.GetSize() == 0 && page->Create == QRV_PAGE_ENTASN) {
        // The state is set before PagePut, so that the stored page carries it.
        page->DltState = QRV_PAGE_DELETED;
        db->PagePut(page);
        m_issueTotal -= page->IssueCntGet();
        SpecDirty = TRUE;
        db->SheetPut(this);
    }
}

void CQrvSheet::ProjDBIDGet(CString& out) const
{
    DBIDProjGet(SheetDBID, out);
}

void CQrvSheet::AttachAdd(const char* path)
{
    const CString text(path ? path : "");
    for (INT_PTR i = 0; i < Attach.GetSize(); ++i)
        if (Attach[i].CompareNoCase(text) == 0)
            return;
    Attach.Add(text);
}

// The comparison is exact, while AttachAdd ignores case: pass the path as it is spelled in the
// list.
BOOL CQrvSheet::AttachRemove(const char* path)
{
    for (INT_PTR i = 0; i < Attach.GetSize(); ++i) {
        if (Attach[i].Compare(path ? path : "") == 0) {
            Attach.RemoveAt(i);
            return TRUE;
        }
    }
    return FALSE;
}

void SheetArrayFree(CQrvSheetArray& array)
{
    for (INT_PTR i = array.GetSize() - 1; i >= 0; --i)
        delete array.GetAt(i);
    array.RemoveAll();
}

void SheetMapFree(CQrvSheetMap& map)
{
    OwnedMapFree(map);
}

// CQrvSheet.h only declares CQrvSheetPage, so the freeing has to stay where the full class is
// included; deleting an incomplete type would not run its destructor properly.
void SheetPageMapFree(CTypedPtrMap<CMapStringToPtr, CString, CQrvSheetPage*>& map)
{
    OwnedMapFree(map);
}

void PropDefnMapFree(CQrvPropDefnMap& map)
{
    OwnedMapFree(map);
}
