// message_test.cpp: posting across threads, sending, nested loops and WM_QUIT, and timers
// on the test clock.
#include "WindowFixture.h"

#include <atomic>
#include <memory>
#include <thread>

using namespace vt::win32;
using namespace vt::win32::testing;

namespace {

class MessageTest : public WindowTest {};

TEST_F(MessageTest, PostsFromAnotherThreadArriveInOrderWithWholePointers)
{
    HWND w = TopLevel(0, 0, 10, 10, WS_POPUP);
    auto object = std::make_unique<int>(42);
    const LPARAM wide = static_cast<LPARAM>(0x7FEDCBA987654321LL);
    const int count = 2000;
    std::thread poster([&] {
        for (int i = 0; i < count; ++i)
            PostMessage(w, WM_USER + 1, static_cast<WPARAM>(i), i % 2 ? wide : reinterpret_cast<LPARAM>(object.get()));
        PostMessage(w, WM_USER + 2, 0, 0);
    });
    bool done = false;
    Handlers()[WM_USER + 2] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
        done = true;
        return 0;
    };
    RunMessageLoopUntil([&] { return done; });
    poster.join();
    auto got = Messages(WM_USER + 1);
    ASSERT_EQ(got.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[static_cast<size_t>(i)].wParam, static_cast<WPARAM>(i));
        if (i % 2)
            EXPECT_EQ(got[static_cast<size_t>(i)].lParam, wide);
        else
            EXPECT_EQ(*reinterpret_cast<int*>(got[static_cast<size_t>(i)].lParam), 42);
    }
    DestroyWindow(w);
}

TEST_F(MessageTest, SendIsSynchronousAndAnswersFromTheOwnerThread)
{
    HWND w = TopLevel(0, 0, 10, 10, WS_POPUP);
    Handlers()[WM_USER] = [](HWND, WPARAM wp, LPARAM lp) -> LRESULT { return static_cast<LRESULT>(wp) + lp; };
    EXPECT_EQ(SendMessage(w, WM_USER, 40, 2), 42);
    EXPECT_EQ(Messages(WM_USER).size(), 1u); // handled before SendMessage returned

    std::atomic<LRESULT> answer{0};
    std::thread sender([&] {
        answer = SendMessage(w, WM_USER, 5, 6);
        PostMessage(w, WM_NULL, 0, 0); // wakes the loop: a sent message alone does not end GetMessage
    });
    RunMessageLoopUntil([&] { return Messages(WM_USER).size() == 2; });
    sender.join();
    EXPECT_EQ(answer.load(), 11);
    EXPECT_EQ(SendMessage(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0), 0);
    DestroyWindow(w);
}

// A handle is the window's address, and a window made later may get the same one: what was
// posted or sent to a window and not yet taken goes with it, so that it can never reach a
// later window (a dialog's posted Cancel once closed the next dialog made at its address).
TEST_F(MessageTest, WhatIsQueuedForAWindowGoesWithIt)
{
    HWND gone = TopLevel(0, 0, 10, 10, WS_POPUP);
    HWND goneChild = Child(gone, 1, 0, 0, 5, 5);
    PostMessage(gone, WM_USER + 1, 1, 0);
    PostMessage(goneChild, WM_USER + 1, 2, 0);
    DestroyWindow(gone);
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u) << "nothing is left queued for a window once it is gone";

    gone = TopLevel(0, 0, 10, 10, WS_POPUP);
    goneChild = Child(gone, 1, 0, 0, 5, 5);
    HWND stays = TopLevel(0, 0, 10, 10, WS_POPUP);
    PostMessage(gone, WM_USER + 1, 1, 0);
    PostMessage(goneChild, WM_USER + 1, 2, 0);
    PostMessage(stays, WM_USER + 1, 3, 0);
    PostMessage(nullptr, WM_USER + 1, 4, 0); // the thread's own
    PostMessage(gone, WM_USER + 1, 5, 0);
    DestroyWindow(gone);

    std::vector<WPARAM> left;
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE))
        left.push_back(msg.wParam);
    EXPECT_EQ(left, (std::vector<WPARAM>{3, 4}));
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);

    // Windows made afterwards (some may take the freed address) get nothing of it.
    PostMessage(stays, WM_USER + 1, 6, 0);
    gone = TopLevel(0, 0, 10, 10, WS_POPUP);
    goneChild = Child(gone, 1, 0, 0, 5, 5);
    PostMessage(goneChild, WM_USER + 1, 7, 0);
    DestroyWindow(gone);
    HWND later = TopLevel(0, 0, 10, 10, WS_POPUP);
    HWND laterChild = Child(later, 1, 0, 0, 5, 5);
    Log().clear();
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    auto got = Messages(WM_USER + 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, stays);
    EXPECT_EQ(got[0].wParam, 6u);
    (void)laterChild;
    DestroyWindow(later);
    DestroyWindow(stays);
}

