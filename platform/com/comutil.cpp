// comutil.cpp: _bstr_t and _variant_t (see comutil.h).
#include "platform/com/comutil.h"

#include <utility>

namespace {

// Wraps BSTR and VARIANT in value classes that report failures by throwing _com_error. _bstr_t
// copies share one Data block, and changes give the object a new block instead of editing the
// shared one. _variant_t is itself a VARIANT, initialised by each constructor and cleared by its
// destructor. Conversions between the two pass through VariantChangeType. This helper turns a null
// from an allocation into E_OUTOFMEMORY, so callers must deal with a null source text first.
BSTR checked(BSTR s)
{
    if (!s)
        _com_issue_error(E_OUTOFMEMORY);
    return s;
}

} // namespace

// ---- _bstr_t ----

std::shared_ptr<_bstr_t::Data> _bstr_t::make(BSTR owned)
{
    auto d = std::make_shared<Data>();
    d->bstr = owned;
    return d;
}

_bstr_t::_bstr_t(const char* text)
{
    // A null text leaves data_ empty, while "" allocates a BSTR of length 0; operator const char*
    // keeps the two apart.
    if (text)
        data_ = make(checked(vt::com::Utf8ToBstr(text)));
}

_bstr_t::_bstr_t(const std::string& text) : data_(make(checked(vt::com::Utf8ToBstr(text)))) {}

_bstr_t::_bstr_t(const char16_t* text)
{
    if (text)
        data_ = make(checked(SysAllocString(text)));
}

_bstr_t::_bstr_t(BSTR text, bool copy)
{
    // SysStringLen keeps embedded zeros in the copy. Without copy the BSTR itself is taken over,
    // and the caller must no longer free it.
    if (copy && text)
        data_ = make(checked(SysAllocStringLen(text, SysStringLen(text))));
    else if (text)
        data_ = make(text);
}

_bstr_t::_bstr_t(const _variant_t& v)
{
    *this = v.operator _bstr_t();
}

// The temporary is complete before the old text is dropped, so a throw leaves this object
// unchanged and text may point into its own UTF-8 cache.
_bstr_t& _bstr_t::operator=(const char* text)
{
    *this = _bstr_t(text);
    return *this;
}

_bstr_t& _bstr_t::operator=(const char16_t* text)
{
    *this = _bstr_t(text);
    return *this;
}

_bstr_t& _bstr_t::operator+=(const _bstr_t& other)
{
    *this = *this + other;
    return *this;
}

_bstr_t _bstr_t::operator+(const _bstr_t& other) const
{
    // u"" stands in for a null BSTR, since a string cannot be built from a null pointer. Joining
    // two null texts therefore gives an empty text that is not null.
    std::u16string s(GetBSTR() ? GetBSTR() : u"", length());
    s.append(other.GetBSTR() ? other.GetBSTR() : u"", other.length());
    return _bstr_t(checked(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))), false);
}

_bstr_t::operator const char*() const
{
    if (!data_)
        return nullptr;
    // Converted once per Data block and shared by the copies; the returned pointer lives as long
    // as that block.
    if (!data_->haveUtf8) {
        data_->utf8 = vt::com::BstrToUtf8(data_->bstr);
        data_->haveUtf8 = true;
    }
    return data_->utf8.c_str();
}

BSTR* _bstr_t::GetAddress()
{
    // A fresh block, so a callee writing through the address does not change copies that share the
    // old one.
    data_ = make(nullptr);
    return &data_->bstr;
}

BSTR _bstr_t::copy(bool copyText) const
{
    if (!copyText)
        return GetBSTR();
    BSTR s = GetBSTR();
    return s ? checked(SysAllocStringLen(s, SysStringLen(s))) : nullptr;
}

void _bstr_t::Attach(BSTR text)
{
    data_ = text ? make(text) : nullptr;
}

BSTR _bstr_t::Detach()
{
    if (!data_)
        return nullptr;
    BSTR s;
    // A sole owner hands its block over and nulls the field to give up its claim. If other copies
    // share it, the caller gets a duplicate instead.
    if (data_.use_count() == 1) {
        s = data_->bstr;
        data_->bstr = nullptr;
    } else {
        s = copy(true);
    }
    data_.reset();
    return s;
}

bool _bstr_t::operator==(const _bstr_t& other) const
{
    // Compares counted UTF-16 units, so embedded zeros matter and a null text equals an empty one.
    return length() == other.length() &&
           std::u16string_view(GetBSTR() ? GetBSTR() : u"", length()) ==
               std::u16string_view(other.GetBSTR() ? other.GetBSTR() : u"", other.length());
}

bool _bstr_t::operator<(const _bstr_t& other) const
{
    // Orders by unit value, not by language rules: "B" (0x42) comes before "a" (0x61).
    return std::u16string_view(GetBSTR() ? GetBSTR() : u"", length()) <
           std::u16string_view(other.GetBSTR() ? other.GetBSTR() : u"", other.length());
}

// ---- _variant_t ----

_variant_t::_variant_t(const VARIANT& v)
{
    // VariantCopy clears its destination first, so an uninitialised type tag could make it free
    // garbage.
    VariantInit(this);
    HRESULT hr = VariantCopy(this, &v);
    if (FAILED(hr))
        _com_issue_error(hr);
}

_variant_t::_variant_t(const _variant_t& v) : _variant_t(static_cast<const VARIANT&>(v)) {}

