// CComModule.cpp: the ATL-style module and class factory (see CComModule.h).
#include "platform/com/atl/CComModule.h"

// Keeps a server's object map and uses it to hand out class factories and to run the classes'
// registry updates. Init must come first, since the map, the type library data and the module path
// are set there. GetClassObject then creates factories on demand and caches them in the map, and
// Term releases them. The constructor publishes the module in _pAtlModule, through which the
// factories count server locks.
CComModule* _pAtlModule = nullptr;

CComModule::CComModule()
{
    _pAtlModule = this;
}

CComModule::~CComModule()
{
    Term();
    // A module constructed later may have taken over the pointer, and then it is left alone.
    if (_pAtlModule == this)
        _pAtlModule = nullptr;
}

HRESULT CComModule::Init(const _ATL_OBJMAP_ENTRY* map, HINSTANCE instance, const GUID* libid, WORD libMajor,
                         WORD libMinor, const char* libHelp)
{
    m_map = map;
    m_hInst = instance;
    m_hasLib = libid != nullptr;
    if (libid)
        m_libid = *libid;
    m_libMajor = libMajor;
    m_libMinor = libMinor;
    m_libHelp = libHelp ? libHelp : "";
    // The object map lives in the server library itself: its path is the module's.
    m_path = vt::com::ModulePathOf(map ? static_cast<const void*>(map) : static_cast<const void*>(this));
    return S_OK;
}

void CComModule::Term()
{
    // A null map makes a second Term, such as the destructor's after an explicit one, do nothing.
    if (!m_map)
        return;
    for (const _ATL_OBJMAP_ENTRY* e = m_map; e->pclsid; ++e) {
        if (e->pCF) {
            e->pCF->Release();
            e->pCF = nullptr;
        }
    }
    m_map = nullptr;
}

HRESULT CComModule::GetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    for (const _ATL_OBJMAP_ENTRY* e = m_map; e && e->pclsid; ++e) {
        if (*e->pclsid != clsid)
            continue;
        if (!e->pCF) {
            auto* cf = new (std::nothrow) CComClassFactory(e->pfnCreateInstance);
            if (!cf)
                return E_OUTOFMEMORY;
            // This reference belongs to the map until Term; QueryInterface below adds the caller's
            // own.
            cf->AddRef();
            e->pCF = cf;
        }
        return e->pCF->QueryInterface(iid, out);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CComModule::RegisterServer(BOOL registerTypeLib, const CLSID* clsid)
{
    // A null clsid selects every class; the first failure stops the loop and leaves earlier
    // classes registered.
    for (const _ATL_OBJMAP_ENTRY* e = m_map; e && e->pclsid; ++e) {
        if (clsid && *clsid != *e->pclsid)
            continue;
        HRESULT hr = e->pfnUpdateRegistry(TRUE);
        if (FAILED(hr))
            return hr;
    }
    if (registerTypeLib && m_hasLib)
        return vt::com::RegisterTypeLibEntry(m_libid, m_libMajor, m_libMinor, m_libHelp, m_path);
    return S_OK;
}

HRESULT CComModule::UnregisterServer(BOOL unregisterTypeLib, const CLSID* clsid)
{
    for (const _ATL_OBJMAP_ENTRY* e = m_map; e && e->pclsid; ++e) {
        if (clsid && *clsid != *e->pclsid)
            continue;
        HRESULT hr = e->pfnUpdateRegistry(FALSE);
        if (FAILED(hr))
            return hr;
    }
    // Reached only when no selected class failed; a library version that is not registered makes
    // the whole call answer TYPE_E_LIBNOTREGISTERED.
    if (unregisterTypeLib && m_hasLib)
        return UnRegisterTypeLib(m_libid, m_libMajor, m_libMinor, 0, SYS_WIN32);
    return S_OK;
}

HRESULT CComModule::UpdateRegistryFromScript(const vt::com::RegistryScriptEntry* entries, size_t count,
                                             BOOL registering)
{
    return vt::com::UpdateRegistryFromScript(entries, count, m_path, registering != FALSE);
}

STDMETHODIMP CComClassFactory::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CComClassFactory::Release()
{
    // The count is kept in a local because refs_ is gone after the delete.
    ULONG n = --refs_;
    if (n == 0)
        delete this;
    return n;
}

STDMETHODIMP CComClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return create_(iid, out);
}

STDMETHODIMP CComClassFactory::LockServer(BOOL lock)
{
    if (lock)
        _pAtlModule->Lock();
    else
        _pAtlModule->Unlock();
    return S_OK;
}
