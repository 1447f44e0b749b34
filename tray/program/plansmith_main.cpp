// plansmith_main.cpp: the tray program: `plansmith [/register | /unregister | -Embedding |
// /Automation] [--x11] [--screenshot FILE --exit-after MS] [--scenario FILE] [--script FILE]`.
// Loads its resources from beside itself, sets up the user-interface backend (the scenario's
// answers when one is given), runs the application object and its message loop, and the
// script of user input once the loop runs.
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>
#include <string>
#include <vector>

#include "platform/win32/display.h"
#include "platform/win32/headless_clock.h"
#include "platform/win32/install_layout.h"
#include "platform/win32/message.h"
#include "platform/win32/number_option.h"
#include "platform/win32/resources.h"
#include "platform/win32/shellnotify.h"
#include "platform/win32/ui_menuwindow.h"
#include "platform/win32/ui_scenario.h"

#include <iostream>
#include <unistd.h>
#include "tray/CMainFrame.h"
#include "tray/CPlansmithApp.h"
#include "tray/PlansmithScript.h"

namespace {
const char kUsage[] =
    "usage: plansmith [/register | /unregister | -Embedding | /Automation] [--x11]\n"
    "                 [--screenshot FILE] [--exit-after MS] [--scenario FILE] [--script FILE]\n"
    "  The tray program: its icon, its menu, its panel, the keynote dialog and the program\n"
    "  updates. /register and /unregister only write or remove its registration. Without a\n"
    "  display (no --x11) the icon is on the terminal: type \"left\", \"right\" or \"double\" for a\n"
    "  click on it, \"command N\" for the menu command N, \"quit\" (or end the input) to end.\n"
    "  --exit-after ends it after MS milliseconds, saving the screen into FILE first when\n"
    "  --screenshot names one.\n"
    "  --scenario FILE answers the dialogs, messages and menus from the rules of FILE, and says\n"
    "  where a keynote dragged out of the program's windows is dropped (drop rules), each\n"
    "  answer reported on standard output.\n"
    "  --script FILE does what a user would, one action a line, instead of reading the terminal:\n"
    "    left | right | double                  a click on the icon\n"
    "    menu \"ITEM\"                            ITEM chosen in the icon's menu\n"
    "    click \"TITLE\" X,Y | #ID                a click in the window TITLE (at a client point\n"
    "                                           or on its control ID)\n"
    "    drag \"TITLE\" TREE \"ITEM\" X,Y          the item of tree control TREE starting ITEM\n"
    "                                           dragged and released at screen point X,Y\n"
    "    wait MS | snap \"TITLE\" FILE.png | quit\n"
    "  Without a display the program ends at the end of the script, once an update the script\n"
    "  started has ended; exit code 1 when an action of the script cannot be done. A second copy\n"
    "  for the same user says that one runs already and ends (exit code 1 with a script).\n";

// A flag the application object reads (with '/' or '-', any case).
bool AppFlag(const char* arg)
{
    if (arg[0] != '/' && arg[0] != '-')
        return false;
    for (const char* name : {"Embedding", "Automation", "Register", "Regserver", "Unregister", "Unregserver"})
        if (!strcasecmp(arg + 1, name))
            return true;
    return false;
}

CPlansmithApp theApp;
std::string g_screenshot;
bool g_screenshotSaved = true;

// The script and how it ended.
std::vector<PlansmithAction> g_script;
PlansmithScriptUi* g_scriptUi = nullptr;
bool g_scriptFailed = false;

// Ends the program through the tray menu's exit once no update is under way.
void CALLBACK UpdateEndTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    if (theApp.UpdateUnderWay())
        return;
    KillTimer(nullptr, id);
    theApp.EndThroughExit();
}

// Runs the script once the message loop runs; without a display its end ends the program
// through the tray menu's exit (after an update it started).
void CALLBACK ScriptTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    std::string error;
    bool quit = false;
    if (!RunPlansmithScript(g_script, *g_scriptUi, std::cout, error, quit)) {
        std::fprintf(stderr, "plansmith: %s\n", error.c_str());
        g_scriptFailed = true;
        quit = true;
    }
    std::cout.flush();
    if (!quit && !vt::win32::DisplayIsHeadless())
        return;
    if (!quit && !g_scriptFailed && theApp.UpdateUnderWay()) {
        // An update the script started runs to its end first, as it does when its command is
        // typed at the terminal.
        SetTimer(nullptr, 0, 100, UpdateEndTimer);
        return;
    }
    theApp.EndThroughExit();
}

