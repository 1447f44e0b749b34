// CQrvDlgProjDwgs.cpp: the project drawings dialog.
#include "ui/CQrvDlgProjDwgs.h"

#include "coordination/CQrvProjMgr.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"
#include "datastore/PrefKeys.h"
#include "foundation/PathUtils.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win32/ui.h"

namespace {
// Lists a project's drawings and lets the user detach them one at a time. OnInitDialog loads the
// records into m_dwgs and ties each list row to its record by a pointer. OnRemove follows that
// pointer back from the selected row, so the records have to outlive the rows.
const int kIdList = 5057, kIdRemove = 5107;
} // namespace

BEGIN_MESSAGE_MAP(CQrvDlgProjDwgs, CQrvDlg)
ON_LBN_SELCHANGE(kIdList, &CQrvDlgProjDwgs::OnSelChangeList)
ON_BN_CLICKED(kIdRemove, &CQrvDlgProjDwgs::OnRemove)
END_MESSAGE_MAP()

CQrvDlgProjDwgs::CQrvDlgProjDwgs(CQrvProjInfo* project, CWnd* parent)
    : CQrvDlg(524, kPrefDlgProjDwgsPos, parent), m_project(project)
{
}

CQrvDlgProjDwgs::~CQrvDlgProjDwgs()
{
    DwgInfoArrayFree(m_dwgs);
}

void CQrvDlgProjDwgs::DoDataExchange(CDataExchange* pDX)
{
    CQrvDlg::DoDataExchange(pDX);
    DDX_Control(pDX, kIdList, m_list);
    DDX_Control(pDX, IDCANCEL, m_close);
    DDX_Control(pDX, kIdRemove, m_remove);
}

BOOL CQrvDlgProjDwgs::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_anchors.Add(kIdList, 10);
    m_anchors.Add(kIdRemove, 4);
    m_anchors.Add(IDCANCEL, 5);
    InitLayout();
    // Records from an earlier initialisation are freed before the array is filled again.
    DwgInfoArrayFree(m_dwgs);
    if (m_project)
        ProjDBaseGet()->DwgListGet(m_project->ProjDBID, m_dwgs);
    for (INT_PTR i = 0; i < m_dwgs.GetSize(); ++i) {
        const int index = m_list.AddString(m_dwgs[i]->Pathname);
        // AddString returns the row's position, which need not equal i if the list sorts, or a
        // negative value on failure. The record is therefore attached to the returned row.
        if (index >= 0)
            m_list.SetItemDataPtr(index, m_dwgs[i]);
    }
    CString caption;
    caption.Format("Drawings for project \"%s\"", m_project ? m_project->ProjName.GetString() : "");
    SetWindowText(caption);
    // Nothing is selected yet; OnSelChangeList enables the button once a row is.
    m_remove.EnableWindow(FALSE);
    m_close.SetFocus();
    return FALSE;
}

void CQrvDlgProjDwgs::OnSelChangeList()
{
    m_remove.EnableWindow(m_list.GetCurSel() >= 0);
}

void CQrvDlgProjDwgs::OnRemove()
{
    const int sel = m_list.GetCurSel();
    if (sel < 0)
        return;
    // Rows move up after a removal while m_dwgs keeps its order, so the row number cannot serve as
    // an index into the array.
    auto* dwg = static_cast<CQrvDwgInfo*>(m_list.GetItemDataPtr(sel));
    if (!dwg)
        return;
    CString question;
    question.Format("Are you sure you want to remove drawing \"%s\" from the project?\nThe drawing file will NOT be deleted",
                    GetPathFileName(dwg->Pathname));
    if (AfxMessageBox(question, MB_YESNO) != IDYES)
        return;
    // If the project manager refuses, the row stays, so the list still shows the drawing as part
    // of the project.
    if (ProjMgrGet()->DwgRemove(dwg))
        m_list.DeleteString(sel);
}
