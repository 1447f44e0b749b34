// CQrvWebQue.h: the process-wide portal request queue and its one worker thread.
//
// The user-interface thread makes a request object and hands it to Add, which answers the
// request's ticket; the queue owns the request from then on. Callers keep the ticket, never
// the pointer: Cancel takes the ticket and does nothing once the request is gone. The worker
// takes requests from the head one at a time, builds the URL from the request's base address,
// downloads it with the queue's one internet session (agent "QrvLumo/1.0") and calls the
// request's completion, error or log-on notice under the queue's lock.
//
// Download results: 0 success, 1 failure, 2 log-on needed (HTTP 401/403), 3 cancelled during
// the download. A refused request gets a log-on request put ahead of it and runs again, at most
// twice; a log-on request that is itself refused fails. Replies are read whole or not at all:
// a reply cut short (time-out, cancel, broken connection, over a size cap) is a failure.
// Time-outs and caps are settings under the plug-in's registry key: PortalConnectTimeoutMs
// (30000), PortalReceiveTimeoutMs (60000), PortalMaxReplyBytes and PortalMaxInflatedBytes
// (256 MiB each).
//
// Widget results travel to the user-interface thread as a message to a hidden window that
// WebQueGet makes there; a result whose request was cancelled before it arrived is freed
// unseen. WebQueFree cancels the download in progress and returns at once.
#pragma once

#include <atomic>
#include <map>

#include "platform/inet/afxinet.h"
#include "platform/mfc/CArray.h"
#include "platform/mfc/CCriticalSection.h"
#include "platform/mfc/CEvent.h"
#include "platform/mfc/CWinThread.h"
#include "portal/CQrvWebItem.h"

class CQrvWebActvSys;
class CQrvWebLogon;
class CQrvMemRoot;

// Holds a critical section for a scope.
class CQrvWebQueLock {
public:
    explicit CQrvWebQueLock(CCriticalSection& cs) : m_cs(cs) { m_cs.Lock(); }
    ~CQrvWebQueLock() { m_cs.Unlock(); }
    CQrvWebQueLock(const CQrvWebQueLock&) = delete;
    CQrvWebQueLock& operator=(const CQrvWebQueLock&) = delete;

private:
    CCriticalSection& m_cs;
};

// The clock of the 45-minute log-on rule: seconds since 1970.
typedef long long (*QrvWebClock)();

class CQrvWebQue {
public:
    enum { RESULT_OK = 0, RESULT_FAILED = 1, RESULT_LOGON = 2, RESULT_CANCELLED = 3 };
    // Log-ons made for one refused request before it fails.
    enum { MAX_LOGON_RETRIES = 2 };

    CQrvWebQue();
    // Stops the worker (cancelling the download in progress) and deletes every request
    // without calling it, every discovery record and every log-on record.
    ~CQrvWebQue();
    // Cancels every queued request and the download in progress and waits until the worker
    // has ended (the requests stay, uncalled, until the queue goes). User-interface thread.
    void StopWorker();
    CQrvWebQue(const CQrvWebQue&) = delete;
    CQrvWebQue& operator=(const CQrvWebQue&) = delete;

    // Takes ownership; answers the request's ticket (never 0). The first call starts the
    // worker. User-interface thread.
    long long Add(CQrvWebItem* item);
    // Marks the request cancelled (it reports to nothing from now on); frees a widget result
    // on its way to the sink. Nothing when the ticket is unknown or finished.
    void Cancel(long long ticket);

    // Downloads; see the result codes above. HttpFileGet hands out the whole reply as a file
    // (closing it removes its temporary copy); ReadToStr the reply text, inflated when the
    // reply says gzip.
    int HttpFileGet(const char* url, CStdioFile*& file);
    int ReadToStr(const char* url, CString& reply, BOOL acceptGzip);
    // Reads a reply into a new linked document (the caller owns it), or null and the error.
    static CQrvMemRoot* ParseReply(const char* reply, CString& error);

