// CQrvProjectPortal.cpp: the open project handed to the catalogue client.
#include "coordination/CQrvProjectPortal.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvProjInfo.h"

// Forwards the catalogue client's calls to the open project and keeps no state beyond the pointer
// to it, so the project must outlive this object. The page version is the exception to plain
// forwarding: it is read and raised directly in the project's m_pageVersion.
CString CQrvProjectPortal::GetActvSys() { return m_project->GetActvSys(); }
CString CQrvProjectPortal::GetProjDBID() { return m_project->GetProjDBID(); }

CQrvProjInfo* CQrvProjectPortal::GetProjInfo()
{
    // The client changes the record only through SetProjInfo, which stores it.
    return const_cast<CQrvProjInfo*>(m_project->GetProjInfo());
}

BOOL CQrvProjectPortal::IsProjInfoComplete() { return m_project->IsProjInfoComplete(); }
void CQrvProjectPortal::SetProjInfo(const CQrvProjInfo& info) { m_project->SetProjInfo(&info); }
CQrvMenuNode* CQrvProjectPortal::LoadMenuTree() { return m_project->LoadMenuTree(); }
CQrvSheet* CQrvProjectPortal::GetSheet(const char* sheetId) { return m_project->GetSheet(sheetId); }
CQrvSheet* CQrvProjectPortal::SheetFromNode(CQrvMemNode* node) { return m_project->SheetFromNode(node); }
void CQrvProjectPortal::PageUpdate(CQrvMemInst* inst, BOOL merge) { m_project->PageUpdate(inst, merge); }
void CQrvProjectPortal::GetDirtySheets(CStringArray& ids) { m_project->GetDirtySheets(ids); }
void CQrvProjectPortal::ClearSheetDirty(const char* sheetId) { m_project->ClearSheetDirty(sheetId); }
int CQrvProjectPortal::GetPageVersion() { return m_project->m_pageVersion; }
// Pages that the project creates or copies for an external reference are given the current
// m_pageVersion, so raising it affects those made afterwards.
void CQrvProjectPortal::PageVersionAdd() { ++m_project->m_pageVersion; }
