// Notarbor_test.cpp: the keynotes application's module loaded into the CAD host run in the test
// process: how it binds the plug-in (stand-ins under the plug-in's module names), its commands
// and exports, the keynote window made, shown, hidden and reloaded, and the tree it fills.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "testing/Guard.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/PrefKeys.h"
#include "keynotes/tests/DropLabels.h"
#include "keynotes/tests/KeynoteTreeFixtures.h"
#include "platform/host/AcApDocManager.h"
#include "platform/host/AcadFrame.h"
#include "platform/host/AcEdCommandStack.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbText.h"
#include "platform/arx/resbuf.h"
#include "platform/host/Host.h"
#include "platform/host/HostImpl.h"
#include "platform/host/aced.h"
#include "platform/mfc/CControlBar.h"
#include "platform/win32/modules.h"
#include "platform/win32/display.h"
#include "platform/win32/registry.h"
#include "plugin/module/tests/ModuleHost.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

namespace {

using vt::testing::KeynoteRow;
using vt::testing::SetKeynoteDatabase;
using vt::testing::TreeLines;

const UINT kBarId = 59425;

// A stand-in plug-in loaded under one of the plug-in's module names.
struct FakePlugIn {
    explicit FakePlugIn(const std::string& name)
    {
        module = LoadLibrary((std::string(VT_FAKE_PLUGINS) + "/lib" + name + ".so").c_str());
        EXPECT_NE(module, nullptr) << name;
    }
    ~FakePlugIn()
    {
        if (module) FreeLibrary(module);
    }
    std::vector<std::string>& calls()
    {
        auto fn = reinterpret_cast<std::vector<std::string>* (*)()>(GetProcAddress(module, "FakePlugInCalls"));
        return *fn();
    }
    std::set<std::string>& unmapped()
    {
        auto fn = reinterpret_cast<std::set<std::string>* (*)()>(GetProcAddress(module, "FakePlugInUnmapped"));
        return *fn();
    }
    HMODULE module = nullptr;
};

class Notarbor : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.start(options)); }
    void TearDown() override { host.stop(); }

    // Loads the module; what it printed.
    std::string Load()
    {
        host.takeTranscript();
        EXPECT_TRUE(host.load(VT_NOTARBOR)) << host.transcript();
        return host.takeTranscript();
    }
    std::string Run(const std::string& input)
    {
        host.takeTranscript();
        host.feed(input);
        return host.takeTranscript();
    }
    // The plug-in loaded (it loads this module from its own folder) on the fixture's keynotes,
    // with no entity-mapping file: the plug-in's question for one is cancelled, so every keynote
    // shows unmapped and can still be dragged.
    void LoadWithPlugIn()
    {
        vt::testing::SetArxPath(std::filesystem::path(VT_NOTARBOR).parent_path().string());
        SetKeynoteDatabase(Keynotes());
        ui.cancelFileDialog("Open/Create an entity mapping file");
        ui.messageBox("Unable to open/create entity mapping file", IDOK);
        host.takeTranscript();
        ASSERT_TRUE(host.load(VT_TESSAPLAN)) << host.transcript();
        Run("");
    }
    CControlBar* Bar() const { return acedGetAcadFrame() ? acedGetAcadFrame()->GetControlBar(kBarId) : nullptr; }
    HWND Tree() const { return Bar() ? ::GetDlgItem(Bar()->m_hWnd, 113) : nullptr; }
    void Show(int show)
    {
        HMODULE m = GetModuleHandle("NOTARBOR.arx");
        ASSERT_NE(m, nullptr);
        auto fn = reinterpret_cast<void (*)()>(GetProcAddress(m, show ? "showDockingTreeWindowOn" : "showDockingTreeWindowOff"));
        ASSERT_NE(fn, nullptr);
        fn();
    }
    std::string Keynotes(const std::string& name = "Office.mdb")
    {
        return vt::testing::WriteKeynoteFile(dir, name,
                                             {{"01", "01 00 00", true, false, "GENERAL REQUIREMENTS"},
                                              {"01", "01 10 00", false, true, "SUMMARY"},
                                              {"01", "01 10 00.A1", false, false, "Verify dimensions"},
                                              {"01", "01 10 00.A2", false, false, "Protect existing work"}});
    }

    vt::testing::TempDir dir;
    vt::testing::UiScript ui;
    vt::host::HostOptions options;
    vt::host::Host host;
};

