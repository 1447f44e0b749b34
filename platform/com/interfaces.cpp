// interfaces.cpp: the standard interface ids, task memory, GUID text forms and the thread's
// error record (see interfaces.h).
#include "platform/com/interfaces.h"

#include <atomic>
#include <cstdlib>
#include <string>

namespace {
// Defines the standard interface ids, task memory, the conversions between GUIDs and UTF-16 text,
// and the error record each thread can hold. This helper builds the ids that differ only in their
// first field, so ole(0x00020400) is 00020400-0000-0000-C000-000000000046. The text functions
// share the GUID helpers of vt::win32 and add the buffer, length and error rules of COM. An error
// record is created with one reference, lent to SetErrorInfo, which takes its own, and leaves
// through GetErrorInfo.
constexpr GUID ole(DWORD d1) { return GUID{d1, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}; }
} // namespace

const IID IID_IUnknown = ole(0x00000000);
const IID IID_IClassFactory = ole(0x00000001);
const IID IID_IMarshal = ole(0x00000003);
const IID IID_IBindCtx = ole(0x0000000E);
const IID IID_IMoniker = ole(0x0000000F);
const IID IID_IRunningObjectTable = ole(0x00000010);
const IID IID_IEnumMoniker = ole(0x00000102);
const IID IID_IDispatch = ole(0x00020400);
const IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
const IID IID_NULL = {};

void* CoTaskMemAlloc(size_t bytes)
{
    // malloc(0) may answer null, which callers would take for lack of memory, so an empty request
    // still asks for one byte.
    return std::malloc(bytes ? bytes : 1);
}

void CoTaskMemFree(void* block)
{
    std::free(block);
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* out)
{
    if (!out)
        return E_INVALIDARG;
    std::string text = vt::win32::GuidToString(clsid, true);
    // The 38 characters and the zero need 39 units, 78 bytes at two bytes each. The caller frees
    // the block with CoTaskMemFree.
    auto* s = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (!s)
        return E_OUTOFMEMORY;
    for (size_t i = 0; i < text.size(); ++i)
        s[i] = static_cast<OLECHAR>(text[i]);
    s[text.size()] = 0;
    *out = s;
    return S_OK;
}

HRESULT StringFromIID(REFIID iid, LPOLESTR* out)
{
    return StringFromCLSID(iid, out);
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int max)
{
    std::string text = vt::win32::GuidToString(guid, true);
    // The size is checked before anything is written: with max 38 the answer is 0 and the buffer
    // is unchanged, with 39 the text just fits.
    if (!buffer || max < static_cast<int>(text.size()) + 1)
        return 0;
    for (size_t i = 0; i < text.size(); ++i)
        buffer[i] = static_cast<OLECHAR>(text[i]);
    buffer[text.size()] = 0;
    return static_cast<int>(text.size()) + 1;
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID out)
{
    if (!text || !out)
        return E_INVALIDARG;
    std::string ascii;
    for (size_t i = 0; text[i]; ++i) {
        // Characters above 0x7F must be refused before the narrowing below, or 0x0141 would turn
        // into 'A' (0x41) and pass as a digit. The index limit stops the scan of an overlong text
        // after 41 characters.
        if (text[i] > 0x7F || i > 40)
            return CO_E_CLASSSTRING;
        ascii += static_cast<char>(text[i]);
    }
    // Parsing goes into a local so that a malformed text leaves the caller's value unchanged.
    GUID g;
    if (!vt::win32::GuidFromString(ascii, g))
        return CO_E_CLASSSTRING;
    *out = g;
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR text, IID* out)
{
    HRESULT hr = CLSIDFromString(text, out);
    // Same parser, but a malformed text is reported as E_INVALIDARG here.
    return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}

namespace {

class ErrorRecord final : public IErrorInfo {
public:
    ErrorRecord(std::string source, std::string description, const GUID& iid)
        : source_(std::move(source)), description_(std::move(description)), iid_(iid) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IErrorInfo) {
            *out = static_cast<IErrorInfo*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is kept in a local because no member may be read after the delete.
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }
    STDMETHODIMP GetGUID(GUID* out) override { return out ? (*out = iid_, S_OK) : E_POINTER; }
    STDMETHODIMP GetSource(BSTR* out) override { return text(source_, out); }
    STDMETHODIMP GetDescription(BSTR* out) override { return text(description_, out); }
    STDMETHODIMP GetHelpFile(BSTR* out) override { return text("", out); }
    STDMETHODIMP GetHelpContext(DWORD* out) override { return out ? (*out = 0, S_OK) : E_POINTER; }

private:
    static HRESULT text(const std::string& s, BSTR* out)
    {
        if (!out)
            return E_POINTER;
        *out = vt::com::Utf8ToBstr(s);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    std::atomic<ULONG> refs_{1};
    std::string source_, description_;
    GUID iid_;
};

thread_local IErrorInfo* t_errorInfo = nullptr;

} // namespace

HRESULT SetErrorInfo(ULONG, IErrorInfo* info)
{
    // The new record is referenced before the old one is released; if both are the same object,
    // the reverse order could delete it in between.
    if (info)
        info->AddRef();
    if (t_errorInfo)
        t_errorInfo->Release();
    t_errorInfo = info;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** out)
{
    if (!out)
        return E_POINTER;
    *out = t_errorInfo;
    // The slot's reference passes to the caller, so there is no AddRef here, and a second call in
    // a row answers S_FALSE.
    t_errorInfo = nullptr;
    return *out ? S_OK : S_FALSE;
}

namespace vt::com {

IErrorInfo* CreateErrorRecord(const std::string& source, const std::string& description, REFGUID iid)
{
    return new ErrorRecord(source, description, iid);
}

} // namespace vt::com
