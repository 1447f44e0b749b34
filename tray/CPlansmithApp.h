// CPlansmithApp.h: the tray program's application object: the single-instance rule, start-up
// and shut-down, the settings it keeps in the registry, the update check and the installer
// hand-off (CPlansmithApp_update.cpp), and the notices shown at the tray icon.
//
// Settings live under HKEY_LOCAL_MACHINE "Software\Qorvane\TESSAPLAN" (shared with the
// plug-in). When the install folder (`location`) does not exist, a private folder (mode 0700)
// made in the temporary folder stands in for it and the not-installed flag is set.
#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "platform/com/interfaces.h"
#include "platform/mfc/CCriticalSection.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win32/sync.h"

class CMainFrame;
class CUpdateClient;
class CPlansmithDlgAutoProxy;

// The registry key and the built-in defaults.
#define PLANSMITH_REG_KEY "Software\\Qorvane\\TESSAPLAN"
#define PLANSMITH_RUN_KEY "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"
#define PLANSMITH_DEFAULT_LOCATION "C:\\Program Files\\Qorvane\\TESSAPLAN\\"
#define PLANSMITH_DEFAULT_UPDATE_HOST "updates.vellumtide.invalid"
#define PLANSMITH_VERSION_PATH "/qrvonline/downloads/qrvcadver.txt"
#define PLANSMITH_SETUP_PATH "/qrvonline/downloads/Vellumtide.msi"
#define PLANSMITH_BETA_VERSION_PATH "/qrvonline/betafiles/qrvcadver.txt"
#define PLANSMITH_BETA_SETUP_PATH "/qrvonline/betafiles/Vellumtide.msi"

// One result of a download request, handed from the worker to the application thread.
struct UpdateResult {
    enum Kind { Downloaded, ConnectFailed, Failed } kind = Failed;
    std::string path;   // the local file the request was for
    long status = 0;    // the HTTP status (0 when no reply came)
    std::string error;  // what went wrong ("" on success)
};

class CPlansmithApp : public CWinApp {
public:
    CPlansmithApp();
    ~CPlansmithApp() override;

    BOOL InitInstance() override;
    // Also destroys the frame when it is still there, so that the data manager it connected
    // is released however the message loop ended.
    int ExitInstance() override;
    // Every way out of the program that is not the tray menu's Exit (the end or "quit" of a
    // script, a typed "quit", the end of typed input) ends it through that Exit: the frame
    // goes and releases the data manager; then the message loop ends, also when the Exit was
    // refused because a download runs (ExitInstance then destroys the frame).
    void EndThroughExit();

    BOOL LoadSettings();
    void SaveSettings();
    // Starts argv[0] (an absolute path) with the arguments; no shell, no wait. TRUE when the
    // program started.
    BOOL RunCommandLine(const std::vector<std::string>& argv);

    // Updates (CPlansmithApp_update.cpp).
    BOOL PrepareUpdater();
    void CheckForUpdates(BOOL force);
    afx_msg void OnCompareVersions(WPARAM, LPARAM);
    afx_msg void OnFetchInstaller(WPARAM, LPARAM);
    afx_msg void OnWorkerStatus(WPARAM, LPARAM);
    afx_msg void OnThreadDone(WPARAM, LPARAM);
    afx_msg void OnMainTimer(WPARAM, LPARAM);
    afx_msg void OnKillTessacom(WPARAM, LPARAM);
    // The update folder: location + "Updates", or the private folder when not installed
    // (Windows form, no trailing backslash).
    CString UpdateFolder() const;
    // Posts the next step of an update (the comparison or the installer's download) to this
    // thread; while one is posted or a download runs, an update is under way.
    void PostUpdateStep(UINT message);
    BOOL UpdateUnderWay() const;
    int m_updateStepsPosted = 0;

    // Notices at the tray icon: shown only when the icon is found; without a display they are
    // written on standard error.
    BOOL GetNoticeAnchor(POINT& point) const;
    void ShowNotice(LPCTSTR text, LPCTSTR title = "Qorvane");

    // The data manager's answer whether the keynote `key` is mapped; 0 when it cannot be
    // reached (connecting on the way without a message of its own).
    short IsItemMapped(const char* key);

    // The automation object the program makes for itself (see CPlansmithDlgAutoProxy).
    void CreateOwnProxy();
    void DeleteOwnProxy();

    // State read by the frame, the updater and the automation object.
    CMainFrame* m_pFrame = nullptr;
    CPlansmithDlgAutoProxy* m_pOwnProxy = nullptr;
    CLSID m_clsid{};
    BOOL m_bStartedByAutomation = FALSE;
    BOOL m_bClassRegistered = FALSE;
    HANDLE m_hInstanceMutex = nullptr;
    CString m_location = PLANSMITH_DEFAULT_LOCATION;
    CString m_version;
    DWORD m_updateTime = 0;
    CString m_keynoteDb;
    CString m_setupUrl;
    CString m_versionUrl;
    BOOL m_bNotInstalled = FALSE;
    BOOL m_bUserCheck = FALSE;
    CString m_transfer[10];
    CUpdateClient* m_pUpdateClient = nullptr;
    // TRUE once LoadSettings ran: only then has ExitInstance anything of its own to save (a
    // second copy, or one that ends after registering, must not write its defaults over the
    // settings of the copy that runs).
    BOOL m_bSettingsLoaded = FALSE;
    // TRUE when InitInstance found another copy of the program running for this user.
    BOOL m_bAlreadyRunning = FALSE;

    // The update host (registry value updateHost) and the trusted key and extra authorities.
    CString m_updateHost = PLANSMITH_DEFAULT_UPDATE_HOST;
    CString m_updateKeyFile;
    CString m_updateCaFile;
    // The private folder (Windows form, trailing backslash) standing in for a missing install
    // folder; made on first need.
    CString m_privateFolder;
    // The program's folder (POSIX), where the installer program is found; tests set it.
    std::string m_programFolder;

    DECLARE_MESSAGE_MAP()
};

// The process-wide update state shared by the application thread and the download worker.
struct UpdateState {
    CCriticalSection lock; // the update lock
    CString sourceUrl;
    CString targetPath;
    CString versionFilePath;
    CString installerPath;
    std::string caFile; // extra trusted authorities of the request (POSIX, "" for none)
    std::deque<UpdateResult> results; // FIFO, under the lock
};
UpdateState& TheUpdateState();
// TRUE from the moment a download is posted until its result has been taken.
extern std::atomic<bool> g_bDownloading;

// The registered messages of the program.
extern const UINT WM_PLANSMITH_MAIN_TIMER;
extern const UINT WM_PLANSMITH_POST_MESSAGE;
extern const UINT WM_PLANSMITH_THREAD_DONE;
extern const UINT WM_PLANSMITH_COMPARE_VERSIONS;
extern const UINT WM_PLANSMITH_FETCH_MSI;
extern const UINT WM_PLANSMITH_KILL_TESSACOM;
extern const UINT WM_PLANSMITH_GET_THE_FILE;
extern const UINT WM_PLANSMITH_HTTP_GET_IMAGES;
extern const UINT WM_PLANSMITH_UPLOAD;
extern const UINT WM_PLANSMITH_UPLOAD_OW;
extern const UINT WM_PLANSMITH_FTP_PULSE;

// The XDG autostart entry of the program ($XDG_CONFIG_HOME/autostart/plansmith.desktop).
std::string AutostartEntryPath();

CPlansmithApp* ThePlansmithApp();
