// comerror.h: _com_error, the exception the COM support classes throw for a failed HRESULT.
//
// Error() is the HRESULT; ErrorMessage() its text from the one table of platform/com
// (vt::com::ErrorText: "Unknown error 0x%08lX" for a code without one), or, for a stand-in's
// code marked with vt::com::RegisterDescribedError, the description of the error record that
// came with it (what file or table failed); Description() the
// description of the error record that came with it, or a null text.
#pragma once

#include <string>

#include "platform/com/interfaces.h"

class _bstr_t;

class _com_error {
public:
    explicit _com_error(HRESULT hr, IErrorInfo* info = nullptr, bool addRef = false);
    _com_error(const _com_error& other);
    _com_error& operator=(const _com_error& other);
    virtual ~_com_error();

    HRESULT Error() const { return hr_; }
    WORD WCode() const;
    const char* ErrorMessage() const;
    _bstr_t Description() const;
    _bstr_t Source() const;
    IErrorInfo* ErrorInfo() const; // one reference for the caller, or null

private:
    HRESULT hr_;
    IErrorInfo* info_;
    mutable std::string message_;
};

// Throws _com_error(hr).
[[noreturn]] void _com_issue_error(HRESULT hr);
// Throws _com_error(hr) with the thread's error record (taken with GetErrorInfo).
[[noreturn]] void _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID iid);
