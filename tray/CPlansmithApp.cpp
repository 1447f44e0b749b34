// CPlansmithApp.cpp: start-up (single instance, registration, settings, updater, frame),
// shut-down, the registry settings, the Run value with its autostart entry, and process launch.
#include "tray/CPlansmithApp.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/com/runtime.h"
#include "platform/installer/UpdateFiles.h"
#include "platform/mfc/CCommandLineInfo.h"
#include "platform/mfc/CFileFind.h"
#include "platform/mfc/COleObjectFactory.h"
#include "platform/mfc/afxole.h"
#include "platform/win32/files.h"
#include "platform/win32/install_layout.h"
#include "platform/win32/dialog.h"
#include "platform/win32/display.h"
#include "platform/win32/mutex.h"
#include "platform/win32/path_map.h"
#include "platform/win32/shellnotify.h"
#include "platform/win32/ui.h"
#include "plugin/CRegVal.h"
#include "tray/CMainFrame.h"
#include "tray/CPlansmithDlgAutoProxy.h"
#include "tray/CUpdateClient.h"
#include "tray/container/CDoorwayClient.h"

// RegisterWindowMessage gives the same number for the same text in every program of the session,
// but the number is known only at run time. So these are variables, not constants, and the text is
// what must match between sender and receiver.
const UINT WM_PLANSMITH_MAIN_TIMER = RegisterWindowMessage("MainTimer");
const UINT WM_PLANSMITH_POST_MESSAGE = RegisterWindowMessage("PostMessage");
const UINT WM_PLANSMITH_THREAD_DONE = RegisterWindowMessage("ThreadDone");
const UINT WM_PLANSMITH_COMPARE_VERSIONS = RegisterWindowMessage("CompareVersions");
const UINT WM_PLANSMITH_FETCH_MSI = RegisterWindowMessage("FetchQRVMSI");
const UINT WM_PLANSMITH_KILL_TESSACOM = RegisterWindowMessage("KillTESSACOM");
const UINT WM_PLANSMITH_GET_THE_FILE = RegisterWindowMessage("GetTheFile");
const UINT WM_PLANSMITH_HTTP_GET_IMAGES = RegisterWindowMessage("HttpGetImages");
const UINT WM_PLANSMITH_UPLOAD = RegisterWindowMessage("UpLoadListFromTempToFtp");
const UINT WM_PLANSMITH_UPLOAD_OW = RegisterWindowMessage("UpLoadListFromTempToFtpOW");
const UINT WM_PLANSMITH_FTP_PULSE = RegisterWindowMessage("ftpPulse");

// Six of the eleven registered messages are handled here. They are posted to the thread, not to a
// window, so they need the registered thread form of the map, which looks the number up through
// the variable.
BEGIN_MESSAGE_MAP(CPlansmithApp, CWinApp)
    ON_REGISTERED_THREAD_MESSAGE(WM_PLANSMITH_MAIN_TIMER, &CPlansmithApp::OnMainTimer)
    ON_REGISTERED_THREAD_MESSAGE(WM_PLANSMITH_POST_MESSAGE, &CPlansmithApp::OnWorkerStatus)
    ON_REGISTERED_THREAD_MESSAGE(WM_PLANSMITH_THREAD_DONE, &CPlansmithApp::OnThreadDone)
    ON_REGISTERED_THREAD_MESSAGE(WM_PLANSMITH_COMPARE_VERSIONS, &CPlansmithApp::OnCompareVersions)
    ON_REGISTERED_THREAD_MESSAGE(WM_PLANSMITH_FETCH_MSI, &CPlansmithApp::OnFetchInstaller)
    ON_REGISTERED_THREAD_MESSAGE(WM_PLANSMITH_KILL_TESSACOM, &CPlansmithApp::OnKillTessacom)
END_MESSAGE_MAP()

namespace {

// A path that has no mapping is handed back as it stood, so callers get no error from here.
std::string Posix(const CString& windowsPath)
{
    std::string out;
    if (vt::win32::MapWindowsPath(static_cast<const char*>(windowsPath), out))
        return out;
    return std::string(windowsPath);
}

std::string ConfigHome()
{
    // Only an absolute XDG_CONFIG_HOME counts; an empty or relative one falls through to HOME.
    // With HOME=/home/user the answer is /home/user/.config.
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c == '/')
        return c;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

// A folder of the user's own (mode 0700) made in the temporary folder, Windows form with a
// trailing backslash; "" when it cannot be made.
CString MakePrivateTempFolder()
{
    char temp[MAX_PATH] = {};
    GetTempPath(sizeof temp, temp);
    const std::string folder = vt::installer::MakePrivateFolder(Posix(temp), "plansmith-");
    if (folder.empty())
        return CString();
    // LoadSettings may put this folder in m_location, to which file names are appended directly,
    // so the backslash has to be there.
    std::string win = vt::win32::PosixToWindowsPath(folder);
    win += '\\';
    return CString(win.c_str());
}

} // namespace

