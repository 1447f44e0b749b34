// CQrvDlgEntPgSel.cpp: the entity page selection dialog.
#include "ui/CQrvDlgEntPgSel.h"

#include "coordination/CQrvEntPgSel.h"
#include "datastore/PrefKeys.h"
#include "widgets/CRGuiList.h"
#include "widgets/CRGuiRoot.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win32/ui.h"

namespace {
// Shows a list of entity page choices that the CQrvEntPgSel object passed in fills itself. The
// filling happens in the constructor, before the window exists; OnInitDialog then only sets up the
// layout and refreshes the controls.
const int kIdPrompt = 5089;
} // namespace

CQrvDlgEntPgSel::CQrvDlgEntPgSel(CQrvEntPgSel* tree, CQrvProject* project, CWnd* parent)
    : CQrvDlg(539, kPrefDlgEntPgSelPos, parent), m_tree(tree)
{
    m_root = new CRGuiRoot;
    m_list = new CRGuiList;
    m_root->Add(m_list);
    // Without a tree the dialog still opens, with an empty list.
    if (tree)
        tree->ListFill(m_list, project);
}

void CQrvDlgEntPgSel::DoDataExchange(CDataExchange* pDX)
{
    CQrvDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_ok);
}

BOOL CQrvDlgEntPgSel::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Anchors have to be registered before InitLayout is called.
    m_anchors.Add(kIdPrompt, 2);
    m_anchors.Add(RGUI_ROOT_CONTROL_ID, 10);
    m_anchors.Add(IDOK, 5);
    InitLayout();
    UpdateData(FALSE);
    // The widget tree keeps the focus.
    return FALSE;
}
