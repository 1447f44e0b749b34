// CQrvTrx.cpp: the pending drawing transactions (new drawing, assignment, erase, un-erase, page
// added or changed) and the manager that applies them, in recording order, when their drawing
// is saved, as one piece of work. A write the database refuses leaves its transaction, and the
// drawing's later ones, pending for the next save, so that nothing is lost and nothing is
// written out of order.
#include "coordination/CQrvTrx.h"

#include "coordination/CCadEntity.h"
#include "coordination/CQrvDwgCopyPlan.h"
#include "coordination/CQrvEntityDlt.h"
#include "coordination/CQrvInterface.h"
#include "coordination/CQrvProject.h"
#include "datastore/CQrvDBase.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "foundation/CRStrmIn.h"
#include "foundation/CRStrmOut.h"
#include "foundation/CRTraceLog.h"

#include <string>
#include <unordered_set>

namespace {

const char* Txt(const char* s) { return s ? s : ""; }

// An empty or null filter matches everything.
bool Matches(const CString& value, const char* filter)
{
    return !filter || !*filter || value.Compare(filter) == 0;
}

} // namespace

void CQrvTrx::ApplySaveAs(CQrvDwgCopyPlan* plan)
{
    (void)plan;
}

// ---- a new drawing -------------------------------------------------------------------------

CQrvTrxDwgNew::CQrvTrxDwgNew(CQrvProject* project, const char* dwgDBID, const char* path) : CQrvTrx(project, dwgDBID)
{
    m_dwg.DwgDBID = m_dwgDBID;
    m_dwg.Pathname = Txt(path);
}

void CQrvTrxDwgNew::ApplySaveAs(CQrvDwgCopyPlan* plan)
{
    if (!plan)
        return;
    m_dwgDBID = plan->m_newDwgDBID;
    m_dwg.DwgDBID = m_dwgDBID;
    // The copy's record names the file it went to, which the plan has written already.
    if (!plan->m_newPath.IsEmpty())
        m_dwg.Pathname = plan->m_newPath;
    Apply(m_dwgDBID);
}

BOOL CQrvTrxDwgNew::Apply(const char* dwgDBID)
{
    if (!ProjDBaseGet()->DwgPut(&m_dwg))
        return FALSE;
    return CQrvTrx::Apply(dwgDBID);
}

void CQrvTrxDwgNew::Trace()
{
    CRTraceLog::Get()->Printf("TrxDwgNew: Pathname=\"%s\"\n", m_dwg.Pathname.GetString());
}

// ---- an entity assigned to a page ----------------------------------------------------------

CQrvTrxEntityAsn::CQrvTrxEntityAsn(CQrvProject* project, CCadEntity* entity, CQrvSheetPage* page)
    : CQrvTrx(project, EntityDwgDBID(entity))
{
    if (page) {
        m_asn.PageSet(page->PageDBID);
        m_asn.SheetID = page->SheetID;
    }
    m_asn.DwgDBID = m_dwgDBID;
    if (entity) {
        entity->GetHandle(m_asn.EntInstID);
        CString mapId;
        if (entity->GetMapId(mapId))
            m_asn.EntMapID = mapId;
    }
}

CQrvTrxEntityAsn::CQrvTrxEntityAsn(CQrvProject* project, const CQrvEntityAsn* asn)
    : CQrvTrx(project, asn ? asn->DwgDBID.GetString() : "")
{
    if (asn)
        m_asn = *asn;
}

void CQrvTrxEntityAsn::ApplySaveAs(CQrvDwgCopyPlan* plan)
{
    // Without a copy of its page the assignment stays pending under the old drawing.
    CQrvSheetPage* copy = plan ? plan->FindPage(m_asn.SheetID, m_asn.PageDBID) : nullptr;
    if (!copy)
        return;
    m_dwgDBID = plan->m_newDwgDBID;
    m_asn.DwgDBID = m_dwgDBID;
    m_asn.PageSet(copy->PageDBID);
    Apply(m_dwgDBID);
}

BOOL CQrvTrxEntityAsn::Apply(const char* dwgDBID)
{
    if (!ProjDBaseGet()->EntityAsnPut(&m_asn))
        return FALSE;
    return CQrvTrx::Apply(dwgDBID);
}

BOOL CQrvTrxEntityAsn::OnPageDelete(const char* sheetID, int page)
{
    return RefersToPage(sheetID, page);
}

