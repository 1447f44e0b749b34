// CReImportDlg.cpp: the overwrite question: shows the file name; its buttons end it.
#include "specserver/CReImportDlg.h"

#include "platform/mfc/CDataExchange.h"

CReImportDlg::CReImportDlg(CWnd* parent) : CDialog(IDD_REIMPORT, parent) {}

void CReImportDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_REIMPORT_FILE, fileName);
}
