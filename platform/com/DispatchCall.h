// DispatchCall.h: calling an automation member by DISPID from C++, as the compiler's generated
// wrappers and MFC's InvokeHelper do.
//
// The arguments follow `paramInfo`, a string of VTS_ codes (DispatchTable.h), one per
// argument: VTS_BSTR as a const char* (UTF-8), VTS_I2 and VTS_BOOL as int, VTS_I4 as long;
// other codes are refused with DISP_E_BADVARTYPE before anything is called. A put
// (DISPATCH_PROPERTYPUT) names its one argument DISPID_PROPERTYPUT.
//
// DispatchInvokeV answers Invoke's HRESULT with the answer in `result` (VT_EMPTY when the
// member gave none; the caller clears it) and, for DISP_E_EXCEPTION, the member's exception in
// `excep` (the caller frees its texts). DispatchCall throws _com_error for any failure, with an
// error record of the member's source and description for DISP_E_EXCEPTION, and stores the
// answer as `returnType`: VT_EMPTY nothing, VT_I2 short*, VT_I4 long*, VT_BOOL BOOL*, VT_BSTR
// std::string* (UTF-8), VT_DISPATCH IDispatch** (one reference for the caller).
#pragma once

#include <cstdarg>

#include "platform/com/interfaces.h"
#include "platform/com/variant.h"

namespace vt::com {

HRESULT DispatchInvokeV(IDispatch* dispatch, DISPID id, WORD flags, VARIANT* result, EXCEPINFO* excep,
                        const char* paramInfo, va_list args);

void DispatchCall(IDispatch* dispatch, DISPID id, WORD flags, VARTYPE returnType, void* result,
                  const char* paramInfo, ...);

} // namespace vt::com