BOOL CQrvTrxEntityAsn::RefersToPage(const char* sheetID, int page)
{
    return m_asn.Page == page && m_asn.SheetID.Compare(Txt(sheetID)) == 0 ? TRUE : FALSE;
}

void CQrvTrxEntityAsn::Trace()
{
    CRTraceLog::Get()->Printf("TrxEntityAsn: EntInstID=\"%s\"\n", m_asn.EntInstID.GetString());
}

// ---- an entity erased ----------------------------------------------------------------------

CQrvTrxEntityDlt::CQrvTrxEntityDlt(CQrvProject* project, CQrvEntityDlt* record)
    : CQrvTrx(project, record ? record->m_dwgDBID.GetString() : ""), m_record(record)
{
}

void CQrvTrxEntityDlt::ApplySaveAs(CQrvDwgCopyPlan* plan)
{
    if (m_record)
        m_record->ApplySaveAs(plan);
    if (plan)
        m_dwgDBID = plan->m_newDwgDBID;
    m_done = 1;
}

BOOL CQrvTrxEntityDlt::Apply(const char* dwgDBID)
{
    if (m_record && !m_record->Apply())
        return FALSE;
    return CQrvTrx::Apply(dwgDBID);
}

BOOL CQrvTrxEntityDlt::OnPageDelete(const char* sheetID, int page)
{
    if (m_record)
        m_record->OnPageDelete(sheetID, page);
    return FALSE;
}

BOOL CQrvTrxEntityDlt::RefersToPage(const char* sheetID, int page)
{
    return m_record ? m_record->RefersToPage(sheetID, page) : FALSE;
}

void CQrvTrxEntityDlt::Trace()
{
    CRTraceLog::Get()->Printf("TrxEntityDlt: EntInstID=\"%s\"\n", m_record ? m_record->m_entInstId.GetString() : "");
}

// ---- an erase undone -----------------------------------------------------------------------

CQrvTrxEntityUnDlt::CQrvTrxEntityUnDlt(CQrvProject* project, CQrvEntityDlt* record)
    : CQrvTrx(project, record ? record->m_dwgDBID.GetString() : ""), m_record(record)
{
}

void CQrvTrxEntityUnDlt::ApplySaveAs(CQrvDwgCopyPlan* plan)
{
    if (m_record)
        m_record->UndoSaveAs(plan);
    if (plan)
        m_dwgDBID = plan->m_newDwgDBID;
    m_done = 1;
}

BOOL CQrvTrxEntityUnDlt::Apply(const char* dwgDBID)
{
    if (m_record && !m_record->Undo())
        return FALSE;
    return CQrvTrx::Apply(dwgDBID);
}

BOOL CQrvTrxEntityUnDlt::OnPageDelete(const char* sheetID, int page)
{
    if (m_record)
        m_record->OnPageDelete(sheetID, page);
    return FALSE;
}

BOOL CQrvTrxEntityUnDlt::RefersToPage(const char* sheetID, int page)
{
    return m_record ? m_record->RefersToPage(sheetID, page) : FALSE;
}

void CQrvTrxEntityUnDlt::Trace()
{
    CRTraceLog::Get()->Printf("TrxEntityUnDlt: EntInstID=\"%s\"\n", m_record ? m_record->m_entInstId.GetString() : "");
}

// ---- a page added or changed ---------------------------------------------------------------

CQrvTrxPageAddUpd::CQrvTrxPageAddUpd(CQrvProject* project, CQrvSheetPage* page, const char* dwgDBID, int issueDelta,
                                     int pageDelta)
    : CQrvTrx(project, dwgDBID), m_issueDelta(issueDelta), m_pageDelta(pageDelta)
{
    if (!page)
        return;
    m_page = page->Page;
    // The page as it is now, as one line of object text: later changes are later transactions.
    CRStrmStrOut out;
    page->Write(out);
    m_pageText = Txt(out.GetText());
    m_pageDBID = page->PageDBID;
    m_sheetID = page->SheetID;
    if (page->Sheet) {
        if (CQrvPropDefn* defn = page->Sheet->PropDefnPage())
            m_defnPage = defn->DefID;
    }
}

