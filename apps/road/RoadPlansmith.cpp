// RoadPlansmith.cpp: the road's second host run with the tray program beside it. The host opens
// the kept drawing and waits for a drop (VTWAITDROP); once it waits, plansmith runs headless:
// "QRV" from its icon's menu connects to the data manager and shows the panel, the panel's
// Project button opens the road's project through Tessacom (the scenario picks it in "Project
// Selection"), "Qrv KeyNotes" opens the keynote dialog, and the road's keynote is dragged out of
// it; the scenario's drop rule sends it to the host's view. The host's scenario answers the
// label menu "MText Circle", the script places the label and saves the drawing.
//
// Both programs share a private runtime folder of their own (the drop channel's sockets and the
// tray program's single-instance lock), so that nothing of the user's own session takes part. It
// is made in /tmp, not in the run folder, so that a socket's path stays within its limit of 108
// bytes whatever the run folder's path; it goes when the step ends, with the tray program's
// configuration folder inside it.
#include "apps/road/RoadPlansmith.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "apps/road/Road.h"
#include "apps/road/RoadChild.h"
#include "datastore/CQrvEntMapFile.h"
#include "platform/win32/path_map.h"

namespace vt::road {

const char kPlansmithKeynote[] = "08 71 00.B1";
const char kPlansmithKeynoteText[] = "Lever lockset";

namespace {

namespace fs = std::filesystem;

// The project the road's first host run made (the road's scenario names it).
const char kProject[] = "Harbour offices";
// Where the drop lands on the host's screen (over its view), and where the label goes.
const char kDropPoint[] = "400,300";
const char kLabelPoint[] = "45,25";
// The pictures the tray step writes in the run folder: the host's of the dropped label, the
// tray program's of its keynote dialog.
const char kHostPicture[] = "pictures/07-tray-program-label.png";
const char kTrayPicture[] = "pictures/07-tray-program-keynotes.png";
// How long the host waits for the drop.
const int kWaitSeconds = 180;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return out ? "" : "cannot write " + path + ": " + std::strerror(errno);
}

// The data manager shows a keynote as mapped, so that it can be dragged out of the keynote
// dialog, when the entity-mapping file holds a mapping of its key: stored once.
std::string KeynoteMapping(const PlansmithDropRun& r)
{
    CQrvEntMapFile* maps = EntMapFileGet();
    CString error;
    std::string mapPath;
    vt::win32::MapWindowsPath(r.mapFile, mapPath);
    struct Free {
        ~Free() { EntMapFileFree(); }
    } free;
    if (!maps->OpenPath(r.mapFile.c_str(), error))
        return "the entity-mapping file " + mapPath + " cannot be opened: " + error.str();
    if (maps->MapExists(kPlansmithKeynote)) {
        std::printf("  The entity mapping of the keynote %s is in %s already\n", kPlansmithKeynote, mapPath.c_str());
        return "";
    }
    const std::string from = r.run + "/keynote.entmap";
    if (std::string why = WriteText(from, std::string("EntMap {\n MapID(\"") + kPlansmithKeynote +
                                              "\")\n CadInfo(\"Keynote\")\n}\n");
        !why.empty())
        return why;
    CString importError;
    if (!maps->Import(vt::win32::PosixToWindowsPath(from).c_str(), &importError) || !maps->MapExists(kPlansmithKeynote))
        return "the keynote's entity mapping " + from + " could not be stored in " + mapPath + ": " +
               (importError.IsEmpty() ? std::string("it holds no mapping of the keynote") : importError.str());
    std::printf("  Stored the entity mapping of the keynote %s in %s\n", kPlansmithKeynote, mapPath.c_str());
    return "";
}

std::string HostScript(const PlansmithDropRun& r)
{
    return "OPEN " + r.drawing + "\nZOOM E\nVTWAITDROP " + std::to_string(kWaitSeconds) + "\n" + kLabelPoint +
           "\nZOOM E\nPNGOUT " + kHostPicture + "\nQSAVE\n";
}

std::string TrayScenario()
{
    return std::string("# The tray program's answers in the road.\n"
                       "# The data manager checks the portal user of the settings when it starts.\n"
                       "dialog \"Retrieving information from web site\" -> wait\n"
                       "message box \"Do you want to modify your user information?\" -> IDNO\n"
                       "# The panel's Project button: the road's project, picked from the existing ones.\n"
                       "dialog \"Project Selection\" -> IDOK\n"
                       "control \"Project Selection\" -> 5043 = click\n"
                       "control \"Project Selection\" -> 5044 = ") +
           kProject +
           "\n"
           "# The keynote dragged out of the keynote dialog goes to the CAD host's view.\n"
           "drop \"QRVCLIPTEXT|" +
           kPlansmithKeynote + "|\" -> vellumtide-cad " + kDropPoint + "\n";
}

std::string TrayScript()
{
    return std::string("menu \"QRV\"\n"
                       "click \"Qorvane\" #1001\n"
                       "menu \"Qrv KeyNotes\"\n"
                       "drag \"QRV KeyNote-Tree\" 112 \"") +
           kPlansmithKeynote +
           "\" 1500,1100\n"
           "snap \"QRV KeyNote-Tree\" " + kTrayPicture + "\n";
}

// The line of a file holding `text`; "" or the reason.
std::string Said(const std::string& file, const std::string& text, const std::string& what)
{
    return ReadText(file).find(text) != std::string::npos ? "" : what + " (" + file + " has no \"" + text + "\")";
}

} // namespace

