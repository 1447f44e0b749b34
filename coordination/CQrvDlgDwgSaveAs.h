// CQrvDlgDwgSaveAs.h: the dialog "Saving a drawing with a different name" (template 532): it
// shows the previous and the new file and asks what becomes of the drawing's data: leave it
// with the previous file (0), move it to the new file (1) or copy it into both (2), the copy
// optionally into another project. OK is refused until a choice is made.
#pragma once

#include "platform/mfc/CDialog.h"

#define IDD_QRV_DWGSAVEAS 532
enum {
    IDC_SAVEAS_OLDFILE = 5092,
    IDC_SAVEAS_NEWFILE = 5093,
    IDC_SAVEAS_LEAVE = 5054,
    IDC_SAVEAS_MOVE = 5094,
    IDC_SAVEAS_COPY = 5095,
    IDC_SAVEAS_OTHERPROJ = 5096,
};

class CQrvDlgDwgSaveAs : public CDialog {
public:
    CQrvDlgDwgSaveAs(const char* oldPath, const char* newPath, CWnd* parent = nullptr);
    ~CQrvDlgDwgSaveAs() override = default;

    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_choice = -1;         // -1 none, 0 leave, 1 move, 2 copy
    int m_otherProject = 0;    // the copy goes to another project
    CString m_oldPath;
    CString m_newPath;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Enables OK while a choice is made and the check box while the choice is 2.
    void UpdateControls();
    afx_msg void OnChoice();
    DECLARE_MESSAGE_MAP()
};
