// CQrvDlgPrefs.cpp: the preferences dialog.
#include "ui/CQrvDlgPrefs.h"

#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "foundation/CRTraceLog.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/win32/ui.h"

namespace {
// Edits a set of stored preferences through member variables. OnInitDialog loads the store into
// the members and then into the controls; OnOK takes the way back and also hands the trace log its
// path. The two browse buttons share Browse, which changes a member and its control but leaves the
// store alone until OK.
const int kIdUpload = 5101, kIdRefreshOpen = 5102, kIdRefreshNew = 5104;
const int kIdUser = 5012, kIdPassword = 5013, kIdDebugFile = 5017, kIdBrowseDebug = 5031;
const int kIdEntMapFile = 5019, kIdBrowseEntMap = 5033;
} // namespace

BEGIN_MESSAGE_MAP(CQrvDlgPrefs, CQrvDlg)
ON_BN_CLICKED(kIdBrowseDebug, &CQrvDlgPrefs::OnBrowseDebugFile)
ON_BN_CLICKED(kIdBrowseEntMap, &CQrvDlgPrefs::OnBrowseEntMapFile)
END_MESSAGE_MAP()

CQrvDlgPrefs::CQrvDlgPrefs(CWnd* parent) : CQrvDlg(509, kPrefDlgPrefsPos, parent) {}

void CQrvDlgPrefs::DoDataExchange(CDataExchange* pDX)
{
    CQrvDlg::DoDataExchange(pDX);
    DDX_Check(pDX, kIdUpload, m_uploadOnSave);
    DDX_Check(pDX, kIdRefreshOpen, m_refreshOnOpen);
    DDX_Check(pDX, kIdRefreshNew, m_refreshOnNew);
    DDX_Text(pDX, kIdUser, m_portalUser);
    DDX_Text(pDX, kIdPassword, m_portalPassword);
    DDX_Text(pDX, kIdDebugFile, m_debugFile);
    DDX_Text(pDX, kIdEntMapFile, m_entMapFile);
    DDX_Control(pDX, IDOK, m_submit);
    DDX_Control(pDX, IDCANCEL, m_cancel);
    DDX_Control(pDX, kIdBrowseDebug, m_browseDebug);
    DDX_Control(pDX, kIdBrowseEntMap, m_browseEntMap);
}

BOOL CQrvDlgPrefs::OnInitDialog()
{
    // This first exchange shows the members' initial values; the stored ones reach the controls
    // with UpdateData(FALSE) below.
    CDialog::OnInitDialog();
    for (int id : {kIdUser, kIdPassword, kIdDebugFile, kIdEntMapFile})
        m_anchors.Add(id, 2);
    for (int id : {kIdBrowseDebug, kIdBrowseEntMap, static_cast<int>(IDOK), static_cast<int>(IDCANCEL)})
        m_anchors.Add(id, 1);
    InitLayout();
    CRPrefs* prefs = PrefsGet();
    // A missing switch keeps the default the member starts with.
    prefs->ReadBool(kPrefUpldDwgSave, m_uploadOnSave);
    prefs->ReadBool(kPrefRefrDwgOpen, m_refreshOnOpen);
    prefs->ReadBool(kPrefRefrDwgNew, m_refreshOnNew);
    m_portalUser = PortalUserGet();
    m_portalPassword = PortalPswdGet();
    // A path that cannot be read from the store is shown as an empty field.
    if (!prefs->Read(kPrefDebugFile, m_debugFile))
        m_debugFile.Empty();
    if (!prefs->Read(kPrefEntMapFile, m_entMapFile))
        m_entMapFile.Empty();
    UpdateData(FALSE);
    if (CWnd* edit = GetDlgItem(kIdUser))
        edit->SetFocus();
    return FALSE;
}

void CQrvDlgPrefs::Browse(CString& file, const char* ext, const char* filter, const char* title)
{
    // The closing UpdateData(FALSE) refills every field, so text typed but not yet submitted is
    // read first; otherwise browsing would discard it.
    if (!UpdateData(TRUE))
        return;
    // The current path is offered as the initial name. The folder must exist, but a new file name
    // is accepted after a prompt.
    CFileDialog open(TRUE, ext, file, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_CREATEPROMPT, filter, this);
    // The structure keeps just the pointer, so the title must last until DoModal returns; both
    // callers pass literals.
    open.m_ofn.lpstrTitle = title;
    if (open.DoModal() != IDOK)
        return;
    file = open.GetPathName();
    UpdateData(FALSE);
}

void CQrvDlgPrefs::OnBrowseDebugFile()
{
    Browse(m_debugFile, ".txt", "Troubleshooting File (*.txt)|*.txt||", "Open/Create troubleshooting file");
}

void CQrvDlgPrefs::OnBrowseEntMapFile()
{
    Browse(m_entMapFile, ".qrvmap", "Entity Mapping File (*.qrvmap)|*.qrvmap||", "Open Entity Mapping File");
}

void CQrvDlgPrefs::OnOK()
{
    // If the exchange fails, nothing is written and the dialog stays open.
    if (!UpdateData(TRUE))
        return;
    CRPrefs* prefs = PrefsGet();
    // Any non-zero check state is stored as 1.
    prefs->WriteBool(kPrefUpldDwgSave, m_uploadOnSave ? 1 : 0);
    prefs->WriteBool(kPrefRefrDwgOpen, m_refreshOnOpen ? 1 : 0);
    prefs->WriteBool(kPrefRefrDwgNew, m_refreshOnNew ? 1 : 0);
    prefs->Write(kPrefPortalUser, m_portalUser);
    PortalPswdSet(m_portalPassword); // scrambled
    prefs->Write(kPrefDebugFile, m_debugFile);
    // The store alone would not tell the trace log object about the new path, so it is passed on
    // here.
    CRTraceLog::Get()->SetPath(m_debugFile);
    prefs->Write(kPrefEntMapFile, m_entMapFile);
    CDialog::OnOK();
}
