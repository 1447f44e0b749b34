// CReImportDlg.h: the question asked before an intermediate file that exists is converted
// again (template 8003): "OverWrite!" (IDOK) or "Use Existing " (IDCANCEL), with the file's
// name in label 8003.
#pragma once

#include "platform/mfc/CDialog.h"

#define IDD_REIMPORT 8003
#define IDC_REIMPORT_FILE 8003

class CReImportDlg : public CDialog {
public:
    explicit CReImportDlg(CWnd* parent = nullptr);

    CString fileName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