TEST_F(MessageTest, NestedModalLoopsEndInOrderAndPassQuitOutward)
{
    HWND w = TopLevel(0, 0, 10, 10, WS_POPUP);
    std::vector<std::string> trace;
    bool innerDone = false;
    Handlers()[WM_USER + 1] = [&](HWND h, WPARAM, LPARAM) -> LRESULT {
        trace.push_back("modal begins");
        PostMessage(h, WM_USER + 2, 0, 0);
        bool ended = RunMessageLoopUntil([&] { return innerDone; });
        trace.push_back(ended ? "modal ended" : "modal quit");
        PostQuitMessage(7);
        return 0;
    };
    Handlers()[WM_USER + 2] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
        trace.push_back("inside modal");
        innerDone = true;
        return 0;
    };
    PostMessage(w, WM_USER + 1, 0, 0);
    EXPECT_EQ(RunMessageLoop(), 7);
    EXPECT_EQ(trace, (std::vector<std::string>{"modal begins", "inside modal", "modal ended"}));

    // A WM_QUIT inside a modal loop ends it and still reaches the outer loop.
    Handlers()[WM_USER + 3] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
        PostQuitMessage(9);
        bool ended = RunMessageLoopUntil([] { return false; });
        trace.push_back(ended ? "modal ended" : "modal quit");
        return 0;
    };
    PostMessage(w, WM_USER + 3, 0, 0);
    EXPECT_EQ(RunMessageLoop(), 9);
    EXPECT_EQ(trace.back(), "modal quit");
    DestroyWindow(w);
}

TEST_F(MessageTest, TimerFiresOnlyOnceTheClockPassesItAndRepeats)
{
    HWND w = TopLevel(0, 0, 10, 10, WS_POPUP);
    ASSERT_NE(SetTimer(w, 5003, 500, nullptr), 0u);
    struct Step {
        uint64_t advance;
        size_t timersSoFar;
    } steps[] = {
        {0, 0}, {499, 0}, {1, 1}, {1, 1}, {498, 1}, {1, 2}, {1750, 3}, // a late timer fires once, not three times
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.advance);
        test::AdvanceClock(s.advance);
        test::PumpMessages();
        EXPECT_EQ(Messages(WM_TIMER).size(), s.timersSoFar);
    }
    EXPECT_EQ(Messages(WM_TIMER).back().wParam, 5003u);
    SetTimer(w, 5003, 250, nullptr); // set again: replaced, counted from now
    test::AdvanceClock(249);
    test::PumpMessages();
    EXPECT_EQ(Messages(WM_TIMER).size(), 3u);
    test::AdvanceClock(1);
    test::PumpMessages();
    EXPECT_EQ(Messages(WM_TIMER).size(), 4u);
    EXPECT_TRUE(KillTimer(w, 5003));
    EXPECT_FALSE(KillTimer(w, 5003));
    test::AdvanceClock(10000);
    test::PumpMessages();
    EXPECT_EQ(Messages(WM_TIMER).size(), 4u);

    // Timers of a destroyed window go with it.
    SetTimer(w, 1, 10, nullptr);
    DestroyWindow(w);
    test::AdvanceClock(20);
    EXPECT_EQ(test::PumpMessages(), 0);
}

} // namespace
