// UpdateServer.cpp: the update server as a child process (posix_spawn, a pipe for its port
// line, its standard input as its lifeline), the test PKI through the openssl program, and
// packages written with libarchive.
#include "platform/installer/testserver/UpdateServer.h"

#include "testing/PortalServer.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace vt::installer_testing {
namespace {

int Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int* in, int* out,
          bool mergeErr)
{
    int pin[2] = {-1, -1}, pout[2] = {-1, -1};
    if ((in && ::pipe2(pin, O_CLOEXEC) != 0) || (out && ::pipe2(pout, O_CLOEXEC) != 0))
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in)
        posix_spawn_file_actions_adddup2(&actions, pin[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out) {
        posix_spawn_file_actions_adddup2(&actions, pout[1], 1);
        if (mergeErr)
            posix_spawn_file_actions_adddup2(&actions, pout[1], 2);
    }
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
        envText.emplace_back(*e);
    envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (in) {
        ::close(pin[0]);
        *in = pin[1];
    }
    if (out) {
        ::close(pout[1]);
        *out = pout[0];
    }
    return rc == 0 ? pid : -1;
}

int Wait(int pid, int seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0)
            return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool Openssl(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"/usr/bin/openssl"};
    all.insert(all.end(), args.begin(), args.end());
    std::string out;
    return RunProgram(all, {}, &out) == 0;
}

struct KeysHolder {
    TestKeys keys;
    KeysHolder()
    {
        char tmpl[] = "/tmp/vt-testkeys-XXXXXX";
        if (!::mkdtemp(tmpl))
            return;
        TestKeys& k = keys;
        k.folder = tmpl;
        k.caCert = k.folder + "/ca.pem";
        k.serverCert = k.folder + "/server.pem";
        k.serverKey = k.folder + "/server.key";
        const std::string caKey = k.folder + "/ca.key", csr = k.folder + "/server.csr", ext = k.folder + "/ext.cnf";
        {
            FILE* f = std::fopen(ext.c_str(), "w");
            if (!f)
                return;
            std::fputs("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n", f);
            std::fclose(f);
        }
        k.ok = Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", caKey, "-out", k.caCert, "-days", "2", "-subj", "/CN=Vellumtide Test CA",
                        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"}) &&
               Openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                        k.serverKey, "-out", csr, "-subj", "/CN=127.0.0.1"}) &&
               Openssl({"x509", "-req", "-in", csr, "-CA", k.caCert, "-CAkey", caKey, "-CAcreateserial", "-out",
                        k.serverCert, "-days", "2", "-extfile", ext}) &&
               MakeSigningKey(k.folder, "signing", k.signingKey, k.signingPub);
    }
    ~KeysHolder()
    {
        std::error_code ec;
        if (!keys.folder.empty())
            std::filesystem::remove_all(keys.folder, ec);
    }
};

} // namespace

const TestKeys& SharedTestKeys()
{
    static KeysHolder holder;
    return holder.keys;
}

bool MakeSigningKey(const std::string& folder, const std::string& name, std::string& key, std::string& pub)
{
    key = folder + "/" + name + ".key";
    pub = folder + "/" + name + ".pub";
    return Openssl({"genpkey", "-algorithm", "ed25519", "-out", key}) &&
           Openssl({"pkey", "-in", key, "-pubout", "-out", pub});
}

bool SignFile(const std::string& privateKey, const std::string& file, const std::string& signaturePath)
{
    return Openssl({"pkeyutl", "-sign", "-rawin", "-inkey", privateKey, "-in", file, "-out", signaturePath});
}

bool WritePackage(const std::string& path, const std::vector<PackageEntry>& entries)
{
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    bool ok = archive_write_open_filename(a, path.c_str()) == ARCHIVE_OK;
    for (const auto& e : entries) {
        if (!ok)
            break;
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_perm(entry, 0644);
        switch (e.type) {
        case PackageEntry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
            break;
        case PackageEntry::Folder: archive_entry_set_filetype(entry, AE_IFDIR); break;
        case PackageEntry::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.linkTarget.c_str());
            break;
        case PackageEntry::Hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.linkTarget.c_str());
            break;
        case PackageEntry::Fifo: archive_entry_set_filetype(entry, AE_IFIFO); break;
        }
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        if (ok && e.type == PackageEntry::File && !e.content.empty())
            ok = archive_write_data(a, e.content.data(), e.content.size()) == static_cast<la_ssize_t>(e.content.size());
        archive_entry_free(entry);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

std::string InstallProgram() { return VT_INSTALL_PROGRAM; }
std::string UpdateServerProgram() { return VT_UPDATE_SERVER_PROGRAM; }

int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* output)
{
    int out = -1;
    int pid = Spawn(argv, env, nullptr, &out, true);
    if (pid < 0)
        return -1;
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(out, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    ::close(out);
    if (output)
        *output = text;
    return Wait(pid, 60);
}

UpdateServer::UpdateServer(const std::string& root, const std::vector<std::string>& extraArgs, bool plainHttp)
    : m_tls(!plainHttp)
{
    std::vector<std::string> args = {UpdateServerProgram(), "--root", root, "--port", "0"};
    if (m_tls) {
        const TestKeys& k = SharedTestKeys();
        if (!k.ok)
            return;
        args.insert(args.end(), {"--cert", k.serverCert, "--key", k.serverKey});
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    int out = -1;
    m_pid = Spawn(args, {}, &m_stdin, &out, false);
    if (m_pid < 0)
        return;
    m_port = vt::testing::ReadServerPort(out);
}

UpdateServer::~UpdateServer() { Stop(); }

std::string UpdateServer::Url(const std::string& path) const
{
    std::string url(m_tls ? "https://127.0.0.1:" : "http://127.0.0.1:");
    url += std::to_string(m_port);
    url += path;
    return url;
}

int UpdateServer::Stop()
{
    if (m_stdin >= 0) {
        ::close(m_stdin);
        m_stdin = -1;
    }
    if (m_pid <= 0)
        return -1;
    int code = Wait(m_pid, 10);
    m_pid = -1;
    return code;
}

} // namespace vt::installer_testing
