// variant.h: VARIANT, the typed value of automation, and the calls that initialise, clear,
// copy and convert it.
//
// Types offered: VT_EMPTY, VT_NULL, VT_I1, VT_I2, VT_I4, VT_INT, VT_UI1, VT_UI2, VT_UI4,
// VT_UINT, VT_R4, VT_R8, VT_BOOL (VARIANT_TRUE is -1), VT_BSTR, VT_DISPATCH, VT_UNKNOWN,
// VT_ERROR, and VT_BYREF with any of them or with VT_VARIANT. No safe arrays, dates or
// currency.
//
// Ownership: a VARIANT owns its BSTR and holds one reference on its interface; a VT_BYREF
// VARIANT owns nothing. VariantClear frees what it owns and leaves VT_EMPTY.
//
// VariantChangeType converts numbers with rounding half to even (DISP_E_OVERFLOW when out of
// range), texts to numbers by their decimal form (DISP_E_TYPEMISMATCH when the text is not a
// number), texts to VT_BOOL by "True"/"False" in any case or a number, VT_BOOL to texts as
// "-1"/"0" (or "True"/"False" with VARIANT_ALPHABOOL), numbers to texts in their shortest
// decimal form, VT_EMPTY to 0, "" or false, and VT_DISPATCH/VT_UNKNOWN to each other through
// QueryInterface. VT_NULL converts to nothing but VT_NULL. A VT_BYREF source is converted from
// the value it refers to. On failure `dest` is left as it was (it may be `src` itself).
#pragma once

#include "platform/com/interfaces.h"

typedef short VARIANT_BOOL;
#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

enum VARENUM : unsigned short {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
    VT_HRESULT = 25, // only as the declared result of a dispatch member: the member answers an HRESULT
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

// VariantChangeType flags.
#define VARIANT_NOVALUEPROP 0x1
#define VARIANT_ALPHABOOL 0x2

struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        INT intVal;
        UINT uintVal;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        CHAR* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        INT* pintVal;
        UINT* puintVal;
        void* byref;
    };
};
typedef VARIANT* LPVARIANT;

#define V_VT(v) ((v)->vt)
#define V_ISBYREF(v) (((v)->vt & VT_BYREF) != 0)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_R8(v) ((v)->dblVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_BSTR(v) ((v)->bstrVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_ERROR(v) ((v)->scode)
#define V_BYREF(v) ((v)->byref)
#define V_I2REF(v) ((v)->piVal)
#define V_I4REF(v) ((v)->plVal)
#define V_BSTRREF(v) ((v)->pbstrVal)
#define V_VARIANTREF(v) ((v)->pvarVal)

void VariantInit(VARIANTARG* v);
// E_INVALIDARG for a null pointer; DISP_E_BADVARTYPE for a type not offered (left as it is).
HRESULT VariantClear(VARIANTARG* v);
// Clears dest, then copies src (a new BSTR, one more reference on an interface).
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt);
