// CQrvDBaseProjSheets.cpp: the project database's worksheets, pages and entity assignments.
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDCursor.h"
#include "datastore/CQrvDTbl.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/RecItems.h"
#include "foundation/CRStrmIn.h"
#include "foundation/SysGuid.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* Txt(const char* s) { return s ? s : ""; }

// A key prefix made of the parts, cut to the key field of the table's index.
CString Prefix(CQrvDTbl* tbl, int index, const char* a, const char* b = nullptr, BOOL sep = TRUE)
{
    CString prefix(Txt(a));
    if (sep)
        prefix += DBID_SEP;
    prefix += Txt(b);
    tbl->KeyTrim(prefix, index);
    return prefix;
}

// Every record of the table whose first key starts with id and the separator, read into a
// new object appended to out.
template <class T>
void ListUnder(CQrvDTbl* tbl, const char* id, CTypedPtrArray<CPtrArray, T*>& out)
{
    tbl->PayloadsEach(0, Prefix(tbl, 0, id), [&out](const char* payload) {
        T* record = new T;
        RecReadText(*record, payload);
        out.Add(record);
        return TRUE;
    });
}

CString SheetKey2(const CQrvSheet& sheet)
{
    CString proj, key2;
    sheet.ProjDBIDGet(proj);
    key2.Format("%s%c%s", proj.GetString(), DBID_SEP, sheet.SheetID.GetString());
    return key2;
}

// The PageLast of the stored worksheet record sheetDBID, read under its lock (which stays
// taken); FALSE when there is none, with failed set when the search itself failed (the lock
// is then released).
BOOL StoredPageLast(CQrvDTbl* tbl, const char* sheetDBID, int& pageLast, BOOL& failed)
{
    CString payload;
    if (!tbl->Read(sheetDBID, &payload, 0, TRUE, &failed)) {
        if (failed)
            tbl->Unlock();
        return FALSE;
    }
    CQrvSheet stored;
    RecReadText(stored, payload);
    pageLast = stored.PageLast;
    return TRUE;
}

CString AsnKey1(const char* dwgDBID, const char* entInstID)
{
    CString key;
    key.Format("%s%c%s", Txt(dwgDBID), DBID_SEP, Txt(entInstID));
    return key;
}

} // namespace

CQrvSheet* CQrvDBaseProj::SheetGet(const char* projDBID, const char* sheetID)
{
    CQrvDTbl* tbl = m_tbl[TBL_SHEET];
    if (!tbl)
        return nullptr;
    CQrvDCursor cursor(tbl, 1, TRUE);
    CString payload;
    for (BOOL more = cursor.First(Prefix(tbl, 1, projDBID, sheetID), &payload, FALSE); more;
         more = cursor.Next(&payload, FALSE)) {
        CQrvSheet* sheet = new CQrvSheet;
        RecReadText(*sheet, payload);
        if (sheet->SheetID.Compare(Txt(sheetID)) == 0)
            return sheet;
        delete sheet;
    }
    return nullptr;
}

void CQrvDBaseProj::SheetListGet(const char* projDBID, CTypedPtrArray<CPtrArray, CQrvSheet*>& out)
{
    SheetArrayFree(out);
    if (CQrvDTbl* tbl = m_tbl[TBL_SHEET])
        ListUnder(tbl, projDBID, out);
}

BOOL CQrvDBaseProj::SheetPut(CQrvSheet* sheet)
{
    CQrvDTbl* tbl = m_tbl[TBL_SHEET];
    if (!tbl || !sheet)
        return FALSE;
    // The stored page counter may have moved on since the worksheet given was read: it is
    // read under its lock in the work that writes, and never taken back.
    CQrvDBaseWork work(m_db, TRUE);
    if (!work.Began())
        return FALSE;
    int last = 0;
    BOOL failed = FALSE;
    if (StoredPageLast(tbl, sheet->SheetDBID, last, failed))
        sheet->PageLast = std::max(sheet->PageLast, last);
    else if (failed)
        return FALSE;
    BOOL ok = tbl->Write(sheet->SheetDBID, SheetKey2(*sheet), RecWriteText(*sheet));
    tbl->Unlock();
    const BOOL stored = work.Commit();
    return ok && stored;
}

