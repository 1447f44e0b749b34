// CSettingsDlg.h: the settings dialog (template 129): the keynote database, the time of the
// update check, and the hidden corner (button 119) whose double-click opens the administrator
// dialog (template 130) with the update addresses.
//
// The picker's changes and a browsed database path stay in the dialog until OK (or the hidden
// corner) takes the edit and the time and saves them; Cancel changes nothing.
#pragma once

#include "platform/mfc/CDateTimeCtrl.h"
#include "platform/mfc/CDialog.h"

class CSettingsDlg : public CDialog {
public:
    explicit CSettingsDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnBrowse();
    afx_msg void OnTimeChange(NMHDR* header, LRESULT* result);
    afx_msg void OnAdminCorner();

    CDateTimeCtrl m_picker;
    // Set when the corner was double-clicked: the caller's DoModal then shows the
    // administrator dialog.
    BOOL m_bOpenAdmin = FALSE;
    // The update time the picker shows (seconds after midnight).
    DWORD m_updateTime = 0;

    INT_PTR DoModal() override;

protected:
    void Take();
    DECLARE_MESSAGE_MAP()
};

class CAdminSettingsDlg : public CDialog {
public:
    explicit CAdminSettingsDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnProduction();
    afx_msg void OnBeta();

protected:
    DECLARE_MESSAGE_MAP()
};
