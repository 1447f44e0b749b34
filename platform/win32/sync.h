// sync.h: kernel-object handles and waits: events (manual and automatic reset, optionally
// named within the process), thread handles, WaitForSingleObject, CloseHandle, Sleep.
//
// A HANDLE of this layer is a number in a process-wide table, never a raw pointer: a handle
// that was closed or never existed is refused (ERROR_INVALID_HANDLE) instead of touching
// freed memory, and an object lives on while a wait on it is still in progress. Other
// handle kinds join by deriving from vt::win32::KernelObject and calling NewHandle.
//
// Error contract: calls that fail return FALSE, null or WAIT_FAILED and set the last error
// (ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER); out-parameters are untouched on failure.
// CreateEvent with a name that exists answers the existing event and sets
// ERROR_ALREADY_EXISTS (otherwise the last error is ERROR_SUCCESS).
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/win32/types.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 0x00000103u
#define CREATE_SUSPENDED 0x00000004u

#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_TIME_CRITICAL 15

struct SECURITY_ATTRIBUTES {
    DWORD nLength = 0;
    LPVOID lpSecurityDescriptor = nullptr;
    BOOL bInheritHandle = FALSE;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// Events.
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
#define CreateEventA CreateEvent

// Waits until the object is signalled (an event is set, a thread has ended). An automatic
// event is reset by the wait that it releases. Answers WAIT_OBJECT_0, WAIT_TIMEOUT or
// WAIT_FAILED; ms is INFINITE or a time-out in milliseconds.
DWORD WaitForSingleObject(HANDLE object, DWORD ms);
BOOL CloseHandle(HANDLE object);

// The exit code of a thread handle: STILL_ACTIVE while it runs.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();

void Sleep(DWORD ms);

namespace vt::win32 {

// The base of every waitable object behind a HANDLE.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Waits up to ms milliseconds (INFINITE: no limit); true when signalled.
    virtual bool Wait(DWORD ms) = 0;
};

// Enters obj into the handle table; each call gives a new handle to the same object.
HANDLE NewHandle(std::shared_ptr<KernelObject> obj);
// The object behind a handle, or null (last error ERROR_INVALID_HANDLE) when there is none.
std::shared_ptr<KernelObject> ObjectOf(HANDLE h);

// A thread's kernel object: signalled once the thread has finished, carrying its exit code.
class ThreadObject : public KernelObject {
public:
    bool Wait(DWORD ms) override;
    // Called by the thread itself as its last act.
    void Finish(DWORD exitCode);
    // True (with the exit code) once finished.
    bool Finished(DWORD* exitCode) const;

private:
    mutable std::mutex m_mu;
    std::condition_variable m_cv;
    bool m_done = false;
    DWORD m_exitCode = STILL_ACTIVE;
};

} // namespace vt::win32
