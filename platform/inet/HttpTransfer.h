// HttpTransfer.h: one HTTP request and its reply, streamed: Start sends the request and
// returns once the headers of the final reply are in (redirects followed); Read then hands out
// the body as it arrives, holding at most a small buffer of it. Internal to the internet
// stand-in; the library behind it stays in the .cpp.
//
// Error contract: Start and Read answer a code of wininet.h (ERROR_SUCCESS when all is well);
// the first failure sticks, so later calls repeat it. Cancel may be called from any thread
// and ends a Start or Read that is waiting, with ERROR_INTERNET_OPERATION_CANCELLED; every
// other call belongs to the thread that reads.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/types.h"

namespace vt::inet {

class SessionCore;

class HttpTransfer {
public:
    struct Request {
        std::string url;                  // http:// or https://
        std::string verb = "GET";
        std::vector<std::string> headers; // "Name: value" lines
        std::string body;                 // sent with POST and PUT
        bool failOnHttpError = false;     // a status of 400 or more fails Start (wininet.h)
        bool useCookies = true;
    };
    using Header = std::pair<std::string, std::string>;

    HttpTransfer(std::shared_ptr<SessionCore> core, Request request);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    DWORD Start();
    // Up to count bytes of the body; 0 at its end. error := ERROR_SUCCESS at a clean end,
    // otherwise why the reply stopped short.
    UINT Read(void* buf, UINT count, DWORD& error);
    void Cancel();

    // Whether the final reply's headers arrived (also when Start then refused the reply).
    bool HeadersIn() const;
    // The final reply, once Start succeeded.
    int Status() const;
    const std::string& StatusText() const;
    const std::string& Version() const;      // "HTTP/1.1"
    const std::vector<Header>& Headers() const;
    long long ContentLength() const;         // -1 when the reply announced none
    std::string Url() const;                 // after redirects

    // A method name as a request may carry it: one upper-case word.
    static bool IsVerb(const std::string& verb);
    // Checks the scheme (http or https only) and escapes the bytes a URL cannot carry as they
    // are (blanks, controls, bytes of 0x80 and more ...). ERROR_SUCCESS or the failure code.
    static DWORD NormaliseUrl(const std::string& in, std::string& out);
    // Splits CR LF (or LF) separated header text into lines, empty ones dropped; length -1
    // (or beyond the text) reads up to the terminating zero.
    static std::vector<std::string> SplitHeaders(const char* text, DWORD length);

private:
    struct Impl;
    std::unique_ptr<Impl> p;
};

} // namespace vt::inet
