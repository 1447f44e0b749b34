// CHttpConnection.cpp: requests opened on a server: the URL built from the server, port and
// object, the referrer and accept types turned into headers.
#include "platform/inet/CHttpConnection.h"

#include "platform/inet/CHttpFile.h"
#include "platform/inet/CInternetSession.h"
#include "platform/inet/HttpTransfer.h"

// Turns a server, a port and an object name into a request that is ready to send. The overload
// taking a verb number maps it to a word and calls the other one, which builds the URL, has
// HttpTransfer normalise it, checks the verb and gathers the headers. Failures go through
// CInternetSession::Fail, and success hands the request to a new CHttpFile. Nothing is sent here.
IMPLEMENT_DYNAMIC(CHttpConnection, CObject)

namespace {

// Indexed by the HTTP_VERB_ values, so the order must follow that enum.
const char* const kVerbs[] = {"POST", "GET", "HEAD", "PUT", "LINK", "DELETE", "UNLINK"};

} // namespace

CHttpConnection::CHttpConnection(CInternetSession* session, LPCTSTR server, INTERNET_PORT port)
    : m_session(session), m_server(server), m_port(port)
{
}

CHttpFile* CHttpConnection::OpenRequest(int verb, LPCTSTR objectName, LPCTSTR referer, DWORD_PTR context,
                                        LPCTSTR* acceptTypes, LPCTSTR version, DWORD flags, CInternetException* error)
{
    // The range check must come before the number is used as an index into kVerbs.
    if (verb < HTTP_VERB_MIN || verb > HTTP_VERB_MAX)
        return CInternetSession::Fail(ERROR_INVALID_PARAMETER, context, error);
    return OpenRequest(kVerbs[verb], objectName, referer, context, acceptTypes, version, flags, error);
}

CHttpFile* CHttpConnection::OpenRequest(LPCTSTR verb, LPCTSTR objectName, LPCTSTR referer, DWORD_PTR context,
                                        LPCTSTR* acceptTypes, LPCTSTR /*version*/, DWORD flags,
                                        CInternetException* error)
{
    const bool secure = (flags & INTERNET_FLAG_SECURE) != 0;
    std::string host = m_server.str();
    // Brackets keep the colons of the address apart from the port's: ::1 becomes [::1]. A host
    // already in brackets is left alone.
    if (host.find(':') != std::string::npos && host.front() != '[')
        host = "[" + host + "]"; // an IPv6 address
    // A port given to the connection wins over the scheme's default, even when the secure flag is
    // set.
    unsigned port = m_port != INTERNET_INVALID_PORT_NUMBER ? m_port
                                                           : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
    std::string object = objectName ? objectName : "";
    if (object.empty() || object.front() != '/')
        object.insert(0, "/");
    std::string url = std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port) + object;

    vt::inet::HttpTransfer::Request request;
    DWORD rc = vt::inet::HttpTransfer::NormaliseUrl(url, request.url);
    if (rc != ERROR_SUCCESS)
        return CInternetSession::Fail(rc, context, error);
    request.verb = verb ? verb : "";
    if (!vt::inet::HttpTransfer::IsVerb(request.verb))
        return CInternetSession::Fail(ERROR_INVALID_PARAMETER, context, error);
    if (referer && *referer)
        request.headers.push_back(std::string("Referer: ") + referer);
    if (acceptTypes && *acceptTypes) {
        std::string accept = "Accept: ";
        for (LPCTSTR* t = acceptTypes; *t; ++t)
            accept += (t == acceptTypes ? "" : ", ") + std::string(*t);
        request.headers.push_back(accept);
    }
    // A line break inside the referrer or an accept type would start another header line, so the
    // whole request is refused.
    for (const std::string& h : request.headers)
        if (h.find_first_of("\r\n") != std::string::npos)
            return CInternetSession::Fail(ERROR_INVALID_PARAMETER, context, error);
    return new CHttpFile(m_session, context, CString(url), std::move(request));
}
