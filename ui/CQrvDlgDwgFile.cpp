// CQrvDlgDwgFile.cpp: the drawing file name conflict dialog.
#include "ui/CQrvDlgDwgFile.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win32/files.h"
#include "platform/win32/ui.h"

namespace {
// Shows two file names and asks which of two radio buttons explains the difference. m_choice
// carries the answer: OnInitDialog may preset it, the data exchange moves it to and from the
// buttons, and OnOK refuses to end without it.
const int kIdThisFile = 5050, kIdOtherFile = 5051, kIdMoved = 5052, kIdGone = 5055;
} // namespace

CQrvDlgDwgFile::CQrvDlgDwgFile(const char* thisFile, const char* otherFile, CWnd* parent)
    : CDialog(523, parent), m_thisFile(thisFile ? thisFile : ""), m_otherFile(otherFile ? otherFile : "")
{
}

void CQrvDlgDwgFile::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // DDX_Radio numbers the buttons of the group that starts at kIdMoved: 0 for the first, 1 for
    // the second, -1 for none checked.
    DDX_Radio(pDX, kIdMoved, m_choice);
    DDX_Text(pDX, kIdThisFile, m_thisFile);
    DDX_Text(pDX, kIdOtherFile, m_otherFile);
    DDX_Control(pDX, IDOK, m_ok);
}

BOOL CQrvDlgDwgFile::OnInitDialog()
{
    // A recorded file that is gone can only have been moved or renamed.
    const BOOL gone = ::GetFileAttributes(m_otherFile) == INVALID_FILE_ATTRIBUTES;
    // Must precede CDialog::OnInitDialog, whose data exchange copies m_choice to the radio
    // buttons.
    if (gone)
        m_choice = 0;
    CDialog::OnInitDialog();
    if (CWnd* warning = GetDlgItem(kIdGone))
        warning->ShowWindow(gone ? SW_SHOW : SW_HIDE);
    return FALSE;
}

void CQrvDlgDwgFile::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_choice != 0 && m_choice != 1) {
        AfxMessageBox("You must select one of the radio buttons", MB_OK);
        return;
    }
    EndDialog(IDOK);
}
