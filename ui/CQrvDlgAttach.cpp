// CQrvDlgAttach.cpp: adding, removing and opening a worksheet's attachments.
#include "ui/CQrvDlgAttach.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvSheet.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "foundation/PathUtils.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/win32/files.h"
#include "platform/win32/ui.h"

namespace {
// Lists one worksheet's attachment paths in a list box and lets the user add, remove or open them.
// The handlers read a path back from the selected item; OnAdd and OnDelete pass the change to the
// project under the worksheet's SheetID, alter the list to match and finish with UpdateButtons.
// With a null project or worksheet they alter the list only.
const int kIdList = 5082, kIdAdd = 5083, kIdDelete = 5084, kIdOpen = 5086;
} // namespace

BEGIN_MESSAGE_MAP(CQrvDlgAttach, CQrvDlg)
ON_BN_CLICKED(kIdAdd, &CQrvDlgAttach::OnAdd)
ON_BN_CLICKED(kIdDelete, &CQrvDlgAttach::OnDelete)
ON_BN_CLICKED(kIdOpen, &CQrvDlgAttach::OnOpen)
ON_LBN_DBLCLK(kIdList, &CQrvDlgAttach::OnDblClkList)
ON_LBN_SELCHANGE(kIdList, &CQrvDlgAttach::OnSelChangeList)
END_MESSAGE_MAP()

CQrvDlgAttach::CQrvDlgAttach(CQrvProject* project, CQrvSheet* sheet, CWnd* parent)
    : CQrvDlg(530, kPrefDlgAttachPos, parent), m_project(project), m_sheet(sheet)
{
}

void CQrvDlgAttach::DoDataExchange(CDataExchange* pDX)
{
    CQrvDlg::DoDataExchange(pDX);
    DDX_Control(pDX, kIdAdd, m_add);
    DDX_Control(pDX, kIdDelete, m_delete);
    DDX_Control(pDX, kIdOpen, m_open);
    DDX_Control(pDX, IDOK, m_closeBtn);
    DDX_Control(pDX, kIdList, m_list);
}

BOOL CQrvDlgAttach::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds m_list to its control; the AddString calls
    // below need that window.
    CDialog::OnInitDialog();
    m_anchors.Add(kIdList, 10);
    m_anchors.Add(kIdAdd, 4);
    m_anchors.Add(kIdDelete, 4);
    m_anchors.Add(kIdOpen, 4);
    m_anchors.Add(IDOK, 5);
    InitLayout();
    if (m_sheet) {
        for (INT_PTR i = 0; i < m_sheet->Attach.GetSize(); ++i)
            m_list.AddString(m_sheet->Attach[i]);
    }
    return TRUE;
}

void CQrvDlgAttach::UpdateButtons()
{
    // GetCurSel gives LB_ERR (-1) when nothing is selected, while 0 is the valid first item.
    const BOOL selected = m_list.GetCurSel() >= 0;
    m_delete.EnableWindow(selected);
    m_open.EnableWindow(selected);
}

void CQrvDlgAttach::OnAdd()
{
    CRPrefs* prefs = PrefsGet();
    CString sourceDir, targetDir;
    const BOOL haveSource = prefs->Read(kPrefAttachDirSrc, sourceDir);
    CFileDialog open(TRUE, nullptr, "", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "Attachment File (*.*)|*.*||", this);
    open.m_ofn.lpstrTitle = "Add an Attachment File";
    // lpstrInitialDir only borrows the string's buffer, so sourceDir has to stay alive and
    // unchanged until DoModal returns.
    if (haveSource)
        open.m_ofn.lpstrInitialDir = sourceDir;
    if (open.DoModal() != IDOK)
        return;
    const CString chosen = open.GetPathName();
    CString folder = chosen;
    RemovePathFileName(folder);
    // Written as soon as a file is picked, so the folder is remembered even when the copy question
    // or the second dialog is cancelled.
    prefs->Write(kPrefAttachDirSrc, folder);

    CString attach = chosen;
    const int copy = AfxMessageBox("Do you want to make a separate copy of this file?", MB_YESNOCANCEL);
    if (copy == IDCANCEL)
        return;
    if (copy == IDYES) {
        const char* ext = FindPathExtension(chosen);
        // The dot is dropped because the default extension and the filter pattern want the bare
        // text: ".pdf" becomes "pdf", and the filter "Attachment File (*.pdf)|*.pdf||".
        CString extension = ext && *ext == '.' ? CString(ext + 1) : CString();
        CString filter;
        if (extension.IsEmpty())
            filter = "Attachment File (*.*)|*.*||";
        else
            filter.Format("Attachment File (*.%s)|*.%s||", extension.GetString(), extension.GetString());
        const BOOL haveTarget = prefs->Read(kPrefAttachDirDst, targetDir);
        // The file dialog appends the default extension to a name typed without one. It also
        // confirms replacing an existing file, which is why CopyFile is then told to overwrite
        // (FALSE).
        CFileDialog save(FALSE, extension.IsEmpty() ? nullptr : extension.GetString(), GetPathFileName(chosen),
                         OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter, this);
        save.m_ofn.lpstrTitle = "Attachment Copy File";
        if (haveTarget)
            save.m_ofn.lpstrInitialDir = targetDir;
        if (save.DoModal() != IDOK)
            return;
        const CString target = save.GetPathName();
        CString targetFolder = target;
        RemovePathFileName(targetFolder);
        prefs->Write(kPrefAttachDirDst, targetFolder);
        // CopyFile refuses a copy onto the file itself, which would leave nothing of it.
        if (!::CopyFile(chosen, target, FALSE)) {
            AfxMessageBox("Unable to copy file");
            return;
        }
        attach = target;
    }
    if (m_project && m_sheet)
        m_project->AddSheetAttachment(m_sheet->SheetID, attach);
    // The worksheet lists a path once: one already there is selected instead.
    int index = m_list.FindStringExact(-1, attach);
    // FindStringExact ignores case, so a path that differs from a listed one only in case adds no
    // second item.
    if (index < 0)
        index = m_list.AddString(attach);
    // SetCurSel sends no LBN_SELCHANGE, so the buttons have to be updated by hand.
    m_list.SetCurSel(index);
    UpdateButtons();
}

void CQrvDlgAttach::OnDelete()
{
    const int sel = m_list.GetCurSel();
    if (sel < 0)
        return;
    CString path;
    // The text must be read before DeleteString, since the path is what identifies the attachment
    // to the project.
    m_list.GetText(sel, path);
    if (m_project && m_sheet)
        m_project->RemoveSheetAttachment(m_sheet->SheetID, path);
    // Deleting the selected item leaves no selection, so UpdateButtons then disables Delete and
    // Open.
    m_list.DeleteString(sel);
    UpdateButtons();
}

void CQrvDlgAttach::OnOpen()
{
    const int sel = m_list.GetCurSel();
    if (sel < 0)
        return;
    CString path;
    m_list.GetText(sel, path);
    SHELLEXECUTEINFO info;
    info.lpVerb = "open";
    info.lpFile = path;
    info.nShow = SW_SHOWNORMAL;
    ::ShellExecuteEx(&info); // a document that does not open is not reported
}

void CQrvDlgAttach::OnDblClkList()
{
    if (m_list.GetCurSel() >= 0)
        OnOpen();
}

void CQrvDlgAttach::OnSelChangeList()
{
    UpdateButtons();
}

void CQrvDlgAttach::OnOK()
{
    EndDialog(IDOK);
}
