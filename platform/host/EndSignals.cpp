// EndSignals.cpp: the handlers of SIGTERM and SIGHUP: they record the signal in an atomic and
// write one byte into a self-pipe, nothing more (see EndSignals.h).
#include "platform/host/EndSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vt::host {

namespace {

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");
int g_pipe[2] = {-1, -1};
bool g_installed = false;

void onEndSignal(int sig)
{
    const int saved = errno;
    int expected = 0;
    g_signal.compare_exchange_strong(expected, sig); // the first signal is the one that ends
    if (g_pipe[1] >= 0) {
        const char byte = 1;
        (void)!::write(g_pipe[1], &byte, 1); // a full pipe is already readable
    }
    errno = saved;
}

} // namespace

bool InstallEndSignals()
{
    if (g_installed) return true;
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    struct sigaction sa {};
    sa.sa_handler = onEndSignal;
    sigemptyset(&sa.sa_mask);
    // Interrupted system calls go on (a save's writes, a lock's wait); the waits that must
    // notice the signal poll EndSignalFd().
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP}) {
        // A signal ignored when the program started stays ignored (nohup ignores SIGHUP so that
        // the program outlives its terminal).
        struct sigaction was {};
        if (::sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        if (::sigaction(sig, &sa, nullptr) != 0) return false;
    }
    g_installed = true;
    return true;
}

void RestoreEndSignals()
{
    if (!g_installed) return;
    for (int sig : {SIGTERM, SIGHUP}) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == onEndSignal) std::signal(sig, SIG_DFL);
    }
    g_installed = false;
}

int EndSignal()
{
    return g_signal.load();
}

int EndSignalFd()
{
    return g_pipe[0];
}

const char* EndSignalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

} // namespace vt::host