std::string PlansmithDrop(const PlansmithDropRun& r)
{
    if (std::string why = KeynoteMapping(r); !why.empty())
        return why;
    char runtimeName[] = "/tmp/vt-road-XXXXXX";
    if (!::mkdtemp(runtimeName))
        return std::string("cannot make a private runtime folder in /tmp: ") + std::strerror(errno);
    struct Remove {
        std::string path;
        ~Remove()
        {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } removeRuntime{runtimeName};
    // The tray program's configuration folder (its autostart entry) goes there too: nothing of
    // it is kept.
    const std::string runtime = runtimeName, config = runtime + "/config";
    if (std::string why = PrivateFolder(config); !why.empty())
        return why;
    // The tray program's install folder is there: it offers no download of the product.
    std::string installed;
    vt::win32::MapWindowsPath("C:\\Program Files\\Qorvane\\TESSAPLAN", installed);
    if (std::string why = PrivateFolder(installed); !why.empty())
        return why;
    const std::string hostScript = r.run + "/tray-host.scr", trayScenario = r.run + "/plansmith.scenario",
                      trayScript = r.run + "/plansmith.script";
    for (const auto& [path, text] : {std::pair{hostScript, HostScript(r)}, std::pair{trayScenario, TrayScenario()},
                                     std::pair{trayScript, TrayScript()}})
        if (std::string why = WriteText(path, text); !why.empty())
            return why;
    std::vector<std::string> env = r.env;
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    env.push_back("XDG_CONFIG_HOME=" + config);

    // The pictures too: each run writes its own afresh, where the host would ask before
    // replacing an earlier run's.
    const std::string transcript = r.transcript, hostErrors = r.hostErrors, trayOut = r.trayOutput;
    for (const std::string& file : {transcript, hostErrors, trayOut, r.run + "/" + kHostPicture, r.run + "/" + kTrayPicture}) {
        std::error_code ec;
        fs::remove(file, ec);
        if (ec)
            return "cannot remove " + file + ": " + ec.message();
    }
    ChildRun host{{r.bin + "/vellumtide-cad", "--scenario", r.scenario, "--script", hostScript, "--load",
                   r.plugins + "/libtessaplan.so"},
                  r.run, env, transcript, hostErrors, r.seconds, {}};
    int hostCode = -1;
    std::string hostWhy;
    bool hostEnded = false;
    std::thread hostThread([&] { hostEnded = Run(host, hostCode, hostWhy); });

    // The tray program starts once the host waits for the drop.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(r.seconds);
    bool waiting = false;
    while (!waiting && std::chrono::steady_clock::now() < until) {
        waiting = ReadText(transcript).find("Seconds to wait for a drop: ") != std::string::npos;
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The host ended before it waited: nothing will take the drop.
        if (!waiting && ReadText(transcript).find("Command: QUIT") != std::string::npos)
            break;
    }
    int trayCode = -1;
    std::string trayWhy;
    bool trayEnded = false;
    if (waiting) {
        ChildRun tray{{r.bin + "/plansmith", "--scenario", trayScenario, "--script", trayScript}, r.run, env, trayOut, "",
                      r.seconds, {}};
        trayEnded = Run(tray, trayCode, trayWhy);
    }
    hostThread.join();

    if (!waiting)
        return "the CAD host on " + r.drawing + " never waited for the drop (transcript " + transcript + ")";
    if (!trayEnded)
        return "the tray program " + r.bin + "/plansmith: " + trayWhy + " (its output " + trayOut + ")";
    if (trayCode != 0)
        return "the tray program " + r.bin + "/plansmith ended with exit code " + std::to_string(trayCode) +
               " (its output " + trayOut + ")";
    if (!hostEnded)
        return "the CAD host: " + hostWhy + " (transcript " + transcript + ")";
    if (hostCode != 0)
        return "the CAD host ended with exit code " + std::to_string(hostCode) + " (transcript " + transcript +
               ", errors " + hostErrors + ")";
    for (const auto& [file, text, what] :
         {std::tuple<std::string, std::string, std::string>{trayOut, "\" chosen in the icon's menu",
                                                            "the tray program's menu was not used"},
          {trayOut, std::string("script: \"") + kPlansmithKeynote + " - " + kPlansmithKeynoteText + "\" dragged",
           "the keynote was not dragged out of the keynote dialog"},
          {transcript, "A drop arrived.", "no drop reached the CAD host"},
          {transcript, std::string("KeyNoter   : [") + kPlansmithKeynote + "]",
           "the drop did not become the keynote's label"},
          {transcript, "Command: QSAVE", "the drawing was not saved"}})
        if (std::string why = Said(file, text, what); !why.empty())
            return why;
    if (ReadText(transcript).find(" (not in the scenario: the default)") != std::string::npos ||
        ReadText(trayOut).find(" (not in the scenario: the default)") != std::string::npos)
        return "a question had no answer in the scenarios (transcript " + transcript + ", tray program " + trayOut + ")";
    const int labels = PlansmithLabels(r.run) + 1;
    std::ofstream(r.run + "/tray-labels.txt", std::ios::binary) << labels << "\n";
    std::printf("  The tray program dragged the keynote %s \"%s\" from its keynote dialog; the host placed its label "
                "and saved the drawing (transcript %s, tray program %s)\n",
                kPlansmithKeynote, kPlansmithKeynoteText, transcript.c_str(), trayOut.c_str());
    return "";
}

int PlansmithLabels(const std::string& runFolder)
{
    return std::atoi(ReadText(runFolder + "/tray-labels.txt").c_str());
}

} // namespace vt::road
