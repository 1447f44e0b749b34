// CQrvEntityDlt.cpp: the erased-entity record: collecting what the erase takes, restoring it,
// and writing the erase or its undoing to the project database.
#include "coordination/CQrvEntityDlt.h"

#include "coordination/CQrvDwgCopyPlan.h"
#include "coordination/CQrvProject.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvSheetPage.h"

CQrvEntityDlt::CQrvEntityDlt(const char* dwgDBID, const char* entInstId, CQrvProject* project)
    : m_dwgDBID(dwgDBID ? dwgDBID : ""), m_entInstId(entInstId ? entInstId : ""), m_project(project)
{
}

CQrvEntityDlt::~CQrvEntityDlt()
{
    for (INT_PTR i = m_pages.GetSize() - 1; i >= 0; --i)
        delete m_pages[i];
    m_pages.RemoveAll();
    EntityAsnArrayFree(m_asns);
}

// What deleting the page takes off its worksheet's counts: a live page its issues (deleted, it
// is still counted among the pages), a deleted one its place among the pages (it is gone).
static void DeletionCounts(const CQrvSheetPage& page, int& issues, int& pages)
{
    const BOOL live = page.DltState == QRV_PAGE_LIVE;
    // A live page with 3 issues gives issues 3 and pages 0; a page already deleted gives 0 and 1.
    // The state must be the one from before the deletion, so callers pass a page that still
    // carries it.
    issues = live ? page.IssueCntGet() : 0;
    pages = live ? 0 : 1;
}

// Takes the entity out of the project in memory and keeps what is needed to put it back. Nothing
// is written to the database here; Apply does that from the two arrays filled below.
void CQrvEntityDlt::Load()
{
    if (!m_project)
        return;
    // The assignments are collected first because the loop below takes them off their pages. They
    // stay in the record even when their page is not deleted.
    m_project->GetEntityAsns(m_dwgDBID, m_entInstId, nullptr, m_asns);
    for (INT_PTR i = 0; i < m_asns.GetSize(); ++i) {
        CQrvEntityAsn* asn = m_asns[i];
        if (!m_project->PageAsnRemove(asn))
            continue;
        // The page's state and the stored counts are written at the save (Apply).
        auto* copy = new CQrvSheetPage;
        // The copy joins the record only when the page was really deleted, otherwise it is freed
        // here. Its DltState is read later as the state before the erase, which Apply, Undo and
        // Restore all depend on.
        if (m_project->DeleteSheetPage(asn->SheetID, asn->Page, copy, FALSE))
            m_pages.Add(copy);
        else
            delete copy;
    }
}

void CQrvEntityDlt::Restore()
{
    if (!m_project)
        return;
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
        // A page that could not be brought back is left out of the counts as well.
        if (!m_project->UndeletePage(m_pages[i], nullptr))
            continue;
        int issues = 0, pages = 0;
        DeletionCounts(*m_pages[i], issues, pages);
        m_project->AddLiveCounts(m_pages[i]->SheetID, issues, pages);
    }
    // The assignments follow the pages, so that a page deleted with the entity is there again when
    // its assignment is added.
    for (INT_PTR i = 0; i < m_asns.GetSize(); ++i)
        m_project->PageAsnAdd(m_asns[i]);
}

BOOL CQrvEntityDlt::Apply()
{
    CQrvDBaseProj* db = ProjDBaseGet();
    for (INT_PTR i = 0; i < m_asns.GetSize(); ++i) {
        // An assignment that was never stored (still pending when the entity went) has
        // nothing to delete: only a refused write counts as a failure.
        if (!db->EntityAsnDelete(m_asns[i]) && !db->IsOpen())
            return FALSE;
    }
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
        CQrvSheetPage* page = m_pages[i];
        const BOOL live = page->DltState == QRV_PAGE_LIVE;
        // Deletion goes one step at a time: a live page becomes deleted, an already deleted one
        // becomes gone. The new state goes to the database only; the saved copy keeps its old one,
        // so Undo can write it back.
        if (!db->PageDltSet(page->PageDBID, live ? QRV_PAGE_DELETED : QRV_PAGE_GONE) && !db->IsOpen())
            return FALSE;
        int issues = 0, pages = 0;
        DeletionCounts(*page, issues, pages);
        if (m_project)
            m_project->AddMenuCounts(page->SheetID, -issues, -pages);
    }
    return TRUE;
}

// The project whose counts a save-as copy changes: the plan's target, else this one.
static CQrvProject* CountsProject(CQrvDwgCopyPlan* plan, CQrvProject* own)
{
    return plan && plan->m_targetProject ? plan->m_targetProject : own;
}

// Repeats the erase on the pages made by a save under a new name. The record knows only the
// source's ids, so each one is looked up in the plan, and entries whose page has no copy are
// skipped. Write results are not reported to the caller.
void CQrvEntityDlt::ApplySaveAs(CQrvDwgCopyPlan* plan)
{
    if (!plan)
        return;
    CQrvDBaseProj* db = ProjDBaseGet();
    for (INT_PTR i = 0; i < m_asns.GetSize(); ++i) {
        const CQrvEntityAsn* asn = m_asns[i];
        CQrvSheetPage* copy = plan->FindPage(asn->SheetID, asn->PageDBID);
        if (!copy)
            continue;
        // The keys are changed on a local copy, because the record must keep the source drawing's
        // ids for Apply, Undo and later plan lookups.
        CQrvEntityAsn moved(*asn);
        moved.DwgDBID = plan->m_newDwgDBID;
        moved.PageSet(copy->PageDBID);
        db->EntityAsnDelete(&moved);
    }
    CQrvProject* counts = CountsProject(plan, m_project);
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
        const CQrvSheetPage* page = m_pages[i];
        CQrvSheetPage* copy = plan->FindPage(page->SheetID, page->PageDBID);
        if (!copy)
            continue;
        // The next state follows from the copy's own DltState, not from the saved page's, and so
        // do the counts taken off.
        const BOOL live = copy->DltState == QRV_PAGE_LIVE;
        db->PageDltSet(copy->PageDBID, live ? QRV_PAGE_DELETED : QRV_PAGE_GONE);
        int issues = 0, pages = 0;
        DeletionCounts(*copy, issues, pages);
        if (counts)
            counts->AddMenuCounts(copy->SheetID, -issues, -pages);
    }
}