// Atomic and kept outside the update lock, so that UpdateUnderWay can read it without taking the
// lock.
std::atomic<bool> g_bDownloading{false};

UpdateState& TheUpdateState()
{
    // Made on the first call, whichever thread makes it; the language guarantees that a local
    // static is constructed once even when two threads arrive together.
    static UpdateState state;
    return state;
}

std::string AutostartEntryPath() { return ConfigHome() + "/autostart/plansmith.desktop"; }

// Null when there is no application object or when it is of another class.
CPlansmithApp* ThePlansmithApp() { return dynamic_cast<CPlansmithApp*>(AfxGetApp()); }

CPlansmithApp::CPlansmithApp() : CWinApp("Plansmith")
{
    // Built-in values only, since the registry has not been read yet. LoadSettings later replaces
    // both URLs and field 6; the path constants start with a slash, so host and path join without
    // one.
    std::string host(PLANSMITH_DEFAULT_UPDATE_HOST);
    std::string url("https://");
    url += host;
    m_versionUrl = (url + PLANSMITH_VERSION_PATH).c_str();
    m_setupUrl = (url + PLANSMITH_SETUP_PATH).c_str();
    // Field 1: the local time of construction; field 6: the update host.
    char stamp[32] = {};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Ten digits: month, day, two-digit year, hour and minute, each padded with a zero.
    std::strftime(stamp, sizeof stamp, "%m%d%y%H%M", &local);
    m_transfer[1] = stamp;
    m_transfer[6] = host.c_str();
    g_bDownloading = false;
    m_programFolder = vt::win32::ProgramFolder();
}

CPlansmithApp::~CPlansmithApp()
{
    delete m_pUpdateClient;
    m_pUpdateClient = nullptr;
    // Still set only when ExitInstance did not run, as that closes the handle and clears the
    // member.
    if (m_hInstanceMutex)
        CloseHandle(m_hInstanceMutex);
}

BOOL CPlansmithApp::InitInstance()
{
    // The error code has to be read straight after the call, before another call changes it.
    // CreateMutex returns a valid handle for an existing mutex too, so the second copy also holds
    // one to close.
    m_hInstanceMutex = CreateMutex(nullptr, TRUE, "Plansmith Host");
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        m_bAlreadyRunning = TRUE; // a copy runs already: this one ends, writing nothing
        return FALSE;
    }
    if (!AfxOleInit()) {
        AfxMessageBox(100);
        return FALSE;
    }
    // Success means that an earlier run registered the class. Failure is no error: it only leaves
    // m_bClassRegistered FALSE, and start-up goes on.
    if (SUCCEEDED(CLSIDFromProgID(u"Plansmith.Application", &m_clsid))) {
        m_bClassRegistered = TRUE;
    } else {
        std::fputs("First Time run\n", stdout);
        std::fflush(stdout);
    }
    SetRegistryKey("Qorvane");
    // Started by COM, the program must offer its class factories at once, because the client waits
    // for them. Started by hand, it brings the registry entries up to date instead, or removes
    // them for an unregister command.
    if (RunEmbedded() || RunAutomated()) {
        m_bStartedByAutomation = TRUE;
        COleTemplateServer::RegisterAll();
    } else {
        CCommandLineInfo info;
        ParseCommandLine(info);
        COleObjectFactory::UpdateRegistryAll(info.m_nShellCommand == CCommandLineInfo::AppUnregister ? FALSE : TRUE);
    }
    // The whole command line must equal one of these words. The registry work is done by now, and
    // since LoadSettings has not run, ExitInstance saves nothing.
    const std::string cmd = m_lpCmdLine;
    if (cmd == "/register" || cmd == "/unregister")
        return TRUE; // registration only: no window, the program ends
    // The order matters: PrepareUpdater builds its paths from m_location and m_bNotInstalled and
    // takes m_versionUrl, all set by LoadSettings.
    LoadSettings();
    PrepareUpdater();
    // m_pFrame is set before LoadFrame, because the window's creation messages are handled inside
    // that call and may already look for the frame here.
    m_pFrame = new CMainFrame;
    m_pMainWnd = m_pFrame;
    m_pFrame->LoadFrame(101, WS_OVERLAPPEDWINDOW);
    return TRUE;
}

void CPlansmithApp::EndThroughExit()
{
    // Sent, not posted: the Exit command has run to its end before the quit message is queued. The
    // frame may be gone afterwards, so nothing below touches it.
    if (m_pFrame && m_pFrame->m_hWnd)
        ::SendMessage(m_pFrame->m_hWnd, WM_COMMAND, 113, 0);
    ::PostQuitMessage(0);
}

