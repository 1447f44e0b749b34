// PortalSinks.h: recording stand-ins for what portal requests report to (a progress dialog
// and a list widget), and a message pump for the user-interface thread. Header only: used by
// the tests of the catalogue client, which link it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/Guard.h"
#include "platform/win32/message.h"
#include "portal/CQrvMem.h"
#include "portal/CQrvWebDlg.h"
#include "portal/CQrvWebItem.h"
#include "portal/CQrvWebQue.h"

namespace vt::testing {

// A progress dialog that records every status and lets a test wait for the end (2 or 3).
class RecordingWebDlg : public CQrvWebDlg {
public:
    void SetStatus(int code, const char* text) override
    {
        CQrvWebDlg::SetStatus(code, text);
        std::lock_guard<std::mutex> lock(m_mutex);
        statuses.push_back(std::to_string(code) + " " + (text ? text : ""));
        if (code == STATUS_COMPLETE || code == STATUS_ERROR)
            m_ended = true;
        m_cv.notify_all();
    }
    // True when the request ended (the bound is a guard against a hang, see Guard.h).
    bool WaitEnd(int seconds = kGuardSeconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(GuardSeconds(seconds)), [&] { return m_ended; });
    }
    std::vector<std::string> Statuses()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return statuses;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_ended = false;
    std::vector<std::string> statuses;
};

// A list widget that records each result it is handed and the thread it ran on.
class RecordingListSink : public CQrvDynListSink {
public:
    void OnDynListLoaded(CQrvMemRoot* doc) override
    {
        ++calls;
        withDocument = doc != nullptr;
        thread = std::this_thread::get_id();
        if (onLoaded)
            onLoaded(doc);
    }
    int calls = 0;
    bool withDocument = false;
    std::thread::id thread;
    std::function<void(CQrvMemRoot*)> onLoaded;
};

// Dispatches this thread's messages until done() is true or the time is up (by default a guard
// against a hang, see Guard.h; 0: the messages waiting now); answers done().
inline bool PumpUntil(const std::function<bool()>& done, int seconds = kGuardSeconds)
{
    auto deadline = GuardDeadline(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Handles this thread's messages until every request the portal queue holds now has been
// served and its result delivered or dropped, so that a test may look for a result that must
// not have come (the reply of a cancelled request, of a widget that is gone). A marker request
// goes in behind them: it names a system the user does not have, so it fails without reaching
// the portal, and the queue's one worker serves in order and hands results to this thread in
// the order they were posted, so the marker's arrives after theirs. False when the marker did
// not come within the guard of Guard.h (a request ahead of it stalls).
inline bool QueueServed()
{
    struct Marker : CQrvDynListSink {
        void OnDynListLoaded(CQrvMemRoot*) override { arrived = true; }
        bool arrived = false;
    } marker;
    const long long ticket = WebQueGet()->Add(new CQrvWebItemDynList(&marker, "", "", "VT-NO-SUCH-SYSTEM"));
    const bool served = PumpUntil([&] { return marker.arrived; });
    if (!served)
        WebQueGet()->Cancel(ticket); // the marker goes before its result could reach it
    return served;
}

} // namespace vt::testing