// Reverses Apply in the opposite order, pages before the assignments on them. It stops at the
// first write that fails, and here, unlike in Apply, a failure counts even while the database is
// open.
BOOL CQrvEntityDlt::Undo()
{
    CQrvDBaseProj* db = ProjDBaseGet();
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
        CQrvSheetPage* page = m_pages[i];
        if (!db->PagePut(page))
            return FALSE;
        // Back what Apply took off.
        int issues = 0, pages = 0;
        // The saved page still has its state from before the erase, so the numbers match Apply's:
        // a live page with 3 issues lost 3 there and gets 3 back here.
        DeletionCounts(*page, issues, pages);
        if (m_project)
            m_project->AddMenuCounts(page->SheetID, issues, pages);
    }
    for (INT_PTR i = 0; i < m_asns.GetSize(); ++i) {
        if (!db->EntityAsnPut(m_asns[i]))
            return FALSE;
    }
    return TRUE;
}

// The counterpart of ApplySaveAs: the page copies are written back first, then the assignments
// under the new drawing and page ids.
void CQrvEntityDlt::UndoSaveAs(CQrvDwgCopyPlan* plan)
{
    if (!plan)
        return;
    CQrvDBaseProj* db = ProjDBaseGet();
    CQrvProject* counts = CountsProject(plan, m_project);
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
        const CQrvSheetPage* page = m_pages[i];
        CQrvSheetPage* copy = plan->FindPage(page->SheetID, page->PageDBID);
        if (!copy)
            continue;
        // ApplySaveAs changed the state in the database only, so the copy in memory still holds
        // the earlier one. Writing it whole restores the page, and DeletionCounts gives the same
        // numbers as before.
        db->PagePut(copy);
        int issues = 0, pages = 0;
        DeletionCounts(*copy, issues, pages);
        if (counts)
            counts->AddMenuCounts(copy->SheetID, issues, pages);
    }
    for (INT_PTR i = 0; i < m_asns.GetSize(); ++i) {
        const CQrvEntityAsn* asn = m_asns[i];
        CQrvSheetPage* copy = plan->FindPage(asn->SheetID, asn->PageDBID);
        if (!copy)
            continue;
        CQrvEntityAsn moved(*asn);
        moved.DwgDBID = plan->m_newDwgDBID;
        moved.PageSet(copy->PageDBID);
        db->EntityAsnPut(&moved);
    }
}

// Forgets everything the record holds for a page, so that a later Restore, Apply or Undo no longer
// touches it. A null sheet id is compared as an empty one.
void CQrvEntityDlt::OnPageDelete(const char* sheetID, int page)
{
    const CString sheet(sheetID ? sheetID : "");
    // Running backwards keeps the indexes still to be visited valid after RemoveAt, and the object
    // is deleted first because the array holds bare pointers.
    for (INT_PTR i = m_asns.GetSize() - 1; i >= 0; --i) {
        if (m_asns[i]->Page == page && m_asns[i]->SheetID.Compare(sheet) == 0) {
            delete m_asns[i];
            m_asns.RemoveAt(i);
        }
    }
    for (INT_PTR i = m_pages.GetSize() - 1; i >= 0; --i) {
        if (m_pages[i]->Page == page && m_pages[i]->SheetID.Compare(sheet) == 0) {
            delete m_pages[i];
            m_pages.RemoveAt(i);
        }
    }
}

// Looks only at the pages deleted with the entity. An assignment in the record whose page stayed
// does not count as a reference.
BOOL CQrvEntityDlt::RefersToPage(const char* sheetID, int page) const
{
    for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
        if (m_pages[i]->Page == page && m_pages[i]->SheetID.Compare(sheetID ? sheetID : "") == 0)
            return TRUE;
    }
    return FALSE;
}

// Adds copies of the matching assignments to the caller's array, which then owns them. The drawing
// must match, while a null or empty entity or page id lets every value through: with only a page
// id given, all the record's assignments on that page are added. Entries already in the array are
// kept.
void CQrvEntityDlt::CollectAsns(CQrvEntityAsnArray& out, const char* dwgDBID, const char* entInstId,
                                const char* pageDBID) const
{
    if (m_dwgDBID.Compare(dwgDBID ? dwgDBID : "") != 0)
        return;
    for (INT_PTR i = 0; i < m_asns.GetSize(); ++i) {
        const CQrvEntityAsn* asn = m_asns[i];
        if (entInstId && *entInstId && asn->EntInstID.Compare(entInstId) != 0)
            continue;
        if (pageDBID && *pageDBID && asn->PageDBID.Compare(pageDBID) != 0)
            continue;
        out.Add(new CQrvEntityAsn(*asn));
    }
}

void CQrvEntityDlt::SubtractAsns(CQrvEntityAsnArray& asns) const
{
    EntityAsnArraySubtract(m_asns, asns);
}
