// PortalServer.cpp: routes, credentials, sessions, gzip, the request log and the control paths
// of the loopback portal.
#include "PortalServer.h"

#include <httplib.h>
#include <libxml/parser.h>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace portal {

namespace {

// Limits the XML after decompression. kMaxBody limits the request as received, which says little
// about how far its compressed content expands.
constexpr size_t kMaxUploadInflated = 64u << 20;
constexpr size_t kMaxBody = 64u << 20;
const char kSessionCookie[] = "QRVSESSION";

// What the log line of the request in progress on this thread says beside the request.
struct LogNote {
    std::string credentials = "none";
    std::string session = "no";
    bool gzipped = false;
    std::string encoding; // a gzipas rule's Content-Encoding text for this request's reply
};
// Per thread, because requests run in parallel and the handler and Log for one request run on the
// same thread. The handler resets it first, since a thread serves many requests.
thread_local LogNote t_note;

// Undoes form encoding: "value%28password%29" becomes "value(password)" and "a+b" becomes "a b". A
// percent sign without two hex digits after it is kept as it stands.
std::string Decode(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// gzip of data (level 6).
std::string Gzip(const std::string& data)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so the single deflate call with Z_FINISH can take
    // all the input. The string is then cut to the bytes written.
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Inflates gzip data; false when it is corrupt or inflates past cap.
bool Gunzip(const std::string& data, size_t cap, std::string& out)
{
    z_stream z{};
    // Adding 32 makes zlib detect a gzip or a zlib header by itself.
    if (inflateInit2(&z, 15 + 32) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    char buf[65536];
    int rc = Z_OK;
    out.clear();
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
        // The size is tested after each piece of at most 64 KiB, so out exceeds cap by no more
        // than one piece before the loop ends.
        if (out.size() > cap || (rc == Z_BUF_ERROR && z.avail_in == 0))
            break;
    }
    inflateEnd(&z);
    // Input that is cut short never reaches Z_STREAM_END and is refused, even though out already
    // holds part of the data.
    return rc == Z_STREAM_END && out.size() <= cap;
}

bool Base64Decode(const std::string& in, std::string& out)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out.clear();
    unsigned value = 0;
    int bits = 0;
    for (char c : in) {
        // Padding ends the input. Bits left over at that point, fewer than eight, are dropped.
        if (c == '=')
            break;
        if (c == '\r' || c == '\n')
            continue;
        size_t v = alphabet.find(c);
        if (v == std::string::npos)
            return false;
        // Each character adds six bits, and a byte is taken once eight are there. For "QUI=", Q
        // (16) and U (20) give 1044 with 12 bits; shifted right by 4 that is 65, 'A'. I (8) makes
        // 10 bits, which give 'B', and 2 bits remain. Older bits may run off the top of value,
        // since each byte is masked out of the low end.
        value = (value << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return true;
}

std::string Token()
{
    // Four values from random_device are joined in hex without padding, so the length of a token
    // varies.
    std::random_device rd;
    std::ostringstream s;
    for (int i = 0; i < 4; ++i)
        s << std::hex << rd();
    return s.str();
}

bool SafeImageName(const std::string& name)
{
    // Refusing a leading dot rules out ".", ".." and hidden files.
    if (name.empty() || name[0] == '.' || name.size() > 200)
        return false;
    for (char c : name) {
        // The slash is not among the accepted characters, so the name stays a single file name
        // within the image folder.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            return false;
    }
    return true;
}

std::string ImageType(const std::string& name)
{
    auto ends = [&](const char* e) {
        // Compares the end of the name without regard to case, so "A.JPG" is a JPEG too. The
        // length test keeps the pointer from starting before a short name.
        size_t n = std::strlen(e);
        return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, e) == 0;
    };
    if (ends(".jpg") || ends(".jpeg"))
        return "image/jpeg";
    if (ends(".gif"))
        return "image/gif";
    if (ends(".bmp"))
        return "image/bmp";
    if (ends(".png"))
        return "image/png";
    return "application/octet-stream";
}

Filter RequestFilter(const httplib::Request& req)
{
    Filter filter;
    // Pairs are read from index 0 up to the first gap: with p[0] and p[2], just p[0] counts. When
    // a property is repeated, the later value replaces the earlier one.
    for (int i = 0;; ++i) {
        std::string p = "p[" + std::to_string(i) + "]", v = "v[" + std::to_string(i) + "]";
        if (!req.has_param(p.c_str()))
            break;
        filter[req.get_param_value(p.c_str())] = req.get_param_value(v.c_str());
    }
    return filter;
}

} // namespace

std::string MaskQuery(const std::string& query)
{
    std::string out;
    size_t start = 0;
    // The <= lets a final empty part through, so "a=1&" keeps its trailing ampersand and the
    // logged query differs from the request in nothing but the masked values.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        std::string part = query.substr(start, end - start);
        size_t eq = part.find('=');
        if (eq != std::string::npos) {
            // The name is decoded for the comparison alone, so an encoded spelling is masked too:
            // "value%28password%29=x&tab=1" becomes "value%28password%29=***&tab=1".
            std::string key = Decode(part.substr(0, eq));
            if (key == "password" || key == "value(password)")
                part = part.substr(0, eq) + "=***";
        }
        if (start)
            out += '&';
        out += part;
        start = end + 1;
    }
    return out;
}

