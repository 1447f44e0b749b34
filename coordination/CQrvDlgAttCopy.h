// CQrvDlgAttCopy.h: the dialog "Attachment Copying" (template 531): for one attachment of a
// worksheet copied into another project, whether it is left out (0), referenced by name (1)
// or copied as a file (2), the file's new path asked in a save dialog; and whether the choice
// holds for every remaining attachment. The choice is kept in the copy plan, so the previous
// one is preselected for the next attachment.
#pragma once

#include "platform/mfc/CDialog.h"

class CQrvDwgCopyPlan;
class CQrvSheet;

#define IDD_QRV_ATTCOPY 531
enum {
    IDC_ATTCOPY_SHEET = 5085,
    IDC_ATTCOPY_PATH = 5087,
    IDC_ATTCOPY_DROP = 5088,
    IDC_ATTCOPY_NAME = 5089,
    IDC_ATTCOPY_FILE = 5090,
    IDC_ATTCOPY_ALL = 5091,
};

class CQrvDlgAttCopy : public CDialog {
public:
    CQrvDlgAttCopy(CQrvDwgCopyPlan* plan, CQrvSheet* sheet, const char* attachment, CWnd* parent = nullptr);
    ~CQrvDlgAttCopy() override = default;

    BOOL OnInitDialog() override;
    // Refused without an action; for a file copy first asks where to (staying open when that
    // is cancelled); then keeps the action and the check box in the plan.
    void OnOK() override;

    int m_action;         // from the plan
    int m_all = 0;
    CString m_sheetName;
    CString m_attachment;
    CString m_target;     // the copy's path chosen in the file dialog

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL AskTarget();
    DECLARE_MESSAGE_MAP()

    CQrvDwgCopyPlan* m_plan; // not owned
};
