// runtime.cpp: initialisation counts, ProgIDs, the class table, in-process servers and their
// unloading (see runtime.h).
#include "platform/com/runtime.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/regutil.h"
#include "platform/win32/modules.h"

namespace {

// Counts this thread's CoInitializeEx calls that no CoUninitialize has matched yet. It never falls
// below zero.
thread_local int t_initCount = 0;
// Each OleInitialize raises this count and t_initCount together, so OleUninitialize can tell
// whether there is an OLE call of this thread to undo.
thread_local int t_oleCount = 0;

// One registration of a class object. The entry owns one reference on object, taken in
// CoRegisterClassObject and given back by CoRevokeClassObject.
struct ClassEntry {
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
    DWORD context;
    DWORD flags;
    // Set when the object is first handed out, whatever the flags are, but it stops later look-ups
    // only for REGCLS_SINGLEUSE.
    bool used;
};

struct ClassTable {
    std::mutex lock;
    std::vector<ClassEntry> entries;
    DWORD nextCookie = 1;
};

ClassTable& classTable()
{
    // Built on the first call, so code that runs during static initialisation can already register
    // a class.
    static ClassTable t;
    return t;
}

// Server libraries loaded by CoGetClassObject, by their registered path.
struct Servers {
    // LoadLibrary and DllCanUnloadNow are called with this lock held. Being recursive, it lets
    // library code that calls back into these functions on the same thread enter again instead of
    // blocking on itself.
    std::recursive_mutex lock;
    // The key is the registered text as it stands, so two spellings of one path make two entries.
    // Each entry stands for one LoadLibrary, balanced by the FreeLibrary in CoFreeUnusedLibraries.
    std::map<std::string, HMODULE> loaded;
};

Servers& servers()
{
    static Servers s;
    return s;
}

typedef HRESULT (*GetClassObjectFn)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT (*CanUnloadNowFn)();

std::string clsidKey(REFCLSID clsid)
{
    return "CLSID\\" + vt::win32::GuidToString(clsid, true);
}

// The class object from the class table; false when the table does not hold the class.
bool fromClassTable(REFCLSID clsid, DWORD context, IUnknown*& object)
{
    ClassTable& t = classTable();
    std::lock_guard<std::mutex> g(t.lock);
    for (ClassEntry& e : t.entries) {
        // An entry is passed over when it is for another class, shares no context bit with the
        // request, or is a spent single-use one. For example, an entry registered for
        // CLSCTX_LOCAL_SERVER (4) does not serve a request for CLSCTX_INPROC_SERVER (1), as 4 & 1
        // is 0. Among duplicates the earliest registration wins.
        if (e.clsid != clsid || !(e.context & context) || (e.used && e.flags == REGCLS_SINGLEUSE))
            continue;
        e.used = true;
        object = e.object;
        // Taken while the lock is held: otherwise a revoke on another thread could drop the last
        // reference before the caller has its own. The caller must release it.
        object->AddRef();
        return true;
    }
    return false;
}

HRESULT fromServer(const std::string& path, REFCLSID clsid, REFIID iid, LPVOID* out)
{
    Servers& s = servers();
    GetClassObjectFn fn = nullptr;
    {
        // Look-up and load happen under one lock, so two threads that ask for the same path load
        // it once. A failed load leaves no entry, and the next request tries again.
        std::lock_guard<std::recursive_mutex> g(s.lock);
        HMODULE module;
        auto it = s.loaded.find(path);
        if (it != s.loaded.end()) {
            module = it->second;
        } else {
            module = LoadLibrary(path.c_str());
            if (!module)
                return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
            s.loaded[path] = module;
        }
        fn = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
    }
    if (!fn)
        return CO_E_ERRORINDLL;
    return fn(clsid, iid, out);
}

} // namespace

HRESULT CoInitialize(LPVOID reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(LPVOID, DWORD)
{
    // The mode is not kept, so a second call with another mode is not refused. The count before
    // the increment decides the answer.
    return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // A surplus call is ignored. If the count went to -1, the next first initialisation would
    // answer S_FALSE.
    if (t_initCount > 0)
        --t_initCount;
}

HRESULT OleInitialize(LPVOID)
{
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr))
        return hr;
    // The answer follows the OLE count alone: after a plain CoInitialize the first OleInitialize
    // still gives S_OK, although the COM count is then 2.
    return t_oleCount++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize()
{
    // Without an open OleInitialize nothing happens, so a CoInitialize made directly by the caller
    // is not undone here.
    if (t_oleCount > 0) {
        --t_oleCount;
        CoUninitialize();
    }
}

