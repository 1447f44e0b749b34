// backend_headless.cpp: the default display: windows keep their pixels in memory, timers run
// on a test clock that only moves when a test advances it, and input comes from the test API.
#include "platform/win32/backend.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace vt::win32::detail {

namespace {

std::atomic<uint64_t> g_testClock{0};
std::atomic<bool> g_wallClock{false};

uint64_t WallMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

class HeadlessBackend final : public DisplayBackend {
public:
    bool headless() const override { return true; }
    uint64_t now() override { return g_wallClock.load() ? WallMs() : g_testClock.load(); }
    void wait(ThreadQueue& q, int64_t timeoutMs) override
    {
        // On the test clock, timers cannot become due by waiting: only another thread's post
        // or a clock advance ends the wait. On the wall clock the wait ends when the next timer
        // is due. The bound keeps a waiting thread responsive to a closed display.
        std::unique_lock<std::mutex> lock(q.m);
        auto ready = [&] { return !q.posted.empty() || !q.sent.empty() || q.quit; };
        if (ready())
            return;
        int64_t bound = 200;
        if (g_wallClock.load() && timeoutMs >= 0 && timeoutMs < bound)
            bound = timeoutMs;
        q.cv.wait_for(lock, std::chrono::milliseconds(bound), ready);
    }
};

HeadlessBackend g_headless;
std::unique_ptr<DisplayBackend> g_installed;
std::atomic<DisplayBackend*> g_current{nullptr};

} // namespace

DisplayBackend& Backend()
{
    DisplayBackend* b = g_current.load();
    return b ? *b : g_headless;
}

void SetBackend(DisplayBackend* backend)
{
    g_current.store(backend);
    g_installed.reset(backend);
    WakeAllQueues();
}

void UseWallClock()
{
    g_wallClock.store(true);
    WakeAllQueues();
}

void AdvanceTestClock(uint64_t ms)
{
    g_testClock.fetch_add(ms);
    WakeAllQueues();
}

} // namespace vt::win32::detail
