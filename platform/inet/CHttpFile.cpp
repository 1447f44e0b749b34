// CHttpFile.cpp: sending a request (with status notices) and reading its reply's headers by
// query level.
#include "platform/inet/CHttpFile.h"

#include <cstring>
#include <strings.h>

#include "platform/inet/CInternetSession.h"
#include "platform/win32/error.h"

// A file starts with a pending request, and sending it replaces that request with a transfer
// holding the reply. SendRequest adds the caller's headers and body and calls Send, which consumes
// the request and keeps the transfer only on success. The QueryInfo overloads share Lookup, which
// finds a value by level and index, and each then converts or copies the text. Queries before a
// successful send are refused with ERROR_INTERNET_INCORRECT_HANDLE_STATE.
IMPLEMENT_DYNAMIC(CHttpFile, CInternetFile)

namespace {

// The header each plain query level reads.
const char* HeaderName(DWORD level)
{
    switch (level) {
    case HTTP_QUERY_CONTENT_TYPE: return "Content-Type";
    case HTTP_QUERY_CONTENT_LENGTH: return "Content-Length";
    case HTTP_QUERY_DATE: return "Date";
    case HTTP_QUERY_LAST_MODIFIED: return "Last-Modified";
    case HTTP_QUERY_CONTENT_ENCODING: return "Content-Encoding";
    case HTTP_QUERY_LOCATION: return "Location";
    case HTTP_QUERY_SET_COOKIE: return "Set-Cookie";
    default: return nullptr;
    }
}

// Header names compare without regard to case. The equal lengths are checked first, so a name that
// is only a prefix of another does not match.
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Sets the last error and returns FALSE, so that a query can fail in a single return statement.
BOOL Refuse(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

} // namespace

CHttpFile::CHttpFile(CInternetSession* session, DWORD_PTR context, const CString& url,
                     vt::inet::HttpTransfer::Request request)
    : CInternetFile(session, context, url),
      m_pending(std::make_unique<vt::inet::HttpTransfer::Request>(std::move(request)))
{
}

CHttpFile::~CHttpFile() = default;

// The request is moved out before the transfer starts, so a file can be sent only once, even when
// that attempt fails.
DWORD CHttpFile::Send()
{
    if (!m_pending)
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    m_session->NotifyStatus(m_context, INTERNET_STATUS_SENDING_REQUEST);
    auto transfer = std::make_unique<vt::inet::HttpTransfer>(m_session->Core(), std::move(*m_pending));
    m_pending.reset();
    DWORD rc = transfer->Start();
    // Depends on the headers having arrived and not on rc, so the notice can also precede a
    // failure. The completion notice follows in both cases.
    if (transfer->HeadersIn())
        m_session->NotifyStatus(m_context, INTERNET_STATUS_RESPONSE_RECEIVED);
    if (rc == ERROR_SUCCESS)
        m_transfer = std::move(transfer);
    m_session->NotifyStatus(m_context, INTERNET_STATUS_REQUEST_COMPLETE);
    return rc;
}

BOOL CHttpFile::SendRequest(LPCTSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength,
                            CInternetException* error)
{
    if (!m_pending) {
        CInternetSession::Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE, m_context, error);
        return FALSE;
    }
    // A length of 0 is passed on as -1.
    for (std::string& line : vt::inet::HttpTransfer::SplitHeaders(headers, headersLength == 0 ? static_cast<DWORD>(-1) : headersLength))
        m_pending->headers.push_back(std::move(line));
    if (optional && optionalLength > 0)
        m_pending->body.assign(static_cast<const char*>(optional), optionalLength);
    DWORD rc = Send();
    if (rc != ERROR_SUCCESS) {
        CInternetSession::Fail(rc, m_context, error);
        return FALSE;
    }
    return TRUE;
}

