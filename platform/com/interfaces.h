// interfaces.h: the base interfaces of the COM stand-in (IUnknown, IClassFactory, IDispatch,
// IErrorInfo), the dispatch call records, the standard interface ids, task memory and the
// text forms of GUIDs.
//
// Interfaces are abstract classes whose first three functions are those of IUnknown; an object
// answers QueryInterface with a pointer that carries one reference for the caller, or
// E_NOINTERFACE with *out set to null. Text forms are "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
// with upper-case digits; CLSIDFromString reads either case, with or without braces
// (CO_E_CLASSSTRING otherwise, *out untouched).
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"
#include "platform/win32/guid.h"

#define STDMETHODCALLTYPE
#define STDMETHOD(method) virtual HRESULT method
#define STDMETHOD_(type, method) virtual type method
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type
#define PURE = 0

typedef LONG DISPID;
typedef DWORD LCID;
typedef unsigned short VARTYPE;
typedef GUID* LPCLSID;

struct tagVARIANT;
typedef tagVARIANT VARIANT;
typedef tagVARIANT VARIANTARG;

extern const IID IID_IUnknown;
extern const IID IID_IClassFactory;
extern const IID IID_IDispatch;
extern const IID IID_IMarshal;
extern const IID IID_IErrorInfo;
extern const IID IID_IRunningObjectTable;
extern const IID IID_IMoniker;
extern const IID IID_IBindCtx;
extern const IID IID_IEnumMoniker;
extern const IID IID_NULL;

struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID iid, void** out) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;
};
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : IUnknown {
    // Refuses an outer unknown with CLASS_E_NOAGGREGATION.
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** out) PURE;
    STDMETHOD(LockServer)(BOOL lock) PURE;
};

// Dispatch ids with a fixed meaning.
#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
#define DISPID_PROPERTYPUT (-3)

// The kinds of call of IDispatch::Invoke.
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800

// The arguments of a call: rgvarg holds them last first; named arguments come first in
// rgvarg and their ids are in rgdispidNamedArgs (a property put names its value
// DISPID_PROPERTYPUT).
struct DISPPARAMS {
    VARIANTARG* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

// What a member that failed reports through DISP_E_EXCEPTION; the caller frees the texts.
struct EXCEPINFO {
    WORD wCode = 0;
    WORD wReserved = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    BSTR bstrHelpFile = nullptr;
    DWORD dwHelpContext = 0;
    void* pvReserved = nullptr;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*) = nullptr;
    SCODE scode = 0;
};

struct ITypeInfo; // no type libraries: GetTypeInfo answers E_NOTIMPL

struct IDispatch : IUnknown {
    STDMETHOD(GetTypeInfoCount)(UINT* count) PURE;
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** out) PURE;
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) PURE;
    STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* excep, UINT* argErr) PURE;
};
typedef IDispatch* LPDISPATCH;

// The description of the last failure of a call on this thread.
struct IErrorInfo : IUnknown {
    STDMETHOD(GetGUID)(GUID* out) PURE;
    STDMETHOD(GetSource)(BSTR* out) PURE;
    STDMETHOD(GetDescription)(BSTR* out) PURE;
    STDMETHOD(GetHelpFile)(BSTR* out) PURE;
    STDMETHOD(GetHelpContext)(DWORD* out) PURE;
};

// The thread's error record: SetErrorInfo keeps one reference (null clears it); GetErrorInfo
// hands it over (S_FALSE and null when there is none) and clears it.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** out);

// Task memory: what StringFromCLSID and IMoniker::GetDisplayName hand out.
void* CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(void* block);

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* out);
HRESULT StringFromIID(REFIID iid, LPOLESTR* out);
// Writes the 38-character form and its zero into `buffer`; answers the characters written
// with the zero, 0 when `max` is under 39.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int max);
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID out);
HRESULT IIDFromString(LPCOLESTR text, IID* out);

namespace vt::com {

// A new error record with these texts (source and description in UTF-8).
IErrorInfo* CreateErrorRecord(const std::string& source, const std::string& description, REFGUID iid = GUID_NULL);

} // namespace vt::com
