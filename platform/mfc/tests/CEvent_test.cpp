// CEvent_test.cpp: manual-reset events release every waiter, automatic ones one wait per set.
#include "platform/mfc/CEvent.h"
#include "testing/Guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Polls until pred() holds (a loaded machine may be slow to wake a thread), the guard of
// Guard.h at most.
template <class Pred>
bool Eventually(Pred pred)
{
    // The deadline is taken once, before the first test. pred runs repeatedly, so it must be free
    // of side effects.
    for (const auto until = vt::testing::GuardDeadline(); !pred() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Tested once more, so a condition that came true during the last sleep still counts.
    return pred();
}

} // namespace

TEST(CEvent, StateAfterSetAndReset)
{
    struct Case {
        const char* id;
        BOOL manual;
        BOOL initial;
        void (*act)(CEvent&);
        // The sequence shows whether a wait uses up the event: {true, true} for one that stays
        // set, {true, false} for one that a successful wait resets.
        std::vector<bool> waits; // successive Lock(0) results
    };
    const Case cases[] = {
        {"manual, not set", TRUE, FALSE, [](CEvent&) {}, {false}},
        {"manual, set at creation stays set", TRUE, TRUE, [](CEvent&) {}, {true, true}},
        {"manual, set then reset", TRUE, FALSE, [](CEvent& e) { e.SetEvent(); e.ResetEvent(); }, {false}},
        {"automatic, set releases one wait", FALSE, FALSE, [](CEvent& e) { e.SetEvent(); }, {true, false}},
        {"automatic, two sets are one", FALSE, FALSE, [](CEvent& e) { e.SetEvent(); e.SetEvent(); }, {true, false}},
        {"automatic, set at creation", FALSE, TRUE, [](CEvent&) {}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The constructor takes the initial state first and the reset kind second, the reverse of
        // the order in Case.
        CEvent e(c.initial, c.manual);
        c.act(e);
        // Lock(0) tests without blocking, but a success resets an automatic event, so each result
        // depends on the waits before it.
        for (bool want : c.waits)
            EXPECT_EQ(e.Lock(0) != FALSE, want);
    }
}

TEST(CEvent, ManualResetReleasesEveryWaiter)
{
    CEvent e(FALSE, TRUE);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(e, INFINITE) == WAIT_OBJECT_0)
                ++released;
        });
    // Gives the threads time to block. One that arrives after SetEvent still gets through, because
    // a manual event stays set, so a slow start cannot hang the joins.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(released, 0);
    e.SetEvent();
    // Joining first makes sure all four increments are in before the count is read.
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released, 4);
    EXPECT_TRUE(e.Lock(0)) << "a manual-reset event stays set";
}

TEST(CEvent, AutoResetReleasesOneWaiterPerSet)
{
    CEvent e; // automatic, not set
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            // Waits without a time limit, so three threads need three separate sets before the
            // joins below can return.
            if (e.Lock())
                ++released;
        });
    // No thread has to be waiting yet: the event stays set until one wait takes it.
    e.SetEvent();
    // Each release is confirmed before the next set. Two sets with no wait between them count as
    // one, which would leave a thread blocked and its join waiting forever.
    ASSERT_TRUE(Eventually([&] { return released == 1; }));
    // Leaves time for a second thread to get through, which would show as a count above 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(released, 1);
    e.SetEvent();
    ASSERT_TRUE(Eventually([&] { return released == 2; }));
    e.SetEvent();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released, 3);
    EXPECT_FALSE(e.Lock(0));
}

TEST(CEvent, WaitTimesOutAndNamedEventsAreShared)
{
    // Two objects with the same name refer to one event, so a set through a is seen by a wait
    // through b.
    CEvent a(FALSE, TRUE, "shared wake-up");
    CEvent b(FALSE, TRUE, "shared wake-up");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(b, 60), WAIT_TIMEOUT);
    // Asks for 55 ms instead of the full 60, leaving room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55));
    a.SetEvent();
    EXPECT_TRUE(b.Lock(0));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}
