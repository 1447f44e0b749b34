// DispatchTable.h: IDispatch from a table in code. Each member of the table names a method or
// property, its DISPID, its result and parameter types and the C++ member that carries it out;
// GetIDsOfNames finds names without regard to case, and Invoke checks and converts the
// arguments before it calls the member.
//
//     const vt::com::DispatchMember CThing::kMembers[] = {
//         VT_DISP_METHOD(CThing, "Open", 1, Open, VT_I2, VTS_BSTR),
//         VT_DISP_PROPERTY(CThing, "Folder", 2, GetFolder, SetFolder, VT_BSTR),
//     };
//
// Parameter types are written as a string of VTS_ codes, one per parameter (VTS_NONE for
// none). A parameter declared VTS_BSTR may be taken as `BSTR` (not owned) or `const char*`
// (its UTF-8 form); numbers as any C++ arithmetic type; VTS_BOOL as BOOL or VARIANT_BOOL;
// VTS_VARIANT as `const VARIANT&` or `VARIANT*`; the by-reference codes (VTS_PI2, VTS_PBSTR,
// ...) as the matching pointer. A result declared VT_BSTR is a BSTR the member hands over,
// VT_DISPATCH an IDispatch* with one reference for the caller; VT_HRESULT means the member
// answers an HRESULT: a failure becomes DISP_E_EXCEPTION, and a success code (S_OK, S_FALSE
// or another positive value) is what Invoke answers.
//
// Invoke answers: DISP_E_MEMBERNOTFOUND for an unknown DISPID or a kind of call the member
// does not take; DISP_E_BADPARAMCOUNT when the argument count differs from the parameter
// count; DISP_E_NONAMEDARGS for named arguments other than the value of a property put;
// DISP_E_PARAMNOTFOUND for a put without its DISPID_PROPERTYPUT argument;
// DISP_E_TYPEMISMATCH with *argErr the index (in rgvarg) of an argument that cannot be
// converted with VariantChangeType or is not of a by-reference parameter's exact type;
// DISP_E_EXCEPTION with the EXCEPINFO filled when the member fails (a failed HRESULT, or a
// _com_error thrown by it: its code, and the description of its error record).
#pragma once

#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/comutil.h"
#include "platform/com/variant.h"

// Parameter type codes: one character per parameter; 0x40 marks by reference.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_UI1 "\x11"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR8 "\x45"
#define VTS_PBSTR "\x48"
#define VTS_PDISPATCH "\x49"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"

namespace vt::com {

enum DispatchKinds : unsigned { DispMethod = 1, DispPropGet = 2, DispPropPut = 4 };

// Calls one member: `args` are its parameters in declaration order, each already of its
// declared type; `result` is VT_EMPTY on entry. A failure other than DISP_E_EXCEPTION is
// turned into DISP_E_EXCEPTION by Invoke; a thunk that answers DISP_E_EXCEPTION has filled
// `excep` itself.
typedef HRESULT (*DispatchThunk)(void* object, VARIANT* args, VARIANT* result, EXCEPINFO* excep);

struct DispatchMember {
    const char* name;
    DISPID dispid;
    unsigned kinds;        // DispMethod, or DispPropGet and/or DispPropPut
    VARTYPE result;        // method result or property type; VT_EMPTY: none
    const char* params;    // VTS_ codes of a method's parameters
    DispatchThunk call;    // the method, or the property's get
    DispatchThunk put;     // the property's put (one argument of the property's type)
};

// The VARTYPE of the i-th code of a VTS_ string.
inline VARTYPE ParamType(const char* params, size_t i)
{
    auto b = static_cast<unsigned char>(params[i]);
    return (b & 0x40) ? static_cast<VARTYPE>(VT_BYREF | (b & 0x3F)) : static_cast<VARTYPE>(b);
}

class DispatchTable {
public:
    DispatchTable(const DispatchMember* members, size_t count) : members_(members), count_(count) {}

