// CDoorway.cpp: the Doorway object's members, its dispatch table and registry script, and the
// ATL module of the Tessacom server.
#include "comserver/CDoorway.h"

#include <cstdint>
#include <new>

#include "comserver/CtessacomApp.h"
#include "coordination/CQrvInterface.h"
#include "coordination/CQrvResourceGuard.h"
#include "foundation/CRTraceLog.h"
#include "platform/com/bstr.h"
#include "platform/mfc/COleObjectFactory.h"
#include "platform/mfc/CWinThread.h"
#include "platform/mfc/CString.h"
#include "platform/win32/modules.h"
#include "platform/win32/sync.h"
#include "plugin/CAboutQRV.h"

// A macro rather than a constant, because the script rows join it to their subkeys as adjacent
// string literals at compile time.
#define DOORWAY_CLSID_KEY "CLSID\\" TESSACOM_CLSID_TEXT

// Each row is a key path, a value name and the value's text; a null name means the key's default
// value. The versioned and the version-independent ProgID both lead to the same CLSID, and CurVer
// leads from the second to the first.
const vt::com::RegistryScriptEntry kDoorwayScript[] = {
    {TESSACOM_PROGID_VERSIONED, nullptr, "Doorway Class"},
    {TESSACOM_PROGID_VERSIONED "\\CLSID", nullptr, TESSACOM_CLSID_TEXT},
    {TESSACOM_PROGID, nullptr, "Doorway Class"},
    {TESSACOM_PROGID "\\CLSID", nullptr, TESSACOM_CLSID_TEXT},
    {TESSACOM_PROGID "\\CurVer", nullptr, TESSACOM_PROGID_VERSIONED},
    {DOORWAY_CLSID_KEY, nullptr, "tessacom"},
    {DOORWAY_CLSID_KEY "\\ProgID", nullptr, TESSACOM_PROGID_VERSIONED},
    {DOORWAY_CLSID_KEY "\\VersionIndependentProgID", nullptr, TESSACOM_PROGID},
    {DOORWAY_CLSID_KEY "\\InprocServer32", nullptr, "%MODULE%"},
    {DOORWAY_CLSID_KEY "\\InprocServer32", "ThreadingModel", ""},
    {DOORWAY_CLSID_KEY "\\TypeLib", nullptr, TESSACOM_LIBID_TEXT},
    {DOORWAY_CLSID_KEY, "Description", "Allows notes to be taken and shown in the output window"},
};
// Taken from the array itself, so a row added to the script is counted without another edit.
const size_t kDoorwayScriptSize = sizeof kDoorwayScript / sizeof kDoorwayScript[0];

// Ties the CLSID to the class that implements it. TessacomModuleInit hands this map to the module,
// which TessacomGetClassObject then asks for the class.
BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_Doorway, CDoorway)
END_OBJECT_MAP()

CComModule _Module;

namespace {

// Turns any nonzero BOOL into exactly 1, so a value of 5 goes out as 1. A null pointer is skipped,
// since members without such a result pass null through Run and Refused.
void SetShort(short* out, BOOL value)
{
    if (out)
        *out = value ? 1 : 0;
}

// A text argument as the application object takes it (UTF-8).
CString Text(BSTR text)
{
    return CString(vt::com::BstrToUtf8(text).c_str());
}

// The string is a fresh BSTR that the receiver must free with SysFreeString; a client that passes
// null for a result it does not want gets no allocation.
void SetText(BSTR* out, const CString& text)
{
    if (out)
        *out = text.AllocSysString();
}

} // namespace

// Remembers the creating thread, the only one from which Refused lets the members be called.
CDoorway::CDoorway() : m_creator(GetCurrentThreadId())
{
}

// One script serves both directions; the flag chooses between adding the entries and removing
// them.
HRESULT CDoorway::UpdateRegistry(BOOL registering)
{
    return _pAtlModule->UpdateRegistryFromScript(kDoorwayScript, kDoorwayScriptSize, registering);
}