_variant_t::_variant_t(_variant_t&& v) noexcept
{
    static_cast<VARIANT&>(*this) = static_cast<VARIANT&>(v);
    // The bits were moved, not duplicated, so the source is reset to VT_EMPTY; otherwise both
    // destructors would free the same content.
    VariantInit(&v);
}

_variant_t::_variant_t(VARIANT& v, bool copy)
{
    VariantInit(this);
    if (copy) {
        HRESULT hr = VariantCopy(this, &v);
        if (FAILED(hr))
            _com_issue_error(hr);
    } else {
        static_cast<VARIANT&>(*this) = v;
        VariantInit(&v);
    }
}

_variant_t::_variant_t(short s, VARTYPE vt)
{
    VariantInit(this);
    if (vt == VT_BOOL) {
        this->vt = VT_BOOL;
        // Any nonzero value becomes VARIANT_TRUE, which is -1: an s of 1 is stored as -1.
        boolVal = s ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        this->vt = VT_I2;
        iVal = s;
        if (vt != VT_I2)
            ChangeType(vt);
    }
}

_variant_t::_variant_t(int i, VARTYPE vt)
{
    VariantInit(this);
    this->vt = VT_I4;
    lVal = i;
    if (vt != VT_I4)
        ChangeType(vt);
}

_variant_t::_variant_t(long l, VARTYPE vt) : _variant_t(static_cast<int>(l), vt) {}

_variant_t::_variant_t(float f)
{
    VariantInit(this);
    vt = VT_R4;
    fltVal = f;
}

_variant_t::_variant_t(double d)
{
    VariantInit(this);
    vt = VT_R8;
    dblVal = d;
}

_variant_t::_variant_t(bool b)
{
    VariantInit(this);
    vt = VT_BOOL;
    boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}

_variant_t::_variant_t(const _bstr_t& s)
{
    VariantInit(this);
    // A null text gives VT_BSTR with a null pointer, which counts as empty text.
    bstrVal = s.copy(true);
    vt = VT_BSTR;
}

_variant_t::_variant_t(const char* s) : _variant_t(_bstr_t(s)) {}

_variant_t::_variant_t(const char16_t* s) : _variant_t(_bstr_t(s)) {}

_variant_t::_variant_t(IDispatch* p, bool addRef)
{
    VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = p;
    // Without addRef the caller's reference is taken over; either way VariantClear releases one at
    // the end.
    if (p && addRef)
        p->AddRef();
}

_variant_t::_variant_t(IUnknown* p, bool addRef)
{
    VariantInit(this);
    vt = VT_UNKNOWN;
    punkVal = p;
    if (p && addRef)
        p->AddRef();
}

_variant_t::~_variant_t()
{
    VariantClear(this);
}

_variant_t& _variant_t::operator=(const _variant_t& v)
{
    // The cast selects the VARIANT overload; without it this operator would call itself forever.
    return *this = static_cast<const VARIANT&>(v);
}

_variant_t& _variant_t::operator=(_variant_t&& v) noexcept
{
    // Moving onto itself would otherwise clear the very content to be kept.
    if (this != &v) {
        VariantClear(this);
        static_cast<VARIANT&>(*this) = static_cast<VARIANT&>(v);
        VariantInit(&v);
    }
    return *this;
}

_variant_t& _variant_t::operator=(const VARIANT& v)
{
    HRESULT hr = VariantCopy(this, &v);
    if (FAILED(hr))
        _com_issue_error(hr);
    return *this;
}

VARIANT _variant_t::converted(VARTYPE type) const
{
    // A plain VARIANT has no destructor, so any BSTR or interface reference in the result belongs
    // to the caller. Numeric results need no clearing.
    VARIANT out;
    VariantInit(&out);
    HRESULT hr = VariantChangeType(&out, this, 0, type);
    if (FAILED(hr))
        _com_issue_error(hr);
    return out;
}

_variant_t::operator short() const { return converted(VT_I2).iVal; }
_variant_t::operator long() const { return converted(VT_I4).lVal; }
_variant_t::operator int() const { return converted(VT_I4).lVal; }
_variant_t::operator double() const { return converted(VT_R8).dblVal; }
_variant_t::operator bool() const { return converted(VT_BOOL).boolVal != 0; }

_variant_t::operator _bstr_t() const
{
    return _bstr_t(converted(VT_BSTR).bstrVal, false);
}

_variant_t::operator IDispatch*() const
{
    // The reference gained in the conversion is not released here; it passes to the caller.
    return converted(VT_DISPATCH).pdispVal;
}

_variant_t::operator IUnknown*() const
{
    return converted(VT_UNKNOWN).punkVal;
}

void _variant_t::Clear()
{
    HRESULT hr = VariantClear(this);
    if (FAILED(hr))
        _com_issue_error(hr);
}

void _variant_t::ChangeType(VARTYPE type, const _variant_t* src)
{
    // Without src the value is converted in place, which VariantChangeType allows.
    HRESULT hr = VariantChangeType(this, src ? src : this, 0, type);
    if (FAILED(hr))
        _com_issue_error(hr);
}

void _variant_t::Attach(VARIANT& v)
{
    Clear();
    static_cast<VARIANT&>(*this) = v;
    // Leaves the source empty, so the content has one owner.
    VariantInit(&v);
}

VARIANT _variant_t::Detach()
{
    VARIANT v = *this;
    // VariantInit resets the tag without freeing, so the content now belongs to the caller.
    VariantInit(this);
    return v;
}

VARIANT* _variant_t::GetAddress()
{
    // Emptied first, so a callee that fills the VARIANT does not overwrite content still owned
    // here.
    Clear();
    return this;
}
