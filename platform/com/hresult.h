// hresult.h: HRESULT values of the COM stand-in and the one table of their message texts.
//
// The texts are what _com_error::ErrorMessage shows. The table holds the system codes below;
// another stand-in adds texts for codes of its own with vt::com::RegisterErrorText (for
// example the data-access stand-in's provider errors). A code with no text reads
// "Unknown error 0x%08lX".
#pragma once

#include <string>

#include "platform/win32/guid.h"
#include "platform/win32/types.h"

typedef LONG SCODE;

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define VT_HR(x) (static_cast<HRESULT>(static_cast<DWORD>(x)))
#define MAKE_HRESULT(sev, fac, code) VT_HR((static_cast<DWORD>(sev) << 31) | (static_cast<DWORD>(fac) << 16) | static_cast<DWORD>(code))
#define HRESULT_FROM_WIN32(x) \
    (static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x) : VT_HR((static_cast<DWORD>(x) & 0xFFFF) | 0x80070000u))
#define HRESULT_CODE(hr) (static_cast<DWORD>(hr) & 0xFFFF)
#define SEVERITY_ERROR 1
#define FACILITY_ITF 4

#ifndef S_OK
#define S_OK VT_HR(0x00000000u)
#endif
#define S_FALSE VT_HR(0x00000001u)
#define E_NOTIMPL VT_HR(0x80004001u)
#define E_NOINTERFACE VT_HR(0x80004002u)
#ifndef E_POINTER
#define E_POINTER VT_HR(0x80004003u)
#endif
#define E_ABORT VT_HR(0x80004004u)
#ifndef E_FAIL
#define E_FAIL VT_HR(0x80004005u)
#endif
#define E_UNEXPECTED VT_HR(0x8000FFFFu)
#define E_ACCESSDENIED VT_HR(0x80070005u)
#define E_HANDLE VT_HR(0x80070006u)
#define E_OUTOFMEMORY VT_HR(0x8007000Eu)
#define E_INVALIDARG VT_HR(0x80070057u)

#define CLASS_E_NOAGGREGATION VT_HR(0x80040110u)
#define CLASS_E_CLASSNOTAVAILABLE VT_HR(0x80040111u)
#define REGDB_E_READREGDB VT_HR(0x80040150u)
#define REGDB_E_WRITEREGDB VT_HR(0x80040151u)
#define REGDB_E_CLASSNOTREG VT_HR(0x80040154u)
#define SELFREG_E_TYPELIB VT_HR(0x80040200u)
#define SELFREG_E_CLASS VT_HR(0x80040201u)
#define MK_E_UNAVAILABLE VT_HR(0x800401E3u)
#define MK_E_NOOBJECT VT_HR(0x800401E5u)
#define CO_E_NOTINITIALIZED VT_HR(0x800401F0u)
#define CO_E_CLASSSTRING VT_HR(0x800401F3u)
#define CO_E_ERRORINDLL VT_HR(0x800401F9u)
#define CO_E_SERVER_EXEC_FAILURE VT_HR(0x80080005u)
#define TYPE_E_LIBNOTREGISTERED VT_HR(0x8002801Du)

#define DISP_E_UNKNOWNINTERFACE VT_HR(0x80020001u)
#define DISP_E_MEMBERNOTFOUND VT_HR(0x80020003u)
#define DISP_E_PARAMNOTFOUND VT_HR(0x80020004u)
#define DISP_E_TYPEMISMATCH VT_HR(0x80020005u)
#define DISP_E_UNKNOWNNAME VT_HR(0x80020006u)
#define DISP_E_NONAMEDARGS VT_HR(0x80020007u)
#define DISP_E_BADVARTYPE VT_HR(0x80020008u)
#define DISP_E_EXCEPTION VT_HR(0x80020009u)
#define DISP_E_OVERFLOW VT_HR(0x8002000Au)
#define DISP_E_BADINDEX VT_HR(0x8002000Bu)
#define DISP_E_UNKNOWNLCID VT_HR(0x8002000Cu)
#define DISP_E_BADPARAMCOUNT VT_HR(0x8002000Eu)
#define DISP_E_PARAMNOTOPTIONAL VT_HR(0x8002000Fu)

namespace vt::com {

// The text of `hr` from the table, or "Unknown error 0x%08lX".
std::string ErrorText(HRESULT hr);
// Adds (or replaces) the text of a code; safe from any thread.
void RegisterErrorText(HRESULT hr, const std::string& text);
// Marks a stand-in's code whose failures come with an error record describing the case (the
// file, the table ...): _com_error::ErrorMessage gives that description instead of the
// table's text when the error carries one.
void RegisterDescribedError(HRESULT hr);
bool IsDescribedError(HRESULT hr);

} // namespace vt::com