// The server keeps a reference to data, which must therefore outlive it. The routes are set here,
// before Bind and Run can be called.
PortalServer::PortalServer(PortalData& data, const Options& options)
    : m_data(data), m_options(options), m_server(new httplib::Server)
{
    // If no log is named or the file cannot be opened, m_log stays null and Log writes to stderr.
    if (!m_options.log.empty())
        m_log = std::fopen(m_options.log.c_str(), "a");
    m_server->set_payload_max_length(kMaxBody);
    m_server->set_read_timeout(10);
    m_server->set_write_timeout(10);
    // One request per connection: a client connects anew for each one.
    m_server->set_keep_alive_max_count(1);
    Routes();
}

PortalServer::~PortalServer()
{
    delete m_server;
    if (m_log)
        std::fclose(m_log);
}

// Answers the port in use, or -1 on failure. It must come before Run, which listens on the socket
// bound here; m_port also goes into the addresses of the discovery reply.
int PortalServer::Bind()
{
    if (m_options.port == 0)
        m_port = m_server->bind_to_any_port("127.0.0.1");
    else
        m_port = m_server->bind_to_port("127.0.0.1", m_options.port) ? m_options.port : -1;
    return m_port;
}

void PortalServer::Run() { m_server->listen_after_bind(); }

void PortalServer::Stop()
{
    // Set before the server is stopped, so that handlers waiting in Nap, a hold or a stall see it
    // and return.
    m_stopping = true;
    m_server->stop();
}

void PortalServer::Nap(int ms) const
{
    // Sleeps in slices of 10 ms so that a stop is noticed quickly. A shorter time still takes one
    // slice: Nap(5) sleeps about 10 ms, while Nap(0) returns at once. The steady clock is not
    // affected by changes to the system time.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!Stopping() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void PortalServer::Routes()
{
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        t_note = LogNote();
        // Control requests go neither into the arrival counts nor through the rules, so a rule
        // cannot block its own release.
        if (req.path.rfind("/_control/", 0) == 0) {
            HandleControl(req, res);
            return;
        }
        {
            // Counted before Handle, so a request that a rule holds back already shows as arrived.
            // The lock ends with this block because Handle takes it again further down.
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_arrived[req.path];
        }
        Handle(req, res);
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    // Each request is logged once its reply is decided and before the reply goes out, so that
    // the log's order is the order in which clients saw the replies.
    m_server->set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) { Log(req, res); });
}