BOOL CQrvDBaseProj::SheetPageNumbersAlloc(CQrvSheet* sheet, int count, int& first)
{
    CQrvDTbl* tbl = m_tbl[TBL_SHEET];
    CQrvDTbl* pages = m_tbl[TBL_PAGE];
    if (!tbl || !pages || !sheet || count < 1)
        return FALSE;
    // Inside a batch a single number comes from the worksheet's block, reserved below.
    NumberBlock* block = nullptr;
    int reserve = count;
    if (m_numbersDepth > 0 && count == 1) {
        block = &m_numberBlocks[sheet->SheetDBID.str()];
        if (block->next <= block->end) {
            first = block->next++;
            sheet->PageLast = std::max(sheet->PageLast, first);
            return TRUE;
        }
        reserve = block->size > 0 ? 2 * block->size : std::max(1, m_numbersExpected);
    }
    CQrvDBaseWork work(m_db, TRUE);
    if (!work.Began())
        return FALSE;
    int last = 0;
    BOOL failed = FALSE;
    if (!StoredPageLast(tbl, sheet->SheetDBID, last, failed) && failed)
        return FALSE;
    // The first run of numbers after both counters that no page record holds. The searches
    // lock what they find, so that the counter's lock stays with the others.
    int n = 0;
    const auto taken = [&](const CString& id, BOOL& lookupFailed) {
        return pages->Read(id, nullptr, 0, TRUE, &lookupFailed);
    };
    if (!DBIDFreeRunFind(sheet->SheetDBID, std::max(last, sheet->PageLast) + 1, reserve, taken, n)) {
        tbl->Unlock();
        return FALSE;
    }
    // The record is written with the counter past the whole run; the worksheet in memory counts
    // only the numbers handed out.
    const int before = sheet->PageLast;
    sheet->PageLast = n + reserve - 1;
    BOOL ok = tbl->Write(sheet->SheetDBID, SheetKey2(*sheet), RecWriteText(*sheet));
    tbl->Unlock();
    const BOOL stored = work.Commit();
    if (!ok || !stored) {
        sheet->PageLast = before;
        return FALSE;
    }
    if (block) {
        block->next = n + 1;
        block->end = n + reserve - 1;
        block->size = reserve;
        sheet->PageLast = n;
    }
    first = n;
    return TRUE;
}

void CQrvDBaseProj::PageNumbersBatchBegin(int expected)
{
    if (m_numbersDepth++ == 0) {
        m_numbersExpected = std::max(1, expected);
        m_numberBlocks.clear();
    }
}

void CQrvDBaseProj::PageNumbersBatchEnd()
{
    if (m_numbersDepth == 0 || --m_numbersDepth > 0)
        return;
    std::map<std::string, NumberBlock> blocks;
    blocks.swap(m_numberBlocks);
    CQrvDTbl* tbl = m_tbl[TBL_SHEET];
    for (const auto& [sheetDBID, block] : blocks) {
        if (!tbl || block.next > block.end)
            continue; // every number of the block was handed out
        // The stored record as it stands, read under its lock: its counter goes back to the
        // last number handed out only while it still ends the block.
        CQrvDBaseWork work(m_db, TRUE);
        CString payload;
        if (!work.Began() || !tbl->Read(sheetDBID.c_str(), &payload, 0, TRUE)) {
            tbl->Unlock();
            continue;
        }
        CQrvSheet stored;
        RecReadText(stored, payload);
        if (stored.PageLast == block.end) {
            stored.PageLast = block.next - 1;
            tbl->Write(stored.SheetDBID, SheetKey2(stored), RecWriteText(stored));
        }
        tbl->Unlock();
        work.Commit();
    }
}

