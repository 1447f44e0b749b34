// CEvent.h: an event object over the kernel events of platform/win32/sync.h: manual reset
// (stays set and releases every waiter until reset) or automatic reset (each set releases one
// wait). The event converts to its HANDLE, so WaitForSingleObject works on it too; a name
// shares one event within the process.
#pragma once

#include "platform/mfc/CSyncObject.h"

class CEvent : public CSyncObject {
public:
    explicit CEvent(BOOL initiallySet = FALSE, BOOL manualReset = FALSE, LPCTSTR name = nullptr,
                    LPSECURITY_ATTRIBUTES sa = nullptr)
        : m_hObject(::CreateEvent(sa, manualReset, initiallySet, name))
    {
    }
    ~CEvent() override
    {
        if (m_hObject)
            ::CloseHandle(m_hObject);
    }
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    BOOL SetEvent() { return ::SetEvent(m_hObject); }
    BOOL ResetEvent() { return ::ResetEvent(m_hObject); }
    // Waits for the event (consuming it when it resets automatically); FALSE on time-out.
    BOOL Lock(DWORD timeout = INFINITE) override { return ::WaitForSingleObject(m_hObject, timeout) == WAIT_OBJECT_0; }
    BOOL Unlock() override { return TRUE; }

    operator HANDLE() const { return m_hObject; }
    HANDLE m_hObject;
};
