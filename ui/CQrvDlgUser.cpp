// CQrvDlgUser.cpp: the user information dialog.
#include "ui/CQrvDlgUser.h"

#include "datastore/CQrvDBaseProj.h"
#include "datastore/PrefKeys.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win32/ui.h"

namespace {
// Loads the stored login values into three text fields and writes them back together once none is
// empty. OnInitDialog reads them from the project database and the preferences, and OnOK returns
// to the same two places.
const int kIdUser = 5012, kIdPassword = 5013, kIdSite = 5015;
} // namespace

CQrvDlgUser::CQrvDlgUser(CWnd* parent) : CQrvDlg(528, kPrefDlgUserPos, parent) {}

void CQrvDlgUser::DoDataExchange(CDataExchange* pDX)
{
    CQrvDlg::DoDataExchange(pDX);
    DDX_Text(pDX, kIdUser, m_userId);
    DDX_Text(pDX, kIdPassword, m_password);
    DDX_Text(pDX, kIdSite, m_siteUrl);
    DDX_Control(pDX, IDOK, m_ok);
    DDX_Control(pDX, IDCANCEL, m_cancel);
}

BOOL CQrvDlgUser::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_anchors.Add(kIdUser, 2);
    m_anchors.Add(kIdPassword, 2);
    m_anchors.Add(kIdSite, 2);
    m_anchors.Add(IDOK, 1);
    m_anchors.Add(IDCANCEL, 1);
    InitLayout();
    CQrvDBaseProj* db = ProjDBaseGet();
    m_userId = db->UserIDGet();
    m_password = db->UserPswdGet();
    m_siteUrl = UserMasterURLGet();
    // The exchange in the base call ran while the members were still empty, so the loaded values
    // need this second one.
    UpdateData(FALSE);
    if (CWnd* edit = GetDlgItem(kIdUser))
        edit->SetFocus();
    // FALSE tells the dialog manager to keep the focus set above.
    return FALSE;
}

void CQrvDlgUser::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The checks run in field order and only the first empty field is reported.
    const char* missing = nullptr;
    if (m_userId.IsEmpty())
        missing = "User ID Required";
    else if (m_password.IsEmpty())
        missing = "Password Required";
    else if (m_siteUrl.IsEmpty())
        missing = "Master URL Required";
    if (missing) {
        AfxMessageBox(missing);
        return;
    }
    // Nothing is stored before all three checks have passed, so a refused OK leaves the old login
    // whole.
    CQrvDBaseProj* db = ProjDBaseGet();
    db->UserIDSet(m_userId);
    db->UserPswdSet(m_password);
    UserMasterURLSet(m_siteUrl); // with the closing "/"
    EndDialog(IDOK);
}
