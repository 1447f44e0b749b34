// CSpecSelectDlg.cpp: the association dialog: its automation members, its start-up (folder
// settings, icons and tips, the two lists, the database), and the handlers that preview,
// convert, associate, remove, and open an associated file in the outside editor.
#include "specserver/CSpecSelectDlg.h"

#include "cad/CFilePath.h"
#include "foundation/CRTraceLog.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/comerror.h"
#include "platform/com/runtime.h"
#include "platform/mfc/AfxModuleState.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/win32/resources.h"
#include "plugin/CRegVal.h"
#include "specserver/CFolderDialog.h"
#include "specserver/CFolderFileList.h"
#include "specserver/CReImportDlg.h"
#include "specserver/CSpecDatabase.h"

#include <cstdint>

// {646ABC9E-A42B-4CC1-97E7-4ADA8C43312E}
const IID IID_ISpecSelectDlg = {0x646ABC9E, 0xA42B, 0x4CC1, {0x97, 0xE7, 0x4A, 0xDA, 0x8C, 0x43, 0x31, 0x2E}};
// {6F2201A7-FDA0-4ABF-BE58-9084FACE638D}
const CLSID CLSID_SpecDocEditor = {0x6F2201A7, 0xFDA0, 0x4ABF, {0xBE, 0x58, 0x90, 0x84, 0xFA, 0xCE, 0x63, 0x8D}};
// {3FE18CD7-3C78-49BB-8038-3B75264E43A9}
const IID IID_SpecDocEditorFactory = {0x3FE18CD7, 0x3C78, 0x49BB, {0x80, 0x38, 0x3B, 0x75, 0x26, 0x4E, 0x43, 0xA9}};
// {E6695CF7-2BFD-4B81-97E2-7A548F473C6F}
const IID IID_SpecDocEditor = {0xE6695CF7, 0x2BFD, 0x4B81, {0x97, 0xE2, 0x7A, 0x54, 0x8F, 0x47, 0x3C, 0x6F}};

namespace {

// The editor's members.
enum : DISPID {
    // kGetEditor and kRunEditor share the value 1 because they are called on different objects:
    // the first on the editor's factory, the second on the editor it returns.
    kGetEditor = 1,
    kRunEditor = 1,
    kOpenSpecDoc = 2,
    kSetEditorMenuText = 3,
    kSetEditorProjectId = 5,
    kSetEditorProjectName = 6,
    kSetEditorProjectType = 7,
    kRequestPreview = 8,
    kSetEditorOutputFolder = 9,
    kSetEditorWorkSheetId = 10,
    kSetEditorScheduleString = 16,
};

// Releases an interface pointer at the end of a scope.
template <class I>
struct Held {
    I* p = nullptr;
    ~Held()
    {
        // Runs on early returns and while an exception unwinds, so RunSpecEditor needs no Release
        // calls of its own. A pointer that was not filled stays null and is skipped.
        if (p)
            p->Release();
    }
};

// Makes a new BSTR, which belongs to whoever receives it; the automation members return it to
// their client.
BSTR Text(const CString& s)
{
    return CString(s).AllocSysString();
}

} // namespace

// Tells whether a list item can be joined to a folder and still name something directly in it.
// "wall.sse" passes; "..\wall.sse" and "C:wall.sse" fail on the separator or the colon. The
// handlers report an item that fails as missing instead of opening it.
bool IsPlainFileName(const CString& name)
{
    if (name.IsEmpty() || name == "." || name == "..")
        return false;
    return name.FindOneOf("\\/:") < 0;
}

