// CSpecSelectDlg.h: "Spec to WorkSheet Association" (template 8000), the dialog object that
// the dialog factory hands out: an automation object whose sixteen members fill it, run it and
// read back the worksheet's associated files.
//
// The right list holds the input folder's "*.rtf" documents, the left list the intermediate
// files (".sse") associated with the worksheet in the specification database. Every add and
// remove is written to the database at once; OK and Cancel save the folder settings. Names
// from either list are joined to a folder only when they are plain file names; any other is
// reported as a missing file and nothing is opened, converted or written for it.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/DispatchMap.h"
#include "specserver/CButtonTips.h"
#include "specserver/CListBoxTips.h"
#include "specserver/CToc.h"

#define IDD_SPECSELECT 8000
#define IDC_SPEC_MENUTEXT 8000
#define IDC_SPEC_VIEWER 8001
#define IDC_SPEC_PROJECTNAME 8002
#define IDC_SPEC_PROJECTTYPE 8003
#define IDC_SPEC_AVAILABLE 228
#define IDC_SPEC_ASSOCIATED 229
#define IDC_SPEC_INPUTFOLDER 230
#define IDC_SPEC_BROWSEINPUT 231
#define IDC_SPEC_OUTPUTFOLDER 232
#define IDC_SPEC_REMOVE 233
#define IDC_SPEC_EDIT 234
#define IDC_SPEC_ADD 235
#define IDC_SPEC_PREVIEW 236
#define IDC_SPEC_BROWSEOUTPUT 237

extern const IID IID_ISpecSelectDlg;
// The outside specification-document editor: its class, its factory's and its own interface.
extern const CLSID CLSID_SpecDocEditor;
extern const IID IID_SpecDocEditorFactory;
extern const IID IID_SpecDocEditor;

// True for a name that may be joined to a folder: not empty, no "\" or "/", no drive, not
// "." or "..".
bool IsPlainFileName(const CString& name);

class CSpecSelectDlg : public CDialog {
public:
    explicit CSpecSelectDlg(CWnd* parent = nullptr);
    ~CSpecSelectDlg() override;

    // The values the members read and write.
    CString m_menuText;
    CString m_workSheetId;
    CString m_projectId;
    CString m_projectName;
    CString m_projectType;
    CString m_scheduleString;
    CString m_sseLocation; // the specification folder (associated files)
    CString m_rtfLocation; // the input folder (available documents)
    CString m_outputFolder;
    CStringArray m_sseFiles;
    CString m_selectedFile;
    short m_status = 0;

    // The controls.
    CToc m_viewer;
    CListBoxTips m_available;
    CListBoxTips m_associated;
    CButtonTips m_remove;
    CButtonTips m_add;
    CButtonTips m_edit;
    CButtonTips m_preview;

    // The automation members, in the order of their DISPIDs.
    BSTR GetTestProp();
    void SetTestProp(LPCTSTR value);
    BSTR GetSSELocation();
    void SetSSELocation(LPCTSTR value);
    BSTR GetRTFLocation();
    void SetRTFLocation(LPCTSTR value);
    short ShowDialog();
    short AddSpecSSE(LPCTSTR file);
    BSTR GetSpecSSE(short index);
    short GetSSEFileCount();
    void PutWorkSheetId(LPCTSTR id);
    void SetCurrentProjectId(LPCTSTR id);
    void SetProjectName(LPCTSTR name);
    void SetProjectType(LPCTSTR type);
    void SetMenuText(LPCTSTR text);
    BSTR GetSelectedFile();
    void CloseDB();
    void initQRVDBase();
    void SetScheduleString(LPCTSTR text);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void LoadFolderSettings();
    void SaveFolderSettings();
    void FillAvailableList();
    void HarvestAssociations();

    afx_msg void OnSelChangeAvailable();
    afx_msg void OnSelChangeAssociated();
    afx_msg void OnAdd();
    afx_msg void OnRemove();
    afx_msg void OnEditSpec();
    afx_msg void OnPreviewSpec();
    afx_msg void OnBrowseInput();
    afx_msg void OnBrowseOutput();
    afx_msg void OnOKButton();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Edit (false) or preview (true) the selected associated file in the outside editor.
    void RunSpecEditor(bool preview);
    void ShowMissing(const CString& path);

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_INTERFACE_MAP()

private:
    bool m_comInitialized = false;
};
