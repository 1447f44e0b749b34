// CPlansmithApp_update_test.cpp: the update check against the update server over HTTPS with
// the test authority and signing key: newer versions are fetched, verified and handed to the
// installer program; everything else leaves the program running with a notice.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/inet/afxinet.h"
#include "platform/inet/testserver/HttpTestServer.h"
#include "platform/installer/testserver/UpdateServer.h"
#include "platform/win32/message.h"
#include "platform/win32/path_map.h"
#include "plugin/CRegVal.h"
#include "testing/Guard.h"
#include "testing/UiScript.h"
#include "tray/tests/TrayFixture.h"

namespace {

using namespace vt::installer_testing;
using vt::testing::ReadFileBytes;
using vt::testing::UiScript;
using vt::testing::WriteFileBytes;

// The tests call this before Start(), so the application meets the values from its first step.
void SetValue(const char* name, const std::string& value)
{
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, PLANSMITH_REG_KEY, name, value.c_str(), 0, TRUE);
}

// Gives the texts in the order of the notice list, so that a test comparing the whole vector also
// fails on an extra, missing or misplaced notice.
std::vector<std::string> NoticeTexts()
{
    std::vector<std::string> out;
    for (const auto& n : vt::win32::Notices())
        out.push_back(n.text);
    return out;
}

// Matches part of a text, for checks that ask about one notice whatever else was shown.
bool HasNotice(const std::string& text)
{
    for (const auto& t : NoticeTexts())
        if (t.find(text) != std::string::npos)
            return true;
    return false;
}

// The registry points the application at a local server whose folder holds a version file, a
// package and the package's signature. A typical test publishes a version, scripts the expected
// launch, starts the application and begins the check; Pump() or Settle() then runs the posted
// steps on the test's own thread.
class UpdateFlowTest : public vt::tray_testing::TrayTest {
protected:
    void SetUp() override
    {
        TrayTest::SetUp();
        ASSERT_TRUE(SharedTestKeys().ok);
        ::mkdir(root.file("qrvonline").c_str(), 0755);
        ::mkdir(root.file("qrvonline/downloads").c_str(), 0755);
        // The server has to run before the settings are written, because the addresses stored
        // below are asked from it.
        server = std::make_unique<UpdateServer>(root.path(), faults);
        ASSERT_TRUE(server->started());
        SetValue("versionUrl", server->Url("/qrvonline/downloads/qrvcadver.txt"));
        SetValue("setupUrl", server->Url("/qrvonline/downloads/Vellumtide.msi"));
        SetValue("updateCaFile", SharedTestKeys().caCert);
        SetValue("updateKeyFile", SharedTestKeys().signingPub);
        // The installed version for tests that set no other: a published "5.1" is newer, "5.0.3"
        // is the same.
        SetValue("version", "5.0.3");
        MakeProductFolder();
    }
    void TearDown() override
    {
        // The application ends first, while the server still stands, so a transfer still under way
        // does not lose its server in mid-flight.
        End();
        server.reset();
    }

    // The server's version file and a package of that version signed with `key`.
    void Publish(const std::string& version, const std::string& key = "")
    {
        // The version stands alone on the first line, ended by CR LF; the second line is there to
        // show that further text does not disturb the comparison.
        ASSERT_TRUE(WriteFileBytes(root.file("qrvonline/downloads/qrvcadver.txt"), version + "\r\nnotes\r\n"));
        const std::string pkg = root.file("qrvonline/downloads/Vellumtide.msi");
        ASSERT_TRUE(WritePackage(pkg, {{"VERSION", version}, {"files/Plansmith.exe", "new"}}));
        // Signing comes last because the signature covers the finished package. An empty `key`
        // means the shared key whose public half SetUp stored as updateKeyFile; a different one
        // gives a well-formed signature that must be refused.
        ASSERT_TRUE(SignFile(key.empty() ? SharedTestKeys().signingKey : key, pkg, pkg + ".sig"));
    }

    std::string InstallerPackage() const { return ProductFolder() + "/Updates/Setup2005.msi"; }
    // The launch is expected as this whole line, so a different package path or option fails the
    // test.
    std::string LaunchLine(const std::string& package) const
    {
        return std::string(VT_PROGRAM_FOLDER) + "/vellumtide-install /i " + package + " REINSTALLMODE=omusa";
    }

