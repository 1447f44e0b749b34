// CQrvDlgUser.h: the "User Information" dialog (template 528): the portal user id, password and
// user-master site address. OK checks that all three are given and stores them (the id and the
// scrambled password in the project database, the address with its closing "/" in the
// preferences); Cancel stores nothing. The password is shown masked and never traced.
#pragma once

#include "ui/CQrvButton.h"
#include "ui/CQrvDlg.h"

class CQrvDlgUser : public CQrvDlg {
public:
    explicit CQrvDlgUser(CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_userId, m_password, m_siteUrl;
    CQrvButton m_ok, m_cancel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