// The first loaded module of the list wins; the others are not touched. Before any click the
// plug-in holds the priming values.
TEST_F(Notarbor, BindsTheFirstPlugInModuleOfItsListAndPrimesItsDragData)
{
    SetKeynoteDatabase(Keynotes());
    FakePlugIn third("TESSAPLAN"), second("QRV_AutoCAD");
    Load();
    EXPECT_EQ(second.calls(), std::vector<std::string>{"fillDragData(TESTDescript|TESTKey|8)"});
    EXPECT_TRUE(third.calls().empty());
    Run("'_qrvtreeon\n'_qrvtreeoff\n");
    EXPECT_EQ(second.calls().size(), 1u) << "the tree-button functions are bound but never called";
}

TEST_F(Notarbor, WithoutAPlugInNothingIsBoundAndEveryKeynoteShowsMapped)
{
    SetKeynoteDatabase(Keynotes());
    Load();
    for (const std::string& line : TreeLines(Tree())) EXPECT_EQ(line.find("|4|"), std::string::npos) << line;
}

// A plug-in without IsMappedItem: that pointer stays null (every keynote mapped); the others
// are bound.
TEST_F(Notarbor, AMissingExportLeavesOnlyItsOwnFunctionUnbound)
{
    SetKeynoteDatabase(Keynotes());
    FakePlugIn first("TESSAPLAN_2006");
    Load();
    EXPECT_EQ(first.calls(), std::vector<std::string>{"fillDragData(TESTDescript|TESTKey|8)"});
    EXPECT_EQ(TreeLines(Tree()).size(), 4u);
    for (const std::string& line : TreeLines(Tree())) EXPECT_EQ(line.find("|4|"), std::string::npos) << line;
}

// The tree as the standard layout fills it; the plug-in's mapping test decides image 4 by the
// low 16 bits of its answer.
TEST_F(Notarbor, FillsTheTreeFromTheDatabaseWithTheMappingTestPerKeynote)
{
    SetKeynoteDatabase(Keynotes());
    FakePlugIn plugIn("QRV_AutoCAD");
    plugIn.unmapped() = {"01 10 00.A2"};
    std::string said = Load();
    EXPECT_NE(said.find("Reading Database " + dir.windows("Office.mdb")), std::string::npos) << said;
    ASSERT_NE(Bar(), nullptr);
    EXPECT_FALSE(Bar()->IsVisible()) << "made hidden at the start";
    EXPECT_EQ(TreeLines(Tree()), (std::vector<std::string>{"0|01 - GENERAL REQUIREMENTS|0|0", "1|01 10 00 - SUMMARY|1|1",
                                                            "2|01 10 00.A1 - Verify dimensions|2|3",
                                                            "2|01 10 00.A2 - Protect existing work|4|4"}));
}

