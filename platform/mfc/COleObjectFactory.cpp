// COleObjectFactory.cpp: class factories of automation classes and their registration.
#include "platform/mfc/COleObjectFactory.h"

#include <algorithm>

#include "platform/com/RegistryScript.h"
#include "platform/com/runtime.h"

// Hands out automation objects through COM and keeps the factories of a module in a list on its
// module state. The constructor joins that list and the destructor leaves it; the functions for
// all factories and AfxDllGetClassObject walk the current module's list, so the right module state
// must be in force when they are called. A request for a class object ends in XClassFactory, whose
// CreateInstance gets an object from OnCreateObject and asks it for the wanted interface.
// XClassFactory has no count of its own: its references are counted on the owning
// COleObjectFactory.
struct COleObjectFactory::XClassFactory final : IClassFactory {
    explicit XClassFactory(COleObjectFactory* f) : owner(f) {}
    COleObjectFactory* owner;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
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
    // The factory is a global object of its module: references keep nothing alive.
    STDMETHODIMP_(ULONG) AddRef() override { return owner->InternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return owner->InternalRelease(); }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The object is made under the state of the factory's own module, whichever module the
        // caller is running in.
        AFX_MANAGE_STATE(owner->m_pFactoryState);
        CCmdTarget* object = owner->OnCreateObject();
        if (!object)
            return E_OUTOFMEMORY;
        // When the interface is refused, the release that follows drops the only reference, so the
        // unused object does not linger.
        HRESULT hr = object->ExternalQueryInterface(&iid, out);
        object->InternalRelease(); // the creation's own reference: the caller's is the only one left
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        AFX_MANAGE_STATE(owner->m_pFactoryState);
        if (lock)
            AfxOleLockApp();
        else
            AfxOleUnlockApp();
        return S_OK;
    }
};

// A null progId is stored as an empty string, which GetProgID turns back into null.
COleObjectFactory::COleObjectFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass, BOOL multiInstance, LPCTSTR progId)
    : m_clsid(clsid), m_pRuntimeClass(runtimeClass), m_bMultiInstance(multiInstance), m_progId(progId ? progId : ""),
      m_pFactoryState(vt::mfc::ModuleStateOf(this)), m_xClassFactory(new XClassFactory(this))
{
    m_pFactoryState->m_factories.push_back(this);
}

COleObjectFactory::~COleObjectFactory()
{
    // Revoking comes first because the class table was given m_xClassFactory, which is deleted
    // below.
    Revoke();
    auto& list = m_pFactoryState->m_factories;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    delete m_xClassFactory;
}

void COleObjectFactory::OnFinalRelease()
{
    // A factory is a global object: its count only tracks outstanding references.
}

CCmdTarget* COleObjectFactory::OnCreateObject()
{
    // COleTemplateServer passes no runtime class, so it ends here unless a derived class overrides
    // this.
    if (!m_pRuntimeClass)
        return nullptr;
    return dynamic_cast<CCmdTarget*>(m_pRuntimeClass->CreateObject());
}

HRESULT COleObjectFactory::QueryClassFactory(REFIID iid, LPVOID* out)
{
    return m_xClassFactory->QueryInterface(iid, out);
}

BOOL COleObjectFactory::Register()
{
    // A second call answers TRUE without registering again; a factory without a runtime class
    // answers FALSE.
    if (m_dwRegister || !m_pRuntimeClass)
        return m_dwRegister != 0;
    DWORD cookie = 0;
    HRESULT hr = CoRegisterClassObject(m_clsid, m_xClassFactory, CLSCTX_LOCAL_SERVER,
                                       m_bMultiInstance ? REGCLS_SINGLEUSE : REGCLS_MULTIPLEUSE, &cookie);
    if (FAILED(hr))
        return FALSE;
    m_dwRegister = cookie;
    return TRUE;
}

void COleObjectFactory::Revoke()
{
    if (m_dwRegister) {
        CoRevokeClassObject(m_dwRegister);
        m_dwRegister = 0;
    }
}

BOOL COleObjectFactory::UpdateRegistry(BOOL registering)
{
    // Having nothing to write counts as success, so UpdateRegistryAll does not fail because of
    // such a factory.
    if (m_progId.empty() || !m_pRuntimeClass)
        return TRUE;
    std::string clsidKey = "CLSID\\" + vt::win32::GuidToString(m_clsid, true);
    const AFX_MODULE_STATE* st = m_pFactoryState;
    std::string path = vt::com::ModulePathOf(this); // the library or program the factory lives in
    const std::string clsidText = vt::win32::GuidToString(m_clsid, true);
    const std::string progIdClsid = m_progId + "\\CLSID";
    const std::string clsidProgId = clsidKey + "\\ProgID";
    const std::string server = st->m_bDLL ? clsidKey + "\\InprocServer32" : clsidKey + "\\LocalServer32";
    // The entries only point into the strings above, which must therefore outlive the call below.
    const vt::com::RegistryScriptEntry script[] = {
        {m_progId.c_str(), nullptr, m_progId.c_str()},
        {progIdClsid.c_str(), nullptr, clsidText.c_str()},
        {clsidKey.c_str(), nullptr, m_progId.c_str()},
        {clsidProgId.c_str(), nullptr, m_progId.c_str()},
        {server.c_str(), nullptr, "%MODULE%"},
    };
    return SUCCEEDED(vt::com::UpdateRegistryFromScript(script, sizeof script / sizeof script[0], path, registering != FALSE))
               ? TRUE
               : FALSE;
}

BOOL COleObjectFactory::RegisterAll()
{
    BOOL ok = TRUE;
    // Factories without a runtime class are passed over, as their FALSE from Register would spoil
    // the result. A failure does not stop the loop: the remaining factories still get their turn.
    for (COleObjectFactory* f : AfxGetModuleState()->m_factories)
        if (f->m_pRuntimeClass && !f->Register())
            ok = FALSE;
    return ok;
}

void COleObjectFactory::RevokeAll()
{
    for (COleObjectFactory* f : AfxGetModuleState()->m_factories)
        f->Revoke();
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL registering)
{
    BOOL ok = TRUE;
    for (COleObjectFactory* f : AfxGetModuleState()->m_factories)
        if (!f->UpdateRegistry(registering))
            ok = FALSE;
    return ok;
}

COleTemplateServer::COleTemplateServer() : COleObjectFactory(GUID_NULL, nullptr, FALSE, nullptr) {}

HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // A factory without a ProgID is not offered here, which keeps a COleTemplateServer from
    // answering a request for GUID_NULL.
    for (COleObjectFactory* f : AfxGetModuleState()->m_factories)
        if (f->GetClassID() == clsid && f->GetProgID())
            return f->QueryClassFactory(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT AfxDllCanUnloadNow()
{
    return AfxOleCanExitApp() ? S_OK : S_FALSE;
}
