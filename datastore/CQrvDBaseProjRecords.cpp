// CQrvDBaseProjRecords.cpp: the project database's projects, drawings, menu tree and the
// project export.
#include <algorithm>
#include <cstdlib>

#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvDCursor.h"
#include "datastore/CQrvDTbl.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "datastore/CQrvStoreSeams.h"
#include "datastore/QrvDBID.h"
#include "datastore/RecItems.h"
#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"

namespace {

const char* Txt(const char* s) { return s ? s : ""; }

// The prefix of the records under an id: id, "-", cut to the key field of the table.
CString SubPrefix(CQrvDTbl* tbl, const char* id, int index = 0)
{
    CString prefix;
    prefix.Format("%s%c", Txt(id), DBID_SEP);
    tbl->KeyTrim(prefix, index);
    return prefix;
}

} // namespace

BOOL CQrvDBaseProj::ProjGet(const char* projDBID, CQrvProjInfo* proj, BOOL* unread)
{
    CQrvDTbl* tbl = m_tbl[TBL_PROJECT];
    if (unread)
        *unread = tbl ? FALSE : TRUE;
    CString payload;
    BOOL failed = FALSE;
    if (!tbl || !proj || !tbl->Read(Txt(projDBID), &payload, 0, FALSE, &failed)) {
        if (failed) {
            FailureNote(tbl);
            if (unread)
                *unread = TRUE;
        }
        return FALSE;
    }
    RecReadText(*proj, payload);
    return TRUE;
}

BOOL CQrvDBaseProj::ProjPut(CQrvProjInfo* proj)
{
    CQrvDTbl* tbl = m_tbl[TBL_PROJECT];
    if (!tbl || !proj)
        return FALSE;
    // The stored sub-id counter may have moved on since the record given was read (in another
    // program, or through another copy): it is read under its lock in the work that writes.
    CQrvDBaseWork work(m_db, TRUE);
    if (!work.Began())
        return FALSE;
    CString payload;
    BOOL failed = FALSE;
    if (tbl->Read(proj->ProjDBID, &payload, 0, TRUE, &failed)) {
        CQrvProjInfo stored;
        RecReadText(stored, payload);
        proj->LastSubID = std::max(proj->LastSubID, stored.LastSubID);
    } else if (failed) {
        tbl->Unlock();
        return FALSE;
    }
    BOOL ok = tbl->Write(proj->ProjDBID, "", RecWriteText(*proj));
    tbl->Unlock();
    const BOOL stored = work.Commit();
    return ok && stored;
}

BOOL CQrvDBaseProj::ProjSubIDsAlloc(const char* projDBID, int count, int& first)
{
    CQrvDTbl* tbl = m_tbl[TBL_PROJECT];
    CQrvDTbl* drawings = m_tbl[TBL_DRAWING];
    CQrvDTbl* sheets = m_tbl[TBL_SHEET];
    if (!tbl || !drawings || !sheets || count < 1)
        return FALSE;
    CQrvDBaseWork work(m_db, TRUE);
    if (!work.Began())
        return FALSE;
    CString payload;
    if (!tbl->Read(Txt(projDBID), &payload, 0, TRUE)) {
        tbl->Unlock();
        return FALSE;
    }
    CQrvProjInfo proj;
    RecReadText(proj, payload);
    // The first run of count numbers after the counter that no drawing or worksheet holds.
    // The searches lock what they find, so that the counter's lock stays with the others.
    int n = 0;
    const auto taken = [&](const CString& id, BOOL& failed) {
        BOOL held = drawings->Read(id, nullptr, 0, TRUE, &failed);
        if (!held && !failed)
            held = sheets->Read(id, nullptr, 0, TRUE, &failed);
        return held;
    };
    if (!DBIDFreeRunFind(projDBID, proj.LastSubID + 1, count, taken, n)) {
        tbl->Unlock();
        return FALSE;
    }
    proj.LastSubID = n + count - 1;
    BOOL ok = tbl->Write(Txt(projDBID), "", RecWriteText(proj));
    tbl->Unlock();
    const BOOL stored = work.Commit();
    if (!ok || !stored)
        return FALSE;
    first = n;
    return TRUE;
}

