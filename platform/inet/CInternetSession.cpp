// CInternetSession.cpp: sessions: settings and cookies kept in a shared core, URLs opened as
// replies, connections made, status notices passed on.
#include "platform/inet/CInternetSession.h"

#include <algorithm>

#include "platform/inet/CHttpConnection.h"
#include "platform/inet/CHttpFile.h"
#include "platform/inet/HttpTransfer.h"
#include "platform/inet/SessionCore.h"
#include "platform/win32/error.h"
#include "platform/win32/path_map.h"

#include <unistd.h>

// Turns URLs and server names into reply and connection objects on top of one shared SessionCore.
// The setters change the core's settings, which a transfer copies when it is built, and Cancel and
// Close act on the core too. OpenURL checks, normalises and sends before it hands out a file; its
// refusals go through Fail, which reports the code and gives null. A file handed out keeps a raw
// pointer to the session and belongs to the caller.
IMPLEMENT_DYNAMIC(CInternetSession, CObject)

namespace {

// A bypass list as libcurl reads it: names separated by commas.
std::string BypassList(LPCTSTR text)
{
    std::string list = text ? text : "";
    // Replaced character for character, so "a; b" becomes "a,,b" with an empty entry between.
    std::replace_if(list.begin(), list.end(), [](char c) { return c == ';' || c == ' ' || c == '\t'; }, ',');
    return list;
}

} // namespace

CInternetSession::CInternetSession(LPCTSTR agent, DWORD_PTR context, DWORD accessType, LPCTSTR proxyName,
                                   LPCTSTR proxyBypass, DWORD /*flags*/)
    : m_context(context)
{
    vt::inet::SessionSettings settings;
    settings.agent = agent && *agent ? agent : "Vellumtide";
    settings.accessType = accessType;
    // With other access types the proxy arguments are dropped here, not stored.
    if (accessType == INTERNET_OPEN_TYPE_PROXY) {
        settings.proxy = proxyName ? proxyName : "";
        settings.bypass = BypassList(proxyBypass);
    }
    m_core = std::make_shared<vt::inet::SessionCore>(std::move(settings));
}

CInternetSession::~CInternetSession()
{
    m_core->Close();
}

std::nullptr_t CInternetSession::Fail(DWORD code, DWORD_PTR context, CInternetException* error)
{
    if (error)
        *error = CInternetException(code, context);
    SetLastError(code);
    return nullptr;
}

CStdioFile* CInternetSession::OpenURL(LPCTSTR url, DWORD_PTR context, DWORD /*flags*/, LPCTSTR headers,
                                      DWORD headersLength, CInternetException* error)
{
    if (m_core->IsClosed())
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE, context, error);
    vt::inet::HttpTransfer::Request request;
    // A null URL is passed as an empty text, which has no "://" and fails as invalid; past this
    // check url is not null.
    DWORD rc = vt::inet::HttpTransfer::NormaliseUrl(url ? url : "", request.url);
    if (rc != ERROR_SUCCESS)
        return Fail(rc, context, error);
    // SplitHeaders takes 0 literally and would give no lines, so 0 is turned into -1, meaning up
    // to the terminator.
    request.headers = vt::inet::HttpTransfer::SplitHeaders(headers, headersLength == 0 ? static_cast<DWORD>(-1) : headersLength);
    request.failOnHttpError = true;
    // The file remembers the URL as the caller wrote it, while the request carries the escaped
    // form. The unique_ptr frees the file if Send fails.
    std::unique_ptr<CHttpFile> file(new CHttpFile(this, context, url, std::move(request)));
    rc = file->Send();
    if (rc != ERROR_SUCCESS)
        return Fail(rc, context, error);
    return file.release();
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCTSTR server, INTERNET_PORT port, LPCTSTR userName,
                                                     LPCTSTR password, CInternetException* error)
{
    if (m_core->IsClosed())
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE, m_context, error);
    if (!server || !*server)
        return Fail(ERROR_INVALID_PARAMETER, m_context, error);
    // Empty strings count as not given.
    if ((userName && *userName) || (password && *password))
        return Fail(ERROR_NOT_SUPPORTED, m_context, error);
    return new CHttpConnection(this, server, port);
}

BOOL CInternetSession::SetOption(DWORD option, DWORD value)
{
    // A receive limit of 0 would time out at once in HttpTransfer, where an idle time of 0 already
    // reaches it. The value is tested before the option, so an unknown option with 0 answers
    // ERROR_INVALID_PARAMETER.
    if (value == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        m_core->UpdateSettings([value](vt::inet::SessionSettings& s) { s.connectTimeoutMs = value; });
        return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT:
        m_core->UpdateSettings([value](vt::inet::SessionSettings& s) { s.receiveTimeoutMs = value; });
        return TRUE;
    default:
        SetLastError(ERROR_INTERNET_INVALID_OPTION);
        return FALSE;
    }
}

BOOL CInternetSession::SetTrustedCertificates(LPCTSTR pemFile)
{
    std::string path;
    if (pemFile && *pemFile) {
        // A path starting with "/" is used as it stands; another form is mapped first, and kept
        // unchanged if the mapping answers false.
        if (pemFile[0] == '/' || !vt::win32::MapWindowsPath(pemFile, path))
            path = pemFile;
        // Tested before the settings change, so an unreadable file leaves the earlier choice in
        // force.
        if (::access(path.c_str(), R_OK) != 0) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
    }
    m_core->UpdateSettings([&path](vt::inet::SessionSettings& s) { s.extraCaFile = path; });
    return TRUE;
}

BOOL CInternetSession::QueryOption(DWORD option, DWORD& value) const
{
    // Works on a copy of the settings; value stays untouched for an unknown option.
    vt::inet::SessionSettings s = m_core->Settings();
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: value = s.connectTimeoutMs; return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT: value = s.receiveTimeoutMs; return TRUE;
    default: SetLastError(ERROR_INTERNET_INVALID_OPTION); return FALSE;
    }
}

void CInternetSession::SetMaxReplySize(ULONGLONG bytes)
{
    m_core->UpdateSettings([bytes](vt::inet::SessionSettings& s) { s.maxReplySize = bytes; });
}

ULONGLONG CInternetSession::GetMaxReplySize() const
{
    return m_core->Settings().maxReplySize;
}

void CInternetSession::Cancel()
{
    m_core->Cancel();
}

void CInternetSession::Close()
{
    m_core->Close();
}

BOOL CInternetSession::EnableStatusCallback(BOOL enable)
{
    m_statusCallback = enable != FALSE;
    return TRUE;
}

void CInternetSession::OnStatusCallback(DWORD_PTR, DWORD, LPVOID, DWORD)
{
}

void CInternetSession::NotifyStatus(DWORD_PTR context, DWORD status)
{
    if (m_statusCallback)
        OnStatusCallback(context, status, nullptr, 0);
}
