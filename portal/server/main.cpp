// main.cpp: the loopback portal program: reads its options, loads its data, listens on
// 127.0.0.1, prints "PORT <n>" and serves until SIGTERM or until its standard input closes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "PortalServer.h"
#include "platform/win32/install_layout.h"

namespace {

const char kUsage[] =
    "usage: portal-server [--port N] [--data FOLDER] [--log FILE] [--uploads FOLDER] [--control]\n";

int Fail(const std::string& message)
{
    std::fprintf(stderr, "portal-server: %s\n%s", message.c_str(), kUsage);
    return 2;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Waits for the end of standard input or a termination signal, then stops the server.
void Watch(int signals, portal::PortalServer* server)
{
    pollfd fds[2] = {{0, POLLIN, 0}, {signals, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            break;
        if (fds[0].revents) {
            char buf[256];
            if (::read(0, buf, sizeof buf) <= 0)
                break;
        }
    }
    server->Stop();
}

} // namespace

int main(int argc, char** argv)
{
    portal::Options options;
    // The catalogue shipped beside the program (<prefix>/share/vellumtide/portal).
    options.data = vt::win32::SharedFile("portal");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--port") {
            if (!value(text))
                return Fail("--port needs a number");
            char* end = nullptr;
            long port = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end || port < 0 || port > 65535)
                return Fail("bad port \"" + text + "\"");
            options.port = static_cast<int>(port);
        } else if (arg == "--data" || arg == "--log" || arg == "--uploads") {
            std::string& target = arg == "--data" ? options.data : arg == "--log" ? options.log : options.uploads;
            if (!value(target) || target.empty())
                return Fail(arg + " needs a path");
        } else if (arg == "--control") {
            options.control = true;
        } else {
            return Fail("unknown argument \"" + arg + "\"");
        }
    }
    if (!options.uploads.empty() && !IsFolder(options.uploads) && ::mkdir(options.uploads.c_str(), 0700) != 0)
        return Fail("cannot make the uploads folder \"" + options.uploads + "\"");

    portal::PortalData data;
    std::string error;
    if (!data.Load(options.data, error))
        return Fail(error);

    // Signals are taken by the watcher only; a closed connection must not end the program.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    const int signals = ::signalfd(-1, &set, SFD_CLOEXEC);

    portal::PortalServer server(data, options);
    const int port = server.Bind();
    if (port <= 0) {
        std::fprintf(stderr, "portal-server: cannot listen on 127.0.0.1 port %d\n", options.port);
        return 1;
    }
    std::printf("PORT %d\n", port);
    std::fflush(stdout);
    std::thread watcher(Watch, signals, &server);
    server.Run();
    watcher.join();
    return 0;
}