// IDOK goes to OnOKButton, which saves the folders and then calls the virtual OnOK. Cancel has no
// entry here and reaches the OnCancel override through the base class.
BEGIN_MESSAGE_MAP(CSpecSelectDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_SPEC_AVAILABLE, &CSpecSelectDlg::OnSelChangeAvailable)
    ON_LBN_SELCHANGE(IDC_SPEC_ASSOCIATED, &CSpecSelectDlg::OnSelChangeAssociated)
    ON_BN_CLICKED(IDC_SPEC_ADD, &CSpecSelectDlg::OnAdd)
    ON_BN_CLICKED(IDC_SPEC_REMOVE, &CSpecSelectDlg::OnRemove)
    ON_BN_CLICKED(IDC_SPEC_EDIT, &CSpecSelectDlg::OnEditSpec)
    ON_BN_CLICKED(IDC_SPEC_PREVIEW, &CSpecSelectDlg::OnPreviewSpec)
    ON_BN_CLICKED(IDC_SPEC_BROWSEINPUT, &CSpecSelectDlg::OnBrowseInput)
    ON_BN_CLICKED(IDC_SPEC_BROWSEOUTPUT, &CSpecSelectDlg::OnBrowseOutput)
    ON_BN_CLICKED(IDOK, &CSpecSelectDlg::OnOKButton)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CSpecSelectDlg, CDialog)
    DISP_PROPERTY_EX(CSpecSelectDlg, "TestProp", GetTestProp, SetTestProp, VT_BSTR)
    DISP_PROPERTY_EX(CSpecSelectDlg, "SSELocation", GetSSELocation, SetSSELocation, VT_BSTR)
    DISP_PROPERTY_EX(CSpecSelectDlg, "RTFLocation", GetRTFLocation, SetRTFLocation, VT_BSTR)
    DISP_FUNCTION(CSpecSelectDlg, "ShowDialog", ShowDialog, VT_I2, VTS_NONE)
    DISP_FUNCTION(CSpecSelectDlg, "AddSpecSSE", AddSpecSSE, VT_I2, VTS_BSTR)
    DISP_FUNCTION(CSpecSelectDlg, "GetSpecSSE", GetSpecSSE, VT_BSTR, VTS_I2)
    DISP_FUNCTION(CSpecSelectDlg, "GetSSEFileCount", GetSSEFileCount, VT_I2, VTS_NONE)
    DISP_FUNCTION(CSpecSelectDlg, "PutWorkSheetId", PutWorkSheetId, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CSpecSelectDlg, "SetCurrentProjectId", SetCurrentProjectId, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CSpecSelectDlg, "SetProjectName", SetProjectName, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CSpecSelectDlg, "SetProjectType", SetProjectType, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CSpecSelectDlg, "SetMenuText", SetMenuText, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CSpecSelectDlg, "GetSelectedFile", GetSelectedFile, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CSpecSelectDlg, "CloseDB", CloseDB, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CSpecSelectDlg, "initQRVDBase", initQRVDBase, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CSpecSelectDlg, "SetScheduleString", SetScheduleString, VT_EMPTY, VTS_BSTR)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(CSpecSelectDlg, CDialog)
    INTERFACE_PART(CSpecSelectDlg, IID_ISpecSelectDlg, Dispatch)
END_INTERFACE_MAP()

CSpecSelectDlg::CSpecSelectDlg(CWnd* parent)
    : CDialog(IDD_SPECSELECT, parent), m_menuText("Brick Unit Masonry"), m_workSheetId("as-ugly")
{
    // CComDialogFactory::GetDialog asks for the IDispatch right after construction, so automation
    // has to be enabled here.
    EnableAutomation();
}

CSpecSelectDlg::~CSpecSelectDlg() = default;

// ---- automation members ----

BSTR CSpecSelectDlg::GetTestProp() { return Text(CString()); }
// The property holds nothing: a value set is dropped and a read gives an empty string.
void CSpecSelectDlg::SetTestProp(LPCTSTR) {}
BSTR CSpecSelectDlg::GetSSELocation() { return Text(m_sseLocation); }
// Neither the registry settings nor the dialog's fields fill this folder, so the client sets it
// before ShowDialog; the .sse paths are built from it.
void CSpecSelectDlg::SetSSELocation(LPCTSTR value) { m_sseLocation = value; }
BSTR CSpecSelectDlg::GetRTFLocation() { return Text(m_rtfLocation); }
// Lasts only until the dialog starts if the registry holds InputSpecFolder, which then replaces
// it.
void CSpecSelectDlg::SetRTFLocation(LPCTSTR value) { m_rtfLocation = value; }

short CSpecSelectDlg::ShowDialog()
{
    DoModal();
    // Balances the CoInitialize of OnInitDialog once the dialog has closed; clearing the flag lets
    // a second ShowDialog initialize COM again.
    if (m_comInitialized) {
        CoUninitialize();
        m_comInitialized = false;
    }
    return m_status;
}

