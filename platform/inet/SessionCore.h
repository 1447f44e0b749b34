// SessionCore.h: what the requests of one internet session share: its settings (agent, proxy,
// time-outs, reply cap), its cookie store, and the list of requests in progress that Cancel
// ends. Internal to the internet stand-in; the library behind it stays in the .cpp.
//
// A session object owns its core through a shared pointer and every request holds one too,
// so a reply still being read outlives the session object safely. All members are safe to
// call from any thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace vt::inet {

class HttpTransfer;

struct SessionSettings {
    std::string agent;
    DWORD accessType = 0;  // INTERNET_OPEN_TYPE_*
    std::string proxy;     // INTERNET_OPEN_TYPE_PROXY only
    std::string bypass;    // hosts reached without the named proxy, separated by ","
    DWORD connectTimeoutMs = 30000;
    DWORD receiveTimeoutMs = 60000;
    ULONGLONG maxReplySize = 256ull << 20;
    std::string extraCaFile; // PEM certificates trusted besides the system's ("" for none)
};

class SessionCore {
public:
    explicit SessionCore(SessionSettings settings);
    ~SessionCore();
    SessionCore(const SessionCore&) = delete;
    SessionCore& operator=(const SessionCore&) = delete;

    // A copy of the settings as they are now; a request takes one when it starts.
    SessionSettings Settings() const;
    template <class F>
    void UpdateSettings(F&& change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        change(m_settings);
    }

    // The cookie and name store that every request of the session attaches (a CURLSH*).
    void* SharedStore() const;

    // Requests register while they exist; Cancel ends every request registered at the time
    // of the call. Closed makes Cancel permanent: later requests fail at once.
    void Register(HttpTransfer* transfer);
    void Unregister(HttpTransfer* transfer);
    void Cancel();
    void Close();
    bool IsClosed() const;

private:
    struct Store;
    mutable std::mutex m_mutex;
    SessionSettings m_settings;
    std::vector<HttpTransfer*> m_active;
    bool m_closed = false;
    std::unique_ptr<Store> m_store;
};

} // namespace vt::inet
