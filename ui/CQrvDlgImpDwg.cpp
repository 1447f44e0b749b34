// CQrvDlgImpDwg.cpp: the missing drawing of a project import.
#include "ui/CQrvDlgImpDwg.h"

#include "platform/mfc/CDataExchange.h"

namespace {
// Shows the path of a missing drawing and carries the user's choice between the radio buttons and
// m_choice.
const int kIdFile = 5103, kIdBrowse = 5105;
} // namespace

CQrvDlgImpDwg::CQrvDlgImpDwg(CWnd* parent) : CDialog(535, parent) {}

void CQrvDlgImpDwg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kIdFile, m_file);
    DDX_Radio(pDX, kIdBrowse, m_choice);
}

BOOL CQrvDlgImpDwg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* browse = GetDlgItem(kIdBrowse))
        browse->SetFocus();
    // FALSE tells the dialog manager that the focus was set here.
    return FALSE;
}
