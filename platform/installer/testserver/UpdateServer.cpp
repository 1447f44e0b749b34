// UpdateServer.cpp: the update server as a child process (posix_spawn, a pipe for its port
// line, its standard input as its lifeline), the test PKI through the openssl program, and
// packages written with libarchive.
#include "platform/installer/testserver/UpdateServer.h"

#include "testing/Guard.h"
#include "testing/SpawnedProgram.h"
#include "testing/PortalServer.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vt::installer_testing {
namespace {

// Succeeds only when openssl exits with 0. Its output is collected and dropped, so a failing step
// shows up as false and nothing more.
bool Openssl(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"/usr/bin/openssl"};
    all.insert(all.end(), args.begin(), args.end());
    std::string out;
    return RunProgram(all, {}, &out) == 0;
}

// Ties the key folder's life to one object: the constructor fills it step by step, and any early
// return leaves keys.ok false for callers to check.
struct KeysHolder {
    TestKeys keys;
    KeysHolder()
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array.
        char tmpl[] = "/tmp/vt-testkeys-XXXXXX";
        if (!::mkdtemp(tmpl))
            return;
        TestKeys& k = keys;
        // Set before any step that can fail, so the destructor also removes a half-filled folder.
        k.folder = tmpl;
        k.caCert = k.folder + "/ca.pem";
        k.serverCert = k.folder + "/server.pem";
        k.serverKey = k.folder + "/server.key";
        const std::string caKey = k.folder + "/ca.key", csr = k.folder + "/server.csr", ext = k.folder + "/ext.cnf";
        {
            // The inner block closes the file, and so flushes it, before openssl reads it through
            // -extfile. Clients match the address they connect to against subjectAltName, hence
            // the IP entry.
            FILE* f = std::fopen(ext.c_str(), "w");
            if (!f)
                return;
            std::fputs("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n", f);
            std::fclose(f);
        }
        // The order matters: the authority's certificate and key come first, then the server's key
        // and request, then the certificate signed from both. The first failure skips the rest.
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
        // An empty folder name means mkdtemp failed and there is nothing to remove. The error_code
        // overload reports failures without throwing out of the destructor.
        if (!keys.folder.empty())
            std::filesystem::remove_all(keys.folder, ec);
    }
};

} // namespace

const TestKeys& SharedTestKeys()
{
    // Built on the first call and destroyed at program exit. A failed build is kept too: later
    // calls return the same keys with ok false.
    static KeysHolder holder;
    return holder.keys;
}

bool MakeSigningKey(const std::string& folder, const std::string& name, std::string& key, std::string& pub)
{
    // Both paths are filled in even when openssl then fails, so the result decides whether the
    // files can be used.
    key = folder + "/" + name + ".key";
    pub = folder + "/" + name + ".pub";
    return Openssl({"genpkey", "-algorithm", "ed25519", "-out", key}) &&
           Openssl({"pkey", "-in", key, "-pubout", "-out", pub});
}

bool SignFile(const std::string& privateKey, const std::string& file, const std::string& signaturePath)
{
    // Ed25519 signs the message itself, not a digest made beforehand, which is why -rawin is
    // given.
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
            // The size goes into the header, ahead of the data, so it must be known here. Only
            // File entries carry content; for other types it is ignored.
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
            break;
        case PackageEntry::Folder: archive_entry_set_filetype(entry, AE_IFDIR); break;
        case PackageEntry::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.linkTarget.c_str());
            break;
        case PackageEntry::Hardlink:
            // A hard link is a regular entry that names an earlier path and has no data of its
            // own.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.linkTarget.c_str());
            break;
        case PackageEntry::Fifo: archive_entry_set_filetype(entry, AE_IFIFO); break;
        }
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        // A short write counts as failure: 5 bytes of content must return 5.
        if (ok && e.type == PackageEntry::File && !e.content.empty())
            ok = archive_write_data(a, e.content.data(), e.content.size()) == static_cast<la_ssize_t>(e.content.size());
        archive_entry_free(entry);
    }
    // Close stands first so that it runs even after a failed entry; it writes the archive's end,
    // and its own failure also makes the result false.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

std::string InstallProgram() { return VT_INSTALL_PROGRAM; }
std::string UpdateServerProgram() { return VT_UPDATE_SERVER_PROGRAM; }

int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* output)
{
    int out = -1;
    int pid = vt::testing::SpawnChild(argv, env, nullptr, &out, nullptr, true);
    if (pid < 0)
        return -1;
    // Read to the end before waiting: a child that filled the pipe would otherwise block and never
    // exit.
    std::string text = vt::testing::ReadAll(out);
    ::close(out);
    if (output)
        *output = text;
    return vt::testing::WaitChild(pid, vt::testing::GuardSeconds());
}

UpdateServer::UpdateServer(const std::string& root, const std::vector<std::string>& extraArgs, bool plainHttp)
    : m_tls(!plainHttp)
{
    std::vector<std::string> args = {UpdateServerProgram(), "--root", root, "--port", "0"};
    if (m_tls) {
        const TestKeys& k = SharedTestKeys();
        // Without keys no child is started, m_port stays 0 and started() answers false.
        if (!k.ok)
            return;
        args.insert(args.end(), {"--cert", k.serverCert, "--key", k.serverKey});
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    int out = -1;
    // m_stdin stays open for as long as the server should run; Stop() closes it.
    m_pid = vt::testing::SpawnChild(args, {}, &m_stdin, &out, nullptr);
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
    // Closing comes before the wait because end of input is what tells the server to finish.
    if (m_stdin >= 0) {
        ::close(m_stdin);
        m_stdin = -1;
    }
    if (m_pid <= 0)
        return -1;
    int code = vt::testing::WaitChild(m_pid, vt::testing::GuardSeconds());
    // Forgetting the pid makes a second Stop(), such as the destructor's, return -1 without
    // waiting on a reaped process.
    m_pid = -1;
    return code;
}

} // namespace vt::installer_testing
