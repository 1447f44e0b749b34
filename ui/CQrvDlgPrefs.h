// CQrvDlgPrefs.h: the "Preferences" dialog (template 509): the portal synchronisation switches
// of drawings, the portal account, the trace-log file and the entity-mapping file. Everything
// is read from the preference store when the dialog opens and written when it is submitted;
// cancel writes nothing. The portal password is shown masked, kept only scrambled in the
// store and never traced.
#pragma once

#include "ui/CQrvButton.h"
#include "ui/CQrvDlg.h"

class CQrvDlgPrefs : public CQrvDlg {
public:
    explicit CQrvDlgPrefs(CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

    BOOL m_uploadOnSave = FALSE;
    BOOL m_refreshOnOpen = FALSE;
    BOOL m_refreshOnNew = TRUE;
    CString m_portalUser;
    CString m_portalPassword;
    CString m_debugFile;
    CString m_entMapFile;
    CQrvButton m_submit, m_cancel, m_browseDebug, m_browseEntMap;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBrowseDebugFile();
    afx_msg void OnBrowseEntMapFile();
    DECLARE_MESSAGE_MAP()

private:
    // A file-open dialog over `file`; on OK the chosen path replaces it and the controls are
    // refilled.
    void Browse(CString& file, const char* ext, const char* filter, const char* title);
};
