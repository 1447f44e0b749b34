// CQrvDlgSchedGen.cpp: the schedule launcher (see CQrvDlgSchedGen.h).
#include "plugin/CQrvDlgSchedGen.h"

#include "cad/CadAppServices.h"
#include "platform/host/AcApDocManager.h"
#include "platform/win32/ui.h"
#include "plugin/CSchedGenGuiDlg.h"

// Asks for the schedule's file and then brings that drawing to the front; cancelling opens
// nothing.
int CQrvDlgSchedGen::Run()
{
    CSchedGenGuiDlg dialog(m_table);
    if (dialog.DoModal() != IDOK)
        return 0;
    CadAppServices* app = CadAppServicesGet();
    // An already open document is tried first; the path is opened only if that fails or no
    // application services exist.
    if (!app || !app->ActivateDocument(dialog.m_path))
        acDocManager->appContextOpenDocument(dialog.m_path);
    return 0;
}

void CQrvDlgSchedGen::Launch(CQrvSchedTbl* table)
{
    CQrvDlgSchedGen launcher(table);
    launcher.Run();
}