BOOL CQrvDBaseProj::PageDBIDNew(const char* projDBID, const char* sheetID, CString& out)
{
    CQrvSheet* found = SheetGet(projDBID, sheetID);
    if (!found)
        return FALSE;
    CQrvDTbl* tbl = m_tbl[TBL_SHEET];
    const CString sheetDBID = found->SheetDBID;
    delete found;
    // The worksheet is read again under its record lock inside the work that hands out the
    // number, so that what is written back is the record as it stands.
    CQrvDBaseWork work(m_db, TRUE);
    CString payload;
    if (!work.Began() || !tbl->Read(sheetDBID, &payload, 0, TRUE)) {
        tbl->Unlock();
        return FALSE;
    }
    CQrvSheet sheet;
    RecReadText(sheet, payload);
    sheet.SpecDirty = TRUE;
    int n = 0;
    const BOOL taken = SheetPageNumbersAlloc(&sheet, 1, n);
    if (!work.Commit() || !taken)
        return FALSE;
    out.Format("%s%c%d", sheet.SheetDBID.GetString(), DBID_SEP, n);
    return TRUE;
}

BOOL CQrvDBaseProj::PageGet(const char* pageDBID, CQrvSheetPage* page)
{
    CQrvDTbl* tbl = m_tbl[TBL_PAGE];
    CString payload;
    if (!tbl || !page || !tbl->Read(Txt(pageDBID), &payload, 0, FALSE))
        return FALSE;
    RecReadText(*page, payload);
    return TRUE;
}

BOOL CQrvDBaseProj::PagePut(CQrvSheetPage* page)
{
    CQrvDTbl* tbl = m_tbl[TBL_PAGE];
    if (!tbl || !page)
        return FALSE;
    return tbl->Write(page->PageDBID, "", RecWriteText(*page));
}

BOOL CQrvDBaseProj::PagePutText(const char* pageDBID, const char* payload)
{
    CQrvDTbl* tbl = m_tbl[TBL_PAGE];
    return tbl && tbl->Write(Txt(pageDBID), "", Txt(payload));
}

BOOL CQrvDBaseProj::PageDltSet(const char* pageDBID, int state)
{
    CQrvSheetPage page;
    if (!PageGet(pageDBID, &page))
        return FALSE;
    page.DltState = state;
    // The page is written under the id it was read by.
    return m_tbl[TBL_PAGE]->Write(Txt(pageDBID), "", RecWriteText(page));
}

BOOL CQrvDBaseProj::PageUnDlt(const char* pageDBID)
{
    return PageDltSet(pageDBID, QRV_PAGE_LIVE);
}

BOOL CQrvDBaseProj::PageGUIDsGet(std::set<std::string>& out)
{
    CQrvDTbl* tbl = m_tbl[TBL_PAGE];
    if (!tbl)
        return FALSE;
    return tbl->PayloadsEach(0, "", [&out](const char* payload) {
        CQrvSheetPage page;
        RecReadText(page, payload);
        if (!page.PageGUID.IsEmpty())
            out.insert(page.PageGUID.str());
        return TRUE;
    });
}

CQrvSheetPage* CQrvDBaseProj::PageFromPayload(const char* payload)
{
    CQrvSheetPage* page = new CQrvSheetPage;
    RecReadText(*page, payload);
    if (page->PageGUID.IsEmpty()) {
        CreateGuidString(page->PageGUID);
        PagePut(page);
    }
    return page;
}

