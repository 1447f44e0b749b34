// CQrvDlgXRef.cpp: the external reference dialog.
#include "ui/CQrvDlgXRef.h"

#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win32/ui.h"

namespace {
// Asks one two-way question with a dependent check box and remembers the answer. OnInitDialog
// loads the stored answer, OnChoice reads the controls after each click and lets UpdateControls
// enable what fits, and OnOK stores the result.
const int kIdProject = 5085, kIdDontTransfer = 5086, kIdTransfer = 5095, kIdCombine = 5087;
} // namespace

BEGIN_MESSAGE_MAP(CQrvDlgXRef, CDialog)
ON_BN_CLICKED(kIdDontTransfer, &CQrvDlgXRef::OnChoice)
ON_BN_CLICKED(kIdTransfer, &CQrvDlgXRef::OnChoice)
END_MESSAGE_MAP()

CQrvDlgXRef::CQrvDlgXRef(const char* referencedProject, CWnd* parent)
    : CDialog(537, parent), m_project(referencedProject ? referencedProject : "")
{
}

void CQrvDlgXRef::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kIdProject, m_project);
    // The radio group is exchanged as an index counted from this first button: 0 for it, 1 for the
    // next, -1 for none.
    DDX_Radio(pDX, kIdDontTransfer, m_choice);
    DDX_Check(pDX, kIdCombine, m_combine);
    DDX_Control(pDX, IDOK, m_ok);
}

BOOL CQrvDlgXRef::OnInitDialog()
{
    // The last answer; a stored value out of range preselects nothing.
    m_choice = PrefXRefTransferGet();
    if (m_choice != 0 && m_choice != 1)
        m_choice = -1;
    m_combine = PrefXRefCombineGet() ? TRUE : FALSE;
    // The members have to be set before this call, because its data exchange is what puts them
    // into the controls.
    CDialog::OnInitDialog();
    UpdateControls();
    if (CWnd* first = GetDlgItem(kIdDontTransfer))
        first->SetFocus();
    return FALSE;
}

void CQrvDlgXRef::UpdateControls()
{
    m_ok.EnableWindow(m_choice >= 0);
    if (CWnd* combine = GetDlgItem(kIdCombine))
        combine->EnableWindow(m_choice == 1);
}

void CQrvDlgXRef::OnChoice()
{
    // m_choice still holds the previous answer until this exchange, and UpdateControls decides by
    // it.
    UpdateData(TRUE);
    UpdateControls();
}

void CQrvDlgXRef::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // This repeats the condition of the disabled button, so that no -1 reaches the preferences.
    if (m_choice < 0) {
        AfxMessageBox("You must select one on the options", MB_OK);
        return;
    }
    PrefsGet()->WriteInt(kPrefXRefTransfer, m_choice);
    PrefsGet()->WriteBool(kPrefXRefCombine, m_combine);
    EndDialog(IDOK);
}
