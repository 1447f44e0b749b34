// CQrvTrx.cpp: the transaction base, the new-drawing transaction and the manager's list
// keeping (the drawing save and save-as walks belong with the drawing hooks).
#include "coordination/CQrvTrx.h"

#include "datastore/CQrvDBaseProj.h"
#include "foundation/CRTraceLog.h"

void CQrvTrx::ApplySaveAs(CQrvDwgCopyPlan* plan)
{
    (void)plan;
}

CQrvTrxDwgNew::CQrvTrxDwgNew(CQrvProject* project, const char* dwgDBID, const char* path) : CQrvTrx(project, dwgDBID)
{
    m_dwg.DwgDBID = m_dwgDBID;
    m_dwg.Pathname = path ? path : "";
}

void CQrvTrxDwgNew::ApplySaveAs(CQrvDwgCopyPlan* plan)
{
    (void)plan;
}

void CQrvTrxDwgNew::Apply(const char* dwgDBID)
{
    ProjDBaseGet()->DwgPut(&m_dwg);
    CQrvTrx::Apply(dwgDBID);
}

void CQrvTrxDwgNew::Trace()
{
    CRTraceLog::Get()->Printf("TrxDwgNew: Pathname=\"%s\"\n", m_dwg.Pathname.GetString());
}

CQrvTrxMgr::~CQrvTrxMgr()
{
    for (INT_PTR i = m_trx.GetSize() - 1; i >= 0; --i)
        delete m_trx.GetAt(i);
    m_trx.RemoveAll();
}

void CQrvTrxMgr::Add(CQrvTrx* trx)
{
    if (!trx)
        return;
    trx->Mark(trx->m_dwgDBID);
    trx->SetPending(trx->m_dwgDBID);
    m_trx.Add(trx);
}

void CQrvTrxMgr::OnDwgSave(const char* dwgDBID)
{
    (void)dwgDBID;
}

void CQrvTrxMgr::OnDwgSaveAs(CQrvDwgCopyPlan* plan)
{
    (void)plan;
}

void CQrvTrxMgr::OnDwgClose(const char* dwgDBID)
{
    for (INT_PTR i = m_trx.GetSize() - 1; i >= 0; --i) {
        CQrvTrx* trx = m_trx.GetAt(i);
        if (!trx->IsForDwg(dwgDBID))
            continue;
        if (trx->IsMarked(dwgDBID))
            trx->Unmark(dwgDBID);
        if (trx->IsDone(dwgDBID)) {
            m_trx.RemoveAt(i);
            delete trx;
        }
    }
}

void CQrvTrxMgr::RemovePageTrx(const char* sheetID, int page)
{
    for (INT_PTR i = m_trx.GetSize() - 1; i >= 0; --i) {
        CQrvTrx* trx = m_trx.GetAt(i);
        if (trx->OnPageDelete(sheetID, page)) {
            m_trx.RemoveAt(i);
            delete trx;
        }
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

void CQrvTrxMgr::CollectPendingAsns(const char* dwgDBID, const char* entInstId, const char* pageDBID,
                                    CTypedPtrArray<CPtrArray, CQrvEntityAsn*>& out)
{
    // Only assignment, erase and un-erase transactions change assignments; this manager
    // records none of them yet.
    (void)dwgDBID;
    (void)entInstId;
    (void)pageDBID;
    (void)out;
}

int CQrvTrxMgr::CollectPendingPages(const char* entInstId, CTypedPtrArray<CPtrArray, CQrvSheetPage*>& out)
{
    (void)entInstId;
    (void)out;
    return 0;
}

void CQrvTrxMgr::Trace()
{
    CRTraceLog::Get()->Printf("Beginning TrxMgrTrace\n");
    for (INT_PTR i = 0; i < m_trx.GetSize(); ++i)
        m_trx.GetAt(i)->Trace();
}
