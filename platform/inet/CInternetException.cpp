// CInternetException.cpp: the texts of the internet error codes.
#include "platform/inet/CInternetException.h"

#include <algorithm>
#include <cstring>

// Gives wininet.h error codes a readable English text. ErrorText holds the table from code to
// text, and GetErrorMessage copies the text of the object's own code into a caller's buffer,
// cutting it where needed.
IMPLEMENT_DYNAMIC(CInternetException, CObject)

CString CInternetException::ErrorText(DWORD error)
{
    // A code without a case, ERROR_SUCCESS among them, gives an empty string, and GetErrorMessage
    // takes that emptiness as its sign of failure. A new code needs its line here to get a
    // message.
    switch (error) {
    case ERROR_INTERNET_TIMEOUT: return "The operation timed out";
    case ERROR_INTERNET_INTERNAL_ERROR: return "An internal error occurred in the internet support";
    case ERROR_INTERNET_INVALID_URL: return "The URL is invalid";
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME: return "The URL does not use a recognized protocol";
    case ERROR_INTERNET_NAME_NOT_RESOLVED: return "The server name or address could not be resolved";
    case ERROR_INTERNET_INVALID_OPTION: return "An invalid option value was given";
    case ERROR_INTERNET_OPERATION_CANCELLED: return "The operation was canceled";
    case ERROR_INTERNET_INCORRECT_HANDLE_STATE: return "The operation is not valid in the current state of the request";
    case ERROR_INTERNET_CANNOT_CONNECT: return "A connection with the server could not be established";
    case ERROR_INTERNET_CONNECTION_ABORTED: return "The connection with the server was terminated abnormally";
    case ERROR_INTERNET_CONNECTION_RESET: return "The connection with the server was reset";
    case ERROR_INTERNET_SEC_CERT_ERRORS: return "The server's security certificate could not be verified";
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR: return "A secure connection with the server could not be established";
    case ERROR_HTTP_HEADER_NOT_FOUND: return "The requested header was not found";
    case ERROR_HTTP_INVALID_SERVER_RESPONSE: return "The server response could not be parsed";
    case ERROR_HTTP_INVALID_QUERY_REQUEST: return "The header query is not valid";
    case ERROR_HTTP_REDIRECT_FAILED: return "The redirection failed";
    case ERROR_FILE_TOO_LARGE: return "The reply is larger than the session allows";
    case ERROR_NOT_ENOUGH_MEMORY: return "Not enough memory to complete the operation";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect";
    case ERROR_NOT_SUPPORTED: return "The request is not supported";
    // The INET_E codes are cast because the switch runs on an unsigned DWORD.
    case static_cast<DWORD>(INET_E_OBJECT_NOT_FOUND): return "The object was not found";
    case static_cast<DWORD>(INET_E_DOWNLOAD_FAILURE): return "The download failed";
    case static_cast<DWORD>(INET_E_SECURITY_PROBLEM): return "A log-on is needed to reach the object";
    default: return CString();
    }
}

BOOL CInternetException::GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext) const
{
    // Set ahead of the buffer check, so the caller gets 0 here even when the call then fails.
    if (helpContext)
        *helpContext = 0;
    if (!buffer || maxChars == 0)
        return FALSE;
    CString text = ErrorText(m_dwError);
    // maxChars is at least 1 by now, so the subtraction cannot wrap. With maxChars 10, "The URL is
    // invalid" (18 characters) is cut to "The URL i", 9 characters and the terminator.
    size_t n = std::min<size_t>(static_cast<size_t>(text.GetLength()), maxChars - 1);
    std::memcpy(buffer, text.GetString(), n);
    buffer[n] = '\0';
    // A cut text still answers TRUE; FALSE here means that the code has no text.
    return text.IsEmpty() ? FALSE : TRUE;
}