void CQrvDBaseProj::ProjListGet(BOOL withInactive, CTypedPtrArray<CPtrArray, CQrvProjInfo*>& out)
{
    CQrvDTbl* tbl = m_tbl[TBL_PROJECT];
    if (!tbl)
        return;
    CString payload;
    for (BOOL more = tbl->First(&payload, 0, FALSE); more; more = tbl->Next(&payload, 0, FALSE)) {
        CQrvProjInfo* proj = new CQrvProjInfo;
        RecReadText(*proj, payload);
        if (proj->Inactive && !withInactive) {
            delete proj;
            continue;
        }
        out.Add(proj);
    }
}

void CQrvDBaseProj::ProjListItems(const CQrvProjInfo* source, CStringArray& names, CArray<int, int>& ids)
{
    CTypedPtrArray<CPtrArray, CQrvProjInfo*> projects;
    ProjListGet(TRUE, projects);
    for (INT_PTR i = 0; i < projects.GetSize(); ++i) {
        const CQrvProjInfo* proj = projects[i];
        int id = std::atoi(proj->ProjDBID);
        if (source && (proj->ActvSys.Compare(source->ActvSys) != 0 || id == std::atoi(source->ProjDBID)))
            continue;
        names.Add(proj->ProjName);
        ids.Add(id);
    }
    ProjInfoArrayFree(projects);
}

