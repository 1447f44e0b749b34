// PlansmithDrop_test.cpp: the plansmith program run as a user would run it, headless with its
// scenario and script: its keynote dialog opened from the tray icon's menu, a keynote dragged
// out of the dialog's tree and dropped on the view of the CAD host run in this process with the
// real plug-in; and how the program says what its scenario or script gets wrong.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/Guard.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "keynotes/tests/DropLabels.h"
#include "keynotes/tests/KeynoteTreeFixtures.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/resbuf.h"
#include "platform/com/ServerRegistration.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/AcadFrame.h"
#include "platform/host/Host.h"
#include "platform/host/HostImpl.h"
#include "platform/win32/dropchannel.h"
#include "platform/win32/message.h"
#include "platform/win32/path_map.h"
#include "platform/win32/resources.h"
#include "platform/win32/registry.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

namespace {

const char kKey[] = "08 71 00.B2";
// A title far longer than a fixed buffer of the drag would have kept.
const std::string kTitle = "Hinge set: five knuckle, full mortise, ball bearing, stainless steel, non-removable "
                           "pin at out-swinging doors, three per leaf up to 2300 high, four above";

// The folder the host looks for other applications in.
void SetArxPath(const std::string& folder)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Vellumtide\\Host", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "ArxPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                  static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);
}

struct Program {
    int code = -1;
    std::string said;
};