void CQrvDBaseProj::SheetPagesLoad(CQrvSheet* sheet)
{
    CQrvDTbl* tbl = m_tbl[TBL_PAGE];
    if (!tbl || !sheet)
        return;
    const CString pagePrefix = Prefix(tbl, 0, sheet->SheetDBID);
    std::vector<CQrvSheetPage*> pages;
    // Room for as many pages as the worksheet has handed out numbers (most of them are kept).
    pages.reserve(static_cast<size_t>(std::clamp(sheet->PageLast, 0, 4096)));
    // The pages as one read of the table. A page without a GUID gets one, stored at once:
    // when there is such a page (a file from before GUIDs), the pages are read again and
    // given their GUIDs as one piece of work, so that no other program's change to a page
    // falls between reading it and storing it.
    bool guidMissing = false;
    tbl->PayloadsEach(0, pagePrefix, [&pages, &guidMissing](const char* payload) {
        auto* page = new CQrvSheetPage;
        RecReadText(*page, payload);
        guidMissing = guidMissing || page->PageGUID.IsEmpty();
        pages.push_back(page);
        return TRUE;
    });
    if (guidMissing) {
        for (CQrvSheetPage* page : pages)
            delete page;
        pages.clear();
        CQrvDBaseWork work(m_db);
        CQrvDCursor cursor(tbl, 0, TRUE);
        CString payload;
        for (BOOL more = cursor.First(pagePrefix, &payload, FALSE); more; more = cursor.Next(&payload, FALSE))
            pages.push_back(PageFromPayload(payload));
        work.Commit();
    }
    SheetPagesAsnLoad(pages, sheet->SheetDBID);
    SheetPagesAdd(sheet, pages);
}

void CQrvDBaseProj::SheetPagesAsnLoad(const std::vector<CQrvSheetPage*>& pages, const char* sheetDBID)
{
    CQrvDTbl* asnTbl = m_tbl[TBL_ENTITYASN];
    if (!asnTbl || pages.empty())
        return;
    // The assignments of the sheet's pages in one walk: their key2 is the page id, and every
    // page id of the sheet begins with the sheet's id and the separator. A page id outside
    // that range has its assignments read on its own. The pages are found by id in a sorted
    // list (the first page read of an id takes its assignments).
    const CString asnPrefix = Prefix(asnTbl, 1, sheetDBID);
    const size_t prefixLen = static_cast<size_t>(asnPrefix.GetLength());
    std::vector<std::pair<const char*, CQrvSheetPage*>> byID;
    byID.reserve(pages.size());
    for (CQrvSheetPage* page : pages) {
        if (std::strncmp(page->PageDBID, asnPrefix, prefixLen) == 0)
            byID.emplace_back(page->PageDBID.GetString(), page);
        else
            PageEntityAsnLoad(page);
    }
    if (byID.empty())
        return;
    auto less = [](const std::pair<const char*, CQrvSheetPage*>& a, const std::pair<const char*, CQrvSheetPage*>& b) {
        return std::strcmp(a.first, b.first) < 0;
    };
    if (!std::is_sorted(byID.begin(), byID.end(), less))
        std::stable_sort(byID.begin(), byID.end(), less);
    asnTbl->PayloadsEach(1, asnPrefix, [&byID](const char* payload) {
        CQrvEntityAsn asn;
        RecReadText(asn, payload);
        const char* id = asn.PageDBID.GetString();
        auto it = std::lower_bound(byID.begin(), byID.end(), id,
                                   [](const std::pair<const char*, CQrvSheetPage*>& a, const char* b) {
                                       return std::strcmp(a.first, b) < 0;
                                   });
        if (it != byID.end() && std::strcmp(it->first, id) == 0)
            it->second->EntityAsnAdd(&asn);
        return TRUE;
    });
}

void CQrvDBaseProj::SheetPagesAdd(CQrvSheet* sheet, const std::vector<CQrvSheetPage*>& pages)
{
    // Each page named once, sorted by name (of one name in the order read), and handed over
    // to the worksheet as one list.
    std::vector<CString> names(pages.size());
    std::vector<std::pair<const char*, CQrvSheetPage*>> named;
    named.reserve(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i]->PageNameGet(sheet, names[i]);
        named.emplace_back(names[i].GetString(), pages[i]);
    }
    auto less = [](const auto& a, const auto& b) { return std::strcmp(a.first, b.first) < 0; };
    if (!std::is_sorted(named.begin(), named.end(), less))
        std::stable_sort(named.begin(), named.end(), less);
    sheet->PagesAddSorted(named);
}

