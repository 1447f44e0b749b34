// CComModule.h: ATL-style server support: objects counted with the multi- or single-threaded
// model, interface maps, objects that lock their module while they live, one class factory
// per creatable class, and the module with its object map, lock count, registration and the
// answers of the four exports.
//
//     class CThing : public CComObjectRootEx<CComMultiThreadModel>,
//                    public CComCoClass<CThing, &CLSID_Thing>,
//                    public vt::com::IDispatchTableImpl<CThing, IThing> {
//     public:
//         DECLARE_REGISTRY_SCRIPT(kThingScript)
//         BEGIN_COM_MAP(CThing)
//             COM_INTERFACE_ENTRY_IID(IID_IThing, IThing)
//             COM_INTERFACE_ENTRY_IID(IID_IDispatch, IThing)
//         END_COM_MAP()
//         static const vt::com::DispatchTable& DispatchMembers();
//     };
//     BEGIN_OBJECT_MAP(ObjectMap)
//         OBJECT_ENTRY(CLSID_Thing, CThing)
//     END_OBJECT_MAP()
//     CComModule _Module;   // _Module.Init(ObjectMap, instance, &LIBID_ThingLib) at load
//
// Class factories refuse an outer unknown (CLASS_E_NOAGGREGATION): nothing in the system
// aggregates. No object answers IMarshal (E_NOINTERFACE): calls come from the creating thread.
// Every live object holds one lock on its module, so GetLockCount is the number of live
// objects plus LockServer locks, and DllCanUnloadNow answers S_FALSE while it is above 0.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "platform/com/DispatchTable.h"
#include "platform/com/RegistryScript.h"
#include "platform/com/runtime.h"

class CComModule;
// The module of the server being built (set by CComModule's constructor).
extern CComModule* _pAtlModule __attribute__((visibility("hidden")));

struct CComMultiThreadModel {
    typedef std::recursive_mutex CriticalSection;
};
struct CComSingleThreadModel {
    struct CriticalSection {
        void lock() {}
        void unlock() {}
    };
};

template <class ThreadModel>
class CComObjectRootEx {
public:
    virtual ~CComObjectRootEx() = default;
    ULONG InternalAddRef() { return ++m_dwRef; }
    ULONG InternalRelease() { return --m_dwRef; }
    void Lock() { m_critsec.lock(); }
    void Unlock() { m_critsec.unlock(); }
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}

protected:
    std::atomic<ULONG> m_dwRef{0};
    typename ThreadModel::CriticalSection m_critsec;
};
typedef CComObjectRootEx<CComMultiThreadModel> CComObjectRoot;

// The interface map: the first entry's interface is the object's IUnknown.
#define BEGIN_COM_MAP(cls)                                   \
public:                                                      \
    HRESULT _InternalQueryInterface(REFIID _iid, void** _out) \
    {                                                        \
        if (!_out)                                           \
            return E_POINTER;                                \
        *_out = nullptr;                                     \
        IUnknown* _first = nullptr;
#define COM_INTERFACE_ENTRY_IID(iid, Interface)              \
        if (!_first)                                         \
            _first = static_cast<Interface*>(this);          \
        if (_iid == (iid)) {                                 \
            *_out = static_cast<Interface*>(this);           \
            static_cast<Interface*>(this)->AddRef();         \
            return S_OK;                                     \
        }
#define END_COM_MAP()                                        \
        if (_first && _iid == IID_IUnknown) {                \
            *_out = _first;                                  \
            _first->AddRef();                                \
            return S_OK;                                     \
        }                                                    \
        return E_NOINTERFACE;                                \
    }

// Registration of a class from a registry script table (see RegistryScript.h).
#define DECLARE_REGISTRY_SCRIPT(table)                                                     \
    static HRESULT UpdateRegistry(BOOL registering)                                        \
    {                                                                                      \
        return _pAtlModule->UpdateRegistryFromScript(table, sizeof(table) / sizeof((table)[0]), registering); \
    }

class CComModule {
public:
    CComModule();
    virtual ~CComModule();

    // Binds the object map, the module instance and the type library's id; `address` is any
    // address inside the server (its path is %MODULE%); null: this module object's own.
    HRESULT Init(const struct _ATL_OBJMAP_ENTRY* map, HINSTANCE instance, const GUID* libid = nullptr,
                 WORD libMajor = 1, WORD libMinor = 0, const char* libHelp = "");
    void Term();

