// CQrvDlgAttCopy.cpp: the attachment copying dialog (see CQrvDlgAttCopy.h).
#include "coordination/CQrvDlgAttCopy.h"

#include "coordination/CQrvDwgCopyPlan.h"
#include "datastore/CQrvSheet.h"
#include "foundation/PathUtils.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win32/ui.h"

// Asks what to do with one attachment and hands the answer back through the copy plan. The
// constructor takes the preselected action from the plan, and OnOK reads the controls, runs
// AskTarget for a file copy and then stores the action and the check box in the plan.
BEGIN_MESSAGE_MAP(CQrvDlgAttCopy, CDialog)
END_MESSAGE_MAP()

CQrvDlgAttCopy::CQrvDlgAttCopy(CQrvDwgCopyPlan* plan, CQrvSheet* sheet, const char* attachment, CWnd* parent)
    : CDialog(IDD_QRV_ATTCOPY, parent), m_action(plan ? plan->m_attAction : QRV_ATT_NONE),
      m_sheetName(sheet ? sheet->Name : CString()), m_attachment(attachment ? attachment : ""), m_plan(plan)
{
}

void CQrvDlgAttCopy::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ATTCOPY_SHEET, m_sheetName);
    DDX_Text(pDX, IDC_ATTCOPY_PATH, m_attachment);
    DDX_Radio(pDX, IDC_ATTCOPY_DROP, m_action);
    DDX_Check(pDX, IDC_ATTCOPY_ALL, m_all);
}

BOOL CQrvDlgAttCopy::OnInitDialog()
{
    CDialog::OnInitDialog();
    const int focus = m_action == QRV_ATT_NAME ? IDC_ATTCOPY_NAME
                      : m_action == QRV_ATT_FILE ? IDC_ATTCOPY_FILE
                                                 : IDC_ATTCOPY_DROP;
    // The focus is set by hand here, so the method returns FALSE to stop the dialog manager from
    // moving it to the first control.
    GotoDlgCtrl(GetDlgItem(focus));
    return FALSE;
}

BOOL CQrvDlgAttCopy::AskTarget()
{
    const char* name = GetPathFileName(m_attachment);
    const char* dot = FindPathExtension(name);
    // FindPathExtension points at the dot, hence the + 1. For "plan.pdf" the filter becomes
    // "Attachment File (*.pdf)|*.pdf||"; a name without an extension gives "*.*" and no default
    // extension.
    const CString ext = dot ? CString(dot + 1) : CString("*");
    CString filter;
    filter.Format("Attachment File (*.%s)|*.%s||", ext.GetString(), ext.GetString());
    CString title;
    title.Format("Save Worksheet \"%s\" Attachment As", m_sheetName.GetString());
    CFileDialog dialog(FALSE, dot ? ext.GetString() : nullptr, name, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter,
                       this);
    dialog.m_ofn.lpstrTitle = title;
    // The m_ofn fields hold bare pointers, so title and folder are locals that outlive DoModal.
    const CString folder = m_plan ? m_plan->m_attFolder : CString();
    if (!folder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    m_target = dialog.GetPathName();
    if (m_plan) {
        CString chosenFolder = m_target;
        RemovePathFileName(chosenFolder);
        // The folder becomes the starting point for the next save dialog, and the destination once
        // the choice holds for all remaining attachments.
        m_plan->m_attFolder = chosenFolder;
    }
    return TRUE;
}

void CQrvDlgAttCopy::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_action < 0) {
        AfxMessageBox("You must select one of the copy options");
        return;
    }
    // Cancelling the file dialog returns before the action is stored and before EndDialog, so the
    // user can choose again.
    if (m_action == QRV_ATT_FILE && !AskTarget())
        return;
    if (m_plan) {
        m_plan->m_attAction = m_action;
        m_plan->m_attAll = m_all ? TRUE : FALSE;
    }
    EndDialog(IDOK);
}
