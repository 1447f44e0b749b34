// CPlansmithApp_update.cpp: the update check on the application thread: the version file is
// fetched, its first line compared with the installed version (component by component), a
// newer package fetched with its signature, verified, put in place and handed to the installer
// program; the program quits only once the installer has started. Every result of the worker
// arrives typed, in order, through the update state's queue; only this thread shows messages.
#include <cstdio>

#include "platform/installer/InstallerLaunch.h"
#include "platform/installer/PackageInstaller.h"
#include "platform/installer/PackageSignature.h"
#include "platform/installer/UpdateFiles.h"
#include "platform/mfc/CFileFind.h"
#include "platform/win32/display.h"
#include "platform/win32/message.h"
#include "platform/win32/path_map.h"
#include "platform/win32/shellnotify.h"
#include "platform/win32/ui.h"
#include "tray/CMainFrame.h"
#include "tray/CPlansmithApp.h"
#include "tray/CUpdateClient.h"

namespace {

const char kNoticeTitle[] = "Qorvane - Notice";

// A path that starts with a slash is already in POSIX form and passes unchanged, so the key and
// authority files may be given in either form. A path without a mapping also comes back as it was.
std::string Posix(const CString& path)
{
    std::string p(static_cast<const char*>(path));
    if (!p.empty() && p[0] == '/')
        return p;
    std::string out;
    return vt::win32::MapWindowsPath(p, out) ? out : p;
}

bool IsHttps(const CString& url) { return CString(url).Left(8).CompareNoCase("https://") == 0; }

// An outcome that a display shows no notice for, written on the terminal when there is none.
void TellWithoutDisplay(const std::string& text)
{
    if (!vt::win32::DisplayIsHeadless())
        return;
    std::fprintf(stderr, "%s: %s\n", kNoticeTitle, text.c_str());
    std::fflush(stderr);
}

} // namespace

void CPlansmithApp::PostUpdateStep(UINT message)
{
    // Counted before posting; the step's handler takes the count down again when it starts.
    ++m_updateStepsPosted;
    ::PostThreadMessage(GetCurrentThreadId(), message, 0, 0);
}

BOOL CPlansmithApp::UpdateUnderWay() const
{
    // Both parts are needed. When the version file has arrived, the download flag is already down,
    // but the comparison is posted and keeps the count at 1, so the update still counts as under
    // way.
    return g_bDownloading || m_updateStepsPosted > 0;
}

CString CPlansmithApp::UpdateFolder() const
{
    CString folder = m_location;
    // The private folder is used itself, with its trailing backslash cut; an installed product
    // gets "Updates" below its location. Either way callers add a backslash and the file name.
    if (m_bNotInstalled) {
        if (folder.Right(1) == "\\")
            folder = folder.Left(folder.GetLength() - 1);
        return folder;
    }
    return folder + "Updates";
}

BOOL CPlansmithApp::PrepareUpdater()
{
    // FALSE means only that an updater exists already. A failed thread start still answers TRUE,
    // with the quit message posted.
    if (m_pUpdateClient)
        return FALSE;
    // The client is given this thread's id, so this method has to run on the application thread,
    // whose message map takes the worker's messages.
    m_pUpdateClient = new CUpdateClient(GetCurrentThreadId());
    if (!m_pUpdateClient->CreateClientThread()) {
        AfxMessageBox("\nUnable to create client thread\n");
        ::PostQuitMessage(0);
        return TRUE;
    }
    const CString folder = UpdateFolder();
    UpdateState& st = TheUpdateState();
    // The worker shares these fields. The lock is held just for the assignments, never across the
    // message box or the folder work below.
    st.lock.Lock();
    st.sourceUrl = m_versionUrl;
    st.targetPath = folder;
    st.lock.Unlock();

    CFileFind find;
    if (find.FindFile(folder)) {
        find.FindNextFile();
        // A file that stands where the folder belongs is left alone; the user is asked to deal
        // with it, and start-up goes on.
        if (!find.IsDirectory()) {
            CString text;
            text.Format("Please Create the folder\n      [%s]\nas it is required for proper operation.",
                        static_cast<const char*>(folder));
            AfxMessageBox(text);
        }
    } else {
        // The update folder is the product's own: made when missing, for this user only.
        vt::installer::EnsureFolder(Posix(folder), 0700);
    }
    find.Close();

    st.lock.Lock();
    st.targetPath = folder + "\\qrvcadver.txt";
    st.versionFilePath = st.targetPath;
    st.installerPath.Empty();
    st.lock.Unlock();
    // Removes what an earlier run left, so that an old version file cannot pass for a new answer.
    vt::installer::RemoveFileName(Posix(folder + "\\qrvcadver.txt"));
    return TRUE;
}