void CQrvTrxPageAddUpd::ApplySaveAs(CQrvDwgCopyPlan* plan)
{
    if (!plan) {
        m_done = 1;
        return;
    }
    CQrvSheetPage page;
    {
        CRStrmStrIn in(m_pageText);
        page.Read(in);
    }
    const CString oldId = m_pageDBID;
    CString newId;
    BOOL deposit = FALSE;
    if (CQrvSheetPage* copy = plan->FindPage(m_sheetID, oldId)) {
        for (INT_PTR i = 0; i < copy->Drawings.GetSize(); ++i)
            page.DwgAdd(copy->Drawings[i]);
        newId = copy->PageDBID;
    } else if (ProjDBaseGet()->PageDBIDNew(plan->m_tgtProjDBID, m_sheetID, newId)) {
        // A page the plan did not copy (made since the last save) gets a number of its own
        // in the target worksheet; later transactions find it through the plan.
        INT_PTR at = -1;
        if (page.DwgFind(plan->m_dwgDBID, &at))
            page.Drawings.RemoveAt(at);
        page.DwgAdd(plan->m_newDwgDBID);
        deposit = TRUE;
    } else {
        newId.Empty();
    }
    if (!newId.IsEmpty()) {
        m_pageDBID = newId;
        page.PageDBIDSet(m_pageDBID);
        if (!m_defnPage.IsEmpty())
            page.PageNumValueSet(m_defnPage);
        m_page = page.Page;
        if (deposit)
            plan->AddPage(oldId, &page);
        CRStrmStrOut out;
        page.Write(out);
        m_pageText = Txt(out.GetText());
        ProjDBaseGet()->PagePutText(m_pageDBID, m_pageText);
        CQrvProject* counts = plan->m_targetProject ? plan->m_targetProject : m_project;
        if (counts)
            counts->AddMenuCounts(m_sheetID, m_issueDelta, m_pageDelta);
    }
    m_dwgDBID = plan->m_newDwgDBID;
    m_done = 1;
}

BOOL CQrvTrxPageAddUpd::Apply(const char* dwgDBID)
{
    if (!ProjDBaseGet()->PagePutText(m_pageDBID, m_pageText))
        return FALSE;
    if (m_project)
        m_project->AddMenuCounts(m_sheetID, m_issueDelta, m_pageDelta);
    return CQrvTrx::Apply(dwgDBID);
}

BOOL CQrvTrxPageAddUpd::OnPageDelete(const char* sheetID, int page)
{
    return RefersToPage(sheetID, page);
}

BOOL CQrvTrxPageAddUpd::RefersToPage(const char* sheetID, int page)
{
    return m_page == page && m_sheetID.Compare(Txt(sheetID)) == 0 ? TRUE : FALSE;
}

void CQrvTrxPageAddUpd::Trace()
{
    CRTraceLog::Get()->Printf("TrxPageAddUpd: SheetID=\"%s\", Page=%d", m_sheetID.GetString(), m_page);
}

// ---- the manager ---------------------------------------------------------------------------

CQrvTrxMgr::~CQrvTrxMgr()
{
    for (INT_PTR i = m_trx.GetSize() - 1; i >= 0; --i)
        delete m_trx.GetAt(i);
    m_trx.RemoveAll();
}

const CString* CQrvTrxMgr::EntityOf(CQrvTrx* trx)
{
    if (auto* asnTrx = dynamic_cast<CQrvTrxEntityAsn*>(trx))
        return &asnTrx->m_asn.EntInstID;
    if (auto* dlt = dynamic_cast<CQrvTrxEntityDlt*>(trx))
        return dlt->m_record ? &dlt->m_record->m_entInstId : nullptr;
    if (auto* unDlt = dynamic_cast<CQrvTrxEntityUnDlt*>(trx))
        return unDlt->m_record ? &unDlt->m_record->m_entInstId : nullptr;
    return nullptr;
}

void CQrvTrxMgr::Add(CQrvTrx* trx)
{
    if (!trx)
        return;
    trx->Mark(trx->m_dwgDBID);
    trx->SetPending(trx->m_dwgDBID);
    m_trx.Add(trx);
    if (const CString* entity = EntityOf(trx))
        m_byEntity[entity->GetString()].push_back(trx);
}

void CQrvTrxMgr::Drop(INT_PTR index)
{
    CQrvTrx* trx = m_trx.GetAt(index);
    if (const CString* entity = EntityOf(trx)) {
        auto found = m_byEntity.find(entity->GetString());
        if (found != m_byEntity.end()) {
            std::vector<CQrvTrx*>& list = found->second;
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (*it == trx) {
                    list.erase(it);
                    break;
                }
            }
            if (list.empty())
                m_byEntity.erase(found);
        }
    }
    m_trx.RemoveAt(index);
    delete trx;
}

