// variant.cpp: VARIANT initialisation, clearing, copying and conversion (see variant.h).
#include "platform/com/variant.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The gate for types held by value. A type added here also needs a case in readValue and convert,
// and one in VariantClear if it owns something.
bool offered(VARTYPE base)
{
    switch (base) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_BSTR:
    case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN: case VT_I1: case VT_UI1:
    case VT_UI2: case VT_UI4: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

// Accepts a type as a VARIANT may carry it, with or without VT_BYREF. VT_VARIANT is valid only by
// reference, while VT_EMPTY and VT_NULL are valid only by value, as they have no data to point at.
bool offeredType(VARTYPE vt)
{
    if (vt & VT_BYREF) {
        VARTYPE base = vt & ~VT_BYREF;
        return base == VT_VARIANT || (offered(base) && base != VT_EMPTY && base != VT_NULL);
    }
    return offered(vt);
}

// A source value taken out of its VARIANT (references followed).
struct Value {
    // Gathers the many VARTYPEs into a few kinds, so that convert handles each target against
    // kinds instead of against every source type. The kind decides which of the fields below is
    // meaningful.
    enum Kind { Empty, Null, Int, Real, Bool, Text, Unknown, Error } kind = Empty;
    long long i = 0;
    double r = 0;
    // Remembers that the number came from a float, so that its text gets 7 significant digits
    // instead of 15.
    bool realIsSingle = false;
    bool b = false;
    // Borrowed from the source VARIANT, which must stay uncleared until convert has finished; the
    // same goes for unk.
    BSTR text = nullptr; // not owned
    IUnknown* unk = nullptr; // not owned
    SCODE scode = 0;
};

// Fills v without allocating or adding references. It returns false for a type not offered or a
// null reference, which VariantChangeType reports as DISP_E_BADVARTYPE.
bool readValue(const VARIANT* src, Value& v)
{
    const VARIANT* s = src;
    if (s->vt == (VT_BYREF | VT_VARIANT)) {
        // Follows a reference to a VARIANT one level only: the inner VARIANT must hold its value
        // directly, which also rules out cycles.
        if (!s->pvarVal || (s->pvarVal->vt & VT_BYREF))
            return false;
        s = s->pvarVal;
    }
    bool ref = (s->vt & VT_BYREF) != 0;
    VARTYPE base = s->vt & ~VT_BYREF;
    if (ref && !s->byref)
        return false;
    switch (base) {
    // A bare VT_BYREF has base 0, the same as VT_EMPTY, so it is rejected here, as is a reference
    // to VT_NULL.
    case VT_EMPTY: v.kind = Value::Empty; return !ref;
    case VT_NULL: v.kind = Value::Null; return !ref;
    case VT_I1: v.kind = Value::Int, v.i = ref ? *s->pcVal : s->cVal; return true;
    case VT_I2: v.kind = Value::Int, v.i = ref ? *s->piVal : s->iVal; return true;
    case VT_I4: v.kind = Value::Int, v.i = ref ? *s->plVal : s->lVal; return true;
    case VT_INT: v.kind = Value::Int, v.i = ref ? *s->pintVal : s->intVal; return true;
    case VT_UI1: v.kind = Value::Int, v.i = ref ? *s->pbVal : s->bVal; return true;
    case VT_UI2: v.kind = Value::Int, v.i = ref ? *s->puiVal : s->uiVal; return true;
    case VT_UI4: v.kind = Value::Int, v.i = ref ? *s->pulVal : s->ulVal; return true;
    case VT_UINT: v.kind = Value::Int, v.i = ref ? *s->puintVal : s->uintVal; return true;
    case VT_R4: v.kind = Value::Real, v.realIsSingle = true, v.r = ref ? *s->pfltVal : s->fltVal; return true;
    case VT_R8: v.kind = Value::Real, v.r = ref ? *s->pdblVal : s->dblVal; return true;
    // Any nonzero value counts as true, so a boolean stored as 1 leaves convert as VARIANT_TRUE,
    // -1.
    case VT_BOOL: v.kind = Value::Bool, v.b = (ref ? *s->pboolVal : s->boolVal) != 0; return true;
    case VT_BSTR: v.kind = Value::Text, v.text = ref ? *s->pbstrVal : s->bstrVal; return true;
    case VT_DISPATCH: v.kind = Value::Unknown, v.unk = ref ? *s->ppdispVal : s->pdispVal; return true;
    case VT_UNKNOWN: v.kind = Value::Unknown, v.unk = ref ? *s->ppunkVal : s->punkVal; return true;
    case VT_ERROR: v.kind = Value::Error, v.scode = ref ? *s->pscode : s->scode; return true;
    default: return false;
    }
}

std::string trimmed(BSTR text)
{
    std::string s = vt::com::BstrToUtf8(text);
    size_t a = s.find_first_not_of(" \t\r\n");
    // Text made only of blanks becomes empty, which parseNumber then refuses.
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Accepts a decimal number with blanks around it and writes out only on success. " 17 " gives 17,
// while "12abc" and "" fail.
bool parseNumber(BSTR text, double& out)
{
    std::string s = trimmed(text);
    // std::from_chars does not take a leading plus sign, so one is removed first; a second one is
    // refused below.
    if (!s.empty() && s[0] == '+')
        s.erase(0, 1);
    if (s.empty() || s[0] == '+')
        return false;
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // The whole text has to be consumed, and the finite check is needed because from_chars also
    // reads "inf" and "nan".
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

bool sameNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The value as a number (for the numeric and boolean targets).
HRESULT asNumber(const Value& v, double& out, bool& isInteger, long long& integer)
{
    isInteger = false;
    switch (v.kind) {
    case Value::Empty: isInteger = true, integer = 0; return S_OK;
    case Value::Int: isInteger = true, integer = v.i; return S_OK;
    case Value::Real: out = v.r; return S_OK;
    case Value::Bool: isInteger = true, integer = v.b ? -1 : 0; return S_OK;
    case Value::Text: return parseNumber(v.text, out) ? S_OK : DISP_E_TYPEMISMATCH;
    default: return DISP_E_TYPEMISMATCH;
    }
}

// Rounds reals, then applies the inclusive range lo to hi. For VT_I2, 32767.4 becomes 32767 and
// fits, while 32767.5 rounds to the even 32768 and overflows.
HRESULT toInteger(const Value& v, long long lo, long long hi, long long& out)
{
    double d = 0;
    bool isInt;
    long long i = 0;
    HRESULT hr = asNumber(v, d, isInt, i);
    if (FAILED(hr))
        return hr;
    if (!isInt) {
        d = std::nearbyint(d); // the default rounding: half to even
        // Must come before the cast, which is undefined for a double outside the range of long
        // long. The negated form also turns NaN into an overflow.
        if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)))
            return DISP_E_OVERFLOW;
        i = static_cast<long long>(d);
    }
    // The check that matters for integer sources, which skip the rounding branch: 40000 for VT_I2
    // fails here.
    if (i < lo || i > hi)
        return DISP_E_OVERFLOW;
    out = i;
    return S_OK;
}

