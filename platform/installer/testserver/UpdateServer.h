// UpdateServer.h: test support for the update path: the update server program run for one
// test (HTTPS on 127.0.0.1, port 0, its port read from its "PORT <n>" line, ended by closing
// its standard input), a test certificate authority and server certificate made with openssl,
// Ed25519 signing keys and signatures made with openssl, packages written with libarchive,
// and running a program to its end with its output.
#pragma once

#include <string>
#include <vector>

namespace vt::installer_testing {

// The files of a test PKI in one folder: ca.pem (the authority), server.pem and server.key
// (for 127.0.0.1, signed by the authority), signing.key and signing.pub (Ed25519).
struct TestKeys {
    std::string folder;
    std::string caCert, serverCert, serverKey, signingKey, signingPub;
    bool ok = false;
};
// Made once per test program (openssl is slow) in a folder removed at exit.
const TestKeys& SharedTestKeys();
// Another Ed25519 key pair in `folder` (for a signature by the wrong key).
bool MakeSigningKey(const std::string& folder, const std::string& name, std::string& key, std::string& pub);
// Writes signaturePath: the Ed25519 signature of file by the private key.
bool SignFile(const std::string& privateKey, const std::string& file, const std::string& signaturePath);

struct PackageEntry {
    enum Type { File, Folder, Symlink, Hardlink, Fifo };
    PackageEntry(std::string n, std::string c = "", Type t = File, std::string link = "")
        : name(std::move(n)), content(std::move(c)), type(t), linkTarget(std::move(link))
    {
    }
    std::string name;
    std::string content;
    Type type = File;
    std::string linkTarget;
};
// A gzip'd tar of the entries, in order.
bool WritePackage(const std::string& path, const std::vector<PackageEntry>& entries);

class UpdateServer {
public:
    // HTTPS with the shared test server certificate unless `plainHttp`; extra arguments
    // (--fault ...) after the standard ones.
    UpdateServer(const std::string& root, const std::vector<std::string>& extraArgs = {}, bool plainHttp = false);
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    bool started() const { return m_port > 0; }
    int port() const { return m_port; }
    // "https://127.0.0.1:<port>" (or http) followed by the path.
    std::string Url(const std::string& path) const;
    // Closes its standard input and waits: its exit code, -1 when it had to be killed.
    int Stop();

private:
    int m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
    bool m_tls = true;
};

// Runs a program of this build (the installer) with arguments and extra environment
// ("NAME=value"): exit code, with standard output and error in `output`.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* output);
std::string InstallProgram();
std::string UpdateServerProgram();

} // namespace vt::installer_testing
