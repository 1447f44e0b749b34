// SpecDocServer.cpp: the viewer and editor classes (ATL-style objects with dispatch tables),
// their registration scripts, and the editor's dialog.
#include "platform/specdoc/module/SpecDocServer.h"

#include "platform/com/DispatchTable.h"
#include "platform/com/atl/CComModule.h"
#include "platform/com/bstr.h"
#include "platform/specdoc/RtfText.h"
#include "platform/specdoc/SpecDocFiles.h"
#include "platform/win32/ctl_button.h"
#include "platform/win32/ctl_edit.h"
#include "platform/win32/dialog.h"
#include "platform/win32/path_map.h"
#include "platform/win32/ui.h"
#include "platform/win32/window.h"

#include <string>

const CLSID CLSID_VtSpecDocViewer = {0x4CB3EBBD, 0xFF93, 0x4901, {0xA9, 0x2F, 0x2F, 0xED, 0x26, 0x64, 0xF9, 0x70}};
const CLSID CLSID_VtSpecDocEditor = {0x6F2201A7, 0xFDA0, 0x4ABF, {0xBE, 0x58, 0x90, 0x84, 0xFA, 0xCE, 0x63, 0x8D}};
// These two are extra interface ids for the editor's factory and the editor object. Their COM maps
// answer them with the same IDispatch pointer as IID_IDispatch.
const IID IID_VtSpecDocEditorFactory = {0x3FE18CD7, 0x3C78, 0x49BB, {0x80, 0x38, 0x3B, 0x75, 0x26, 0x4E, 0x43, 0xA9}};
const IID IID_VtSpecDocEditor = {0xE6695CF7, 0x2BFD, 0x4B81, {0x97, 0xE2, 0x7A, 0x54, 0x8F, 0x47, 0x3C, 0x6F}};

// The same ids as CLSID_VtSpecDocViewer and CLSID_VtSpecDocEditor, as literals that the scripts
// below can join into key names. If one form changes without the other, the registry names a class
// that the object map does not serve.
#define VIEWER_CLSID_TEXT "{4CB3EBBD-FF93-4901-A92F-2FED2664F970}"
#define EDITOR_CLSID_TEXT "{6F2201A7-FDA0-4ABF-BE58-9084FACE638D}"