// Made hidden (floating) when the module starts; the first show request shows it; the same
// DBFile loads nothing again, a path differing in letter case does; off only hides.
TEST_F(Notarbor, ShowsHidesAndReloadsOnlyWhenTheDatabaseSettingChanged)
{
    const std::string path = Keynotes();
    SetKeynoteDatabase(path);
    std::string said = Load();
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(Bar()->GetDlgCtrlID(), static_cast<int>(kBarId));
    EXPECT_TRUE(Bar()->IsFloating());
    RECT r;
    ::GetWindowRect(::GetParent(Bar()->m_hWnd), &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    EXPECT_FALSE(Bar()->IsVisible());

    host.takeTranscript();
    Show(1);
    EXPECT_TRUE(Bar()->IsVisible());
    Show(1);
    EXPECT_EQ(host.takeTranscript().find("Reading Database"), std::string::npos) << "the same DBFile";
    Show(0);
    EXPECT_FALSE(Bar()->IsVisible());
    EXPECT_EQ(TreeLines(Tree()).size(), 4u) << "hiding keeps the tree";

    // The same file named in other letter case: found, and loaded again.
    std::string upper = path;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(upper, path);
    SetKeynoteDatabase(upper);
    Show(1);
    said = host.takeTranscript();
    EXPECT_NE(said.find("Reading Database " + upper), std::string::npos) << said;
    EXPECT_TRUE(Bar()->IsVisible());
}

// The keynote file replaced on disk while the host runs (another text for one keynote): the tree
// turned off and on again reads it, and shows the new text; a file left as it was is not read
// again.
TEST_F(Notarbor, AKeynoteFileReplacedOnDiskIsReadAgainWhenTheTreeIsShownAgain)
{
    const std::string path = Keynotes();
    SetKeynoteDatabase(path);
    Load();
    Show(1);
    ASSERT_EQ(TreeLines(Tree()).size(), 4u);
    Show(0);
    host.takeTranscript();
    Show(1);
    EXPECT_EQ(host.takeTranscript().find("Reading Database"), std::string::npos) << "the file did not change";

    // Written beside it and moved over it, as a copy from another machine would be: the same
    // size is possible, the time differs.
    Show(0);
    vt::testing::WriteKeynoteFile(dir, "New.mdb",
                                  {{"01", "01 00 00", true, false, "GENERAL REQUIREMENTS"},
                                   {"01", "01 10 00", false, true, "SUMMARY"},
                                   {"01", "01 10 00.A1", false, false, "Check dimensions"},
                                   {"01", "01 10 00.A2", false, false, "Protect existing work"}});
    struct stat old {};
    ASSERT_EQ(::stat(dir.file("Office.mdb").c_str(), &old), 0);
    // A replacement in the same second as the first file keeps its size and may keep its time:
    // its time is set one second on.
    const timespec times[2] = {{old.st_mtim.tv_sec + 1, 0}, {old.st_mtim.tv_sec + 1, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("New.mdb").c_str(), times, 0), 0);
    ASSERT_EQ(::rename(dir.file("New.mdb").c_str(), dir.file("Office.mdb").c_str()), 0);
    Show(1);
    EXPECT_NE(host.takeTranscript().find("Reading Database " + path), std::string::npos);
    const std::vector<std::string> lines = TreeLines(Tree());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "2|01 10 00.A1 - Check dimensions|2|3");
}

// Every division the file holds is in the tree ("00", "8" and "50" besides "01" to "49"); a
// keynote without a number or a title is left out and named on the command line.
TEST_F(Notarbor, EveryDivisionOfTheFileIsShownAndUnreadableKeynotesAreNamed)
{
    SetKeynoteDatabase(vt::testing::WriteKeynoteFile(dir, "Office.mdb",
                                                     {{"00", "00 00 00", true, false, "PROCUREMENT"},
                                                      {"00", "00 10 00", false, true, "BIDDING"},
                                                      {"00", "00 10 00.A1", false, false, "Bid form"},
                                                      {"08", "08 00 00", true, false, "OPENINGS"},
                                                      {"8", "8 00 00", true, false, "OLD OPENINGS"},
                                                      {"8", "8 10 00", false, true, "OLD DOORS"},
                                                      {"8", "8 10 00.A1", false, false, "Hollow metal door"},
                                                      {"8", "8 10 00.A2", false, false, ""},
                                                      {"50", "50 00 00", true, false, "SPECIAL"},
                                                      {"50", "50 10 00", false, true, "SECTION"},
                                                      {"50", "", false, false, "No number"},
                                                      {"50", "50 10 00.A1", false, false, "Fifty"}}));
    const std::string said = Load();
    EXPECT_NE(said.find("that cannot be shown: 1 without a number (\"No number\"); 1 without a title (\"8 10 00.A2\")."),
              std::string::npos)
        << said;
    const std::vector<std::string> lines = TreeLines(Tree());
    EXPECT_EQ(lines, (std::vector<std::string>{"0|00 - PROCUREMENT|0|0", "1|00 10 00 - BIDDING|1|1",
                                               "2|00 10 00.A1 - Bid form|2|3", "0|08 - OPENINGS|0|0",
                                               "0|50 - SPECIAL|0|0", "1|50 10 00 - SECTION|1|1",
                                               "2|50 10 00.A1 - Fifty|2|3", "0|8 - OLD OPENINGS|0|0",
                                               "1|8 10 00 - OLD DOORS|1|1", "2|8 10 00.A1 - Hollow metal door|2|3"}));
}