// Answers the new count. Names added here last until HarvestAssociations runs, which empties the
// array and refills it from the associated list.
short CSpecSelectDlg::AddSpecSSE(LPCTSTR file)
{
    m_sseFiles.Add(file);
    return static_cast<short>(m_sseFiles.GetSize());
}

BSTR CSpecSelectDlg::GetSpecSSE(short index)
{
    // Indexes start at 0; one out of range gives an empty string, not an automation error.
    if (index < 0 || index >= m_sseFiles.GetSize())
        return Text(CString());
    return Text(m_sseFiles[index]);
}

short CSpecSelectDlg::GetSSEFileCount() { return static_cast<short>(m_sseFiles.GetSize()); }
// Set this before ShowDialog: OnInitDialog loads the files associated with this worksheet.
void CSpecSelectDlg::PutWorkSheetId(LPCTSTR id) { m_workSheetId = id; }
void CSpecSelectDlg::SetCurrentProjectId(LPCTSTR id) { m_projectId = id; }
void CSpecSelectDlg::SetProjectName(LPCTSTR name) { m_projectName = name; }
void CSpecSelectDlg::SetProjectType(LPCTSTR type) { m_projectType = type; }
void CSpecSelectDlg::SetMenuText(LPCTSTR text) { m_menuText = text; }
// A full path: the .rtf last chosen in the available list, or the .sse last opened with the edit
// button, whichever came later.
BSTR CSpecSelectDlg::GetSelectedFile() { return Text(m_selectedFile); }
// The database object is shared by the whole process, so this takes it away from other dialog
// objects as well.
void CSpecSelectDlg::CloseDB() { SpecDatabaseDelete(); }
// Has to come before ShowDialog; without the object OpenSpecDatabase fails and the associated list
// starts empty.
void CSpecSelectDlg::initQRVDBase() { SpecDatabaseCreate(); }

void CSpecSelectDlg::SetScheduleString(LPCTSTR text)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    m_scheduleString = text;
}

// ---- the dialog ----

void CSpecSelectDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The first exchange, run by CDialog::OnInitDialog, attaches the member objects to their
    // controls, and the icon buttons turn owner-drawn at that moment.
    DDX_Control(pDX, IDC_SPEC_VIEWER, m_viewer);
    DDX_Control(pDX, IDC_SPEC_AVAILABLE, m_available);
    DDX_Control(pDX, IDC_SPEC_ASSOCIATED, m_associated);
    DDX_Control(pDX, IDC_SPEC_REMOVE, m_remove);
    DDX_Control(pDX, IDC_SPEC_ADD, m_add);
    DDX_Control(pDX, IDC_SPEC_EDIT, m_edit);
    DDX_Control(pDX, IDC_SPEC_PREVIEW, m_preview);
    // These fields go both ways: UpdateData(TRUE) takes in what the user typed, and
    // UpdateData(FALSE) overwrites it with the members. A handler that ends with the second
    // therefore starts with the first.
    DDX_Text(pDX, IDC_SPEC_INPUTFOLDER, m_rtfLocation);
    DDX_Text(pDX, IDC_SPEC_OUTPUTFOLDER, m_outputFolder);
    DDX_Text(pDX, IDC_SPEC_MENUTEXT, m_menuText);
    DDX_Text(pDX, IDC_SPEC_PROJECTNAME, m_projectName);
    DDX_Text(pDX, IDC_SPEC_PROJECTTYPE, m_projectType);
}

