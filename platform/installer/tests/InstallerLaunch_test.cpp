// InstallerLaunch_test.cpp: the installer starts only for a verified package, from an
// argument vector; and the installer program installs a real signed package.
#include "platform/installer/InstallerLaunch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/installer/testserver/UpdateServer.h"
#include "platform/win32/path_map.h"
#include "platform/win32/registry.h"
#include "testing/Guard.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

namespace {

using namespace vt::installer_testing;
using vt::testing::ReadFileBytes;
using vt::testing::TempDir;
using vt::testing::UiScript;

// Tests the launch of the installer at two levels. The first test calls LaunchInstaller in this
// process, with a UiScript told which command line to expect. The fixture's tests run the real
// installer program on signed packages and judge it by exit code, output, files and registry
// values. Each of them has its own TempDir holding the packages, the product folder and, through
// VELLUMTIDE_REGISTRY, the registry that the test and the installer share. A package is signed
// after it is written, because the signature covers its bytes.
TEST(InstallerLaunchTest, AVerifiedPackageStartsTheInstallerWithItsArgumentVector)
{
    const auto& keys = SharedTestKeys();
    ASSERT_TRUE(keys.ok);
    TempDir dir;
    const std::string pkg = dir.file("Setup2005.msi");
    ASSERT_TRUE(WritePackage(pkg, {{"VERSION", "5.1"}, {"files/a", "1"}}));
    ASSERT_TRUE(SignFile(keys.signingKey, pkg, pkg + ".sig"));

    UiScript ui;
    // LaunchInstaller is given only the program, the package, an empty text and the key, so "/i"
    // and "REINSTALLMODE=omusa" have to come from LaunchInstaller itself.
    ui.launch("/opt/vt/bin/vellumtide-install /i " + pkg + " REINSTALLMODE=omusa");
    std::string error;
    EXPECT_TRUE(vt::installer::LaunchInstaller("/opt/vt/bin/vellumtide-install", pkg, "", keys.signingPub, &error))
        << error;
    ASSERT_EQ(ui.calls().size(), 1u);

    // Tampered, relative paths: nothing starts.
    ASSERT_TRUE(vt::testing::WriteFileBytes(pkg, ReadFileBytes(pkg) + "x"));
    // One byte was appended to the package while its .sig file stayed as it was, so the signature
    // no longer matches.
    EXPECT_FALSE(vt::installer::LaunchInstaller("/opt/vt/bin/vellumtide-install", pkg, "", keys.signingPub, &error));
    EXPECT_FALSE(vt::installer::LaunchInstaller("vellumtide-install", pkg, "", keys.signingPub, &error));
    // The count is still the one launch from above: a refusal has to show in what was started, not
    // just in the answer.
    EXPECT_EQ(ui.calls().size(), 1u);
}

// Writes and reads values of the product's registry key.
void SetText(const char* name, const std::string& value)
{
    HKEY key = nullptr;
    // RegCreateKeyEx opens the key, or makes it when absent, so the first call on an empty
    // registry works too. A failed ASSERT here leaves only this helper; the test that called it
    // goes on.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Qorvane\\TESSAPLAN", 0, nullptr, 0, KEY_WRITE, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    // REG_SZ data includes the closing null, hence the extra byte: "5.0" is written as 4 bytes.
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// A missing key and a missing value both read as an empty string, the latter because the buffer
// starts zeroed.
std::string GetText(const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Qorvane\\TESSAPLAN", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "";
    char buf[256] = {};
    // One byte less than the buffer is offered, so the last byte stays zero and the text ends even
    // if it was stored without its null.
    DWORD type = 0, size = sizeof buf - 1;
    RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    return buf;
}

class InstallProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedTestKeys().ok);
        // The product folder is registered but not created. A test can therefore take its absence
        // as proof that nothing was written.
        SetText("location", vt::win32::PosixToWindowsPath(dir.file("product")) + "\\");
        SetText("updateKeyFile", SharedTestKeys().signingPub);
        SetText("version", "5.0");
    }
    // Answers the installer's exit code, which the tests expect to be 0 for an install and 1 for a
    // refused package; `out` receives what the program printed.
    int Run(const std::string& pkg, std::string* out)
    {
        return RunProgram({InstallProgram(), "/i", pkg, "REINSTALLMODE=omusa"}, {}, out);
    }
    TempDir dir;
    // Declared after `dir` because its initializer uses it. Both exist before SetUp runs, so
    // SetText already writes to the registry in the temporary folder.
    vt::testing::ScopedEnv registry{"VELLUMTIDE_REGISTRY", dir.file("")};
};

// The product folder does not exist yet, so the installer has to find its place from the
// "location" value and make it.
TEST_F(InstallProgramTest, InstallsASignedPackageAndRecordsItsVersion)
{
    const std::string pkg = dir.file("Setup2005.msi");
    ASSERT_TRUE(WritePackage(pkg, {{"VERSION", "5.1"}, {"files/Plansmith.exe", "new program"}}));
    ASSERT_TRUE(SignFile(SharedTestKeys().signingKey, pkg, pkg + ".sig"));
    std::string out;
    ASSERT_EQ(Run(pkg, &out), 0) << out;
    EXPECT_EQ(ReadFileBytes(dir.file("product/Plansmith.exe")), "new program");
    EXPECT_EQ(GetText("version"), "5.1");
}

