// PlansmithProgramSettings_test.cpp: the settings the tray program shares with the CAD host, as the
// programs themselves keep them (plansmith and vellumtide-cad with the plug-in run as child
// processes): a settings file damaged by a hand edit, the settings dialog cancelled, and a
// second copy of the tray program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/path_map.h"
#include "testing/Guard.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"
#include "tray/tests/TrayFixture.h"

namespace {

struct Ran {
    int code = -1;
    std::string said; // standard output and error
};

// Runs a program to its end, standard input closed.
Ran RunToEnd(const std::vector<std::string>& args)
{
    Ran r;
    int out = -1;
    const int pid = vt::testing::SpawnChild(args, {}, nullptr, &out, nullptr, true);
    EXPECT_GT(pid, 0) << args[0];
    if (pid <= 0)
        return r;
    r.said = vt::testing::ReadAll(out);
    ::close(out);
    r.code = vt::testing::WaitChild(pid, vt::testing::GuardSeconds());
    return r;
}

class PlansmithProgramSettings : public vt::tray_testing::TrayTest {
protected:
    std::string Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir.file(name), std::ios::binary) << text;
        return dir.file(name);
    }
    std::string Hive(const char* name) const { return dir.file(std::string("registry/") + name + ".reg"); }
    // The copies of a hive kept beside it.
    std::vector<std::string> Copies(const char* name) const
    {
        std::vector<std::string> found;
        const std::string prefix = std::string(name) + ".reg.unreadable-";
        for (const auto& e : std::filesystem::directory_iterator(dir.file("registry")))
            if (e.path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(e.path().string());
        return found;
    }
    Ran Plansmith(const std::string& script) const
    {
        return RunToEnd({VT_PLANSMITH_PROGRAM, "--script", Write("plansmith.script", script)});
    }
};

// The machine settings with the product's key line missing its ']', and the user's preferences
// likewise: a session of the host with the plug-in and one of the tray program keep every value
// of both, and the files as they were are kept beside them before they are written.
TEST_F(PlansmithProgramSettings, ADamagedKeyLineLosesNoValueToTheHostOrTheTrayProgram)
{
    MakeProductFolder();
    const std::string location = vt::win32::PosixToWindowsPath(ProductFolder()) + "\\";
    const std::string keynotes = "Z:\\\\srv\\\\office\\\\Office Keynotes.mdb";
    std::string escaped;
    for (char c : location) {
        escaped += c;
        if (c == '\\')
            escaped += '\\';
    }
    const std::string machine =
        "REGEDIT4\n\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Qorvane\\TESSAPLAN\n"
        "\"version\"=\"1.56.19\"\n"
        "\"location\"=\"" + escaped + "\"\n"
        "\"DBFile\"=\"" + keynotes + "\"\n"
        "\"lastproject\"=\"Harbour Tower\"\n"
        "\"lastInterface\"=\"7\"\n" // the host writes its last drawing here
        "\"updateTime\"=dword:0000b3b0\n"
        "\"setupUrl\"=\"https://updates.example.test/setup.msi\"\n"
        "\"versionUrl\"=\"https://updates.example.test/version.txt\"\n\n";
    const std::string user =
        "REGEDIT4\n\n"
        "[HKEY_CURRENT_USER\\Software\\QRV\\LUMO\\Preferences\n"
        "\"DBaseProject\"=\"Z:\\\\srv\\\\office\\\\Projects.qrvprj\"\n"
        "\"EntMapFile\"=\"Z:\\\\srv\\\\office\\\\Doors.entmap\"\n"
        "\"UserMasterURL\"=\"http://127.0.0.1:9/portal\"\n"
        "\"DlgPortalCnfg\"=\"1;2;3\"\n\n";
    ASSERT_TRUE(vt::testing::WriteFileBytes(Hive("HKEY_LOCAL_MACHINE"), machine));
    ASSERT_TRUE(vt::testing::WriteFileBytes(Hive("HKEY_CURRENT_USER"), user));

    const Ran host = RunToEnd({VT_HOST_PROGRAM, "--load", VT_TESSAPLAN, "--script",
                          Write("click.scr", "VTPANE 0 L\nSAVEAS " + dir.file("clicked.dwg") + "\n")});
    EXPECT_EQ(host.code, 0) << host.said;
    EXPECT_NE(host.said.find("lacks its closing ']' and is read as the key it names"), std::string::npos) << host.said;
    const Ran tray = Plansmith("quit\n");
    EXPECT_EQ(tray.code, 0) << tray.said;

    const std::string machineNow = vt::testing::ReadFileBytes(Hive("HKEY_LOCAL_MACHINE"));
    for (const std::string& kept : std::vector<std::string>{"\"version\"=\"1.56.19\"", "\"location\"=\"" + escaped + "\"", "\"DBFile\"=\"" + keynotes + "\"",
          std::string("\"lastproject\"=\"Harbour Tower\""),
          std::string("\"updateTime\"=dword:0000b3b0"), std::string("\"setupUrl\"=\"https://updates.example.test/setup.msi\""),
          std::string("\"versionUrl\"=\"https://updates.example.test/version.txt\"")})
        EXPECT_NE(machineNow.find(kept), std::string::npos) << kept << "\n" << machineNow;
    EXPECT_NE(machineNow.find("[HKEY_LOCAL_MACHINE\\Software\\Qorvane\\TESSAPLAN]"), std::string::npos) << machineNow;
    const std::string userNow = vt::testing::ReadFileBytes(Hive("HKEY_CURRENT_USER"));
    for (const char* kept : {"\"DBaseProject\"=\"Z:\\\\srv\\\\office\\\\Projects.qrvprj\"",
                             "\"EntMapFile\"=\"Z:\\\\srv\\\\office\\\\Doors.entmap\"",
                             "\"UserMasterURL\"=\"http://127.0.0.1:9/portal\"", "\"DlgPortalCnfg\"=\"1;2;3\""})
        EXPECT_NE(userNow.find(kept), std::string::npos) << kept << "\n" << userNow;

    // Both files were written (the version the host writes at its start, the preferences the
    // data manager writes): each file as it was lies beside it, once.
    for (const auto& [hive, text] : {std::pair<const char*, std::string>{"HKEY_LOCAL_MACHINE", machine},
                                     std::pair<const char*, std::string>{"HKEY_CURRENT_USER", user}}) {
        const std::vector<std::string> copies = Copies(hive);
        ASSERT_EQ(copies.size(), 1u) << hive << "\n" << host.said << tray.said;
        EXPECT_EQ(vt::testing::ReadFileBytes(copies[0]), text);
    }
}