    LONG Lock() { return ++m_nLockCnt; }
    LONG Unlock() { return --m_nLockCnt; }
    LONG GetLockCount() const { return m_nLockCnt; }
    HINSTANCE GetModuleInstance() const { return m_hInst; }
    const std::string& GetModulePath() const { return m_path; }

    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out);
    // Writes (or removes) every object-map entry's script, then the type library's record.
    HRESULT RegisterServer(BOOL registerTypeLib = FALSE, const CLSID* clsid = nullptr);
    HRESULT UnregisterServer(BOOL unregisterTypeLib = FALSE, const CLSID* clsid = nullptr);
    HRESULT UpdateRegistryFromScript(const vt::com::RegistryScriptEntry* entries, size_t count, BOOL registering);

    // The answers of the four exports.
    HRESULT DllCanUnloadNow() { return GetLockCount() == 0 ? S_OK : S_FALSE; }
    HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) { return GetClassObject(clsid, iid, out); }
    HRESULT DllRegisterServer(BOOL registerTypeLib = TRUE) { return RegisterServer(registerTypeLib); }
    HRESULT DllUnregisterServer(BOOL unregisterTypeLib = TRUE) { return UnregisterServer(unregisterTypeLib); }

private:
    std::atomic<LONG> m_nLockCnt{0};
    const _ATL_OBJMAP_ENTRY* m_map = nullptr;
    HINSTANCE m_hInst = nullptr;
    GUID m_libid = GUID_NULL;
    bool m_hasLib = false;
    WORD m_libMajor = 1, m_libMinor = 0;
    std::string m_libHelp;
    std::string m_path;
};

// A live object of class Base: counts its references, locks the module while it lives and
// deletes itself at its last Release.
template <class Base>
class CComObject final : public Base {
public:
    CComObject() { _pAtlModule->Lock(); }
    ~CComObject() override
    {
        this->FinalRelease();
        _pAtlModule->Unlock();
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return this->_InternalQueryInterface(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return this->InternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = this->InternalRelease();
        if (n == 0)
            delete this;
        return n;
    }
    // A new object with no reference yet (FinalConstruct run); null and its HRESULT on failure.
    static HRESULT CreateInstance(CComObject<Base>** out)
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        auto* p = new (std::nothrow) CComObject<Base>;
        if (!p)
            return E_OUTOFMEMORY;
        p->InternalAddRef(); // guards FinalConstruct against a Release of its own
        HRESULT hr = p->FinalConstruct();
        p->InternalRelease();
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        *out = p;
        return S_OK;
    }
};

// The class factory of one creatable class.
class CComClassFactory final : public IClassFactory {
public:
    typedef HRESULT (*Creator)(REFIID iid, void** out);
    explicit CComClassFactory(Creator create) : create_(create) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    std::atomic<ULONG> refs_{0};
    Creator create_;
};

template <class T, const CLSID* pclsid>
class CComCoClass {
public:
    static const CLSID& GetObjectCLSID() { return *pclsid; }
    // Makes a CComObject<T> and asks it for `iid`.
    static HRESULT CreateInstance(REFIID iid, void** out)
    {
        CComObject<T>* p = nullptr;
        HRESULT hr = CComObject<T>::CreateInstance(&p);
        if (FAILED(hr))
            return hr;
        p->AddRef();
        hr = p->QueryInterface(iid, out);
        p->Release();
        return hr;
    }
};

struct _ATL_OBJMAP_ENTRY {
    const CLSID* pclsid;
    HRESULT (*pfnUpdateRegistry)(BOOL registering);
    CComClassFactory::Creator pfnCreateInstance;
    mutable IClassFactory* pCF; // made at the first request, released by Term
};

#define BEGIN_OBJECT_MAP(name) static _ATL_OBJMAP_ENTRY name[] = {
#define OBJECT_ENTRY(clsid, cls) {&(clsid), &cls::UpdateRegistry, &cls::CreateInstance, nullptr},
#define END_OBJECT_MAP() {nullptr, nullptr, nullptr, nullptr}};

namespace vt::com {

// IDispatch from T's table (T::DispatchMembers()) for the dual interface `Interface`; no type
// information (GetTypeInfoCount answers 0).
template <class T, class Interface>
class IDispatchTableImpl : public Interface {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return T::DispatchMembers().GetIDsOfNames(names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                        UINT* argErr) override
    {
        return T::DispatchMembers().Invoke(static_cast<T*>(this), id, flags, params, result, excep, argErr);
    }
};

} // namespace vt::com

// The export functions a server library defines (extern "C", visible).
#define VT_COM_EXPORT extern "C" __attribute__((visibility("default")))
