// CHttpConnection.h: a server (host and port) of a session, on which requests are opened and
// then sent by the caller (CHttpFile::SendRequest). Made by CInternetSession::GetHttpConnection;
// the caller deletes it. Requests may outlive it, not the session they belong to.
#pragma once

#include "platform/inet/CInternetException.h"
#include "platform/inet/wininet.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

class CHttpFile;
class CInternetSession;

class CHttpConnection : public CObject {
    DECLARE_DYNAMIC(CHttpConnection)
public:
    enum {
        HTTP_VERB_MIN = 0,
        HTTP_VERB_POST = 0,
        HTTP_VERB_GET = 1,
        HTTP_VERB_HEAD = 2,
        HTTP_VERB_PUT = 3,
        HTTP_VERB_LINK = 4,
        HTTP_VERB_DELETE = 5,
        HTTP_VERB_UNLINK = 6,
        HTTP_VERB_MAX = 6,
    };

    CHttpConnection(CInternetSession* session, LPCTSTR server, INTERNET_PORT port);
    ~CHttpConnection() override = default;

    // A request for the object (a path, "/" added in front when missing; blanks and other
    // bytes a URL cannot carry are escaped) that SendRequest then sends. The referrer and the
    // accept types (a null-terminated list) become request headers; the HTTP version is
    // chosen by the stand-in. INTERNET_FLAG_SECURE sends it over https; the other flags change
    // nothing. Null on failure (wininet.h codes; ERROR_INVALID_PARAMETER for a verb that is not
    // a plain upper-case word).
    CHttpFile* OpenRequest(LPCTSTR verb, LPCTSTR objectName, LPCTSTR referer = nullptr, DWORD_PTR context = 1,
                           LPCTSTR* acceptTypes = nullptr, LPCTSTR version = nullptr,
                           DWORD flags = INTERNET_FLAG_EXISTING_CONNECT, CInternetException* error = nullptr);
    CHttpFile* OpenRequest(int verb, LPCTSTR objectName, LPCTSTR referer = nullptr, DWORD_PTR context = 1,
                           LPCTSTR* acceptTypes = nullptr, LPCTSTR version = nullptr,
                           DWORD flags = INTERNET_FLAG_EXISTING_CONNECT, CInternetException* error = nullptr);

    virtual void Close() {}
    CString GetServerName() const { return m_server; }
    INTERNET_PORT GetPort() const { return m_port; }
    CInternetSession* GetSession() const { return m_session; }

private:
    CInternetSession* m_session;
    CString m_server;
    INTERNET_PORT m_port;
};
