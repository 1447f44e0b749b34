// mutex.h: mutexes (CreateMutex, ReleaseMutex), optionally named. Within a process a name
// gives one object; across processes a named mutex holds an exclusive lock on a file in the
// user's runtime folder for as long as the creating process keeps it, so that a second
// process creating the same name learns that it exists (a single-instance rule). The lock
// goes with the process, however it ends.
//
// Error contract: CreateMutex answers a handle, with the last error ERROR_ALREADY_EXISTS when
// the name existed (in this process or held by another one) and ERROR_SUCCESS otherwise; a
// mutex held by another process is not owned by the caller even when `initialOwner` asks for
// it. ReleaseMutex answers FALSE (ERROR_NOT_OWNER) for a thread that does not own it. A wait
// on a mutex (WaitForSingleObject) takes it for the calling thread, recursively.
#pragma once

#include <string>

#include "platform/win32/sync.h"

#ifndef ERROR_ALREADY_EXISTS
#define ERROR_ALREADY_EXISTS 183L
#endif
#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288L
#endif

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCSTR name);
#define CreateMutexA CreateMutex
BOOL ReleaseMutex(HANDLE mutex);

namespace vt::win32 {

// The folder of the user's run-time files: $XDG_RUNTIME_DIR, else a folder of the user's own
// (mode 0700) in /tmp. Made when missing; "" when it cannot be made.
std::string UserRuntimeFolder();
// The folder `name` in the user's run-time folder, made with mode 0700 when missing; "" when it
// cannot be made or is not safe to use (not a real folder, not ours, or open to others).
std::string PrivateRuntimeFolder(const char* name);

} // namespace vt::win32