// Both commands are transparent: they run inside another command's prompt, which goes on.
TEST_F(Notarbor, TheTreeCommandsRunInsideAnotherCommand)
{
    SetKeynoteDatabase(Keynotes());
    Load();
    AcEdCommand* on = acedRegCmds->lookupGlobalCmd("qrvtreeon");
    ASSERT_NE(on, nullptr);
    EXPECT_STREQ(on->globalName(), "_qrvtreeon");
    EXPECT_TRUE(on->commandFlags() & ACRX_CMD_TRANSPARENT);
    Run("LINE\n0,0\n'_qrvtreeon\n5,5\n\n");
    EXPECT_TRUE(Bar()->IsVisible());
    Run("LINE\n0,0\n'qrvtreeoff\n5,5\n\n");
    EXPECT_FALSE(Bar()->IsVisible());
}

// Unloading removes both commands; the keynote window goes with the module's code.
TEST_F(Notarbor, UnloadingRemovesBothCommandsAndTheWindow)
{
    SetKeynoteDatabase(Keynotes());
    Load();
    std::string said = Run("ARX U notarbor\n");
    EXPECT_EQ(said.find("left registrations"), std::string::npos) << said;
    EXPECT_EQ(acedRegCmds->lookupGlobalCmd("qrvtreeon"), nullptr);
    EXPECT_EQ(acedRegCmds->lookupGlobalCmd("qrvtreeoff"), nullptr);
    EXPECT_EQ(Bar(), nullptr);
    EXPECT_EQ(GetModuleHandle("NOTARBOR.arx"), nullptr);
}

// A missing file: the message at the start, then the plug-in's database command once the
// host is idle (here the stand-in host has no such command: it is reported unknown).
TEST_F(Notarbor, AMissingDatabaseIsReportedAndTheDatabaseCommandQueued)
{
    const std::string path = dir.windows("nowhere.mdb");
    SetKeynoteDatabase(path);
    ui.messageBox("NOTARBOR is unable to locate the file: '" + path + "'", IDOK);
    Load();
    EXPECT_TRUE(TreeLines(Tree()).empty());
    std::string said = Run("");
    EXPECT_NE(said.find("_QRVDB"), std::string::npos) << said;
}

// ---- with the plug-in -------------------------------------------------------------------------

using vt::testing::AfterDrop;
using vt::testing::DropResult;
using vt::testing::TaggedWith;

// A keynote dragged with the mouse from the docked tree onto the view: the plug-in's label
// menu appears, and "MText &Circle" makes a label framed by a circle, tagged with the dragged
// keynote's key.
TEST_F(Notarbor, AKeynoteDraggedFromTheDockedTreeOntoTheViewBecomesAFramedLabel)
{
    ASSERT_NO_FATAL_FAILURE(LoadWithPlugIn());
    ASSERT_NE(Bar(), nullptr);
    EXPECT_TRUE(Bar()->IsVisible()) << "the plug-in showed the tree";
    acedGetAcadFrame()->DockControlBar(Bar(), AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(Bar()->GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);

    // Open the division and its section; find the keynote's row.
    HWND tree = Tree();
    HTREEITEM division = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    ::SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(division));
    HTREEITEM section =
        reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(division)));
    ::SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(section));
    HTREEITEM keynote =
        reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(section)));
    ASSERT_NE(keynote, nullptr);
    RECT row{};
    // The message takes the item in the rectangle.
    std::memcpy(static_cast<void*>(&row), &keynote, sizeof keynote);
    ASSERT_TRUE(::SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row)));
    vt::win32::test::PumpMessages();
    const char* keep = std::getenv("VT_KEEP_PNG");
    Run(std::string("VTSNAP ") + (keep ? std::string(keep) : dir.path()) + "/notarbor_docked_tree.png\n");

    ui.menuChoice("MText Circle");
    const std::string at = std::to_string((row.left + row.right) / 2) + "," + std::to_string((row.top + row.bottom) / 2);
    std::string said = Run("VTDRAG\n59425/113\n" + at + "\n2,2\n6,6\n");
    EXPECT_NE(said.find("\nKeyNoter   : [01 10 00.A1]"), std::string::npos) << said;
    EXPECT_NE(said.find("\nDescription: [Verify dimensions]"), std::string::npos) << said;

    const DropResult r = AfterDrop("Verify dimensions");
    EXPECT_EQ(r.circles, 1);
    ASSERT_EQ(r.labels.size(), 1u);
    EXPECT_TRUE(TaggedWith(r.labels[0], "01 10 00.A1")) << "the label carries the dragged key";
    EXPECT_EQ(r.dropTexts, 0) << "the dropped text is erased";
}

