// SpawnedProgram.cpp: a test's child programs (see the header).
#include "testing/SpawnedProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

// Starts child programs with posix_spawn, waits for them under a time limit and collects what they
// print. SpawnChild hands back a pid for WaitChild and the test's pipe ends, which stay the
// caller's to close; ReadAll can drain the output ends. ShellOutput stands apart and does its
// whole run through popen.
extern char** environ;

namespace vt::testing {

namespace {

void ClosePair(int p[2])
{
    for (int i = 0; i < 2; ++i)
        if (p[i] >= 0)
            ::close(p[i]);
}

} // namespace

int SpawnChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int* in, int* out,
               int* err, bool errToOut)
{
    int pin[2] = {-1, -1}, pout[2] = {-1, -1}, perr[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe ends themselves out of the child, while the dup2 copies on 0, 1 and
    // 2 lose that flag and survive the exec. A pair that was not opened stays at -1, which
    // ClosePair skips.
    if ((in && ::pipe2(pin, O_CLOEXEC) != 0) || (out && ::pipe2(pout, O_CLOEXEC) != 0) ||
        (err && ::pipe2(perr, O_CLOEXEC) != 0)) {
        ClosePair(pin);
        ClosePair(pout);
        ClosePair(perr);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in)
        posix_spawn_file_actions_adddup2(&actions, pin[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out) {
        posix_spawn_file_actions_adddup2(&actions, pout[1], 1);
        if (errToOut)
            posix_spawn_file_actions_adddup2(&actions, pout[1], 2);
    }
    // Added after the errToOut action, so a separate err pipe wins when both are asked for.
    if (err)
        posix_spawn_file_actions_adddup2(&actions, perr[1], 2);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
        envText.emplace_back(*e);
    envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
    // These pointers borrow from envText, so it must be complete first: growing it later could
    // move the strings.
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ClosePair(pin);
        ClosePair(pout);
        ClosePair(perr);
        return -1;
    }
    if (in) {
        ::close(pin[0]);
        *in = pin[1];
    }
    // The test's copy of the write end has to go, or reading the pipe would never reach its end.
    if (out) {
        ::close(pout[1]);
        *out = pout[0];
    }
    if (err) {
        ::close(perr[1]);
        *err = perr[0];
    }
    return pid;
}

int WaitChild(int pid, int seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int status = 0;
        // Polled before the deadline is looked at, so even a limit of 0 seconds gets one check. A
        // child killed by SIGKILL (9) gives 128 + 9 = 137.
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

std::string ReadAll(int fd)
{
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<size_t>(n));
    return out;
}

std::string ShellOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

} // namespace vt::testing
