// CQrvDlgDivTree.cpp: the division tree dialog.
#include "ui/CQrvDlgDivTree.h"

#include "ui/CRGuiListDivTree.h"
#include "ui/CRGuiLRowDivTree.h"

#include "datastore/PrefKeys.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/RGuiDefs.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win32/ui.h"

// Shows a project's division tree and ends with the worksheet picked in it. The constructor builds
// and fills the tree before any window exists, and OnInitDialog focuses the row found then. The
// answer lives in the tree's m_curSheetId, which OnOK tests and GetSelection returns; m_selection
// keeps the caller's id.
BEGIN_MESSAGE_MAP(CQrvDlgDivTree, CQrvDlg)
ON_MESSAGE(WM_RGUI_COMMAND, &CQrvDlgDivTree::OnRGuiCommand)
END_MESSAGE_MAP()

CQrvDlgDivTree::CQrvDlgDivTree(CQrvProject* project, const char* worksheetId, CWnd* parent)
    : CQrvDlg(510, kPrefDlgDivTreePos, parent), m_selection(worksheetId ? worksheetId : ""), m_project(project)
{
    m_root = new CRGuiRoot;
    m_tree = new CRGuiListDivTree(project, CRGuiListDivTree::MODE_DIALOG);
    m_root->Add(m_tree);
    m_initialRow = m_tree->FillForDialog(m_selection);
}

void CQrvDlgDivTree::DoDataExchange(CDataExchange* pDX)
{
    CQrvDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_submit);
    DDX_Control(pDX, IDCANCEL, m_cancel);
}

BOOL CQrvDlgDivTree::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_anchors.Add(RGUI_ROOT_CONTROL_ID, 10);
    m_anchors.Add(IDOK, 5);
    m_anchors.Add(IDCANCEL, 5);
    InitLayout();
    if (m_initialRow)
        m_root->SetFocusWidget(m_initialRow, FALSE);
    // FALSE tells the dialog manager not to move the focus away from the row just given it.
    return FALSE;
}

// The pointer refers to the tree's own member, so callers copy it while the dialog object still
// exists.
const char* CQrvDlgDivTree::GetSelection() const { return m_tree->m_curSheetId; }

void CQrvDlgDivTree::OnOK()
{
    if (*GetSelection()) {
        EndDialog(IDOK);
        return;
    }
    AfxMessageBox("Select an ENDING branch", MB_OK);
}

LRESULT CQrvDlgDivTree::OnRGuiCommand(WPARAM id, LPARAM)
{
    if (id == 1) {
        if (m_root->CanLoseFocus())
            OnOK();
    } else if (id == 2) {
        EndDialog(IDCANCEL);
    }
    return 1;
}
