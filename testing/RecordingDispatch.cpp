// RecordingDispatch.cpp: the recording automation object and its class factory.
#include "testing/RecordingDispatch.h"

#include "platform/com/bstr.h"
#include "platform/com/runtime.h"

#include <algorithm>

namespace vt::testing {

namespace {

// Provides an automation object that logs the calls made to it and answers them by script, and a
// class factory through which COM can create such objects. Invoke turns the arguments into text,
// appends one line to the log given by the test, then lets the m_answer callback decide the
// result. RecordingClass keeps its factory registered for as long as it lives. g_alive counts
// constructed minus destroyed objects, so a test can detect a reference that was not released.
std::atomic<int> g_alive{0};

std::string ArgText(const VARIANT& v)
{
    VARIANT copy;
    VariantInit(&copy);
    const VARIANT* p = &v;
    if (v.vt & VT_BYREF) {
        if (SUCCEEDED(VariantCopy(&copy, &v)))
            p = &copy;
    }
    std::string text;
    switch (p->vt & ~VT_BYREF) {
    case VT_BSTR: text = vt::com::BstrToUtf8(p->bstrVal); break;
    case VT_BOOL: text = p->boolVal ? "TRUE" : "FALSE"; break;
    case VT_DISPATCH:
    case VT_UNKNOWN: text = "object"; break;
    default: {
        VARIANT n;
        VariantInit(&n);
        // Other types go through a 32-bit integer, so a VT_I2 holding 7 is logged as "7"; a value
        // that cannot be converted is logged as "?".
        if (SUCCEEDED(VariantChangeType(&n, p, 0, VT_I4)))
            text = std::to_string(n.lVal);
        else
            text.push_back('?');
        VariantClear(&n);
    }
    }
    VariantClear(&copy);
    return text;
}

} // namespace

RecordingDispatch::RecordingDispatch(std::vector<IID> iids, std::vector<std::string>* log, DispatchAnswer answer)
    : m_iids(std::move(iids)), m_log(log), m_answer(std::move(answer))
{
    ++g_alive;
}

RecordingDispatch::~RecordingDispatch()
{
    --g_alive;
}

int RecordingDispatch::Alive()
{
    return g_alive;
}

STDMETHODIMP RecordingDispatch::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // An interface listed in m_iids gets the plain IDispatch pointer, so callers may use only the
    // IDispatch methods through it.
    if (iid == IID_IUnknown || iid == IID_IDispatch ||
        std::find(m_iids.begin(), m_iids.end(), iid) != m_iids.end()) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) RecordingDispatch::AddRef()
{
    return ++m_refs;
}

STDMETHODIMP_(ULONG) RecordingDispatch::Release()
{
    // The count is kept in a local because m_refs no longer exists after the delete.
    ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

STDMETHODIMP RecordingDispatch::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    // A count of 0 tells callers that there is no type information, in line with GetTypeInfo
    // answering E_NOTIMPL.
    return S_OK;
}

STDMETHODIMP RecordingDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** out)
{
    if (out)
        *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP RecordingDispatch::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    // Names are not resolved, so callers must already know the numeric ids they pass to Invoke.
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP RecordingDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                       EXCEPINFO* excep, UINT*)
{
    RecordedCall call;
    call.id = id;
    call.flags = flags;
    // Walking down from cArgs restores the written order: a call with (1, 2) arrives as {2, 1} and
    // is recorded as 1, 2. Testing before the decrement ends the unsigned loop correctly at 0
    // arguments.
    if (params)
        for (UINT i = params->cArgs; i-- > 0;) // the last argument comes first
            call.args.push_back(ArgText(params->rgvarg[i]));
    // A put takes precedence, and a call flagged both as method and as property get is logged
    // without a prefix. Putting "A" to id 5 gives "put 5(A)"; calling method 5 with it gives
    // "5(A)".
    std::string line = (flags & DISPATCH_PROPERTYPUT) ? "put " : (flags & DISPATCH_PROPERTYGET) && !(flags & DISPATCH_METHOD) ? "get " : "";
    line += std::to_string(id) + "(";
    for (size_t i = 0; i < call.args.size(); ++i)
        line += (i ? "," : "") + call.args[i];
    line += ")";
    if (m_log)
        m_log->push_back(line);
    // The result starts as VT_EMPTY, so a callback that writes nothing still leaves the caller a
    // valid variant.
    if (result)
        VariantInit(result);
    return m_answer ? m_answer(call, result, excep) : S_OK;
}

struct RecordingClass::Factory final : IClassFactory {
    std::function<IUnknown*()> make;
    // The first reference belongs to RecordingClass, which gives it up in its destructor.
    std::atomic<ULONG> refs{1};
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --refs;
        if (n == 0)
            delete this;
        return n;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IUnknown* made = make();
        if (!made)
            return E_OUTOFMEMORY;
        // A successful QueryInterface takes the caller's reference, and the one that came from
        // `make` is then dropped. When the interface is refused, that Release is what frees the
        // new object, so `make` must return a reference that it gives away.
        HRESULT hr = made->QueryInterface(iid, out);
        made->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

RecordingClass::RecordingClass(REFCLSID clsid, std::function<IUnknown*()> make) : m_factory(new Factory)
{
    m_factory->make = std::move(make);
    CoRegisterClassObject(clsid, m_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
}

RecordingClass::~RecordingClass()
{
    // Revoking first stops new lookups of the class; the factory itself lasts until its final
    // reference is released.
    CoRevokeClassObject(m_cookie);
    m_factory->Release();
}

// Meant to be returned from an answer callback: DISP_E_EXCEPTION tells the caller of Invoke to
// look in `excep` for the details. With a null `excep` the details are dropped but the call still
// fails.
HRESULT RaiseDispatchException(EXCEPINFO* excep, const std::string& source, const std::string& description,
                               HRESULT code)
{
    if (excep) {
        *excep = EXCEPINFO();
        // Both strings are newly allocated, and by the IDispatch convention the caller of Invoke
        // frees them.
        excep->bstrSource = vt::com::Utf8ToBstr(source);
        excep->bstrDescription = vt::com::Utf8ToBstr(description);
        excep->scode = code;
    }
    return DISP_E_EXCEPTION;
}

} // namespace vt::testing
