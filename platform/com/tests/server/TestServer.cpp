// TestServer.cpp: a server library for the COM stand-in's tests, made as the system's servers
// are made: an MFC regular library with its own application object, an ATL-style module with
// one dual-interface class (VtTest.Thing, with a version-independent ProgID that names its
// current version only through CurVer) and an MFC automation class (VtTest.Auto).
#include "platform/com/tests/server/TestServer.h"

#include <cstring>

#include "platform/com/atl/CComModule.h"
#include "platform/mfc/afxdisp.h"
#include "platform/win32/registry.h"
#include "platform/win32/resources.h"

namespace {

// The size counts the terminating zero, so "yes" is stored as 4 bytes. A failure is not reported
// here: it shows when a test reads the marker and does not find the text.
void writeMarker(const char* name, const char* value)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\VtTest", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
        RegCloseKey(key);
    }
}

} // namespace

// ---- the ATL-style class ----

const vt::com::RegistryScriptEntry kThingScript[] = {
    {"VtTest.Thing.1", nullptr, "Thing Class"},
    {"VtTest.Thing.1\\CLSID", nullptr, VT_THING_CLSID_TEXT},
    {"VtTest.Thing", nullptr, "Thing Class"},
    {"VtTest.Thing\\CurVer", nullptr, "VtTest.Thing.1"},
    {"CLSID\\" VT_THING_CLSID_TEXT, nullptr, "vttest"},
    {"CLSID\\" VT_THING_CLSID_TEXT "\\ProgID", nullptr, "VtTest.Thing.1"},
    {"CLSID\\" VT_THING_CLSID_TEXT "\\VersionIndependentProgID", nullptr, "VtTest.Thing"},
    {"CLSID\\" VT_THING_CLSID_TEXT "\\InprocServer32", nullptr, "%MODULE%"},
    {"CLSID\\" VT_THING_CLSID_TEXT "\\InprocServer32", "ThreadingModel", ""},
    {"CLSID\\" VT_THING_CLSID_TEXT "\\TypeLib", nullptr, VT_TEST_LIBID_TEXT},
};

// One IVtThing pointer answers for both its own interface and IDispatch. Calls by name go through
// the table in DispatchMembers, direct calls through the virtual members, and Join and Name end in
// the same helpers either way.
class CVtThing : public CComObjectRootEx<CComMultiThreadModel>,
                 public CComCoClass<CVtThing, &CLSID_VtThing>,
                 public vt::com::IDispatchTableImpl<CVtThing, IVtThing> {
public:
    // %MODULE% in the script stands for the library's own path, which is the text the tests expect
    // to find under InprocServer32.
    DECLARE_REGISTRY_SCRIPT(kThingScript)
    BEGIN_COM_MAP(CVtThing)
        COM_INTERFACE_ENTRY_IID(IID_IVtThing, IVtThing)
        COM_INTERFACE_ENTRY_IID(IID_IDispatch, IVtThing)
    END_COM_MAP()

    static const vt::com::DispatchTable& DispatchMembers()
    {
        // Both arrays are function statics, built on the first call and kept while the library is
        // loaded, so every object shares them. The numbers 1 to 5 are the members' dispatch ids
        // and must stay distinct.
        static const vt::com::DispatchMember members[] = {
            VT_DISP_METHOD(CVtThing, "Join", 1, JoinText, VT_BSTR, VTS_BSTR VTS_I2),
            VT_DISP_PROPERTY(CVtThing, "Name", 2, GetName, SetName, VT_BSTR),
            VT_DISP_METHOD(CVtThing, "Fail", 3, Fail, VT_HRESULT, VTS_NONE),
            VT_DISP_METHOD(CVtThing, "Fetch", 4, Fetch, VT_I4, VTS_PI2),
            VT_DISP_METHOD(CVtThing, "IsOn", 5, IsOn, VT_BOOL, VTS_BOOL),
        };
        static const vt::com::DispatchTable table(members, sizeof members / sizeof members[0]);
        return table;
    }

    // The dual interface's own members.
    STDMETHODIMP get_Name(BSTR* out) override
    {
        // A null result pointer is refused before any text is made. Otherwise the caller receives
        // a new BSTR and has to free it.
        if (!out)
            return E_POINTER;
        *out = GetName();
        return S_OK;
    }
    STDMETHODIMP put_Name(BSTR name) override
    {
        name_ = vt::com::BstrToUtf8(name);
        return S_OK;
    }
    STDMETHODIMP Join(BSTR first, short second, BSTR* out) override
    {
        if (!out)
            return E_POINTER;
        *out = JoinText(first, second);
        return S_OK;
    }

    // The table's members.
    BSTR JoinText(BSTR first, short second)
    {
        // The number is appended in decimal after a slash: "by ProgID" and 2 give "by ProgID/2".
        return vt::com::Utf8ToBstr(vt::com::BstrToUtf8(first) + "/" + std::to_string(second));
    }
    BSTR GetName() { return vt::com::Utf8ToBstr(name_); }
    void SetName(const char* name) { name_ = name; }
    HRESULT Fail()
    {
        // SetErrorInfo keeps its own reference to the record, so the one from its creation is
        // released here. The failing HRESULT is what tells the caller to fetch the record.
        IErrorInfo* record = vt::com::CreateErrorRecord("VtTest.Thing", "The thing failed.");
        SetErrorInfo(0, record);
        record->Release();
        return E_FAIL;
    }
    long Fetch(short* values)
    {
        *values = 0; // only the first of the values fits the caller's storage
        return 10;
    }
    BOOL IsOn(BOOL on) { return on; }

private:
    std::string name_;
};

