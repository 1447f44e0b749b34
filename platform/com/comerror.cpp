// comerror.cpp: _com_error and the throw helpers (see comerror.h).
#include "platform/com/comerror.h"

#include "platform/com/comutil.h"

// Pairs an HRESULT with an optional error record and turns them into texts on request. The object
// owns one reference to the record: it takes over the caller's unless addRef asks for its own,
// copies add one, and the destructor gives it back. The throw helpers at the end build it with or
// without the thread's record.
_com_error::_com_error(HRESULT hr, IErrorInfo* info, bool addRef) : hr_(hr), info_(info)
{
    if (info_ && addRef)
        info_->AddRef();
}

_com_error::_com_error(const _com_error& other) : hr_(other.hr_), info_(other.info_)
{
    if (info_)
        info_->AddRef();
}

_com_error& _com_error::operator=(const _com_error& other)
{
    if (this != &other) {
        // Taken before the old record is released, so a record both objects share cannot reach
        // zero in between.
        if (other.info_)
            other.info_->AddRef();
        if (info_)
            info_->Release();
        hr_ = other.hr_;
        info_ = other.info_;
        message_.clear();
    }
    return *this;
}

_com_error::~_com_error()
{
    if (info_)
        info_->Release();
}

WORD _com_error::WCode() const
{
    DWORD code = static_cast<DWORD>(hr_);
    // 0x80040205 gives 5; 0x800401FF lies below the range and gives 0.
    if ((code & 0xFFFF0000u) == 0x80040000u && (code & 0xFFFF) >= 0x200)
        return static_cast<WORD>((code & 0xFFFF) - 0x200);
    return 0;
}

const char* _com_error::ErrorMessage() const
{
    if (message_.empty() && info_ && vt::com::IsDescribedError(hr_)) {
        BSTR text = nullptr;
        if (SUCCEEDED(info_->GetDescription(&text)) && text && SysStringLen(text) > 0)
            message_ = vt::com::BstrToUtf8(text);
        SysFreeString(text);
    }
    if (message_.empty())
        message_ = vt::com::ErrorText(hr_);
    // Points into this object's cache, so it is valid only until the object is assigned to or
    // destroyed.
    return message_.c_str();
}

_bstr_t _com_error::Description() const
{
    BSTR text = nullptr;
    if (info_ && SUCCEEDED(info_->GetDescription(&text)))
        return _bstr_t(text, false);
    return _bstr_t();
}

_bstr_t _com_error::Source() const
{
    BSTR text = nullptr;
    if (info_ && SUCCEEDED(info_->GetSource(&text)))
        return _bstr_t(text, false);
    return _bstr_t();
}

IErrorInfo* _com_error::ErrorInfo() const
{
    if (info_)
        info_->AddRef();
    return info_;
}

void _com_issue_error(HRESULT hr)
{
    throw _com_error(hr);
}

void _com_issue_errorex(HRESULT hr, IUnknown*, REFIID)
{
    IErrorInfo* info = nullptr;
    // S_FALSE, the answer when the thread has no record, is a success code, so the test is for
    // S_OK itself.
    if (GetErrorInfo(0, &info) != S_OK)
        info = nullptr;
    throw _com_error(hr, info, false);
}