namespace vt::com {

int ThreadInitCount()
{
    return t_initCount;
}

int LoadedServerCount()
{
    Servers& s = servers();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    return static_cast<int>(s.loaded.size());
}

bool IsServerLoaded(const std::string& path)
{
    Servers& s = servers();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    return s.loaded.count(path) != 0;
}

} // namespace vt::com

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID out)
{
    if (!progId || !out)
        return E_INVALIDARG;
    std::string name = vt::com::Utf16ToUtf8(progId, vt::com::OleStrLen(progId));
    // A newer version named by CurVer wins over the name's own class id; a few steps at most.
    for (int step = 0; step < 8; ++step) {
        // A backslash would make the name reach into a subkey. The test is inside the loop because
        // a name taken from CurVer must pass it too.
        if (name.empty() || name.find('\\') != std::string::npos)
            return CO_E_CLASSSTRING;
        std::string next, text;
        // CurVer is followed only to a different name whose key exists; otherwise the name's own
        // CLSID is read. With "App.Doc" pointing to "App.Doc.2", the second round reads
        // "App.Doc.2\CLSID".
        if (vt::com::RegReadText(HKEY_CLASSES_ROOT, name + "\\CurVer", nullptr, next) && !next.empty() &&
            next != name && vt::com::RegKeyExists(HKEY_CLASSES_ROOT, next)) {
            name = next;
            continue;
        }
        GUID g;
        if (!vt::com::RegReadText(HKEY_CLASSES_ROOT, name + "\\CLSID", nullptr, text) ||
            !vt::win32::GuidFromString(text, g))
            return CO_E_CLASSSTRING;
        *out = g;
        return S_OK;
    }
    // Reached when eight rounds each followed a CurVer, as with two names that point to each
    // other.
    return CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* out)
{
    if (!out)
        return E_INVALIDARG;
    std::string text;
    if (!vt::com::RegReadText(HKEY_CLASSES_ROOT, clsidKey(clsid) + "\\ProgID", nullptr, text))
        return REGDB_E_CLASSNOTREG;
    std::u16string w = vt::com::Utf8ToUtf16(text);
    // One more unit than the text holds, for the closing zero: "A.B" takes 4 units. The caller
    // frees the block with CoTaskMemFree.
    auto* s = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(OLECHAR)));
    if (!s)
        return E_OUTOFMEMORY;
    std::copy(w.begin(), w.end(), s);
    s[w.size()] = 0;
    *out = s;
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID iid, LPVOID* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!context)
        return E_INVALIDARG;
    IUnknown* object = nullptr;
    if (fromClassTable(clsid, context, object)) {
        // QueryInterface gives the caller a reference of its own; the Release below returns the
        // one fromClassTable took.
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    std::string key = clsidKey(clsid);
    std::string path;
    // Once a library path is registered, that server's answer is final: a failure there does not
    // lead on to the local server test.
    if ((context & CLSCTX_INPROC_SERVER) &&
        vt::com::RegReadText(HKEY_CLASSES_ROOT, key + "\\InprocServer32", nullptr, path) && !path.empty())
        return fromServer(path, clsid, iid, out);
    if ((context & CLSCTX_LOCAL_SERVER) && vt::com::RegKeyExists(HKEY_CLASSES_ROOT, key + "\\LocalServer32"))
        return CO_E_SERVER_EXEC_FAILURE;
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(outer, iid, out);
    factory->Release();
    // Clears whatever a failing factory may have left in the out-pointer.
    if (FAILED(hr))
        *out = nullptr;
    return hr;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN object, DWORD context, DWORD flags, LPDWORD cookie)
{
    if (!object || !cookie)
        return E_INVALIDARG;
    ClassTable& t = classTable();
    std::lock_guard<std::mutex> g(t.lock);
    object->AddRef();
    DWORD c = t.nextCookie++;
    // A context of 0 would share no bit with a request and so never be found; it is stored as
    // CLSCTX_ALL (0x17) instead.
    t.entries.push_back({c, clsid, object, context ? context : static_cast<DWORD>(CLSCTX_ALL), flags, false});
    *cookie = c;
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    IUnknown* object = nullptr;
    {
        ClassTable& t = classTable();
        std::lock_guard<std::mutex> g(t.lock);
        for (auto it = t.entries.begin(); it != t.entries.end(); ++it) {
            if (it->cookie == cookie) {
                object = it->object;
                t.entries.erase(it);
                break;
            }
        }
    }
    // Registration refuses null objects, so null here means that no entry had the cookie.
    if (!object)
        return E_INVALIDARG;
    object->Release(); // outside the lock: the object may revoke others as it goes
    return S_OK;
}

void CoFreeUnusedLibraries()
{
    Servers& s = servers();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    for (auto it = s.loaded.begin(); it != s.loaded.end();) {
        auto fn = reinterpret_cast<CanUnloadNowFn>(GetProcAddress(it->second, "DllCanUnloadNow"));
        // A library without DllCanUnloadNow cannot be asked and stays loaded.
        if (fn && fn() == S_OK) {
            FreeLibrary(it->second);
            it = s.loaded.erase(it);
        } else {
            ++it;
        }
    }
}

HRESULT OleRun(LPUNKNOWN object)
{
    return object ? S_OK : E_POINTER;
}