BOOL CSpecSelectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // S_FALSE, for COM already initialized on this thread, also counts as success and also needs
    // its CoUninitialize; a failed call must not get one.
    if (!m_comInitialized)
        m_comInitialized = SUCCEEDED(CoInitialize(nullptr));
    // Comes before FillAvailableList, which scans the folder read here.
    LoadFolderSettings();

    HINSTANCE resources = AfxGetResourceHandle();
    // Edit and preview name one icon for both looks, so under the mouse just their border changes.
    struct Button {
        CButtonTips& button;
        UINT in, out;
        const char* tip;
    } buttons[] = {
        {m_remove, 110, 109, "Remove the selected item from the list"},
        {m_add, 8004, 8003, "Add the selected item to the list"},
        {m_edit, 8006, 8006, "Edit this spec file."},
        {m_preview, 8005, 8005, "Generate & Preview this spec file."},
    };
    for (Button& b : buttons) {
        b.button.SetIcon(resources, b.in, b.out, 32, 32);
        b.button.SetFlat(TRUE);
        b.button.tipText = b.tip;
    }
    m_available.tipText = "Select the Spec files to import for association";

    FillAvailableList();
    // The available list is already filled, so after a failed open the dialog stays up and can
    // still show documents. Associations then reach m_sseFiles but not the database.
    if (!OpenSpecDatabase()) {
        AfxMessageBox("Unable to initialize the Spec Database", MB_OK);
        return TRUE;
    }
    // Not null here, as OpenSpecDatabase succeeds only when the object exists.
    CSpecDatabase* spec = SpecDatabaseGet();
    // The object outlives a dialog, so the records of an earlier one are freed first.
    SpecFileArrayFree(spec->files);
    spec->db.SheetSpecFilesGet(m_workSheetId, spec->files);
    for (INT_PTR i = 0; i < spec->files.GetSize(); ++i)
        m_associated.AddString(spec->files[i]->Pathname); // whole: names are not cut
    UpdateData(FALSE);
    return TRUE;
}

void CSpecSelectDlg::LoadFolderSettings()
{
    CString value;
    // A setting that cannot be read leaves the member as the client set it.
    if (CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "OutputSpecFolder", &value, nullptr, TRUE))
        m_outputFolder = value;
    if (CRegVal::ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "InputSpecFolder", &value, nullptr, TRUE))
        m_rtfLocation = value;
}

// Both OK and Cancel come here, so the folders are kept however the dialog ends. The members must
// be fresh from the fields, hence the UpdateData(TRUE) in both callers.
void CSpecSelectDlg::SaveFolderSettings()
{
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "OutputSpecFolder", m_outputFolder, 0, TRUE);
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "InputSpecFolder", m_rtfLocation, 0, TRUE);
}

void CSpecSelectDlg::FillAvailableList()
{
    // Emptied first because the list is filled again whenever another input folder is chosen.
    m_available.ResetContent();
    CFolderFileList list;
    list.AddFolder(m_rtfLocation);
    // Allowing duplicates skips the name comparison, so two names that differ only in case are
    // both listed.
    list.Scan("*.rtf", TRUE);
    for (INT_PTR i = 0; i < list.files.GetSize(); ++i)
        m_available.AddString(list.files[i]->name);
    UpdateData(FALSE);
}

void CSpecSelectDlg::ShowMissing(const CString& path)
{
    CString text;
    // Format takes variable arguments, so the text is passed as a plain character pointer.
    text.Format("The file : %s\nappears to be missing! - ReImport the file.", static_cast<const char*>(path));
    AfxMessageBox(text, MB_OK);
}

void CSpecSelectDlg::OnSelChangeAvailable()
{
    // The two lists share one selection. SetCurSel sends no LBN_SELCHANGE, so clearing the other
    // list does not run its handler.
    m_associated.SetCurSel(-1);
    int sel = m_available.GetCurSel();
    if (sel < 0)
        return;
    CString item;
    m_available.GetText(sel, item);
    CString path = m_rtfLocation + "\\" + item;
    if (!IsPlainFileName(item)) {
        ShowMissing(path);
        return;
    }
    // OnAdd gives the viewer only a target path, so it relies on the document shown here.
    m_viewer.SetShowDocument(path);
    m_selectedFile = path;
}

void CSpecSelectDlg::OnSelChangeAssociated()
{
    m_available.SetCurSel(-1);
    int sel = m_associated.GetCurSel();
    if (sel < 0)
        return;
    CString item;
    m_associated.GetText(sel, item);
    CString path = m_sseLocation + "\\" + item;
    // The file may have gone since it was associated, so it is looked for first. m_selectedFile is
    // left alone; an .sse path gets there through the edit button.
    if (IsPlainFileName(item) && CFilePath(path).Exists())
        m_viewer.SetShowDocument(path);
    else
        ShowMissing(path);
}