CQrvSheetPage* CQrvDBaseProj::SheetPageNext(const char* sheetDBID, CQrvDCursor*& cursor)
{
    CQrvDTbl* tbl = m_tbl[TBL_PAGE];
    if (!tbl) {
        delete cursor;
        cursor = nullptr;
        return nullptr;
    }
    CString payload;
    BOOL more;
    if (!cursor) {
        cursor = new CQrvDCursor(tbl, 0, TRUE);
        more = cursor->First(Prefix(tbl, 0, sheetDBID), &payload, FALSE);
    } else {
        more = cursor->Next(&payload, FALSE);
    }
    if (more)
        return PageFromPayload(payload);
    delete cursor;
    cursor = nullptr;
    return nullptr;
}

BOOL CQrvDBaseProj::EntityAsnPut(CQrvEntityAsn* asn)
{
    CQrvDTbl* tbl = m_tbl[TBL_ENTITYASN];
    if (!tbl || !asn)
        return FALSE;
    // One row per entity and page, however often the assignment is stored (a copy of a posted
    // entity, an undo, a post run again): a row that says the same already is kept; rows of the
    // entity and page that differ, or are there twice, give way to the one written.
    const CString payload = RecWriteText(*asn);
    int same = 0;
    BOOL identical = FALSE;
    {
        CQrvDCursor cursor(tbl, 0, TRUE);
        CString stored;
        for (BOOL more = cursor.First(Prefix(tbl, 0, asn->DwgDBID, asn->EntInstID), &stored, FALSE); more;
             more = cursor.Next(&stored, FALSE)) {
            CQrvEntityAsn row;
            RecReadText(row, stored);
            if (row.IsSame(*asn)) {
                ++same;
                identical = identical || stored.Compare(payload) == 0;
            }
        }
    }
    if (same == 1 && identical)
        return TRUE;
    CQrvDBaseWork work(DBaseGet());
    for (int i = 0; i < same; ++i)
        if (!EntityAsnDelete(asn))
            return FALSE;
    if (!tbl->Write(AsnKey1(asn->DwgDBID, asn->EntInstID), asn->PageDBID, payload))
        return FALSE;
    return !work.Began() || work.Commit();
}

BOOL CQrvDBaseProj::EntityAsnDelete(CQrvEntityAsn* asn)
{
    CQrvDTbl* tbl = m_tbl[TBL_ENTITYASN];
    if (!tbl || !asn)
        return FALSE;
    CQrvDCursor cursor(tbl, 0, TRUE);
    CString payload;
    for (BOOL more = cursor.First(Prefix(tbl, 0, asn->DwgDBID, asn->EntInstID), &payload, TRUE); more;
         more = cursor.Next(&payload, TRUE)) {
        CQrvEntityAsn stored;
        RecReadText(stored, payload);
        if (stored.IsSame(*asn)) {
            cursor.Delete(TRUE);
            return TRUE;
        }
    }
    tbl->Unlock();
    return FALSE;
}