void CPlansmithApp::CheckForUpdates(BOOL force)
{
    // Read afresh, so that changed registry values count without a restart. The forced "0" has to
    // come after it, or the stored version would overwrite it; against 0, a server version such as
    // 3.1 is newer and is fetched even when 3.1 is installed.
    LoadSettings();
    if (force)
        m_version = "0";
    if (!IsHttps(m_versionUrl)) {
        ShowNotice("Updates are only fetched from secure (https) addresses.", kNoticeTitle);
        return;
    }
    m_bUserCheck = TRUE;
    UpdateState& st = TheUpdateState();
    st.lock.Lock();
    st.sourceUrl = m_versionUrl;
    st.caFile = m_updateCaFile.IsEmpty() ? std::string() : Posix(m_updateCaFile);
    st.versionFilePath = UpdateFolder() + "\\qrvcadver.txt";
    st.targetPath = st.versionFilePath;
    // Copied under the lock, because the file is removed after the lock is given back.
    const std::string target = Posix(st.targetPath);
    st.lock.Unlock();
    vt::installer::RemoveFileName(target);
    // Raised before the request is posted, so that no request is ever queued with the flag down,
    // and lowered again if the post fails.
    g_bDownloading = true;
    if (!m_pUpdateClient || !m_pUpdateClient->PostGetTheFile()) {
        g_bDownloading = false;
        m_bUserCheck = FALSE;
        ShowNotice("Connection to URL failed", kNoticeTitle);
    }
}

void CPlansmithApp::OnCompareVersions(WPARAM, LPARAM)
{
    // The test keeps the count from going below zero if the message arrives without PostUpdateStep
    // having counted it.
    if (m_updateStepsPosted > 0)
        --m_updateStepsPosted;
    UpdateState& st = TheUpdateState();
    st.lock.Lock();
    const std::string path = Posix(st.versionFilePath);
    st.lock.Unlock();
    // Without a display the user's check says why it ends here; on a display it ends silently.
    auto noVersion = [this] {
        if (m_bUserCheck)
            TellWithoutDisplay("The version file " + std::string(static_cast<const char*>(m_versionUrl)) +
                               " names no version: no update was fetched.");
    };
    // Read without following a link planted at the name.
    std::string first;
    if (!vt::installer::ReadFirstLine(path, first)) {
        noVersion();
        return;
    }
    std::vector<unsigned long> server, installed;
    if (!vt::installer::ParseVersion(first, server)) {
        noVersion(); // an empty or non-numeric version file does nothing more
        return;
    }
    // "0.0" counts as no version, and so does an empty list, since the loop then leaves allZero
    // true. "0.1" goes on, as one component is not zero.
    bool allZero = true;
    for (unsigned long v : server)
        allZero = allZero && v == 0;
    if (allZero) {
        noVersion();
        return;
    }
    // Cleared so that a list filled halfway by a failed parse is not compared.
    if (!vt::installer::ParseVersion(static_cast<const char*>(m_version), installed))
        installed.clear();
    // Only a strictly newer version is fetched; an equal or older one is not. Numbers are
    // compared, so 10.0 is newer than 9.5, although as text it would sort before it.
    if (vt::installer::CompareVersions(server, installed) > 0) {
        PostUpdateStep(WM_PLANSMITH_FETCH_MSI);
    } else if (m_bUserCheck) {
        ShowNotice("No Updates available at this time"); // at the icon when it is found
    }
    m_bUserCheck = FALSE;
}