BOOL CQrvTrxMgr::OnDwgSave(const char* dwgDBID)
{
    CRTraceLog* log = CRTraceLog::Get();
    std::vector<CQrvTrx*> pending; // the drawing's changes not written yet, in order
    for (INT_PTR i = 0; i < m_trx.GetSize(); ++i) {
        CQrvTrx* trx = m_trx.GetAt(i);
        if (!trx->IsForDwg(dwgDBID)) {
            log->Printf("CQrvTrxMgr::OnDwgSave Skipping:");
            trx->Trace();
            continue;
        }
        if (!trx->IsMarked(dwgDBID))
            trx->Mark(dwgDBID);
        if (!trx->IsDone(dwgDBID))
            pending.push_back(trx);
    }
    // The changes go into one piece of work, stored at once (one flush of the database, however
    // many changes) or not at all, so that a crash never leaves a page stored without its
    // assignments or the other way round. The menu counts they add are summed by worksheet and
    // stored once in the same piece; the nodes in memory take them only with it. When a write
    // is refused, that change and the later ones stay pending (applied later, an older change
    // would overwrite a newer one): the piece is dropped and the changes before the refused one
    // are written again as a piece of their own.
    BOOL failed = FALSE;
    size_t count = pending.size();
    while (count > 0) {
        CQrvDBaseWork work(ProjDBaseGet()->DBaseGet());
        const BOOL inWork = work.Began();
        if (inWork && m_project)
            m_project->MenuCountsHold();
        size_t applied = 0;
        while (applied < count && pending[applied]->Apply(dwgDBID))
            ++applied;
        if (applied < count) {
            failed = TRUE;
            log->Printf("CQrvTrxMgr::OnDwgSave Not written, kept pending:");
            pending[applied]->Trace();
        }
        if (!inWork)
            break; // each change was stored on its own, as far as they went
        const BOOL stored = applied == count && (!m_project || m_project->MenuCountsStore()) && work.Commit();
        if (!stored) {
            // Nothing of the piece is in the database: its changes are pending again.
            for (size_t i = 0; i < applied; ++i)
                pending[i]->m_done = 0;
        }
        if (m_project)
            m_project->MenuCountsRelease(stored);
        if (stored)
            break;
        if (applied == count) {
            failed = TRUE;
            log->Printf("CQrvTrxMgr::OnDwgSave %d changes not stored, kept pending\n", static_cast<int>(count));
            break;
        }
        count = applied;
    }
    for (INT_PTR i = 0; i < m_trx.GetSize();) {
        CQrvTrx* trx = m_trx.GetAt(i);
        if (trx->IsForDwg(dwgDBID) && trx->IsDone(dwgDBID))
            Drop(i);
        else
            ++i;
    }
    return failed ? FALSE : TRUE;
}

void CQrvTrxMgr::OnDwgSaveAs(CQrvDwgCopyPlan* plan)
{
    if (!plan)
        return;
    const CString oldDwg = plan->m_dwgDBID;
    // The copies' writes are stored as one piece of work (one flush, however many changes).
    CQrvDBaseWork work(ProjDBaseGet()->DBaseGet(), TRUE);
    for (INT_PTR i = 0; i < m_trx.GetSize();) {
        CQrvTrx* trx = m_trx.GetAt(i);
        if (!trx->IsForDwg(oldDwg)) {
            ++i;
            continue;
        }
        if (!trx->IsDone(oldDwg))
            trx->ApplySaveAs(plan);
        if (trx->IsDone(trx->m_dwgDBID))
            Drop(i);
        else
            ++i;
    }
}

void CQrvTrxMgr::OnDwgClose(const char* dwgDBID)
{
    for (INT_PTR i = m_trx.GetSize() - 1; i >= 0; --i) {
        CQrvTrx* trx = m_trx.GetAt(i);
        if (!trx->IsForDwg(dwgDBID))
            continue;
        if (trx->IsMarked(dwgDBID))
            trx->Unmark(dwgDBID);
        if (trx->IsDone(dwgDBID))
            Drop(i);
    }
}

void CQrvTrxMgr::RemovePageTrx(const char* sheetID, int page)
{
    for (INT_PTR i = 0; i < m_trx.GetSize();) {
        CQrvTrx* trx = m_trx.GetAt(i);
        if (trx->OnPageDelete(sheetID, page))
            Drop(i);
        else
            ++i;
    }
}

