// Road.cpp: the road's steps, one after the other. Each says what it did; the first that fails
// ends the road with the step's name and its reason, and nothing after it is reported done.
// Steps whose programs are not installed yet (the tray program) are named as not run, never as
// done.
//
// The host's part is the shipped script road.scr, driven only as a user would: the master pane,
// the entity context menu, clicks and typing in the data manager's windows (VTCLICK, VTKEY,
// VTTYPE), the keynote tree docked and a keynote dragged from it onto the view (VTDRAG), commands;
// the shipped scenario answers the dialogs. Each host step is recognised in the transcript, and
// the drawing checker checks what the drawings hold. A second host run on the kept drawing then
// waits for a keynote the tray program drags from its keynote dialog (RoadPlansmith.cpp).
//
// The run folder holds everything the road makes: home/ (the data drive C:), registry/ (the
// settings), drawings/, pictures/, the host's transcript, the checker's output, the trace log,
// the portal's request log and the report. A second run on the same folder goes on from what
// the first kept: the drawing reopens attached to its project and nothing is made twice.
// Each run numbers its own transcripts, checker output and report (transcript-N.txt,
// transcript-tray-N.txt ...), so that a run waiting for another on the folder never writes over
// what the other kept, and no step reads what an earlier run wrote as its own; the plain names
// (transcript.txt ...) are then the latest run's, linked to its numbered files.
#include "apps/road/Road.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

#include "apps/FolderLock.h"
#include "apps/road/RoadChild.h"
#include "apps/road/RoadOwnData.h"
#include "apps/road/RoadPlansmith.h"
#include "apps/road/RoadPortal.h"
#include "apps/road/RoadReport.h"
#include "apps/road/RoadSettings.h"
#include "apps/road/RoadUi.h"
#include "coordination/QrvStoreSeams.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/CQrvEntMapFile.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "platform/mfc/afx.h"
#include "platform/win32/install_layout.h"
#include "platform/win32/path_map.h"
#include "platform/win32/registry.h"
#include "platform/win32/resources.h"
#include "platform/win32/ui_scenario.h"
#include "plugin/CRegVal.h"
#include "ui/QrvDlgRunners.h"

namespace vt::road {

namespace {

namespace fs = std::filesystem;

const char* const kMapFile = kRoadMapFile;
const char kDrawing[] = "drawings/Road.dwg"; // in the run folder
// The files each run numbers (name-N.txt) and links under the plain name (name.txt).
const char* const kRunFiles[] = {"report",           "transcript",       "host-errors", "checker",
                                 "checker-schedule", "transcript-tray", "host-errors-tray", "plansmith"};
const char kSchedule[] = "C:\\Vellumtide\\Doors schedule.dwg"; // as the scenario names it
const char kKeynotes[] = "C:\\Vellumtide\\Keynotes.mdb"; // the keynote tree's database
// The keynote the script drags from the tree (a keynote of the shipped Keynotes.mdb).
const char kDraggedKey[] = "08 11 00.A1";
const char kDraggedTitle[] = "Hollow metal door frame";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Removes the pictures the host script writes in the run folder (each line ending in
// "pictures/<name>.png"): each run writes its own afresh, where the host would ask before
// replacing an earlier run's, and a picture left by a run stopped midway is never taken for
// this run's. "" or the reason.
std::string RemoveScriptPictures(const std::string& run, const std::string& script)
{
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        const std::string name = line.substr(line.find_last_of(' ') + 1);
        if (name.rfind("pictures/", 0) != 0 || name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0)
            continue;
        std::error_code ec;
        fs::remove(run + "/" + name, ec);
        if (ec)
            return "cannot remove the earlier picture " + run + "/" + name + ": " + ec.message();
    }
    return "";
}

// The steps and how each ended, for the report.
class Steps {
public:
    // Runs one step: true when it succeeded. `body` answers "" or the reason it failed.
    bool Do(const std::string& name, const std::function<std::string()>& body)
    {
        std::printf("Step %d: %s\n", ++m_number, name.c_str());
        const std::string why = body();
        if (!why.empty()) {
            m_lines.push_back(name + ": FAILED: " + why);
            m_failed = name;
            m_why = why;
            std::printf("  FAILED: %s\n", why.c_str());
            return false;
        }
        m_lines.push_back(name + ": done");
        return true;
    }
    // A step that does not run today, and why.
    void NotYet(const std::string& name, const std::string& why)
    {
        std::printf("Step %d: %s: not run: %s\n", ++m_number, name.c_str(), why.c_str());
        m_lines.push_back(name + ": not run: " + why);
    }
    const std::vector<std::string>& Lines() const { return m_lines; }
    const std::string& Failed() const { return m_failed; }
    const std::string& Why() const { return m_why; }

private:
    int m_number = 0;
    std::vector<std::string> m_lines;
    std::string m_failed, m_why;
};

} // namespace

std::string PrivateFolder(const std::string& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return "cannot make the folder " + folder + ": " + ec.message();
    if (::chmod(folder.c_str(), 0700) != 0)
        return "cannot make the folder " + folder + " private: " + std::strerror(errno);
    return "";
}

namespace {

struct Road {
    RoadOptions options;
    std::string run;     // the run folder (absolute)
    std::string bin;     // the programs
    std::string share;   // what they ship
    std::string plugins; // the plug-in and the in-process servers
    std::string scenario, script;
    Steps steps;
    PortalChild portal;
    HINSTANCE resources = nullptr;
    OwnScenario ownScenario; // the answers of the data-manager steps
    bool settingsDone = false;
    int runs = 0; // the road's script runs on the kept drawing, this one included
    int number = 0; // this run's number in the folder (its files' suffix), once it holds the lock
    // Labels the tray program's drops placed in the kept drawing, over every run on it.
    int trayLabels = 0;