void CPlansmithApp::OnFetchInstaller(WPARAM, LPARAM)
{
    if (m_updateStepsPosted > 0)
        --m_updateStepsPosted;
    // Tested separately from the version URL, because setupUrl is a registry value of its own and
    // may name another address.
    if (!IsHttps(m_setupUrl)) {
        ShowNotice("Updates are only fetched from secure (https) addresses.", kNoticeTitle);
        return;
    }
    UpdateState& st = TheUpdateState();
    st.lock.Lock();
    st.sourceUrl = m_setupUrl;
    st.caFile = m_updateCaFile.IsEmpty() ? std::string() : Posix(m_updateCaFile);
    // This path is how OnWorkerStatus recognises the package when the result comes back.
    // versionFilePath keeps its value from the check, so the two kinds of result stay apart.
    st.targetPath = UpdateFolder() + "\\Setup2005.msi";
    st.installerPath = st.targetPath;
    st.lock.Unlock();
    g_bDownloading = true;
    if (!m_pUpdateClient || !m_pUpdateClient->PostGetTheFile()) {
        g_bDownloading = false;
        ShowNotice("Connection to URL failed", kNoticeTitle);
        return;
    }
    // Announced only once the worker has accepted the request.
    CString text;
    text.Format("Downloading the Latest version of TESSAPLAN!\n%s", static_cast<const char*>(m_setupUrl));
    ShowNotice(text, kNoticeTitle);
}

void CPlansmithApp::OnWorkerStatus(WPARAM, LPARAM)
{
    UpdateState& st = TheUpdateState();
    st.lock.Lock();
    // One message takes one result. A message that finds the queue empty does nothing and leaves
    // the download flag as it is.
    if (st.results.empty()) {
        st.lock.Unlock();
        return;
    }
    UpdateResult r = std::move(st.results.front());
    st.results.pop_front();
    // Copied with the result while the lock is held, so that the message boxes and the signature
    // check below run without blocking the worker.
    const CString versionFile = st.versionFilePath;
    const CString installer = st.installerPath;
    st.lock.Unlock();
    g_bDownloading = false;

    if (r.kind == UpdateResult::ConnectFailed) {
        if (!r.error.empty())
            AfxMessageBox(r.error.c_str());
        ShowNotice("Connection to URL failed", kNoticeTitle);
        return;
    }
    if (r.kind != UpdateResult::Downloaded) {
        // This exact text picks the branch, so it has to stay the same as the text put in the
        // result.
        if (r.error == "Gosh ..is it here?") {
            AfxMessageBox(r.error.c_str());
            TellWithoutDisplay("The update server sent an empty file: nothing was fetched.");
        } else
            ShowNotice(r.error.c_str(), kNoticeTitle);
        return;
    }
    const CString path = r.path.c_str();
    // Results are told apart by their path as text, so it must be spelled just as in the request.
    // One that matches neither path is dropped.
    if (path == versionFile) {
        PostUpdateStep(WM_PLANSMITH_COMPARE_VERSIONS);
        return;
    }
    if (!installer.IsEmpty() && path == installer) {
        const std::string package = Posix(installer);
        // The download is expected under this other name, with its signature beside it in a ".sig"
        // file.
        const std::string unverified = UnverifiedName(package);
        const std::string key = Posix(m_updateKeyFile);
        std::string error;
        // Only a package whose signature verifies takes the installer's name.
        bool ok = vt::installer::VerifyPackage(unverified, unverified + ".sig", key, &error) &&
                  vt::installer::RenameFile(unverified + ".sig", package + ".sig") &&
                  vt::installer::RenameFile(unverified, package);
        // The chain stops at its first failure: an unverified package is never renamed, and the
        // package takes its final name only after its signature has. On failure, whatever still
        // has the unverified names is removed.
        if (!ok) {
            vt::installer::RemoveFileName(unverified);
            vt::installer::RemoveFileName(unverified + ".sig");
        }
        // The installer starts only when every step before it succeeded. It gets the package's
        // final name and the same key file.
        ok = ok && vt::installer::LaunchInstaller(vt::installer::InstallerProgramIn(m_programFolder), package, "",
                                                  key, &error);
        if (!ok) {
            std::string text("The update was not installed: ");
            text += error;
            ShowNotice(text.c_str(), kNoticeTitle);
            return;
        }
        ShowNotice("Ready to install.\nPlease Exit AutoCAD if running.", kNoticeTitle);
        ::PostQuitMessage(0);
    }
}

void CPlansmithApp::OnThreadDone(WPARAM, LPARAM)
{
    // With the pointer cleared, a later check reports that the connection failed instead of using
    // a deleted client, and PrepareUpdater can make a new one.
    delete m_pUpdateClient;
    m_pUpdateClient = nullptr;
}
