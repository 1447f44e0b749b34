// SessionCore.cpp: a session's shared settings, its cookie store (a libcurl share object with
// one lock per kind of shared data) and the registry of requests that Cancel reaches.
#include "platform/inet/SessionCore.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "platform/inet/HttpTransfer.h"

namespace vt::inet {

namespace {

// libcurl's global set-up is not itself thread-safe: run it once, before the first handle.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

struct SessionCore::Store {
    CURLSH* share = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];

    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<Store*>(user)->locks[data].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* user)
    {
        static_cast<Store*>(user)->locks[data].unlock();
    }

    Store()
    {
        share = curl_share_init();
        if (!share)
            return;
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Store::Lock);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Store::Unlock);
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    ~Store()
    {
        if (share)
            curl_share_cleanup(share);
    }
};

SessionCore::SessionCore(SessionSettings settings) : m_settings(std::move(settings))
{
    GlobalInit();
    m_store = std::make_unique<Store>();
}

SessionCore::~SessionCore() = default;

SessionSettings SessionCore::Settings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

void* SessionCore::SharedStore() const
{
    return m_store->share;
}

void SessionCore::Register(HttpTransfer* transfer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_active.push_back(transfer);
    if (m_closed)
        transfer->Cancel();
}

void SessionCore::Unregister(HttpTransfer* transfer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_active.erase(std::remove(m_active.begin(), m_active.end(), transfer), m_active.end());
}

void SessionCore::Cancel()
{
    // Under the lock, so no request can be destroyed while it is being woken.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (HttpTransfer* t : m_active)
        t->Cancel();
}

void SessionCore::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    for (HttpTransfer* t : m_active)
        t->Cancel();
}

bool SessionCore::IsClosed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

} // namespace vt::inet