// Ties the class id to the C++ class. InitInstance passes this map to _Module, which then creates
// and registers the classes listed in it.
BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_VtThing, CVtThing)
END_OBJECT_MAP()

CComModule _Module;

// ---- the MFC automation class ----

class CVtAuto : public CCmdTarget {
    DECLARE_DYNCREATE(CVtAuto)
    DECLARE_OLECREATE(CVtAuto)
public:
    CVtAuto()
    {
        EnableAutomation();
        // Each living object holds one lock on the MFC side, which keeps DllCanUnloadNow at
        // S_FALSE. The destructor must give back exactly this one, or the library would never
        // unload or would unload too early.
        AfxOleLockApp();
    }
    ~CVtAuto() override { AfxOleUnlockApp(); }

    // The count is raised before it is returned, so an object's first call answers 1.
    short Count() { return ++calls_; }
    BSTR GetFolder() { return folder_.AllocSysString(); }
    void SetFolder(LPCTSTR folder) { folder_ = folder; }
    BSTR Echo(LPCTSTR text) { return CString(text).AllocSysString(); }
    void Raise() { AfxThrowOleDispatchException(7, "Raised on purpose."); }

    DECLARE_DISPATCH_MAP()
    DECLARE_INTERFACE_MAP()

private:
    short calls_ = 0;
    CString folder_;
};

IMPLEMENT_DYNCREATE(CVtAuto, CCmdTarget)
IMPLEMENT_OLECREATE(CVtAuto, "VtTest.Auto", 0x6B1D2C13, 0x5A0E, 0x4F3B, 0x9E, 0x61, 0x1C, 0x2D, 0x3E, 0x4F, 0x5A, 0x01)

BEGIN_DISPATCH_MAP(CVtAuto, CCmdTarget)
    DISP_FUNCTION(CVtAuto, "Count", Count, VT_I2, VTS_NONE)
    DISP_PROPERTY_EX(CVtAuto, "Folder", GetFolder, SetFolder, VT_BSTR)
    DISP_FUNCTION(CVtAuto, "Echo", Echo, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION(CVtAuto, "Raise", Raise, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(CVtAuto, CCmdTarget)
    INTERFACE_PART(CVtAuto, IID_IVtAuto, Dispatch)
END_INTERFACE_MAP()

// ---- the application object ----

class CVtTestApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        writeMarker("Attached", "yes");
        // The map must be in place before an export asks _Module for a class. The version numbers
        // 1, 1 give the TypeLib\...\1.1 key that the registration test reads.
        _Module.Init(ObjectMap, m_hInstance, &LIBID_VtTest, 1, 1, "vttest 1.1 Type Library");
        resources_ = vt::win32::LoadResourceModuleFromText("STRINGTABLE\nBEGIN\n  100 \"vttest\"\nEND\n", "vttest.rc");
        // Runs under the library's own module state, so the handle set here is the one
        // VtTestString reads and the program's handle stays as it was.
        AfxSetResourceHandle(resources_);
        return TRUE;
    }
    int ExitInstance() override
    {
        writeMarker("Detached", "yes");
        _Module.Term();
        if (resources_)
            FreeResourceModule(resources_);
        return 0;
    }

private:
    HINSTANCE resources_ = nullptr;
};

