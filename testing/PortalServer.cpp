// PortalServer.cpp: running the loopback portal program as a child (posix_spawn, a pipe for
// its port line, its standard input as its lifeline) and talking to its control paths over a
// raw socket, so that tests of the client never check the client with itself.
#include "testing/PortalServer.h"

#include "testing/Guard.h"
#include "testing/SpawnedProgram.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace vt::testing {

// Starts the portal program as a child process and questions it over loopback sockets. The
// constructor spawns it and learns its port from the first output line. Get and Post then go
// through Exchange, one new connection per request, and Control and Arrived build on Get. Log and
// Uploads read the temporary folder directly, so they still work once the child has ended. Stop
// leaves m_pid at -1, so a second Stop returns -1 without waiting.
std::string PortalServerProgram()
{
    return VT_PORTAL_SERVER_PROGRAM;
}

int RunPortalServer(const std::vector<std::string>& args, std::string* errorOutput)
{
    std::vector<std::string> all = {PortalServerProgram()};
    all.insert(all.end(), args.begin(), args.end());
    int in = -1, out = -1, err = -1;
    int pid = SpawnChild(all, {}, &in, &out, &err);
    if (pid < 0)
        return -1;
    ::close(in);
    // Reading comes before waiting: a child that filled the error pipe would block on its write
    // and not reach its exit.
    std::string text = ReadAll(err);
    ::close(err);
    ::close(out);
    if (errorOutput)
        *errorOutput = text;
    return WaitChild(pid, GuardSeconds());
}

int ReadServerPort(int out)
{
    std::string line;
    auto deadline = GuardDeadline();
    // The line may arrive in pieces, so bytes gather until a newline. Polling in 100 ms slices
    // lets the deadline be checked even when the child prints nothing.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[64];
        ssize_t n = ::read(out, buf, sizeof buf);
        // Zero bytes means the child closed its output, for example by exiting early; there is no
        // point in waiting for the deadline then.
        if (n <= 0)
            break;
        line.append(buf, static_cast<size_t>(n));
    }
    ::close(out);
    // "PORT 40123" followed by a newline gives 40123: atoi starts after the five-character prefix
    // and stops at the newline. Other text gives 0, which started() takes as not started.
    if (line.compare(0, 5, "PORT ") == 0)
        return std::atoi(line.c_str() + 5);
    return 0;
}

PortalServer::PortalServer(const std::vector<std::string>& extraArgs)
{
    std::vector<std::string> args = {PortalServerProgram(), "--port",    "0",        "--log",
                                     m_dir.file("portal.log"), "--uploads", m_dir.file("uploads"), "--control"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    int out = -1;
    m_pid = SpawnChild(args, {}, &m_stdin, &out, nullptr);
    // After a failed spawn m_port stays 0, so started() is false, and Stop returns -1 because
    // there is no child to wait for.
    if (m_pid < 0)
        return;
    m_port = ReadServerPort(out);
}

PortalServer::~PortalServer()
{
    Stop();
}

int PortalServer::Stop()
{
    // The input is closed before the wait because end of input is what tells the child to leave.
    if (m_stdin >= 0) {
        ::close(m_stdin);
        // Forgetting the descriptor keeps the Stop in the destructor from closing the same number
        // again, which by then could belong to another open file.
        m_stdin = -1;
    }
    if (m_pid <= 0)
        return -1;
    int code = WaitChild(m_pid, GuardSeconds());
    m_pid = -1;
    return code;
}

int PortalServer::Terminate()
{
    // The check matters because kill treats 0 and -1 as groups of processes, not as one child.
    if (m_pid > 0)
        ::kill(m_pid, SIGTERM);
    return Stop();
}

std::string PortalServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

namespace {

// Sends one request over a new connection and reads the whole reply; the status (0 when
// none) and the body.
int Exchange(int port, const std::string& request, std::string* body)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        size_t sent = 0;
        while (sent < request.size()) {
            // send may take only part of the request, so the loop resumes at `sent`. MSG_NOSIGNAL
            // makes a closed peer an error return instead of a SIGPIPE that would end the test
            // program.
            ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        // The requests ask for HTTP/1.0 with the connection closed, so the end of the stream marks
        // the end of the reply and no length has to be parsed.
        if (sent == request.size())
            reply = ReadAll(fd);
    }
    ::close(fd);
    int status = 0;
    if (reply.compare(0, 5, "HTTP/") == 0) {
        // In "HTTP/1.0 200 OK" the number after the first space is the status, 200.
        size_t sp = reply.find(' ');
        if (sp != std::string::npos)
            status = std::atoi(reply.c_str() + sp + 1);
    }
    if (body) {
        size_t end = reply.find("\r\n\r\n");
        *body = end == std::string::npos ? std::string() : reply.substr(end + 4);
    }
    return status;
}

} // namespace

int PortalServer::Get(const std::string& pathAndQuery, std::string* body) const
{
    return Exchange(m_port, "GET " + pathAndQuery + " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", body);
}

bool PortalServer::Post(const std::string& path, const std::string& form, std::string* reply) const
{
    // An error status such as 404 still counts as a reply; false means that no status was read.
    return Exchange(m_port,
                    "POST " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(form.size()) + "\r\n\r\n" + form,
                    reply) != 0;
}

bool PortalServer::Control(const std::string& pathAndQuery) const
{
    std::string body;
    return Get(pathAndQuery, &body) == 200 && body == "ok\n";
}

int PortalServer::Arrived(const std::string& path) const
{
    std::string body;
    // An empty body would read as 0, the same as no requests yet, so it is reported as -1.
    if (Get("/_control/arrived?path=" + path, &body) != 200 || body.empty())
        return -1;
    return std::atoi(body.c_str());
}

std::vector<std::string> PortalServer::Log() const
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFileBytes(m_dir.file("portal.log")));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> PortalServer::WaitForLog(size_t n) const
{
    auto deadline = GuardDeadline();
    std::vector<std::string> lines = Log();
    // At the deadline the lines found so far are returned, possibly fewer than n, so callers need
    // to check the size.
    while (lines.size() < n && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        lines = Log();
    }
    return lines;
}

std::vector<std::string> PortalServer::Uploads() const
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(m_dir.file("uploads").c_str())) {
        while (dirent* e = ::readdir(d)) {
            // This drops "." and ".." along with other names that start with a dot.
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string PortalServer::Upload(const std::string& name) const
{
    return ReadFileBytes(m_dir.file("uploads/" + name));
}

} // namespace vt::testing