void CSpecSelectDlg::OnAdd()
{
    int sel = m_available.GetCurSel();
    if (sel < 0) {
        AfxMessageBox("Please select a document to transfer from the right side", MB_OK);
        return;
    }
    CString item;
    m_available.GetText(sel, item);
    // Swaps the last three letters and keeps the dot: "wall.rtf" has 8 characters, Left(5) gives
    // "wall." and the result is "wall.sse". This suits the list, which is filled from "*.rtf".
    CString name = (item.GetLength() >= 3 ? item.Left(item.GetLength() - 3) : CString()) + "sse";
    CString target = m_sseLocation + "\\" + name;
    if (!IsPlainFileName(item)) {
        ShowMissing(target);
        return;
    }
    bool list = true;
    bool convert = true;
    // Three outcomes: no such file, or "OverWrite!", converts and lists it; "Use Existing" lists
    // the file without converting; a failed conversion shows the message and lists nothing.
    if (CFilePath(target).Exists()) {
        CReImportDlg question(this);
        question.fileName = name;
        convert = question.DoModal() == IDOK;
    }
    if (convert && !m_viewer.SaveIntermediate(target)) {
        CString text;
        text.Format("Unable to Save the intermediate file:\n%s\nPlease be sure the folder exists.",
                    static_cast<const char*>(m_sseLocation));
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        list = false;
    }
    if (list && m_associated.FindString(-1, name) == LB_ERR)
        m_associated.AddString(name);
    HarvestAssociations();
}

void CSpecSelectDlg::OnRemove()
{
    int sel = m_associated.GetCurSel();
    if (sel < 0) {
        AfxMessageBox("Please select an sse document to remove from the left side.", MB_OK);
        return;
    }
    m_associated.DeleteString(static_cast<UINT>(sel));
    // The selection moves to the item above the removed one: after removing index 2 it is 1, and
    // after removing index 0 it is the new first item. The .sse file itself stays on disk.
    if (m_associated.GetCount() > 0)
        m_associated.SetCurSel(sel > 0 ? sel - 1 : 0);
    HarvestAssociations();
}

// Makes the associated list box the master copy: m_sseFiles and the worksheet's record are both
// emptied and rebuilt from it in list order.
void CSpecSelectDlg::HarvestAssociations()
{
    UpdateData(TRUE);
    m_sseFiles.RemoveAll();
    // SpecSheetFileAdd only adds, so without this reset a removed file would stay in the record.
    SpecSheetFilesReset(m_workSheetId);
    for (int i = 0; i < m_associated.GetCount(); ++i) {
        CString item;
        m_associated.GetText(i, item);
        SpecSheetFileAdd(m_workSheetId, item);
        m_sseFiles.Add(item);
    }
}

void CSpecSelectDlg::OnEditSpec() { RunSpecEditor(false); }
void CSpecSelectDlg::OnPreviewSpec() { RunSpecEditor(true); }

