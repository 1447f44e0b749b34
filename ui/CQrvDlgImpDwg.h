// CQrvDlgImpDwg.h: "Importing Project Drawing" (template 535): a drawing of an imported
// project is not where it was exported from. The caller sets the file and the choice; on IDOK
// the choice is 0 (browse for the file) or 1 (remove it from the project).
#pragma once

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"

class CQrvDlgImpDwg : public CDialog {
public:
    explicit CQrvDlgImpDwg(CWnd* parent);
    BOOL OnInitDialog() override;

    int m_choice = 0; // 0 browse, 1 remove
    CString m_file;   // the missing drawing's path

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
