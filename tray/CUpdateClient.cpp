// CUpdateClient.cpp: the worker thread with its hidden window and message loop, and the
// downloads it carries out (platform/inet over https, files written exclusively and renamed
// when whole).
#include "tray/CUpdateClient.h"

#include <openssl/crypto.h>

#include <memory>

#include "platform/inet/afxinet.h"
#include "platform/installer/UpdateFiles.h"
#include "platform/win32/message.h"
#include "platform/win32/path_map.h"
#include "platform/win32/ui.h"
#include "platform/win32/window.h"

namespace {

std::string ErrorText(const CInternetException& e)
{
    char buf[512] = {};
    if (!e.GetErrorMessage(buf, sizeof buf) || !*buf)
        return "Exception!";
    return buf;
}

} // namespace

std::string UnverifiedName(const std::string& path) { return path + ".unverified"; }

void QueueUpdateResult(DWORD appThreadId, UpdateResult result)
{
    UpdateState& st = TheUpdateState();
    st.lock.Lock();
    st.results.push_back(std::move(result));
    st.lock.Unlock();
    ::PostThreadMessage(appThreadId, WM_PLANSMITH_POST_MESSAGE, 0, 0);
}

// ---- CHttpDownloader ----

CHttpDownloader::CHttpDownloader(const std::string& caFile, CUpdateClient* client)
    : m_caFile(caFile), m_pClient(client)
{
}

BOOL CHttpDownloader::Download(const std::string& targetPath, const std::string& url, UpdateResult& result)
{
    result.path = targetPath;
    result.kind = UpdateResult::Failed;
    DWORD service = 0;
    CString server, object;
    INTERNET_PORT port = 0;
    if (!AfxParseURL(url.c_str(), service, server, object, port)) {
        result.error = "The update address \"" + url + "\" is not valid.";
        return FALSE;
    }
    if (service != AFX_INET_SERVICE_HTTPS) {
        result.error = "The update address \"" + url + "\" is not secure (https); nothing was downloaded.";
        return FALSE;
    }
    CInternetSession session(nullptr, 1, INTERNET_OPEN_TYPE_PRECONFIG);
    struct Active {
        CUpdateClient* client;
        Active(CUpdateClient* c, CInternetSession* s) : client(c)
        {
            if (client)
                client->SetActiveSession(s);
        }
        ~Active()
        {
            if (client)
                client->SetActiveSession(nullptr);
        }
    } active(m_pClient, &session);
    if (!m_caFile.empty() && !session.SetTrustedCertificates(m_caFile.c_str())) {
        result.error = "The trusted certificate file \"" + m_caFile + "\" cannot be read.";
        return FALSE;
    }
    CInternetException error;
    std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection(server, port, nullptr, nullptr, &error));
    if (!connection) {
        result.kind = UpdateResult::ConnectFailed;
        result.error = ErrorText(error);
        return FALSE;
    }
    std::unique_ptr<CHttpFile> request(connection->OpenRequest(
        "GET", object, nullptr, 1, nullptr, nullptr,
        INTERNET_FLAG_SECURE | INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT));
    if (!request || !request->SendRequest(nullptr, 0, nullptr, 0, &error)) {
        result.error = "Execption: " + ErrorText(error);
        return FALSE;
    }
    DWORD status = 0;
    request->QueryInfoStatusCode(status);
    result.status = static_cast<long>(status);
    if (status != 200) {
        result.error = "The server answered " + std::to_string(status) + " for \"" + url + "\".";
        return FALSE;
    }
    DWORD announced = 0;
    const bool hasLength = request->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, announced) != FALSE;

    vt::installer::IncomingFile file(targetPath);
    if (!file.IsOpen()) {
        result.error = "Cannot write \"" + targetPath + "\": " + file.Error();
        return FALSE;
    }
    request->SetReadBufferSize(4096);
    char buf[4096];
    unsigned long long total = 0;
    bool writeOk = true;
    for (UINT n; (n = request->Read(buf, sizeof buf)) > 0;) {
        if (!file.Write(buf, n)) {
            writeOk = false;
            break;
        }
        total += n;
    }
    const bool whole = request->Close() != FALSE;
    if (!writeOk || !whole || total == 0 || (hasLength && total != announced)) {
        if (!writeOk)
            result.error = "Cannot write \"" + targetPath + "\".";
        else if (total == 0)
            result.error = "Gosh ..is it here?";
        else
            result.error = "The download of \"" + url + "\" was cut short.";
        return FALSE; // the partial file goes with `file`
    }
    // The final name is taken only now; a link planted there is replaced, never followed.
    if (!file.Commit()) {
        result.error = "Cannot write \"" + targetPath + "\": " + file.Error();
        return FALSE;
    }
    result.kind = UpdateResult::Downloaded;
    return TRUE;
}

// ---- CFtpTheThread ----

BEGIN_MESSAGE_MAP(CFtpTheThread, CWinThread)
    ON_REGISTERED_THREAD_MESSAGE(WM_PLANSMITH_GET_THE_FILE, &CFtpTheThread::OnGetTheFile)
    ON_REGISTERED_THREAD_MESSAGE(WM_PLANSMITH_HTTP_GET_IMAGES, &CFtpTheThread::OnHttpGetImages)
    ON_REGISTERED_THREAD_MESSAGE(WM_PLANSMITH_UPLOAD, &CFtpTheThread::OnUpload)
    ON_REGISTERED_THREAD_MESSAGE(WM_PLANSMITH_UPLOAD_OW, &CFtpTheThread::OnUploadOw)
    ON_REGISTERED_THREAD_MESSAGE(WM_PLANSMITH_FTP_PULSE, &CFtpTheThread::OnFtpPulse)
