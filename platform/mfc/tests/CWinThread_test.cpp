// CWinThread_test.cpp: threads started by AfxBeginThread run, can be waited for through
// their handle, start late when created suspended, and delete themselves when told to.
#include "platform/mfc/CWinThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/mfc/CEvent.h"
#include "testing/Guard.h"

namespace {

// A wait for a thread's end or its object's deletion: the guard of Guard.h, in milliseconds.
const DWORD kGuardMs = static_cast<DWORD>(vt::testing::GuardSeconds()) * 1000;

struct Job {
    std::atomic<int> runs{0};
    CWinThread* seenAs = nullptr;
    CEvent* gate = nullptr; // when set, the job waits for it
};

UINT RunJob(LPVOID param)
{
    auto* job = static_cast<Job*>(param);
    if (job->gate)
        job->gate->Lock();
    job->seenAs = AfxGetThread();
    ++job->runs;
    return 42;
}

CEvent* g_destroyed = nullptr;
std::atomic<int> g_phases{0};

class CCountingThread : public CWinThread {
    DECLARE_DYNCREATE(CCountingThread)
public:
    BOOL InitInstance() override { g_phases += 1; return TRUE; }
    int ExitInstance() override { g_phases += 10; return 7; }
    ~CCountingThread() override
    {
        if (g_destroyed)
            g_destroyed->SetEvent();
    }
};
IMPLEMENT_DYNCREATE(CCountingThread, CWinThread)

} // namespace

TEST(CWinThread, FunctionThreadRunsAndIsJoinedThroughItsHandle)
{
    struct Case {
        const char* id;
        bool suspended;
    };
    const Case cases[] = {
        {"created suspended, starts at ResumeThread", true},
        {"runs at once and waits on an event", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Job job;
        CEvent gate(FALSE, TRUE);
        if (!c.suspended)
            job.gate = &gate; // so that the owner can keep the object before the thread ends
        CWinThread* t = AfxBeginThread(RunJob, &job, THREAD_PRIORITY_BELOW_NORMAL, 0,
                                       c.suspended ? CREATE_SUSPENDED : 0);
        ASSERT_NE(t, nullptr);
        t->m_bAutoDelete = FALSE;
        EXPECT_EQ(t->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
        EXPECT_NE(t->m_nThreadID, 0u);
        EXPECT_EQ(WaitForSingleObject(t->m_hThread, 30), WAIT_TIMEOUT);
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeThread(*t, &code));
        EXPECT_EQ(code, STILL_ACTIVE);
        EXPECT_EQ(job.runs, 0);
        if (c.suspended)
            EXPECT_EQ(t->ResumeThread(), 1u);
        else
            gate.SetEvent();
        ASSERT_EQ(WaitForSingleObject(t->m_hThread, kGuardMs), WAIT_OBJECT_0);
        ASSERT_TRUE(GetExitCodeThread(t->m_hThread, &code));
        EXPECT_EQ(code, 42u);
        EXPECT_EQ(job.runs, 1);
        EXPECT_EQ(job.seenAs, t);
        delete t;
    }
}

TEST(CWinThread, ThreadClassRunsItsInstanceAndDeletesItself)
{
    CEvent destroyed(FALSE, TRUE);
    g_destroyed = &destroyed;
    g_phases = 0;
    CWinThread* t = AfxBeginThread(RUNTIME_CLASS(CCountingThread));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(destroyed.Lock(kGuardMs)) << "the thread object was not deleted at the end";
    EXPECT_EQ(g_phases, 11); // InitInstance, then Run -> ExitInstance
    g_destroyed = nullptr;
    // CWinThread itself cannot be made from its class record.
    EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CWinThread)), nullptr);
}

TEST(CWinThread, OwnerMayDeleteTheObjectWhileTheThreadRuns)
{
    Job job;
    CEvent gate(FALSE, TRUE);
    job.gate = &gate;
    CWinThread* t = AfxBeginThread(RunJob, &job, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    HANDLE h = vt::win32::NewHandle(vt::win32::ObjectOf(t->m_hThread)); // outlives the object
    ASSERT_NE(h, nullptr);
    t->ResumeThread();
    delete t; // the thread keeps running and must not touch the deleted object
    gate.SetEvent();
    EXPECT_EQ(WaitForSingleObject(h, kGuardMs), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(job.runs, 1);
}
