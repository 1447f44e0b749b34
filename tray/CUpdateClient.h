// CUpdateClient.h: the download worker of the updater. CUpdateClient owns the worker thread
// CFtpTheThread, which has a hidden window of its own and runs a message loop for the
// registered thread messages; CHttpDownloader carries out one download request over HTTPS.
//
// A request reads the source URL and target path from the update state (under the update
// lock) and reports exactly one typed result into the state's FIFO queue, then posts
// "PostMessage" to the application thread. Only https addresses are fetched; a file is written
// under a temporary name made exclusively in the target's folder (links never followed) and
// renamed to the target only when the reply was whole: status 200, a non-empty body, as many
// bytes as any Content-Length announced, and no error. An installer request fetches the package
// and its signature (the URL + ".sig") to UnverifiedName of the target; the application thread
// verifies them before they take the installer's name.
#pragma once

#include <mutex>
#include <string>

#include "platform/mfc/CString.h"
#include "platform/mfc/CWinThread.h"
#include "platform/mfc/CWnd.h"
#include "tray/CPlansmithApp.h"

class CUpdateClient;
class CInternetSession;

class CHttpDownloader {
public:
    // `caFile`: extra trusted authorities (PEM, "" for the system's alone). The client (may be
    // null) can end a download in progress when it stops.
    explicit CHttpDownloader(const std::string& caFile, CUpdateClient* client = nullptr);
    // Fetches url into targetPath (POSIX) as described above; fills `result`.
    BOOL Download(const std::string& targetPath, const std::string& url, UpdateResult& result);

private:
    std::string m_caFile;
    CUpdateClient* m_pClient;
};

class CFtpTheThread : public CWinThread {
public:
    explicit CFtpTheThread(CUpdateClient* client);
    ~CFtpTheThread() override;

    BOOL InitInstance() override;
    int Run() override;
    int ExitInstance() override;

    afx_msg void OnGetTheFile(WPARAM, LPARAM);
    afx_msg void OnHttpGetImages(WPARAM, LPARAM);
    afx_msg void OnUpload(WPARAM, LPARAM);
    afx_msg void OnUploadOw(WPARAM, LPARAM);
    afx_msg void OnFtpPulse(WPARAM, LPARAM);

    CUpdateClient* m_pClient;
    CWnd m_window; // the hidden window

    DECLARE_MESSAGE_MAP()
};

class CUpdateClient {
public:
    // `appThreadId`: where results are announced.
    explicit CUpdateClient(DWORD appThreadId);
    virtual ~CUpdateClient();
    CUpdateClient(const CUpdateClient&) = delete;
    CUpdateClient& operator=(const CUpdateClient&) = delete;

    virtual BOOL CreateClientThread();
    virtual void StopThread();
    BOOL PostGetTheFile();

    // Carries out one request (the worker's "GetTheFile").
    void DoGetTheFile();
    // The session of the download in progress (null when it ends); a client that is stopping
    // cancels it at once, so that the program never waits for a slow server to end.
    void SetActiveSession(CInternetSession* session);

    CFtpTheThread* m_pThread = nullptr;
    DWORD m_threadId = 0;
    DWORD m_appThreadId = 0;
    BOOL m_bBusy = FALSE;
    HANDLE m_hWindowCreated = nullptr;
    HANDLE m_hThreadKilled = nullptr;
    HANDLE m_hImagesDone = nullptr;
    HANDLE m_hFileDone = nullptr;

private:
    std::mutex m_sessionLock;
    CInternetSession* m_pSession = nullptr; // under m_sessionLock
    bool m_stopping = false;                // under m_sessionLock
};

// Where an installer package (and its signature, + ".sig") waits until it is verified.
std::string UnverifiedName(const std::string& path);

// Queues one result and announces it to the application thread.
void QueueUpdateResult(DWORD appThreadId, UpdateResult result);