int CPlansmithApp::ExitInstance()
{
    // The frame goes first, while the updater and the program's own proxy still exist.
    if (m_pFrame && m_pFrame->m_hWnd)
        m_pFrame->DestroyWindow(); // deletes the frame, which clears m_pFrame
    if (m_hInstanceMutex) {
        CloseHandle(m_hInstanceMutex);
        // Cleared so that the destructor does not close the handle a second time.
        m_hInstanceMutex = nullptr;
    }
    if (m_bSettingsLoaded)
        SaveSettings();
    DeleteOwnProxy();
    delete m_pUpdateClient;
    m_pUpdateClient = nullptr;
    // Class factories were registered only in a run started by automation, so only such a run
    // revokes them.
    if (m_bStartedByAutomation)
        COleObjectFactory::RevokeAll();
    return CWinApp::ExitInstance();
}

BOOL CPlansmithApp::LoadSettings()
{
    const char* key = PLANSMITH_REG_KEY;
    // The location has to end in a backslash: names are appended to it directly here, in
    // UpdateFolder and in SaveSettings. In these calls TRUE as the last argument goes with a text
    // value, FALSE with a number.
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, key, "location", &m_location, nullptr, TRUE);
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, key, "version", &m_version, nullptr, TRUE);
    if (!CRegVal::ReadValue(HKEY_LOCAL_MACHINE, key, "DBFile", &m_keynoteDb, nullptr, TRUE))
        m_keynoteDb = m_location + "NOTARBOR2004.MDB";
    // A name without the extension gets it: "C:\Keys\Notes" becomes "C:\Keys\Notes.mdb", while
    // "NOTES.MDB" stays, as case is ignored. A value of four characters or fewer is left alone, so
    // an empty one does not turn into ".mdb".
    const int n = m_keynoteDb.GetLength();
    if (n > 4 && m_keynoteDb.Right(4).CompareNoCase(".mdb") != 0)
        m_keynoteDb += ".mdb";
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, key, "updateTime", nullptr, &m_updateTime, FALSE);

    // The update host, the trusted key and extra certificate authorities; the default URLs
    // are made from the host.
    CString host;
    // An empty host is passed over, which keeps the earlier one and avoids a URL without a host.
    if (CRegVal::ReadValue(HKEY_LOCAL_MACHINE, key, "updateHost", &host, nullptr, TRUE) && !host.IsEmpty())
        m_updateHost = host;
    m_transfer[6] = m_updateHost;
    std::string base("https://");
    base += static_cast<const char*>(m_updateHost);
    CString setup, version;
    // A stored URL wins over the one built from the host, even when it is empty; an empty one then
    // fails the https test before a download.
    m_setupUrl = CRegVal::ReadValue(HKEY_LOCAL_MACHINE, key, "setupUrl", &setup, nullptr, TRUE)
                     ? setup
                     : CString((base + PLANSMITH_SETUP_PATH).c_str());
    m_versionUrl = CRegVal::ReadValue(HKEY_LOCAL_MACHINE, key, "versionUrl", &version, nullptr, TRUE)
                       ? version
                       : CString((base + PLANSMITH_VERSION_PATH).c_str());
    // Worked out from the registry's location, before the private folder may take its place below.
    // The default is put in first, to stand when the registry names no key file.
    m_updateKeyFile = m_location + "update-key.pem";
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, key, "updateKeyFile", &m_updateKeyFile, nullptr, TRUE);
    // This method runs again at each update check, so the value from the earlier call is emptied
    // first.
    m_updateCaFile.Empty();
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, key, "updateCaFile", &m_updateCaFile, nullptr, TRUE);

    // The install folder must exist; otherwise a private temporary folder stands in for it.
    CString folder = m_location;
    // A search for a name that ends in a backslash finds nothing, so the backslash comes off the
    // copy; m_location keeps its own.
    if (folder.Right(1) == "\\")
        folder = folder.Left(folder.GetLength() - 1);
    CFileFind find;
    BOOL exists = FALSE;
    if (find.FindFile(folder)) {
        // CFileFind describes an entry only after FindNextFile, so IsDirectory must come after it.
        // A plain file of this name counts as a missing folder.
        find.FindNextFile();
        exists = find.IsDirectory();
    }
    find.Close();
    if (!exists) {
        // Made once per run, so that every check after the first uses the same folder.
        if (m_privateFolder.IsEmpty())
            m_privateFolder = MakePrivateTempFolder();
        // When no private folder could be made, m_location goes on naming the missing folder, but
        // the not-installed flag is set all the same.
        if (!m_privateFolder.IsEmpty())
            m_location = m_privateFolder;
        m_bNotInstalled = TRUE;
    } else {
        m_bNotInstalled = FALSE;
    }
    m_bSettingsLoaded = TRUE;
    return TRUE;
}