    // Runs the application thread's loop (thread messages to the application) until `done`
    // answers true; false when it did not within the guard of Guard.h (a test that would hang).
    bool Pump(const std::function<bool()>& done)
    {
        const auto deadline = vt::testing::GuardDeadline();
        MSG msg;
        // `done` is asked before each message, so the loop stops as soon as it holds and leaves
        // later messages in the queue.
        while (!done()) {
            if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    // WM_QUIT is noted but does not end the loop: a caller waiting for the
                    // program's end passes a `done` that reads `quit`, while others can still see
                    // afterwards whether it came.
                    quit = true;
                    continue;
                }
                // A message without a window was posted to the thread itself. DispatchMessage has
                // no window procedure to give it to, so the application's own dispatcher must take
                // it, or the steps of the update flow would be lost.
                if (!msg.hwnd)
                    app->DispatchThreadMessageEx(&msg);
                else
                    ::DispatchMessage(&msg);
                continue;
            }
            // The deadline is looked at only when the queue is empty, so messages already waiting
            // are still handled.
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // A short sleep leaves time for the download to progress instead of spinning on an
            // empty queue.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Until the update flow has ended, as the program sees it when it waits for an update to
    // end before it exits: no download under way, no step of the flow posted (the version
    // comparison after the version file's download, the installer's download after it), and
    // no message waiting.
    bool Settle()
    {
        // PM_NOREMOVE only looks. Taking the message here would swallow a step of the flow before
        // Pump() could dispatch it.
        return Pump([&] {
            MSG waiting;
            return !app->UpdateUnderWay() && !::PeekMessage(&waiting, nullptr, 0, 0, PM_NOREMOVE);
        });
    }

    // The folder the server serves. It is declared before `server` and so destroyed after it.
    vt::testing::TempDir root;
    // Handed to the server when it is constructed, so a changed list takes effect only with a new
    // server.
    std::vector<std::string> faults;
    std::unique_ptr<UpdateServer> server;
    // Set by Pump() and not cleared there; a test that runs several cases resets it before each.
    bool quit = false;
};

TEST_F(UpdateFlowTest, ANewerVersionIsVerifiedHandedToTheInstallerAndTheProgramQuits)
{
    Publish("5.1");
    UiScript ui;
    // The expected launch is scripted before anything runs, since it happens inside Pump().
    ui.launch(LaunchLine(InstallerPackage()));
    ASSERT_TRUE(Start());
    app->CheckForUpdates(FALSE);
    ASSERT_TRUE(Pump([&] { return quit; }));
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].kind, "launch");
    // The file handed to the installer is byte for byte the one on the server.
    EXPECT_EQ(ReadFileBytes(InstallerPackage()), ReadFileBytes(root.file("qrvonline/downloads/Vellumtide.msi")));
    EXPECT_EQ(NoticeTexts(),
              (std::vector<std::string>{"Downloading the Latest version of TESSAPLAN!\n" +
                                            server->Url("/qrvonline/downloads/Vellumtide.msi"),
                                        "Ready to install.\nPlease Exit AutoCAD if running."}));
    // Notices stand at (left + 4, top + 6) of the icon, with the notice title.
    RECT icon{};
    NOTIFYICONIDENTIFIER id;
    id.hWnd = app->m_pFrame->m_hWnd;
    id.uID = PLANSMITH_TRAY_ICON_ID;
    ASSERT_EQ(Shell_NotifyIconGetRect(&id, &icon), S_OK);
    for (const auto& n : vt::win32::Notices()) {
        EXPECT_EQ(n.anchor.x, icon.left + 4);
        EXPECT_EQ(n.anchor.y, icon.top + 6);
        EXPECT_EQ(n.title, "Qorvane - Notice");
        EXPECT_EQ(n.lifetimeMs, 10000u);
    }
}

// Components are compared as numbers from the left: "4.10" beats "4.7.2" because 10 > 7, though it
// sorts lower as text. "47.2" beats "4.7.2" because 47 > 4, while running the digits together
// would give 472 for both.
TEST_F(UpdateFlowTest, VersionsCompareComponentByComponent)
{
    struct Case {
        const char* server;
        const char* installed;
        bool offered;
        // An equal or older version on the server is answered with a notice; a first line without
        // a version, such as "" or "latest", gives neither an offer nor a notice.
        bool noUpdatesNotice;
    } cases[] = {
        {"5.1", "5.0.3", true, false},  {"4.10", "4.7.2", true, false}, {"5.0", "4.7.2", true, false},
        {"4.7.2", "4.7.2", false, true}, {"4.7.1", "4.7.2", false, true}, {"47.2", "4.7.2", true, false},
        {"", "4.7.2", false, false},     {"latest", "4.7.2", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " against " + c.installed);
        Publish(c.server);
        SetValue("version", c.installed);
        vt::win32::ClearNotices();
        quit = false;
        UiScript ui;
        // Cases without an offer script no launch, so the script holds no expectation of one.
        if (c.offered)
            ui.launch(LaunchLine(InstallerPackage()));
        ASSERT_TRUE(Start());
        app->CheckForUpdates(FALSE);
        // An offered update ends in WM_QUIT, which can be waited for. The other cases have no such
        // event, so the test waits until the flow has nothing left to do.
        if (c.offered) {
            EXPECT_TRUE(Pump([&] { return quit; }));
        } else {
            EXPECT_TRUE(Settle());
        }
        EXPECT_EQ(quit, c.offered);
        EXPECT_EQ(HasNotice("No Updates available at this time"), c.noUpdatesNotice);
        if (!c.offered && !c.noUpdatesNotice) {
            EXPECT_EQ(NoticeTexts(), std::vector<std::string>{});
        }
        End();
    }
}

