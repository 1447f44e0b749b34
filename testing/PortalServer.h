// PortalServer.h: the loopback portal program (portal/server) run for one test: started on
// 127.0.0.1 port 0 with a temporary request log and uploads folder and its control paths on,
// stopped (its standard input closed) when the object goes.
#pragma once

#include <string>
#include <vector>

#include "testing/TempDir.h"

namespace vt::testing {

class PortalServer {
public:
    // Extra arguments go after the standard ones (a later --data wins, for example).
    explicit PortalServer(const std::vector<std::string>& extraArgs = {});
    ~PortalServer();
    PortalServer(const PortalServer&) = delete;
    PortalServer& operator=(const PortalServer&) = delete;

    bool started() const { return m_port > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(const std::string& path) const;
    // The user-master site: Url("/qrvonline/").
    std::string UserMasterUrl() const { return Url("/qrvonline/"); }

    // A GET of the control path ("/_control/rule?path=...&action=stall"); true on "ok".
    bool Control(const std::string& pathAndQuery) const;
    // The number of requests of that path that have reached the portal (-1 when it cannot be
    // asked), and the release of one request of it held by a "hold" rule.
    int Arrived(const std::string& path) const;
    bool Release(const std::string& path) const { return Control("/_control/release?path=" + path); }
    // A plain GET over a raw socket: the status line's code (0 when none) and the body.
    int Get(const std::string& pathAndQuery, std::string* body = nullptr) const;
    // A form POST (application/x-www-form-urlencoded); true when a reply came, its body in
    // reply.
    bool Post(const std::string& path, const std::string& form, std::string* reply) const;

    // The request log's lines so far; WaitForLog waits (the guard of Guard.h at most) until there are at least n.
    std::vector<std::string> Log() const;
    std::vector<std::string> WaitForLog(size_t n) const;
    // The names of the files in the uploads folder, sorted, and one file's bytes.
    std::vector<std::string> Uploads() const;
    std::string Upload(const std::string& name) const;
    const TempDir& dir() const { return m_dir; }

    // Sends the program SIGTERM and waits for it, like Stop.
    int Terminate();
    // Closes the program's standard input and waits for it: its exit code (128 + signal), or
    // -1 when it had not ended after 10 s (it is then killed).
    int Stop();

private:
    TempDir m_dir;
    int m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
};

// Reads a loopback server program's first line, "PORT <n>", from its output (up to 30 s) and
// closes it: the port, or 0 when none came.
int ReadServerPort(int out);

// The path of the portal program, and the result of running it with arguments (standard
// input closed at once): exit code and what it wrote to its error output.
std::string PortalServerProgram();
int RunPortalServer(const std::vector<std::string>& args, std::string* errorOutput = nullptr);

} // namespace vt::testing
