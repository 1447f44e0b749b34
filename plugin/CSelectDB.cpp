// CSelectDB.cpp: the keynote-database dialog (see CSelectDB.h).
#include "plugin/CSelectDB.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/afxmsg.h"

// The path makes a round trip: opening the dialog copies it from the preferences to the edit,
// browsing changes only the dialog's copy, and OK copies it back and stores it.
BEGIN_MESSAGE_MAP(CSelectDB, CDialog)
ON_BN_CLICKED(IDC_BROWSE, &CSelectDB::OnBrowse)
END_MESSAGE_MAP()

CSelectDB::CSelectDB(CWnd* parent) : CDialog(IDD_SELECTDB, parent) {}

CSelectDB::~CSelectDB() = default;

void CSelectDB::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DBFILE, m_dbFile);
}

BOOL CSelectDB::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_dbFile = m_prefs.DBFile;
    // The base call has already filled the edit from a still empty m_dbFile, so the path shows
    // only after this second transfer.
    UpdateData(FALSE);
    return TRUE;
}

void CSelectDB::OnBrowse()
{
    CFileDialog dialog(TRUE, "*.MDB", "*.MDB", OFN_HIDEREADONLY, "QRV Keynote Database (*.mdb)|*.mdb||", this);
    dialog.m_ofn.lpstrInitialDir = m_prefs.location;
    if (dialog.DoModal() == IDOK) {
        m_dbFile = dialog.GetPathName();
        UpdateData(FALSE);
    }
}

void CSelectDB::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_prefs.DBFile = m_dbFile;
    m_prefs.SetDBFile();
    EndDialog(IDOK);
}