// Runs plansmith to its end with the arguments, handling this process's messages meanwhile
// (the host here answers the program's drop while it waits).
Program RunPlansmith(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<std::string> all{VT_PLANSMITH_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    int out = -1;
    Program p;
    const int pid = vt::testing::SpawnChild(all, env, nullptr, &out, nullptr, true);
    EXPECT_GT(pid, 0);
    if (pid <= 0)
        return p;
    std::atomic<bool> ended{false};
    std::thread reader([&] {
        p.said = vt::testing::ReadAll(out);
        ended = true;
    });
    const auto until = vt::testing::GuardDeadline();
    while (!ended && std::chrono::steady_clock::now() < until) {
        vt::win32::test::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    p.code = vt::testing::WaitChild(pid, vt::testing::GuardSeconds());
    reader.join();
    close(out);
    return p;
}

class PlansmithProgram : public ::testing::Test {
protected:
    PlansmithProgram()
        : runtime("XDG_RUNTIME_DIR", dir.file("run")), config("XDG_CONFIG_HOME", dir.file("config")),
          temp("TMPDIR", dir.file("tmp"))
    {
        for (const char* sub : {"run", "config", "tmp", "apps"})
            ::mkdir(dir.file(sub).c_str(), 0700);
    }
    void SetUp() override
    {
        // This process's drop channel is made anew in this test's runtime folder, which the
        // program shares.
        vt::win32::StopDropChannel();
    }
    void TearDown() override { vt::win32::StopDropChannel(); }

    std::string File(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir.file(name), std::ios::binary) << text;
        return dir.file(name);
    }

    vt::testing::TempDir dir;
    vt::testing::ScopedEnv runtime, config, temp;
};

using vt::testing::AfterDrop;
using vt::testing::DropResult;
using vt::testing::TaggedWith;

// The real program, started as a user's program: "Qrv KeyNotes" from the icon's menu opens
// its keynote dialog on the keynote file of the settings; a keynote the data manager (the real
// Tessacom library) knows as mapped is dragged out of the dialog and released outside the
// program's windows; the scenario's drop rule sends it to this process's view, where the host
// waits for it. The plug-in's label menu is answered "MText &Circle": the framed label carries
// the keynote's whole key and title.
TEST_F(PlansmithProgram, AKeynoteDraggedFromItsKeynoteDialogLandsInAHostDrawingAsAFramedLabel)
{
    vt::testing::UiScript ui;
    vt::testing::SetKeynoteDatabase(vt::testing::WriteKeynoteFile(
        dir, "Office.mdb",
        {{"08", "08 00 00", true, false, "OPENINGS"},
         {"08", "08 71 00", false, true, "DOOR HARDWARE"},
         {"08", "08 71 00.B1", false, false, "Closer"},
         {"08", kKey, false, false, kTitle.c_str()}}));
    // The data manager knows the keynote as mapped: the entity mapping file of the settings
    // holds a mapping of that key.
    // The settings' names come from the plug-in's resources, as in the programs.
    std::string error;
    HINSTANCE pluginResources = vt::win32::LoadResourceModuleFile(VT_TESSAPLAN_RC, &error);
    ASSERT_NE(pluginResources, nullptr) << error;
    HINSTANCE before = AfxGetResourceHandle();
    AfxSetResourceHandle(pluginResources);
    const std::string maps = dir.windows("maps.qrvmap");
    PrefsGet()->Write(kPrefEntMapFile, maps.c_str());
    const std::string mapping = File("keynote.entmap", std::string("EntMap {\n MapID(\"") + kKey +
                                                           "\")\n CadInfo(\"Keynote\")\n}\n");
    {
        // The mapping file is made here, so the one the settings name is not there yet.
        ui.cancelFileDialog("Open/Create an entity mapping file");
        ui.messageBox("Unable to open/create entity mapping file", IDOK);
        CString error;
        ASSERT_TRUE(EntMapFileGet()->OpenPath(maps.c_str(), error)) << error.str();
        ASSERT_TRUE(EntMapFileGet()->Import(vt::win32::PosixToWindowsPath(mapping).c_str(), &error)) << error.str();
        ASSERT_TRUE(EntMapFileGet()->MapExists(kKey));
        EntMapFileFree();
    }
    PrefsFree();
    AfxSetResourceHandle(before);
    FreeResourceModule(pluginResources);
    ASSERT_EQ(S_OK, vt::com::RunServerRegistration(VT_TESSACOM, false));

    // The host with the plug-in, in this process; no other application to load.
    SetArxPath(dir.file("apps"));
    vt::host::HostOptions options;
    vt::host::Host host;
    ASSERT_TRUE(host.start(options));
    struct Stop {
        vt::host::Host& host;
        ~Stop() { host.stop(); }
    } stop{host};
    ASSERT_TRUE(host.load(VT_TESSAPLAN)) << host.transcript();
    host.feed("");
    vt::host::Host::Impl* impl = vt::host::CurrentImpl();
    ASSERT_TRUE(impl && impl->mainFrame);
    CWnd* view = impl->mainFrame->ViewOf(impl->cur());
    ASSERT_NE(view, nullptr);
    const double drawingPoint[3] = {2, 2, 0};
    POINT at = vt::host::ViewPointOf(*impl, impl->cur(), drawingPoint);
    ::ClientToScreen(view->m_hWnd, &at);

    // The data manager starts without a project or a portal user: both questions declined.
    const std::string scenario = File("plansmith.scenario",
                                      "file dialog \"Open/Create a project information file\" -> cancel\n"
                                      "dialog \"User Information\" -> IDCANCEL\n"
                                      "drop \"QRVCLIPTEXT|\" -> " +
                                          std::to_string(getpid()) + " " + std::to_string(at.x) + "," +
                                          std::to_string(at.y) + "\n");
    const std::string script = File("plansmith.script", std::string("menu \"Qrv KeyNotes\"\n"
                                                                    "drag \"QRV KeyNote-Tree\" 112 \"") +
                                                            kKey + "\" 1500,1100\n");
    // The program is under way; the host waits for its drop as the road's second run does.
    ui.menuChoice("MText Circle");
    std::atomic<bool> done{false};
    Program plansmith;
    std::thread program([&] {
        plansmith = RunPlansmith({"--scenario", scenario, "--script", script}, {});
        done = true;
    });
    host.takeTranscript();
    host.feed("VTWAITDROP " + std::to_string(std::min(vt::testing::GuardSeconds(), 3600)) + "\n6,6\n");
    const std::string said = host.takeTranscript();
    while (!done) {
        vt::win32::test::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    program.join();
    EXPECT_EQ(plansmith.code, 0) << plansmith.said;
    EXPECT_NE(plansmith.said.find("script: \"Qrv KeyNotes\" chosen in the icon's menu"), std::string::npos)
        << plansmith.said;
    EXPECT_NE(plansmith.said.find("script: \"" + std::string(kKey) + " - " + kTitle +
                                  "\" dragged from \"QRV KeyNote-Tree\" and released at 1500,1100"),
              std::string::npos)
        << plansmith.said;
    EXPECT_EQ(plansmith.said.find("not in the scenario"), std::string::npos) << plansmith.said;

    EXPECT_NE(said.find("A drop arrived."), std::string::npos) << said;
    EXPECT_NE(said.find("KeyNoter   : [" + std::string(kKey) + "]"), std::string::npos) << said;
    const DropResult s = AfterDrop(kTitle);
    EXPECT_EQ(s.circles, 1);
    ASSERT_EQ(s.labels.size(), 1u) << said;
    EXPECT_TRUE(TaggedWith(s.labels[0], kKey)) << "the label carries the dragged key";
    EXPECT_EQ(s.dropTexts, 0) << "the dropped text is erased";
}

// What the program cannot do from its scenario or script ends it with exit code 1 and a
// message naming the file and the line, or the action and what was missing.
TEST_F(PlansmithProgram, AScenarioOrScriptItCannotFollowEndsItNamingTheLine)
{
    struct Case {
        const char* id;
        const char* scenario; // nullptr: none given
        const char* script;
        const char* message;
    } cases[] = {
        {"a scenario line", "drop \"QRVCLIPTEXT\" -> somewhere\n", "quit\n", "line 1: \"somewhere\" is no answer to a drop"},
        {"a script line", nullptr, "left\nmenu Qrv\n", "line 2: menu argument 1 must be in double quotes"},
        {"an unknown action", nullptr, "# open\npress \"QRV\"\n", "line 2: unknown action \"press\""},
        {"a menu item not offered", nullptr, "menu \"Keynotes Now\"\n",
         "line 1 (menu): the menu has no item \"Keynotes Now\" that can be chosen (it offers QRV, Configure, "
         "Qrv KeyNotes, "},
        {"no such window", nullptr, "click \"QRV KeyNote-Tree\" #2\n",
         "line 1 (click): no window \"QRV KeyNote-Tree\" is shown"},
        {"an item the tree does not have", nullptr, "menu \"Qrv KeyNotes\"\ndrag \"QRV KeyNote-Tree\" 112 \"99\" 900,900\n",
         "line 2 (drag): the tree 112 of \"QRV KeyNote-Tree\" has no item starting \"99\""},
        // Without the data manager no keynote counts as mapped, and none can be dragged.
        {"a keynote not mapped", nullptr, "menu \"Qrv KeyNotes\"\ndrag \"QRV KeyNote-Tree\" 112 \"08 71 00.B1\" 900,900\n",
         "line 2 (drag): the drag of \"08 71 00.B1 - Closer\" did not start"},
    };
    vt::testing::SetKeynoteDatabase(vt::testing::WriteKeynoteFile(
        dir, "Office.mdb",
        {{"08", "08 00 00", true, false, "OPENINGS"},
         {"08", "08 71 00", false, true, "DOOR HARDWARE"},
         {"08", "08 71 00.B1", false, false, "Closer"}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<std::string> args{"--script", File("case.script", c.script)};
        if (c.scenario) {
            args.push_back("--scenario");
            args.push_back(File("case.scenario", c.scenario));
        }
        const Program p = RunPlansmith(args, {});
        EXPECT_EQ(p.code, 1) << p.said;
        EXPECT_NE(p.said.find(c.message), std::string::npos) << p.said;
    }
}

} // namespace
