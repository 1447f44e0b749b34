// COleObjectFactory.h: class factories of automation classes. A class declares
// DECLARE_OLECREATE and names its class id and ProgID with IMPLEMENT_OLECREATE (one object
// per creation request served by one registration) or IMPLEMENT_OLECREATE2 (multiple
// instance: each registration serves one creation). The factory is a global object of its
// module and joins that module's list of factories.
//
// UpdateRegistry writes, under HKEY_CLASSES_ROOT, "<ProgID>" (default: the ProgID) with
// "<ProgID>\CLSID", and "CLSID\{...}" with "ProgID" and "InprocServer32" (the library's path)
// for a library or "LocalServer32" (the program's path) for a program; with FALSE it removes
// "<ProgID>" and "CLSID\{...}" whole. Register puts the factory into the process's class
// table. Factories refuse an outer unknown (CLASS_E_NOAGGREGATION).
//
// In a library, DllGetClassObject answers with AfxDllGetClassObject and DllCanUnloadNow with
// AfxDllCanUnloadNow, each under AFX_MANAGE_STATE(AfxGetStaticModuleState()).
#pragma once

#include <string>

#include "platform/com/interfaces.h"
#include "platform/mfc/AfxModuleState.h"
#include "platform/mfc/CCmdTarget.h"

class COleObjectFactory : public CCmdTarget {
public:
    COleObjectFactory(REFCLSID clsid, const CRuntimeClass* runtimeClass, BOOL multiInstance, LPCTSTR progId);
    ~COleObjectFactory() override;
    COleObjectFactory(const COleObjectFactory&) = delete;
    COleObjectFactory& operator=(const COleObjectFactory&) = delete;

    REFCLSID GetClassID() const { return m_clsid; }
    LPCTSTR GetProgID() const { return m_progId.empty() ? nullptr : m_progId.c_str(); }
    BOOL IsRegistered() const { return m_dwRegister != 0; }
    BOOL Register();
    void Revoke();
    virtual BOOL UpdateRegistry(BOOL registering = TRUE);

    // Every factory of the current module.
    static BOOL RegisterAll();
    static void RevokeAll();
    static BOOL UpdateRegistryAll(BOOL registering = TRUE);

    // The factory's IClassFactory (one reference for the caller).
    HRESULT QueryClassFactory(REFIID iid, LPVOID* out);
    // Makes a new object of the class (null when it cannot be made).
    virtual CCmdTarget* OnCreateObject();
    void OnFinalRelease() override;

private:
    struct XClassFactory;
    CLSID m_clsid;
    const CRuntimeClass* m_pRuntimeClass;
    BOOL m_bMultiInstance;
    std::string m_progId;
    DWORD m_dwRegister = 0;
    AFX_MODULE_STATE* m_pFactoryState;
    XClassFactory* m_xClassFactory;
};

// The factory of a document template server program; its factories register like any other.
class COleTemplateServer : public COleObjectFactory {
public:
    COleTemplateServer();
};

#define DECLARE_OLECREATE(class_name)       \
public:                                     \
    static COleObjectFactory factory;       \
    static const GUID guid;

#define IMPLEMENT_OLECREATE(class_name, external_name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)        \
    const GUID class_name::guid = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};                         \
    COleObjectFactory class_name::factory(class_name::guid, RUNTIME_CLASS(class_name), FALSE, external_name);

#define IMPLEMENT_OLECREATE2(class_name, external_name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)       \
    const GUID class_name::guid = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};                         \
    COleObjectFactory class_name::factory(class_name::guid, RUNTIME_CLASS(class_name), TRUE, external_name);

// The class object of the current module's factory for `clsid` (CLASS_E_CLASSNOTAVAILABLE when
// the module has none).
HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out);
// S_OK when the current module holds no object, OLE lock or factory lock; else S_FALSE.
HRESULT AfxDllCanUnloadNow();