void PortalServer::Log(const httplib::Request& req, const httplib::Response& res)
{
    std::string query;
    size_t q = req.target.find('?');
    // target still has the query as sent, which MaskQuery needs. Form fields in a POST body do not
    // appear in the log.
    if (q != std::string::npos)
        query = "?" + MaskQuery(req.target.substr(q + 1));
    std::ostringstream line;
    line << req.method << ' ' << req.path << query << " agent=\"" << req.get_header_value("User-Agent")
         << "\" credentials=" << t_note.credentials << " session=" << t_note.session
         << " gzip=" << (t_note.gzipped ? "yes" : "no") << " status=" << res.status << '\n';
    // The line is built first and written in one piece under the lock, so lines of parallel
    // requests do not mix. The flush makes it readable at once.
    std::lock_guard<std::mutex> lock(m_lock);
    FILE* f = m_log ? m_log : stderr;
    std::fputs(line.str().c_str(), f);
    std::fflush(f);
}

void PortalServer::HandleControl(const httplib::Request& req, httplib::Response& res)
{
    // Without the control option these paths answer 404, like any unknown path.
    if (!m_options.control) {
        res.status = 404;
        return;
    }
    // Held for the whole call, so nothing called from here may take m_lock again.
    std::lock_guard<std::mutex> lock(m_lock);
    if (req.path == "/_control/rule" && req.has_param("path") && req.has_param("action")) {
        Rule rule;
        rule.action = req.get_param_value("action");
        auto number = [&](const char* key, long fallback) {
            return req.has_param(key) ? std::atol(req.get_param_value(key).c_str()) : fallback;
        };
        // Parameters that are not given keep the defaults of Rule, and count falls back to 1. A
        // second rule for the same path replaces the first.
        rule.count = static_cast<int>(number("count", 1));
        rule.ms = static_cast<int>(number("ms", rule.ms));
        rule.status = static_cast<int>(number("status", rule.status));
        rule.size = static_cast<size_t>(number("size", static_cast<long>(rule.size)));
        rule.encoding = req.get_param_value("encoding");
        m_rules[req.get_param_value("path")] = rule;
    } else if (req.path == "/_control/arrived" && req.has_param("path")) {
        res.set_content(std::to_string(m_arrived[req.get_param_value("path")]) + "\n", "text/plain");
        return;
    } else if (req.path == "/_control/release" && req.has_param("path")) {
        // Releases add up: two of them let two held requests through, and one sent before the
        // request arrives is kept for it.
        ++m_released[req.get_param_value("path")];
    } else if (req.path == "/_control/gzip") {
        // Anything but "0" turns compression on, including a missing parameter.
        m_gzip = req.get_param_value("on") != "0";
    } else if (req.path == "/_control/expire") {
        // Clients must log on again after this, since SessionLive no longer finds their tokens.
        m_sessions.clear();
    } else if (req.path == "/_control/clear") {
        m_rules.clear();
    } else {
        res.status = 404;
        return;
    }
    res.set_content("ok\n", "text/plain");
}

