// CQrvWebQue.cpp: the request queue: adding and cancelling by ticket, the worker's turns, the
// two kinds of download, widget results carried to the user-interface thread, and the
// stop handshake that cancels the download in progress.
#include "portal/CQrvWebQue.h"

#include <strings.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "foundation/CRCodec.h"
#include "foundation/CRTraceLog.h"
#include "foundation/PasswordKey.h"
#include "platform/win32/files.h"
#include "platform/win32/message.h"
#include "platform/win32/registry.h"
#include "platform/win32/sync.h"
#include "platform/win32/window.h"
#include "portal/CQrvMem.h"
#include "portal/CQrvWebActvSys.h"
#include "portal/CQrvWebLogon.h"
#include "portal/CQrvXmlRoot.h"
#include "platform/imagekit/CxImage.h"

namespace {

CQrvWebQue* g_webQue = nullptr;
const char kNotifyClass[] = "QrvWebQueNotify";
const char kAgent[] = "QrvLumo/1.0";

long long SystemClock()
{
    return static_cast<long long>(std::time(nullptr));
}

// A DWORD setting under the plug-in's key, or the default.
unsigned long long Setting(const char* name, unsigned long long fallback)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPluginRegKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return fallback;
    DWORD type = 0, value = 0, size = sizeof value;
    unsigned long long result = fallback;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && value > 0)
        result = value;
    RegCloseKey(key);
    return result;
}

LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == CQrvWebQue::WM_QRV_RESULT) {
        // The queue that made the window; the window goes before the queue does.
        if (auto* que = reinterpret_cast<CQrvWebQue*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)))
            que->DeliverResult(static_cast<long long>(wp));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

HWND MakeNotifyWindow()
{
    // The class stays registered after the queue, and the library that registered it may be
    // unloaded (Tessacom): it names the system's procedure, and each window gets this code's
    // procedure of its own, which goes with the window.
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = kNotifyClass;
    RegisterClass(&wc); // a second queue finds the class registered
    HWND window = CreateWindowEx(0, kNotifyClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (window)
        SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NotifyProc));
    return window;
}

// A read-only file over a downloaded temporary copy, which it removes when closed.
class CQrvTempReply : public CStdioFile {
public:
    CQrvTempReply(const CString& path) : CStdioFile(path, CFile::modeRead | CFile::typeBinary), m_path(path) {}
    ~CQrvTempReply() override
    {
        Close();
        DeleteFile(m_path);
    }

private:
    CString m_path;
};

} // namespace

CString QrvMaskSecrets(const char* text)
{
    CString out;
    const char* p = text ? text : "";
    while (*p) {
        // A key begins the text or follows '?' or '&'.
        const bool keyStart = p == text || p[-1] == '?' || p[-1] == '&';
        const char* keys[] = {"password=", "value(password)=", "value%28password%29="};
        const char* matched = nullptr;
        for (const char* k : keys) {
            if (keyStart && strncasecmp(p, k, strlen(k)) == 0)
                matched = k;
        }
        if (!matched) {
            out += *p++;
            continue;
        }
        out.Append(p, static_cast<int>(strlen(matched)));
        out += "***";
        p += strlen(matched);
        while (*p && *p != '&' && *p != '#')
            ++p;
    }
    return out;
}

CQrvWebQue* WebQueGet()
{
    if (!g_webQue)
        g_webQue = new CQrvWebQue;
    return g_webQue;
}

CQrvWebQue* WebQuePeek()
{
    return g_webQue;
}

void WebQueFree()
{
    CQrvWebQue* que = g_webQue;
    g_webQue = nullptr;
    delete que;
}

