// HttpTestServer.cpp: the test server run as a child (posix_spawn, a pipe for its port line,
// its standard input held open as its lifeline), and the socket helpers.
#include "platform/inet/testserver/HttpTestServer.h"

#include "testing/Guard.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// Runs the python test server as a child process and provides sockets whose ports refuse or ignore
// connections. Start spawns the child with pipes as its standard input and output and reads its
// port from the first line; Url builds addresses from that port, and the destructor ends the
// child. A start that fails says nothing by itself, so a test asks started() before it uses a URL.
// RunProgram runs other programs to their end and shares Argv with Start.
extern char** environ;

namespace vt::inet_testing {

namespace {

// The pointers lead into the strings of args, so args must stay alive and unchanged until the
// spawn call has returned. The null at the end is the terminator that the exec family requires.
std::vector<char*> Argv(const std::vector<std::string>& args)
{
    std::vector<char*> out;
    for (const std::string& a : args)
        out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Leaves the port at 0, with which bind picks a free one. The descriptor may be -1; the callers
// check it.
int LocalSocket(sockaddr_in& addr)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return fd;
}

// Asks the socket which port bind chose and turns it from network to host byte order; 0 stands for
// failure.
int BoundPort(int fd)
{
    sockaddr_in addr {};
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

} // namespace

HttpTestServer::HttpTestServer()
{
    Start({});
}

HttpTestServer::HttpTestServer(const std::string& certFile, const std::string& keyFile) : m_tls(true)
{
    Start({"--cert", certFile, "--key", keyFile});
}

void HttpTestServer::Start(const std::vector<std::string>& extra)
{
    int in[2], out[2];
    // Close-on-exec keeps the pipe ends out of other children: one that inherited in[1] would hold
    // the server's input open. The copies made by adddup2 below lose the flag, so the server gets
    // exactly its two ends.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    std::vector<std::string> args = {"python3", "-I", "-S", VT_HTTP_TEST_SERVER_SCRIPT};
    args.insert(args.end(), extra.begin(), extra.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = -1;
    std::vector<char*> argv = Argv(args);
    int rc = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return;
    }
    m_pid = pid;
    m_stdin = in[1];

    // The first line is "PORT <n>"; a loaded machine may need a long while to start python.
    std::string line;
    auto deadline = vt::testing::GuardDeadline();
    // The poll of 100 ms brings the loop back to the deadline while the child is silent. A read
    // may bring only part of the line, so the pieces are joined until the line end; a read of 0
    // means that the child has closed its output.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p {out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[64];
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    // Skips the 5 characters of "PORT " and atoi stops at the line end: "PORT 8080" gives 8080.
    // Without such a line m_port is left as it was.
    if (line.compare(0, 5, "PORT ") == 0)
        m_port = std::atoi(line.c_str() + 5);
}

HttpTestServer::~HttpTestServer()
{
    if (m_stdin >= 0)
        ::close(m_stdin);
    // The kill does not depend on the child noticing its closed input, and waitpid then collects
    // it so that no zombie remains.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

int ClosedPort()
{
    sockaddr_in addr;
    int fd = LocalSocket(addr);
    if (fd < 0)
        return 0;
    int port = 0;
    // Bound but never listening, then closed: the number is a real port on which a connection is
    // refused.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        port = BoundPort(fd);
    ::close(fd);
    return port;
}

SilentListener::SilentListener()
{
    sockaddr_in addr;
    m_listen = LocalSocket(addr);
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 0) != 0)
        return;
    m_port = BoundPort(m_listen);
    // The address used for bind had port 0; the connects below need the real one.
    addr.sin_port = htons(static_cast<uint16_t>(m_port));
    // Fill the accept queue; further connection attempts then go unanswered. The queue of a
    // backlog of 0 holds one connection: it is full once the first has connected.
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, because the connects that find the queue full get no answer and would hold
        // up the constructor.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            break;
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        m_fill.push_back(fd);
    }
    // The first socket turns writable once it is connected. Waiting for that makes sure the queue
    // is full before a test tries to connect.
    if (!m_fill.empty()) {
        pollfd p{m_fill[0], POLLOUT, 0};
        ::poll(&p, 1, vt::testing::GuardSeconds() * 1000);
    }
}

int SilentListener::Waiting() const
{
    // /proc/net/tcp: "sl local_address rem_address st ...", addresses as hex IP:port, state 02
    // SYN_SENT.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    int n = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        const size_t colon = remote.find(':');
        // The port is in hex after the colon: 1F90 is 8080. Sockets still trying to reach this
        // listener are counted, those in m_fill that were never answered among them.
        if (state == "02" && colon != std::string::npos &&
            std::strtol(remote.c_str() + colon + 1, nullptr, 16) == m_port)
            ++n;
    }
    return n;
}

SilentListener::~SilentListener()
{
    for (int fd : m_fill)
        ::close(fd);
    if (m_listen >= 0)
        ::close(m_listen);
}

int RunProgram(const std::vector<std::string>& args)
{
    if (args.empty())
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both outputs of the program are dropped; the exit status is all the caller learns.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    std::vector<char*> argv = Argv(args);
    int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    // A program ended by a signal has no exit status and counts as -1, like one that could not be
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace vt::inet_testing
