// CSchedGenGuiDlg.cpp: the schedule file dialog (see CSchedGenGuiDlg.h).
#include "plugin/CSchedGenGuiDlg.h"

#include "cad/CFilePath.h"
#include "cad/CadAppServices.h"
#include "coordination/CCadFactory.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvSchedTbl.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/afxmsg.h"
#include "plugin/CAutoCadQrvSchedGen.h"

namespace {

// The current drawing's factory, where the schedule's file is kept; null without one.
CCadFactory* CurrentFactory()
{
    CadAppServices* app = CadAppServicesGet();
    CQrvInterfaceX* iface = app ? app->getInterface() : nullptr;
    return iface ? iface->m_factory : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CSchedGenGuiDlg, CDialog)
ON_BN_CLICKED(IDC_SCHEDBROWSE, &CSchedGenGuiDlg::OnBrowse)
END_MESSAGE_MAP()

CSchedGenGuiDlg::CSchedGenGuiDlg(CQrvSchedTbl* table, CWnd* parent) : CDialog(IDD_SCHEDGEN, parent), m_table(table) {}

CSchedGenGuiDlg::~CSchedGenGuiDlg() = default;

void CSchedGenGuiDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SCHEDFILE, m_path);
}

BOOL CSchedGenGuiDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString title = m_table ? m_table->GetTitle() : CString();
    title.Replace(" ", "_");
    m_scheduleKey = "Sched_" + title;
    if (CCadFactory* factory = CurrentFactory()) {
        CString stored;
        if (factory->DataGet(m_scheduleKey, stored))
            m_path = stored;
    }
    UpdateData(FALSE);
    return TRUE;
}

void CSchedGenGuiDlg::OnBrowse()
{
    UpdateData(TRUE);
    CFileDialog dialog(TRUE, "dwg", m_path, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "*.dwg | *.dwg", this);
    if (dialog.DoModal() == IDOK) {
        m_path = dialog.GetPathName();
        UpdateData(FALSE);
    }
}

void CSchedGenGuiDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CFilePath file(m_path);
    if (file.extension.CompareNoCase("DWG") != 0) {
        AfxMessageBox("The file to generate must be a .dwg (Autocad drawing) file");
        return;
    }
    CadAppServices* app = CadAppServicesGet();
    if (app && app->GetOpenDatabase(m_path)) {
        CString text;
        text.Format("%s is open: close it before generating the schedule into it", m_path.GetString());
        AfxMessageBox(text);
        return;
    }
    if (file.Exists() && AfxMessageBox("You are about to overwrite an existing file. Continue?", MB_YESNO) == IDNO)
        return;
    if (m_table)
        m_table->SetSchedFile(m_path);
    CAutoCadQrvSchedGen writer(m_table, AcGePoint3d(0, 0, 0), m_path);
    writer.Generate();
    if (!writer.Save()) {
        CString text;
        text.Format("Error saving to %s", m_path.GetString());
        AfxMessageBox(text);
        return;
    }
    if (CCadFactory* factory = CurrentFactory())
        factory->DataSet(m_scheduleKey, m_path);
    EndDialog(IDOK);
}
