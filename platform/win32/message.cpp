// message.cpp: per-thread message queues, posting and sending, the message loop, WM_PAINT and
// WM_TIMER generation, and timers.
#include "platform/win32/backend.h"
#include "platform/win32/dropchannel.h"
#include "platform/win32/error.h"
#include "platform/win32/message.h"
#include "platform/win32/modules.h"
#include "platform/win32/sync.h"
#include "platform/win32/window_impl.h"

#include <algorithm>
#include <limits>

namespace vt::win32::detail {

namespace {

// Gives each thread a message queue on first use and carries posts, sends, quit requests, paints
// and timers through it. Other threads find a queue by window or thread id, add entries under its
// mutex and signal its condition variable. TakeMessage gathers everything for the owner: sent
// calls first, then posted messages, quit, paint and due timers. GetMessage repeats it between
// waits, and DispatchMessage passes the result to a handler. The window lock comes before a
// queue's mutex, and the queue's mutex is released before a handler runs. Timers are used here
// only through the calling thread's own queue, so they need no lock.
std::mutex g_queuesLock;
// Weak entries let a queue die with its last real owner; this list serves only lookup by thread id
// and waking.
std::vector<std::weak_ptr<ThreadQueue>> g_queues;

bool InRange(UINT message, UINT min, UINT max)
{
    // 0/0 stands for no filter, so it must be tested before the range, which would otherwise admit
    // message 0 alone.
    if (min == 0 && max == 0)
        return true;
    return message >= min && message <= max;
}

bool MatchesWindow(HWND msgWindow, HWND filter)
{
    if (!filter)
        return true;
    // Messages without a window never pass a window filter, since msgWindow is null for them.
    return msgWindow == filter || (msgWindow && IsChild(filter, msgWindow));
}

// Delivers the messages other threads sent to this one.
void ProcessSent(ThreadQueue& q)
{
    for (;;) {
        std::shared_ptr<SentCall> call;
        {
            // The mutex covers only the removal, so the handler is free to post or send to this
            // same queue. Reading the queue afresh each round also picks up calls that arrive
            // while a handler runs.
            std::lock_guard<std::mutex> lock(q.m);
            if (q.sent.empty())
                return;
            call = q.sent.front();
            q.sent.pop_front();
        }
        LRESULT r = 0;
        // A window that is gone leaves r at 0, but the promise must still be set, or the sender
        // would wait on.
        if (IsLive(call->msg.hwnd))
            r = Deliver(call->msg.hwnd, call->msg.message, call->msg.wParam, call->msg.lParam);
        call->result.set_value(r);
    }
}

// Finds (and with `remove` takes) the next message; false when there is none now.
bool TakeMessage(ThreadQueue& q, MSG* out, HWND filter, UINT min, UINT max, bool remove)
{
    ProcessSent(q);
    Backend().pollEvents();
    FeedWindowMove(q);
    {
        // The window lock first, then the queue's, as everywhere.
        std::lock_guard<std::recursive_mutex> windows(Lock());
        std::lock_guard<std::mutex> lock(q.m);
        for (auto it = q.posted.begin(); it != q.posted.end();) {
            // Messages with a null hwnd belong to the thread and are kept; only those naming a
            // dead window are discarded.
            if (it->hwnd && !IsLive(it->hwnd)) {
                it = q.posted.erase(it); // the window went away before the message was taken
                continue;
            }
            if (MatchesWindow(it->hwnd, filter) && InRange(it->message, min, max)) {
                *out = *it;
                if (remove)
                    q.posted.erase(it);
                // The time is recorded even for a peek, whereas the mouse position below changes
                // only when the message is removed.
                q.lastMessageTime = static_cast<LONG>(out->time);
                if (remove && ((out->message >= WM_MOUSEFIRST && out->message <= WM_MOUSELAST) ||
                               (out->message >= WM_NCMOUSEMOVE && out->message <= WM_NCMBUTTONUP)))
                    q.lastMessagePos = out->pt;
                return true;
            }
            ++it;
        }
        // Quit is a flag and not a queue entry, so it shows up only once no posted message
        // matches, even one posted after PostQuitMessage. It is returned whatever the window or
        // range filter.
        if (q.quit) {
            *out = MSG{};
            out->message = WM_QUIT;
            out->wParam = static_cast<WPARAM>(q.quitCode);
            if (remove)
                q.quit = false;
            return true;
        }
    }
    if (InRange(WM_PAINT, min, max)) {
        HWND p = FindWindowToPaint(q);
        // No removal happens here, because WM_PAINT is made from the window's state and never
        // stored in the queue.
        if (p && MatchesWindow(p, filter)) {
            *out = MSG{};
            out->hwnd = p;
            out->message = WM_PAINT;
            out->time = static_cast<DWORD>(Backend().now());
            return true;
        }
    }
    if (InRange(WM_TIMER, min, max)) {
        uint64_t now = Backend().now();
        Timer* best = nullptr;
        // The timer longest overdue wins; on a tie the one earlier in the list does.
        for (Timer& t : q.timers)
            if (t.due <= now && MatchesWindow(t.hwnd, filter) && (!best || t.due < best->due))
                best = &t;
        if (best) {
            *out = MSG{};
            out->hwnd = best->hwnd;
            out->message = WM_TIMER;
            out->wParam = best->id;
            out->lParam = reinterpret_cast<LPARAM>(best->proc);
            out->time = static_cast<DWORD>(now);
            // Counting from now skips missed intervals: a 100 ms timer due at 1000 but taken at
            // 1350 is next due at 1450, not 1100. A peek leaves the due time alone, so the same
            // timer can be taken afterwards.
            if (remove)
                best->due = now + best->interval;
            q.lastMessageTime = static_cast<LONG>(now);
            return true;
        }
    }
    return false;
}

// Answers the milliseconds until the earliest timer: -1 when there are no timers, 0 when one is
// already due, and 40 for a due time of 1040 at clock 1000. Testing for due first keeps the
// unsigned subtraction from wrapping.
int64_t NextTimerWait(ThreadQueue& q)
{
    if (q.timers.empty())
        return -1;
    uint64_t now = Backend().now();
    uint64_t due = std::numeric_limits<uint64_t>::max();
    for (const Timer& t : q.timers)
        due = std::min(due, t.due);
    return due <= now ? 0 : static_cast<int64_t>(due - now);
}

ThreadQueue* QueueOf(HWND hwnd, std::shared_ptr<ThreadQueue>& keep)
{
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (!IsLive(hwnd))
        return nullptr;
    // The caller's shared pointer keeps the queue alive after the window lock is released, so the
    // raw pointer stays usable as long as keep does.
    keep = hwnd->queue;
    return keep.get();
}

} // namespace

// Makes the queue the first time a thread asks for it and registers it, which is what lets
// PostThreadMessage find that thread. The thread-local pointer holds it for the life of the
// thread.
std::shared_ptr<ThreadQueue> CurrentQueue()
{
    thread_local std::shared_ptr<ThreadQueue> queue;
    if (!queue) {
        queue = std::make_shared<ThreadQueue>();
        queue->owner = std::this_thread::get_id();
        queue->threadId = GetCurrentThreadId();
        std::lock_guard<std::mutex> lock(g_queuesLock);
        // Expired entries are cleared out only here, when a new queue is registered, which keeps
        // the list from growing as threads come and go.
        g_queues.erase(std::remove_if(g_queues.begin(), g_queues.end(), [](auto& w) { return w.expired(); }),
                       g_queues.end());
        g_queues.push_back(queue);
    }
    return queue;
}

void WakeAllQueues()
{
    std::lock_guard<std::mutex> lock(g_queuesLock);
    for (auto& w : g_queues)
        if (auto q = w.lock()) {
            std::lock_guard<std::mutex> ql(q->m);
            q->cv.notify_all();
        }
}

bool TimerProcsInto(const vt::win32::ModuleSpan& span)
{
    // Timers belong to their thread; those of the calling thread are the ones a library's
    // client thread can have set through it.
    for (const Timer& t : CurrentQueue()->timers)
        if (t.proc && span.Holds(reinterpret_cast<const void*>(t.proc)))
            return true;
    return false;
}

void RemoveTimersOf(HWND hwnd)
{
    // Only the calling thread's timers are searched, so this has an effect just on the thread that
    // set them.
    auto q = CurrentQueue();
    auto& t = q->timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd; }), t.end());
}

