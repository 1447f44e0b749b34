// ChildProcess.cpp: fork, a line pipe from child to parent, wait and kill.
#include "testing/ChildProcess.h"

#include "testing/Guard.h"

#include <algorithm>

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vt::testing {

// Runs a function in a forked child that reports to its parent line by line through a pipe. The
// constructor forks and leaves each side one end of the pipe: the child writes with Send, the
// parent collects with ReadLine and then ends with Wait or Kill. When the pipe or the fork fails,
// m_pid stays -1 and started() is false.
ChildProcess::ChildProcess(const std::function<int(ChildProcess&)>& body, unsigned timeLimitSeconds)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    // Text still buffered at the fork would be copied into the child and could come out twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid == 0) {
        close(fds[0]);
        m_write = fds[1];
        if (timeLimitSeconds > 0) {
            // A guard against a child that hangs, never the time its work is given (Guard.h).
            signal(SIGALRM, SIG_DFL);
            // With a factor of 1, a limit of 5 becomes 300 seconds and a limit of 400 stays 400.
            alarm(static_cast<unsigned>(GuardSeconds(static_cast<int>(std::max<unsigned>(timeLimitSeconds, kGuardSeconds)))));
        }
        int rc = body(*this);
        _exit(rc);
    }
    // While the parent held this end open, ReadLine would never see the end of the child's output.
    close(fds[1]);
    m_pid = pid;
    m_read = fds[0];
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0)
        Kill();
    if (m_read >= 0)
        close(m_read);
}

void ChildProcess::Send(const std::string& line)
{
    std::string s = line + "\n";
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(m_write, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

bool ChildProcess::ReadLine(std::string& line)
{
    // One read may bring several lines or part of one: "a\nb" answers "a" and keeps "b" in
    // m_pending for the next call.
    for (;;) {
        size_t nl = m_pending.find('\n');
        if (nl != std::string::npos) {
            line = m_pending.substr(0, nl);
            m_pending.erase(0, nl + 1);
            return true;
        }
        char buf[4096];
        ssize_t n = read(m_read, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        m_pending.append(buf, static_cast<size_t>(n));
    }
}

int ChildProcess::Wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the pid may be reused by the system, so a later Kill must not signal it.
    m_pid = -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

void ChildProcess::Kill()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    Wait();
}

bool BecomeUser(uid_t uid, gid_t gid)
{
    // The groups go first, because after setuid the process may no longer change them.
    return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0 && geteuid() == uid;
}

} // namespace vt::testing