// Cancel in the settings dialog: the program ends without having written the update time the
// dialog showed (noon for none set).
TEST_F(PlansmithProgramSettings, CancelInTheSettingsDialogWritesNothing)
{
    const std::string machine = "REGEDIT4\n\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Qorvane\\TESSAPLAN]\n"
                                "\"DBFile\"=\"Z:\\\\srv\\\\Office.mdb\"\n"
                                "\"updateTime\"=dword:00000000\n\n";
    ASSERT_TRUE(vt::testing::WriteFileBytes(Hive("HKEY_LOCAL_MACHINE"), machine));
    const std::string scenario = Write("cancel.scenario", "dialog \"Qorvane\" -> IDCANCEL\n");
    const Ran tray = RunToEnd({VT_PLANSMITH_PROGRAM, "--scenario", scenario, "--script",
                               Write("cancel.script", "menu \"Configure\"\nquit\n")});
    EXPECT_EQ(tray.code, 0) << tray.said;
    EXPECT_NE(tray.said.find("dialog \"Qorvane\" -> IDCANCEL"), std::string::npos) << tray.said;
    const std::string now = vt::testing::ReadFileBytes(Hive("HKEY_LOCAL_MACHINE"));
    EXPECT_NE(now.find("\"updateTime\"=dword:00000000"), std::string::npos) << now;
    EXPECT_NE(now.find("\"DBFile\"=\"Z:\\\\srv\\\\Office.mdb\""), std::string::npos) << now;
}

// A second copy of the tray program of the same user says that one runs already; given a
// script it cannot follow, it ends with exit code 1. The first runs on until its input ends.
TEST_F(PlansmithProgramSettings, ASecondCopySaysOneRunsAlready)
{
    int in = -1, out = -1;
    const int first = vt::testing::SpawnChild({VT_PLANSMITH_PROGRAM}, {}, &in, &out, nullptr, true);
    ASSERT_GT(first, 0);
    // The first holds the tray once it shows its icon's tip on the terminal.
    std::string said;
    const auto until = vt::testing::GuardDeadline();
    while (said.find("QRV Server") == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd p{out, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            continue;
        char buf[512];
        const ssize_t n = ::read(out, buf, sizeof buf);
        if (n <= 0)
            break;
        said.append(buf, static_cast<size_t>(n));
    }
    ASSERT_NE(said.find("QRV Server"), std::string::npos) << said;

    const Ran second = Plansmith("menu \"Configure\"\nquit\n");
    EXPECT_EQ(second.code, 1) << second.said;
    EXPECT_NE(second.said.find("the tray program runs already for this user"), std::string::npos) << second.said;
    const Ran plain = RunToEnd({VT_PLANSMITH_PROGRAM});
    EXPECT_EQ(plain.code, 0) << plain.said;
    EXPECT_NE(plain.said.find("the tray program runs already for this user"), std::string::npos) << plain.said;

    ::close(in);
    EXPECT_EQ(vt::testing::WaitChild(first, vt::testing::GuardSeconds()), 0);
    ::close(out);
}

} // namespace