// Opens the selected associated file in the outside editor, for editing or, with preview set, to
// generate a preview. It creates the editor's COM server, asks its factory for an editor object,
// passes the document and project values, and hides the dialog while the editor runs.
void CSpecSelectDlg::RunSpecEditor(bool preview)
{
    UpdateData(TRUE);
    m_available.SetCurSel(-1);
    int sel = m_associated.GetCurSel();
    if (sel < 0)
        return;
    CString item;
    m_associated.GetText(sel, item);
    CString path = m_sseLocation + "\\" + item;
    if (!IsPlainFileName(item) || !CFilePath(path).Exists()) {
        ShowMissing(path);
        return;
    }
    // Only an edit changes what GetSelectedFile answers; a preview leaves it.
    if (!preview)
        m_selectedFile = path;

    Held<IUnknown> unknown;
    // A server that cannot be created ends the command without a message; errors inside the try
    // block below are shown.
    if (FAILED(CoCreateInstance(CLSID_SpecDocEditor, nullptr, CLSCTX_ALL, IID_IUnknown,
                                reinterpret_cast<void**>(&unknown.p))))
        return;
    // Puts the object into its running state before its own interfaces are asked for.
    OleRun(unknown.p);
    Held<IDispatch> factory;
    if (FAILED(unknown.p->QueryInterface(IID_SpecDocEditorFactory, reinterpret_cast<void**>(&factory.p))) || !factory.p)
        return;
    bool hidden = false;
    try {
        Held<IDispatch> made;
        vt::com::DispatchCall(factory.p, kGetEditor, DISPATCH_METHOD, VT_DISPATCH, &made.p, VTS_NONE);
        // A call can succeed and still return no object; raising E_POINTER sends that case to the
        // _com_error handler.
        if (!made.p)
            _com_issue_error(E_POINTER);
        // Declared after made, so it is released first. Both are released before a catch block
        // below runs.
        Held<IDispatch> editor;
        HRESULT hr = made.p->QueryInterface(IID_SpecDocEditor, reinterpret_cast<void**>(&editor.p));
        if (FAILED(hr))
            _com_issue_error(hr);
        // Shared form of the calls that pass one string and expect no result.
        auto text = [&](DISPID id, const CString& value) {
            vt::com::DispatchCall(editor.p, id, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR,
                                  static_cast<const char*>(value));
        };
        short ignored = 0;
        vt::com::DispatchCall(editor.p, kOpenSpecDoc, DISPATCH_METHOD, VT_I2, &ignored, VTS_BSTR,
                              static_cast<const char*>(path));
        if (preview)
            vt::com::DispatchCall(editor.p, kSetEditorOutputFolder, DISPATCH_METHOD, VT_I2, &ignored, VTS_BSTR,
                                  static_cast<const char*>(m_outputFolder));
        text(kSetEditorProjectId, m_projectId);
        text(kSetEditorProjectName, m_projectName);
        text(kSetEditorWorkSheetId, m_workSheetId);
        text(kSetEditorProjectType, m_projectType);
        text(kSetEditorMenuText, m_menuText);
        text(kSetEditorScheduleString, m_scheduleString);
        if (preview)
            vt::com::DispatchCall(editor.p, kRequestPreview, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
        // The flag is set before the editor is run, so the dialog comes back whether that call
        // returns or throws.
        ShowWindow(SW_HIDE);
        hidden = true;
        vt::com::DispatchCall(editor.p, kRunEditor, DISPATCH_METHOD, VT_I2, &ignored, VTS_NONE);
    } catch (_com_error& e) {
        CString text;
        // Going through uint32_t keeps the code at eight digits: where long has 64 bits, a
        // negative HRESULT would otherwise print as 0xFFFFFFFF80004005 instead of 0x80004005.
        text.Format("COM Error: 0x%08lX. %s : %s,%d", static_cast<unsigned long>(static_cast<uint32_t>(e.Error())), e.ErrorMessage(),
                    "SpecSelect", 558);
        AfxMessageBox(text, MB_OK);
    } catch (COleDispatchException* e) {
        AfxMessageBox(e->m_strDescription, MB_OK);
        // MFC throws these exceptions by pointer, so the handler has to delete them; the
        // _com_error above is caught by reference and needs nothing.
        e->Delete();
    } catch (COleException* e) {
        CString text;
        text.Format("Ole Error : 0x%08lX", static_cast<unsigned long>(static_cast<uint32_t>(e->m_sc)));
        AfxMessageBox(text, MB_OK);
        e->Delete();
    }
    if (hidden || !IsWindowVisible())
        ShowWindow(SW_SHOW);
}

void CSpecSelectDlg::OnBrowseInput()
{
    // Takes in the other typed fields first, since the UpdateData(FALSE) calls below rewrite them
    // all.
    UpdateData(TRUE);
    // The picker works on a copy, and the member changes only on IDOK.
    CString folder = m_rtfLocation;
    CFolderDialog picker(&folder, this);
    if (picker.DoModal() == IDOK) {
        m_rtfLocation = folder;
        FillAvailableList();
    }
    UpdateData(FALSE);
}

void CSpecSelectDlg::OnBrowseOutput()
{
    UpdateData(TRUE);
    CString folder = m_outputFolder;
    CFolderDialog picker(&folder, this);
    if (picker.DoModal() == IDOK)
        m_outputFolder = folder;
    UpdateData(FALSE);
}

void CSpecSelectDlg::OnOKButton()
{
    // The typed folders must be in the members before they are saved.
    UpdateData(TRUE);
    SaveFolderSettings();
    OnOK();
}

void CSpecSelectDlg::OnOK()
{
    // Done before the dialog closes, while the list box can still be read; the client gets the
    // result through GetSpecSSE.
    HarvestAssociations();
    CDialog::OnOK();
}

void CSpecSelectDlg::OnCancel()
{
    // Cancel keeps the folders and skips a last harvest. It does not undo earlier adds and
    // removals, which OnAdd and OnRemove stored at once.
    UpdateData(TRUE);
    SaveFolderSettings();
    CDialog::OnCancel();
}
