// CQrvDlgProjSel.cpp: the project selection dialogs.
#include "ui/CQrvDlgProjSel.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvProjInfo.h"

#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/win32/ui.h"

namespace {
// Asks which project a drawing belongs to and leaves the answer in m_choice and m_projectId. Both
// dialogs share the handlers here; the copy dialog differs in its template, FillList and
// LastChoice. Each click updates m_choice and then the OK button, while a double click on a
// project answers at once.
const int kIdExisting = 5043, kIdList = 5044, kIdNew = 5046, kIdNone = 5047;
} // namespace

BEGIN_MESSAGE_MAP(CQrvDlgProjSel, CDialog)
ON_BN_CLICKED(kIdExisting, &CQrvDlgProjSel::OnChoice)
ON_BN_CLICKED(kIdNew, &CQrvDlgProjSel::OnChoice)
ON_BN_CLICKED(kIdNone, &CQrvDlgProjSel::OnChoice)
ON_LBN_SELCHANGE(kIdList, &CQrvDlgProjSel::OnSelChangeList)
ON_LBN_DBLCLK(kIdList, &CQrvDlgProjSel::OnDblClkList)
END_MESSAGE_MAP()

CQrvDlgProjSel::CQrvDlgProjSel(CWnd* parent) : CDialog(521, parent) {}

CQrvDlgProjSel::CQrvDlgProjSel(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CQrvDlgProjSelCpy::CQrvDlgProjSelCpy(CQrvProject* current, CWnd* parent)
    : CQrvDlgProjSel(533, parent), m_current(current)
{
}

void CQrvDlgProjSel::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The radio index follows the group's order from 5043 on, and is -1 while no button is ticked.
    DDX_Radio(pDX, kIdExisting, m_choice);
    DDX_Control(pDX, IDOK, m_ok);
    DDX_Control(pDX, kIdList, m_list);
}

BOOL CQrvDlgProjSel::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_hasProjects = ProjDBaseGet()->ProjAny();
    // FillList is virtual, so the copy dialog gets its own selection of projects through this same
    // call.
    if (m_hasProjects)
        FillList();
    UpdateOkButton();
    return FALSE;
}

void CQrvDlgProjSel::FillList() { ProjDBaseGet()->ProjListFill(&m_list, static_cast<CComboBox*>(nullptr), nullptr); }

void CQrvDlgProjSelCpy::FillList()
{
    ProjDBaseGet()->ProjListFill(&m_list, static_cast<CComboBox*>(nullptr), m_current ? m_current->GetProjInfo() : nullptr);
}

void CQrvDlgProjSel::UpdateOkButton()
{
    // Choice 0 also needs a selected row. Choice 2 passes where LastChoice() is 2 but not in the
    // copy dialog, where it is 1.
    const bool ok = (m_choice == 0 && m_list.GetCurSel() >= 0) || (m_choice >= 1 && m_choice <= LastChoice());
    m_ok.EnableWindow(ok);
}

void CQrvDlgProjSel::OnChoice()
{
    UpdateData(TRUE);
    UpdateOkButton();
}

void CQrvDlgProjSel::OnSelChangeList()
{
    UpdateData(TRUE);
    m_choice = 0; // picking a project chooses "existing"
    // Writes the changed choice back so that the radio button shows it.
    UpdateData(FALSE);
    UpdateOkButton();
}

void CQrvDlgProjSel::OnDblClkList()
{
    const int sel = m_list.GetCurSel();
    if (sel < 0)
        return;
    m_choice = 0;
    // The row's item data holds the project number. The dialog ends here without OnOK, so both
    // results have to be set first.
    m_projectId = static_cast<int>(m_list.GetItemData(sel));
    EndDialog(IDOK);
}

void CQrvDlgProjSel::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_choice == 0) {
        const int sel = m_list.GetCurSel();
        // "Existing" without a selected project leaves the dialog open.
        if (sel < 0)
            return;
        m_projectId = static_cast<int>(m_list.GetItemData(sel));
    }
    // With m_choice still -1 the dialog stays open as well.
    if (m_choice >= 0 && m_choice <= LastChoice())
        EndDialog(IDOK);
}
