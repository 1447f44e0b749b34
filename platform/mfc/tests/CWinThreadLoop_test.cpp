// CWinThreadLoop_test.cpp: the thread message loop: thread messages through the message map,
// timers of the thread through their procedure, WM_QUIT's code answered.
#include "platform/mfc/CWinThread.h"

#include <gtest/gtest.h>

#include "platform/win32/dialog.h"
#include "platform/win32/display.h"
#include "platform/win32/message.h"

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
