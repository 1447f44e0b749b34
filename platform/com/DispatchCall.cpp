// DispatchCall.cpp: arguments from VTS_ codes, IDispatch::Invoke, and the answer stored as the
// caller's type or thrown as _com_error.
#include "platform/com/DispatchCall.h"

#include "platform/com/bstr.h"
#include "platform/com/comerror.h"

#include <string>
#include <vector>

namespace vt::com {

// Calls a method or property through IDispatch with C variable arguments described by a string of
// one-byte type codes. DispatchInvokeV builds the VARIANT arguments, invokes and frees them,
// reporting failure as an HRESULT. DispatchCall wraps it, turning failures into thrown _com_error
// objects and converting the answer to the type the caller asked for. The codes must match the
// passed arguments in order and type, because va_arg cannot check them.
HRESULT DispatchInvokeV(IDispatch* dispatch, DISPID id, WORD flags, VARIANT* result, EXCEPINFO* excep,
                        const char* paramInfo, va_list args)
{
    if (!dispatch)
        return E_POINTER;
    std::vector<VARIANT> values; // last argument first, as Invoke takes them
    HRESULT hr = S_OK;
    for (const char* p = paramInfo; p && *p && SUCCEEDED(hr); ++p) {
        VARIANT v;
        VariantInit(&v);
        switch (static_cast<unsigned char>(*p)) {
        case 0x08: // VTS_BSTR
            v.vt = VT_BSTR;
            v.bstrVal = Utf8ToBstr(va_arg(args, const char*));
            break;
        case 0x02: // VTS_I2
            v.vt = VT_I2;
            // A short passed through "..." is promoted to int, so it has to be fetched as int.
            v.iVal = static_cast<SHORT>(va_arg(args, int));
            break;
        case 0x03: // VTS_I4
            v.vt = VT_I4;
            v.lVal = va_arg(args, long);
            break;
        case 0x0B: // VTS_BOOL
            v.vt = VT_BOOL;
            v.boolVal = va_arg(args, int) ? VARIANT_TRUE : 0;
            break;
        default:
            hr = DISP_E_BADVARTYPE;
            // Continues the for loop, whose condition then ends it: the bad argument is not stored
            // and Invoke is not called.
            continue;
        }
        // Codes 0x03 then 0x08 end up as string, then integer. The copy in the vector now owns any
        // BSTR, so v is not cleared here.
        values.insert(values.begin(), v);
    }
    if (SUCCEEDED(hr)) {
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params;
        params.rgvarg = values.empty() ? nullptr : values.data();
        params.cArgs = static_cast<UINT>(values.size());
        // A property put must name its new value with DISPID_PROPERTYPUT. That value is the
        // caller's last argument, hence the first in the array.
        if (flags & DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &named;
            params.cNamedArgs = 1;
        }
        UINT badArg = 0;
        hr = dispatch->Invoke(id, IID_NULL, 0, flags, &params, result, excep, &badArg);
    }
    // Also runs when a code was refused, freeing the strings made before it.
    for (VARIANT& v : values)
        VariantClear(&v);
    return hr;
}

void DispatchCall(IDispatch* dispatch, DISPID id, WORD flags, VARTYPE returnType, void* result,
                  const char* paramInfo, ...)
{
    VARIANT answer;
    VariantInit(&answer);
    EXCEPINFO excep;
    va_list args;
    va_start(args, paramInfo);
    HRESULT hr = DispatchInvokeV(dispatch, id, flags, &answer, &excep, paramInfo, args);
    va_end(args);
    // Tested before the general failure because only this code comes with details in excep. The
    // texts are copied into the record before their BSTRs are freed.
    if (hr == DISP_E_EXCEPTION) {
        IErrorInfo* record = CreateErrorRecord(BstrToUtf8(excep.bstrSource), BstrToUtf8(excep.bstrDescription));
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
        VariantClear(&answer);
        throw _com_error(excep.scode ? excep.scode : hr, record);
    }
    if (FAILED(hr)) {
        VariantClear(&answer);
        _com_issue_error(hr);
    }
    if (returnType == VT_EMPTY || !result) {
        VariantClear(&answer);
        return;
    }
    VARIANT v;
    VariantInit(&v);
    // The server may answer in another type, say VT_I2 where VT_I4 was asked for, so the value is
    // converted before it is stored.
    hr = VariantChangeType(&v, &answer, 0, returnType);
    VariantClear(&answer);
    if (FAILED(hr))
        _com_issue_error(hr);
    switch (returnType) {
    case VT_I2: *static_cast<short*>(result) = v.iVal; break;
    case VT_I4: *static_cast<long*>(result) = v.lVal; break;
    // VARIANT_TRUE is -1; the caller gets TRUE, which is 1.
    case VT_BOOL: *static_cast<BOOL*>(result) = v.boolVal ? TRUE : FALSE; break;
    case VT_BSTR: *static_cast<std::string*>(result) = BstrToUtf8(v.bstrVal); break;
    // Returns without clearing v, since clearing would release the reference just handed over.
    case VT_DISPATCH:
        *static_cast<IDispatch**>(result) = v.pdispVal; // the reference goes to the caller
        return;
    default:
        VariantClear(&v);
        _com_issue_error(DISP_E_BADVARTYPE);
    }
    VariantClear(&v);
}

} // namespace vt::com
