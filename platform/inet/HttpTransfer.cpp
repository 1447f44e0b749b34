// HttpTransfer.cpp: one request on libcurl's multi interface, driven by the reading thread:
// every wait is a poll that Cancel can wake, bounded by the session's receive time-out, and
// the body is held in a buffer of at most kMaxBuffered bytes (libcurl is paused beyond it).
#include "platform/inet/HttpTransfer.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/inet/SessionCore.h"
#include "platform/inet/wininet.h"

namespace vt::inet {

namespace {

using Clock = std::chrono::steady_clock;

// Carries one HTTP exchange from the request to the last body byte, driven by the calls of Start
// and Read. Start builds the libcurl handle in Setup and runs Pump until the final reply's headers
// are in; Read runs Pump again when the buffer is empty. Inside Pump libcurl calls OnHeader and
// OnBody, which fill the reply fields and the buffer in Impl, and the first failure recorded
// decides what later calls answer. Start must come before Read; Cancel may come from another
// thread.
constexpr size_t kMaxBuffered = 64 * 1024;     // body bytes held ahead of the reader
constexpr size_t kMaxHeaderBytes = 256 * 1024; // all header lines of one request together
constexpr long kMaxRedirects = 10;
constexpr long kMaxPollMs = 1000;

// A process started with VT_LOOPBACK_ONLY set (the tests and every program they start) may
// reach only this machine: a request to any other address ends it at once, loudly, before a
// byte is sent, so that a test that would reach another machine fails instead of passing on
// whatever that machine answered.
bool LoopbackOnly()
{
    // Read once, on the first call, so setting the variable later changes nothing. Unset, empty
    // and "0" mean no restriction.
    static const bool only = [] {
        const char* v = std::getenv("VT_LOOPBACK_ONLY");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return only;
}

[[noreturn]] void RefuseOffMachine(const std::string& what)
{
    std::fprintf(stderr, "\nA request to %s, which is not this machine, in a process that may reach only this machine "
                         "(VT_LOOPBACK_ONLY): ended.\n", what.c_str());
    // abort need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

bool IsLoopbackHost(std::string host)
{
    // A URL writes an IPv6 host in brackets, which inet_pton does not take.
    if (host.size() > 1 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    std::string lower;
    for (char c : host) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "localhost" || lower == "localhost.") return true;
    in_addr v4{};
    // The first byte alone decides: 0x7F000001 in host order, shifted right by 24, leaves 0x7F,
    // which is 127.
    if (inet_pton(AF_INET, lower.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    // An IPv4 address mapped into IPv6 has its four bytes at 12 to 15, so byte 12 is its first.
    if (inet_pton(AF_INET6, lower.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

// Every connection libcurl opens (to the server, a proxy, a redirect's target) passes here.
curl_socket_t OpenLoopbackSocket(void*, curlsocktype, struct curl_sockaddr* address)
{
    // libcurl hands over the address after the look-up and expects a socket back, so a refusal
    // here comes before any connect. A family other than the three tested leaves loopback false
    // and ends the process too.
    char text[INET6_ADDRSTRLEN] = "?";
    bool loopback = false;
    if (address->family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address->addr);
        loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (address->family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&address->addr);
        loopback = IN6_IS_ADDR_LOOPBACK(&in->sin6_addr) ||
                   (IN6_IS_ADDR_V4MAPPED(&in->sin6_addr) && in->sin6_addr.s6_addr[12] == 127);
        inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
    } else if (address->family == AF_UNIX) {
        loopback = true;
    }
    if (!loopback) RefuseOffMachine(text);
    return ::socket(address->family, address->socktype, address->protocol);
}

// Whether a request of these settings goes to its server directly (no proxy of the settings
// or the environment between), so that its host name is the one looked up.
bool GoesDirect(DWORD accessType)
{
    // The first two types settle the answer alone; otherwise one non-empty variable is enough for
    // false, whatever the URL's scheme. HTTP_PROXY in capitals is left out because libcurl does
    // not read it.
    if (accessType == INTERNET_OPEN_TYPE_DIRECT) return true;
    if (accessType == INTERNET_OPEN_TYPE_PROXY) return false;
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        if (const char* v = std::getenv(name); v && *v) return false;
    return true;
}

bool IsRedirect(int status)
{
    // Other 3xx codes, such as 304, count as final replies in OnHeader.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    // e is the index of the last kept character, hence the + 1: with two leading blanks before "a
    // b", b is 2 and e is 4, giving 3 characters.
    return s.substr(b, e - b + 1);
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    // tolower is undefined for negative values other than EOF, hence the casts to unsigned char.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

DWORD FromCurl(CURLcode rc)
{
    // A callback that refuses data makes libcurl report a write error, which has no case here:
    // Pump answers the failure or cancellation behind it before it looks at the result. A body
    // shorter than announced (CURLE_PARTIAL_FILE) counts as a reset connection, so a cut reply
    // does not end like a whole one.
    switch (rc) {
    case CURLE_OK: return ERROR_SUCCESS;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return ERROR_INTERNET_SEC_CERT_ERRORS;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_FILESIZE_EXCEEDED: return ERROR_FILE_TOO_LARGE;
    case CURLE_SEND_ERROR: return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_ABORTED_BY_CALLBACK: return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_OUT_OF_MEMORY: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// The failure an HTTP status stands for when the caller asked for one (wininet.h).
DWORD FromStatus(int status)
{
    if (status == 401 || status == 403)
        return INET_E_SECURITY_PROBLEM;
    if (status == 404 || status == 410)
        return INET_E_OBJECT_NOT_FOUND;
    return INET_E_DOWNLOAD_FAILURE;
}

} // namespace

// State of one transfer. libcurl keeps raw pointers into it (this, errorText, the body, the header
// list), so it must not move or die before the easy handle is cleaned up. The callbacks run on the
// thread inside Start or Read; cancelled is atomic because Cancel writes it from other threads.
struct HttpTransfer::Impl {
    std::shared_ptr<SessionCore> core;
    Request req;
    SessionSettings settings;

    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headerList = nullptr;
    // True once easy is attached to multi; the destructor detaches it only then.
    bool added = false;
    bool started = false;
    std::atomic<bool> cancelled{false};
    char errorText[CURL_ERROR_SIZE] = {};

    // The reply whose headers are being read; after Start, the final one.
    int status = 0;
    std::string version, statusText;
    std::vector<Header> headers;
    // A redirect status without a Location header cannot be followed and is taken as the final
    // reply.
    bool hasLocation = false;
    // Adds up over interim replies and redirects and is not reset, so a whole chain shares one
    // limit.
    size_t headerBytes = 0;
    bool headersDone = false;

    // Progress and the end.
    bool connected = false;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastSent = 0;
    bool finished = false;
    CURLcode result = CURLE_OK;
    DWORD failure = ERROR_SUCCESS;

    // Body bytes not yet read: buf[pos..].
    std::string buf;
    size_t pos = 0;
    bool paused = false;
    // Body bytes accepted so far, read or not; OnBody holds it against the reply cap.
    ULONGLONG received = 0;

    size_t Unread() const { return buf.size() - pos; }
    DWORD Fail(DWORD code)
    {
        // The first cause stays: after a time-out, a later cancellation still answers
        // ERROR_INTERNET_TIMEOUT.
        if (failure == ERROR_SUCCESS)
            failure = code;
        return failure;
    }

    size_t OnHeader(const char* data, size_t len);
    size_t OnBody(const char* data, size_t len);
    bool Setup();
    template <class Done>
    DWORD Pump(Done done);

    static size_t HeaderThunk(char* data, size_t size, size_t n, void* self)
    {
        return static_cast<Impl*>(self)->OnHeader(data, size * n);
    }
    static size_t BodyThunk(char* data, size_t size, size_t n, void* self)
    {
        return static_cast<Impl*>(self)->OnBody(data, size * n);
    }
    static int ProgressThunk(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
    {
        Impl* t = static_cast<Impl*>(self);
        // A non-zero answer makes libcurl abort. Sent bytes restart the receive clock, so a long
        // upload, with no reply byte arriving, does not run into the time-out.
        if (t->cancelled)
            return 1;
        if (sent != t->lastSent) {
            t->lastSent = sent;
            t->lastActivity = Clock::now();
        }
        return 0;
    }
    // Called once a connection stands and the request is about to go out.
    static int ConnectedThunk(void* self, char*, char*, int, int)
    {
        Impl* t = static_cast<Impl*>(self);
        t->connected = true;
        t->lastActivity = Clock::now();
        return CURL_PREREQFUNC_OK;
    }
};

// Answering anything but len makes libcurl abort the transfer, so lines that are skipped still
// answer len.
size_t HttpTransfer::Impl::OnHeader(const char* data, size_t len)
{
    if (cancelled)
        return 0;
    headerBytes += len;
    if (headerBytes > kMaxHeaderBytes) {
        Fail(ERROR_HTTP_INVALID_SERVER_RESPONSE);
        return 0;
    }
    lastActivity = Clock::now();
    std::string line(data, len);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();

    if (line.compare(0, 5, "HTTP/") == 0) { // a new reply begins (interim, redirect or final)
        headers.clear();
        hasLocation = false;
        // "HTTP/1.1 404 Not Found" gives version "HTTP/1.1", status 404 (built as 4, 40, 404) and
        // text "Not Found"; "HTTP/2 200" leaves the text empty. Without a blank the whole line is
        // the version and status stays 0.
        size_t sp = line.find(' ');
        version = line.substr(0, sp);
        status = 0;
        statusText.clear();
        if (sp != std::string::npos) {
            size_t i = sp + 1;
            while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
                status = status * 10 + (line[i++] - '0');
            statusText = Trim(line.substr(i));
        }
        return len;
    }
    if (line.empty()) { // the end of one reply's header block
        // An interim reply such as 100 is not the answer; the next status line clears its headers.
        if (status >= 100 && status < 200)
            return len;
        // libcurl follows this reply itself, so Start must go on waiting. With connected cleared,
        // the receive clock rests until ConnectedThunk runs for the next leg.
        if (IsRedirect(status) && hasLocation) {
            connected = false; // the next leg may connect elsewhere
            return len;
        }
        headersDone = true;
        return len;
    }
    // Tested before the colon search, since the continued text may hold a colon of its own.
    if ((line[0] == ' ' || line[0] == '\t') && !headers.empty()) { // a folded line
        headers.back().second.append(" ").append(Trim(line));
        return len;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos)
        return len;
    headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    if (EqualsNoCase(headers.back().first, "Location"))
        hasLocation = true;
    return len;
}

size_t HttpTransfer::Impl::OnBody(const char* data, size_t len)
{
    if (cancelled)
        return 0;
    // Body bytes show that the final headers are over: libcurl does not pass on the body of a
    // redirect it follows.
    headersDone = true;
    // Tests what is already held, not len, so a piece arriving with 65535 bytes unread is still
    // taken whole.
    if (Unread() >= kMaxBuffered) {
        paused = true;
        return CURL_WRITEFUNC_PAUSE; // libcurl keeps this piece and hands it again later
    }
    // Compared with what is left of the cap, so no sum can overflow: with a cap of 100 and 90
    // received, 10 more bytes pass and 11 fail. The min keeps the subtraction from wrapping.
    if (len > settings.maxReplySize - std::min<ULONGLONG>(received, settings.maxReplySize)) {
        Fail(ERROR_FILE_TOO_LARGE);
        return 0;
    }
    received += len;
    // A fully read buffer is restarted; a partly read one is moved down only once 64 KiB of read
    // bytes have gathered, so the move is not paid for with each piece.
    if (pos == buf.size()) {
        buf.clear();
        pos = 0;
    } else if (pos >= kMaxBuffered) {
        buf.erase(0, pos);
        pos = 0;
    }
    buf.append(data, len);
    lastActivity = Clock::now();
    return len;
}

// The system's certificate folder (hashed names), searched beside an extra CA file.
constexpr const char* kSystemCertFolder = "/etc/ssl/certs";

bool HttpTransfer::Impl::Setup()
{
    easy = curl_easy_init();
    if (!easy || !multi)
        return false;
    // The value goes through libcurl's variadic call with its own type, and each option expects a
    // long, a pointer or a curl_off_t; hence the 1L literals and the casts.
    auto set = [this](CURLoption opt, auto value) { return curl_easy_setopt(easy, opt, value) == CURLE_OK; };
    // ProgressThunk is called only with NOPROGRESS at 0. SUPPRESS_CONNECT_HEADERS keeps a proxy's
    // CONNECT reply away from OnHeader, which would take its empty line for the end of the final
    // headers.
    bool ok = set(CURLOPT_URL, req.url.c_str()) && set(CURLOPT_NOSIGNAL, 1L) &&
              set(CURLOPT_PROTOCOLS_STR, "http,https") && set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https") &&
              set(CURLOPT_FOLLOWLOCATION, 1L) && set(CURLOPT_MAXREDIRS, kMaxRedirects) &&
              set(CURLOPT_SSL_VERIFYPEER, 1L) && set(CURLOPT_SSL_VERIFYHOST, 2L) &&
              set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs)) &&
              set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) && set(CURLOPT_ERRORBUFFER, errorText) &&
              set(CURLOPT_HEADERFUNCTION, &Impl::HeaderThunk) && set(CURLOPT_HEADERDATA, this) &&
              set(CURLOPT_WRITEFUNCTION, &Impl::BodyThunk) && set(CURLOPT_WRITEDATA, this) &&
              set(CURLOPT_XFERINFOFUNCTION, &Impl::ProgressThunk) && set(CURLOPT_XFERINFODATA, this) &&
              set(CURLOPT_NOPROGRESS, 0L) && set(CURLOPT_PREREQFUNCTION, &Impl::ConnectedThunk) &&
              set(CURLOPT_PREREQDATA, this);
    if (LoopbackOnly()) {
        // A name that is not this machine's is not even looked up (the look-up would leave it).
        if (GoesDirect(settings.accessType)) {
            std::string host;
            if (CURLU* u = curl_url()) {
                char* part = nullptr;
                if (curl_url_set(u, CURLUPART_URL, req.url.c_str(), 0) == CURLUE_OK &&
                    curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK && part)
                    host = part;
                curl_free(part);
                curl_url_cleanup(u);
            }
            if (!host.empty() && !IsLoopbackHost(host)) RefuseOffMachine(host); // no host: nothing is looked up
        }
        // The addresses a name resolves to and the targets of redirects are known only when
        // libcurl connects, so they are tested there.
        ok = ok && set(CURLOPT_OPENSOCKETFUNCTION, &OpenLoopbackSocket);
    }
    if (!settings.agent.empty())
        ok = ok && set(CURLOPT_USERAGENT, settings.agent.c_str());
    // Extra authorities are added to the system's: the file as the CA bundle and the system's
    // hashed certificate folder beside it. Verification itself stays on.
    if (!settings.extraCaFile.empty())
        ok = ok && set(CURLOPT_CAINFO, settings.extraCaFile.c_str()) && set(CURLOPT_CAPATH, kSystemCertFolder);
    // A request without useCookies stays off the core's store and takes no part in what other
    // requests share through it.
    if (req.useCookies)
        ok = ok && set(CURLOPT_COOKIEFILE, "") && set(CURLOPT_SHARE, static_cast<CURLSH*>(core->SharedStore()));
    // Pre-configured access leaves libcurl to take the proxy from the environment.
    if (settings.accessType == INTERNET_OPEN_TYPE_DIRECT)
        ok = ok && set(CURLOPT_PROXY, "");
    else if (settings.accessType == INTERNET_OPEN_TYPE_PROXY)
        ok = ok && set(CURLOPT_PROXY, settings.proxy.c_str()) && set(CURLOPT_NOPROXY, settings.bypass.c_str());

    // Start has let through capital letters only, so exact comparison is enough. A body given with
    // GET or HEAD is not sent.
    if (req.verb == "GET")
        ok = ok && set(CURLOPT_HTTPGET, 1L);
    else if (req.verb == "HEAD")
        ok = ok && set(CURLOPT_NOBODY, 1L);
    else {
        // Replaces just the word on the request line: PUT with a body goes out in the form of a
        // POST, DELETE without one in the form of a GET.
        if (req.verb != "POST")
            ok = ok && set(CURLOPT_CUSTOMREQUEST, req.verb.c_str());
        // libcurl keeps the pointer without copying, so req.body must stay unchanged while the
        // handle lives. The explicit size lets the body hold zero bytes.
        if (req.verb == "POST" || !req.body.empty())
            ok = ok && set(CURLOPT_POSTFIELDS, req.body.data()) &&
                 set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
    }

    // No "Expect: 100-continue" round trip before a large body.
    for (const std::string& h : req.headers)
        if (curl_slist* l = curl_slist_append(headerList, h.c_str()))
            headerList = l;
    // A name with nothing after its colon tells libcurl to leave out its own header of that name.
    if (curl_slist* l = curl_slist_append(headerList, "Expect:"))
        headerList = l;
    ok = ok && set(CURLOPT_HTTPHEADER, headerList);
    if (!ok)
        return false;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return false;
    added = true;
    return true;
}

// Drives libcurl until done() holds, the transfer ends or something fails. ERROR_SUCCESS can also
// mean a clean end before done() held, so callers check their own state afterwards. done() is
// asked before finished: bytes that came just ahead of a broken connection are still read, and the
// error follows with the next call.
template <class Done>
DWORD HttpTransfer::Impl::Pump(Done done)
{
    for (;;) {
        if (cancelled)
            return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
        if (failure != ERROR_SUCCESS)
            return failure;
        if (done())
            return ERROR_SUCCESS;
        if (finished)
            return result == CURLE_OK ? ERROR_SUCCESS : Fail(FromCurl(result));

        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return Fail(ERROR_INTERNET_INTERNAL_ERROR);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE) {
                finished = true;
                result = msg->data.result;
            }
        }
        // Goes back to the checks above without polling, since a poll could sleep although the
        // awaited data is already here.
        if (cancelled || failure != ERROR_SUCCESS || finished || done())
            continue;

        // The receive clock runs only while a connection stands; connecting has its own
        // time-out inside libcurl.
        Clock::time_point now = Clock::now();
        // Keeps the idle time at 0 while connecting, so a slow connect does not use up the receive
        // limit.
        if (!connected)
            lastActivity = now;
        auto limit = std::chrono::milliseconds(settings.receiveTimeoutMs);
        auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastActivity);
        if (idle >= limit)
            return Fail(ERROR_INTERNET_TIMEOUT);
        // With a limit of 30000 ms and 29600 ms idle the wait is 400 ms; with 5000 ms left it is
        // cut to 1000. Socket activity or Cancel ends the poll earlier.
        long wait = std::clamp<long>(static_cast<long>((limit - idle).count()), 1, kMaxPollMs);
        if (curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr) != CURLM_OK)
            return Fail(ERROR_INTERNET_INTERNAL_ERROR);
    }
}

HttpTransfer::HttpTransfer(std::shared_ptr<SessionCore> core, Request request) : p(std::make_unique<Impl>())
{
    p->core = std::move(core);
    p->req = std::move(request);
    p->settings = p->core->Settings();
    p->multi = curl_multi_init();
    // Done last: from here on a Cancel can arrive from another thread, and it reads p->multi.
    p->core->Register(this);
}

HttpTransfer::~HttpTransfer()
{
    // First leave the registry, so that Cancel never wakes a multi handle being destroyed.
    p->core->Unregister(this);
    // The easy handle leaves the multi handle before either is destroyed, and the header list is
    // freed after the easy handle that points to it.
    if (p->added)
        curl_multi_remove_handle(p->multi, p->easy);
    if (p->easy)
        curl_easy_cleanup(p->easy);
    if (p->multi)
        curl_multi_cleanup(p->multi);
    if (p->headerList)
        curl_slist_free_all(p->headerList);
}

DWORD HttpTransfer::Start()
{
    // A second call sends nothing and repeats the recorded failure, or ERROR_SUCCESS if there is
    // none.
    if (p->started)
        return p->failure;
    p->started = true;
    if (!IsVerb(p->req.verb))
        return p->Fail(ERROR_INVALID_PARAMETER);
    if (!p->Setup())
        return p->Fail(ERROR_INTERNET_INTERNAL_ERROR);
    p->lastActivity = Clock::now();
    DWORD rc = p->Pump([this] { return p->headersDone; });
    if (rc != ERROR_SUCCESS)
        return rc;
    // Pump also succeeds when the transfer ended cleanly before the flag was set; Read needs it to
    // go ahead.
    p->headersDone = true;
    long long length = ContentLength();
    // A HEAD reply announces a body that will not follow, so it is exempt. This test precedes the
    // status: a 404 announcing more than the cap answers ERROR_FILE_TOO_LARGE.
    if (p->req.verb != "HEAD" && length > 0 && static_cast<ULONGLONG>(length) > p->settings.maxReplySize)
        return p->Fail(ERROR_FILE_TOO_LARGE);
    if (p->req.failOnHttpError && p->status >= 400)
        return p->Fail(FromStatus(p->status));
    return ERROR_SUCCESS;
}

// Answers 0 both at the end of the body and on failure; error tells them apart. A recorded failure
// or cancellation is tested ahead of the buffer, so bytes still unread then are no longer handed
// out.
UINT HttpTransfer::Read(void* out, UINT count, DWORD& error)
{
    error = ERROR_SUCCESS;
    if (!p->started || !p->headersDone) {
        error = p->failure != ERROR_SUCCESS ? p->failure : ERROR_INTERNET_INCORRECT_HANDLE_STATE;
        return 0;
    }
    if (p->cancelled) {
        error = p->Fail(ERROR_INTERNET_OPERATION_CANCELLED);
        return 0;
    }
    if (p->failure != ERROR_SUCCESS) {
        error = p->failure;
        return 0;
    }
    if (!out || count == 0)
        return 0;
    if (p->Unread() == 0) {
        if (p->paused) {
            // Cleared before the call, because OnBody may run inside it and pause again.
            p->paused = false;
            curl_easy_pause(p->easy, CURLPAUSE_CONT); // may hand the kept piece over at once
        }
        // Time the caller let pass between two reads must not count as silence of the server.
        p->lastActivity = Clock::now(); // the receive clock of this read starts now
        DWORD rc = p->Pump([this] { return p->Unread() > 0; });
        if (rc != ERROR_SUCCESS) {
            error = rc;
            return 0;
        }
        // The transfer ended cleanly with nothing left: the end of the body, with error still
        // ERROR_SUCCESS.
        if (p->Unread() == 0)
            return 0;
    }
    // A read may be short: with 100 bytes held and a count of 4096 it answers 100 without waiting
    // for more.
    size_t n = std::min<size_t>(count, p->Unread());
    std::memcpy(out, p->buf.data() + p->pos, n);
    p->pos += n;
    return static_cast<UINT>(n);
}

void HttpTransfer::Cancel()
{
    // Set before the wake-up, so the woken loop finds it.
    p->cancelled = true;
    if (p->multi)
        curl_multi_wakeup(p->multi);
}

bool HttpTransfer::HeadersIn() const
{
    return p->headersDone;
}

int HttpTransfer::Status() const
{
    return p->status;
}

const std::string& HttpTransfer::StatusText() const
{
    return p->statusText;
}

const std::string& HttpTransfer::Version() const
{
    return p->version;
}

const std::vector<HttpTransfer::Header>& HttpTransfer::Headers() const
{
    return p->headers;
}

long long HttpTransfer::ContentLength() const
{
    long long value = -1;
    for (const Header& h : p->headers) {
        if (!EqualsNoCase(h.first, "Content-Length"))
            continue;
        const std::string& v = h.second;
        // Eighteen digits stay below the largest long long (about 9.2e18), so stoll cannot
        // overflow. A malformed value answers -1, as if none was announced; of several valid ones
        // the last counts.
        if (v.empty() || v.size() > 18 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return -1;
        value = std::stoll(v);
    }
    return value;
}

bool HttpTransfer::IsVerb(const std::string& verb)
{
    // Letters only, so a method can never carry a second request line.
    return !verb.empty() && std::all_of(verb.begin(), verb.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string HttpTransfer::Url() const
{
    char* url = nullptr;
    // After redirects this is the last URL used. The pointer belongs to the easy handle, and the
    // return copies the text.
    if (p->easy && curl_easy_getinfo(p->easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
        return url;
    return p->req.url;
}

DWORD HttpTransfer::NormaliseUrl(const std::string& in, std::string& out)
{
    size_t sep = in.find("://");
    if (sep == std::string::npos || sep == 0)
        return ERROR_INTERNET_INVALID_URL;
    std::string scheme = in.substr(0, sep);
    if (!EqualsNoCase(scheme, "http") && !EqualsNoCase(scheme, "https"))
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    static const char kHex[] = "0123456789ABCDEF";
    // Cleared before in is read, so in and out must not be the same string.
    out.clear();
    for (unsigned char c : in) {
        // A blank (0x20) becomes "%20" and "|" (0x7C) "%7C"; bytes of 0x7F and above are escaped
        // one by one. "%" is kept, so escapes already present are not doubled.
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return ERROR_SUCCESS;
}

std::vector<std::string> HttpTransfer::SplitHeaders(const char* text, DWORD length)
{
    std::vector<std::string> lines;
    if (!text)
        return lines;
    // text must be zero-terminated even when a length is given; the length can only shorten it.
    size_t n = std::strlen(text);
    if (length != static_cast<DWORD>(-1) && length < n)
        n = length;
    std::string line;
    // Runs one step past the last character so that a final line without a line feed is stored
    // too: "A: 1", CR LF, "B: 2" gives two lines.
    for (size_t i = 0; i <= n; ++i) {
        if (i == n || text[i] == '\n') {
            if (!Trim(line).empty())
                lines.push_back(Trim(line));
            line.clear();
        } else if (text[i] != '\r') {
            line += text[i];
        }
    }
    return lines;
}

} // namespace vt::inet
