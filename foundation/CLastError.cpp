// CLastError.cpp: captures the last system error and its message text.
#include "foundation/CLastError.h"

#include "platform/win32/error.h"

// Takes the error code in the initializer, before a later call can overwrite it, then asks the
// system for the matching text.
CLastError::CLastError() : code(GetLastError())
{
    char* buffer = nullptr;
    const DWORD n = FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0x0400, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    if (n > 0 && buffer)
        text = CString(buffer, static_cast<int>(n));
    // The system allocated this buffer, so LocalFree must release it.
    if (buffer)
        LocalFree(buffer);
}

CLastError::~CLastError() = default;
