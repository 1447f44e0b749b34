// HttpTestServer.h: test support for code that speaks HTTP: a local server (the script
// http_test_server.py beside this file, run by python3 on 127.0.0.1 and a free port), a port
// that nothing listens on, a listener that never answers a connection, and running a program
// (openssl, to make a certificate) to its end.
#pragma once

#include <string>
#include <vector>

namespace vt::inet_testing {

class HttpTestServer {
public:
    // Plain HTTP; with a certificate and key file (PEM), HTTPS.
    HttpTestServer();
    HttpTestServer(const std::string& certFile, const std::string& keyFile);
    ~HttpTestServer(); // ends the server
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool started() const { return m_port > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" (or https) followed by the path.
    std::string Url(const std::string& path) const;

private:
    void Start(const std::vector<std::string>& args);

    int m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
    bool m_tls = false;
};

// A local port on which nothing listens (connections to it are refused).
int ClosedPort();

// A listening socket whose queue is full and never served: connecting to it hangs until the
// client gives up.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return m_port; }
    // The connection attempts to it that wait for an answer (the kernel's SYN_SENT), its own
    // fillers of the queue among them.
    int Waiting() const;

private:
    int m_listen = -1;
    std::vector<int> m_fill;
    int m_port = 0;
};

// Runs the program (looked up on PATH) with the arguments, output discarded; its exit code,
// or -1 when it could not be run.
int RunProgram(const std::vector<std::string>& argv);

} // namespace vt::inet_testing
