// CSchedGenGuiDlg.cpp: the schedule file dialog (see CSchedGenGuiDlg.h).
#include "plugin/CSchedGenGuiDlg.h"

#include "cad/CFilePath.h"
#include "cad/CadAppServices.h"
#include "coordination/CCadFactory.h"
#include "coordination/CQrvInterfaceX.h"
#include "coordination/CQrvSchedTbl.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/host/DrawingLock.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win32/path_map.h"
#include "plugin/CAutoCadQrvSchedGen.h"

#include <memory>
#include <string>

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
    const std::string shown = vt::win32::PathForUser(m_path.GetString());
    CadAppServices* app = CadAppServicesGet();
    if (app && app->GetOpenDatabase(m_path)) {
        CString text;
        text.Format("%s is open: close it before generating the schedule into it", shown.c_str());
        AfxMessageBox(text);
        return;
    }
    // A drawing another host has open is not written over: its lock is taken for the time of
    // the writing (and says who has it when another host does).
    std::string posix;
    std::unique_ptr<vt::host::DrawingLock> lock;
    if (vt::win32::MapWindowsPath(m_path.GetString(), posix)) {
        vt::host::DrawingLock::Result got = vt::host::DrawingLock::Take(posix);
        if (got.outcome == vt::host::DrawingLock::Outcome::kHeld) {
            CString text;
            // This host's own lock: the drawing is open here under another name of the file
            // (a link, another spelling of its path).
            if (got.owner.isThisProcess() && !got.otherName) {
                text.Format("%s is open in this host: close it before generating the schedule into it", shown.c_str());
                AfxMessageBox(text);
                return;
            }
            const std::string who = got.otherName ? std::string("another host has it open under another name")
                                                  : "it is open in another host: " + got.owner.describe();
            text.Format("%s cannot be written: %s", shown.c_str(), who.c_str());
            AfxMessageBox(text);
            return;
        }
        lock = std::move(got.lock);
    }
    // Replacing a file is a decision of the user's: a question that finds no answer keeps it.
    if (file.Exists() &&
        AfxMessageBox("You are about to overwrite an existing file. Continue?", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) !=
            IDYES)
        return;
    CAutoCadQrvSchedGen writer(m_table, AcGePoint3d(0, 0, 0), m_path);
    writer.Generate();
    // Stopped at a safe point (Ctrl-C, the host ending): neither the file nor the project is
    // touched, and the dialog ends as cancelled.
    if (writer.Stopped()) {
        EndDialog(IDCANCEL);
        return;
    }
    if (m_table)
        m_table->SetSchedFile(m_path);
    if (!writer.Save()) {
        CString text;
        text.Format("Error saving to %s", shown.c_str());
        AfxMessageBox(text);
        return;
    }
    if (CCadFactory* factory = CurrentFactory())
        factory->DataSet(m_scheduleKey, m_path);
    EndDialog(IDOK);
}
