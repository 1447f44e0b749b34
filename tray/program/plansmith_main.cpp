// plansmith_main.cpp: the tray program: `plansmith [/register | /unregister | -Embedding |
// /Automation] [--x11] [--screenshot FILE --exit-after MS]`. Loads its resources from beside
// itself, sets up the user-interface backend, runs the application object and its message
// loop.
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "platform/win32/display.h"
#include "platform/win32/headless_clock.h"
#include "platform/win32/install_layout.h"
#include "platform/win32/message.h"
#include "platform/win32/resources.h"
#include "platform/win32/shellnotify.h"
#include "platform/win32/ui_menuwindow.h"

#include <iostream>
#include <unistd.h>
#include "tray/CPlansmithApp.h"

namespace {
const char kUsage[] =
    "usage: plansmith [/register | /unregister | -Embedding | /Automation] [--x11]\n"
    "                 [--screenshot FILE] [--exit-after MS]\n"
    "  The tray program: its icon, its menu and the program updates. /register and /unregister\n"
    "  only write or remove its registration. Without a display (no --x11) the icon is on the\n"
    "  terminal: type \"left\", \"right\" or \"double\" for a click on it, \"command N\" for the menu\n"
    "  command N, \"quit\" (or end the input) to end. --exit-after ends it after MS milliseconds,\n"
    "  saving the screen into FILE first when --screenshot names one.\n";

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
    std::string screenshot;
    unsigned exitAfter = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--x11")) {
            x11 = true;
        } else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (!std::strcmp(argv[i], "--exit-after") && i + 1 < argc) {
            exitAfter = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (AppFlag(argv[i])) {
            args.push_back(argv[i]);
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    std::string error;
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
    // Menus as windows on the display; messages and dialogs on the terminal.
    static vt::win32::WindowMenuUiBackend ui(std::cin, std::cerr, ::isatty(0) != 0);
    vt::win32::SetUiBackend(&ui);
    theApp.SetCommandLine(static_cast<int>(args.size()), args.data());
    if (!theApp.InitInstance())
        return theApp.m_bSettingsLoaded ? theApp.ExitInstance() : 0;
    if (!theApp.m_pMainWnd)
        return theApp.ExitInstance();
    // Typed clicks on the icon from standard input (the icon's tip is shown on a terminal);
    // without a display, the end of the input ends the program.
    vt::win32::StartTerminalNotifyInput(vt::win32::DisplayIsHeadless());
    if (!screenshot.empty() || exitAfter) {
        g_screenshot = screenshot;
        g_screenshotSaved = screenshot.empty();
        SetTimer(nullptr, 0, exitAfter ? exitAfter : 2000, EndTimer);
    }
    int code = theApp.Run();
    if (!g_screenshotSaved) {
        std::fprintf(stderr, "plansmith: cannot write %s\n", screenshot.c_str());
        return 1;
    }
    return code;
}