void CPlansmithApp::SaveSettings()
{
    const char* key = PLANSMITH_REG_KEY;
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, key, "updateTime", nullptr, m_updateTime, FALSE);
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, key, "DBFile", m_keynoteDb, 0, TRUE);
    // Start at log-on only when the product is installed: the Run value names the program in
    // the install folder (quoted, as it holds blanks), and the user's autostart entry starts
    // this program.
    if (!m_bNotInstalled) {
        std::string run("\"");
        run += static_cast<const char*>(m_location);
        run += "Plansmith.exe\"";
        CRegVal::WriteValue(HKEY_LOCAL_MACHINE, PLANSMITH_RUN_KEY, "Plansmith", run.c_str(), 0, TRUE);
        const std::string entry = AutostartEntryPath();
        // For /home/user/.config/autostart/plansmith.desktop, dir is /home/user/.config/autostart.
        // Its parent is made first, then the folder itself.
        const std::string dir = entry.substr(0, entry.rfind('/'));
        vt::installer::EnsureFolder(dir.substr(0, dir.rfind('/')), 0700);
        vt::installer::EnsureFolder(dir, 0700);
        std::string text("[Desktop Entry]\nType=Application\nName=Plansmith\nExec=\"");
        text += m_programFolder;
        text += "/plansmith\"\nX-GNOME-Autostart-enabled=true\n";
        vt::installer::WriteFileAtomically(entry, text);
    }
    // Once stored, these are what the next LoadSettings reads in place of URLs built from
    // updateHost.
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, key, "setupUrl", m_setupUrl, 0, TRUE);
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, key, "versionUrl", m_versionUrl, 0, TRUE);
}

BOOL CPlansmithApp::RunCommandLine(const std::vector<std::string>& argv)
{
    // A bare program name such as "xdg-open" is refused, so the program started never depends on a
    // search path.
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/')
        return FALSE;
    vt::win32::LaunchRequest request;
    request.argv = argv;
    return vt::win32::LaunchProcess(request) == ERROR_SUCCESS ? TRUE : FALSE;
}

void CPlansmithApp::OnMainTimer(WPARAM, LPARAM) { MessageBeep(MB_ICONHAND); }

void CPlansmithApp::OnKillTessacom(WPARAM, LPARAM)
{
    if (m_pFrame && m_pFrame->m_hWnd)
        ::PostMessage(m_pFrame->m_hWnd, 32790, 0, 0);
}

short CPlansmithApp::IsItemMapped(const char* key)
{
    // A client that is already connected is used as it is; otherwise one attempt to connect is
    // made, and its failure counts as not mapped.
    if (!m_pFrame || (!m_pFrame->HasDataManager() && !m_pFrame->ConnectDataManager()))
        return 0;
    CString text(key ? key : "");
    short mapped = 0;
    // GetBuffer supplies the writable characters that the interface asks for; the local copy keeps
    // the caller's key untouched.
    const HRESULT hr = m_pFrame->m_pDataManager->m_pDoorway->IsItemMapped(text.GetBuffer(), &mapped);
    if (CDoorwayClient::Answer(hr, "IsItemMapped") != hr)
        return 0; // an error answer: traced, and taken as not mapped
    return mapped;
}

BOOL CPlansmithApp::GetNoticeAnchor(POINT& point) const
{
    if (!m_pFrame || !m_pFrame->m_hWnd)
        return FALSE;
    NOTIFYICONIDENTIFIER id;
    id.hWnd = m_pFrame->m_hWnd;
    id.uID = PLANSMITH_TRAY_ICON_ID;
    RECT r{};
    if (FAILED(Shell_NotifyIconGetRect(&id, &r)))
        return FALSE;
    // A point a little inside the icon: an icon whose corner is at 1200, 10 gives 1204, 16.
    point = POINT{r.left + 4, r.top + 6};
    return TRUE;
}

void CPlansmithApp::ShowNotice(LPCTSTR text, LPCTSTR title)
{
    if (text && vt::win32::DisplayIsHeadless()) {
        // No balloon can be seen: the notice goes on one line of the terminal.
        std::string line = text;
        // Line breaks become blanks, so "Ready to install.\nPlease Exit" is printed as "Ready to
        // install. Please Exit".
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        std::fprintf(stderr, "%s: %s\n", title ? title : "Qorvane", line.c_str());
        std::fflush(stderr);
    }
    // A null text ends here without a notice, and so does an icon that cannot be found; the caller
    // is not told.
    POINT anchor{};
    if (!text || !GetNoticeAnchor(anchor))
        return;
    vt::win32::Notice notice;
    notice.title = title ? title : "Qorvane";
    notice.text = text;
    notice.anchor = anchor;
    notice.icon = 32515; // IDI_EXCLAMATION
    notice.options = 0x400 | 0x800 | 0x1000;
    notice.lifetimeMs = 10000;
    vt::win32::LaunchNotice(notice);
}