// Binds names and numbers to members for late-bound callers. The numbers are part of the
// interface: a client may have stored them, so a new member needs a new number. Each parameter
// list must follow its member's argument order, which varies: ContextWorkSheet takes the result
// pointer first, OpenProject takes it last. IsItemMapped is bound to IsItemMappedText, which the
// interface method calls too, so both routes give the same answer.
const vt::com::DispatchTable& CDoorway::DispatchMembers()
{
    static const vt::com::DispatchMember members[] = {
        VT_DISP_METHOD(CDoorway, "tessacom", 1, tessacom, VT_HRESULT, VTS_NONE),
        VT_DISP_METHOD(CDoorway, "ExitInstance", 2, ExitInstance, VT_HRESULT, VTS_NONE),
        VT_DISP_METHOD(CDoorway, "GetCount", 3, GetCount, VT_HRESULT, VTS_NONE),
        VT_DISP_METHOD(CDoorway, "OpenLastProject", 4, OpenLastProject, VT_HRESULT, VTS_PI2),
        VT_DISP_METHOD(CDoorway, "OpenSelectedProject", 5, OpenSelectedProject, VT_HRESULT, VTS_PI2),
        VT_DISP_METHOD(CDoorway, "WorkSheetTree", 6, WorkSheetTree, VT_HRESULT, VTS_PI2),
        VT_DISP_METHOD(CDoorway, "Catalogue", 7, Catalogue, VT_HRESULT, VTS_PI2),
        VT_DISP_METHOD(CDoorway, "Schedule", 8, Schedule, VT_HRESULT, VTS_PI2),
        VT_DISP_METHOD(CDoorway, "Specifications", 9, Specifications, VT_HRESULT, VTS_PI2),
        VT_DISP_METHOD(CDoorway, "ProjectList", 10, ProjectList, VT_HRESULT, VTS_PI2),
        VT_DISP_METHOD(CDoorway, "UserPrefs", 11, UserPrefs, VT_HRESULT, VTS_PI2),
        VT_DISP_METHOD(CDoorway, "Setup", 12, Setup, VT_HRESULT, VTS_PI2),
        VT_DISP_METHOD(CDoorway, "ContextWorkSheet", 13, ContextWorkSheet, VT_HRESULT, VTS_PI2 VTS_BSTR),
        VT_DISP_METHOD(CDoorway, "ProjectUnload", 14, ProjectUnload, VT_HRESULT, VTS_PI2),
        VT_DISP_METHOD(CDoorway, "OpenProject", 15, OpenProject, VT_HRESULT, VTS_BSTR VTS_PI2),
        VT_DISP_METHOD(CDoorway, "SheetPageDisplay", 16, SheetPageDisplay, VT_HRESULT, VTS_BSTR VTS_PI2),
        VT_DISP_METHOD(CDoorway, "IsActivated", 17, IsActivated, VT_HRESULT, VTS_NONE),
        VT_DISP_METHOD(CDoorway, "AboutQrv", 18, AboutQrv, VT_HRESULT, VTS_NONE),
        VT_DISP_METHOD(CDoorway, "Mapper", 19, Mapper, VT_HRESULT, VTS_BSTR VTS_BSTR),
        VT_DISP_METHOD(CDoorway, "IsItemMapped", 20, IsItemMappedText, VT_HRESULT, VTS_BSTR VTS_PI2),
        VT_DISP_METHOD(CDoorway, "OpenSelectedProject2", 21, OpenSelectedProject2, VT_HRESULT,
                       VTS_BSTR VTS_PBSTR VTS_PBSTR),
        VT_DISP_METHOD(CDoorway, "MapSet", 22, MapSet, VT_HRESULT, VTS_BSTR VTS_BSTR),
        VT_DISP_METHOD(CDoorway, "SetProjectName", 23, SetProjectName, VT_HRESULT, VTS_BSTR),
        VT_DISP_METHOD(CDoorway, "AddInstanceItem", 24, AddInstanceItem, VT_HRESULT,
                       VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR),
        VT_DISP_METHOD(CDoorway, "SetTalkBackWindowHandle", 25, SetTalkBackWindowHandle, VT_HRESULT, VTS_I4),
        VT_DISP_METHOD(CDoorway, "PageNameGet", 26, PageNameGet, VT_HRESULT, VTS_BSTR VTS_PBSTR),
        VT_DISP_METHOD(CDoorway, "FetchChangedElementData", 27, FetchChangedElementData, VT_HRESULT,
                       VTS_PBSTR VTS_PBSTR VTS_PBSTR),
        VT_DISP_METHOD(CDoorway, "IsProjectOpened", 28, IsProjectOpened, VT_HRESULT, VTS_NONE),
        VT_DISP_METHOD(CDoorway, "SaveProject", 29, SaveProject, VT_HRESULT, VTS_BSTR),
    };
    // Static because the function returns a reference to it; it is built on the first call and
    // shared by every object of the class.
    static const vt::com::DispatchTable table(members, sizeof members / sizeof members[0]);
    return table;
}

