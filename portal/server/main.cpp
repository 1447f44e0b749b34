// main.cpp: the loopback portal program: reads its options, loads its data, listens on
// 127.0.0.1, prints "PORT <n>" and serves until SIGTERM or until its standard input closes.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PortalServer.h"
#include "platform/serve/ServeUntilStopped.h"
#include "platform/win32/install_layout.h"
#include "platform/win32/number_option.h"

namespace {

// Turns the command line into an Options, loads the catalogue and runs the server until it is told
// to stop. The order matters: the data must load and the port must be bound before PORT is
// printed, so the number a caller reads is the one really in use. Bad options, an unusable uploads
// folder or data that will not load give exit status 2 with the usage text; signal or binding
// failures give 1, and help or a normal stop gives 0.
const char kUsage[] =
    "usage: portal-server [--port N] [--data FOLDER] [--log FILE] [--uploads FOLDER] [--control]\n"
    "                     [--make-projects]\n"
    "  The loopback catalogue portal: serves the catalogue in FOLDER on 127.0.0.1 port N (0, the\n"
    "  default, picks a free one), prints \"PORT <n>\" and serves until its standard input ends or\n"
    "  it gets SIGTERM or SIGINT. With --make-projects a new project registered with a template as\n"
    "  its type is made from that template for the rest of the run.\n";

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

} // namespace

int main(int argc, char** argv)
{
    portal::Options options;
    // The catalogue shipped beside the program (<prefix>/share/vellumtide/portal).
    options.data = vt::win32::SharedFile("portal");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the current one and moves i onto it, so the loop does not read
        // it again as an option. It gives false when the option came last.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--port") {
            if (!value(text))
                return Fail("--port needs a number");
            long long port = 0;
            // The range keeps the later cast to int lossless; 0 is accepted and asks for a free
            // port.
            if (!vt::win32::ReadWholeNumber(text, 0, 65535, port))
                return Fail("bad port \"" + text + "\"");
            options.port = static_cast<int>(port);
        } else if (arg == "--data" || arg == "--log" || arg == "--uploads") {
            std::string& target = arg == "--data" ? options.data : arg == "--log" ? options.log : options.uploads;
            if (!value(target) || target.empty())
                return Fail(arg + " needs a path");
        } else if (arg == "--control") {
            options.control = true;
        } else if (arg == "--make-projects") {
            options.makeProjects = true;
        } else {
            return Fail("unknown argument \"" + arg + "\"");
        }
    }
    // An existing folder is accepted as it is. mkdir makes one level, so a missing parent folder
    // ends the program here.
    if (!options.uploads.empty() && !IsFolder(options.uploads) && ::mkdir(options.uploads.c_str(), 0700) != 0)
        return Fail("cannot make the uploads folder \"" + options.uploads + "\"");

    portal::PortalData data;
    std::string error;
    if (!data.Load(options.data, error))
        return Fail(error);

    // The stop signals are taken by the wait below only; a closed connection must not end the
    // program.
    vt::serve::StopSignals stop;
    ::signal(SIGPIPE, SIG_IGN);
    if (!stop.Ready()) {
        std::fprintf(stderr, "portal-server: cannot watch for its termination signals: %s\n", std::strerror(errno));
        return 1;
    }

    // The server keeps a reference to data, so data must be declared first to outlive it.
    portal::PortalServer server(data, options);
    const int port = server.Bind();
    if (port <= 0) {
        std::fprintf(stderr, "portal-server: cannot listen on 127.0.0.1 port %d\n", options.port);
        return 1;
    }
    std::printf("PORT %d\n", port);
    // Output to a pipe is buffered, so without the flush a parent waiting for PORT would see
    // nothing while Serve blocks.
    std::fflush(stdout);
    stop.Serve([&] { server.Run(); }, [&] { server.Stop(); });
    return 0;
}
