// RoadChild.cpp: posix_spawn with file actions for the road's programs, a polling wait with a
// time limit, and the loopback portal started with pipes on its standard streams.
#include "apps/road/RoadChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

// Spawns programs directly from argument vectors and accounts for how each one ended. Run is the
// one-shot path: spawn, wait, classify the status, all before it returns. PortalChild splits the
// same path in two, Start leaving the program running and Stop ending it, with m_pid and m_stdin
// held between the two and -1 marking each as nothing to release. Both paths wait through Reap and
// fall back to End when that wait gives up.
extern char** environ;

namespace vt::road {

namespace {

// The road's environment with the child's values put in place of those of the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // The '=' is part of the comparison, so only whole names match: for an inherited HOME=/a
        // the first five characters of x must be "HOME=", and an extra HOMEDIR=/b does not replace
        // it.
        for (const std::string& x : extra)
            replaced = replaced || x.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The pointers lead into the strings of `texts`, so that vector must stay alive and unchanged
// until the spawn call returns. The closing null is how the spawned program finds the end of the
// list.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    for (std::string& t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Waits up to `ms` (-1: for ever) for the child; true with its status when it ended. `stop`,
// when given, is asked every 200 ms and ends the wait (false, stopped set) when it says so.
bool Reap(int pid, int ms, int& status, const std::function<bool()>& stop = {}, bool* stopped = nullptr)
{
    auto lastAsked = std::chrono::steady_clock::now();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    for (;;) {
        // Asked before the clock is looked at, so a child that has ended by the deadline counts as
        // ended. A negative `ms` makes this call block, and `stop` is then not polled.
        const int r = ::waitpid(pid, &status, ms < 0 ? 0 : WNOHANG);
        if (r == pid)
            return true;
        // An interrupted wait is tried again; another error, such as no such child, gives the same
        // false as running out of time.
        if (r < 0 && errno != EINTR)
            return false;
        if (ms >= 0 && std::chrono::steady_clock::now() >= until)
            return false;
        if (stop && std::chrono::steady_clock::now() - lastAsked >= std::chrono::milliseconds(200)) {
            lastAsked = std::chrono::steady_clock::now();
            if (stop()) {
                if (stopped)
                    *stopped = true;
                return false;
            }
        }
        if (ms >= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Ends a child that outlived its time: SIGTERM, 2 seconds, SIGKILL. False when it took SIGKILL.
bool End(int pid)
{
    int status = 0;
    ::kill(pid, SIGTERM);
    // The status is dropped: callers learn only which signal was enough. SIGKILL cannot be caught,
    // so the second wait has no limit and serves to collect the child, which would otherwise stay
    // a zombie.
    if (Reap(pid, 2000, status))
        return true;
    ::kill(pid, SIGKILL);
    Reap(pid, -1, status);
    return false;
}

} // namespace

bool Run(const ChildRun& run, int& exitCode, std::string& why)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, run.out.empty() ? "/dev/null" : run.out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added. Descriptor 1 is already open here, so the
    // copy shares its file and offset, and the two streams do not overwrite each other.
    if (run.err.empty())
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Added after the opens, so relative `out` and `err` paths are resolved in the road's current
    // folder, not in the child's.
    if (!run.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());
    std::vector<std::string> args = run.args;
    std::vector<std::string> env = ChildEnvironment(run.env);
    std::vector<char*> argv = Pointers(args), envp = Pointers(env);
    int pid = -1;
    // posix_spawn hands back the error number itself and does not search PATH, so args must hold
    // at least the program's path.
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        why = std::string("it could not be started: ") + std::strerror(rc);
        return false;
    }
    int status = 0;
    bool stopped = false;
    // Zero seconds allows a single check, and a negative limit waits without end. `stopped` tells
    // a stop request from a timeout, as Reap answers false for both.
    if (!Reap(pid, run.seconds * 1000, status, run.stopWhen, &stopped)) {
        End(pid);
        why = stopped ? "stopped" : "it was still running after " + std::to_string(run.seconds) + " seconds and was ended";
        return false;
    }
    if (WIFSIGNALED(status)) {
        why = std::string("it was ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
              strsignal(WTERMSIG(status)) + ")";
        return false;
    }
    // Reap does not ask for stopped children, so a status that is not a signal's is a normal exit.
    // On the false paths exitCode keeps the caller's value.
    exitCode = WEXITSTATUS(status);
    return true;
}

PortalChild::~PortalChild()
{
    Stop();
}

// Overwrites m_pid and m_stdin, so a portal already running must be stopped first.
bool PortalChild::Start(const std::vector<std::string>& args, int seconds, std::string& why)
{
    int in[2], out[2];
    // Close-on-exec keeps the child from inheriting in[1]; with its own copy of the write end it
    // would never see its input close. The dup2 actions below clear the flag on descriptors 0 and
    // 1 only.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return why = std::strerror(errno), false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> a = args;
    std::vector<char*> argv = Pointers(a);
    const int rc = posix_spawn(&m_pid, a[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_stdin = in[1];
    if (rc != 0) {
        // The pid is unspecified after a failed spawn; with -1 here, Stop only closes m_stdin and
        // signals nothing.
        m_pid = -1;
        ::close(out[0]);
        Stop();
        why = std::string("it could not be started: ") + std::strerror(rc);
        return false;
    }
    // The first line says the port once it listens.
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool ended = false;
    while (!ended) {
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
        if (left <= 0)
            break;
        pollfd p{out[0], POLLIN, 0};
        // A timeout or an interrupted poll goes round again, where the time left is worked out
        // anew.
        if (::poll(&p, 1, left) <= 0)
            continue;
        char c = 0;
        const ssize_t n = ::read(out[0], &c, 1);
        // A read of 0 means the child closed its output, which shows only because the road closed
        // its own copy of out[1] above.
        if (n <= 0 || c == '\n')
            ended = true;
        else
            line += c;
    }
    ::close(out[0]);
    // "PORT 40123" gives 40123 from offset 5; "PORT 0" and "PORT x" both give 0 and are refused.
    if (line.rfind("PORT ", 0) != 0 || std::atoi(line.c_str() + 5) <= 0) {
        why = !ended ? "it did not say its port within " + std::to_string(seconds) + " seconds"
              : line.empty() ? std::string("it ended without saying its port")
                             : "it said \"" + line + "\" instead of its port";
        Stop();
        return false;
    }
    m_port = std::atoi(line.c_str() + 5);
    return true;
}

std::string PortalChild::Stop()
{
    // Closing the pipe is the request to end, so it comes before the wait. Resetting the members
    // makes a second call, such as the destructor's after an explicit Stop, do nothing and answer
    // "".
    if (m_stdin >= 0)
        ::close(m_stdin);
    m_stdin = -1;
    std::string how;
    if (m_pid > 0) {
        int status = 0;
        if (!Reap(m_pid, 5000, status))
            how = End(m_pid) ? "it was still running 5 seconds after its input closed: ended by SIGTERM"
                             : "it was still running 5 seconds after its input closed and 2 after SIGTERM: killed";
    }
    m_pid = -1;
    m_port = 0;
    return how;
}

} // namespace vt::road