// True when the caller is on another thread than the one that created the object. The refusal is
// logged under the member's name and the result, if there is one, set to 0, so that the caller
// does not read a stale value.
bool CDoorway::Refused(const char* member, short* retval) const
{
    if (GetCurrentThreadId() == m_creator)
        return false;
    CRTraceLog::Get()->Printf("CDoorway::%s - refused a call from another thread than the object's\n", member);
    SetShort(retval, FALSE);
    return true;
}

// The common path of the members that need the application object. It switches the module state,
// checks the thread, finds the application and only then runs the body, whose HRESULT is returned.
// A refused thread or an absent application gives S_FALSE with the result set to 0; on success the
// body sets the result itself.
template <class F>
HRESULT CDoorway::Run(const char* member, short* retval, F&& body)
{
    // Must come before any MFC work: it makes this library's state current, so that windows and
    // resources are looked up here rather than in the calling program, and puts the caller's state
    // back on return.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (Refused(member, retval))
        return S_FALSE;
    CtessacomApp* app = g_tessacomApp;
    if (!app) {
        SetShort(retval, FALSE);
        return S_FALSE;
    }
    // A C++ exception must not cross the COM boundary, so running out of memory is reported as an
    // HRESULT.
    try {
        return body(*app);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Shared by the panel members, which differ only in the command they pass. The result becomes 1
// once the command has been given; it does not tell whether a panel appeared.
HRESULT CDoorway::View(const char* member, short* retval, int command)
{
    return Run(member, retval, [&](CtessacomApp& app) {
        app.ShowCommand(command);
        SetShort(retval, TRUE);
        return S_OK;
    });
}

STDMETHODIMP CDoorway::tessacom()
{
    // Goes without Run because it needs no application object: on the right thread it answers S_OK
    // even when there is none.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Refused("tessacom", nullptr) ? S_FALSE : S_OK;
}

STDMETHODIMP CDoorway::ExitInstance()
{
    // The module owns no thread of its own, so there is no message loop of its to end; the
    // caller's thread is the client's and is left alone.
    return Run("ExitInstance", nullptr, [](CtessacomApp&) { return S_OK; });
}

STDMETHODIMP CDoorway::GetCount()
{
    // Answered without the application object, but only to the creator's thread, as every member.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The count travels as the HRESULT itself: three locks return 3, which COM counts as success
    // because it is not negative.
    return Refused("GetCount", nullptr) ? S_FALSE : static_cast<HRESULT>(TessacomLockCount());
}

STDMETHODIMP CDoorway::OpenLastProject(short* returnval)
{
    return Run("OpenLastProject", returnval, [&](CtessacomApp& app) {
        // The outcome goes only into the result: a project that was not opened gives 0 with S_OK.
        // S_FALSE here means that the call never reached the application.
        SetShort(returnval, app.OpenLastProject());
        return S_OK;
    });
}

STDMETHODIMP CDoorway::OpenSelectedProject(short* retval)
{
    return Run("OpenSelectedProject", retval, [&](CtessacomApp& app) {
        SetShort(retval, app.OpenSelectedProject());
        return S_OK;
    });
}

STDMETHODIMP CDoorway::WorkSheetTree(short* retval)
{
    return View("WorkSheetTree", retval, cmdPanelWorksheets);
}

STDMETHODIMP CDoorway::Catalogue(short* retval)
{
    return View("Catalogue", retval, cmdPanelCatalog);
}

STDMETHODIMP CDoorway::Schedule(short* retval)
{
    return View("Schedule", retval, cmdPanelSchedules);
}

STDMETHODIMP CDoorway::Specifications(short* retval)
{
    return View("Specifications", retval, cmdPanelSpecs);
}

STDMETHODIMP CDoorway::ProjectList(short* retval)
{
    return Run("ProjectList", retval, [&](CtessacomApp& app) {
        app.ProjectList();
        SetShort(retval, TRUE);
        return S_OK;
    });
}

STDMETHODIMP CDoorway::UserPrefs(short* retval)
{
    return Run("UserPrefs", retval, [&](CtessacomApp& app) {
        // ManagerCommand's outcome is not passed on, so 1 means only that the command was given;
        // Setup works the same way.
        app.ManagerCommand(cmdPortalPrefs);
        SetShort(retval, TRUE);
        return S_OK;
    });
}

STDMETHODIMP CDoorway::Setup(short* retval)
{
    return Run("Setup", retval, [&](CtessacomApp& app) {
        app.ManagerCommand(cmdSystemSetup);
        SetShort(retval, TRUE);
        return S_OK;
    });
}

STDMETHODIMP CDoorway::ContextWorkSheet(short* retval, BSTR entityId)
{
    return Run("ContextWorkSheet", retval, [&](CtessacomApp& app) {
        // Unlike the project members, this one reports failure twice, as 0 in the result and as
        // S_FALSE.
        BOOL done = app.ContextWorkSheet(Text(entityId));
        SetShort(retval, done);
        return done ? S_OK : S_FALSE;
    });
}

STDMETHODIMP CDoorway::ProjectUnload(short* retval)
{
    return Run("ProjectUnload", retval, [&](CtessacomApp&) {
        SetShort(retval, TRUE);
        return S_OK;
    });
}

STDMETHODIMP CDoorway::OpenProject(BSTR projId, short* retval)
{
    return Run("OpenProject", retval, [&](CtessacomApp& app) {
        SetShort(retval, app.OpenProject(Text(projId)));
        return S_OK;
    });
}

STDMETHODIMP CDoorway::SheetPageDisplay(BSTR pageId, short* retval)
{
    return Run("SheetPageDisplay", retval, [&](CtessacomApp& app) {
        SetShort(retval, app.SheetPageDisplay(Text(pageId)));
        return S_OK;
    });
}

STDMETHODIMP CDoorway::IsActivated()
{
    // There is no result argument, so the answer is the HRESULT. Both values pass SUCCEEDED, so a
    // caller must compare with S_OK.
    return Run("IsActivated", nullptr, [](CtessacomApp& app) { return app.IsInitialized() ? S_OK : S_FALSE; });
}

STDMETHODIMP CDoorway::AboutQrv()
{
    return Run("AboutQrv", nullptr, [](CtessacomApp&) {
        // Declared before the dialog so that it is destroyed after it and covers the dialog's
        // whole life. DoModal returns only when the dialog is closed, so the client's call waits
        // until then.
        CQrvResourceGuard guard(GetResourceModule());
        CAboutQRV about(nullptr);
        about.DoModal();
        return S_OK;
    });
}

STDMETHODIMP CDoorway::Mapper(BSTR mapId, BSTR displayable)
{
    return Run("Mapper", nullptr, [&](CtessacomApp& app) {
        app.Mapper(Text(mapId), Text(displayable));
        return S_OK;
    });
}

STDMETHODIMP CDoorway::IsItemMapped(LPSTR mapId, short* retval)
{
    // The argument is already narrow text, so it skips the BSTR conversion that the other text
    // arguments go through.
    return IsItemMappedText(mapId, retval);
}

HRESULT CDoorway::IsItemMappedText(const char* mapId, short* retval)
{
    return Run("IsItemMapped", retval, [&](CtessacomApp& app) {
        // A null id is asked about as the empty string.
        SetShort(retval, app.IsItemMapped(mapId ? mapId : ""));
        return S_OK;
    });
}

STDMETHODIMP CDoorway::OpenSelectedProject2(BSTR cadProjectName, BSTR* projectName, BSTR* projectID)
{
    return Run("OpenSelectedProject2", nullptr, [&](CtessacomApp& app) {
        // The name is set before the project is chosen, and it stays set when none is opened.
        app.SetCadProjectName(Text(cadProjectName));
        // On S_FALSE neither output string is written, so a client should set both to null before
        // the call.
        if (!app.OpenSelectedProject())
            return S_FALSE;
        // The opened project's name and id are read from the application's members, so this must
        // follow the successful open.
        SetText(projectName, app.m_projectName);
        SetText(projectID, app.m_projectId);
        return S_OK;
    });
}

STDMETHODIMP CDoorway::MapSet(BSTR MapUniqueID, BSTR DelimListofParameters)
{
    return Run("MapSet", nullptr, [&](CtessacomApp& app) {
        return app.MapSet(Text(MapUniqueID), Text(DelimListofParameters)) ? S_OK : S_FALSE;
    });
}

STDMETHODIMP CDoorway::SetProjectName(BSTR cadProjectName)
{
    return Run("SetProjectName", nullptr, [&](CtessacomApp& app) {
        app.SetProjectName(Text(cadProjectName));
        return S_OK;
    });
}

STDMETHODIMP CDoorway::AddInstanceItem(BSTR MapUniqueID, BSTR InstanceID, BSTR DelimListofParameters,
                                       BSTR DelimListofValues)
{
    return Run("AddInstanceItem", nullptr, [&](CtessacomApp& app) {
        BOOL added = app.AddInstanceItem(Text(MapUniqueID), Text(InstanceID), Text(DelimListofParameters),
                                         Text(DelimListofValues));
        return added ? S_OK : S_FALSE;
    });
}

STDMETHODIMP CDoorway::SetTalkBackWindowHandle(long WindowHandle)
{
    return Run("SetTalkBackWindowHandle", nullptr, [&](CtessacomApp& app) {
        // A long may be narrower than a pointer, so the value is first widened to intptr_t,
        // keeping its sign, and only then made a handle.
        app.SetTalkBackWindowHandle(reinterpret_cast<HWND>(static_cast<intptr_t>(WindowHandle)));
        return S_OK;
    });
}

STDMETHODIMP CDoorway::PageNameGet(BSTR FullSheetId, BSTR* Name)
{
    return Run("PageNameGet", nullptr, [&](CtessacomApp& app) {
        CString name;
        // Name is written only when the page is found; on S_FALSE it keeps what the client put
        // there.
        if (!app.PageNameGet(Text(FullSheetId), name))
            return S_FALSE;
        SetText(Name, name);
        return S_OK;
    });
}

STDMETHODIMP CDoorway::FetchChangedElementData(BSTR* InstanceID, BSTR* DelimListofParameters,
                                               BSTR* DelimListofValues)
{
    return Run("FetchChangedElementData", nullptr, [&](CtessacomApp& app) {
        // Collected in local strings first, so that the client receives all three values of an
        // element or, on S_FALSE, none.
        CString instance, params, values;
        if (!app.FetchChangedElementData(instance, params, values))
            return S_FALSE;
        SetText(InstanceID, instance);
        SetText(DelimListofParameters, params);
        SetText(DelimListofValues, values);
        return S_OK;
    });
}

STDMETHODIMP CDoorway::IsProjectOpened()
{
    // Answered through the HRESULT alone, as IsActivated is: S_OK for yes, S_FALSE for no.
    return Run("IsProjectOpened", nullptr, [](CtessacomApp& app) { return app.IsProjectOpened() ? S_OK : S_FALSE; });
}

STDMETHODIMP CDoorway::SaveProject(BSTR projectName)
{
    return Run("SaveProject", nullptr,
               [&](CtessacomApp& app) { return app.SaveProject(Text(projectName)) ? S_OK : S_FALSE; });
}

// ---- the module ----

HRESULT TessacomModuleInit(HINSTANCE instance)
{
    // Must run before the module is asked for class objects or registration, since it supplies the
    // object map, the instance and the type library's id and version.
    return _Module.Init(ObjectMap, instance, &LIBID_TESSACOMLib, TESSACOM_LIB_MAJOR, TESSACOM_LIB_MINOR,
                        TESSACOM_LIB_HELP);
}

void TessacomModuleTerm()
{
    _Module.Term();
}

LONG TessacomLockCount()
{
    // Read by GetCount for clients and tested again by TessacomCanUnloadNow.
    return _Module.GetLockCount();
}

HRESULT TessacomGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    return _Module.DllGetClassObject(clsid, iid, out);
}

// Answers S_OK only when nothing can still call into the library. The cheap lock checks come
// first, so a session that a client still uses is not reset. Once they pass the session is ended,
// and it stays ended even if a later check answers S_FALSE.
HRESULT TessacomCanUnloadNow()
{
    if (AfxDllCanUnloadNow() != S_OK || _Module.GetLockCount() != 0)
        return S_FALSE;
    // No client holds the server: its session ends now rather than when the library is
    // detached, which comes after this answer and too late for the portal worker it started
    // and the window its results come through.
    if (g_tessacomApp)
        g_tessacomApp->ResetSession();
    // Whatever of the library the system could still run or call stops the unload.
    static const char anchor = 0;
    // The address of a static in this library lies inside its loaded image, which is how the range
    // to check is found.
    vt::win32::ModuleSpan span;
    // With the range unknown, running code cannot be ruled out, so the library stays loaded.
    if (!vt::win32::ModuleSpanOf(&anchor, span))
        return S_FALSE;
    // A thread still running in the range, or a window whose procedure lies in it, would execute
    // unmapped memory after an unload. The system may ask again later, when they are gone.
    return vt::mfc::ThreadsRunningFrom(span) || vt::win32::WindowCallbacksInto(span) ? S_FALSE : S_OK;
}

HRESULT TessacomRegisterServer()
{
    // TRUE includes the type library, along with the entries of each class in the object map.
    return _Module.DllRegisterServer(TRUE);
}

HRESULT TessacomUnregisterServer()
{
    // The same argument as at registration, so that the type library's entries are removed too.
    return _Module.DllUnregisterServer(TRUE);
}