// True means that the reply is already set and Handle must stop. False lets the request go on
// normally, perhaps after a delay or with a changed encoding. path is the full request path with
// its base, and must equal the path given to the rule.
bool PortalServer::Misbehave(const std::string& path, const httplib::Request& req, httplib::Response& res)
{
    Rule rule;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_rules.find(path);
        if (it == m_rules.end())
            return false;
        // The rule is copied so that the lock is free during the waits below. Each request uses up
        // one count: a count of 3 affects three requests, and 0 or less still affects one.
        rule = it->second;
        if (--it->second.count <= 0)
            m_rules.erase(it);
    }
    const std::string& a = rule.action;
    if (a == "slow") {
        Nap(rule.ms);
        return false;
    }
    if (a == "hold") {
        // Answered normally once released (or when the server stops).
        for (;;) {
            {
                // Locked anew for each check, because the control request that adds the release
                // needs the same lock.
                std::lock_guard<std::mutex> lock(m_lock);
                auto it = m_released.find(path);
                if (it != m_released.end() && it->second > 0) {
                    --it->second;
                    break;
                }
            }
            if (Stopping())
                break;
            Nap(5);
        }
        return false;
    }
    if (a == "gzipas") {
        // Applies to this request's Reply, which then compresses whatever the client accepts and
        // labels the result with this text.
        t_note.encoding = rule.encoding.empty() ? "gzip" : rule.encoding;
        return false;
    }
    if (a == "stall" || a == "reset") {
        // Headers and a first piece, then nothing more: a stall waits until the client gives
        // up or the server stops; a reset closes the connection at once.
        const bool stall = a == "stall";
        // The announced length of 1 MiB is never reached, so the client can tell that the reply is
        // incomplete. Returning false makes the library drop the connection.
        res.set_content_provider(1u << 20, "text/xml", [this, stall](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0)
                sink.write("<pmcatalog>  ", 13);
            if (stall) {
                // Bounds a stall at 6000 naps of 10 ms, about a minute, so it cannot occupy its
                // thread for good.
                for (int i = 0; i < 6000 && !Stopping(); ++i)
                    Nap(10);
            }
            return false;
        });
        return true;
    }
    if (a == "oversize") {
        // Sends spaces in blocks of up to 64 KiB, so the size is never held in memory at once:
        // 100000 bytes go out as 65536 and then 34464.
        res.set_content_provider(rule.size, "text/xml", [](size_t, size_t length, httplib::DataSink& sink) {
            std::string block(std::min<size_t>(length, 65536), ' ');
            return sink.write(block.data(), block.size());
        });
        return true;
    }
    if (a == "gzipbomb") {
        res.set_header("Content-Encoding", "gzip");
        // The reply is small on the wire and expands to rule.size spaces. It is sent compressed
        // whether or not the client accepts gzip.
        res.set_content(Gzip(std::string(rule.size, ' ')), "application/x-gzip-bomb");
        t_note.gzipped = true;
        return true;
    }
    if (a == "status") {
        res.status = rule.status;
        res.set_content(QueryFailure("Forced status " + std::to_string(rule.status)), "text/xml");
        return true;
    }
    if (a == "queryfailure") {
        Reply(req, res, QueryFailure("Forced query failure"));
        return true;
    }
    if (a == "malformed") {
        Reply(req, res, "<pmcatalog><pmbreakdown></pmcatalog>");
        return true;
    }
    if (a == "unknownroot") {
        Reply(req, res, "<?xml version=\"1.0\"?>\n<catalogue version=\"9\"/>\n");
        return true;
    }
    // An unknown action changes nothing in the reply, but its count has been used up.
    return false;
}

void PortalServer::Reply(const httplib::Request& req, httplib::Response& res, const std::string& xml)
{
    // Binary content types keep the HTTP library from compressing on its own; this server
    // decides about gzip itself.
    if (!t_note.encoding.empty()) {
        // The forced label comes first and ignores both m_gzip and Accept-Encoding. The body is
        // gzip data whatever the label says.
        res.set_header("Content-Encoding", t_note.encoding);
        res.set_content(Gzip(xml), "application/x-qrv-xml");
        t_note.gzipped = true;
    } else if (m_gzip && req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(Gzip(xml), "application/x-qrv-xml");
        t_note.gzipped = true;
    } else {
        res.set_content(xml, "application/x-qrv-xml");
    }
}

bool PortalServer::SessionLive(const httplib::Request& req, const std::string& base)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const size_t n = req.get_header_value_count("Cookie");
    // A request may carry several Cookie headers, each with several cookies separated by
    // semicolons, so all of them are searched.
    for (size_t i = 0; i < n; ++i) {
        std::stringstream cookies(req.get_header_value("Cookie", i));
        for (std::string c; std::getline(cookies, c, ';');) {
            size_t start = c.find_first_not_of(' ');
            if (start == std::string::npos)
                continue;
            c = c.substr(start);
            size_t eq = c.find('=');
            if (eq == std::string::npos || c.substr(0, eq) != kSessionCookie)
                continue;
            auto it = m_sessions.find(c.substr(eq + 1));
            // A session counts for the base it was opened on: one from /app/S1/ does not open
            // /app/S2/ or /qrvonline/.
            if (it != m_sessions.end() && it->second == base) {
                t_note.session = "yes";
                return true;
            }
        }
    }
    return false;
}

