// comptr.h: _com_ptr_t, the compiler's smart interface pointer, and _COM_SMARTPTR_TYPEDEF.
//
//     _COM_SMARTPTR_TYPEDEF(IThing, IID_IThing);   // IThingPtr
//     IThingPtr p;
//     HRESULT hr = p.CreateInstance(u"Some.ProgID");
//     p = otherUnknown;                             // QueryInterface on assignment
//
// CreateInstance creates the object for IUnknown with the given context, runs it (OleRun) and
// then asks it for the interface, so an object that lacks the interface fails with
// E_NOINTERFACE. Assignment from a pointer of another interface asks with QueryInterface and
// leaves the smart pointer null when the object says no (the HRESULT is not thrown).
// Construction from a CLSID or ProgID throws _com_error when the creation fails.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/com/comerror.h"
#include "platform/com/runtime.h"

// Holds one counted reference to a COM interface and gives it back when the pointer is overwritten
// or destroyed. _com_IIID binds an interface type to its IID at compile time, so _com_ptr_t knows
// what to ask an object for. Pointers of that type are stored directly; pointers of other
// interfaces go through query, and new objects come through CreateInstance. Between calls p_ is
// either null or owns one reference.
template <class Interface, const IID* piid>
struct _com_IIID {
    typedef Interface Interface_t;
    static const IID& GetIID() { return *piid; }
};

template <class IIID>
class _com_ptr_t {
public:
    typedef typename IIID::Interface_t Interface;

    static const IID& GetIID() { return IIID::GetIID(); }