    // Log-ons (CQrvWebLogon.cpp): appends the request, preceded by a log-on request when its
    // site had none in the last 45 minutes; the cache entry of a site; the credentials of a
    // base kind appended to a URL.
    void AddWithLogon(CQrvWebItem* item);
    CQrvWebLogon* FindLogon(int baseKind, const char* sysCode);
    void AppendCredentials(int baseKind, CString& url);
    void SetClock(QrvWebClock clock) { m_clock = clock; }

    // Active systems (CQrvWebActvSys.cpp). UserDiscover makes sure a user is set and the
    // discovery list is loaded (user information dialog, progress dialog, and the question
    // whether to correct the user information when the portal's discovery reply holds no
    // system for the user); TRUE when it holds a system. A portal that cannot be reached or
    // answers something other than a discovery reply is named in a message instead, and the
    // user's information is left alone. User-interface thread, with the plug-in's resource
    // module current.
    BOOL UserDiscover();
    // Adds the systems of a discovery reply; FALSE when `doc` is not one.
    BOOL ParseDiscovery(CQrvMemRoot* doc);
    CQrvWebActvSys* FindActvSys(const char* sysCode);
    BOOL GetBaseUrl(int baseKind, const char* sysCode, CString& out);
    BOOL GetBaseUrl(CQrvWebItem* item, CString& out);
    int GetActvSysCount();

    // For requests: hands a widget result to the user-interface thread (doc or image may be
    // null); a result of a cancelled request is freed.
    void PostDynList(CQrvWebItem* item, CQrvDynListSink* sink, CQrvMemRoot* doc);
    void PostImage(CQrvWebItem* item, CQrvImageSink* sink, CxImage* image);
    // The queue lock (recursive), for requests that report while the worker builds a URL.
    CCriticalSection& Lock() { return m_lock; }

    static UINT WorkerProc(LPVOID param);
    // The message that carries a widget result's ticket to the hidden window.
    static constexpr UINT WM_QRV_RESULT = 0x8000 + 0x51; // WM_APP + 0x51

    // The hidden window's handler: hands the result of that ticket to its sink.
    void DeliverResult(long long ticket);
    HWND GetNotifyWindow() const { return m_notify; }

    std::atomic<int> m_stop{0}; // 0 running, 1 stop requested, 2 stopped
    CEvent m_wake{FALSE, TRUE};
    CCriticalSection m_lock;
    CInternetSession m_session;
    CTypedPtrArray<CPtrArray, CQrvWebActvSys*> m_actvSys;
    CTypedPtrArray<CPtrArray, CQrvWebItem*> m_queue;
    CTypedPtrArray<CPtrArray, CQrvWebLogon*> m_logons;
    CWinThread* m_worker = nullptr;

private:
    struct Result {
        CQrvDynListSink* sink;
        CQrvMemRoot* doc;
        CQrvImageSink* imageSink;
        CxImage* image;
    };
    void PostResult(CQrvWebItem* item, const Result& result);
    static void FreeResult(Result& result);

    void Run();
    // One turn of the worker for the request at the head: download and completion; true
    // when the request is done and leaves the queue.
    bool Serve(CQrvWebItem* item);
    CQrvWebItem* FindTicket(long long ticket);

    QrvWebClock m_clock;
    long long m_nextTicket = 0;
    std::map<long long, Result> m_results; // widget results on their way, by ticket
    HWND m_notify = nullptr;
    unsigned long long m_maxInflated;
};

// The process-wide queue, made on the first call (user-interface thread).
CQrvWebQue* WebQueGet();
// The process-wide queue when one exists, without making one.
CQrvWebQue* WebQuePeek();
// Destroys it (unload).
void WebQueFree();

// The text with the values of password= and value(password)= replaced by ***: every URL the
// portal client traces or shows goes through it.
CString QrvMaskSecrets(const char* text);
