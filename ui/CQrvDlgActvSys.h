// CQrvDlgActvSys.h: "Select Active System" (template 529): the user's active systems of the
// discovery list, sorted by description. OK (or a double click on a system) ends with IDOK
// while a system is selected; the caller then reads m_selected, a record of the discovery list
// (not owned).
#pragma once

#include "ui/CQrvButton.h"

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CListBox.h"

class CQrvWebActvSys;

class CQrvDlgActvSys : public CDialog {
public:
    explicit CQrvDlgActvSys(CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    // OK enabled exactly while a system is selected.
    void UpdateOkButton();

    CQrvWebActvSys* m_selected = nullptr;
    CQrvButton m_cancel, m_ok;
    CListBox m_list;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnListSelChange();
    afx_msg void OnListDblClk();
    DECLARE_MESSAGE_MAP()
};