// Uses %G, which drops trailing zeros and switches to an exponent for large or tiny values. At 15
// digits 0.1 prints as "0.1", where 17 would show its binary remainder.
std::string formatReal(double d, bool single)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, single ? "%.7G" : "%.15G", d);
    return buf;
}

// Builds the new value in out and sets out.vt only on success. Until then it stays VT_EMPTY, so
// the caller can clear a failed result without freeing anything, whatever the union holds.
HRESULT convert(const Value& v, USHORT flags, VARTYPE vt, VARIANT& out)
{
    VariantInit(&out);
    // Handled ahead of the switch, so the cases below never meet a null source.
    if (v.kind == Value::Null)
        return vt == VT_NULL ? (out.vt = VT_NULL, S_OK) : DISP_E_TYPEMISMATCH;
    long long i = 0;
    HRESULT hr = S_OK;
    switch (vt) {
    case VT_EMPTY:
        return S_OK;
    case VT_NULL:
        return DISP_E_TYPEMISMATCH;
    // The integer cases store i even when toInteger failed. That is harmless, because the FAILED
    // check after the switch returns before the type is set.
    case VT_I1: hr = toInteger(v, -128, 127, i); out.cVal = static_cast<CHAR>(i); break;
    case VT_I2: hr = toInteger(v, -32768, 32767, i); out.iVal = static_cast<SHORT>(i); break;
    case VT_I4: hr = toInteger(v, INT32_MIN, INT32_MAX, i); out.lVal = static_cast<LONG>(i); break;
    case VT_INT: hr = toInteger(v, INT32_MIN, INT32_MAX, i); out.intVal = static_cast<INT>(i); break;
    case VT_UI1: hr = toInteger(v, 0, 255, i); out.bVal = static_cast<BYTE>(i); break;
    case VT_UI2: hr = toInteger(v, 0, 65535, i); out.uiVal = static_cast<USHORT>(i); break;
    case VT_UI4: hr = toInteger(v, 0, UINT32_MAX, i); out.ulVal = static_cast<ULONG>(i); break;
    case VT_UINT: hr = toInteger(v, 0, UINT32_MAX, i); out.uintVal = static_cast<UINT>(i); break;
    case VT_R4:
    case VT_R8: {
        double d = 0;
        bool isInt;
        hr = asNumber(v, d, isInt, i);
        if (SUCCEEDED(hr) && isInt)
            d = static_cast<double>(i);
        if (SUCCEEDED(hr) && vt == VT_R4) {
            if (std::fabs(d) > std::numeric_limits<float>::max())
                hr = DISP_E_OVERFLOW;
            out.fltVal = static_cast<float>(d);
        } else {
            out.dblVal = d;
        }
        break;
    }
    case VT_BOOL: {
        // The words are tried first; other text falls through to the numeric reading, so "0" is
        // false, "2" is true and "abc" is a type mismatch.
        if (v.kind == Value::Text) {
            std::string s = trimmed(v.text);
            if (sameNoCase(s, "true")) {
                out.boolVal = VARIANT_TRUE;
                break;
            }
            if (sameNoCase(s, "false")) {
                out.boolVal = VARIANT_FALSE;
                break;
            }
        }
        double d = 0;
        bool isInt;
        hr = asNumber(v, d, isInt, i);
        out.boolVal = (isInt ? i != 0 : d != 0) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    }
    case VT_BSTR: {
        std::string s;
        switch (v.kind) {
        case Value::Empty: break;
        case Value::Int: s = std::to_string(v.i); break;
        case Value::Real: s = formatReal(v.r, v.realIsSingle); break;
        case Value::Bool: s = (flags & VARIANT_ALPHABOOL) ? (v.b ? "True" : "False") : (v.b ? "-1" : "0"); break;
        case Value::Text:
            // Copies by length, so zero characters inside the text survive, which a trip through a
            // terminated string would not ensure.
            out.bstrVal = SysAllocStringLen(v.text, SysStringLen(v.text));
            if (!out.bstrVal)
                return E_OUTOFMEMORY;
            out.vt = VT_BSTR;
            return S_OK;
        default: return DISP_E_TYPEMISMATCH;
        }
        out.bstrVal = vt::com::Utf8ToBstr(s);
        if (!out.bstrVal)
            return E_OUTOFMEMORY;
        break;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        if (v.kind != Value::Unknown)
            return DISP_E_TYPEMISMATCH;
        void* p = nullptr;
        // A null interface is valid and converts to a null interface of the target type.
        if (v.unk) {
            // QueryInterface returns a reference of its own, which passes to out and is released
            // when that VARIANT is cleared.
            hr = v.unk->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p);
            if (FAILED(hr))
                return hr == E_NOINTERFACE ? DISP_E_TYPEMISMATCH : hr;
        }
        out.byref = p;
        break;
    }
    case VT_ERROR:
        if (v.kind != Value::Error)
            return DISP_E_TYPEMISMATCH;
        out.scode = v.scode;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    if (FAILED(hr))
        return hr;
    out.vt = vt;
    return S_OK;
}

} // namespace

