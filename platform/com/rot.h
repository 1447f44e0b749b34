// rot.h: the running-object table of the process, item monikers and bind contexts, and the
// active-object calls over them.
//
// RegisterActiveObject registers an object under the item moniker "!{CLSID}" (the class id in
// braces, upper case); with ACTIVEOBJECT_STRONG the table holds a reference on the object
// until the entry is revoked, with ACTIVEOBJECT_WEAK it holds none. GetActiveObject finds the
// first entry of that name. The table is per process: objects of other programs are not seen.
//
// Monikers offer what a walk of the table needs: their display name (GetDisplayName, text in
// task memory for the caller to free), IsEqual, and BindToObject through the table.
//
// Error contract: MK_E_UNAVAILABLE when no entry has the name; E_INVALIDARG for an unknown
// cookie; E_POINTER / E_INVALIDARG for null arguments. Out-pointers are null on failure.
#pragma once

#include "platform/com/interfaces.h"

#define ACTIVEOBJECT_STRONG 0x0
#define ACTIVEOBJECT_WEAK 0x1
#define ROTFLAGS_REGISTRATIONKEEPSALIVE 0x1

struct IBindCtx : IUnknown {
    // Nothing is kept in a bind context of the stand-in; it only travels with the calls.
};

struct IMoniker : IUnknown {
    STDMETHOD(BindToObject)(IBindCtx* bc, IMoniker* left, REFIID iid, void** out) PURE;
    STDMETHOD(IsEqual)(IMoniker* other) PURE;
    STDMETHOD(GetDisplayName)(IBindCtx* bc, IMoniker* left, LPOLESTR* name) PURE;
};

struct IEnumMoniker : IUnknown {
    STDMETHOD(Next)(ULONG count, IMoniker** out, ULONG* fetched) PURE;
    STDMETHOD(Skip)(ULONG count) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumMoniker** out) PURE;
};

struct IRunningObjectTable : IUnknown {
    STDMETHOD(Register)(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) PURE;
    STDMETHOD(Revoke)(DWORD cookie) PURE;
    // S_OK when an entry has the name, else S_FALSE.
    STDMETHOD(IsRunning)(IMoniker* name) PURE;
    STDMETHOD(GetObject)(IMoniker* name, IUnknown** out) PURE;
    // A snapshot of the names registered now, in the order of registration.
    STDMETHOD(EnumRunning)(IEnumMoniker** out) PURE;
};

HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** out);
HRESULT CreateBindCtx(DWORD reserved, IBindCtx** out);
// A moniker whose display name is delimiter + item ("!" + "{CLSID}").
HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** out);

HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie);
HRESULT RevokeActiveObject(DWORD cookie, void* reserved);
HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** out);
