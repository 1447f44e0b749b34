// CQrvDlgActvSys.cpp: choosing the active system of a new project.
#include "ui/CQrvDlgActvSys.h"

#include "portal/CQrvWebActvSys.h"
#include "portal/CQrvWebQue.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win32/ui.h"

namespace {
// Lets the user pick one record from the discovery list held by the web queue. Each row carries a
// pointer to its record, and m_selected takes that pointer on a click or double click; it decides
// whether OK is enabled and whether the dialog may end with IDOK. The rows own nothing, so the
// records must outlive the dialog's use of them.
const int kIdList = 5080;
} // namespace

BEGIN_MESSAGE_MAP(CQrvDlgActvSys, CDialog)
ON_LBN_SELCHANGE(kIdList, &CQrvDlgActvSys::OnListSelChange)
ON_LBN_DBLCLK(kIdList, &CQrvDlgActvSys::OnListDblClk)
END_MESSAGE_MAP()

CQrvDlgActvSys::CQrvDlgActvSys(CWnd* parent) : CDialog(529, parent) {}

void CQrvDlgActvSys::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDCANCEL, m_cancel);
    DDX_Control(pDX, IDOK, m_ok);
    DDX_Control(pDX, kIdList, m_list);
}

BOOL CQrvDlgActvSys::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds m_list and m_ok; both are used below.
    CDialog::OnInitDialog();
    CQrvWebQue* que = WebQueGet();
    for (INT_PTR i = 0; i < que->m_actvSys.GetSize(); ++i) {
        CQrvWebActvSys* sys = que->m_actvSys[i];
        const int index = m_list.AddString(sys->desc);
        // The pointer stays with its row when later insertions shift the index.
        if (index >= 0)
            m_list.SetItemDataPtr(index, sys);
    }
    UpdateOkButton();
    return FALSE;
}

void CQrvDlgActvSys::UpdateOkButton()
{
    m_ok.EnableWindow(m_selected != nullptr);
}

void CQrvDlgActvSys::OnListSelChange()
{
    const int sel = m_list.GetCurSel();
    if (sel >= 0)
        m_selected = static_cast<CQrvWebActvSys*>(m_list.GetItemDataPtr(sel));
    UpdateOkButton();
}

void CQrvDlgActvSys::OnListDblClk()
{
    const int sel = m_list.GetCurSel();
    if (sel < 0)
        return;
    m_selected = static_cast<CQrvWebActvSys*>(m_list.GetItemDataPtr(sel));
    if (m_selected)
        EndDialog(IDOK);
}

void CQrvDlgActvSys::OnOK()
{
    if (UpdateData(TRUE) && m_selected) {
        EndDialog(IDOK);
        return;
    }
    AfxMessageBox("You must select an Active System");
}