    std::vector<std::string> ChildEnv() const
    {
        return {"VELLUMTIDE_HOME=" + run + "/home", "VELLUMTIDE_REGISTRY=" + run + "/registry"};
    }

    // This run's file `name`.txt in the run folder: name-N.txt.
    std::string RunFile(const std::string& name) const
    {
        return run + "/" + name + "-" + std::to_string(number) + ".txt";
    }

    // The number after the highest of the earlier runs' numbered files in the folder (1 for the
    // first run); taken under the folder's lock.
    void NumberThisRun()
    {
        int highest = 0;
        std::error_code ec;
        for (fs::directory_iterator it(run, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            for (const char* file : kRunFiles) {
                const std::string stem = std::string(file) + "-";
                const size_t n = stem.size();
                if (name.size() <= n + 4 || name.compare(0, n, stem) != 0 || name.compare(name.size() - 4, 4, ".txt") != 0)
                    continue;
                const std::string digits = name.substr(n, name.size() - n - 4);
                if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                highest = std::max(highest, std::atoi(digits.c_str()));
            }
        }
        number = highest + 1;
    }

    // Makes the plain name (transcript.txt ...) of each of this run's files name it too: a
    // hard link put in place by rename, or a copy where links cannot be made. A plain name
    // whose file this run did not make (it ended before) is removed, so that no plain name
    // shows an earlier run's file as the latest's.
    void LinkPlainNames() const
    {
        for (const char* name : kRunFiles) {
            const std::string own = RunFile(name), plain = run + "/" + name + ".txt", temp = plain + ".new";
            std::error_code ec;
            if (!fs::exists(own, ec)) {
                fs::remove(plain, ec);
                continue;
            }
            fs::remove(temp, ec);
            fs::create_hard_link(own, temp, ec);
            if (ec)
                fs::copy_file(own, temp, fs::copy_options::overwrite_existing, ec);
            if (!ec)
                fs::rename(temp, plain, ec);
            if (ec)
                fs::remove(temp, ec);
        }
    }

    std::string Folder()
    {
        if (std::string why = PrivateFolder(run); !why.empty())
            return why;
        for (const char* sub : {"home", "registry", "drawings", "pictures"})
            if (std::string why = PrivateFolder(run + "/" + sub); !why.empty())
                return why;
        // The road's own settings and data drive are those of the run folder, for the road and
        // every program it starts.
        ::setenv("VELLUMTIDE_HOME", (run + "/home").c_str(), 1);
        ::setenv("VELLUMTIDE_REGISTRY", (run + "/registry").c_str(), 1);
        std::printf("  Run folder %s (mode 0700); settings in registry/, data drive C: in home/c\n", run.c_str());
        return "";
    }

    std::string Shipped()
    {
        // What the road runs and reads, found beside the programs as an installed prefix lays it out.
        const std::vector<std::pair<std::string, std::string>> needed = {
            {bin + "/portal-server", "the loopback portal program"},
            {bin + "/vellumtide-cad", "the CAD host program"},
            {bin + "/vellumtide-regsvr", "the server registration program"},
            {plugins + "/libtessaplan.so", "the plug-in"},
            {plugins + "/libnotarbor.so", "the keynote tree application"},
            {share + "/portal/catalogue.xml", "the loopback portal's catalogue"},
            {share + "/Tessaplan.rc", "the plug-in's resource module"},
            {share + "/road/sample.dwg", "the sample drawing"},
            {share + "/road/road.scr", "the road's host script"},
            {share + "/road/road.scenario", "the road's scenario"},
            {share + "/road/doors.entmap", "the road's entity mapping"},
            {share + "/road/Keynotes.mdb", "the road's keynote database"},
            {share + "/road/check_drawing.py", "the drawing checker"},
        };
        for (const auto& [path, what] : needed) {
            std::error_code ec;
            if (!fs::is_regular_file(path, ec))
                return what + " " + path + " is missing";
        }
        std::string why;
        return LoadOwnScenario(OwnScenarioPath(share), ownScenario, why) ? "" : why;
    }

    std::string Portal()
    {
        const std::vector<std::string> args = {bin + "/portal-server", "--port", "0", "--data", share + "/portal",
                                               "--log", run + "/portal.log"};
        std::string why;
        if (!portal.Start(args, 30, why))
            return "the loopback portal " + args[0] + " (catalogue " + args[4] + "): " + why;
        std::printf("  The loopback portal listens on 127.0.0.1:%d (catalogue %s, request log %s)\n", portal.port(),
                    args[4].c_str(), args[6].c_str());
        return "";
    }

    std::string Settings()
    {
        std::string error;
        resources = vt::win32::LoadResourceModuleFile(share + "/Tessaplan.rc", &error);
        if (!resources)
            return "cannot load the resource module " + share + "/Tessaplan.rc: " + error;
        AfxSetResourceHandle(resources);
        if (std::string why = PrivateFolder(run + "/home/c/Vellumtide"); !why.empty())
            return why;
        std::string master, portalUser;
        if (std::string why = PointSettingsAtPortal(portal.port(), share, plugins, run + "/trace.txt", master, portalUser);
            !why.empty())
            return why + " (settings in " + run + "/registry)";
        HKEY key = nullptr;
        // The keynote tree reads the database the plug-in's DBFile setting names: a copy of the
        // shipped one on the data drive, fresh each run (nothing writes it).
        std::string keynotes;
        vt::win32::MapWindowsPath(kKeynotes, keynotes);
        std::error_code ec;
        fs::copy_file(share + "/road/Keynotes.mdb", keynotes, fs::copy_options::overwrite_existing, ec);
        if (ec)
            return "cannot copy the keynote database " + share + "/road/Keynotes.mdb to " + keynotes + ": " + ec.message();
        if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return "the plug-in's settings in " + run + "/registry could not be written";
        RegSetValueEx(key, "DBFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(kKeynotes), sizeof kKeynotes);
        RegCloseKey(key);
        std::printf("  The keynote database is %s\n", keynotes.c_str());
        std::printf("  The user-master site is %s; portal account \"%s\"; trace log %s\n", master.c_str(),
                    portalUser.c_str(), (run + "/trace.txt").c_str());

        // The entity mapping of the doors, stored once from the shipped file.
        std::string mapPath;
        vt::win32::MapWindowsPath(kMapFile, mapPath);
        bool stored = false;
        if (std::string why = StoreDoorMapping(share, stored); !why.empty())
            return why;
        if (stored)
            std::printf("  Stored the entity mapping DOOR from %s in %s\n", (share + "/road/doors.entmap").c_str(),
                        mapPath.c_str());
        else
            std::printf("  The entity mapping DOOR is in %s already\n", mapPath.c_str());
        settingsDone = true;
        return "";
    }

    std::string Register()
    {
        bool any = false;
        // The specification viewer and editor go with Clausewell: its dialog creates them by class id.
        for (const char* server : {"libtessacom.so", "libclausewell.so", "libvtspecdoc.so"}) {
            const std::string path = plugins + "/" + server;
            std::error_code ec;
            if (!fs::is_regular_file(path, ec)) {
                std::printf("  %s is not installed: not registered\n", path.c_str());
                continue;
            }
            int code = 0;
            std::string why;
            ChildRun r{{bin + "/vellumtide-regsvr", path}, run, ChildEnv(), run + "/regsvr.txt", "", 60, {}};
            if (!Run(r, code, why))
                return "vellumtide-regsvr " + path + ": " + why;
            if (code != 0)
                return "vellumtide-regsvr " + path + " ended with exit code " + std::to_string(code) + ": " +
                       ReadFile(run + "/regsvr.txt");
            std::printf("  Registered %s\n", path.c_str());
            any = true;
        }
        if (!any)
            std::printf("  No in-process server is installed beside the plug-in\n");
        return "";
    }

    std::string Drawing()
    {
        const std::string target = run + "/" + kDrawing;
        std::error_code ec;
        if (fs::exists(target, ec)) {
            std::printf("  The drawing %s of an earlier run is used\n", target.c_str());
            return "";
        }
        fs::remove(run + "/runs.txt", ec);
        fs::copy_file(share + "/road/sample.dwg", target, ec);
        if (ec)
            return "cannot copy the sample drawing " + share + "/road/sample.dwg to " + target + ": " + ec.message();
        std::printf("  Copied the sample drawing %s to %s\n", (share + "/road/sample.dwg").c_str(), target.c_str());
        return "";
    }

    std::string Host(const std::string& transcript, const std::string& errors)
    {
        const std::string copy = run + "/road.scr";
        std::error_code ec;
        fs::copy_file(share + "/road/road.scr", copy, fs::copy_options::overwrite_existing, ec);
        if (ec)
            return "cannot copy the road's script to " + copy + ": " + ec.message();
        if (std::string why = RemoveScriptPictures(run, ReadFile(copy)); !why.empty())
            return why;
        // The host starts on a new drawing with the plug-in loaded; the script opens the road's
        // drawing as a user would, so that the plug-in follows its opening.
        ChildRun r{{bin + "/vellumtide-cad", "--scenario", share + "/road/road.scenario", "--script", copy, "--load",
                    plugins + "/libtessaplan.so"},
                   run, ChildEnv(), transcript, errors, options.hostSeconds, {}};
        // A question the scenario has no answer for got the safe default: the road cannot go on
        // as planned from there, and the host is stopped at once.
        const std::string scenario = share + "/road/road.scenario";
        r.stopWhen = [&] { return !Unanswered(ReadFile(transcript), scenario).empty(); };
        int code = 0;
        std::string why;
        const bool ended = Run(r, code, why);
        if (std::string question = Unanswered(ReadFile(transcript), scenario); !question.empty())
            return question + " (the host was stopped there; transcript " + transcript + ")";
        if (!ended)
            return "the CAD host: " + why + " (transcript " + transcript + ")";
        if (code != 0) {
            std::string said = ReadFile(errors);
            while (!said.empty() && said.back() == '\n')
                said.pop_back();
            return "the CAD host ended with exit code " + std::to_string(code) + (said.empty() ? "" : ": " + said) +
                   " (transcript " + transcript + ")";
        }
        // How many times the road's script ran on the drawing kept here.
        runs = std::atoi(ReadFile(run + "/runs.txt").c_str()) + 1;
        std::ofstream(run + "/runs.txt", std::ios::binary) << runs << "\n";
        std::printf("  The host ran the road's script (run %d on this drawing); transcript %s\n", runs, transcript.c_str());
        return "";
    }

    // A line of the transcript holding `text`; "" or the reason.
    static std::string Said(const std::string& transcript, const std::string& text, const std::string& what)
    {
        return transcript.find(text) != std::string::npos ? "" : what + " (the transcript has no \"" + text + "\")";
    }

    // A question the scenario had no rule for got the safe default: the road cannot go on as
    // planned from there. "" or the first such question.
    static std::string Unanswered(const std::string& transcript, const std::string& scenario)
    {
        const size_t at = transcript.find(" (not in the scenario: the default)");
        if (at == std::string::npos)
            return "";
        const size_t start = transcript.rfind("scenario: ", at);
        return "the scenario " + scenario + " has no answer to: " +
               transcript.substr(start == std::string::npos ? 0 : start + 10, at - (start == std::string::npos ? 0 : start + 10));
    }

    std::string Checker(const std::string& output)
    {
        // Every run of the road's script drags one keynote label into the drawing it keeps, and
        // every drop of the tray program places another. The doors of the sample drawing
        // (handles 35, 3A, 3F) carry what was edited: D01's mark in the page editor, D02's width
        // in the schedule grid, and D03 took the values of the template's page D01 when it was
        // assigned to it by hand.
        std::vector<std::string> args = {"--doors", "DOOR", "--attribute", "35:MARK=D01-A", "--attribute",
                                         "3A:WIDTH=800", "--attribute", "3F:MARK=D01", "--attribute", "3F:WIDTH=900",
                                         "--schedule", "--labels", std::to_string(runs + trayLabels), "--label-at",
                                         "25,3", "--keynote", kDraggedKey, "--typed-cliptext", "--chart", kDraggedKey};
        if (trayLabels > 0)
            args.insert(args.end(), {"--keynote", kPlansmithKeynote});
        args.push_back(run + "/" + kDrawing);
        return RunChecker(args, output);
    }

    // The schedule drawing holds one table of the door worksheet whose rows are its pages.
    std::string CheckSchedule(const std::string& output)
    {
        std::string rows;
        for (const std::string& mark : PageValues("N-DOORS", "Mark"))
            rows += (rows.empty() ? "" : "|") + mark;
        std::string posix;
        vt::win32::MapWindowsPath(kSchedule, posix);
        return RunChecker({"--table", "Doors", "--rows", rows, posix}, output);
    }

    std::string RunChecker(const std::vector<std::string>& args, const std::string& output)
    {
        const char* python = "/usr/bin/python3";
        if (::access(python, X_OK) != 0)
            return "no system python3 at /usr/bin/python3 (scripts/install-deps.sh installs it with python3-ezdxf)";
        ChildRun r{{python, share + "/road/check_drawing.py"}, run, {}, output, "", 120, {}};
        r.args.insert(r.args.end(), args.begin(), args.end());
        int code = 0;
        std::string why;
        if (!Run(r, code, why))
            return "the drawing checker: " + why;
        std::printf("%s", ReadFile(output).c_str());
        if (code != 0)
            return "the drawing checker found a wrong fact in " + args.back() + " (exit code " + std::to_string(code) +
                   "; its output is in " + output + ")";
        return "";
    }

    ~Road()
    {
        ProjDBaseFree();
        EntMapFileFree();
        PrefsFree();
        if (resources)
            FreeResourceModule(resources);
    }
};

} // namespace

std::string DefaultRunFolder()
{
    if (const char* home = std::getenv("VELLUMTIDE_HOME"); home && *home)
        return fs::absolute(home).lexically_normal().string() + "/road";
    const char* user = std::getenv("HOME");
    return std::string(user && *user ? user : ".") + "/.local/share/vellumtide/road";
}

int RunRoad(const RoadOptions& options)
{
    Road road;
    road.options = options;
    road.run = fs::absolute(options.out.empty() ? DefaultRunFolder() : options.out).lexically_normal().string();
    while (road.run.size() > 1 && road.run.back() == '/')
        road.run.pop_back();
    road.bin = vt::win32::ProgramFolder();
    road.share = vt::win32::ShareFolder();
    road.plugins = fs::path(road.bin).parent_path().string() + "/lib/vellumtide";
    std::printf("Vellumtide road: the plug-in in the CAD host on the sample drawing, against the loopback portal.\n");

    // Nothing the road does itself asks a question; were one asked, it gets the safe default
    // and is written out, and standard input is never read.
    vt::win32::ScenarioUiBackend noQuestions({}, std::cout);
    vt::win32::SetUiBackend(&noQuestions);
    // The data manager's steps in this process read the catalogue into records and show its
    // own dialogs.
    QrvStoreSeamsInstall();
    QrvDlgRunnersInstall();
    struct UiBack {
        ~UiBack() { vt::win32::SetUiBackend(nullptr); }
    } uiBack;
    Steps& steps = road.steps;
    vt::mainjob::FolderLock lock;
    std::string transcript, errors;
    std::string lockWhy;
    bool ok = steps.Do("the run folder", [&] { return road.Folder(); }) &&
              steps.Do("lock the run folder",
                       [&] {
                           if (!lock.Take(road.run, [] { std::printf("  Another road runs in this folder; waiting.\n"); },
                                          lockWhy))
                               return "the run folder " + road.run + " cannot be locked: " + lockWhy;
                           road.NumberThisRun();
                           transcript = road.RunFile("transcript");
                           errors = road.RunFile("host-errors");
                           std::printf("  This is run %d in this folder: its files are numbered %d\n", road.number,
                                       road.number);
                           return std::string();
                       }) &&
              steps.Do("what the road needs is installed", [&] { return road.Shipped(); }) &&
              steps.Do("start the loopback portal", [&] { return road.Portal(); }) &&
              steps.Do("point the settings at the portal and the run folder", [&] { return road.Settings(); }) &&
              steps.Do("register the in-process servers", [&] { return road.Register(); }) &&
              steps.Do("the sample drawing", [&] { return road.Drawing(); }) &&
              steps.Do("run the CAD host with the plug-in on the road's script",
                       [&] { return road.Host(transcript, errors); });
    std::string said = ok ? ReadFile(transcript) : std::string();
    // What the host's script did, step by step, as the transcript shows it.
    ok = ok &&
         steps.Do("the plug-in loaded",
                  [&] { return Road::Said(said, "tessaplan loaded", "the plug-in did not load"); }) &&
         steps.Do("the master pane switches the data manager on",
                  [&] {
                      std::string why = Road::Said(said, "Button [L/R] <L>: L", "the master pane was not clicked");
                      if (why.empty() && said.find("QRV is not turned on") != std::string::npos)
                          why = "the data manager was not on for the commands that need it (\"QRV is not turned on\")";
                      return why;
                  }) &&
         steps.Do("QRVPostAll gives every door a page",
                  [&] { return Road::Said(said, "Command: QRVPostAll", "QRVPostAll did not run"); }) &&
         steps.Do("a keynote dragged from the keynote tree onto the view, \"MText Circle\" chosen",
                  [&] {
                      std::string why = Road::Said(said, std::string("notarbor loaded.\nReading Database ") + kKeynotes,
                                                   "the keynote tree did not read the road's keynote database");
                      if (why.empty())
                          why = Road::Said(said, "Command: VTDRAG\nWindow: 59425/113\n",
                                           "the keynote was not dragged from the tree");
                      if (why.empty())
                          why = Road::Said(said,
                                           std::string("-> MText Circle\nDescription: [") + kDraggedTitle +
                                               "]\nKeyNoter   : [" + kDraggedKey + "]",
                                           "the dragged keynote did not become a framed label");
                      return why;
                  }) &&
         steps.Do("the label moved and its frame redrawn",
                  [&] { return Road::Said(said, "1 found\nSelect objects: \nSpecify base point: 0,0\nSpecify second point: 20,-2\n1 moved\n"
                                                "Command: _NoteModified", "the label was not moved"); }) &&
         steps.Do("a door's page value edited in the worksheet window's page editor and saved",
                  [&] {
                      return Road::Said(said, "Text: D01-A\nCommand: VTCLICK\nWindow title: QRV Worksheet\nClient point: 325,468\n",
                                        "the page editor of the door's page was not used");
                  }) &&
         steps.Do("the doors' worksheet schedule generated into a new drawing from the worksheet window",
                  [&] {
                      return Road::Said(said, "scenario: dialog \"Generate Schedule\" -> IDOK (114 = C:\\Vellumtide\\Doors schedule.dwg)",
                                        "the schedule was not generated");
                  }) &&
         steps.Do("an MText typed with the drag's prefix stays an MText",
                  [&] { return Road::Said(said, "Enter text: QRVCLIPTEXT|typed|note", "the MText was not typed"); }) &&
         steps.Do("QRVBubble draws the keynote chart",
                  [&] { return Road::Said(said, "Select Chart location:\nSpecify point: 70,30", "QRVBubble did not run"); }) &&
         steps.Do("QSAVE, CLOSE and OPEN of the drawing",
                  [&] { return Road::Said(said, "Enter name of drawing to open: drawings/Road.dwg\ndwgFileOpened",
                                          "the drawing was not opened again"); }) &&
         steps.Do("QRVDUMP on the reopened drawing",
                  [&] { return Road::Said(said, "QrvDwgDBID is: ", "QRVDUMP found no drawing id in the reopened drawing"); }) &&
         steps.Do("the reopened drawing, its labels only read, is left unchanged (no save question at QUIT)",
                  [&] {
                      const size_t reopened = said.rfind("Enter name of drawing to open: drawings/Road.dwg");
                      return said.find("Save changes to", reopened) == std::string::npos
                                 ? std::string()
                                 : std::string("reading the reopened drawing changed it: QUIT asked to save it");
                  });
    // Both need the drawing saved first (manual assignment refuses unsaved changes); their facts
    // are in the drawing the checker reads.
    ok = ok &&
         steps.Do("a door assigned by hand through \"Manual Entity Assignment\", the page's values copied into it",
                  [&] {
                      std::string why = Road::Said(said, "Menu item: 32793\nSelect objects: #3F\n1 found\n",
                                                   "\"Add Manually\" was not chosen on the door");
                      if (why.empty())
                          why = Road::Said(said,
                                           "scenario: dialog \"Manual Entity Assignment\" -> IDOK (5099 = click, 5000 = "
                                           "click 33,32)\n",
                                           "the door's page was not ticked in the dialog");
                      return why;
                  }) &&
         steps.Do("another door's page value edited in the \"QRV Worksheet Schedules\" grid and saved",
                  [&] {
                      return Road::Said(said,
                                        "Text: 800\nCommand: VTKEY\nKey: TAB\nCommand: VTCLICK\nWindow title: QRV "
                                        "Worksheet Schedules\nClient point: 272,16\n",
                                        "the schedule grid's row was not edited and saved");
                  });
    if (ok) {
        std::error_code ec;
        if (!fs::exists(road.bin + "/plansmith", ec))
            steps.NotYet("a keynote dropped from the tray program in a second host run",
                         "the tray program " + road.bin + "/plansmith is not installed");
        else if (!fs::exists(road.plugins + "/libtessacom.so", ec))
            steps.NotYet("a keynote dropped from the tray program in a second host run",
                         "the data manager's server " + road.plugins + "/libtessacom.so is not installed");
        else
            ok = steps.Do("a keynote dropped from the tray program in a second host run", [&] {
                return PlansmithDrop({road.run, road.bin, road.share, road.plugins, kDrawing,
                                      road.share + "/road/road.scenario", kMapFile, road.ChildEnv(),
                                      road.options.hostSeconds, road.RunFile("transcript-tray"),
                                      road.RunFile("host-errors-tray"), road.RunFile("plansmith")});
            });
        road.trayLabels = PlansmithLabels(road.run);
        ok = ok && steps.Do("check the drawing", [&] { return road.Checker(road.RunFile("checker")); }) &&
             steps.Do("check the schedule drawing", [&] { return road.CheckSchedule(road.RunFile("checker-schedule")); });
    }
    // The data manager's own steps, in a folder of their own (RoadOwnData.h).
    ok = ok &&
         steps.Do("the portal steps on a sample project", [&] { return PortalSteps(road.run, road.ownScenario); }) &&
         steps.Do("the data manager's windows and dialogs toured, each pictured",
                  [&] { return UiStep(road.run, road.ownScenario, road.run + "/pictures/ui"); });
    road.portal.Stop();
    // The project database is read only once the settings are the run folder's.
    const std::string report = road.settingsDone ? ProjectReport() : std::string();
    std::ostringstream text;
    text << "Road report (run folder " << road.run << ")\n";
    for (const std::string& line : steps.Lines())
        text << "  " << line << "\n";
    text << report;
    if (ok)
        text << "What the drawing checker saw:\n"
             << ReadFile(road.RunFile("checker")) << ReadFile(road.RunFile("checker-schedule"));
    // Only a run that holds the folder writes there: one that could not take the lock leaves
    // the other run's files alone and only prints its report.
    if (road.number > 0) {
        text << "This run's files (run " << road.number << " in this folder; the plain names are the latest run's):\n";
        for (const char* name : kRunFiles) {
            std::error_code ec;
            if (std::string(name) == "report" || fs::exists(road.RunFile(name), ec))
                text << "  " << road.RunFile(name) << "\n";
        }
        std::ofstream(road.RunFile("report"), std::ios::binary) << text.str();
        road.LinkPlainNames();
    }
    std::printf("\n%s", text.str().c_str());
    if (!ok) {
        std::fprintf(stderr, "The road failed at the step \"%s\": %s\n", steps.Failed().c_str(), steps.Why().c_str());
        return 1;
    }
    std::printf("The road ran to its end; everything is kept in %s\n", road.run.c_str());
    return 0;
}

} // namespace vt::road
