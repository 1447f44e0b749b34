// ChildProcess.h: a forked child process for tests that need a second process on the same
// files (record locks, crashes): it runs a function, can send lines to the parent, and can be
// waited for or killed outright.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace vt::testing {

class ChildProcess {
public:
    // Forks; the child runs body (whose answer becomes its exit code) and ends without running
    // the parent's exit handlers or test framework. With a time limit the child is ended by
    // SIGALRM (Wait answers 128 + 14) when it runs longer, e.g. blocked on a lock for good: a
    // guard against a hang, so never less than the guard of Guard.h (scaled as it says).
    explicit ChildProcess(const std::function<int(ChildProcess&)>& body, unsigned timeLimitSeconds = 0);
    ~ChildProcess();  // kills and reaps a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    // In the child: sends one line to the parent.
    void Send(const std::string& line);
    // In the parent: the next line the child sent; false once the child closed its end.
    bool ReadLine(std::string& line);
    // Waits for the child: its exit code, or 128 + signal when a signal ended it.
    int Wait();
    // Ends the child with SIGKILL (no clean-up of any kind in the child) and reaps it.
    void Kill();

private:
    int m_pid = -1;
    int m_read = -1;
    int m_write = -1;
    std::string m_pending;
};

// In a child of a test that runs as root: becomes the user `uid` of group `gid` (and no other
// group), so that the child meets the permissions another user meets (root passes most of
// them). False when the process may not change its user.
bool BecomeUser(uid_t uid, gid_t gid);

} // namespace vt::testing
