// CWinThread.h: a thread of the program, started with AfxBeginThread (a function and its
// parameter, or a CWinThread class made from its run-time class) or CWinThread::CreateThread.
//
// m_hThread is a kernel handle (platform/win32/sync.h): WaitForSingleObject on it returns
// once the thread has ended, GetExitCodeThread answers its exit code. With m_bAutoDelete set
// (the default) the thread deletes its CWinThread object when it ends; an owner that keeps
// and deletes the object itself clears m_bAutoDelete (start suspended, or do it before the
// thread can end). Deleting the object while the thread runs is safe for the object: the
// thread then no longer touches it. A thread created with CREATE_SUSPENDED starts at
// ResumeThread. Priorities are recorded and otherwise ignored (all threads run at the
// process's priority). Starting fails (null, FALSE) when the system cannot make a thread.
#pragma once

#include <memory>

#include "platform/mfc/CCmdTarget.h"
#include "platform/win32/modules.h"
#include "platform/win32/sync.h"

typedef UINT (*AFX_THREADPROC)(LPVOID);
class CWnd;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    // For classes derived from CWinThread: started with CreateThread, the thread runs
    // InitInstance, then Run when it succeeded (Run returns ExitInstance() here) or
    // ExitInstance when it failed; the result is the exit code.
    CWinThread();
    // A worker thread that runs proc(param) and ends with its result as the exit code.
    CWinThread(AFX_THREADPROC proc, LPVOID param);
    ~CWinThread() override;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    BOOL CreateThread(DWORD createFlags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES sa = nullptr);
    // Lets a suspended thread run; answers the previous suspend count, (DWORD)-1 without a
    // thread.
    DWORD ResumeThread();
    int GetThreadPriority() const { return m_nPriority; }
    BOOL SetThreadPriority(int priority);

    virtual BOOL InitInstance() { return FALSE; }
    virtual int ExitInstance() { return 0; }
    virtual int Run() { return ExitInstance(); }

    operator HANDLE() const { return m_hThread; }

    // The thread's message loop until WM_QUIT (its exit code is answered): a message without a
    // window goes to this object's message map (ON_THREAD_MESSAGE, ON_REGISTERED_THREAD_MESSAGE;
    // one without a handler is dropped), the others through PreTranslateMessage of their
    // window to DispatchMessage. Whenever the queue is empty after a message (other than a
    // paint or a mouse move that did not move), OnIdle is called with 0, 1, 2 ... until it
    // answers FALSE or a message arrives. A thread's Run override calls it.
    int RunMessageLoop();
    // One turn of that loop: takes a message (waiting for one) and handles it; FALSE when it
    // was WM_QUIT (taken from the queue).
    virtual BOOL PumpMessage();
    // Idle work between messages; count is 0 on the first call after a message and rises by
    // one for each further call. FALSE when there is nothing more to do. With count 0 (or less)
    // the command state of the thread's windows is brought up to date: the main window and
    // each visible frame window of the thread that is no child window, and every window under
    // them that a CWnd object has taken over, get WM_IDLEUPDATECMDUI with wParam TRUE (control
    // bars then ask their frame's update handlers, see CControlBar.h). Answers FALSE: nothing
    // more is left for later calls. A program whose loop is not RunMessageLoop calls it when
    // its queue is empty.
    virtual BOOL OnIdle(LONG count);

    CWnd* m_pMainWnd = nullptr; // the thread's main window, if it has one

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;

    struct Control;

private:
    static void Body(CWinThread* self, std::shared_ptr<Control> ctl);

    std::shared_ptr<Control> m_ctl;
    int m_nPriority = THREAD_PRIORITY_NORMAL;
};

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, LPSECURITY_ATTRIBUTES sa = nullptr);
// Makes an object of cls (a DYNCREATE class derived from CWinThread) and starts it.
CWinThread* AfxBeginThread(const CRuntimeClass* cls, int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD createFlags = 0, LPSECURITY_ATTRIBUTES sa = nullptr);
// The CWinThread of the calling thread, or null for a thread not started through it.
CWinThread* AfxGetThread();

namespace vt::mfc {
// Whether a thread started through CWinThread still runs code of the module `span` covers: a
// worker whose function lies there, or a thread class defined there (its run-time class
// lies there). A thread counts from its start until its function (or its object's Run and
// deletion) has returned. A library asks this before it answers that it may be unloaded.
bool ThreadsRunningFrom(const vt::win32::ModuleSpan& span);
} // namespace vt::mfc
// One message of the calling thread pumped: through its CWinThread's PumpMessage when it has
// one, otherwise the same way without a thread object (thread messages are then dropped).
// FALSE when the message was WM_QUIT.
BOOL AfxPumpMessage();
