// ServeUntilStopped_test.cpp: a server that ignores a stop made before its loop runs still ends
// on the end of its input, on a signal, and with its input closed from the start.
#include "platform/serve/ServeUntilStopped.h"

#include "testing/Guard.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using vt::serve::StopSignals;
using namespace std::chrono_literals;

// Like the HTTP library's server: a stop made before the loop runs does nothing. A late server
// reaches its loop only once a stop was asked of it. Its loop gives up at the guard of
// Guard.h (a stop that never came), and says so.
struct LateServer {
    bool late = false;
    bool endsByItself = false;
    std::atomic<bool> running{false};
    std::atomic<bool> stopped{false};
    std::atomic<bool> stopAsked{false};
    std::atomic<bool> gaveUp{false};
    void Serve()
    {
        const auto until = vt::testing::GuardDeadline();
        while (late && !stopAsked && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        running = true;
        while (!stopped && !endsByItself) {
            if (std::chrono::steady_clock::now() > until) {
                gaveUp = true;
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
    }
    void Stop()
    {
        stopAsked = true;
        if (running)
            stopped = true;
    }
};

// Waits until `reached` holds (the guard of Guard.h at most).
bool Eventually(const std::function<bool()>& reached)
{
    for (const auto until = vt::testing::GuardDeadline(); !reached() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(1ms);
    return reached();
}

TEST(ServeUntilStopped, EndsOnInputEndSignalOrItsOwnEnd)
{
    enum Trigger { InputEnds, SignalComes, InputClosedThenSignal, ServerEnds };
    // When the trigger comes: before the server's loop runs (the server waits for a stop),
    // once it serves, or whenever it comes.
    enum When { BeforeTheLoop, WhileServing, AnyTime };
    struct Case {
        const char* name;
        Trigger trigger;
        When when;
        StopSignals::Ended expected;
    } cases[] = {
        {"input ends before the loop runs", InputEnds, BeforeTheLoop, StopSignals::Ended::Input},
        {"input ends while it serves", InputEnds, WhileServing, StopSignals::Ended::Input},
        {"SIGTERM before the loop runs", SignalComes, BeforeTheLoop, StopSignals::Ended::Signal},
        {"input closed at start, SIGTERM later", InputClosedThenSignal, WhileServing, StopSignals::Ended::Signal},
        {"the server ends by itself", ServerEnds, AnyTime, StopSignals::Ended::Served},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int pipeFds[2];
        ASSERT_EQ(0, ::pipe(pipeFds));
        if (c.trigger == InputClosedThenSignal)
            ::close(pipeFds[0]); // its number is free: the signal descriptor may take it
        LateServer server;
        server.late = c.when == BeforeTheLoop;
        server.endsByItself = c.trigger == ServerEnds;
        StopSignals::Ended ended;
        {
            StopSignals signals(pipeFds[0]);
            ASSERT_TRUE(signals.Ready());
            // Sent to this thread: another thread of the test program may take SIGTERM itself.
            const pthread_t waiter = ::pthread_self();
            std::thread trigger([&] {
                if (c.when == WhileServing) {
                    EXPECT_TRUE(Eventually([&] { return server.running.load(); })) << "the server serves";
                }
                if (c.trigger == InputEnds)
                    ::close(pipeFds[1]);
                else if (c.trigger != ServerEnds)
                    ::pthread_kill(waiter, SIGTERM);
            });
            ended = signals.Serve([&] { server.Serve(); }, [&] { server.Stop(); });
            trigger.join();
        }
        EXPECT_EQ(static_cast<int>(c.expected), static_cast<int>(ended));
        EXPECT_TRUE(server.running);
        EXPECT_FALSE(server.gaveUp) << "the server was stopped";
        if (c.trigger != InputEnds)
            ::close(pipeFds[1]);
        if (c.trigger != InputClosedThenSignal)
            ::close(pipeFds[0]);
    }
}

TEST(ServeUntilStopped, InputTextDoesNotEndIt)
{
    int pipeFds[2];
    ASSERT_EQ(0, ::pipe(pipeFds));
    LateServer server;
    StopSignals signals(pipeFds[0]);
    // Text, once read, is followed by more: the loop that reads the second did not end on the
    // first.
    auto read = [&] {
        return Eventually([&] {
            int unread = -1;
            return ::ioctl(pipeFds[0], FIONREAD, &unread) == 0 && unread == 0;
        });
    };
    std::thread writer([&] {
        ASSERT_EQ(5, ::write(pipeFds[1], "text\n", 5));
        EXPECT_TRUE(read()) << "the text was read";
        ASSERT_EQ(5, ::write(pipeFds[1], "more\n", 5));
        EXPECT_TRUE(read()) << "the loop read on after the text";
        EXPECT_FALSE(server.stopped);
        ::close(pipeFds[1]);
    });
    EXPECT_EQ(static_cast<int>(StopSignals::Ended::Input),
              static_cast<int>(signals.Serve([&] { server.Serve(); }, [&] { server.Stop(); })));
    writer.join();
    ::close(pipeFds[0]);
}

} // namespace
