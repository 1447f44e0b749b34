// Road_test.cpp: the road (vellumtide-road) run as CI runs it: a child process on a fresh run
// folder, with standard input closed, every program it starts ended before it returns. The
// tests compare facts of its report, its transcript and the checker's output, never bytes, and
// leave out what changes from run to run (ports, dates). Each case keeps its run folder under
// the build folder (road-runs/<case>) for a look afterwards.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/Guard.h"
#include "testing/SpawnedProgram.h"

namespace {

namespace fs = std::filesystem;

const std::string kRoad = VT_ROAD;           // <build>/bin/vellumtide-road
const std::string kRuns = VT_ROAD_RUNS;       // where each case keeps its run folder
// The guard of a road's run: one road under the sanitizers, two host runs at most, on a busy
// machine (testing/Guard.h).
const int kSeconds = vt::testing::GuardSeconds(900);

struct Result {
    int code = -1;
    std::string out; // standard output and error, in the order written
};

Result RunRoad(const std::string& program, const std::string& runFolder)
{
    int out = -1;
    const int pid = vt::testing::SpawnChild({program, "--out", runFolder}, {}, nullptr, &out, nullptr, true);
    Result r;
    if (pid < 0)
        return r;
    r.out = vt::testing::ReadAll(out);
    ::close(out);
    r.code = vt::testing::WaitChild(pid, kSeconds);
    return r;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

std::string FreshFolder(const std::string& name)
{
    const std::string path = kRuns + "/" + name;
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_directories(kRuns, ec);
    return path;
}

// The facts of a road that ran to its end on the sample drawing (three doors D01 to D03, each
// posted to a page of its own in the portal template's door worksheet, then D03 assigned by hand
// to the template's page D01, whose values it took, its own page deleted with no door left on
// it; one keynote label dropped, framed and moved per run of its script). The pages posted are
// numbered after the template's page 1: 2 to 4 in a project database of the road's own,
// `laterPages` in one where an earlier run handed numbers out.
void ExpectTheRoadsFacts(const Result& r, const std::string& run, int labels, const std::string& laterPages = "[2-4]")
{
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string report = Read(run + "/report.txt");
    EXPECT_NE(report.find("1 project(s)"), std::string::npos) << report;
    EXPECT_NE(report.find("Project 1 \"Harbour offices\", number HO-7, active system ARCH"), std::string::npos) << report;
    // The template's worksheets; one live door page per door: the template's page D01 (D03's
    // now) and the pages posted for D01 and D02; the page posted for D03 deleted.
    EXPECT_NE(report.find("Worksheet N-DOORS \"Doors\": 3 page(s), 1 deleted"), std::string::npos) << report;
    EXPECT_NE(report.find("Worksheet N-WINDOWS \"Windows\": 1 page(s)"), std::string::npos) << report;
    // D01's mark was edited to D01-A in the worksheet window's page editor, D02's width to 800 in
    // the schedule grid.
    for (const std::string& page :
         {std::string("Page 1: Mark = D01, Width = 900,"), "Page " + laterPages + ": Mark = D01-A, Width = 900,",
          "Page " + laterPages + ": Mark = D02, Width = 800,", "Page " + laterPages + " \\(deleted\\): Mark = D03, Width = 800,"})
        EXPECT_TRUE(std::regex_search(report, std::regex(page))) << page << "\n" << report;
    EXPECT_NE(report.find("Schedule file C:\\Vellumtide\\Doors schedule.dwg"), std::string::npos) << report;
    EXPECT_NE(report.find("Drawings: 1"), std::string::npos) << report;
    EXPECT_NE(report.find("Road.dwg: 3 assignment(s)"), std::string::npos) << report;
    EXPECT_EQ(Count(report, "-> worksheet N-DOORS page "), 3) << report;
    EXPECT_NE(report.find("Entity 3F -> worksheet N-DOORS page 1\n"), std::string::npos) << report;
    // Nothing is reported done that did not run.
    EXPECT_EQ(Count(report, ": FAILED"), 0) << report;
    EXPECT_NE(report.find("check the drawing: done"), std::string::npos) << report;
    EXPECT_NE(report.find("a keynote dragged from the keynote tree onto the view, \"MText Circle\" chosen: done"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("a door assigned by hand through \"Manual Entity Assignment\", the page's values copied "
                          "into it: done"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("another door's page value edited in the \"QRV Worksheet Schedules\" grid and saved: done"),
              std::string::npos)
        << report;
    const std::string checked = Read(run + "/checker.txt");
    EXPECT_NE(checked.find("ok: the audit found no error"), std::string::npos) << checked;
    EXPECT_NE(checked.find("ok: QRV_DICTIONARY holds QrvDwgDBID"), std::string::npos) << checked;
    EXPECT_EQ(Count(checked, "posted (tag 101 = 1)"), 3) << checked;
    // The edited values are in the doors' attributes of the saved and reopened drawing, and the
    // door assigned by hand carries the values of the page it was given.
    for (const char* door : {"door 35 (MARK=D01-A,WIDTH=900,HEIGHT=2100) posted (tag 101 = 1)",
                             "door 3A (MARK=D02,WIDTH=800,HEIGHT=2100) posted (tag 101 = 1)",
                             "door 3F (MARK=D01,WIDTH=900,HEIGHT=2040) posted (tag 101 = 1)"})
        EXPECT_NE(checked.find(door), std::string::npos) << door << "\n" << checked;
    EXPECT_NE(checked.find("ok: QRV_DICTIONARY holds Sched_Doors"), std::string::npos) << checked;
    // The label carries the keynote dragged from the tree, its frame was redrawn around it where
    // it was moved, the MText typed with the drag's prefix stayed, and the keynote chart lists
    // the keynote. Each run's second host run placed, beside it, the label of the keynote the
    // tray program dragged from its keynote dialog.
    EXPECT_NE(report.find("a keynote dropped from the tray program in a second host run: done"), std::string::npos)
        << report;
    EXPECT_EQ(Count(checked, "ok: label "), 2 * labels) << checked;
    EXPECT_EQ(Count(checked, " keynote '08 11 00.A1' text 'Hollow metal door frame', frame CIRCLE "), labels) << checked;
    EXPECT_NE(checked.find("ok: the keynote '08 11 00.A1' is named by the label(s) "), std::string::npos) << checked;
    EXPECT_EQ(Count(checked, " keynote '08 71 00.B1' text 'Lever lockset', frame CIRCLE "), labels) << checked;
    EXPECT_NE(checked.find("ok: the keynote '08 71 00.B1' is named by the label(s) "), std::string::npos) << checked;
    EXPECT_EQ(Count(checked, "ok: ARXDBG_PERSISTENT_REACTORS lists the frame "), 2 * labels) << checked;
    const std::string tray = Read(run + "/plansmith.txt");
    EXPECT_NE(tray.find("script: \"QRV\" chosen in the icon's menu"), std::string::npos) << tray;
    EXPECT_NE(tray.find("scenario: dialog \"Project Selection\" -> IDOK (5043 = click, 5044 = Harbour offices)"),
              std::string::npos)
        << tray;
    EXPECT_NE(tray.find("script: \"08 71 00.B1 - Lever lockset\" dragged from \"QRV KeyNote-Tree\""), std::string::npos)
        << tray;
    EXPECT_NE(checked.find("encloses the label at 25.00,3.00"), std::string::npos) << checked;
    EXPECT_NE(checked.find("ok: the typed MTEXT 'QRVCLIPTEXT|typed|note' stays"), std::string::npos) << checked;
    EXPECT_NE(checked.find("ok: the keynote chart lists 08 11 00.A1 | Hollow metal door frame"), std::string::npos) << checked;
    EXPECT_NE(checked.find("All facts hold"), std::string::npos) << checked;
    EXPECT_NE(report.find("What the drawing checker saw:"), std::string::npos) << report;
    // The schedule drawing: one table of the door worksheet, a row per live page in the order of
    // the pages' names (their required marks).
    const std::string schedule = Read(run + "/checker-schedule.txt");
    EXPECT_NE(schedule.find("ok: one table titled 'Doors', headings Mark | Width\nok: row D01 | 900\n"
                            "ok: row D01-A | 900\nok: row D02 | 800\nAll facts hold"),
              std::string::npos)
        << schedule;
    // The run folder is the user's alone, and holds what the road made.
    struct stat st {};
    ASSERT_EQ(::stat(run.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const char* kept : {"transcript.txt", "drawings/Road.dwg", "home/c/Vellumtide/Projects.qrvprj", "portal.log",
                             "pictures/01-opened.png", "pictures/03-keynote-tree.png", "pictures/03-keynote-dragged.png",
                             "pictures/03-page-edited.png", "pictures/06-manual-assignment.png",
                             "pictures/06-schedule-grid-edited.png", "pictures/05-reopened.png",
                             "transcript-tray.txt", "pictures/07-tray-program-keynotes.png",
                             "pictures/07-tray-program-label.png"})
        EXPECT_TRUE(fs::exists(run + "/" + kept)) << kept;
}

// Every line of `text` that starts with `prefix`, the prefix taken off.
std::vector<std::string> LinesAfter(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line.substr(prefix.size()));
    return out;
}

// The data manager's own steps after the host's, in a folder of their own in the run folder:
// the portal steps on the sample project (stored on the first run, found on a later one) and
// the tour of the windows, whose pictures are each in the run folder's pictures/ui, a PNG and
// not blank. `run` is the road's run number on this folder.
void ExpectTheDataManagerSteps(const Result& r, const std::string& run, int number)
{
    const std::string& out = r.out;
    const std::string own = run + "/data-manager";
    EXPECT_NE(out.find("opened " + own + "/home/c/Vellumtide/Projects.qrvprj (C:\\Vellumtide\\Projects.qrvprj)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(number == 1 ? "Portal: stored the sample project as project 1\n"
                                   : "Portal: found project 1, the sample project an earlier run stored\n"),
              std::string::npos)
        << out;
    // Each portal of these steps is one of their own, and discovery reaches it and no other.
    const std::vector<std::string> started = LinesAfter(out, "Portal: started the loopback portal on port ");
    ASSERT_EQ(started.size(), 2u) << out;
    const std::string port = started[0].substr(0, started[0].find(' '));
    EXPECT_TRUE(std::regex_search(out, std::regex("Portal: discovery found 2 active system\\(s\\):\n  ARCH \\([^\n]*\\) at "
                                                  "http://127\\.0\\.0\\.1:" + port + "/")))
        << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("Portal: stored the system tree of ARCH as project 1's menu tree "
                                                  "\\([1-9][0-9]* nodes\\)")))
        << out;
    EXPECT_NE(out.find("Portal: uploaded project 1 (\"Sample project 1\", number S-1) to ARCH as a new project\n"
                       "Portal: the portal keeps the dataset upload-1-ARCH.xml of project S-1\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(Count(out, "Portal: stopped the loopback portal\n"), 2) << out;
    EXPECT_NE(Read(run + "/report.txt").find("the portal steps on a sample project: done"), std::string::npos);

    // The tour: its project made through the dialogs, asked once, and found in the grid.
    EXPECT_EQ(Count(out, "scenario: dialog \"Project Information\" -> IDOK (ProjName = Harbour annex, ProjNum = HA-#, "
                         "ProjType = Office fit-out)"),
              1)
        << out;
    EXPECT_NE(out.find("UI: Project list: project " + std::to_string(number + 1) + " \"Harbour annex\" (HA-" +
                       std::to_string(number) + ", type \"Office fit-out\", system ARCH) is in the grid."),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("UI: every step held; "), std::string::npos) << out;
    EXPECT_NE(Read(run + "/report.txt").find("the data manager's windows and dialogs toured, each pictured: done"),
              std::string::npos);
    const std::vector<std::string> pictures = LinesAfter(out, "UI picture: ");
    ASSERT_GT(pictures.size(), 10u) << out;
    std::vector<std::string> args = {"/usr/bin/python3", std::string(VT_ROAD_TESTS) + "/check_pictures.py"};
    for (const std::string& p : pictures) {
        EXPECT_EQ(p.rfind(run + "/pictures/ui/", 0), 0u) << p;
        args.push_back(p);
    }
    int pipe = -1;
    const int pid = vt::testing::SpawnChild(args, {}, nullptr, &pipe, nullptr, true);
    ASSERT_GT(pid, 0);
    const std::string said = vt::testing::ReadAll(pipe);
    ::close(pipe);
    EXPECT_EQ(vt::testing::WaitChild(pid, vt::testing::GuardSeconds()), 0) << said;
}

TEST(Road, RunsEndToEndAndASecondRunOnItsFolderDuplicatesNothing)
{
    const std::string run = FreshFolder("twice");
    Result first = RunRoad(kRoad, run);
    ExpectTheRoadsFacts(first, run, 1);
    ExpectTheDataManagerSteps(first, run, 1);
    const std::string transcript = Read(run + "/transcript.txt");
    EXPECT_NE(transcript.find("scenario: dialog \"Project Information\" -> IDOK (5079 = Harbour offices)"),
              std::string::npos)
        << transcript;
    // Each question is asked once: a dialog asked again after its answer would never end unattended.
    EXPECT_EQ(Count(transcript, "scenario: dialog \"Project Information\""), 1) << transcript;
    EXPECT_EQ(Count(transcript, "scenario: dialog \"User Information\""), 1) << transcript;
    EXPECT_EQ(Count(transcript, "QRV Worksheet item Added for DOOR/"), 3) << transcript;
    // The keynote tree read the road's keynote database (a copy in the run folder), and the
    // keynote the script dragged from it is the one the label menu got.
    EXPECT_NE(transcript.find("Reading Database C:\\Vellumtide\\Keynotes.mdb"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("Description: [Hollow metal door frame]\nKeyNoter   : [08 11 00.A1]"), std::string::npos)
        << transcript;
    EXPECT_TRUE(fs::exists(run + "/home/c/Vellumtide/Keynotes.mdb"));

    // The second run finds the drawing attached to the project the first made: no project
    // dialog, no door posted again, nothing stored twice; its own label joins the first's.
    Result second = RunRoad(kRoad, run);
    ExpectTheRoadsFacts(second, run, 2);
    ExpectTheDataManagerSteps(second, run, 2);
    const std::string again = Read(run + "/transcript.txt");
    EXPECT_EQ(again.find("\"Project Information\""), std::string::npos) << again;
    EXPECT_EQ(Count(again, "QRV Worksheet item Added for"), 0) << again;
    EXPECT_EQ(Read(run + "/runs.txt"), "2\n");
    EXPECT_NE(again.find("QrvDwgDBID is: "), std::string::npos) << again;
    // Each run kept its own transcript, checker output and report, and its report names them;
    // the plain names are the second run's.
    EXPECT_EQ(Read(run + "/transcript-1.txt"), transcript);
    EXPECT_EQ(Read(run + "/transcript-2.txt"), again);
    for (int n : {1, 2}) {
        SCOPED_TRACE("run " + std::to_string(n));
        const std::string report = Read(run + "/report-" + std::to_string(n) + ".txt");
        for (const char* name : {"report", "transcript", "checker", "checker-schedule", "transcript-tray", "plansmith"}) {
            const std::string own = run + "/" + name + "-" + std::to_string(n) + ".txt";
            EXPECT_TRUE(fs::exists(own)) << own;
            EXPECT_NE(report.find("  " + own + "\n"), std::string::npos) << report;
        }
        // The tray step of each run waited for its own host: the host it started took the drop.
        const std::string tray = Read(run + "/transcript-tray-" + std::to_string(n) + ".txt");
        EXPECT_EQ(Count(tray, "Seconds to wait for a drop: "), 1) << tray;
        EXPECT_EQ(Count(tray, "A drop arrived."), 1) << tray;
    }
    EXPECT_EQ(Read(run + "/report.txt"), Read(run + "/report-2.txt"));
    EXPECT_EQ(Read(run + "/checker.txt"), Read(run + "/checker-2.txt"));
    EXPECT_EQ(Read(run + "/transcript-tray.txt"), Read(run + "/transcript-tray-2.txt"));
    EXPECT_NE(Read(run + "/report-1.txt"), Read(run + "/report-2.txt"));
}

// ---- a road over a layout of its own, to break one piece of it -----------------------------

// A prefix laid out as an installed one: the road's program itself (a hard link, else a copy:
// it finds everything beside itself), every other file a symbolic link into the build folder,
// so that a case can take one away or put another in its place.
class Layout {
public:
    explicit Layout(const std::string& root) : m_root(root)
    {
        const fs::path build = fs::path(kRoad).parent_path().parent_path();
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::create_directories(root + "/bin");
        for (const auto& e : fs::directory_iterator(build / "bin")) {
            const fs::path to = fs::path(root) / "bin" / e.path().filename();
            if (e.path().filename() == "vellumtide-road") {
                fs::create_hard_link(e.path(), to, ec);
                if (ec)
                    fs::copy_file(e.path(), to);
            } else {
                fs::create_symlink(e.path(), to);
            }
        }
        for (const char* tree : {"lib", "share/vellumtide"})
            Mirror(build / tree, fs::path(root) / tree);
    }
    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }
    void Remove(const std::string& relative) const { fs::remove(Path(relative)); }
    void Write(const std::string& relative, const std::string& text, bool executable = false) const
    {
        Remove(relative);
        std::ofstream(Path(relative), std::ios::binary) << text;
        if (executable)
            fs::permissions(Path(relative), fs::perms::owner_all);
    }
    std::string Original(const std::string& relative) const { return Read(Path(relative)); }

private:
    static void Mirror(const fs::path& from, const fs::path& to)
    {
        fs::create_directories(to);
        for (const auto& e : fs::directory_iterator(from)) {
            if (e.is_directory())
                Mirror(e.path(), to / e.path().filename());
            else
                fs::create_symlink(e.path(), to / e.path().filename());
        }
    }
    std::string m_root;
};

// Each broken setup ends the road with exit code 1, a message naming the step that failed, and
// the path of what failed as the user knows it.
TEST(Road, ABrokenSetupEndsTheRoadNamingTheStepAndThePath)
{
    struct Case {
        const char* name;
        std::function<void(const Layout&)> breakIt;
        const char* step;
        std::string said; // in the message, after the layout's root ("@" stands for it, "%" for the run folder)
        const char* runFolder = "run"; // under the case's folder
    } cases[] = {
        {"portal not starting",
         [](const Layout& l) { l.Write("bin/portal-server", "#!/bin/sh\necho 'no catalogue' >&2\nexit 1\n", true); },
         "start the loopback portal", "the loopback portal @/bin/portal-server (catalogue @/share/vellumtide/portal): it "
                                      "ended without saying its port"},
        {"plug-in library missing", [](const Layout& l) { l.Remove("lib/vellumtide/libtessaplan.so"); },
         "what the road needs is installed", "the plug-in @/lib/vellumtide/libtessaplan.so is missing"},
        {"keynote tree application missing", [](const Layout& l) { l.Remove("lib/vellumtide/libnotarbor.so"); },
         "what the road needs is installed", "the keynote tree application @/lib/vellumtide/libnotarbor.so is missing"},
        {"sample drawing missing", [](const Layout& l) { l.Remove("share/vellumtide/road/sample.dwg"); },
         "what the road needs is installed", "the sample drawing @/share/vellumtide/road/sample.dwg is missing"},
        {"scenario missing an answer",
         [](const Layout& l) {
             std::string s = l.Original("share/vellumtide/road/road.scenario");
             s = std::regex_replace(s, std::regex("\n(dialog|control) \"Project Information\"[^\n]*"), "\n");
             l.Write("share/vellumtide/road/road.scenario", s);
         },
         "run the CAD host with the plug-in on the road's script",
         "the scenario @/share/vellumtide/road/road.scenario has no answer to: dialog \"Project Information\" -> "
         "IDCANCEL (the host was stopped there"},
        {"host exiting 3 (a save question found no answer)",
         [](const Layout& l) { l.Write("share/vellumtide/road/road.scr", "OPEN drawings/Road.dwg\nLINE 0,0 5,5\n\n"); },
         "run the CAD host with the plug-in on the road's script",
         "the CAD host ended with exit code 3: vellumtide-cad: changes not saved: "},
        {"run folder inside a plain file", [](const Layout& l) { l.Write("../plain", "not a folder\n"); },
         "the run folder", "cannot make the folder %: Not a directory", "plain/run"},
        {"data-manager scenario missing", [](const Layout& l) { l.Remove("share/vellumtide/road/data-manager.scenario"); },
         "what the road needs is installed",
         "cannot read the scenario @/share/vellumtide/road/data-manager.scenario: No such file or directory"},
        {"data-manager scenario a folder",
         [](const Layout& l) {
             l.Remove("share/vellumtide/road/data-manager.scenario");
             fs::create_directory(l.Path("share/vellumtide/road/data-manager.scenario"));
         },
         "what the road needs is installed",
         "cannot read the scenario @/share/vellumtide/road/data-manager.scenario: it is a folder, not a scenario file"},
        {"data-manager scenario with a rule of no known kind",
         [](const Layout& l) { l.Write("share/vellumtide/road/data-manager.scenario", "file dialgo \"Open\" -> offered\n"); },
         "what the road needs is installed",
         "the scenario @/share/vellumtide/road/data-manager.scenario, line 1: unknown kind \"file dialgo\""},
        {"data-manager scenario setting a field no dialog has",
         [](const Layout& l) {
             l.Write("share/vellumtide/road/data-manager.scenario",
                     "dialog \"Project Information\" -> IDOK\nset \"Project Information\" Town = Rome\n");
         },
         "what the road needs is installed",
         "the scenario @/share/vellumtide/road/data-manager.scenario, line 2: set \"Project Information\": that dialog "
         "has no field \"Town\""},
        {"kept drawing damaged",
         [](const Layout& l) {
             fs::create_directories(l.Path("../run/drawings"));
             l.Write("../run/drawings/Road.dwg", "\x89PNG\r\n\x1a\n garbage");
         },
         "run the CAD host with the plug-in on the road's script",
         "the CAD host ended with exit code 1: vellumtide-cad: the script %/road.scr failed: Cannot open "
         "%/drawings/Road.dwg: "},
        {"data-manager project database damaged",
         [](const Layout& l) {
             fs::create_directories(l.Path("../run/data-manager/home/c/Vellumtide"));
             l.Write("../run/data-manager/home/c/Vellumtide/Projects.qrvprj", "not a database\n");
         },
         "the portal steps on a sample project",
         "the project database %/data-manager/home/c/Vellumtide/Projects.qrvprj (C:\\Vellumtide\\Projects.qrvprj) was "
         "not opened or made"},
        {"settings naming a portal user the portal does not know",
         [](const Layout& l) {
             fs::create_directories(l.Path("../run/data-manager/registry"));
             l.Write("../run/data-manager/registry/HKEY_CURRENT_USER.reg",
                     "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\QRV\\LUMO\\Preferences]\n\"UserID\"=\"nobody\"\n"
                     "\"PortalUser\"=\"qrv-portal\"\n");
         },
         "the portal steps on a sample project",
         "discovery found no active system for the user \"nobody\" (the loopback portal's accounts are in "
         "@/share/vellumtide/portal/accounts.xml)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
        const std::string root = FreshFolder("broken-" + name);
        Layout layout(root + "/prefix");
        c.breakIt(layout);
        const std::string run = root + "/" + c.runFolder;
        Result r = RunRoad(layout.Path("bin/vellumtide-road"), run);
        EXPECT_EQ(r.code, 1) << r.out;
        const std::string said =
            std::regex_replace(std::regex_replace(c.said, std::regex("@"), root + "/prefix"), std::regex("%"), run);
        EXPECT_NE(r.out.find(std::string("The road failed at the step \"") + c.step + "\": " + said), std::string::npos)
            << r.out;
        // Nothing after the failed step is reported done.
        const std::string report = Read(run + "/report.txt");
        if (fs::is_directory(run)) {
            const size_t failed = report.find(std::string(c.step) + ": FAILED: ");
            EXPECT_NE(failed, std::string::npos) << report;
            EXPECT_EQ(report.find(": done", failed), std::string::npos) << report;
        }
    }
    // A damaged database or drawing is left as it was found.
    EXPECT_EQ(Read(kRuns + "/broken-data-manager-project-database-damaged/run/data-manager/home/c/Vellumtide/Projects.qrvprj"),
              "not a database\n");
    EXPECT_EQ(Read(kRuns + "/broken-kept-drawing-damaged/run/drawings/Road.dwg"), "\x89PNG\r\n\x1a\n garbage");
}

// The drawing closed without saving before it is opened again: the posted doors are not
// stored, and the drawing file on disk is not attached.
TEST(Road, ADrawingClosedWithoutSavingKeepsNoAssignmentAndStaysUnattached)
{
    const std::string root = FreshFolder("closed-unsaved");
    Layout layout(root + "/prefix");
    std::string script = layout.Original("share/vellumtide/road/road.scr");
    // The manual assignment saves the drawing first (it refuses unsaved changes): it leaves this
    // road, so that nothing is saved before the close.
    const std::string manual = "QSAVE\nVTRCLICK\n#3F\n\n32793\n#3F\n\n";
    ASSERT_NE(script.find(manual), std::string::npos);
    script.erase(script.find(manual), manual.size());
    script = std::regex_replace(script, std::regex("QSAVE\nCLOSE\n"), "CLOSE\nN\n");
    ASSERT_NE(script.find("CLOSE\nN\n"), std::string::npos);
    ASSERT_EQ(script.find("QSAVE"), std::string::npos);
    layout.Write("share/vellumtide/road/road.scr", script);
    Result r = RunRoad(layout.Path("bin/vellumtide-road"), root + "/run");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("The road failed at the step \"QRVDUMP on the reopened drawing\""), std::string::npos) << r.out;
    const std::string report = Read(root + "/run/report.txt");
    EXPECT_NE(report.find("1 project(s)"), std::string::npos) << report;
    EXPECT_NE(report.find("Drawings: 0"), std::string::npos) << report;
    EXPECT_EQ(report.find("-> worksheet"), std::string::npos) << report;
    // The checker sees the drawing as it is on disk: not attached, no door posted.
    int out = -1;
    const int pid = vt::testing::SpawnChild({"/usr/bin/python3", layout.Path("share/vellumtide/road/check_drawing.py"),
                                             "--not-attached", root + "/run/drawings/Road.dwg"},
                                            {}, nullptr, &out, nullptr, true);
    ASSERT_GT(pid, 0);
    const std::string checked = vt::testing::ReadAll(out);
    ::close(out);
    EXPECT_EQ(vt::testing::WaitChild(pid, vt::testing::GuardSeconds()), 0) << checked;
    EXPECT_NE(checked.find("ok: the drawing is not attached"), std::string::npos) << checked;
}

// A road logged out while its host has posted the doors and has not saved yet (SIGTERM to the
// whole session: the road, its host, its portal), then started again on the same run folder: the
// second run finishes. Its host is offered the automatic save the first host kept at its OPEN;
// the script's next line is no answer, so the copy is opened, as the default says, and the
// script's commands run as written; the drawing keeps the id and project the first run gave it.
// The first run's host waits after the post (a script of its own), so the log-out comes there.
TEST(Road, ARunLoggedOutMidwayIsFollowedByOneThatFinishes)
{
    const std::string root = FreshFolder("logged-out");
    Layout layout(root + "/prefix");
    const std::string script = layout.Original("share/vellumtide/road/road.scr");
    const std::string post = "QRVPostAll\n";
    ASSERT_NE(script.find(post), std::string::npos);
    const size_t after = script.find(post) + post.size();
    layout.Write("share/vellumtide/road/road.scr", script.substr(0, after) + "VTWAITDROP 600\n" + script.substr(after));
    const std::string run = root + "/run";
    {
        // A session of its own, ended as a log-out ends one: SIGTERM to every process in it.
        int out = -1;
        const int pid = vt::testing::SpawnChild({"/usr/bin/setsid", layout.Path("bin/vellumtide-road"), "--out", run}, {},
                                                nullptr, &out, nullptr, true);
        ASSERT_GT(pid, 0);
        std::string said;
        std::thread reader([&] { said = vt::testing::ReadAll(out); });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds);
        while (Read(run + "/transcript-1.txt").find("Seconds to wait for a drop: ") == std::string::npos &&
               std::chrono::steady_clock::now() < until && ::kill(pid, 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string first = Read(run + "/transcript-1.txt");
        ASSERT_NE(first.find("Seconds to wait for a drop: "), std::string::npos) << first;
        EXPECT_EQ(Count(first, "QRV Worksheet item Added for DOOR/"), 3) << first;
        ::kill(-pid, SIGTERM);
        vt::testing::WaitChild(pid, vt::testing::GuardSeconds());
        // The road ends at once; its host ends once it has kept the drawing's changes.
        const auto ended = vt::testing::GuardDeadline();
        while (::kill(-pid, 0) == 0 && std::chrono::steady_clock::now() < ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_NE(::kill(-pid, 0), 0) << "a process of the road's session outlived the log-out";
        reader.join();
        ::close(out);
        const std::string errors = Read(run + "/host-errors-1.txt");
        EXPECT_NE(errors.find("changes not saved: " + run + "/drawings/Road.dwg (kept in "), std::string::npos)
            << errors << said;
    }
    layout.Write("share/vellumtide/road/road.scr", script);
    Result second = RunRoad(layout.Path("bin/vellumtide-road"), run);
    // The first run's host had the doors posted (pages 2 to 4 handed out, not stored): the
    // second run's pages come after them.
    ExpectTheRoadsFacts(second, run, 1, "[5-7]");
    const std::string again = Read(run + "/transcript-2.txt");
    EXPECT_NE(again.find("Open the automatic save instead? [Yes/No] <Yes>: Yes (the script gives no answer here: the "
                         "default)\n"),
              std::string::npos)
        << again;
    EXPECT_EQ(again.find("Invalid option keyword"), std::string::npos) << again;
    EXPECT_EQ(again.find("has been deleted"), std::string::npos) << again;
    EXPECT_EQ(again.find("\"Project Information\""), std::string::npos) << "the drawing kept its project: " << again;
}

} // namespace