void DropQueuedFor(HWND hwnd)
{
    // Called under Lock() as the window leaves the set of live windows, so that no post can
    // slip in between (PostInputMessage holds Lock() too).
    std::shared_ptr<ThreadQueue> q = hwnd->queue;
    if (!q)
        return;
    // Pending senders are collected under the queue's mutex and answered after it is released.
    // ProcessSent pops under the same mutex, so a call is answered either there or here and never
    // twice; a second set_value would throw.
    std::vector<std::shared_ptr<SentCall>> unanswered;
    {
        std::lock_guard<std::mutex> lock(q->m);
        q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                        q->posted.end());
        for (auto it = q->sent.begin(); it != q->sent.end();) {
            if ((*it)->msg.hwnd == hwnd) {
                unanswered.push_back(*it);
                it = q->sent.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& call : unanswered)
        call->result.set_value(0); // the sender gets 0, as for any message to a gone window
}

} // namespace vt::win32::detail

using namespace vt::win32::detail;

// Chooses between a direct call and a queued one by comparing the caller with the queue's owner. A
// queued call travels as a shared SentCall whose promise is fulfilled by ProcessSent or, if the
// window goes first, by DropQueuedFor.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto call = std::make_shared<SentCall>();
    call->msg.hwnd = hwnd;
    call->msg.message = message;
    call->msg.wParam = wParam;
    call->msg.lParam = lParam;
    auto answer = call->result.get_future();
    {
        // As for a post: the window cannot go between the check and the queueing.
        std::lock_guard<std::recursive_mutex> windows(Lock());
        std::shared_ptr<ThreadQueue> keep;
        ThreadQueue* q = QueueOf(hwnd, keep);
        if (!q) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (q->owner == std::this_thread::get_id()) {
            // An empty call marks the same-thread case for the test below, after the locks are
            // released.
            call.reset();
        } else {
            std::lock_guard<std::mutex> lock(q->m);
            q->sent.push_back(call);
            q->cv.notify_all();
        }
    }
    // Both paths run outside the block above, so the window lock taken there is not held while the
    // handler runs or while the owner is awaited.
    if (!call)
        return Deliver(hwnd, message, wParam, lParam);
    return answer.get();
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return vt::win32::detail::PostInputMessage(hwnd, message, wParam, lParam, POINT{});
}