// Ends the program after the time given, saving the screen first when asked (while any menu
// or notice is still up).
void CALLBACK EndTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (!g_screenshot.empty())
        g_screenshotSaved = vt::win32::SaveScreenPng(g_screenshot);
    ::PostQuitMessage(0);
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<const char*> args;
    bool x11 = false;
    std::string screenshot, scenario, script;
    unsigned exitAfter = 0;
    bool exitAfterGiven = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--x11")) {
            x11 = true;
        } else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (!std::strcmp(argv[i], "--scenario") && i + 1 < argc) {
            scenario = argv[++i];
        } else if (!std::strcmp(argv[i], "--script") && i + 1 < argc) {
            script = argv[++i];
        } else if (!std::strcmp(argv[i], "--exit-after") && i + 1 < argc) {
            long long ms = 0;
            if (!vt::win32::ReadWholeNumber(argv[++i], 0, INT_MAX, ms)) {
                std::fputs(kUsage, stderr);
                return 2;
            }
            exitAfter = static_cast<unsigned>(ms);
            exitAfterGiven = true;
        } else if (AppFlag(argv[i])) {
            args.push_back(argv[i]);
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    std::string error;
    // Both files are read before anything starts, so that a wrong one ends the program at once.
    std::vector<vt::win32::ScenarioRule> rules;
    if (!scenario.empty() && !vt::win32::LoadScenarioFile(scenario, rules, error)) {
        std::fprintf(stderr, "plansmith: %s\n", error.c_str());
        return 1;
    }
    if (!script.empty() && !LoadPlansmithScript(script, g_script, error)) {
        std::fprintf(stderr, "plansmith: %s\n", error.c_str());
        return 1;
    }
    HINSTANCE resources = vt::win32::LoadResourceModuleFile(vt::win32::SharedFile("Plansmith.rc"), &error);
    if (!resources) {
        std::fprintf(stderr, "plansmith: cannot load its resources: %s\n", error.c_str());
        return 1;
    }
    AfxSetResourceHandle(resources);
    if ((x11 || !screenshot.empty()) && !vt::win32::OpenX11Display()) {
        std::fprintf(stderr, "plansmith: cannot open the X display\n");
        return 1;
    }
    // Without a display, timers (typed input, --exit-after, the updater) run on the wall clock.
    if (vt::win32::DisplayIsHeadless())
        vt::win32::UseWallClockWhenHeadless();
    // Menus as windows on the display, messages and dialogs on the terminal; or the scenario's
    // answers. A script chooses the items of the menus it opens itself.
    static vt::win32::WindowMenuUiBackend terminalUi(std::cin, std::cerr, ::isatty(0) != 0);
    static std::unique_ptr<vt::win32::ScenarioUiBackend> scenarioUi;
    vt::win32::UiBackend* ui = &terminalUi;
    if (!scenario.empty()) {
        scenarioUi = std::make_unique<vt::win32::ScenarioUiBackend>(std::move(rules), std::cout);
        ui = scenarioUi.get();
    }
    static std::unique_ptr<PlansmithScriptUi> scriptUi;
    if (!script.empty()) {
        scriptUi = std::make_unique<PlansmithScriptUi>(*ui);
        g_scriptUi = scriptUi.get();
        ui = scriptUi.get();
    }
    vt::win32::SetUiBackend(ui);
    theApp.SetCommandLine(static_cast<int>(args.size()), args.data());
    if (!theApp.InitInstance()) {
        if (theApp.m_bAlreadyRunning) {
            // The running copy keeps the tray; a script meant for this one cannot run.
            std::fputs("plansmith: the tray program runs already for this user; this copy ends\n", stderr);
            return script.empty() ? 0 : 1;
        }
        return theApp.m_bSettingsLoaded ? theApp.ExitInstance() : 0;
    }
    if (!theApp.m_pMainWnd)
        return theApp.ExitInstance();
    // The script's actions, or typed clicks on the icon from standard input (the icon's tip is
    // shown on a terminal); without a display, the end of either ends the program.
    if (!script.empty())
        SetTimer(nullptr, 0, 0, ScriptTimer);
    else {
        vt::win32::StartTerminalNotifyInput(vt::win32::DisplayIsHeadless(), [] { theApp.EndThroughExit(); });
        // A menu that a typed click opens takes its choice from the same typed lines, those
        // typed ahead first.
        terminalUi.setLineReader([](std::string& line) {
            return vt::win32::ReadTypedLine(line) ? vt::win32::TerminalRead::Line : vt::win32::TerminalRead::Ended;
        });
    }
    if (!screenshot.empty() || exitAfterGiven) {
        g_screenshot = screenshot;
        g_screenshotSaved = screenshot.empty();
        SetTimer(nullptr, 0, exitAfterGiven ? exitAfter : 2000, EndTimer);
    }
    int code = theApp.Run();
    vt::win32::SetUiBackend(nullptr);
    if (g_scriptFailed)
        return 1;
    if (!g_screenshotSaved) {
        std::fprintf(stderr, "plansmith: cannot write %s\n", screenshot.c_str());
        return 1;
    }
    return code;
}
