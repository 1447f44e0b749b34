// CCriticalSection.h: a recursive lock: the thread that holds it may take it again, and must
// release it as many times as it took it. Lock's time-out is accepted and ignored (a
// critical section waits until it is free).
#pragma once

#include <mutex>

#include "platform/mfc/CSyncObject.h"

class CCriticalSection : public CSyncObject {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    BOOL Lock() { m_mutex.lock(); return TRUE; }
    BOOL Lock(DWORD timeout) override { (void)timeout; return Lock(); }
    BOOL Unlock() override { m_mutex.unlock(); return TRUE; }

private:
    std::recursive_mutex m_mutex;
};