// The plug-in loads the keynotes application while it starts, before anything else read the
// data manager's settings, and the tree calls the plug-in's mapping test with the keynotes
// application's resources current: the test still finds the entity-mapping file the settings
// name, asks nothing, and a keynote that file maps shows mapped.
TEST_F(Notarbor, TheTreeLoadedWhileThePlugInStartsFindsTheMappingFileTheSettingsName)
{
    vt::testing::SetArxPath(std::filesystem::path(VT_NOTARBOR).parent_path().string());
    SetKeynoteDatabase(Keynotes());
    const std::string maps = dir.windows("maps.qrvmap");
    {
        CQrvEntMapFile file;
        CString error;
        ASSERT_TRUE(file.OpenPath(maps.c_str(), error)) << error.GetString();
        CQrvEntMap map;
        map.MapID = "01 10 00.A1";
        ASSERT_TRUE(file.MapPut(&map));
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\QRV\\LUMO\\Preferences", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, kPrefEntMapFile, 0, REG_SZ, reinterpret_cast<const BYTE*>(maps.c_str()),
                  static_cast<DWORD>(maps.size() + 1));
    RegCloseKey(key);
    host.takeTranscript();
    ASSERT_TRUE(host.load(VT_TESSAPLAN)) << host.transcript();
    Run(""); // a question (the mapping file's dialog) would fail the test: the script expects none
    EXPECT_EQ(TreeLines(Tree()), (std::vector<std::string>{"0|01 - GENERAL REQUIREMENTS|0|0", "1|01 10 00 - SUMMARY|1|1",
                                                            "2|01 10 00.A1 - Verify dimensions|2|3",
                                                            "2|01 10 00.A2 - Protect existing work|4|4"}));
}

// A keynote dragged out of a keynote tree of Plansmith's kind in another program and released
// over the host's view comes through the drop channel as a drop on the view: the same label
// menu, and "MText &Circle" makes a framed label with that program's key.
TEST_F(Notarbor, AKeynoteDraggedFromAnotherProgramOntoTheViewBecomesAFramedLabel)
{
    ASSERT_NO_FATAL_FAILURE(LoadWithPlugIn());
    vt::host::Host::Impl* impl = vt::host::CurrentImpl();
    ASSERT_TRUE(impl && impl->mainFrame);
    CWnd* view = impl->mainFrame->ViewOf(impl->cur());
    ASSERT_NE(view, nullptr);
    const double drawingPoint[3] = {2, 2, 0};
    POINT at = vt::host::ViewPointOf(*impl, impl->cur(), drawingPoint);
    ::ClientToScreen(view->m_hWnd, &at);

    ui.menuChoice("MText Circle");
    int out = -1;
    const int pid = vt::testing::SpawnChild({VT_KEYNOTE_DRAG_CHILD, std::to_string(getpid()), std::to_string(at.x),
                                             std::to_string(at.y), "08 71 00.B2 - Hinge set"},
                                            {}, nullptr, &out, nullptr, true);
    ASSERT_GT(pid, 0);
    // The other program ends once this one answered its drop: run this one's loop meanwhile.
    std::string said;
    std::atomic<bool> ended{false};
    std::thread reader([&] {
        said = vt::testing::ReadAll(out);
        ended = true;
    });
    const auto until = vt::testing::GuardDeadline();
    while (!ended && std::chrono::steady_clock::now() < until) {
        vt::win32::test::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
    close(out);
    EXPECT_EQ(vt::testing::WaitChild(pid, vt::testing::GuardSeconds()), 0);
    EXPECT_EQ(said, "done=1 beeps=1 dragging=0\n");

    const std::string ran = Run("6,6\n"); // the plug-in queued its drop command; the label's point
    EXPECT_NE(ran.find("\nKeyNoter   : [08 71 00.B2]"), std::string::npos) << ran;
    const DropResult r = AfterDrop("Hinge set");
    EXPECT_EQ(r.circles, 1);
    ASSERT_EQ(r.labels.size(), 1u);
    EXPECT_TRUE(TaggedWith(r.labels[0], "08 71 00.B2")) << "the label carries the other program's key";
    EXPECT_EQ(r.dropTexts, 0) << "the dropped text is erased";
}

} // namespace