namespace {

// Request values go into the preview page through this, so markup characters in them show as text.
std::string HtmlText(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace

void PortalServer::Logon(const std::string& base, bool valid, const httplib::Request& req, httplib::Response& res)
{
    if (!valid) {
        res.status = 401;
        res.set_content(QueryFailure("Log-on failed"), "application/x-qrv-xml");
        return;
    }
    const std::string token = Token();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Stored before the cookie is set, so the token is known by the time the client sends it
        // back. The cookie's Path matches the base that SessionLive compares.
        m_sessions[token] = base;
    }
    t_note.session = "new";
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=" + base + "; HttpOnly");
    if (req.get_param_value("value(tab)") == "preview-spec") {
        // The specification preview of a worksheet: a small page naming what it shows.
        const std::string sheet = HtmlText(req.get_param_value("value(snID)"));
        res.set_content("<html><head><title>Preview " + sheet + "</title></head><body>\n<h1>Specification preview</h1>\n"
                            "<p>Worksheet <b>" + sheet + "</b>, page " + HtmlText(req.get_param_value("value(pageSequence)")) +
                            ", project " + HtmlText(req.get_param_value("value(projectName)")) + ".</p>\n</body></html>\n",
                        "text/html");
        return;
    }
    res.set_content("<?xml version=\"1.0\"?>\n<logon status=\"ok\"/>\n", "application/x-qrv-xml");
}

void PortalServer::Upload(const std::string& system, const httplib::Request& req, httplib::Response& res)
{
    const std::string password = req.get_param_value("password");
    // The form carries no user name: some user with this password works in this system.
    const bool allowed = req.get_param_value("activeSystem") == system && m_data.UserWithPassword(password, system);
    t_note.credentials = allowed ? "ok" : "bad";
    if (!allowed) {
        res.set_content(QueryFailure("Invalid password or system"), "application/x-qrv-xml");
        return;
    }
    std::string packed, xml;
    bool ok = Base64Decode(req.get_param_value("xml"), packed);
    // Without compression=gzip the decoded bytes are taken as the XML itself. A failure in either
    // decoding step leaves ok false, and the reply is the same as for XML that does not parse.
    if (ok && req.get_param_value("compression") == "gzip")
        ok = Gunzip(packed, kMaxUploadInflated, xml);
    else
        xml = packed;
    xmlDocPtr doc = ok ? xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)
                       : nullptr;
    if (!doc) {
        res.set_content(QueryFailure("Malformed dataset"), "application/x-qrv-xml");
        return;
    }
    // The result is ignored: a dataset that adds no project is still accepted and stored.
    if (m_options.makeProjects)
        m_data.RegisterNewProject(doc);
    xmlFreeDoc(doc);
    std::string file;
    if (!m_options.uploads.empty()) {
        int n;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // The number is taken under the lock and the file written outside it, so parallel
            // uploads get different names without waiting for each other's writes.
            n = ++m_uploads;
        }
        file = "upload-" + std::to_string(n) + "-" + system + ".xml";
        std::ofstream out(m_options.uploads + "/" + file, std::ios::binary);
        out << xml;
    }
    res.set_content("<?xml version=\"1.0\"?>\n<lumoResult status=\"ok\" file=\"" + file + "\"/>\n",
                    "application/x-qrv-xml");
}

