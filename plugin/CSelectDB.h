// CSelectDB.h: the keynote-database dialog (template 32): shows the database path from the
// preferences in edit 119, lets the user browse for another (button 109), and on OK writes it
// to the registry value DBFile. Cancel writes nothing.
#pragma once

#include "platform/mfc/CDialog.h"
#include "plugin/CRegVal.h"

#define IDD_SELECTDB 32
#define IDC_DBFILE 119
#define IDC_BROWSE 109

class CSelectDB : public CDialog {
public:
    explicit CSelectDB(CWnd* parent = nullptr);
    ~CSelectDB() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    CPreferences m_prefs;
    CString m_dbFile; // the text of edit 119

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()
};
