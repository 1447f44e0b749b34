// update_server_main.cpp: the update server program, `vellumtide-update-server --root DIR
// [--port N] [--cert C --key K] [--fault PATH=404|empty|truncate]...`: answers GET requests
// for the files below DIR (nothing outside it, no listings) on 127.0.0.1, over HTTPS with a
// certificate and key. Port 0 (the default) picks a free port; the port is printed first as
// "PORT <n>". Ends on SIGTERM or SIGINT, or when its standard input closes.
//
// Faults make a path answer 404, an empty body, or a body cut short after half its bytes
// (announcing the whole length), so that clients can be tested against them.
#include <httplib.h>

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "platform/serve/ServeUntilStopped.h"
#include "platform/win32/number_option.h"

namespace {

const char kUsage[] =
    "usage: vellumtide-update-server --root DIR [--port N] [--cert C --key K] [--fault PATH=404|empty|truncate]...\n"
    "  Serves the files below DIR to GET requests on 127.0.0.1 port N (0, the default, picks a free\n"
    "  one), over HTTPS with a certificate and key; prints \"PORT <n>\" and serves until its\n"
    "  standard input ends or it gets SIGTERM or SIGINT.\n";

int Usage(const std::string& message)
{
    std::fprintf(stderr, "vellumtide-update-server: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// The real path of a request's file, when it lies below root; "" otherwise.
std::string Resolve(const std::string& root, const std::string& requestPath)
{
    if (requestPath.empty() || requestPath[0] != '/' || requestPath.find('\0') != std::string::npos)
        return "";
    std::string joined = root + requestPath;
    char real[PATH_MAX];
    if (!::realpath(joined.c_str(), real))
        return "";
    std::string r(real);
    if (r.compare(0, root.size(), root) != 0 || (r.size() > root.size() && r[root.size()] != '/'))
        return "";
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    std::string root, cert, key;
    int port = 0;
    std::map<std::string, std::string> faults;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg != "--root" && arg != "--port" && arg != "--cert" && arg != "--key" && arg != "--fault")
            return Usage("unknown argument \"" + arg + "\"");
        if (i + 1 >= argc)
            return Usage(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--root") {
            root = value;
        } else if (arg == "--port") {
            long long p = 0;
            if (!vt::win32::ReadWholeNumber(value, 0, 65535, p))
                return Usage("bad port \"" + value + "\"");
            port = static_cast<int>(p);
        } else if (arg == "--cert") {
            cert = value;
        } else if (arg == "--key") {
            key = value;
        } else { // --fault
            size_t eq = value.rfind('=');
            std::string kind = eq == std::string::npos ? "" : value.substr(eq + 1);
            if (kind != "404" && kind != "empty" && kind != "truncate")
                return Usage("bad fault \"" + value + "\"");
            faults[value.substr(0, eq)] = kind;
        }
    }
    char realRoot[PATH_MAX];
    if (root.empty() || !::realpath(root.c_str(), realRoot))
        return Usage("--root needs an existing folder");
    root = realRoot;
    if (cert.empty() != key.empty())
        return Usage("--cert and --key go together");

    vt::serve::StopSignals stop;
    ::signal(SIGPIPE, SIG_IGN);
    if (!stop.Ready()) {
        std::fprintf(stderr, "vellumtide-update-server: cannot watch for its termination signals\n");
        return 1;
    }

    std::unique_ptr<httplib::Server> server;
    if (!cert.empty()) {
        auto tls = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
        if (!tls->is_valid()) {
            std::fprintf(stderr, "vellumtide-update-server: cannot use the certificate \"%s\"\n", cert.c_str());
            return 1;
        }
        server = std::move(tls);
    } else {
        server = std::make_unique<httplib::Server>();
    }
    server->Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        auto fault = faults.find(req.path);
        if (fault != faults.end() && fault->second == "404") {
            res.status = 404;
            return;
        }
        const std::string file = Resolve(root, req.path);
        std::ifstream in(file, std::ios::binary);
        if (file.empty() || !in) {
            res.status = 404;
            return;
        }
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (fault != faults.end() && fault->second == "empty") {
            res.set_content("", "application/octet-stream");
            return;
        }
        if (fault != faults.end() && fault->second == "truncate") {
            // Announce the whole length, send half, then drop the connection.
            auto data = std::make_shared<std::string>(std::move(body));
            res.set_content_provider(data->size(), "application/octet-stream",
                                     [data](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset < data->size() / 2) {
                                             sink.write(data->data() + offset, data->size() / 2 - offset);
                                             return true;
                                         }
                                         return false; // ends the connection short
                                     });
            return;
        }
        res.set_content(body, "application/octet-stream");
    });
    const int bound = port == 0 ? server->bind_to_any_port("127.0.0.1") : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "vellumtide-update-server: cannot listen on 127.0.0.1 port %d\n", port);
        return 1;
    }
    std::printf("PORT %d\n", bound);
    std::fflush(stdout);
    stop.Serve([&] { server->listen_after_bind(); }, [&] { server->stop(); });
    return 0;
}