void PortalServer::Handle(const httplib::Request& req, httplib::Response& res)
{
    // Split the path into its base (/qrvonline/, /app/<SYS>/, /portal/<SYS>/) and endpoint.
    const std::string& path = req.path;
    std::string base, kind, system, endpoint;
    if (path.rfind("/qrvonline/", 0) == 0) {
        base = "/qrvonline/";
        kind = "master";
    } else {
        for (const char* k : {"app", "portal"}) {
            std::string prefix = std::string("/") + k + "/";
            if (path.rfind(prefix, 0) != 0)
                continue;
            size_t slash = path.find('/', prefix.size());
            if (slash == std::string::npos)
                break;
            // "/app/S1/lumo.do" gives system "S1", base "/app/S1/" and endpoint "lumo.do".
            // "/app/S1" without the final slash leaves kind empty and ends in 404.
            system = path.substr(prefix.size(), slash - prefix.size());
            base = path.substr(0, slash + 1);
            kind = k;
        }
    }
    if (kind.empty() || (kind != "master" && !m_data.HasSystem(system))) {
        res.status = 404;
        return;
    }
    endpoint = path.substr(base.size());
    // Comes after the check of the system and before the credentials, so a path with an unknown
    // system uses up no rule, while a rule works whether or not the client is logged on.
    if (Misbehave(path, req, res))
        return;

    // Credentials: the user account's form on the user-master and application sites, the
    // portal account's on the portal sites.
    bool credentialsOk = false;
    if (kind == "portal") {
        // Credentials are noted as bad only if some were sent; without either field the log keeps
        // "none".
        if (req.has_param("username") || req.has_param("password")) {
            const Account& portalAccount = m_data.PortalAccount();
            credentialsOk = req.get_param_value("username") == portalAccount.name &&
                            req.get_param_value("password") == portalAccount.password;
            t_note.credentials = credentialsOk ? "ok" : "bad";
        }
    } else if (req.has_param("value(username)") || req.has_param("value(password)")) {
        const Account* user = m_data.FindUser(req.get_param_value("value(username)"));
        // The user master accepts any known user with the right password, while an application
        // site also requires its system in the user's list.
        credentialsOk = user && user->password == req.get_param_value("value(password)") &&
                        (kind == "master" || user->systems.count(system));
        t_note.credentials = credentialsOk ? "ok" : "bad";
    }

    if (endpoint == "logon.do") {
        Logon(base, credentialsOk, req, res);
    } else if (kind == "master" && endpoint == "userDiscovery.do") {
        Reply(req, res, m_data.Discovery(req.get_param_value("username"), "http://127.0.0.1:" + std::to_string(m_port)));
    } else if (kind != "portal" && endpoint == "fetchProjects.do") {
        // Depends on the session cookie from logon.do on the same base, not on credentials in this
        // request.
        if (!SessionLive(req, base)) {
            res.status = 401;
            return;
        }
        Reply(req, res, m_data.Projects(req.get_param_value("projNumber")));
    } else if (kind == "app" && endpoint == "lumo.do" && req.method == "POST") {
        Upload(system, req, res);
    } else if (kind == "portal" && endpoint == "fetch.do") {
        if (!credentialsOk) {
            res.status = 401;
            return;
        }
        const Filter filter = RequestFilter(req);
        // The order decides when several are given: xpath wins over mfgName, and mfgName over
        // idref. With mfgName, idref narrows the groups, and a missing one means all. A depth that
        // is missing or not a number becomes 0, the node without child nodes.
        if (req.has_param("xpath"))
            Reply(req, res, m_data.FetchXpath(req.get_param_value("xpath")));
        else if (req.has_param("mfgName"))
            Reply(req, res, m_data.FetchMfg(req.get_param_value("idref"), req.get_param_value("mfgName"), filter));
        else if (req.has_param("idref"))
            Reply(req, res,
                  m_data.FetchNode(req.get_param_value("idref"), std::atoi(req.get_param_value("depth").c_str()),
                                   req.get_param_value("excludePattern"), filter));
        else
            Reply(req, res, QueryFailure("Unknown query"));
    } else if (kind == "portal" && endpoint.rfind("catalog_images/", 0) == 0) {
        if (!credentialsOk) {
            res.status = 401;
            return;
        }
        const std::string name = endpoint.substr(std::strlen("catalog_images/"));
        std::ifstream in(m_data.ImageFolder() + "/" + name, std::ios::binary);
        if (!SafeImageName(name) || !in) {
            res.status = 404;
            return;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        res.set_content(bytes.str(), ImageType(name));
    } else {
        res.status = 404;
    }
}

} // namespace portal
