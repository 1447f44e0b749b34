// comutil.h: the compiler's COM support value classes: _bstr_t (a shared, counted BSTR with
// its UTF-8 form) and _variant_t (a VARIANT that clears itself).
//
// Both throw _com_error: E_OUTOFMEMORY when a text cannot be allocated, and the HRESULT of
// VariantChangeType when an extraction (operator short, operator _bstr_t ...) cannot convert.
#pragma once

#include <memory>
#include <string>

#include "platform/com/comerror.h"
#include "platform/com/variant.h"

class _variant_t;

class _bstr_t {
public:
    _bstr_t() noexcept = default;
    _bstr_t(const char* text);
    _bstr_t(const std::string& text);
    _bstr_t(const char16_t* text);
    // Takes the text over (copy false) or copies it (copy true).
    _bstr_t(BSTR text, bool copy);
    _bstr_t(const _variant_t& v);

    _bstr_t& operator=(const char* text);
    _bstr_t& operator=(const char16_t* text);
    _bstr_t& operator+=(const _bstr_t& other);
    _bstr_t operator+(const _bstr_t& other) const;

    // The UTF-8 form (kept until the text changes); "" for a null text... as null pointer.
    operator const char*() const;
    operator const char16_t*() const noexcept { return GetBSTR(); }
    BSTR GetBSTR() const noexcept { return data_ ? data_->bstr : nullptr; }
    // The text's BSTR slot, emptied first: for an [out] BSTR* argument.
    BSTR* GetAddress();
    BSTR copy(bool copyText = true) const;
    void Attach(BSTR text);
    BSTR Detach();
    unsigned int length() const noexcept { return SysStringLen(GetBSTR()); }
    bool operator!() const noexcept { return GetBSTR() == nullptr; }
    bool operator==(const _bstr_t& other) const;
    bool operator!=(const _bstr_t& other) const { return !(*this == other); }
    bool operator<(const _bstr_t& other) const;

private:
    struct Data {
        BSTR bstr = nullptr;
        std::string utf8;
        bool haveUtf8 = false;
        ~Data() { SysFreeString(bstr); }
    };
    static std::shared_ptr<Data> make(BSTR owned);
    std::shared_ptr<Data> data_;
};

class _variant_t : public VARIANT {
public:
    _variant_t() noexcept { VariantInit(this); }
    _variant_t(const VARIANT& v);
    _variant_t(const _variant_t& v);
    _variant_t(_variant_t&& v) noexcept;
    // Takes the value over (copy false: `v` is left VT_EMPTY) or copies it.
    _variant_t(VARIANT& v, bool copy);
    _variant_t(short s, VARTYPE vt = VT_I2);
    _variant_t(int i, VARTYPE vt = VT_I4);
    _variant_t(long l, VARTYPE vt = VT_I4);
    _variant_t(float f);
    _variant_t(double d);
    _variant_t(bool b);
    _variant_t(const _bstr_t& s);
    _variant_t(const char* s);
    _variant_t(const char16_t* s);
    _variant_t(IDispatch* p, bool addRef = true);
    _variant_t(IUnknown* p, bool addRef = true);
    ~_variant_t();

    _variant_t& operator=(const _variant_t& v);
    _variant_t& operator=(_variant_t&& v) noexcept;
    _variant_t& operator=(const VARIANT& v);

    operator short() const;
    operator long() const;
    operator int() const;
    operator double() const;
    operator bool() const;
    operator _bstr_t() const;
    // One reference for the caller (null for a null interface).
    operator IDispatch*() const;
    operator IUnknown*() const;

    void Clear();
    // Converts in place (src null) or from src; throws _com_error on failure.
    void ChangeType(VARTYPE vt, const _variant_t* src = nullptr);
    void Attach(VARIANT& v);
    VARIANT Detach();
    VARIANT& GetVARIANT() noexcept { return *this; }
    VARIANT* GetAddress();

private:
    VARIANT converted(VARTYPE vt) const;
};