    const DispatchMember* Find(DISPID id) const;
    const DispatchMember* Find(const std::string& name) const; // without case
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const;
    HRESULT Invoke(void* object, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* argErr) const;

private:
    const DispatchMember* members_;
    size_t count_;
};

// Fills an EXCEPINFO for a failure `hr` (with the texts of an error record when given);
// answers DISP_E_EXCEPTION.
HRESULT FillException(EXCEPINFO* excep, HRESULT hr, const std::string& source, const std::string& description);

// ---- turning VARIANTs into C++ arguments and C++ results into VARIANTs ----

template <class T, class = void>
struct DispArg;

template <class T>
struct DispArg<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
    T value;
    explicit DispArg(VARIANT& v)
    {
        switch (v.vt) {
        case VT_BOOL:
            // VARIANT_BOOL stays -1/0; a BOOL (or any other type) becomes TRUE/FALSE.
            if constexpr (std::is_same_v<T, short>)
                value = v.boolVal;
            else
                value = static_cast<T>(v.boolVal != 0 ? 1 : 0);
            break;
        case VT_I1: value = static_cast<T>(v.cVal); break;
        case VT_I2: value = static_cast<T>(v.iVal); break;
        case VT_I4: value = static_cast<T>(v.lVal); break;
        case VT_INT: value = static_cast<T>(v.intVal); break;
        case VT_UI1: value = static_cast<T>(v.bVal); break;
        case VT_UI2: value = static_cast<T>(v.uiVal); break;
        case VT_UI4: value = static_cast<T>(v.ulVal); break;
        case VT_UINT: value = static_cast<T>(v.uintVal); break;
        case VT_R4: value = static_cast<T>(v.fltVal); break;
        case VT_R8: value = static_cast<T>(v.dblVal); break;
        case VT_ERROR: value = static_cast<T>(v.scode); break;
        default: value = T(); break;
        }
    }
    T get() const { return value; }
};

template <>
struct DispArg<const char*> {
    std::string text;
    explicit DispArg(VARIANT& v) : text(v.vt == VT_BSTR ? BstrToUtf8(v.bstrVal) : std::string()) {}
    const char* get() const { return text.c_str(); }
};

template <>
struct DispArg<BSTR> {
    BSTR value;
    explicit DispArg(VARIANT& v) : value(v.vt == VT_BSTR ? v.bstrVal : nullptr) {}
    BSTR get() const { return value; }
};

template <>
struct DispArg<const char16_t*> : DispArg<BSTR> {
    using DispArg<BSTR>::DispArg;
};

template <>
struct DispArg<IDispatch*> {
    IDispatch* value;
    explicit DispArg(VARIANT& v) : value(v.vt == VT_DISPATCH ? v.pdispVal : nullptr) {}
    IDispatch* get() const { return value; }
};

template <>
struct DispArg<IUnknown*> {
    IUnknown* value;
    explicit DispArg(VARIANT& v) : value(v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH ? v.punkVal : nullptr) {}
    IUnknown* get() const { return value; }
};

template <>
struct DispArg<const VARIANT&> {
    VARIANT* value;
    explicit DispArg(VARIANT& v) : value(&v) {}
    const VARIANT& get() const { return *value; }
};

template <>
struct DispArg<VARIANT*> {
    VARIANT* value;
    explicit DispArg(VARIANT& v) : value(v.vt == (VT_BYREF | VT_VARIANT) ? v.pvarVal : &v) {}
    VARIANT* get() const { return value; }
};

// By-reference parameters: the pointer the caller gave.
template <class T>
struct DispArg<T*, std::enable_if_t<!std::is_same_v<T, IDispatch> && !std::is_same_v<T, IUnknown> &&
                                    !std::is_same_v<T, VARIANT> && !std::is_same_v<T, const char> &&
                                    !std::is_same_v<T, char16_t> && !std::is_same_v<T, const char16_t>>> {
    T* value;
    explicit DispArg(VARIANT& v) : value(static_cast<T*>(v.byref)) {}
    T* get() const { return value; }
};

template <class T>
HRESULT DispResult(T&& value, VARTYPE declared, VARIANT* out)
{
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, BSTR>) {
        out->vt = VT_BSTR;
        out->bstrVal = value;
        return S_OK;
    } else if constexpr (std::is_same_v<U, IDispatch*>) {
        out->vt = VT_DISPATCH;
        out->pdispVal = value;
        return S_OK;
    } else if constexpr (std::is_same_v<U, IUnknown*>) {
        out->vt = VT_UNKNOWN;
        out->punkVal = value;
        return S_OK;
    } else if constexpr (std::is_same_v<U, VARIANT> || std::is_same_v<U, _variant_t>) {
        VARIANT v = value;
        if constexpr (std::is_same_v<U, _variant_t>)
            v = value.Detach();
        *out = v;
        return S_OK;
    } else if constexpr (std::is_same_v<U, _bstr_t>) {
        out->vt = VT_BSTR;
        out->bstrVal = value.copy(true);
        return S_OK;
    } else {
        static_assert(std::is_arithmetic_v<U>, "a dispatch result is a number, BSTR, interface or VARIANT");
        if (declared == VT_BOOL) {
            out->vt = VT_BOOL;
            out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        VARIANT v;
        VariantInit(&v);
        if constexpr (std::is_floating_point_v<U>) {
            v.vt = VT_R8;
            v.dblVal = static_cast<double>(value);
        } else {
            v.vt = VT_I4;
            v.lVal = static_cast<LONG>(value);
        }
        return VariantChangeType(out, &v, 0, declared);
    }
}

