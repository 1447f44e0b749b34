// EndSignals.cpp: the handlers of SIGTERM, SIGHUP and SIGINT: they record the signal in an
// atomic and write one byte into a self-pipe, nothing more (see EndSignals.h).
#include "platform/host/EndSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vt::host {

namespace {

std::atomic<int> g_signal{0};
std::atomic<int> g_interrupt{0}; // a Ctrl-C that cancels is pending
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");
int g_pipe[2] = {-1, -1};
int g_intPipe[2] = {-1, -1};
bool g_installed = false;
int g_saving = 0; // SaveUnderWay alive (the host's thread alone makes them)
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

void wake(int fd)
{
    if (fd >= 0) {
        const char byte = 1;
        (void)!::write(fd, &byte, 1); // a full pipe is already readable
    }
}

void onEndSignal(int sig)
{
    const int saved = errno;
    int expected = 0;
    g_signal.compare_exchange_strong(expected, sig); // the first signal is the one that ends
    wake(g_pipe[1]);
    errno = saved;
}

void onInterrupt(int)
{
    const int saved = errno;
    g_interrupt.store(1);
    wake(g_intPipe[1]);
    errno = saved;
}

bool makePipe(int p[2])
{
    if (p[0] >= 0) return true;
    if (::pipe2(p, O_CLOEXEC | O_NONBLOCK) == 0) return true;
    p[0] = p[1] = -1;
    return false;
}

} // namespace

bool InstallEndSignals(bool interactive)
{
    if (g_installed) return true;
    if (!makePipe(g_pipe) || !makePipe(g_intPipe)) return false;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    // Interrupted system calls go on (a save's writes, a lock's wait); the waits that must
    // notice the signal poll EndSignalFd() and InterruptFd().
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals) {
        // A signal ignored when the program started stays ignored (nohup ignores SIGHUP so that
        // the program outlives its terminal; a shell ignores SIGINT in a background job).
        struct sigaction was {};
        if (::sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        sa.sa_handler = sig == SIGINT && interactive ? onInterrupt : onEndSignal;
        if (::sigaction(sig, &sa, nullptr) != 0) return false;
    }
    g_installed = true;
    return true;
}

void RestoreEndSignals()
{
    if (!g_installed) return;
    for (int sig : kSignals) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) == 0 && (now.sa_handler == onEndSignal || now.sa_handler == onInterrupt))
            std::signal(sig, SIG_DFL);
    }
    g_installed = false;
}

int InterruptFd()
{
    return g_intPipe[0];
}

bool TakeInterrupt()
{
    if (!g_interrupt.exchange(0)) return false;
    char buf[64];
    while (g_intPipe[0] >= 0 && ::read(g_intPipe[0], buf, sizeof buf) > 0) {
    }
    return true;
}

bool StopRequested()
{
    return g_signal.load() != 0 || g_interrupt.load() != 0;
}

bool DrawingWorkStops()
{
    return g_interrupt.load() != 0 || (g_signal.load() != 0 && g_saving == 0);
}

SaveUnderWay::SaveUnderWay()
{
    ++g_saving;
}

SaveUnderWay::~SaveUnderWay()
{
    --g_saving;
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
    case SIGINT: return "SIGINT";
    default: return "a signal";
    }
}

} // namespace vt::host