void CQrvDBaseProj::EntityAsnFind(const char* dwgDBID, const char* entInstID, const char* pageDBID,
                                  CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& out)
{
    CQrvDTbl* tbl = m_tbl[TBL_ENTITYASN];
    if (!tbl)
        return;
    BOOL byEntity = *Txt(entInstID) != '\0';
    BOOL byPage = *Txt(pageDBID) != '\0';
    int index = byEntity ? 0 : 1;
    CString prefix = byEntity ? Prefix(tbl, 0, dwgDBID, entInstID) : Prefix(tbl, 1, pageDBID, nullptr, FALSE);
    CQrvDCursor cursor(tbl, index, TRUE);
    CString payload;
    for (BOOL more = cursor.First(prefix, &payload, FALSE); more; more = cursor.Next(&payload, FALSE)) {
        CQrvEntityAsn* asn = new CQrvEntityAsn;
        RecReadText(*asn, payload);
        if (asn->DwgDBID.Compare(Txt(dwgDBID)) == 0 && (!byPage || asn->PageDBID.Compare(Txt(pageDBID)) == 0) &&
            (!byEntity || asn->EntInstID.Compare(Txt(entInstID)) == 0))
            out.Add(asn);
        else
            delete asn;
    }
}

BOOL CQrvDBaseProj::EntityAsnExists(const char* dwgDBID, const char* entInstID)
{
    CQrvDTbl* tbl = m_tbl[TBL_ENTITYASN];
    if (!tbl)
        return FALSE;
    CQrvDCursor cursor(tbl, 0, TRUE);
    CString payload;
    for (BOOL more = cursor.First(Prefix(tbl, 0, dwgDBID, entInstID), &payload, FALSE); more;
         more = cursor.Next(&payload, FALSE)) {
        CQrvEntityAsn asn;
        RecReadText(asn, payload);
        if (asn.DwgDBID.Compare(Txt(dwgDBID)) == 0 && asn.EntInstID.Compare(Txt(entInstID)) == 0)
            return TRUE;
    }
    return FALSE;
}

void CQrvDBaseProj::EntityAsnListGet(const char* dwgDBID, CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& out)
{
    if (CQrvDTbl* tbl = m_tbl[TBL_ENTITYASN])
        ListUnder(tbl, dwgDBID, out);
}

BOOL CQrvDBaseProj::PageEntityAsnLoad(CQrvSheetPage* page, BOOL lock)
{
    CQrvDTbl* tbl = m_tbl[TBL_ENTITYASN];
    if (!tbl || !page)
        return TRUE;
    CQrvDCursor cursor(tbl, 1, TRUE);
    CString payload;
    for (BOOL more = cursor.First(Prefix(tbl, 1, page->PageDBID, nullptr, FALSE), &payload, lock); more;
         more = cursor.Next(&payload, lock)) {
        CQrvEntityAsn asn;
        RecReadText(asn, payload);
        if (asn.PageDBID.Compare(page->PageDBID) == 0)
            page->EntityAsnAdd(&asn);
    }
    return !cursor.Failed();
}

void CQrvDBaseProj::EntityAsnPageMove(const char* dwgDBID, const char* newPageDBID, const char* oldPageDBID)
{
    CQrvDTbl* tbl = m_tbl[TBL_ENTITYASN];
    if (!tbl || CString(Txt(newPageDBID)).Compare(Txt(oldPageDBID)) == 0)
        return;
    CTypedPtrArray<CPtrArray, CQrvEntityAsn*> moved;
    EntityAsnFind(dwgDBID, "", oldPageDBID, moved);
    if (moved.GetSize() == 0)
        return;
    for (INT_PTR i = 0; i < moved.GetSize(); ++i) {
        moved[i]->PageSet(newPageDBID);
        EntityAsnPut(moved[i]);
    }
    EntityAsnArrayFree(moved);
    // Only this drawing's assignments leave the old page; other drawings keep theirs.
    CQrvDCursor cursor(tbl, 1, TRUE);
    CString payload;
    for (BOOL more = cursor.First(Prefix(tbl, 1, oldPageDBID, nullptr, FALSE), &payload, TRUE); more;
         more = cursor.Next(&payload, TRUE)) {
        CQrvEntityAsn asn;
        RecReadText(asn, payload);
        if (asn.PageDBID.Compare(Txt(oldPageDBID)) == 0 && asn.DwgDBID.Compare(Txt(dwgDBID)) == 0)
            cursor.Delete(FALSE);
    }
    tbl->Unlock();
}