namespace {

const vt::com::RegistryScriptEntry kViewerScript[] = {
    {"CLSID\\" VIEWER_CLSID_TEXT, nullptr, "Specification document viewer"},
    {"CLSID\\" VIEWER_CLSID_TEXT "\\InprocServer32", nullptr, "%MODULE%"},
};
const vt::com::RegistryScriptEntry kEditorScript[] = {
    {"CLSID\\" EDITOR_CLSID_TEXT, nullptr, "Specification document editor"},
    {"CLSID\\" EDITOR_CLSID_TEXT "\\InprocServer32", nullptr, "%MODULE%"},
};

// ---- the viewer ----

class CVtSpecDocViewer : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<CVtSpecDocViewer, &CLSID_VtSpecDocViewer>,
                         public vt::com::IDispatchTableImpl<CVtSpecDocViewer, IDispatch> {
public:
    DECLARE_REGISTRY_SCRIPT(kViewerScript)
    BEGIN_COM_MAP(CVtSpecDocViewer)
        COM_INTERFACE_ENTRY_IID(IID_IDispatch, IDispatch)
    END_COM_MAP()

    static const vt::com::DispatchTable& DispatchMembers()
    {
        // Both statics are made on the first call and last until the module ends, so the reference
        // handed out stays valid.
        static const vt::com::DispatchMember members[] = {
            VT_DISP_PROPERTY(CVtSpecDocViewer, "ShowDocument", 23, GetShowDocument, SetShowDocument, VT_BSTR),
            VT_DISP_METHOD(CVtSpecDocViewer, "SaveIntermediate", 82, SaveIntermediate, VT_BOOL, VTS_BSTR),
        };
        static const vt::com::DispatchTable table(members, sizeof members / sizeof members[0]);
        return table;
    }

    // Gives back the path as it was set, even when the document could not be read.
    BSTR GetShowDocument() { return vt::com::Utf8ToBstr(m_document); }
    // Setting the property loads the document at once. The converted text stays in m_text for
    // SaveIntermediate.
    void SetShowDocument(const char* path)
    {
        m_document = path ? path : "";
        // Cleared before the load, so after a failure the text of the earlier document cannot be
        // saved under the new one's name.
        m_text.clear();
        std::string posix, error;
        // A path the mapping refuses is tried as it stands; if it names no file, RtfFileToText
        // reports that.
        if (!vt::win32::MapWindowsPath(m_document, posix))
            posix = m_document;
        std::string text;
        if (!vt::specdoc::RtfFileToText(posix, text, error)) {
            std::string message = vt::win32::PathForUser(m_document) + "\n" + error;
            // A property set has no result to carry the error, so the user is told here; the call
            // returns once the box is closed.
            MessageBox(nullptr, message.c_str(), "Specification document viewer", MB_OK | MB_ICONWARNING);
            return;
        }
        m_text = text;
    }
    BOOL SaveIntermediate(const char* path)
    {
        // m_text has bare "\n" breaks from the RTF reader, so they are widened to "\r\n" on the
        // way to the file. A null path becomes an empty one.
        return vt::specdoc::WriteWhole(path ? path : "", vt::specdoc::WithCrLf(m_text)) ? TRUE : FALSE;
    }

private:
    std::string m_document;
    std::string m_text;
};

// ---- the editor ----

struct EditorRun {
    std::string caption;
    std::string text;
    bool readOnly = false;
};

// The dialog's procedure: it fills the controls from the EditorRun at the start and writes the
// text back to it only on OK in an editable dialog. The button's id becomes the result that
// RunEditor tests.
INT_PTR CALLBACK EditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* run = reinterpret_cast<EditorRun*>(lParam);
        // lParam brings the EditorRun with this message only, so the pointer is kept in the dialog
        // for WM_COMMAND.
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        SetWindowText(dialog, run->caption.c_str());
        SetDlgItemText(dialog, IDC_SPECDOC_TEXT, run->text.c_str());
        if (run->readOnly)
            SendDlgItemMessage(dialog, IDC_SPECDOC_TEXT, EM_SETREADONLY, TRUE, 0);
        return TRUE;
    }
    case WM_COMMAND:
        // Esc and the caption's close button also arrive as IDCANCEL, so they leave run->text as
        // it was.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            auto* run = reinterpret_cast<EditorRun*>(GetWindowLongPtr(dialog, DWLP_USER));
            if (LOWORD(wParam) == IDOK && run && !run->readOnly) {
                int length = GetWindowTextLength(GetDlgItem(dialog, IDC_SPECDOC_TEXT));
                // One byte more than the length, for the terminating zero that GetDlgItemText
                // writes; the resize below cuts it off again. An empty control gives length 0 and
                // an empty string.
                std::string text(static_cast<size_t>(length) + 1, '\0');
                GetDlgItemText(dialog, IDC_SPECDOC_TEXT, text.data(), length + 1);
                text.resize(static_cast<size_t>(length));
                run->text = text;
            }
            // Must come after the text is read, while the controls still exist.
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Adds the styles that the dialog's controls share, so a caller passes only those of the control's
// own class.
vt::win32::DialogItem Item(const char* className, const char* text, int id, uint32_t style, int x, int y, int cx,
                           int cy)
{
    vt::win32::DialogItem item;
    item.className = className;
    item.text = text;
    item.id = id;
    item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

// Sizes are in dialog units with a margin of 7: the edit control spans 7 + 346 = 353 of 360, and
// Cancel ends at 303 + 50 = 353 as well. The buttons end at 219 + 14 = 233 of 240.
vt::win32::DialogTemplate EditorTemplate(bool readOnly)
{
    vt::win32::DialogTemplate t;
    t.id = IDD_SPECDOC_EDITOR;
    t.extended = true;
    t.cx = 360;
    t.cy = 240;
    t.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.caption = "Specification Document";
    t.fontFace = "MS Sans Serif";
    t.fontPoints = 8;
    // ES_WANTRETURN makes Enter start a new line in the text; without it Enter would press the
    // default button, OK, and close the dialog.
    t.items.push_back(Item("EDIT", "", IDC_SPECDOC_TEXT,
                           WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN |
                               (readOnly ? ES_READONLY : 0),
                           7, 7, 346, 206));
    t.items.push_back(Item("BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON, 249, 219, 50, 14));
    t.items.push_back(Item("BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON, 303, 219, 50, 14));
    return t;
}

// One editing session: a client opens a document, sets the caption text or the preview, then calls
// RunEditor. The class has no CLSID and no entry in the object map, so clients get it from the
// factory's GetEditor.
class CVtSpecDocEditorObject : public CComObjectRootEx<CComSingleThreadModel>,
                               public vt::com::IDispatchTableImpl<CVtSpecDocEditorObject, IDispatch> {
public:
    BEGIN_COM_MAP(CVtSpecDocEditorObject)
        COM_INTERFACE_ENTRY_IID(IID_IDispatch, IDispatch)
        COM_INTERFACE_ENTRY_IID(IID_VtSpecDocEditor, IDispatch)
    END_COM_MAP()

    static const vt::com::DispatchTable& DispatchMembers()
    {
        // The published names differ from the C++ ones, and the numbers have gaps at 4 and 12 to
        // 15. The type given for each result has to agree with the method's own: VT_I2 for short,
        // VT_EMPTY for void.
        static const vt::com::DispatchMember members[] = {
            VT_DISP_METHOD(CVtSpecDocEditorObject, "RunEditor", 1, RunEditor, VT_I2, VTS_NONE),
            VT_DISP_METHOD(CVtSpecDocEditorObject, "OpenSpecDoc", 2, OpenSpecDoc, VT_I2, VTS_BSTR),
            VT_DISP_METHOD(CVtSpecDocEditorObject, "SetEditorMenuText", 3, SetMenuText, VT_EMPTY, VTS_BSTR),
            VT_DISP_METHOD(CVtSpecDocEditorObject, "SetEditorProjectId", 5, SetProjectId, VT_EMPTY, VTS_BSTR),
            VT_DISP_METHOD(CVtSpecDocEditorObject, "SetEditorProjectName", 6, SetProjectName, VT_EMPTY, VTS_BSTR),
            VT_DISP_METHOD(CVtSpecDocEditorObject, "SetEditorProjectType", 7, SetProjectType, VT_EMPTY, VTS_BSTR),
            VT_DISP_METHOD(CVtSpecDocEditorObject, "RequestPreview", 8, RequestPreview, VT_EMPTY, VTS_NONE),
            VT_DISP_METHOD(CVtSpecDocEditorObject, "SetEditorOutputFolder", 9, SetOutputFolder, VT_I2, VTS_BSTR),
            VT_DISP_METHOD(CVtSpecDocEditorObject, "SetEditorWorkSheetId", 10, SetWorkSheetId, VT_EMPTY, VTS_BSTR),
            VT_DISP_METHOD(CVtSpecDocEditorObject, "SetEditorContextId", 11, SetContextId, VT_EMPTY, VTS_BSTR),
            VT_DISP_METHOD(CVtSpecDocEditorObject, "SetEditorScheduleString", 16, SetScheduleString, VT_EMPTY, VTS_BSTR),
        };
        static const vt::com::DispatchTable table(members, sizeof members / sizeof members[0]);
        return table;
    }

    short OpenSpecDoc(const char* path)
    {
        // The path is kept even when the read fails, so RunEditor can still write a document
        // there.
        m_path = path ? path : "";
        return vt::specdoc::ReadWhole(m_path, m_text) ? 1 : 0;
    }
    // Shown after a dash in the dialog's caption; a null or empty string leaves the plain caption.
    void SetMenuText(const char* v) { m_menuText = v ? v : ""; }
    void SetProjectId(const char* v) { m_projectId = v ? v : ""; }
    void SetProjectName(const char* v) { m_projectName = v ? v : ""; }
    void SetProjectType(const char* v) { m_projectType = v ? v : ""; }
    // Nothing sets the flag back, so each later RunEditor of this object shows the text read-only
    // and saves nothing.
    void RequestPreview() { m_preview = true; }
    short SetOutputFolder(const char* v)
    {
        m_outputFolder = v ? v : "";
        return 1;
    }
    void SetWorkSheetId(const char* v) { m_workSheetId = v ? v : ""; }
    void SetContextId(const char* v) { m_contextId = v ? v : ""; }
    void SetScheduleString(const char* v) { m_schedule = v ? v : ""; }

    // Shows the dialog and waits for it. The result is 1 only when the text was accepted with OK
    // and written to the file.
    short RunEditor()
    {
        EditorRun run;
        run.caption = "Specification Document" + (m_menuText.empty() ? std::string() : " - " + m_menuText);
        run.text = m_text;
        run.readOnly = m_preview;
        vt::win32::DialogTemplate t = EditorTemplate(m_preview);
        INT_PTR result = DialogBoxIndirectParam(nullptr, &t, GetActiveWindow(), EditorProc, reinterpret_cast<LPARAM>(&run));
        // Cancel, a dialog that could not be made, a preview and a missing path all end here with
        // 0, before m_text or the file is touched.
        if (result != IDOK || m_preview || m_path.empty())
            return 0;
        // Taken over before the write, so after a failed save the edits are still there for
        // another RunEditor.
        m_text = run.text;
        return vt::specdoc::WriteWhole(m_path, m_text) ? 1 : 0;
    }

private:
    std::string m_path, m_text, m_menuText, m_projectId, m_projectName, m_projectType, m_outputFolder, m_workSheetId,
        m_contextId, m_schedule;
    bool m_preview = false;
};

// The class that clients create by the editor's CLSID. It holds no document itself: each GetEditor
// call makes a separate editor object with its own path and text.
class CVtSpecDocEditorFactory : public CComObjectRootEx<CComSingleThreadModel>,
                                public CComCoClass<CVtSpecDocEditorFactory, &CLSID_VtSpecDocEditor>,
                                public vt::com::IDispatchTableImpl<CVtSpecDocEditorFactory, IDispatch> {
public:
    DECLARE_REGISTRY_SCRIPT(kEditorScript)
    BEGIN_COM_MAP(CVtSpecDocEditorFactory)
        COM_INTERFACE_ENTRY_IID(IID_IDispatch, IDispatch)
        COM_INTERFACE_ENTRY_IID(IID_VtSpecDocEditorFactory, IDispatch)
    END_COM_MAP()

    static const vt::com::DispatchTable& DispatchMembers()
    {
        static const vt::com::DispatchMember members[] = {
            VT_DISP_METHOD(CVtSpecDocEditorFactory, "GetEditor", 1, GetEditor, VT_DISPATCH, VTS_NONE),
        };
        static const vt::com::DispatchTable table(members, sizeof members / sizeof members[0]);
        return table;
    }

    IDispatch* GetEditor()
    {
        IDispatch* editor = nullptr;
        CComObject<CVtSpecDocEditorObject>* made = nullptr;
        if (FAILED(CComObject<CVtSpecDocEditorObject>::CreateInstance(&made)))
            return nullptr;
        // CreateInstance gives an object with a count of 0. This reference keeps it alive through
        // QueryInterface; after the Release the caller's reference is the one left. If
        // QueryInterface fails, the Release destroys the object and null is returned.
        made->AddRef();
        made->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&editor));
        made->Release();
        return editor;
    }
};

} // namespace

// Ties each CLSID to the class made for it; the editor's CLSID leads to the factory and not to the
// editor object.
BEGIN_OBJECT_MAP(SpecDocObjectMap)
    OBJECT_ENTRY(CLSID_VtSpecDocViewer, CVtSpecDocViewer)
    OBJECT_ENTRY(CLSID_VtSpecDocEditor, CVtSpecDocEditorFactory)
END_OBJECT_MAP()

CComModule _Module;

namespace {

// Its instance stands below _Module in the same file, so it is constructed after the module and
// destroyed before it: Init and Term both run on a live object.
struct ModuleStart {
    ModuleStart() { _Module.Init(SpecDocObjectMap, nullptr); }
    ~ModuleStart() { _Module.Term(); }
} g_moduleStart;

} // namespace

VT_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return _Module.DllGetClassObject(clsid, iid, out);
}

VT_COM_EXPORT HRESULT DllCanUnloadNow()
{
    return _Module.DllCanUnloadNow();
}

VT_COM_EXPORT HRESULT DllRegisterServer()
{
    // FALSE leaves type library registration out; the classes are registered from their script
    // tables.
    return _Module.DllRegisterServer(FALSE);
}

VT_COM_EXPORT HRESULT DllUnregisterServer()
{
    return _Module.DllUnregisterServer(FALSE);
}