// The published version equals the installed one, where a plain check would report no updates; the
// command launches the installer all the same.
TEST_F(UpdateFlowTest, ForceReinstallLaunchesTheSameVersion)
{
    Publish("5.0.3");
    UiScript ui;
    ui.launch(LaunchLine(InstallerPackage()));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(app->m_pFrame);
    app->m_pFrame->SendMessage(WM_COMMAND, 32791, 0);
    ASSERT_TRUE(Pump([&] { return quit; }));
    // The installed version in the registry is left alone.
    CString version;
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, PLANSMITH_REG_KEY, "version", &version, nullptr, TRUE);
    EXPECT_STREQ(version, "5.0.3");
}

TEST_F(UpdateFlowTest, AnyBrokenOrUntrustedDownloadLaunchesNothingAndTheProgramRuns)
{
    struct Case {
        const char* what;
        // Runs after a sound "5.1" has been published and before the server is made anew, so it
        // can spoil a file, a setting or the server's fault list.
        std::function<void()> arrange;
    } cases[] = {
        {"version file missing", [&] { ::unlink(root.file("qrvonline/downloads/qrvcadver.txt").c_str()); }},
        {"package missing", [&] { ::unlink(root.file("qrvonline/downloads/Vellumtide.msi").c_str()); }},
        {"signature missing", [&] { ::unlink(root.file("qrvonline/downloads/Vellumtide.msi.sig").c_str()); }},
        {"empty package", [&] { faults = {"--fault", "/qrvonline/downloads/Vellumtide.msi=empty"}; }},
        {"truncated package", [&] { faults = {"--fault", "/qrvonline/downloads/Vellumtide.msi=truncate"}; }},
        {"package answering 404", [&] { faults = {"--fault", "/qrvonline/downloads/Vellumtide.msi=404"}; }},
        {"signed by another key",
         [&] {
             std::string key, pub;
             MakeSigningKey(root.path(), "other", key, pub);
             // The signature fits the package but comes from a key other than the one in
             // updateKeyFile.
             Publish("5.1", key);
         }},
        {"tampered package",
         [&] {
             const std::string pkg = root.file("qrvonline/downloads/Vellumtide.msi");
             // One byte is added after signing, so the signature no longer matches the content.
             WriteFileBytes(pkg, ReadFileBytes(pkg) + "x");
         }},
        {"server without the test authority", [&] { SetValue("updateCaFile", ""); }},
        {"plain http address",
         [&] { SetValue("versionUrl", "http://127.0.0.1:1/qrvonline/downloads/qrvcadver.txt"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything an earlier case may have changed is put back first: the fault list, the
        // authority, the address and, through Publish(), deleted or altered files.
        faults.clear();
        SetValue("updateCaFile", SharedTestKeys().caCert);
        SetValue("versionUrl", server->Url("/qrvonline/downloads/qrvcadver.txt"));
        Publish("5.1");
        c.arrange();
        // The new server is constructed while the old one still exists, so its address can differ
        // and the settings are written again below.
        server = std::make_unique<UpdateServer>(root.path(), faults);
        ASSERT_TRUE(server->started());
        // This case is about the address itself, so the one set by its `arrange` has to stay.
        if (std::string(c.what) != "plain http address")
            SetValue("versionUrl", server->Url("/qrvonline/downloads/qrvcadver.txt"));
        SetValue("setupUrl", server->Url("/qrvonline/downloads/Vellumtide.msi"));
        vt::win32::ClearNotices();
        quit = false;
        UiScript ui; // no launch expected
        // Of these cases, just the empty package also raises a message box, which the script
        // answers with OK.
        if (std::string(c.what) == "empty package")
            ui.messageBox("Gosh ..is it here?", IDOK);
        ASSERT_TRUE(Start());
        app->CheckForUpdates(FALSE);
        EXPECT_TRUE(Settle());
        EXPECT_FALSE(quit);
        // The user is told of each failure, whichever step it happened in.
        EXPECT_FALSE(NoticeTexts().empty());
        EXPECT_NE(app->m_pFrame, nullptr);
        EXPECT_NE(::access(InstallerPackage().c_str(), F_OK), 0) << "nothing unverified is left under the final name";
        End();
    }
}

TEST_F(UpdateFlowTest, WhileDownloadingChecksAndExitsAreRefusedWithANotice)
{
    ASSERT_TRUE(Start());
    // The flag stands in for a running download, so the refusals can be tested without any
    // transfer.
    g_bDownloading = true;
    // The commands are, in order, the update check, the forced reinstall and the exit; the
    // expected notices follow the same order.
    app->m_pFrame->SendMessage(WM_COMMAND, 32773, 0);
    app->m_pFrame->SendMessage(WM_COMMAND, 32791, 0);
    app->m_pFrame->SendMessage(WM_COMMAND, 113, 0);
    EXPECT_EQ(NoticeTexts(), (std::vector<std::string>{"Currently downloading...", "Currently downloading...",
                                                       "Please wait until downloading is completed."}));
    EXPECT_NE(app->m_pFrame, nullptr);
    EXPECT_EQ(vt::win32::NotifyIcons().size(), 1u);
    // The flag is global and outlives the fixture; left set, it would make later tests meet the
    // same refusals.
    g_bDownloading = false;
}

TEST_F(UpdateFlowTest, NotInstalledTheDownloadGoesToAPrivateFolderAndAPlantedLinkIsNotFollowed)
{
    ::rmdir(ProductFolder().c_str());
    Publish("5.1");
    ASSERT_TRUE(Start());
    // SetUp made the product folder, and it was removed before Start(), so this start counts as
    // not installed.
    ASSERT_TRUE(app->m_bNotInstalled);
    std::string folder;
    ASSERT_TRUE(vt::win32::MapWindowsPath(static_cast<const char*>(app->UpdateFolder()), folder));
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Someone plants a link at the installer's name, pointing at a file of the user's.
    vt::testing::TempDir victim;
    ASSERT_TRUE(WriteFileBytes(victim.file("precious"), "keep me"));
    ASSERT_EQ(::symlink(victim.file("precious").c_str(), (folder + "/Setup2005.msi").c_str()), 0);

    UiScript ui;
    ui.launch(LaunchLine(folder + "/Setup2005.msi"));
    ::PostThreadMessage(GetCurrentThreadId(), WM_PLANSMITH_FETCH_MSI, 0, 0);
    // The message posted above enters the flow at the package download, past the version
    // comparison. It carries no window, so Pump() gives it to the application.
    ASSERT_TRUE(Pump([&] { return quit; }));
    // Writing through the link would have overwritten this file.
    EXPECT_EQ(ReadFileBytes(victim.file("precious")), "keep me");
    // lstat describes the name itself: a regular file here means the link was replaced, not
    // followed.
    ASSERT_EQ(::lstat((folder + "/Setup2005.msi").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(UpdateFlowTest, EndingTheProgramCancelsADownloadThatHangs)
{
    // A server that accepts nothing: the request would wait for the connect time-out.
    vt::inet_testing::SilentListener silent;
    SetValue("versionUrl", "https://127.0.0.1:" + std::to_string(silent.port()) + "/qrvcadver.txt");
    // The count before the start is the baseline, so that only a connection made by this check
    // ends the wait below.
    const int waiting = silent.Waiting();
    ASSERT_TRUE(Start());
    app->CheckForUpdates(FALSE);
    const auto until = vt::testing::GuardDeadline();
    while (silent.Waiting() == waiting && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // End() must come while the request hangs; without this check the test could pass with no
    // download to cancel.
    ASSERT_GT(silent.Waiting(), waiting) << "the download waits to connect";
    // From the end's start: the connect time-out it would otherwise wait is 30 s.
    CInternetSession defaults;
    DWORD connectTimeoutMs = 0;
    // The time-out is asked from a fresh session, so the limit below follows the library's default
    // instead of repeating it.
    ASSERT_TRUE(defaults.QueryOption(INTERNET_OPTION_CONNECT_TIMEOUT, connectTimeoutMs));
    const auto before = std::chrono::steady_clock::now();
    End();
    // Half the time-out, 15 s of 30 s, lies well above a prompt cancel and well below waiting the
    // connection out.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(connectTimeoutMs / 2));
}

TEST_F(UpdateFlowTest, WithTheIconHiddenTheFlowRunsWithoutNotices)
{
    Publish("5.1");
    UiScript ui;
    ui.launch(LaunchLine(InstallerPackage()));
    ASSERT_TRUE(Start());
    // The icon exists only once the application has started, so it is hidden after Start() and
    // before the check.
    ASSERT_TRUE(vt::win32::SetNotifyIconHidden(app->m_pFrame->m_hWnd, PLANSMITH_TRAY_ICON_ID, true));
    app->CheckForUpdates(FALSE);
    ASSERT_TRUE(Pump([&] { return quit; }));
    // The flow got as far as quitting, yet neither the download nor the "ready" notice was shown.
    EXPECT_EQ(NoticeTexts(), std::vector<std::string>{});
}

} // namespace
