// ServeUntilStopped.cpp: the stop signals read through a signalfd, the input and the serving
// thread's end watched by one poll; the stop repeated until the serving thread returns.
#include "platform/serve/ServeUntilStopped.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>

namespace vt::serve {

struct StopSignals::Mask {
    sigset_t before;
};

StopSignals::StopSignals(int input) : m_input(input), m_mask(new Mask)
{
    // Asked before the signal descriptor is made: with standard input closed, that descriptor
    // would take its number.
    m_watchInput = ::fcntl(input, F_GETFD) != -1;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, &m_mask->before);
    m_signals = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

StopSignals::~StopSignals()
{
    if (m_signals >= 0) {
        // The signals taken are dropped; the mask stays as it is.
        signalfd_siginfo info;
        while (::read(m_signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        ::close(m_signals);
    }
    delete m_mask;
}

StopSignals::Ended StopSignals::Serve(const std::function<void()>& serve, const std::function<void()>& stop)
{
    const int served = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::thread server([&] {
        serve();
        const uint64_t one = 1;
        if (served >= 0)
            (void)!::write(served, &one, sizeof one);
    });
    pollfd fds[3] = {{m_signals, POLLIN, 0}, {served, POLLIN, 0}, {m_watchInput ? m_input : -1, POLLIN, 0}};
    Ended ended = Ended::Served;
    for (bool waiting = m_signals >= 0 && served >= 0; waiting;) {
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents) {
            ended = Ended::Signal;
            break;
        }
        if (fds[1].revents)
            break;
        if (fds[2].revents) {
            char buf[256];
            const ssize_t n = ::read(m_input, buf, sizeof buf);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0) {
                ended = Ended::Input;
                break;
            }
        }
    }
    // The server may not have reached its listen loop yet: stop until it has returned.
    for (;;) {
        stop();
        if (served < 0)
            break;
        pollfd done = {served, POLLIN, 0};
        if (::poll(&done, 1, 20) > 0)
            break;
    }
    server.join();
    if (served >= 0)
        ::close(served);
    return ended;
}

} // namespace vt::serve
