// TestServer.h: identities and interfaces of the test server library (TestServer.cpp): one
// ATL-style class with a dual interface and one MFC automation class, and the test exports.
#pragma once

#include "platform/com/comdef.h"

// {6B1D2C10-5A0E-4F3B-9E61-1C2D3E4F5A01}
inline constexpr CLSID CLSID_VtThing = {0x6B1D2C10, 0x5A0E, 0x4F3B, {0x9E, 0x61, 0x1C, 0x2D, 0x3E, 0x4F, 0x5A, 0x01}};
inline constexpr IID IID_IVtThing = {0x6B1D2C11, 0x5A0E, 0x4F3B, {0x9E, 0x61, 0x1C, 0x2D, 0x3E, 0x4F, 0x5A, 0x01}};
inline constexpr GUID LIBID_VtTest = {0x6B1D2C12, 0x5A0E, 0x4F3B, {0x9E, 0x61, 0x1C, 0x2D, 0x3E, 0x4F, 0x5A, 0x01}};
inline constexpr CLSID CLSID_VtAuto = {0x6B1D2C13, 0x5A0E, 0x4F3B, {0x9E, 0x61, 0x1C, 0x2D, 0x3E, 0x4F, 0x5A, 0x01}};
inline constexpr IID IID_IVtAuto = {0x6B1D2C14, 0x5A0E, 0x4F3B, {0x9E, 0x61, 0x1C, 0x2D, 0x3E, 0x4F, 0x5A, 0x01}};

#define VT_THING_CLSID_TEXT "{6B1D2C10-5A0E-4F3B-9E61-1C2D3E4F5A01}"
#define VT_AUTO_CLSID_TEXT "{6B1D2C13-5A0E-4F3B-9E61-1C2D3E4F5A01}"
#define VT_TEST_LIBID_TEXT "{6B1D2C12-5A0E-4F3B-9E61-1C2D3E4F5A01}"

// The dual interface of the ATL-style class. DISPIDs: 1 Join(BSTR, short) -> BSTR "a/b";
// 2 Name (BSTR property); 3 Fail() -> E_FAIL with an error record; 4 Fetch(short* by
// reference) -> 10 with 0 stored; 5 IsOn(BOOL) -> BOOL.
struct IVtThing : IDispatch {
    STDMETHOD(get_Name)(BSTR* out) PURE;
    STDMETHOD(put_Name)(BSTR name) PURE;
    STDMETHOD(Join)(BSTR first, short second, BSTR* out) PURE;
};
_COM_SMARTPTR_TYPEDEF(IVtThing, IID_IVtThing);

// Test exports of the library.
typedef HRESULT (*VtTestProbeFn)(REFCLSID inClassTable, char* marker, int max);
typedef int (*VtTestStringFn)(UINT id, char* buffer, int max);
typedef LONG (*VtTestLockCountFn)();
