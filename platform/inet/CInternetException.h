// CInternetException.h: why an internet call failed: an error code of wininet.h and the
// context of the call. The session, connection and request calls fill one in when the caller
// passes it, and set the thread's last error to the same code; nothing is thrown.
#pragma once

#include "platform/inet/wininet.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

class CInternetException : public CObject {
    DECLARE_DYNAMIC(CInternetException)
public:
    explicit CInternetException(DWORD error = ERROR_SUCCESS, DWORD_PTR context = 0)
        : m_dwContext(context), m_dwError(error)
    {
    }

    // The English text of the code, zero-terminated and cut to maxChars - 1 characters;
    // FALSE (and an empty buffer) for a code without a text.
    BOOL GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext = nullptr) const;
    // The text of any code of wininet.h; empty when there is none.
    static CString ErrorText(DWORD error);

    DWORD_PTR m_dwContext;
    DWORD m_dwError;
};
