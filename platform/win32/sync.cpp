// sync.cpp: the process-wide handle table, events, thread objects and waits.
#include "platform/win32/sync.h"

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "platform/win32/error.h"

namespace vt::win32 {
namespace {

// Waits on cv until ready() or the time-out; lock is held by the caller.
template <class Ready>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD ms, Ready ready)
{
    // INFINITE has to be caught here: as a plain number it would be a time-out of 4294967295 ms,
    // about 49.7 days.
    if (ms == INFINITE) {
        cv.wait(lock, ready);
        return true;
    }
    // The predicate is checked again after each wake-up, so spurious ones do not end the wait.
    // With ms = 0 this is just a test of the current state.
    return cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
}

class EventObject : public KernelObject {
public:
    EventObject(bool manual, bool initial) : m_manual(manual), m_signalled(initial) {}

    bool Wait(DWORD ms) override
    {
        std::unique_lock<std::mutex> lock(m_mu);
        if (!WaitFor(m_cv, lock, ms, [&] { return m_signalled; }))
            return false;
        // Reset under the same lock that saw the signal, so two waiters cannot both take it.
        if (!m_manual)
            m_signalled = false; // an automatic event releases one wait
        return true;
    }
    void Set()
    {
        std::lock_guard<std::mutex> lock(m_mu);
        // The signal stays until it is consumed or reset, so a Set with nobody waiting releases
        // the next wait. Two Sets before any wait on an automatic event still release only one.
        m_signalled = true;
        if (m_manual)
            m_cv.notify_all();
        else
            m_cv.notify_one();
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mu);
        m_signalled = false;
    }

private:
    std::mutex m_mu;
    std::condition_variable m_cv;
    const bool m_manual;
    bool m_signalled;
};

struct Table {
    std::mutex mu;
    std::map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Weak, so a name does not keep its event alive: once the last handle and running wait are
    // gone, CreateEvent makes a new event under that name.
    std::map<std::string, std::weak_ptr<EventObject>> namedEvents;
    uintptr_t next = 0x100; // small numbers stay invalid
};

Table& TheTable()
{
    static Table* t = new Table; // never destroyed: threads may still use it at exit
    return *t;
}

std::shared_ptr<EventObject> EventOf(HANDLE h)
{
    // ObjectOf sets the error for an unknown handle; the check below also covers a handle to
    // another kind of object, such as a thread.
    auto ev = std::dynamic_pointer_cast<EventObject>(ObjectOf(h));
    if (!ev)
        SetLastError(ERROR_INVALID_HANDLE);
    return ev;
}

} // namespace

HANDLE NewHandle(std::shared_ptr<KernelObject> obj)
{
    if (!obj)
        return nullptr;
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mu);
    uintptr_t id = t.next;
    // Handles run 0x100, 0x104, 0x108 and are not handed out again after closing, so a stale
    // handle does not come to mean a newer object.
    t.next += 4;
    t.objects.emplace(id, std::move(obj));
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<KernelObject> ObjectOf(HANDLE h)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Returns shared ownership, so the object outlives a CloseHandle on another thread while the
    // caller uses it.
    return it->second;
}

bool ThreadObject::Wait(DWORD ms)
{
    std::unique_lock<std::mutex> lock(m_mu);
    return WaitFor(m_cv, lock, ms, [&] { return m_done; });
}

void ThreadObject::Finish(DWORD exitCode)
{
    std::lock_guard<std::mutex> lock(m_mu);
    // The code and the flag change under one lock, so whoever sees the thread as finished also
    // sees its exit code. The flag is never cleared, so later waits succeed at once.
    m_exitCode = exitCode;
    m_done = true;
    m_cv.notify_all();
}

bool ThreadObject::Finished(DWORD* exitCode) const
{
    std::lock_guard<std::mutex> lock(m_mu);
    if (exitCode)
        *exitCode = m_exitCode;
    return m_done;
}

} // namespace vt::win32

using namespace vt::win32;

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_SUCCESS);
        return NewHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
    }
    Table& t = TheTable();
    std::shared_ptr<EventObject> ev;
    bool existed = false;
    {
        // This scope must end before NewHandle, which locks the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(t.mu);
        auto& slot = t.namedEvents[name];
        // Gives null for a new name and for one whose event has died. A live event is returned as
        // it is, and manualReset and initialState are ignored.
        ev = slot.lock();
        existed = ev != nullptr;
        if (!ev) {
            ev = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
            slot = ev;
        }
    }
    HANDLE h = NewHandle(ev);
    // Set last, so that nothing done while making the handle can replace the answer the caller
    // reads.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL SetEvent(HANDLE event)
{
    auto ev = EventOf(event);
    if (!ev)
        return FALSE;
    ev->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    auto ev = EventOf(event);
    if (!ev)
        return FALSE;
    ev->Reset();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD ms)
{
    auto obj = ObjectOf(object);
    if (!obj)
        return WAIT_FAILED;
    // Waits on the object's own mutex, with the table unlocked, so other handles stay usable
    // meanwhile.
    return obj->Wait(ms) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL CloseHandle(HANDLE object)
{
    std::shared_ptr<KernelObject> doomed; // released outside the lock
    Table& t = TheTable();
    // Declared after doomed and therefore destroyed before it: the table is unlocked by the time
    // the object's destructor may run.
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(object));
    if (it == t.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    doomed = std::move(it->second);
    t.objects.erase(it);
    return TRUE;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    auto th = std::dynamic_pointer_cast<ThreadObject>(ObjectOf(thread));
    if (!th) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD code = STILL_ACTIVE;
    // The returned flag is not needed: Finished fills in the code either way, and it is
    // STILL_ACTIVE until Finish stores another.
    th->Finished(&code);
    if (exitCode)
        *exitCode = code;
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    // Numbered from 1 in the order threads first ask.
    static std::atomic<DWORD> next{1};
    // Initialised once per thread, so a thread keeps its number; these are not the operating
    // system's thread ids.
    thread_local DWORD id = next++;
    return id;
}

void Sleep(DWORD ms)
{
    // Zero only gives up the rest of the time slice.
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
