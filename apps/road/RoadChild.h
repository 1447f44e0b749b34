// RoadChild.h: the road's programs as child processes: each started with an argument vector
// (never through a shell) in a folder of the road, its output into files of the run folder, and
// waited for with a time limit; the loopback portal kept running with its first line read.
//
// Error contract: Run answers false with the reason in `why` (not started, killed at the time
// limit, ended by a signal); the exit code is kept in `exitCode` whenever the program ended by
// itself. PortalChild::Start answers false with the reason and leaves nothing running.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vt::road {

struct ChildRun {
    std::vector<std::string> args; // args[0]: the program's path
    std::string folder;            // the current folder of the child
    std::vector<std::string> env;  // "NAME=value" added to (or replacing in) the road's own
    std::string out;               // standard output into this file ("" : discarded)
    std::string err;               // standard error into this file ("" : into out)
    int seconds = 60;              // time limit; then SIGTERM, 2 s later SIGKILL
    // Asked about five times a second while the child runs: true ends it at once (Run then
    // answers false with why "stopped").
    std::function<bool()> stopWhen;
};

// Runs the program to its end. True when it ended by itself (exitCode holds its code).
bool Run(const ChildRun& run, int& exitCode, std::string& why);

// The loopback portal program: started on port 0, its "PORT <n>" line read; stopped by closing
// its standard input (then SIGTERM, then SIGKILL) when the object goes.
class PortalChild {
public:
    PortalChild() = default;
    ~PortalChild();
    PortalChild(const PortalChild&) = delete;
    PortalChild& operator=(const PortalChild&) = delete;
    bool Start(const std::vector<std::string>& args, int seconds, std::string& why);
    int port() const { return m_port; }
    // Closes its input (it ends then) and waits for it: 5 seconds, then SIGTERM and 2 more, then
    // SIGKILL. "" when it ended on its input, else what it took.
    std::string Stop();

private:
    int m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
};

} // namespace vt::road