    _com_ptr_t() noexcept = default;
    // An exact match for nullptr, which would otherwise fit both the Interface* and the LPCOLESTR
    // constructor.
    _com_ptr_t(std::nullptr_t) noexcept {}
    // With addRef false the caller's own reference is taken over instead of a new one being added.
    _com_ptr_t(Interface* p, bool addRef = true) noexcept : p_(p)
    {
        if (p_ && addRef)
            p_->AddRef();
    }
    _com_ptr_t(const _com_ptr_t& other) noexcept : _com_ptr_t(other.p_, true) {}
    _com_ptr_t(_com_ptr_t&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    // Any other interface: asked for ours.
    template <class Other, class = std::enable_if_t<std::is_base_of_v<IUnknown, Other> && !std::is_same_v<Other, Interface>>>
    _com_ptr_t(Other* p) { query(p); }
    template <class OtherIIID, class = std::enable_if_t<!std::is_same_v<OtherIIID, IIID>>>
    _com_ptr_t(const _com_ptr_t<OtherIIID>& other) { query(other.GetInterfacePtr()); }
    explicit _com_ptr_t(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
    {
        // A failed CreateInstance leaves p_ null, so nothing is lost when the constructor throws
        // and the destructor does not run.
        HRESULT hr = CreateInstance(clsid, outer, context);
        if (FAILED(hr))
            _com_issue_error(hr);
    }
    explicit _com_ptr_t(LPCOLESTR clsidOrProgId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
    {
        HRESULT hr = CreateInstance(clsidOrProgId, outer, context);
        if (FAILED(hr))
            _com_issue_error(hr);
    }
    ~_com_ptr_t() { _Release(); }

    _com_ptr_t& operator=(const _com_ptr_t& other) noexcept
    {
        // std::addressof is needed because this class overloads &: a plain &other would release
        // the interface about to be copied.
        if (this != std::addressof(other))
            Attach(other.p_, true);
        return *this;
    }
    _com_ptr_t& operator=(_com_ptr_t&& other) noexcept
    {
        if (this != std::addressof(other)) {
            _Release();
            p_ = other.p_;
            other.p_ = nullptr;
        }
        return *this;
    }
    _com_ptr_t& operator=(Interface* p) noexcept
    {
        Attach(p, true);
        return *this;
    }
    _com_ptr_t& operator=(std::nullptr_t) noexcept
    {
        _Release();
        return *this;
    }
    template <class Other, class = std::enable_if_t<std::is_base_of_v<IUnknown, Other> && !std::is_same_v<Other, Interface>>>
    _com_ptr_t& operator=(Other* p)
    {
        // The old interface is kept until the query is done, since it may be the only thing
        // keeping p's object alive. query overwrites p_ without releasing it, hence the saved
        // copy.
        Interface* old = p_;
        p_ = nullptr;
        query(p);
        if (old)
            old->Release();
        return *this;
    }
    template <class OtherIIID, class = std::enable_if_t<!std::is_same_v<OtherIIID, IIID>>>
    _com_ptr_t& operator=(const _com_ptr_t<OtherIIID>& other)
    {
        return *this = other.GetInterfacePtr();
    }

    HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
    {
        // The old object goes first, so after a failure the pointer is null rather than still on
        // the previous object.
        _Release();
        IUnknown* unknown = nullptr;
        HRESULT hr = CoCreateInstance(clsid, outer, context, IID_IUnknown, reinterpret_cast<void**>(&unknown));
        if (FAILED(hr))
            return hr;
        hr = OleRun(unknown);
        if (SUCCEEDED(hr))
            hr = unknown->QueryInterface(GetIID(), reinterpret_cast<void**>(&p_));
        // Drops the creation reference on both paths. After a successful query p_ holds its own
        // reference; otherwise this may end the new object.
        unknown->Release();
        if (FAILED(hr))
            p_ = nullptr;
        return hr;
    }
    // A text in braces is a class id; anything else a ProgID.
    HRESULT CreateInstance(LPCOLESTR clsidOrProgId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
    {
        _Release();
        if (!clsidOrProgId)
            return E_INVALIDARG;
        CLSID clsid;
        HRESULT hr = clsidOrProgId[0] == u'{' ? CLSIDFromString(clsidOrProgId, &clsid)
                                               : CLSIDFromProgID(clsidOrProgId, &clsid);
        if (FAILED(hr))
            return hr;
        return CreateInstance(clsid, outer, context);
    }
    HRESULT CreateInstance(const char* clsidOrProgId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
    {
        if (!clsidOrProgId)
            return E_INVALIDARG;
        // The temporary UTF-16 text lives until the end of this full expression, so c_str() stays
        // valid for the whole call.
        return CreateInstance(vt::com::Utf8ToUtf16(clsidOrProgId).c_str(), outer, context);
    }
    template <class Other>
    HRESULT QueryInterface(REFIID iid, Other** out) const
    {
        if (!p_)
            return E_POINTER;
        return p_->QueryInterface(iid, reinterpret_cast<void**>(out));
    }

    void Attach(Interface* p, bool addRef = false) noexcept
    {
        // The new reference is added before the old one is released, so assigning the pointer
        // already held cannot destroy its object on the way.
        if (p && addRef)
            p->AddRef();
        _Release();
        p_ = p;
    }
    Interface* Detach() noexcept
    {
        // No Release here: the reference passes to the caller, who must give it back.
        Interface* p = p_;
        p_ = nullptr;
        return p;
    }
    void AddRef()
    {
        if (!p_)
            _com_issue_error(E_POINTER);
        p_->AddRef();
    }
    void Release()
    {
        // Unlike _Release, which accepts an empty pointer, this public form throws E_POINTER for
        // one.
        if (!p_)
            _com_issue_error(E_POINTER);
        p_->Release();
        p_ = nullptr;
    }
    Interface* GetInterfacePtr() const noexcept { return p_; }
    // The pointer is lent without an added reference, so it is good only while something else
    // keeps the object alive.
    operator Interface*() const noexcept { return p_; }
    Interface& operator*() const
    {
        if (!p_)
            _com_issue_error(E_POINTER);
        return *p_;
    }
    Interface* operator->() const
    {
        if (!p_)
            _com_issue_error(E_POINTER);
        return p_;
    }
    // The slot for an [out] pointer: the current interface is released first.
    Interface** operator&() noexcept
    {
        // A callee writes its result over the slot without looking at it, so an interface still
        // held there would leak.
        _Release();
        return &p_;
    }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    bool operator!() const noexcept { return p_ == nullptr; }
    bool operator==(std::nullptr_t) const noexcept { return p_ == nullptr; }
    // Compares the raw pointers; it does not ask both sides for IUnknown to establish COM
    // identity.
    bool operator==(const _com_ptr_t& other) const noexcept { return p_ == other.p_; }

private:
    template <class Other>
    void query(Other* p)
    {
        // Overwrites p_ without releasing it, so callers must come with it empty or saved. On
        // success the reference QueryInterface added becomes this pointer's own.
        p_ = nullptr;
        if (p && FAILED(p->QueryInterface(GetIID(), reinterpret_cast<void**>(&p_))))
            p_ = nullptr;
    }
    void _Release() noexcept
    {
        if (p_) {
            Interface* p = p_;
            // Cleared before the call, because Release may run a destructor that reaches this
            // smart pointer again; it then finds null and does not release twice.
            p_ = nullptr;
            p->Release();
        }
    }
    Interface* p_ = nullptr;
};

// The iid becomes a template argument by address, so it must name a constant with static storage,
// not a temporary value.
#define _COM_SMARTPTR_TYPEDEF(Interface, iid) typedef _com_ptr_t<_com_IIID<Interface, &(iid)>> Interface##Ptr

_COM_SMARTPTR_TYPEDEF(IUnknown, IID_IUnknown);
_COM_SMARTPTR_TYPEDEF(IDispatch, IID_IDispatch);
_COM_SMARTPTR_TYPEDEF(IClassFactory, IID_IClassFactory);
_COM_SMARTPTR_TYPEDEF(IErrorInfo, IID_IErrorInfo);
