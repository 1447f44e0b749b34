// ServeUntilStopped_test.cpp: a server that ignores a stop made before its loop runs still ends
// on the end of its input, on a signal, and with its input closed from the start.
#include "platform/serve/ServeUntilStopped.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using vt::serve::StopSignals;
using namespace std::chrono_literals;

// Like the HTTP library's server: a stop made before the loop runs does nothing.
struct LateServer {
    std::chrono::milliseconds startsAfter{0};
    bool endsByItself = false;
    std::atomic<bool> running{false};
    std::atomic<bool> stopped{false};
    void Serve()
    {
        std::this_thread::sleep_for(startsAfter);
        running = true;
        while (!stopped && !endsByItself)
            std::this_thread::sleep_for(1ms);
    }
    void Stop()
    {
        if (running)
            stopped = true;
    }
};

TEST(ServeUntilStopped, EndsOnInputEndSignalOrItsOwnEnd)
{
    enum Trigger { InputEnds, SignalComes, InputClosedThenSignal, ServerEnds };
    struct Case {
        const char* name;
        Trigger trigger;
        std::chrono::milliseconds startsAfter;
        StopSignals::Ended expected;
    } cases[] = {
        {"input ends before the loop runs", InputEnds, 150ms, StopSignals::Ended::Input},
        {"input ends while it serves", InputEnds, 0ms, StopSignals::Ended::Input},
        {"SIGTERM before the loop runs", SignalComes, 150ms, StopSignals::Ended::Signal},
        {"input closed at start, SIGTERM later", InputClosedThenSignal, 0ms, StopSignals::Ended::Signal},
        {"the server ends by itself", ServerEnds, 0ms, StopSignals::Ended::Served},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int pipeFds[2];
        ASSERT_EQ(0, ::pipe(pipeFds));
        if (c.trigger == InputClosedThenSignal)
            ::close(pipeFds[0]); // its number is free: the signal descriptor may take it
        LateServer server;
        server.startsAfter = c.startsAfter;
        server.endsByItself = c.trigger == ServerEnds;
        StopSignals::Ended ended;
        {
            StopSignals signals(pipeFds[0]);
            ASSERT_TRUE(signals.Ready());
            // Sent to this thread: another thread of the test program may take SIGTERM itself.
            const pthread_t waiter = ::pthread_self();
            std::thread trigger([&] {
                if (c.trigger == InputEnds)
                    ::close(pipeFds[1]);
                else if (c.trigger != ServerEnds)
                    ::pthread_kill(waiter, SIGTERM);
            });
            const auto started = std::chrono::steady_clock::now();
            ended = signals.Serve([&] { server.Serve(); }, [&] { server.Stop(); });
            trigger.join();
            EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        }
        EXPECT_EQ(static_cast<int>(c.expected), static_cast<int>(ended));
        EXPECT_TRUE(server.running);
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
    std::thread writer([&] {
        ASSERT_EQ(5, ::write(pipeFds[1], "text\n", 5));
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(server.stopped);
        ::close(pipeFds[1]);
    });
    EXPECT_EQ(static_cast<int>(StopSignals::Ended::Input),
              static_cast<int>(signals.Serve([&] { server.Serve(); }, [&] { server.Stop(); })));
    writer.join();
    ::close(pipeFds[0]);
}

} // namespace
