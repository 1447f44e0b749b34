// CQrvDlgXRef.h: "XREF Drawing from Another Project" (template 537): an external reference
// attaches a drawing of another project. The user chooses whether the worksheet pages of the
// referenced drawing's entities are transferred to the current project (choice 1) or not
// (choice 0), and whether pages of the same name are combined. The answer is kept in the
// preference store and preselected the next time.
#pragma once

#include "ui/CQrvButton.h"

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"

class CQrvDlgXRef : public CDialog {
public:
    CQrvDlgXRef(const char* referencedProject, CWnd* parent);
    BOOL OnInitDialog() override;
    // Ends with IDOK once a choice is made, and stores it as the next default.
    void OnOK() override;
    // OK only with a choice; "combine" only with a transfer.
    void UpdateControls();

    int m_choice = -1; // -1 none, 0 don't transfer, 1 transfer
    BOOL m_combine = FALSE;
    CString m_project; // the referenced project's name
    CQrvButton m_ok;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnChoice();
    DECLARE_MESSAGE_MAP()
};