BOOL CQrvDBaseProj::ProjFindByNum(const char* projNum, CString* name)
{
    CQrvDTbl* tbl = m_tbl[TBL_PROJECT];
    if (!tbl)
        return FALSE;
    CString payload;
    for (BOOL more = tbl->First(&payload, 0, FALSE); more; more = tbl->Next(&payload, 0, FALSE)) {
        CQrvProjInfo proj;
        RecReadText(proj, payload);
        if (proj.ProjNum.Compare(Txt(projNum)) == 0) {
            if (name)
                *name = proj.ProjName;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CQrvDBaseProj::DwgGet(const char* dwgDBID, CQrvDwgInfo* dwg, BOOL* unread)
{
    CQrvDTbl* tbl = m_tbl[TBL_DRAWING];
    if (unread)
        *unread = tbl ? FALSE : TRUE;
    CString payload;
    BOOL failed = FALSE;
    if (!tbl || !dwg || !tbl->Read(Txt(dwgDBID), &payload, 0, FALSE, &failed)) {
        if (failed) {
            FailureNote(tbl);
            if (unread)
                *unread = TRUE;
        }
        return FALSE;
    }
    RecReadText(*dwg, payload);
    return TRUE;
}

BOOL CQrvDBaseProj::DwgPut(CQrvDwgInfo* dwg)
{
    CQrvDTbl* tbl = m_tbl[TBL_DRAWING];
    if (!tbl || !dwg)
        return FALSE;
    CString key2;
    dwg->Key2Get(key2);
    return tbl->Write(dwg->DwgDBID, key2, RecWriteText(*dwg));
}

void CQrvDBaseProj::DwgListGet(const char* projDBID, CTypedPtrArray<CPtrArray, CQrvDwgInfo*>& out)
{
    CQrvDTbl* tbl = m_tbl[TBL_DRAWING];
    if (!tbl)
        return;
    CQrvDCursor cursor(tbl, 0, TRUE);
    CString payload;
    for (BOOL more = cursor.First(SubPrefix(tbl, projDBID), &payload, TRUE); more;
         more = cursor.Next(&payload, TRUE)) {
        CQrvDwgInfo* dwg = new CQrvDwgInfo;
        RecReadText(*dwg, payload);
        out.Add(dwg);
    }
    // The walk's locks go with it, so that no other program waits on these records.
    tbl->Unlock();
}

BOOL CQrvDBaseProj::DwgDelete(const char* projDBID, const char* dwgDBID, BOOL* unread)
{
    if (unread)
        *unread = FALSE;
    CQrvDTbl* pages = m_tbl[TBL_PAGE];
    if (!pages)
        return TRUE; // no database: nothing of the drawing is stored
    // The drawing goes as one piece of work: its assignments, the pages made for it alone and
    // its record, all of them or, on any failure, none; the answer says which.
    CQrvDBaseWork work(m_db);
    if (!work.Began())
        return FALSE;
    // Everything the delete depends on is read first, under record locks, before anything
    // changes. Pages made for the drawing's entities go with it when no other drawing holds
    // entities assigned to them. The drawing list of a page is not part of its record: it comes
    // from the stored assignments, so it is taken before they are deleted. A page whose
    // assignments were not all read might be another drawing's too: the delete is then refused
    // whole, so that no such page is taken for this drawing's alone.
    CStringArray doomed;
    BOOL read = TRUE;
    {
        CQrvDCursor cursor(pages, 0, TRUE);
        CString payload;
        for (BOOL more = cursor.First(SubPrefix(pages, projDBID), &payload, TRUE); more;
             more = cursor.Next(&payload, TRUE)) {
            CQrvSheetPage page;
            RecReadText(page, payload);
            if (page.Create != QRV_PAGE_ENTASN)
                continue;
            if (!PageEntityAsnLoad(&page, TRUE)) {
                read = FALSE;
                break;
            }
            if (page.Drawings.GetSize() == 1 && page.Drawings[0].Compare(Txt(dwgDBID)) == 0)
                doomed.Add(page.PageDBID);
        }
        if (cursor.Failed())
            read = FALSE; // the pages past the failure are not known
    }
    if (!read) {
        pages->Unlock();
        if (unread)
            *unread = TRUE;
        return FALSE;
    }
    for (INT_PTR i = 0; i < doomed.GetSize(); ++i) {
        if (!pages->Delete(doomed[i], 0))
            return FALSE; // the work is dropped
    }
    // A failed delete in the walk drops the whole work, which the commit then reports.
    TblPrefixDelete(dwgDBID, TBL_ENTITYASN);
    if (m_tbl[TBL_DRAWING] && !m_tbl[TBL_DRAWING]->Delete(Txt(dwgDBID), 0))
        return FALSE;
    return work.Commit();
}

void CQrvDBaseProj::MenuTreeStore(const char* projDBID, const char* menuDBID, CQrvMemNode* mem, int level)
{
    CQrvDTbl* tbl = m_tbl[TBL_MENUTREE];
    if (!tbl || !mem)
        return;
    // The whole tree is stored as one piece of work (the levels below join the top one).
    CQrvDBaseWork work(m_db);
    CQrvMenuNode node;
    node.FromMem(mem);
    node.MenuDBID = Txt(menuDBID);
    node.Level = level;
    CString key2, payload;
    key2.Format("%s%c%s", Txt(projDBID), DBID_SEP, node.SheetID.GetString());
    node.WriteText(payload);
    tbl->Write(node.MenuDBID, key2, payload);
    CArray<CQrvMemNode*, CQrvMemNode*> children;
    QrvMemSeam()->MenuChildren(mem, children);
    // Children are numbered without gaps, as loading stops at the first missing number.
    for (INT_PTR i = 0; i < children.GetSize(); ++i) {
        CString childID;
        DBIDNumMake(childID, node.MenuDBID, static_cast<int>(i));
        MenuTreeStore(projDBID, childID, children[i], level + 1);
    }
    work.Commit();
}

CQrvMenuNode* CQrvDBaseProj::MenuTreeLoad(const char* menuDBID, CQrvMenuNode* parent, CMapStringToPtr& sheets,
                                          CMapStringToPtr& products)
{
    CQrvDTbl* tbl = m_tbl[TBL_MENUTREE];
    CString payload;
    if (!tbl || !tbl->Read(Txt(menuDBID), &payload, 0, FALSE))
        return nullptr;
    CQrvMenuNode* node = new CQrvMenuNode;
    node->ReadText(payload);
    node->Parent = parent;
    if (parent) {
        node->Level = parent->Level + 1;
        if (node->EndNode) {
            parent->IssueCntAdd(node->IssueCnt);
            parent->PageCntAdd(node->PageCnt);
            parent->ReqdCntAdd(node->ReqdCnt);
        }
    } else if (!node->EndNode) {
        node->IssueCnt = 0;
        node->PageCnt = 0;
        node->ReqdCnt = 0;
    }
    sheets.SetAt(node->SheetID, node);
    if (!node->ProdType.IsEmpty())
        products.SetAt(node->ProdType, node);
    for (int n = 0;; ++n) {
        CString childID;
        DBIDNumMake(childID, Txt(menuDBID), n);
        CQrvMenuNode* child = MenuTreeLoad(childID, node, sheets, products);
        if (!child)
            break;
        node->ChildAdd(child);
        child->Index = n;
    }
    return node;
}

BOOL CQrvDBaseProj::MenuNodePut(CQrvMenuNode* node)
{
    CQrvDTbl* tbl = m_tbl[TBL_MENUTREE];
    if (!tbl || !node)
        return FALSE;
    CString proj, key2, payload;
    DBIDProjGet(node->MenuDBID, proj);
    key2.Format("%s%c%s", proj.GetString(), DBID_SEP, node->SheetID.GetString());
    node->WriteText(payload);
    return tbl->Write(node->MenuDBID, key2, payload);
}

BOOL CQrvDBaseProj::MenuNodeCountsAdd(const char* projDBID, const char* sheetID, int issues, int pages)
{
    CQrvDTbl* tbl = m_tbl[TBL_MENUTREE];
    if (!tbl)
        return FALSE;
    // The counts are read under their lock and written in one piece of work, so that another
    // program's addition between the read and the write is not lost.
    CQrvDBaseWork work(m_db, TRUE);
    if (!work.Began())
        return FALSE;
    CString prefix;
    prefix.Format("%s%c%s", Txt(projDBID), DBID_SEP, Txt(sheetID));
    tbl->KeyTrim(prefix, 1);
    CQrvDCursor cursor(tbl, 1, TRUE);
    CString payload;
    BOOL found = FALSE;
    for (BOOL more = cursor.First(prefix, &payload, TRUE); more; more = cursor.Next(&payload, TRUE)) {
        CQrvMenuNode node;
        node.ReadText(payload);
        if (node.SheetID.Compare(Txt(sheetID)) != 0)
            continue;
        node.CountsAdd(issues, pages);
        found = MenuNodePut(&node);
        break;
    }
    tbl->Unlock();
    const BOOL stored = work.Commit();
    return found && stored;
}

template <class Record>
void CQrvDBaseProj::Export(int table, const char* prefix, CRStrmOut& out, const char* keyword)
{
    CQrvDTbl* tbl = TblGet(table);
    if (!tbl)
        return;
    CQrvDCursor cursor(tbl, 0, TRUE);
    CString payload;
    for (BOOL more = cursor.First(SubPrefix(tbl, prefix), &payload, TRUE); more; more = cursor.Next(&payload, TRUE)) {
        Record rec;
        RecReadText(rec, payload);
        out.BeginObject(keyword);
        rec.Write(out);
        out.EndObject();
    }
    // The walk's locks go with it, so that no other program waits on these records.
    tbl->Unlock();
}

void CQrvDBaseProj::DwgExport(const char* projDBID, CRStrmOut& out, const char* keyword)
{
    Export<CQrvDwgInfo>(TBL_DRAWING, projDBID, out, keyword);
}

void CQrvDBaseProj::MenuRootExport(const char* projDBID, CRStrmOut& out, const char* keyword)
{
    CQrvDTbl* tbl = m_tbl[TBL_MENUTREE];
    CString payload;
    if (!tbl)
        return;
    if (tbl->Read(Txt(projDBID), &payload, 0, TRUE)) {
        CQrvMenuNode node;
        node.ReadText(payload);
        out.BeginObject(keyword);
        node.Write(out);
        out.EndObject();
    }
    tbl->Unlock();
}

void CQrvDBaseProj::MenuTreeExport(const char* projDBID, CRStrmOut& out, const char* keyword)
{
    Export<CQrvMenuNode>(TBL_MENUTREE, projDBID, out, keyword);
}

void CQrvDBaseProj::SheetExport(const char* projDBID, CRStrmOut& out, const char* keyword)
{
    Export<CQrvSheet>(TBL_SHEET, projDBID, out, keyword);
}

void CQrvDBaseProj::PageExport(const char* projDBID, CRStrmOut& out, const char* keyword)
{
    Export<CQrvSheetPage>(TBL_PAGE, projDBID, out, keyword);
}

void CQrvDBaseProj::EntityAsnExport(const char* projDBID, CRStrmOut& out, const char* keyword)
{
    Export<CQrvEntityAsn>(TBL_ENTITYASN, projDBID, out, keyword);
}