BOOL vt::win32::detail::PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT screen)
{
    // Held while the message is queued, so that the window cannot go (and its queued messages
    // be dropped) between the check and the post.
    std::lock_guard<std::recursive_mutex> windows(Lock());
    std::shared_ptr<ThreadQueue> keep;
    ThreadQueue* q = nullptr;
    if (hwnd) {
        q = QueueOf(hwnd, keep);
        if (!q) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    } else {
        // A null window means the calling thread's own queue, which is created here if need be.
        keep = CurrentQueue();
        q = keep.get();
    }
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(Backend().now());
    msg.pt = screen;
    std::lock_guard<std::mutex> lock(q->m);
    q->posted.push_back(msg);
    q->cv.notify_all();
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard<std::mutex> lock(g_queuesLock);
        for (auto& w : g_queues)
            if (auto live = w.lock(); live && live->threadId == threadId) {
                // The strong reference outlives the registry lock, so the queue remains valid for
                // the post even if its thread ends meanwhile.
                q = live;
                break;
            }
    }
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    MSG msg;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(Backend().now());
    std::lock_guard<std::mutex> lock(q->m);
    q->posted.push_back(msg);
    q->cv.notify_all();
    return TRUE;
}

// Sets a flag that TakeMessage turns into one WM_QUIT. Calling again before it is taken only
// replaces the exit code.
void PostQuitMessage(int exitCode)
{
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> lock(q->m);
    q->quit = true;
    q->quitCode = exitCode;
    q->cv.notify_all();
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    // A null hwnd is no error; it means no window filter.
    if (hwnd && !IsLive(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    auto q = CurrentQueue();
    for (;;) {
        if (TakeMessage(*q, msg, hwnd, filterMin, filterMax, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // The wait is bounded by the nearest timer, and the loop looks again after each wake, so
        // waking with nothing to take does no harm.
        Backend().wait(*q, NextTimerWait(*q));
    }
}

// Makes one pass and never waits. Calls sent from other threads are delivered during that pass,
// even when the answer is FALSE.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove)
{
    auto q = CurrentQueue();
    return TakeMessage(*q, msg, hwnd, filterMin, filterMax, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg)
{
    // TakeMessage puts the timer procedure in lParam. When it is set, it is called in place of the
    // window procedure, and the result is 0.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd && msg->message == vt::win32::detail::ChannelDropMessage()) {
        vt::win32::detail::RunChannelDrop(msg->lParam);
        return 0;
    }
    // The window may have been destroyed between taking the message and dispatching it.
    if (!msg->hwnd || !IsLive(msg->hwnd))
        return 0;
    LRESULT r = Deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // Liveness is tested again because the handler may have destroyed the window, whose fields
    // must then not be touched.
    if (msg->message == WM_PAINT && IsLive(msg->hwnd)) {
        // A handler that did not validate would be asked again at once, forever.
        msg->hwnd->update.clear();
        msg->hwnd->internalPaint = false;
    }
    return r;
}

BOOL WaitMessage()
{
    auto q = CurrentQueue();
    MSG msg;
    // Looks without removing, so the message that ends the wait is still there for the next
    // GetMessage or PeekMessage.
    while (!TakeMessage(*q, &msg, nullptr, 0, 0, false))
        Backend().wait(*q, NextTimerWait(*q));
    return TRUE;
}

LONG GetMessageTime() { return CurrentQueue()->lastMessageTime; }

DWORD GetMessagePos()
{
    const POINT p = CurrentQueue()->lastMessagePos;
    // Narrowing to WORD keeps a negative coordinate inside its half: x = -5, y = 10 gives
    // 0x000AFFFB, and GET_X_LPARAM reads -5 back.
    return static_cast<DWORD>(static_cast<WORD>(p.x)) | (static_cast<DWORD>(static_cast<WORD>(p.y)) << 16);
}

DWORD GetQueueStatus(UINT)
{
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> lock(q->m);
    // Counts only posted entries, whatever flags are asked for; a pending quit, paint, timer or
    // sent call does not show.
    return q->posted.empty() ? 0 : 1;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    if (hwnd && !IsLive(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    auto q = CurrentQueue();
    Timer* t = nullptr;
    // A timer is identified by window and id together. A thread timer asked for with id 0 never
    // matches, so each such call makes a new one.
    for (Timer& x : q->timers)
        if (x.hwnd == hwnd && x.id == id && (hwnd || id != 0))
            t = &x;
    if (!t) {
        q->timers.push_back(Timer{});
        t = &q->timers.back();
        t->hwnd = hwnd;
        // A thread timer without an id takes the next number from the queue's counter, and that
        // number is returned for use with KillTimer.
        t->id = hwnd ? id : (id ? id : q->nextThreadTimerId++);
    }
    t->interval = std::max<UINT>(elapseMs, 1);
    // Setting an existing timer again restarts its full interval from now and replaces its
    // procedure.
    t->due = Backend().now() + t->interval;
    t->proc = proc;
    return hwnd ? (id ? id : 1) : t->id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto q = CurrentQueue();
    auto& ts = q->timers;
    // Searches only the calling thread's timers. WM_TIMER is made on demand, so erasing the entry
    // leaves no queued message behind.
    auto it = std::find_if(ts.begin(), ts.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == ts.end())
        return FALSE;
    ts.erase(it);
    return TRUE;
}

namespace vt::win32 {

bool RunMessageLoopUntil(const std::function<bool()>& done)
{
    // Asking before the first wait matters: if the condition already holds, GetMessage could block
    // with nothing left to arrive.
    if (done && done())
        return true;
    MSG msg;
    for (;;) {
        BOOL r = GetMessage(&msg, nullptr, 0, 0);
        if (r == 0) {
            // GetMessage has cleared the quit flag, so it is set again with the same code for the
            // enclosing loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (r < 0)
            return false;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (done && done())
            return true;
    }
}

int RunMessageLoop()
{
    MSG msg;
    BOOL r;
    while ((r = GetMessage(&msg, nullptr, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // The loop ends on WM_QUIT, whose wParam carries the code given to PostQuitMessage; with no
    // window filter, GetMessage has no -1 case to report.
    return static_cast<int>(msg.wParam);
}

uint64_t DisplayClock() { return Backend().now(); }

} // namespace vt::win32
