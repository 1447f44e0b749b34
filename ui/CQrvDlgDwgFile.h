// CQrvDlgDwgFile.h: "Drawing Filename Conflict" (template 523): the data manager holds
// information for the opened drawing, recorded under another file name. The user says whether
// the file was moved or renamed (the information follows it, choice 0) or is a copy (the
// information stays with the original, choice 1). When the recorded file is gone the dialog
// says so and preselects "moved". There is no cancel button; Escape ends with IDCANCEL.
#pragma once

#include "ui/CQrvButton.h"

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"

class CQrvDlgDwgFile : public CDialog {
public:
    CQrvDlgDwgFile(const char* thisFile, const char* otherFile, CWnd* parent);
    BOOL OnInitDialog() override;
    // Ends with IDOK only once one of the two choices is made.
    void OnOK() override;

    int m_choice = -1; // -1 none, 0 moved or renamed, 1 a copy
    CString m_thisFile;
    CString m_otherFile;
    CQrvButton m_ok;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
