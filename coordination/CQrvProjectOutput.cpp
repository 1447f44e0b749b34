// CQrvProjectOutput.cpp: what a project gives out: its export file, a worksheet's schedule
// and the editing of a worksheet's specifications. The export is refused while any drawing
// change waits for its save; every write and the close are checked, and a file that could not
// be written whole is removed rather than reported complete.
#include "coordination/CQrvProject.h"

#include "coordination/CQrvProjMgr.h"
#include "coordination/CQrvResourceGuard.h"
#include "coordination/CQrvSchedTbl.h"
#include "coordination/CSpecInterfaceBase.h"
#include "coordination/CQrvSchedLauncher.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvProjInfo.h"
#include "foundation/CRStrmTxtOut.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/win32/files.h"
#include "platform/win32/ui.h"

void CQrvProject::Export()
{
    if (!IsSaved()) {
        AfxMessageBox("You must save changes for all drawings before exporting");
        return;
    }
    CFileDialog dialog(FALSE, "qrvexp", nullptr, OFN_OVERWRITEPROMPT, "Project Export File (*.qrvexp)|*.qrvexp||",
                       nullptr);
    dialog.m_ofn.lpstrTitle = "Export Project to File";
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    CRStrmTxtOut out;
    if (!out.Open(path)) {
        CString text;
        text.Format("Unable to create export file \"%s\"", path.GetString());
        AfxMessageBox(text);
        return;
    }
    ProjMgrGet()->Export(this, &out);
    int written = out.Close();
    if (!out.CloseFile())
        written = 0;
    if (!written) {
        DeleteFile(path);
        CString text;
        text.Format("Unable to write export file \"%s\"", path.GetString());
        AfxMessageBox(text);
        return;
    }
    AfxMessageBox("Export complete");
}

void CQrvProject::GenerateSchedule(const char* sheetID)
{
    SchedLauncher launcher = SchedLauncherGet();
    CQrvResourceGuard guard(GetResourceModule());
    CQrvSchedTblWks table(this, sheetID);
    if (launcher)
        launcher(&table);
}

void CQrvProject::EditLocalSpecs(CQrvMenuNode* node, const char* menuText)
{
    if (!m_specInterface || !node || !m_info)
        return;
    const CString projDBID = GetProjDBID();
    m_specInterface->EditWorksheetSpecs(menuText ? menuText : "", node->SheetID, projDBID, m_info->ProjName,
                                        m_info->ProjType, projDBID);
}
