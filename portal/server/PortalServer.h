// PortalServer.h: the loopback portal's HTTP side on cpp-httplib: the user-master site
// (/qrvonline/), each system's application site (/app/<SYS>/) and portal site
// (/portal/<SYS>/), log-on sessions, credentials, gzip, the request log and, when switched
// on, the /_control/ paths that make chosen requests misbehave.
#pragma once

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "PortalData.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace portal {

struct Options {
    int port = 0;
    std::string data, log, uploads;
    bool control = false;
    bool makeProjects = false; // a registered new project is made from its template
};

// One way to misbehave, for the next count requests of one path.
struct Rule {
    std::string action; // slow, hold, stall, oversize, gzipbomb, gzipas, status, queryfailure,
                        // malformed, unknownroot, reset
    int count = 1;
    int ms = 500;         // slow: the delay
    int status = 500;     // status: the reply's status
    size_t size = 2 << 20; // oversize: the body's size; gzipbomb: the inflated size
    std::string encoding;  // gzipas: the Content-Encoding text sent with a gzip reply
};

class PortalServer {
public:
    PortalServer(PortalData& data, const Options& options);
    ~PortalServer();
    // Binds 127.0.0.1 (port 0: a free one); the port, or -1 on failure.
    int Bind();
    // Serves until Stop.
    void Run();
    // Ends Run, also while requests stall.
    void Stop();

private:
    void Routes();
    bool Stopping() const { return m_stopping.load(); }
    // Sleeps up to ms, returning early when the server stops.
    void Nap(int ms) const;

    void Handle(const httplib::Request& req, httplib::Response& res);
    void HandleControl(const httplib::Request& req, httplib::Response& res);
    // Applies a rule; true when it produced the reply.
    bool Misbehave(const std::string& path, const httplib::Request& req, httplib::Response& res);
    void Reply(const httplib::Request& req, httplib::Response& res, const std::string& xml);
    // A log-on; with value(tab)=preview-spec the reply is the worksheet's preview page.
    void Logon(const std::string& base, bool valid, const httplib::Request& req, httplib::Response& res);
    void Upload(const std::string& system, const httplib::Request& req, httplib::Response& res);
    bool SessionLive(const httplib::Request& req, const std::string& base);
    void Log(const httplib::Request& req, const httplib::Response& res);

    PortalData& m_data;
    Options m_options;
    httplib::Server* m_server;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_gzip{true};
    std::mutex m_lock; // sessions, rules, log, upload numbering
    std::map<std::string, std::string> m_sessions; // token -> base path
    std::map<std::string, Rule> m_rules;           // path -> rule
    std::map<std::string, int> m_arrived;          // path -> requests that arrived
    std::map<std::string, int> m_released;         // path -> held requests let go, not yet answered
    FILE* m_log = nullptr;
    int m_uploads = 0;
};

// The query with every password and value(password) value written as ***.
std::string MaskQuery(const std::string& query);

} // namespace portal