// Each package is signed with the right key. Apart from the tampered one, the signature therefore
// holds and the refusal has to come from the names or the version inside.
TEST_F(InstallProgramTest, TamperedOrUnsafePackagesAreRefusedAndNothingIsWritten)
{
    struct Case {
        const char* what;
        std::vector<PackageEntry> entries;
        bool tamper;
    } cases[] = {
        {"tampered", {{"VERSION", "5.1"}, {"files/a", "x"}}, true},
        {"parent folder", {{"VERSION", "5.1"}, {"files/../../x", "evil"}}, false},
        {"absolute name", {{"VERSION", "5.1"}, {"/tmp/vt-install-evil", "evil"}}, false},
        {"older version", {{"VERSION", "4.9"}, {"files/a", "x"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pkg = dir.file("Setup2005.msi");
        ASSERT_TRUE(WritePackage(pkg, c.entries));
        ASSERT_TRUE(SignFile(SharedTestKeys().signingKey, pkg, pkg + ".sig"));
        // Done after signing, so that the .sig file belongs to the bytes before the change.
        if (c.tamper) {
            ASSERT_TRUE(vt::testing::WriteFileBytes(pkg, ReadFileBytes(pkg) + "junk"));
        }
        std::string out;
        EXPECT_EQ(Run(pkg, &out), 1) << out;
        EXPECT_NE(out.find("could not be installed"), std::string::npos) << out;
        EXPECT_NE(::access(dir.file("product").c_str(), F_OK), 0);
        // Joined to the product folder as it stands, "files/../../x" climbs two levels and ends as
        // "x" beside that folder.
        EXPECT_NE(::access(dir.file("x").c_str(), F_OK), 0);
    }
    EXPECT_NE(::access("/tmp/vt-install-evil", F_OK), 0);
    EXPECT_EQ(GetText("version"), "5.0");
}

// The staging folders in the product folder.
std::vector<std::string> StagingFolders(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind(".vellumtide-staging-", 0) == 0)
            found.push_back(e.path().string());
    return found;
}

// The installer ended by a signal while it stages a large package: SIGTERM (a log-out) ends it
// cleanly, its staging folder removed; after SIGKILL the folder stays, and the next install
// removes it. The product stays as it was until an install succeeds.
TEST_F(InstallProgramTest, AnInstallEndedBySignalLeavesNoStagingFolderBehind)
{
    ASSERT_EQ(::mkdir(dir.file("product").c_str(), 0755), 0);
    ASSERT_TRUE(vt::testing::WriteFileBytes(dir.file("product/Plansmith.exe"), "old program"));
    const std::string big = dir.file("Large.msi");
    {
        // Many files: each is written and synced on its own, so staging them takes a while after
        // the first one is seen.
        std::vector<PackageEntry> entries{{"VERSION", "5.1"}, {"files/Plansmith.exe", "new program"}};
        for (int i = 0; i < 16000; ++i)
            entries.push_back({"files/data/part" + std::to_string(i), std::string(1024, static_cast<char>('a' + i % 26))});
        ASSERT_TRUE(WritePackage(big, entries));
        ASSERT_TRUE(SignFile(SharedTestKeys().signingKey, big, big + ".sig"));
    }
    struct Case {
        int signal;
        bool staysAfter; // the staging folder is left
    } cases[] = {{SIGTERM, false}, {SIGKILL, true}};
    // The SIGTERM case has to come first. The folder left by SIGKILL would otherwise satisfy the
    // wait below before the next install had staged anything.
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        int out = -1;
        const int pid = vt::testing::SpawnChild({InstallProgram(), "/i", big, "REINSTALLMODE=omusa"}, {}, nullptr, &out,
                                                nullptr, true);
        ASSERT_GT(pid, 0);
        // Waits for the staging to be under way: its first file written.
        bool staging = false;
        const auto until = vt::testing::GuardDeadline();
        while (!staging && std::chrono::steady_clock::now() < until) {
            // The listing is repeated on each turn because the staging folder appears only some
            // time after the child has started, under a name known only by its prefix.
            for (const std::string& f : StagingFolders(dir.file("product"))) {
                std::error_code ec;
                staging = staging || std::filesystem::exists(f + "/new/data", ec);
            }
            if (!staging)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(staging);
        ::kill(pid, c.signal);
        // The output is read before the wait, since a child blocked on a full pipe could not end.
        const std::string said = vt::testing::ReadAll(out);
        ::close(out);
        // SIGTERM is 15 and SIGKILL 9, so 143 and 137 are expected. An install that finished
        // before the signal came would answer 0 and fail the case.
        EXPECT_EQ(vt::testing::WaitChild(pid, vt::testing::GuardSeconds()), 128 + c.signal) << said;
        EXPECT_EQ(StagingFolders(dir.file("product")).size(), c.staysAfter ? 1u : 0u) << said;
        EXPECT_EQ(ReadFileBytes(dir.file("product/Plansmith.exe")), "old program");
        EXPECT_FALSE(std::filesystem::exists(dir.file("product/data")));
        EXPECT_EQ(GetText("version"), "5.0");
    }

    const std::string pkg = dir.file("Setup2005.msi");
    ASSERT_TRUE(WritePackage(pkg, {{"VERSION", "5.1"}, {"files/Plansmith.exe", "new program"}}));
    ASSERT_TRUE(SignFile(SharedTestKeys().signingKey, pkg, pkg + ".sig"));
    std::string said;
    ASSERT_EQ(Run(pkg, &said), 0) << said;
    EXPECT_EQ(ReadFileBytes(dir.file("product/Plansmith.exe")), "new program");
    EXPECT_TRUE(StagingFolders(dir.file("product")).empty()) << "the killed install's folder is removed";
    EXPECT_EQ(GetText("version"), "5.1");
}

} // namespace
