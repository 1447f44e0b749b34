// CQrvDlgIssueDesc.h: the "Issue Description" dialog (template 505): a multi-line text the
// caller sets before the modal run and reads back after IDOK ("submit"); Cancel leaves it.
#pragma once

#include "ui/CQrvButton.h"
#include "ui/CQrvDlg.h"

class CQrvDlgIssueDesc : public CQrvDlg {
public:
    explicit CQrvDlgIssueDesc(CWnd* parent);
    BOOL OnInitDialog() override;

    CString m_text;
    CQrvButton m_submit, m_cancel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
