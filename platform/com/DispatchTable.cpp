// DispatchTable.cpp: name lookup and Invoke over a table of members (see DispatchTable.h).
#include "platform/com/DispatchTable.h"

#include <cctype>
#include <vector>

namespace vt::com {
namespace {

// Finds table members by DISPID or by name and calls them with converted arguments. A caller turns
// a name into a DISPID with GetIDsOfNames, then hands the DISPID to Invoke, which picks the get,
// put or method thunk from the flags, converts the arguments into temporaries owned by Converted
// and runs the thunk. Both lookups scan the table in order, so the first match wins when entries
// repeat. The table keeps no state between calls; the object comes in as a void pointer for the
// thunk to cast.
bool sameNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must end together, so "Open" does not match "OpenAll".
    return i == a.size() && !b[i];
}

// Frees the converted arguments when the call is over.
struct Converted {
    std::vector<VARIANT> v;
    explicit Converted(size_t n) : v(n)
    {
        // Every element is made VT_EMPTY first, so the destructor can clear the whole vector even
        // when a conversion fails halfway.
        for (VARIANT& x : v)
            VariantInit(&x);
    }
    ~Converted()
    {
        for (VARIANT& x : v)
            if (!(x.vt & VT_BYREF))
                VariantClear(&x);
    }
};

// Converts argument `index` (in rgvarg) to `type` into `out`.
HRESULT convertArg(const VARIANT& src, VARTYPE type, VARIANT& out)
{
    // A reference must match exactly, since the member writes through the caller's pointer and a
    // converted temporary would lose what it wrote.
    if (type & VT_BYREF) {
        if (src.vt != type)
            return DISP_E_TYPEMISMATCH;
        out = src; // the reference itself; nothing owned
        return S_OK;
    }
    if (type == VT_VARIANT) {
        // A by-reference VARIANT is followed one level, so the copy holds the caller's value.
        const VARIANT* s = &src;
        if (s->vt == (VT_BYREF | VT_VARIANT) && s->pvarVal)
            s = s->pvarVal;
        return FAILED(VariantCopy(&out, s)) ? DISP_E_TYPEMISMATCH : S_OK;
    }
    HRESULT hr = VariantChangeType(&out, &src, 0, type);
    return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

} // namespace

HRESULT FillException(EXCEPINFO* excep, HRESULT hr, const std::string& source, const std::string& description)
{
    if (excep) {
        *excep = EXCEPINFO{};
        excep->scode = hr;
        excep->bstrSource = source.empty() ? nullptr : Utf8ToBstr(source);
        // ErrorText supplies a description when none is given; an empty source stays null.
        std::string text = description.empty() ? ErrorText(hr) : description;
        excep->bstrDescription = Utf8ToBstr(text);
    }
    return DISP_E_EXCEPTION;
}

const DispatchMember* DispatchTable::Find(DISPID id) const
{
    for (size_t i = 0; i < count_; ++i)
        if (members_[i].dispid == id)
            return &members_[i];
    return nullptr;
}

const DispatchMember* DispatchTable::Find(const std::string& name) const
{
    for (size_t i = 0; i < count_; ++i)
        if (sameNoCase(name, members_[i].name))
            return &members_[i];
    return nullptr;
}

HRESULT DispatchTable::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const
{
    if (!names || !ids)
        return E_POINTER;
    if (count == 0)
        return S_OK;
    HRESULT hr = S_OK;
    const DispatchMember* m = names[0] ? Find(Utf16ToUtf8(names[0], OleStrLen(names[0]))) : nullptr;
    ids[0] = m ? m->dispid : DISPID_UNKNOWN;
    if (!m)
        hr = DISP_E_UNKNOWNNAME;
    // Parameters have no names here.
    for (UINT i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispatchTable::Invoke(void* object, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* excep, UINT* argErr) const
{
    const DispatchMember* m = Find(id);
    if (!m)
        return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none;
    if (!params)
        params = &none;
    if (params->cArgs && !params->rgvarg)
        return E_INVALIDARG;

    bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    DispatchThunk thunk;
    std::vector<VARTYPE> types;
    // Put is tested first, so flags that mix put and get are a put; its one value is converted to
    // the property's declared type.
    if (put) {
        if (!(m->kinds & DispPropPut))
            return DISP_E_MEMBERNOTFOUND;
        if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return params->cNamedArgs == 0 ? DISP_E_PARAMNOTFOUND : DISP_E_NONAMEDARGS;
        thunk = m->put;
        types.push_back(m->result);
    } else if ((m->kinds & DispMethod) && (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) {
        if (params->cNamedArgs)
            return DISP_E_NONAMEDARGS;
        thunk = m->call;
        for (size_t i = 0; m->params[i]; ++i)
            types.push_back(ParamType(m->params, i));
    } else if ((m->kinds & DispPropGet) && (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) {
        if (params->cNamedArgs)
            return DISP_E_NONAMEDARGS;
        thunk = m->call;
    } else {
        return DISP_E_MEMBERNOTFOUND;
    }
    // A property get leaves `types` empty, so passing it an argument fails here.
    if (params->cArgs != types.size())
        return DISP_E_BADPARAMCOUNT;

    // rgvarg holds the arguments last first.
    Converted args(types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        // With three parameters, types[0] reads rgvarg[2] and types[2] reads rgvarg[0]; args.v
        // ends up in declaration order.
        UINT index = static_cast<UINT>(types.size() - 1 - i);
        if (FAILED(convertArg(params->rgvarg[index], types[i], args.v[i]))) {
            if (argErr)
                *argErr = index;
            return DISP_E_TYPEMISMATCH;
        }
    }

    // The answer is gathered in a local, so a failing call leaves the caller's `result` untouched.
    VARIANT out;
    VariantInit(&out);
    HRESULT hr = thunk(object, args.v.data(), &out, excep);
    if (FAILED(hr)) {
        VariantClear(&out);
        return hr == DISP_E_EXCEPTION ? hr : FillException(excep, hr, "", "");
    }
    if (result) {
        *result = out; // the caller's result starts empty
    } else {
        VariantClear(&out);
    }
    return hr; // S_OK, or the success code of a member that answers an HRESULT
}

} // namespace vt::com
