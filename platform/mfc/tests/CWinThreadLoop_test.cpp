// CWinThreadLoop_test.cpp: the thread message loop: thread messages through the message map,
// timers of the thread through their procedure, WM_QUIT's code answered.
#include "platform/mfc/CWinThread.h"

#include <gtest/gtest.h>

#include "platform/win32/dialog.h"
#include "platform/win32/display.h"
#include "platform/win32/message.h"
#include "platform/win32/window.h"

#include <vector>

namespace {

const UINT kPing = RegisterWindowMessage("VtTestPing");
int g_timerCalls = 0;

class PingThread : public CWinThread {
public:
    afx_msg void OnPing(WPARAM w, LPARAM) { pings.push_back(static_cast<int>(w)); }
    std::vector<int> pings;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PingThread, CWinThread)
    ON_REGISTERED_THREAD_MESSAGE(kPing, &PingThread::OnPing)
END_MESSAGE_MAP()

TEST(CWinThreadLoopTest, ThreadMessagesGoToTheMapAndThreadTimersToTheirProcedure)
{
    PingThread t;
    MSG peek;
    ::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue exists from here on
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), kPing, 1, 0));
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), kPing, 2, 0));
    g_timerCalls = 0;
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        ++g_timerCalls;
        KillTimer(nullptr, id);
        PostQuitMessage(7);
    });
    vt::win32::test::AdvanceClock(20);
    EXPECT_EQ(t.RunMessageLoop(), 7);
    EXPECT_EQ(t.pings, (std::vector<int>{1, 2}));
    EXPECT_EQ(g_timerCalls, 1);
}

} // namespace

namespace {

TEST(CWinThreadLoopTest, PumpMessageHandlesOneMessageAndAnswersFalseForQuit)
{
    static std::vector<UINT> seen;
    seen.clear();
    WNDCLASS wc{};
    wc.lpszClassName = "VtPumpProbe";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m >= WM_USER)
            seen.push_back(m);
        return ::DefWindowProc(h, m, w, l);
    };
    ::RegisterClass(&wc);
    HWND probe = ::CreateWindowEx(0, "VtPumpProbe", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(probe, nullptr);
    ::PostMessage(probe, WM_USER + 1, 0, 0);
    ::PostMessage(probe, WM_USER + 2, 0, 0);
    ::PostQuitMessage(3);
    // Through the calling thread's object when it has one, else without one; and through a
    // thread object's own PumpMessage.
    EXPECT_TRUE(AfxPumpMessage());
    EXPECT_EQ(std::vector<UINT>{WM_USER + 1}, seen) << "one message a call";
    PingThread t;
    EXPECT_TRUE(t.PumpMessage());
    EXPECT_EQ((std::vector<UINT>{WM_USER + 1, WM_USER + 2}), seen);
    EXPECT_FALSE(AfxPumpMessage()) << "WM_QUIT";
    EXPECT_FALSE(t.OnIdle(0)) << "no idle work of its own";
    ::DestroyWindow(probe);
}

} // namespace