BOOL CHttpFile::Lookup(DWORD level, const std::string& customName, std::string& value, LPDWORD index) const
{
    if (!m_transfer)
        return Refuse(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    const DWORD which = level & HTTP_QUERY_HEADER_MASK;
    const vt::inet::HttpTransfer& reply = *m_transfer;
    // Answers levels that have exactly one value: index 0 succeeds and moves on to 1, and a
    // further call with that index reports ERROR_HTTP_HEADER_NOT_FOUND, which ends a caller's
    // loop.
    auto single = [&](std::string text) {
        if (index && *index > 0)
            return Refuse(ERROR_HTTP_HEADER_NOT_FOUND);
        value = std::move(text);
        if (index)
            ++*index;
        return TRUE;
    };
    switch (which) {
    case HTTP_QUERY_STATUS_CODE: return single(std::to_string(reply.Status()));
    case HTTP_QUERY_STATUS_TEXT: return single(reply.StatusText());
    case HTTP_QUERY_VERSION: return single(reply.Version());
    case HTTP_QUERY_RAW_HEADERS_CRLF: {
        std::string block = reply.Version() + " " + std::to_string(reply.Status());
        if (!reply.StatusText().empty())
            block += " " + reply.StatusText();
        block += "\r\n";
        for (const auto& h : reply.Headers())
            block += h.first + ": " + h.second + "\r\n";
        return single(block + "\r\n");
    }
    default: break;
    }
    std::string name;
    if (which == HTTP_QUERY_CUSTOM)
        name = customName;
    else if (const char* known = HeaderName(which))
        name = known;
    if (name.empty())
        return Refuse(ERROR_HTTP_INVALID_QUERY_REQUEST);
    // Counts the headers of that name until the wanted one. With two Set-Cookie headers and an
    // index of 1, the first is passed over, the second is returned and the index becomes 2.
    DWORD wanted = index ? *index : 0;
    DWORD seen = 0;
    for (const auto& h : reply.Headers()) {
        if (!SameName(h.first, name))
            continue;
        if (seen++ == wanted) {
            value = h.second;
            if (index)
                ++*index;
            return TRUE;
        }
    }
    return Refuse(ERROR_HTTP_HEADER_NOT_FOUND);
}

BOOL CHttpFile::QueryInfo(DWORD level, CString& value, LPDWORD index) const
{
    std::string text;
    if (!Lookup(level, std::string(), text, index))
        return FALSE;
    value = CString(text);
    return TRUE;
}

BOOL CHttpFile::QueryInfo(DWORD level, DWORD& value, LPDWORD index) const
{
    std::string text;
    // Lookup advances this copy, so the caller's index stays put when the text turns out not to be
    // a number.
    DWORD probe = index ? *index : 0;
    if (!Lookup(level, std::string(), text, &probe))
        return FALSE;
    // At most ten digits reach stoull, so it cannot overflow or throw. 4294967295 is accepted and
    // 4294967296 is refused.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(text) > 0xFFFFFFFFull)
        return Refuse(ERROR_HTTP_INVALID_QUERY_REQUEST);
    value = static_cast<DWORD>(std::stoull(text));
    if (index)
        *index = probe;
    return TRUE;
}

BOOL CHttpFile::QueryInfo(DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index) const
{
    if (!length || (!buffer && *length > 0))
        return Refuse(ERROR_INVALID_PARAMETER);
    std::string custom;
    // For a custom query the buffer carries the header's name in and the value out. The name is
    // copied first, and strnlen keeps the read within the stated length.
    if ((level & HTTP_QUERY_HEADER_MASK) == HTTP_QUERY_CUSTOM) {
        if (!buffer)
            return Refuse(ERROR_INVALID_PARAMETER);
        custom.assign(static_cast<const char*>(buffer), strnlen(static_cast<const char*>(buffer), *length));
    }
    std::string text;
    DWORD probe = index ? *index : 0;
    if (!Lookup(level, custom, text, &probe))
        return FALSE;
    // The size asked for includes the terminator, but the length given back on success does not:
    // text/html needs 10 bytes and reports 9. The caller's index is not moved on this failure, so
    // the same call can be repeated with a larger buffer.
    if (text.size() + 1 > *length) {
        *length = static_cast<DWORD>(text.size() + 1);
        return Refuse(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<DWORD>(text.size());
    if (index)
        *index = probe;
    return TRUE;
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& status) const
{
    if (!m_transfer)
        return Refuse(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    status = static_cast<DWORD>(m_transfer->Status());
    return TRUE;
}
