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
#include <unordered_map>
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
    CQrvDCursor cursor(tbl, 0, TRUE);
    CString payload;
    for (BOOL more = cursor.First(Prefix(tbl, 0, id), &payload, FALSE); more; more = cursor.Next(&payload, FALSE)) {
        T* record = new T;
        RecReadText(*record, payload);
        out.Add(record);
    }
}

CString SheetKey2(const CQrvSheet& sheet)
{
    CString proj, key2;
    sheet.ProjDBIDGet(proj);
    key2.Format("%s%c%s", proj.GetString(), DBID_SEP, sheet.SheetID.GetString());
    return key2;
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
    return tbl->Write(sheet->SheetDBID, SheetKey2(*sheet), RecWriteText(*sheet));
}

BOOL CQrvDBaseProj::PageDBIDNew(const char* projDBID, const char* sheetID, CString& out)
{
    CQrvSheet* found = SheetGet(projDBID, sheetID);
    if (!found)
        return FALSE;
    CQrvDTbl* tbl = m_tbl[TBL_SHEET];
    CString sheetDBID = found->SheetDBID;
    delete found;
    // The worksheet is read again under its record lock and written back before the lock
    // goes, so that two programs on one file never hand out the same page number.
    CString payload;
    if (!tbl->Read(sheetDBID, &payload, 0, TRUE)) {
        tbl->Unlock();
        return FALSE;
    }
    CQrvSheet sheet;
    RecReadText(sheet, payload);
    int n = sheet.PageLastNext();
    sheet.SpecDirty = TRUE;
    BOOL ok = tbl->Write(sheet.SheetDBID, SheetKey2(sheet), RecWriteText(sheet));
    tbl->Unlock();
    if (!ok)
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
    std::vector<CQrvSheetPage*> pages;
    std::unordered_map<std::string, CQrvSheetPage*> byID;
    CQrvDTbl* asnTbl = m_tbl[TBL_ENTITYASN];
    const CString asnPrefix = asnTbl ? Prefix(asnTbl, 1, sheet->SheetDBID) : CString();
    {
        // GUIDs given to pages that had none are stored as one piece of work.
        CQrvDBaseWork work(m_db);
        CQrvDCursor cursor(tbl, 0, TRUE);
        CString payload;
        for (BOOL more = cursor.First(Prefix(tbl, 0, sheet->SheetDBID), &payload, FALSE); more;
             more = cursor.Next(&payload, FALSE)) {
            CQrvSheetPage* page = PageFromPayload(payload);
            pages.push_back(page);
            // A page id outside the sheet's key range has its assignments read on its own.
            if (std::strncmp(page->PageDBID, asnPrefix, static_cast<size_t>(asnPrefix.GetLength())) == 0)
                byID.emplace(page->PageDBID.str(), page);
            else
                PageEntityAsnLoad(page);
        }
        work.Commit();
    }
    // The assignments of all the sheet's pages in one walk: their key2 is the page id, and
    // every page id of the sheet begins with the sheet's id and the separator.
    if (asnTbl && !byID.empty()) {
        CQrvDCursor cursor(asnTbl, 1, TRUE);
        CString payload;
        for (BOOL more = cursor.First(asnPrefix, &payload, FALSE); more; more = cursor.Next(&payload, FALSE)) {
            CQrvEntityAsn asn;
            RecReadText(asn, payload);
            auto it = byID.find(asn.PageDBID.str());
            if (it != byID.end())
                it->second->EntityAsnAdd(&asn);
        }
    }
    // The worksheet keeps its pages in name order, each added page going in behind the last
    // one with a lower name. Added in that order already (equal names in the order read),
    // each page goes in at once instead of passing over the pages after it.
    std::vector<std::pair<CString, CQrvSheetPage*>> named;
    named.reserve(pages.size());
    for (CQrvSheetPage* page : pages) {
        CString name;
        page->PageNameGet(sheet, name);
        named.emplace_back(std::move(name), page);
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first.Compare(b.first) < 0; });
    for (auto& [name, page] : named)
        sheet->PageAdd(page);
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
    return tbl->Write(AsnKey1(asn->DwgDBID, asn->EntInstID), asn->PageDBID, RecWriteText(*asn));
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

void CQrvDBaseProj::PageEntityAsnLoad(CQrvSheetPage* page)
{
    CQrvDTbl* tbl = m_tbl[TBL_ENTITYASN];
    if (!tbl || !page)
        return;
    CQrvDCursor cursor(tbl, 1, TRUE);
    CString payload;
    for (BOOL more = cursor.First(Prefix(tbl, 1, page->PageDBID, nullptr, FALSE), &payload, FALSE); more;
         more = cursor.Next(&payload, FALSE)) {
        CQrvEntityAsn asn;
        RecReadText(asn, payload);
        if (asn.PageDBID.Compare(page->PageDBID) == 0)
            page->EntityAsnAdd(&asn);
    }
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
