// CQrvProjectPortal.h: an open project as the catalogue client's uploads and template download
// see it (CQrvPortalProject): each operation is the project's own of the same name.
#pragma once

#include "portal/CQrvPortalSeams.h"

class CQrvProject;

class CQrvProjectPortal : public CQrvPortalProject {
public:
    explicit CQrvProjectPortal(CQrvProject* project) : m_project(project) {}

    CString GetActvSys() override;
    CString GetProjDBID() override;
    CQrvProjInfo* GetProjInfo() override;
    BOOL IsProjInfoComplete() override;
    void SetProjInfo(const CQrvProjInfo& info) override;
    CQrvMenuNode* LoadMenuTree() override;
    CQrvSheet* GetSheet(const char* sheetId) override;
    CQrvSheet* SheetFromNode(CQrvMemNode* node) override;
    void PageUpdate(CQrvMemInst* inst, BOOL merge) override;
    void GetDirtySheets(CStringArray& ids) override;
    void ClearSheetDirty(const char* sheetId) override;
    int GetPageVersion() override;
    void PageVersionAdd() override;

private:
    CQrvProject* m_project; // not owned
};