void VariantInit(VARIANTARG* v)
{
    if (!v)
        return;
    // Zeroes the whole union too, so every pointer member starts null.
    std::memset(static_cast<void*>(v), 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* v)
{
    if (!v)
        return E_INVALIDARG;
    if (!offeredType(v->vt) && v->vt != (VT_BYREF | VT_VARIANT))
        return DISP_E_BADVARTYPE;
    // Switches on the full type, so by-reference values reach the default case and what they point
    // at is left alone.
    switch (v->vt) {
    case VT_BSTR: SysFreeString(v->bstrVal); break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        // Reading punkVal serves both types: IDispatch derives from IUnknown, and the two pointers
        // share the union's storage.
        if (v->punkVal)
            v->punkVal->Release();
        break;
    default: break;
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    if (dest == src)
        return S_OK;
    if (!offeredType(src->vt))
        return DISP_E_BADVARTYPE;
    // A plain copy is enough for numbers and for by-reference values, which afterwards point at
    // the same storage as the source. Owned text and interfaces are duplicated below.
    VARIANT copy = *src;
    if (src->vt == VT_BSTR && src->bstrVal) {
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal) {
        src->punkVal->AddRef();
    }
    // Runs after the duplicate exists, so running out of memory leaves dest intact, and an
    // interface that dest alone kept alive already has its extra reference.
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        // Returns the new text or reference, since dest refused to be cleared and will not take it
        // over.
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

// Reads the source into a Value, converts that into a local VARIANT, and touches dest only after
// both steps succeed.
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt)
{
    if (!dest || !src)
        return E_INVALIDARG;
    if ((vt & VT_BYREF) || !offered(vt))
        return DISP_E_BADVARTYPE;
    Value v;
    if (!readValue(src, v))
        return DISP_E_BADVARTYPE;
    VARIANT out;
    HRESULT hr = convert(v, flags, vt, out);
    if (FAILED(hr)) {
        VariantClear(&out);
        return hr;
    }
    // The source may be dest itself: clear dest only once the new value stands.
    VariantClear(dest);
    *dest = out;
    return S_OK;
}
