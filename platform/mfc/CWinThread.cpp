// CWinThread.cpp: threads over std::thread, with a kernel handle that is signalled at the end.
#include "platform/mfc/CWinThread.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

// Shared by the object and its running thread, so that either may go first.
struct CWinThread::Control {
    std::mutex mu;
    std::condition_variable cv;
    bool objectAlive = true;  // false once the object is deleted (or about to be, by the thread)
    bool idKnown = false;
    bool creatorGate = true;  // held until CreateThread has finished with the object
    DWORD id = 0;
    DWORD suspendCount = 0;
    AFX_THREADPROC proc = nullptr;  // copied, so a worker runs even if its object is gone
    LPVOID param = nullptr;
    std::shared_ptr<vt::win32::ThreadObject> kernel = std::make_shared<vt::win32::ThreadObject>();
    const void* code = nullptr;  // the worker function, or the thread class's run-time class
};

namespace {
thread_local CWinThread* t_current = nullptr;

// The threads that run (or wait to run) their code, with where that code lies.
struct Running {
    std::mutex mu;
    std::vector<const CWinThread::Control*> threads;
};
Running& running()
{
    static Running r;
    return r;
}
void StartsRunning(const CWinThread::Control* ctl)
{
    std::lock_guard<std::mutex> lock(running().mu);
    running().threads.push_back(ctl);
}
void StopsRunning(const CWinThread::Control* ctl)
{
    std::lock_guard<std::mutex> lock(running().mu);
    auto& t = running().threads;
    t.erase(std::remove(t.begin(), t.end(), ctl), t.end());
}
} // namespace

namespace vt::mfc {
bool ThreadsRunningFrom(const vt::win32::ModuleSpan& span)
{
    std::lock_guard<std::mutex> lock(running().mu);
    for (const CWinThread::Control* ctl : running().threads)
        if (span.Holds(ctl->code))
            return true;
    return false;
}
} // namespace vt::mfc

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}

CWinThread::~CWinThread()
{
    if (m_ctl) {
        std::lock_guard<std::mutex> lock(m_ctl->mu);
        m_ctl->objectAlive = false;
        // A suspended thread whose object goes away is let go; it will not touch the object.
        m_ctl->suspendCount = 0;
        m_ctl->creatorGate = false;
        m_ctl->cv.notify_all();
    }
    if (m_hThread)
        ::CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD createFlags, UINT stackSize, LPSECURITY_ATTRIBUTES sa)
{
    (void)stackSize;
    (void)sa;
    if (m_ctl)
        return FALSE; // already started
    auto ctl = std::make_shared<Control>();
    ctl->suspendCount = (createFlags & CREATE_SUSPENDED) ? 1 : 0;
    ctl->proc = m_pfnThreadProc;
    ctl->param = m_pThreadParams;
    ctl->code = m_pfnThreadProc ? reinterpret_cast<const void*>(m_pfnThreadProc)
                                : static_cast<const void*>(GetRuntimeClass());
    HANDLE h = vt::win32::NewHandle(ctl->kernel);
    if (!h)
        return FALSE;
    m_ctl = ctl;
    m_hThread = h;
    StartsRunning(ctl.get());
    try {
        std::thread(Body, this, ctl).detach();
    } catch (const std::system_error&) {
        StopsRunning(ctl.get());
        m_ctl.reset();
        m_hThread = nullptr;
        ::CloseHandle(h);
        return FALSE;
    }
    // The new thread reports its id and waits at the gate until this object is complete.
    std::unique_lock<std::mutex> lock(ctl->mu);
    ctl->cv.wait(lock, [&] { return ctl->idKnown; });
    m_nThreadID = ctl->id;
    ctl->creatorGate = false;
    ctl->cv.notify_all();
    return TRUE;
}

void CWinThread::Body(CWinThread* self, std::shared_ptr<Control> ctl)
{
    {
        std::unique_lock<std::mutex> lock(ctl->mu);
        ctl->id = ::GetCurrentThreadId();
        ctl->idKnown = true;
        ctl->cv.notify_all();
        ctl->cv.wait(lock, [&] { return !ctl->creatorGate && ctl->suspendCount == 0; });
        if (!ctl->objectAlive) {
            if (!ctl->proc) { // a thread class without its object has nothing to run
                lock.unlock();
                StopsRunning(ctl.get());
                ctl->kernel->Finish(0);
                return;
            }
            self = nullptr;
        }
    }
    t_current = self;
    DWORD code;
    if (ctl->proc)
        code = ctl->proc(ctl->param);
    else
        code = static_cast<DWORD>(self->InitInstance() ? self->Run() : self->ExitInstance());
    t_current = nullptr;

    bool deleteIt = false;
    {
        std::lock_guard<std::mutex> lock(ctl->mu);
        if (ctl->objectAlive && self->m_bAutoDelete) {
            deleteIt = true;
            ctl->objectAlive = false;
        }
    }
    if (deleteIt)
        delete self;
    StopsRunning(ctl.get());
    // Signalled last, so that a waiter that then deletes the object finds the thread done
    // with it.
    ctl->kernel->Finish(code);
}

DWORD CWinThread::ResumeThread()
{
    if (!m_ctl)
        return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> lock(m_ctl->mu);
    DWORD previous = m_ctl->suspendCount;
    if (m_ctl->suspendCount > 0 && --m_ctl->suspendCount == 0)
        m_ctl->cv.notify_all();
    return previous;
}

BOOL CWinThread::SetThreadPriority(int priority)
{
    m_nPriority = priority;
    return TRUE;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES sa)
{
    if (!proc)
        return nullptr;
    auto* thread = new CWinThread(proc, param);
    if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, sa)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    if (!(createFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

CWinThread* AfxBeginThread(const CRuntimeClass* cls, int priority, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES sa)
{
    if (!cls || !cls->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        return nullptr;
    auto* thread = static_cast<CWinThread*>(cls->CreateObject());
    if (!thread)
        return nullptr;
    if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, sa)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    if (!(createFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

CWinThread* AfxGetThread()
{
    return t_current;
}