END_MESSAGE_MAP()

CFtpTheThread::CFtpTheThread(CUpdateClient* client) : m_pClient(client) { m_bAutoDelete = FALSE; }

CFtpTheThread::~CFtpTheThread()
{
    if (m_pClient && m_pClient->m_hThreadKilled)
        SetEvent(m_pClient->m_hThreadKilled);
}

BOOL CFtpTheThread::InitInstance()
{
    // A hidden window of the thread's own: a copy of the plain class without the redraw styles.
    static const char* cls = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "MThread261Window";
        RegisterClass(&wc);
        return "MThread261Window";
    }();
    BOOL created = m_window.CreateEx(0, cls, "MThreadMesasgeTrap", WS_OVERLAPPEDWINDOW & ~WS_VISIBLE, 0, 0, 0, 0,
                                     nullptr, nullptr);
    if (created)
        m_pMainWnd = &m_window;
    SetEvent(m_pClient->m_hWindowCreated);
    // Make sure the queue exists before anyone posts to it.
    MSG peek;
    ::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE);
    return created;
}

int CFtpTheThread::Run()
{
    RunMessageLoop();
    return ExitInstance();
}

int CFtpTheThread::ExitInstance()
{
    if (m_window.m_hWnd)
        m_window.DestroyWindow();
    m_pMainWnd = nullptr;
    // The TLS library's state of this thread (its error queue after a failed transfer) is freed
    // here, before the thread is seen as ended: left to the thread's own end it raced with the
    // library's clean-up at the program's exit (freed twice, or not at all).
    OPENSSL_thread_stop();
    return 0;
}

void CFtpTheThread::OnGetTheFile(WPARAM, LPARAM) { m_pClient->DoGetTheFile(); }

void CFtpTheThread::OnHttpGetImages(WPARAM, LPARAM)
{
    SetEvent(m_pClient->m_hImagesDone);
    ::PostQuitMessage(0);
}

void CFtpTheThread::OnUpload(WPARAM, LPARAM) { ::PostQuitMessage(0); }

void CFtpTheThread::OnUploadOw(WPARAM, LPARAM)
{
    m_pClient->m_bBusy = TRUE;
    ::PostQuitMessage(0);
}

void CFtpTheThread::OnFtpPulse(WPARAM, LPARAM) { MessageBeep(MB_ICONHAND); }

// ---- CUpdateClient ----

CUpdateClient::CUpdateClient(DWORD appThreadId) : m_appThreadId(appThreadId)
{
    m_hWindowCreated = CreateEvent(nullptr, TRUE, FALSE, "ClientWindowCreated");
    m_hThreadKilled = CreateEvent(nullptr, FALSE, FALSE, "ClientThreadKilled");
    m_hImagesDone = CreateEvent(nullptr, FALSE, FALSE, "HttpGetImagesDone");
    m_hFileDone = CreateEvent(nullptr, FALSE, FALSE, "GetTheMSIFileDone");
}

CUpdateClient::~CUpdateClient()
{
    StopThread();
    for (HANDLE h : {m_hWindowCreated, m_hThreadKilled, m_hImagesDone, m_hFileDone})
        if (h)
            CloseHandle(h);
}

BOOL CUpdateClient::CreateClientThread()
{
    m_pThread = new CFtpTheThread(this);
    if (!m_pThread->CreateThread()) {
        delete m_pThread;
        m_pThread = nullptr;
        return FALSE;
    }
    m_threadId = m_pThread->m_nThreadID;
    // The worker's queue exists once its window was tried.
    WaitForSingleObject(m_hWindowCreated, 10000);
    return TRUE;
}

void CUpdateClient::SetActiveSession(CInternetSession* session)
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    m_pSession = session;
    if (session && m_stopping)
        session->Cancel();
}

void CUpdateClient::StopThread()
{
    if (!m_pThread)
        return;
    {
        std::lock_guard<std::mutex> lock(m_sessionLock);
        m_stopping = true;
        if (m_pSession)
            m_pSession->Cancel();
    }
    ::PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
    WaitForSingleObject(m_pThread->m_hThread, INFINITE);
    delete m_pThread; // sets "ClientThreadKilled"
    WaitForSingleObject(m_hThreadKilled, INFINITE);
    m_pThread = nullptr;
}

BOOL CUpdateClient::PostGetTheFile() { return ::PostThreadMessage(m_threadId, WM_PLANSMITH_GET_THE_FILE, 0, 0); }

void CUpdateClient::DoGetTheFile()
{
    UpdateState& st = TheUpdateState();
    st.lock.Lock();
    const std::string url = static_cast<const char*>(st.sourceUrl);
    const std::string target = static_cast<const char*>(st.targetPath);
    const bool installer = !st.installerPath.IsEmpty() && st.targetPath == st.installerPath;
    const std::string caFile = st.caFile;
    st.lock.Unlock();

    std::string posix;
    if (!vt::win32::MapWindowsPath(target, posix))
        posix = target;
    UpdateResult result;
    CHttpDownloader downloader(caFile, this);
    if (!installer) {
        downloader.Download(posix, url, result);
    } else if (downloader.Download(UnverifiedName(posix), url, result)) {
        // The package and its signature (the URL + ".sig") stay under names of their own until
        // the application thread has verified them.
        UpdateResult sig;
        if (!downloader.Download(UnverifiedName(posix) + ".sig", url + ".sig", sig)) {
            vt::installer::RemoveFileName(UnverifiedName(posix));
            result = sig;
        }
    }
    result.path = target; // announced in the form the application thread asked for
    SetEvent(m_hFileDone);
    QueueUpdateResult(m_appThreadId, std::move(result));
}