template <class F>
struct MemberTraits;
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    static constexpr size_t arity = sizeof...(A);
};

// Calls `member` with the converted arguments; `Root` is the type `object` points at.
template <class Root, auto member, VARTYPE declared, class R, class C, class... A, size_t... I>
HRESULT DispCallImpl(void* object, VARIANT* args, VARIANT* result, std::index_sequence<I...>)
{
    C* self = static_cast<C*>(static_cast<Root*>(object));
    [[maybe_unused]] std::tuple<DispArg<A>...> converted{DispArg<A>(args[I])...};
    if constexpr (std::is_void_v<R>) {
        (self->*member)(std::get<I>(converted).get()...);
        return S_OK;
    } else if constexpr (declared == VT_HRESULT) {
        return (self->*member)(std::get<I>(converted).get()...);
    } else {
        return DispResult((self->*member)(std::get<I>(converted).get()...), declared, result);
    }
}

template <class Root, auto member, VARTYPE declared, class F>
struct DispCaller;
template <class Root, auto member, VARTYPE declared, class C, class R, class... A>
struct DispCaller<Root, member, declared, R (C::*)(A...)> {
    static HRESULT Call(void* object, VARIANT* args, VARIANT* result)
    {
        return DispCallImpl<Root, member, declared, R, C, A...>(object, args, result, std::index_sequence_for<A...>{});
    }
};

// The thunk of a member: converts, calls, and turns a thrown _com_error or a failure into
// DISP_E_EXCEPTION.
template <class Root, auto member, VARTYPE declared>
HRESULT DispThunk(void* object, VARIANT* args, VARIANT* result, EXCEPINFO* excep)
{
    try {
        HRESULT hr = DispCaller<Root, member, declared, decltype(member)>::Call(object, args, result);
        if (FAILED(hr))
            return FillException(excep, hr, "", "");
        return hr; // a member's success code other than S_OK (S_FALSE) is Invoke's answer
    } catch (const _com_error& e) {
        _bstr_t source = e.Source(), description = e.Description();
        return FillException(excep, e.Error(), !source ? "" : static_cast<const char*>(source),
                             !description ? "" : static_cast<const char*>(description));
    } catch (const std::bad_alloc&) {
        return FillException(excep, E_OUTOFMEMORY, "", "");
    }
}

// The parameter codes, checked against the member's parameter count (`size` is the sizeof of
// the code string, its zero included).
template <size_t size, auto member>
constexpr const char* CheckedParams(const char* codes)
{
    static_assert(MemberTraits<decltype(member)>::arity == size - 1,
                  "the VTS_ codes of a dispatch member must name each of its parameters");
    return codes;
}

} // namespace vt::com

// Table entries for a class `cls` whose objects are handed to Invoke as `cls*`.
#define VT_DISP_METHOD(cls, name, dispid, member, vtResult, vtsParams)                                         \
    vt::com::DispatchMember{name, dispid, vt::com::DispMethod, static_cast<VARTYPE>(vtResult),               \
                            vt::com::CheckedParams<sizeof(vtsParams), &cls::member>(vtsParams),                \
                            &vt::com::DispThunk<cls, &cls::member, static_cast<VARTYPE>(vtResult)>, nullptr}
#define VT_DISP_PROPERTY(cls, name, dispid, getter, setter, vtType)                                              \
    vt::com::DispatchMember{name, dispid, vt::com::DispPropGet | vt::com::DispPropPut, static_cast<VARTYPE>(vtType), \
                            VTS_NONE, &vt::com::DispThunk<cls, &cls::getter, static_cast<VARTYPE>(vtType)>,      \
                            &vt::com::DispThunk<cls, &cls::setter, VT_EMPTY>}
