// CSettingsDlg.cpp: the settings and administrator dialogs over the application's settings.
#include "tray/CSettingsDlg.h"

#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/afxmsg.h"
#include "tray/CPlansmithApp.h"

// Edits the application's settings through two modal dialogs that work on copies in their controls
// and members until they are accepted. In the first, Take is the one place that writes the
// database path and update time back and saves them; OK and the hidden corner both go through it.
// The corner also sets m_bOpenAdmin, which DoModal reads after the first dialog has closed in
// order to run the administrator dialog. That dialog writes its two addresses back in its own
// OnOK.
BEGIN_MESSAGE_MAP(CSettingsDlg, CDialog)
    ON_BN_CLICKED(115, &CSettingsDlg::OnBrowse)
    ON_BN_DOUBLECLICKED(119, &CSettingsDlg::OnAdminCorner)
    ON_NOTIFY(DTN_DATETIMECHANGE, 1136, &CSettingsDlg::OnTimeChange)
END_MESSAGE_MAP()

CSettingsDlg::CSettingsDlg(CWnd* parent) : CDialog(129, parent) {}

INT_PTR CSettingsDlg::DoModal()
{
    INT_PTR r = CDialog::DoModal();
    // The second dialog opens only after the first has closed. Its result is dropped, and the
    // caller gets that of the first.
    if (m_bOpenAdmin) {
        CAdminSettingsDlg admin(m_pParentWnd);
        admin.DoModal();
    }
    return r;
}

BOOL CSettingsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CPlansmithApp* app = ThePlansmithApp();
    // The picker must be tied to its control before a time can be set in it.
    m_picker.SubclassDlgItem(1136, this);
    // No time set yet shows as noon; the application's setting changes only on OK.
    m_updateTime = static_cast<int>(app->m_updateTime) <= 0 ? 43200 : app->m_updateTime;
    // Seconds after midnight are split into hours and minutes: 45000 gives 12 hours and, from the
    // remaining 1800 seconds, 30 minutes. The remainder by 24 turns a stored 86400 into 0 hours.
    const int hours = static_cast<int>(m_updateTime / 3600);
    const int minutes = static_cast<int>((m_updateTime - hours * 3600) / 60);
    COleDateTime time;
    time.SetTime(hours % 24, minutes, 0);
    m_picker.SetTime(time);
    m_picker.Invalidate(TRUE);
    m_picker.UpdateWindow();
    SetDlgItemText(116, app->m_keynoteDb);
    return TRUE;
}

void CSettingsDlg::OnTimeChange(NMHDR*, LRESULT* result)
{
    COleDateTime time;
    // If the picker gives no time, the last one is kept. For 13:05:30 the result is 46800 + 300 +
    // 30 = 47130.
    if (m_picker.GetTime(time))
        m_updateTime = static_cast<DWORD>(time.GetHour() * 3600 + time.GetMinute() * 60 + time.GetSecond());
    if (result)
        *result = 0;
}

void CSettingsDlg::OnBrowse()
{
    CPlansmithApp* app = ThePlansmithApp();
    CFileDialog dlg(TRUE, "*.MDB", "*.MDB", OFN_HIDEREADONLY, "QRV Keynote Database (*.mdb)|*.mdb||", this);
    // The file dialog holds only a pointer to this text, so the local copy must live until DoModal
    // returns.
    const CString folder = app->m_location;
    dlg.m_ofn.lpstrInitialDir = folder;
    if (dlg.DoModal() == IDOK)
        SetDlgItemText(116, dlg.GetPathName());
}

// Takes the dialog's path and time into the application's settings and saves them.
void CSettingsDlg::Take()
{
    CPlansmithApp* app = ThePlansmithApp();
    GetDlgItemText(116, app->m_keynoteDb);
    app->m_updateTime = m_updateTime;
    app->SaveSettings();
}

void CSettingsDlg::OnOK()
{
    Take();
    EndDialog(IDOK);
}

void CSettingsDlg::OnAdminCorner()
{
    Take();
    m_bOpenAdmin = TRUE;
    // Ends with IDCANCEL although Take has already saved the settings, so callers cannot read that
    // result as "nothing changed".
    EndDialog(IDCANCEL);
}

BEGIN_MESSAGE_MAP(CAdminSettingsDlg, CDialog)
    ON_BN_CLICKED(3, &CAdminSettingsDlg::OnProduction)
    ON_BN_CLICKED(4, &CAdminSettingsDlg::OnBeta)
END_MESSAGE_MAP()

CAdminSettingsDlg::CAdminSettingsDlg(CWnd* parent) : CDialog(130, parent) {}

BOOL CAdminSettingsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CPlansmithApp* app = ThePlansmithApp();
    SetDlgItemText(120, app->m_setupUrl);
    SetDlgItemText(121, app->m_versionUrl);
    return TRUE;
}

void CAdminSettingsDlg::OnProduction()
{
    std::string base("https://");
    base += static_cast<const char*>(ThePlansmithApp()->m_updateHost);
    // Only the edit fields are filled from the update host and the fixed paths; the settings
    // change when OK is pressed.
    SetDlgItemText(121, (base + PLANSMITH_VERSION_PATH).c_str());
    SetDlgItemText(120, (base + PLANSMITH_SETUP_PATH).c_str());
}

void CAdminSettingsDlg::OnBeta()
{
    std::string base("https://");
    base += static_cast<const char*>(ThePlansmithApp()->m_updateHost);
    // Works as OnProduction does, with the beta paths on the same host.
    SetDlgItemText(121, (base + PLANSMITH_BETA_VERSION_PATH).c_str());
    SetDlgItemText(120, (base + PLANSMITH_BETA_SETUP_PATH).c_str());
}

void CAdminSettingsDlg::OnOK()
{
    CPlansmithApp* app = ThePlansmithApp();
    // The fields are stored as they stand, including addresses typed by hand, and saved before the
    // dialog closes.
    GetDlgItemText(120, app->m_setupUrl);
    GetDlgItemText(121, app->m_versionUrl);
    app->SaveSettings();
    EndDialog(IDOK);
}
