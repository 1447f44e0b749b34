// CInternetSession.h: an internet session: opens http and https URLs as readable files, and
// makes HTTP connections whose requests a caller sends itself (a form POST, for example).
//
// Every request of a session uses the session's user agent, proxy (pre-configured access: the
// environment's http_proxy, https_proxy and no_proxy), time-outs (SetOption) and reply cap
// (SetMaxReplySize), and shares its cookies: a cookie one reply sets goes with the session's
// later requests. Server certificates are always verified against the system's authorities.
// Redirects are followed (http and https only, ten at most).
//
// Error contract (codes in wininet.h): nothing is thrown. OpenURL and GetHttpConnection answer
// null, set the thread's last error and fill the optional CInternetException. OpenURL turns
// HTTP replies of 400 and more into failures (401 and 403: INET_E_SECURITY_PROBLEM, the
// log-on-needed code).
//
// Threads: a session may be used by several threads at once. Cancel and Close may be called
// from any thread: they end every request of the session in progress at that moment (a
// blocked OpenURL, SendRequest or Read returns at once with ERROR_INTERNET_OPERATION_CANCELLED).
// After Close the session refuses new requests; replies still open stay readable up to the
// cancellation and must be closed as usual.
#pragma once

#include <memory>

#include "platform/inet/CInternetException.h"
#include "platform/inet/wininet.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CStdioFile.h"
#include "platform/mfc/CString.h"

class CHttpConnection;

namespace vt::inet {
class SessionCore;
}

class CInternetSession : public CObject {
    DECLARE_DYNAMIC(CInternetSession)
public:
    // No agent: "Vellumtide". The proxy names count only with INTERNET_OPEN_TYPE_PROXY (the
    // bypass list separated by ";", "," or blanks). Flags are accepted and unused.
    explicit CInternetSession(LPCTSTR agent = nullptr, DWORD_PTR context = 1,
                              DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG, LPCTSTR proxyName = nullptr,
                              LPCTSTR proxyBypass = nullptr, DWORD flags = 0);
    ~CInternetSession() override;
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    // Sends a GET for the URL (with the extra header lines, CR LF separated; a length of 0 or
    // -1 reads them up to their terminating zero) and answers the reply, a CHttpFile, once its
    // headers are in; the body is read from it as it arrives. Cache and transfer-type flags
    // change nothing.
    CStdioFile* OpenURL(LPCTSTR url, DWORD_PTR context = 1, DWORD flags = INTERNET_FLAG_TRANSFER_ASCII,
                        LPCTSTR headers = nullptr, DWORD headersLength = 0, CInternetException* error = nullptr);

    // A connection object for the server (no network traffic yet). The port
    // INTERNET_INVALID_PORT_NUMBER means 80 (443 for requests with INTERNET_FLAG_SECURE).
    // User names and passwords are not supported (ERROR_NOT_SUPPORTED).
    CHttpConnection* GetHttpConnection(LPCTSTR server, INTERNET_PORT port = INTERNET_INVALID_PORT_NUMBER,
                                       LPCTSTR userName = nullptr, LPCTSTR password = nullptr,
                                       CInternetException* error = nullptr);

    // INTERNET_OPTION_CONNECT_TIMEOUT and INTERNET_OPTION_RECEIVE_TIMEOUT (or _DATA_RECEIVE_),
    // in milliseconds (0 is refused); they apply to requests started afterwards. Other options
    // fail with ERROR_INTERNET_INVALID_OPTION.
    BOOL SetOption(DWORD option, DWORD value);
    BOOL QueryOption(DWORD option, DWORD& value) const;
    // Trusts the certificate authorities of a PEM file besides the system's, for requests
    // started afterwards (null or "" goes back to the system's alone). A POSIX or Windows-form
    // path; FALSE (ERROR_FILE_NOT_FOUND) when the file cannot be read. Verification is never
    // turned off.
    BOOL SetTrustedCertificates(LPCTSTR pemFile);
    // The largest reply body a request accepts (256 MiB unless set): a reply announcing more
    // fails at once, one that sends more fails the read that passes the cap; both with
    // ERROR_FILE_TOO_LARGE.
    void SetMaxReplySize(ULONGLONG bytes);
    ULONGLONG GetMaxReplySize() const;

    void Cancel();
    virtual void Close();

    // Status notices go to OnStatusCallback while enabled: for each request
    // INTERNET_STATUS_SENDING_REQUEST, then INTERNET_STATUS_RESPONSE_RECEIVED when the reply's
    // headers are in, then INTERNET_STATUS_REQUEST_COMPLETE (also after a failure), on the
    // thread that sends.
    BOOL EnableStatusCallback(BOOL enable = TRUE);
    virtual void OnStatusCallback(DWORD_PTR context, DWORD status, LPVOID info, DWORD infoLength);

    DWORD_PTR GetContext() const { return m_context; }

    // For the connection and reply classes.
    const std::shared_ptr<vt::inet::SessionCore>& Core() const { return m_core; }
    void NotifyStatus(DWORD_PTR context, DWORD status);
    // Sets the last error, fills error when given, and answers null.
    static std::nullptr_t Fail(DWORD code, DWORD_PTR context, CInternetException* error);

private:
    std::shared_ptr<vt::inet::SessionCore> m_core;
    DWORD_PTR m_context;
    bool m_statusCallback = false;
};