// MFC finds a library's application object through this global, whose InitInstance runs at attach
// and ExitInstance at detach.
CVtTestApp theApp;

// ---- exports ----

VT_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    // Makes the library's module state current until the function returns, then restores the
    // caller's. Without it MFC would look for class factories in the state of the calling program.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // MFC's factories are asked first, and only "class not available" passes the request on to the
    // ATL-style module. CLSID_VtThing therefore takes both steps, while another failure from MFC,
    // such as an unsupported interface, goes straight back to the caller.
    HRESULT hr = AfxDllGetClassObject(clsid, iid, out);
    if (hr == CLASS_E_CLASSNOTAVAILABLE)
        hr = _Module.DllGetClassObject(clsid, iid, out);
    return hr;
}

VT_COM_EXPORT HRESULT DllCanUnloadNow()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Both halves must be idle: CVtAuto objects are counted by MFC and CVtThing objects by
    // _Module, and one living object of either kind keeps the library loaded.
    return AfxDllCanUnloadNow() == S_OK && _Module.GetLockCount() == 0 ? S_OK : S_FALSE;
}

VT_COM_EXPORT HRESULT DllRegisterServer()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    HRESULT hr = _Module.DllRegisterServer(TRUE);
    // UpdateRegistryAll answers only yes or no, so its failure is given a fixed HRESULT. It is not
    // called at all if the ATL-style half has already failed, and that half's own code is
    // returned.
    if (SUCCEEDED(hr) && !COleObjectFactory::UpdateRegistryAll(TRUE))
        hr = SELFREG_E_CLASS;
    return hr;
}

VT_COM_EXPORT HRESULT DllUnregisterServer()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    HRESULT hr = _Module.DllUnregisterServer(TRUE);
    // FALSE removes the entries of the MFC classes, the counterpart of the TRUE used in
    // DllRegisterServer.
    if (SUCCEEDED(hr) && !COleObjectFactory::UpdateRegistryAll(FALSE))
        hr = SELFREG_E_CLASS;
    return hr;
}

// Asks the class table for a class the client registered, and reads the client's registry
// marker: both must be the client's own.
VT_COM_EXPORT HRESULT VtTestProbe(REFCLSID inClassTable, char* marker, int max)
{
    IUnknown* factory = nullptr;
    HRESULT hr = CoGetClassObject(inClassTable, CLSCTX_ALL, nullptr, IID_IUnknown, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    // Finding the class is all that matters, so the reference is given back at once and the
    // client's count comes out even.
    factory->Release();
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\VtTest", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return E_FAIL;
    DWORD size = static_cast<DWORD>(max);
    // `size` goes in as the room in `marker`. A value that does not fit makes the query fail, and
    // the caller sees E_FAIL.
    LSTATUS st = RegQueryValueEx(key, "Marker", nullptr, nullptr, reinterpret_cast<BYTE*>(marker), &size);
    RegCloseKey(key);
    return st == ERROR_SUCCESS ? S_OK : E_FAIL;
}

// String `id` of the library's own resources, read under its module state.
VT_COM_EXPORT int VtTestString(UINT id, char* buffer, int max)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return LoadString(nullptr, id, buffer, max);
}

// Needs no switch of module state, because it reads only _Module, the library's own global, and
// nothing that MFC looks up through the current state.
VT_COM_EXPORT LONG VtTestLockCount()
{
    return _Module.GetLockCount();
}