BOOL CQrvTrxMgr::HasPageTrx(const char* sheetID, int page)
{
    for (INT_PTR i = 0; i < m_trx.GetSize(); ++i) {
        if (m_trx.GetAt(i)->RefersToPage(sheetID, page))
            return TRUE;
    }
    return FALSE;
}

BOOL CQrvTrxMgr::HasPending(const char* dwgDBID) const
{
    for (INT_PTR i = 0; i < m_trx.GetSize(); ++i) {
        const CQrvTrx* trx = m_trx.GetAt(i);
        if (trx->IsForDwg(dwgDBID) && !trx->IsDone(dwgDBID))
            return TRUE;
    }
    return FALSE;
}

void CQrvTrxMgr::CollectPendingEntities(const char* dwgDBID, CStringArray& out) const
{
    std::unordered_set<std::string> listed;
    for (INT_PTR i = 0; i < m_trx.GetSize(); ++i) {
        const auto* asnTrx = dynamic_cast<const CQrvTrxEntityAsn*>(m_trx.GetAt(i));
        if (!asnTrx || !asnTrx->IsForDwg(dwgDBID) || asnTrx->IsDone(dwgDBID))
            continue;
        const CString& handle = asnTrx->m_asn.EntInstID;
        if (!handle.IsEmpty() && listed.insert(handle.GetString()).second)
            out.Add(handle);
    }
}

void CQrvTrxMgr::CollectPendingAsns(const char* dwgDBID, const char* entInstId, const char* pageDBID,
                                    CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& out)
{
    // With an entity given only its own transactions can add or take away anything (each
    // erase record holds the assignments of its own entity).
    const std::vector<CQrvTrx*>* own = nullptr;
    if (entInstId && *entInstId) {
        auto found = m_byEntity.find(entInstId);
        if (found == m_byEntity.end())
            return;
        own = &found->second;
    }
    const size_t count = own ? own->size() : static_cast<size_t>(m_trx.GetSize());
    for (size_t i = 0; i < count; ++i) {
        CQrvTrx* trx = own ? (*own)[i] : m_trx.GetAt(static_cast<INT_PTR>(i));
        if (trx->IsDone(dwgDBID))
            continue; // written: the database already lists it
        if (auto* asnTrx = dynamic_cast<CQrvTrxEntityAsn*>(trx)) {
            const CQrvEntityAsn& asn = asnTrx->m_asn;
            if (asn.DwgDBID.Compare(Txt(dwgDBID)) == 0 && Matches(asn.PageDBID, pageDBID) &&
                Matches(asn.EntInstID, entInstId))
                out.Add(new CQrvEntityAsn(asn));
        } else if (auto* dlt = dynamic_cast<CQrvTrxEntityDlt*>(trx)) {
            if (dlt->m_record)
                dlt->m_record->SubtractAsns(out);
        } else if (auto* unDlt = dynamic_cast<CQrvTrxEntityUnDlt*>(trx)) {
            if (unDlt->m_record)
                unDlt->m_record->CollectAsns(out, dwgDBID, entInstId, pageDBID);
        }
    }
}

int CQrvTrxMgr::CollectPendingPages(const char* entInstId, CTypedPtrArray<CPtrArray, CQrvSheetPage*>& out)
{
    int added = 0;
    for (INT_PTR i = 0; i < m_trx.GetSize(); ++i) {
        auto* asnTrx = dynamic_cast<CQrvTrxEntityAsn*>(m_trx.GetAt(i));
        if (!asnTrx || asnTrx->IsDone(nullptr) || asnTrx->m_asn.EntInstID.Compare(Txt(entInstId)) != 0)
            continue;
        const CQrvEntityAsn& asn = asnTrx->m_asn;
        bool listed = false;
        for (INT_PTR k = 0; k < out.GetSize() && !listed; ++k)
            listed = out[k]->PageDBID.Compare(asn.PageDBID) == 0;
        if (listed || !m_project)
            continue;
        if (CQrvSheetPage* page = m_project->GetPage(asn.SheetID, asn.Page)) {
            out.Add(page);
            ++added;
        }
    }
    return added;
}

void CQrvTrxMgr::Trace()
{
    CRTraceLog::Get()->Printf("Beginning TrxMgrTrace\n");
    for (INT_PTR i = 0; i < m_trx.GetSize(); ++i)
        m_trx.GetAt(i)->Trace();
}