CQrvWebQue::CQrvWebQue()
    : m_session(kAgent, 1, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0), m_clock(SystemClock)
{
    m_session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, static_cast<DWORD>(Setting("PortalConnectTimeoutMs", 30000)));
    m_session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, static_cast<DWORD>(Setting("PortalReceiveTimeoutMs", 60000)));
    m_session.SetMaxReplySize(Setting("PortalMaxReplyBytes", 256ull << 20));
    m_maxInflated = Setting("PortalMaxInflatedBytes", 256ull << 20);
    m_notify = MakeNotifyWindow();
    if (m_notify)
        SetWindowLongPtr(m_notify, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CQrvWebQue::~CQrvWebQue()
{
    StopWorker();
    for (INT_PTR i = 0; i < m_actvSys.GetSize(); ++i)
        delete m_actvSys[i];
    for (INT_PTR i = 0; i < m_queue.GetSize(); ++i)
        delete m_queue[i];
    for (INT_PTR i = 0; i < m_logons.GetSize(); ++i)
        delete m_logons[i];
    for (auto& r : m_results)
        FreeResult(r.second);
    if (m_notify)
        DestroyWindow(m_notify);
    m_session.Close();
}

void CQrvWebQue::StopWorker()
{
    if (m_worker) {
        {
            CQrvWebQueLock lock(m_lock);
            for (INT_PTR i = 0; i < m_queue.GetSize(); ++i)
                m_queue[i]->m_cancelled = TRUE;
            m_stop = 1;
        }
        // Wake the worker and cut its download short until it has ended.
        while (WaitForSingleObject(m_worker->m_hThread, 0) != WAIT_OBJECT_0) {
            m_wake.SetEvent();
            m_session.Cancel();
            WaitForSingleObject(m_worker->m_hThread, 20);
        }
        delete m_worker;
        m_worker = nullptr;
    }
}

long long CQrvWebQue::Add(CQrvWebItem* item)
{
    if (!item)
        return 0;
    if (m_worker) {
        CQrvWebQueLock lock(m_lock);
        item->m_que = this;
        item->m_ticket = ++m_nextTicket;
        AddWithLogon(item);
    } else {
        item->m_que = this;
        item->m_ticket = ++m_nextTicket;
        AddWithLogon(item);
        m_wake.ResetEvent();
        m_worker = AfxBeginThread(WorkerProc, this, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
        if (m_worker) {
            m_worker->m_bAutoDelete = FALSE;
            m_worker->ResumeThread();
        }
    }
    const long long ticket = item->m_ticket;
    m_wake.SetEvent();
    return ticket;
}

CQrvWebItem* CQrvWebQue::FindTicket(long long ticket)
{
    for (INT_PTR i = 0; i < m_queue.GetSize(); ++i) {
        if (m_queue[i]->m_ticket == ticket)
            return m_queue[i];
    }
    return nullptr;
}

void CQrvWebQue::Cancel(long long ticket)
{
    if (ticket <= 0)
        return;
    CQrvWebQueLock lock(m_lock);
    if (CQrvWebItem* item = FindTicket(ticket)) {
        item->m_cancelled = TRUE;
        item->m_dlg = nullptr; // the dialog may go away now
    }
    // The worker posts a request's result before it takes the request off the queue, so a
    // result may be waiting for delivery while its request is still queued: drop it too, or
    // it would reach a sink that is gone.
    auto it = m_results.find(ticket);
    if (it != m_results.end()) {
        FreeResult(it->second);
        m_results.erase(it);
    }
}

void CQrvWebQue::FreeResult(Result& result)
{
    delete result.doc;
    delete result.image;
    result.doc = nullptr;
    result.image = nullptr;
}

void CQrvWebQue::PostResult(CQrvWebItem* item, const Result& r)
{
    Result result = r;
    CQrvWebQueLock lock(m_lock);
    if ((!result.sink && !result.imageSink) || item->m_cancelled || !m_notify) {
        FreeResult(result);
        return;
    }
    m_results[item->m_ticket] = result;
    if (!PostMessage(m_notify, WM_QRV_RESULT, static_cast<WPARAM>(item->m_ticket), 0)) {
        m_results.erase(item->m_ticket);
        FreeResult(result);
    }
}

void CQrvWebQue::PostDynList(CQrvWebItem* item, CQrvDynListSink* sink, CQrvMemRoot* doc)
{
    PostResult(item, Result{sink, doc, nullptr, nullptr});
}

void CQrvWebQue::PostImage(CQrvWebItem* item, CQrvImageSink* sink, CxImage* image)
{
    PostResult(item, Result{nullptr, nullptr, sink, image});
}

void CQrvWebQue::DeliverResult(long long ticket)
{
    Result result{nullptr, nullptr, nullptr, nullptr};
    {
        CQrvWebQueLock lock(m_lock);
        auto it = m_results.find(ticket);
        if (it == m_results.end())
            return; // cancelled on the way
        result = it->second;
        m_results.erase(it);
    }
    if (result.imageSink) {
        result.imageSink->OnImageLoaded(result.image); // the sink owns the image now
        return;
    }
    result.sink->OnDynListLoaded(result.doc);
    delete result.doc;
}

UINT CQrvWebQue::WorkerProc(LPVOID param)
{
    static_cast<CQrvWebQue*>(param)->Run();
    return 0;
}

void CQrvWebQue::Run()
{
    for (;;) {
        WaitForSingleObject(m_wake, INFINITE);
        CQrvWebItem* item = nullptr;
        BOOL cancelled = FALSE;
        {
            CQrvWebQueLock lock(m_lock);
            if (m_stop.load() == 1) {
                m_stop = 2;
                return;
            }
            if (m_queue.GetSize() == 0) {
                m_wake.ResetEvent();
            } else {
                item = m_queue[0];
                cancelled = item->m_cancelled;
            }
        }
        if (item) {
            bool remove = true;
            if (cancelled)
                item->OnCancel();
            else
                remove = Serve(item);
            if (remove) {
                CQrvWebQueLock lock(m_lock);
                for (INT_PTR i = 0; i < m_queue.GetSize(); ++i) {
                    if (m_queue[i] == item) {
                        m_queue.RemoveAt(i);
                        break;
                    }
                }
                if (m_queue.GetSize() == 0)
                    m_wake.ResetEvent();
                delete item;
            }
        }
        Sleep(0);
    }
}

bool CQrvWebQue::Serve(CQrvWebItem* item)
{
    CString base, url, reply;
    CStdioFile* file = nullptr;
    int result = RESULT_FAILED;
    if (GetBaseUrl(item, base)) {
        const int fetch = item->BuildUrl(base, url);
        if (m_stop.load() != 0)
            result = RESULT_CANCELLED;
        else if (fetch == CQrvWebItem::FETCH_FILE)
            result = HttpFileGet(url, file);
        else
            result = ReadToStr(url, reply, fetch == CQrvWebItem::FETCH_TEXT_GZIP);
    }
    CQrvWebQueLock lock(m_lock);
    if (item->m_cancelled)
        result = RESULT_CANCELLED;
    // A refused log-on, or a request refused after its log-ons, fails.
    if (result == RESULT_LOGON &&
        (dynamic_cast<CQrvWebItemLogin*>(item) || item->m_logonRetries >= MAX_LOGON_RETRIES))
        result = RESULT_FAILED;
    bool remove = true;
    switch (result) {
    case RESULT_OK:
        // 0: the request stays at the head and runs again at once.
        remove = item->OnDnldCmplt(reply, file) != 0;
        break;
    case RESULT_FAILED:
        item->OnError();
        break;
    case RESULT_LOGON: {
        auto* logon = new CQrvWebItemLogin(item->m_baseKind, item->m_sysCode);
        logon->m_que = this;
        logon->m_ticket = ++m_nextTicket;
        ++item->m_logonRetries;
        item->OnLogonNeeded();
        m_queue.InsertAt(0, logon);
        m_wake.SetEvent();
        remove = false;
        break;
    }
    default:
        break;
    }
    if (file) {
        file->Close();
        delete file;
    }
    return remove;
}

CQrvMemRoot* CQrvWebQue::ParseReply(const char* reply, CString& error)
{
    return QrvParseReply(reply, error);
}

namespace {

// The result of a failed open: 2 for the log-on-needed code, else 1.
int OpenFailure(const CInternetException& error)
{
    return error.m_dwError == static_cast<DWORD>(INET_E_SECURITY_PROBLEM) ? CQrvWebQue::RESULT_LOGON
                                                                          : CQrvWebQue::RESULT_FAILED;
}

// Copies a reply into a new temporary file; the path, or empty when the copy failed or the
// reply was cut short (the file is then removed).
CString SaveReply(CStdioFile* reply)
{
    CString path;
    MakeCodecTempFileName(path);
    if (path.IsEmpty())
        return path;
    const int copied = CopyStreamToFile(reply, path);
    if (copied < 0 || !reply->Close()) {
        DeleteFile(path);
        path.Empty();
    }
    return path;
}

} // namespace

int CQrvWebQue::HttpFileGet(const char* url, CStdioFile*& file)
{
    file = nullptr;
    CInternetException error;
    CStdioFile* reply = m_session.OpenURL(url, 1, INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_TRANSFER_BINARY,
                                          nullptr, 0, &error);
    if (!reply)
        return OpenFailure(error);
    // The whole reply, or nothing: a copy cut short is not handed out.
    const CString path = SaveReply(reply);
    delete reply;
    if (path.IsEmpty()) {
        CRTraceLog::Get()->Printf("CQrvWebQue::HttpFileGet(%s, ...) FAILED\n", QrvMaskSecrets(url).GetString());
        return RESULT_FAILED;
    }
    file = new CQrvTempReply(path);
    return RESULT_OK;
}

int CQrvWebQue::ReadToStr(const char* url, CString& out, BOOL acceptGzip)
{
    const char kGzipHeader[] = "Accept-Encoding: gzip\r\n";
    CInternetException error;
    CStdioFile* reply = m_session.OpenURL(url, 1, INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_TRANSFER_ASCII,
                                          acceptGzip ? kGzipHeader : nullptr,
                                          acceptGzip ? static_cast<DWORD>(strlen(kGzipHeader)) : 0, &error);
    if (!reply) {
        CRTraceLog::Get()->Printf("CQrvWebQue::ReadToStr(%s, ...) FAILED\n", QrvMaskSecrets(url).GetString());
        return OpenFailure(error);
    }
    CString encoding;
    CHttpFile* http = dynamic_cast<CHttpFile*>(reply);
    const bool gzip = http && http->QueryInfo(HTTP_QUERY_CONTENT_ENCODING, encoding) &&
                      encoding.Trim().CompareNoCase("gzip") == 0;
    bool whole = false;
    CRCodec codec;
    if (gzip) {
        const CString path = SaveReply(reply);
        if (!path.IsEmpty()) {
            const int cap = m_maxInflated > 0x7FFFFFFFull ? 0x7FFFFFFF : static_cast<int>(m_maxInflated);
            whole = codec.ReadGzipFile(path, cap) >= 0;
            DeleteFile(path);
        }
    } else {
        whole = codec.ReadStream(reply) >= 0 && reply->Close();
    }
    delete reply;
    if (!whole) {
        CRTraceLog::Get()->Printf("CQrvWebQue::ReadToStr(%s, ...) FAILED\n", QrvMaskSecrets(url).GetString());
        return RESULT_FAILED;
    }
    codec.GetText(out);
    return RESULT_OK;
}
