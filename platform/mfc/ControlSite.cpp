// ControlSite.cpp: ActiveX controls in dialogs: the object of each control site made through
// the COM stand-in from the template's class id, and CWnd's calls on it by DISPID.
#include "platform/com/DispatchCall.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"
#include "platform/mfc/COleException.h"
#include "platform/mfc/CWnd.h"
#include "platform/win32/controlsite.h"

#include <cstdarg>

namespace {

// Makes the site's object by its class id; null when the class cannot be made (the site then
// stays empty).
void* CreateSiteObject(HWND, const char* classId)
{
    CLSID clsid;
    // CLSIDFromString reads 16-bit text, so the converted copy has to outlive the call; text it
    // cannot parse leaves the site empty.
    std::u16string text = vt::com::Utf8ToUtf16(classId);
    if (FAILED(CLSIDFromString(reinterpret_cast<LPCOLESTR>(text.c_str()), &clsid)))
        return nullptr;
    IUnknown* object = nullptr;
    // The reference obtained here passes to the site and is the one ReleaseSiteObject later gives
    // up.
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

void ReleaseSiteObject(void* object)
{
    static_cast<IUnknown*>(object)->Release();
}

// The initializer runs for its side effect: the comma expression makes the call, then yields true,
// so both handlers are registered during static initialization.
const bool g_installed = (vt::win32::SetControlSiteHandlers(CreateSiteObject, ReleaseSiteObject), true);

// Stores an answer as the caller's C++ type.
void StoreResult(VARIANT& answer, VARTYPE type, void* out)
{
    if (type == VT_EMPTY || !out)
        return;
    VARIANT v;
    VariantInit(&v);
    // The conversion goes into a separate variant, so `answer` stays the caller's to clear whether
    // or not this throws.
    HRESULT hr = VariantChangeType(&v, &answer, 0, type);
    if (FAILED(hr))
        AfxThrowOleException(hr);
    switch (type) {
    case VT_BSTR:
        *static_cast<CString*>(out) = vt::com::BstrToUtf8(v.bstrVal).c_str();
        break;
    // A VARIANT_BOOL true is -1; it is stored as TRUE (1), so callers may compare with TRUE.
    case VT_BOOL:
        *static_cast<BOOL*>(out) = v.boolVal ? TRUE : FALSE;
        break;
    case VT_I2:
        *static_cast<short*>(out) = v.iVal;
        break;
    case VT_I4:
        *static_cast<long*>(out) = v.lVal;
        break;
    // Reached when the conversion worked but there is no C++ store for the type, such as VT_R8.
    // The throw skips the clear at the end, so `v` is cleared first.
    default:
        VariantClear(&v);
        AfxThrowOleException(DISP_E_BADVARTYPE);
    }
    VariantClear(&v);
}

void Invoke(IUnknown* unknown, DISPID id, WORD flags, VARTYPE returnType, void* result, const BYTE* paramInfo,
            va_list args)
{
    if (!unknown)
        AfxThrowOleException(E_NOINTERFACE);
    IDispatch* dispatch = nullptr;
    HRESULT hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    if (FAILED(hr) || !dispatch)
        AfxThrowOleException(FAILED(hr) ? hr : E_NOINTERFACE);
    VARIANT answer;
    VariantInit(&answer);
    EXCEPINFO excep;
    hr = vt::com::DispatchInvokeV(dispatch, id, flags, &answer, &excep, reinterpret_cast<const char*>(paramInfo), args);
    // Released before the result is examined, so none of the throwing paths below has to drop this
    // reference.
    dispatch->Release();
    if (hr == DISP_E_EXCEPTION) {
        auto* e = new COleDispatchException(vt::com::BstrToUtf8(excep.bstrDescription).c_str(), excep.dwHelpContext,
                                            excep.wCode);
        e->m_strSource = vt::com::BstrToUtf8(excep.bstrSource).c_str();
        e->m_scError = excep.scode;
        // The caller of an invoke owns the three exception strings. They are freed only after the
        // description and source have been copied into the exception object; SysFreeString accepts
        // null.
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
        VariantClear(&answer);
        throw e;
    }
    if (FAILED(hr)) {
        VariantClear(&answer);
        AfxThrowOleException(hr);
    }
    try {
        StoreResult(answer, returnType, result);
    } catch (...) {
        VariantClear(&answer);
        throw;
    }
    VariantClear(&answer);
}

} // namespace

LPUNKNOWN CWnd::GetControlUnknown() const
{
    return static_cast<LPUNKNOWN>(vt::win32::ControlSiteObject(m_hWnd));
}

void CWnd::InvokeHelper(DISPID id, WORD flags, VARTYPE returnType, void* result, const BYTE* paramInfo, ...)
{
    va_list args;
    va_start(args, paramInfo);
    try {
        Invoke(GetControlUnknown(), id, flags, returnType, result, paramInfo, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void CWnd::SetProperty(DISPID id, int type, ...)
{
    va_list args;
    va_start(args, type);
    // The parameter list is a single byte equal to the VARTYPE: VT_I4 (3) gives "\x03", VT_BOOL
    // (11) gives "\x0B". Other types have no code and are refused.
    const char* code = type == VT_BSTR ? "\x08" : type == VT_I2 ? "\x02" : type == VT_I4 ? "\x03" : type == VT_BOOL ? "\x0B" : nullptr;
    try {
        // Thrown inside the try so that the handler still runs va_end.
        if (!code)
            AfxThrowOleException(DISP_E_BADVARTYPE);
        Invoke(GetControlUnknown(), id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(code),
               args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void CWnd::GetProperty(DISPID id, VARTYPE type, void* value)
{
    // A get passes no arguments, hence the null parameter list; `type` selects both the conversion
    // and how `value` is written.
    InvokeHelper(id, DISPATCH_PROPERTYGET, type, value, nullptr);
}
