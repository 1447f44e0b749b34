// PlansmithProgramUpdate_test.cpp: the update check of the plansmith program run as a user runs
// it without a display, its script choosing "Look for Updates": the whole update runs (version
// file, package, signature, installer) before the script's end ends the program, and every
// outcome is written on the terminal.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/installer/testserver/UpdateServer.h"
#include "platform/win32/path_map.h"
#include "platform/win32/registry.h"
#include "plugin/CRegVal.h"
#include "testing/Guard.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"
#include "tray/tests/TrayFixture.h"

namespace {

using namespace vt::installer_testing;
using vt::testing::ReadFileBytes;
using vt::testing::WriteFileBytes;

void SetValue(const char* name, const std::string& value)
{
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, PLANSMITH_REG_KEY, name, value.c_str(), 0, TRUE);
}

std::string GetValue(const char* name)
{
    CString out;
    CRegVal::ReadValue(HKEY_LOCAL_MACHINE, PLANSMITH_REG_KEY, name, &out, nullptr, TRUE);
    return out.str();
}

class PlansmithProgramUpdate : public vt::tray_testing::TrayTest {
protected:
    void SetUp() override
    {
        TrayTest::SetUp();
        ASSERT_TRUE(SharedTestKeys().ok);
        ::mkdir(root.file("qrvonline").c_str(), 0755);
        ::mkdir(root.file("qrvonline/downloads").c_str(), 0755);
        MakeProductFolder();
        ASSERT_TRUE(WriteFileBytes(ProductFolder() + "/Plansmith.exe", "old"));
        SetValue("location", vt::win32::PosixToWindowsPath(ProductFolder()) + "\\");
        SetValue("updateCaFile", SharedTestKeys().caCert);
        SetValue("updateKeyFile", SharedTestKeys().signingPub);
        SetValue("version", "5.0.3");
    }
    void Serve(const std::vector<std::string>& faults = {})
    {
        server = std::make_unique<UpdateServer>(root.path(), faults);
        ASSERT_TRUE(server->started());
        SetValue("versionUrl", server->Url("/qrvonline/downloads/qrvcadver.txt"));
        SetValue("setupUrl", server->Url("/qrvonline/downloads/Vellumtide.msi"));
    }
    // The server's version file and a package of that version signed with `key`.
    void Publish(const std::string& version, const std::string& key = "")
    {
        ASSERT_TRUE(WriteFileBytes(root.file("qrvonline/downloads/qrvcadver.txt"), version + "\r\nnotes\r\n"));
        const std::string pkg = root.file("qrvonline/downloads/Vellumtide.msi");
        ASSERT_TRUE(WritePackage(pkg, {{"VERSION", version}, {"files/Plansmith.exe", "new"}}));
        ASSERT_TRUE(SignFile(key.empty() ? SharedTestKeys().signingKey : key, pkg, pkg + ".sig"));
    }
    // Runs plansmith with a script choosing "Look for Updates", standard input closed: its exit
    // code and what it wrote.
    int LookForUpdates(std::string& said)
    {
        const std::string script = dir.file("update.script");
        std::ofstream(script) << "menu \"Look for Updates\"\n";
        int out = -1;
        const int pid = vt::testing::SpawnChild({VT_PLANSMITH_PROGRAM, "--script", script}, {}, nullptr, &out, nullptr, true);
        EXPECT_GT(pid, 0);
        if (pid <= 0)
            return -1;
        said = vt::testing::ReadAll(out);
        ::close(out);
        return vt::testing::WaitChild(pid, vt::testing::GuardSeconds());
    }

    vt::testing::TempDir root;
    std::unique_ptr<UpdateServer> server;
};

// A newer version: the script's command downloads, verifies and starts the installer, which
// installs it, as the command typed at the terminal does.
TEST_F(PlansmithProgramUpdate, LookForUpdatesInAScriptRunsTheWholeUpdate)
{
    Serve();
    Publish("5.1");
    std::string said;
    EXPECT_EQ(LookForUpdates(said), 0) << said;
    EXPECT_NE(said.find("Downloading the Latest version of TESSAPLAN!"), std::string::npos) << said;
    EXPECT_NE(said.find("Ready to install."), std::string::npos) << said;
    // The installer runs on after the program: its work is waited for.
    const auto until = vt::testing::GuardDeadline();
    while (GetValue("version") != "5.1" && std::chrono::steady_clock::now() < until) {
        vt::win32::RegistryDropCache();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(GetValue("version"), "5.1");
    EXPECT_EQ(ReadFileBytes(ProductFolder() + "/Plansmith.exe"), "new");
}

// Without a display every outcome of the check is written on the terminal.
TEST_F(PlansmithProgramUpdate, WithoutADisplayTheOutcomeIsWritten)
{
    std::string otherKey, otherPub;
    ASSERT_TRUE(MakeSigningKey(root.path(), "other", otherKey, otherPub));
    struct Case {
        const char* id;
        std::string version; // the server's version file ("" for an empty one)
        std::string key;     // the package's signing key ("": the trusted one)
        std::vector<std::string> faults;
        bool serve; // false: nothing answers at the address
        const char* said;
    } cases[] = {
        {"no newer version", "5.0.3", "", {}, true, "No Updates available at this time"},
        {"no connection", "5.1", "", {}, false, "A connection with the server could not be established"},
        {"a bad signature", "5.1", otherKey, {}, true, "The update was not installed: "},
        {"a truncated package", "5.1", "", {"--fault", "/qrvonline/downloads/Vellumtide.msi=truncate"}, true,
         "was cut short"},
        {"an empty version file", "", "", {"--fault", "/qrvonline/downloads/qrvcadver.txt=empty"}, true,
         "The update server sent an empty file: nothing was fetched."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Serve(c.faults);
        Publish(c.version.empty() ? "5.1" : c.version, c.key);
        if (!c.serve)
            server->Stop(); // the address is known, nothing answers there
        std::string said;
        EXPECT_EQ(LookForUpdates(said), 0) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        vt::win32::RegistryDropCache();
        EXPECT_EQ(GetValue("version"), "5.0.3");
        EXPECT_EQ(ReadFileBytes(ProductFolder() + "/Plansmith.exe"), "old");
        server.reset();
    }
}

} // namespace
