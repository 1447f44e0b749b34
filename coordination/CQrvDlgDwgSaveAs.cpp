// CQrvDlgDwgSaveAs.cpp: the save-as choice dialog (see CQrvDlgDwgSaveAs.h).
#include "coordination/CQrvDlgDwgSaveAs.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win32/ui.h"

// Asks what becomes of a drawing's data when it is saved under another name. The three radio
// buttons share OnChoice, which reads the controls into the members and lets UpdateControls enable
// the others from them. The answer is left in m_choice and m_otherProject for the caller to read
// after IDOK.
BEGIN_MESSAGE_MAP(CQrvDlgDwgSaveAs, CDialog)
ON_BN_CLICKED(IDC_SAVEAS_LEAVE, &CQrvDlgDwgSaveAs::OnChoice)
ON_BN_CLICKED(IDC_SAVEAS_MOVE, &CQrvDlgDwgSaveAs::OnChoice)
ON_BN_CLICKED(IDC_SAVEAS_COPY, &CQrvDlgDwgSaveAs::OnChoice)
END_MESSAGE_MAP()

CQrvDlgDwgSaveAs::CQrvDlgDwgSaveAs(const char* oldPath, const char* newPath, CWnd* parent)
    : CDialog(IDD_QRV_DWGSAVEAS, parent), m_oldPath(oldPath ? oldPath : ""), m_newPath(newPath ? newPath : "")
{
}

void CQrvDlgDwgSaveAs::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SAVEAS_OLDFILE, m_oldPath);
    DDX_Text(pDX, IDC_SAVEAS_NEWFILE, m_newPath);
    DDX_Radio(pDX, IDC_SAVEAS_LEAVE, m_choice);
    DDX_Check(pDX, IDC_SAVEAS_OTHERPROJ, m_otherProject);
}

BOOL CQrvDlgDwgSaveAs::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Unless the caller preset m_choice it is still -1, so OK starts out disabled.
    UpdateControls();
    GotoDlgCtrl(GetDlgItem(IDC_SAVEAS_LEAVE));
    return FALSE;
}

void CQrvDlgDwgSaveAs::UpdateControls()
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_choice >= 0);
    if (CWnd* other = GetDlgItem(IDC_SAVEAS_OTHERPROJ))
        other->EnableWindow(m_choice == 2);
}

void CQrvDlgDwgSaveAs::OnChoice()
{
    // The members must be refreshed first, because UpdateControls decides from m_choice and not
    // from the buttons.
    UpdateData(TRUE);
    UpdateControls();
}

void CQrvDlgDwgSaveAs::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Backs up the disabled OK button, so that IDOK is never answered with a choice of -1.
    if (m_choice < 0) {
        AfxMessageBox("You must select one on the options");
        return;
    }
    // The other project only counts for a copy.
    if (m_choice != 2)
        m_otherProject = 0;
    EndDialog(IDOK);
}
