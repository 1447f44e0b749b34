// CLastError.h: the calling thread's last system error code and the system's text for it,
// captured at construction (the text is empty when the system has none). Never fails.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CLastError {
public:
    CLastError();
    CLastError(const CLastError&) = default;
    CLastError& operator=(const CLastError&) = default;
    virtual ~CLastError();

    DWORD code = 0;
    CString text; // exactly as the system gives it, line end included
};
