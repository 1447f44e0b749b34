// CQrvDlgIssueDesc.cpp: the issue description dialog.
#include "ui/CQrvDlgIssueDesc.h"

#include "datastore/PrefKeys.h"

#include "platform/win32/ui.h"

#include "platform/mfc/CDataExchange.h"

namespace {
// Lets the user edit one text, which the data exchange copies from m_text into control 5010 on
// opening and back on OK.
const int kIdText = 5010;
} // namespace

CQrvDlgIssueDesc::CQrvDlgIssueDesc(CWnd* parent) : CQrvDlg(505, kPrefDlgIssuePos, parent) {}

void CQrvDlgIssueDesc::DoDataExchange(CDataExchange* pDX)
{
    CQrvDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_submit);
    DDX_Control(pDX, IDCANCEL, m_cancel);
    DDX_Text(pDX, kIdText, m_text);
}

BOOL CQrvDlgIssueDesc::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_anchors.Add(kIdText, 10);
    m_anchors.Add(IDOK, 5);
    m_anchors.Add(IDCANCEL, 5);
    InitLayout();
    if (CWnd* edit = GetDlgItem(kIdText))
        edit->SetFocus();
    // TRUE would let the dialog manager move the focus to its default control.
    return FALSE;
}
