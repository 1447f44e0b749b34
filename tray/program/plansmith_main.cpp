// plansmith_main.cpp: the tray program: `plansmith [/register | /unregister | -Embedding |
// /Automation] [--x11] [--screenshot FILE --exit-after MS]`. Loads its resources from beside
// itself, sets up the user-interface backend, runs the application object and its message
// loop.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/display.h"
#include "platform/win32/install_layout.h"
#include "platform/win32/message.h"
#include "platform/win32/resources.h"
#include "tray/CPlansmithApp.h"

namespace {
CPlansmithApp theApp;
} // namespace

int main(int argc, char** argv)
{
    std::vector<const char*> args;
    bool x11 = false;
    std::string screenshot;
    unsigned exitAfter = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--x11")) {
            x11 = true;
        } else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (!std::strcmp(argv[i], "--exit-after") && i + 1 < argc) {
            exitAfter = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            args.push_back(argv[i]);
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
    theApp.SetCommandLine(static_cast<int>(args.size()), args.data());
    if (!theApp.InitInstance())
        return theApp.m_bSettingsLoaded ? theApp.ExitInstance() : 0;
    if (!theApp.m_pMainWnd)
        return theApp.ExitInstance();
    if (!screenshot.empty() || exitAfter) {
        // Ends the loop after the given time, saving the screen first when asked.
        SetTimer(nullptr, 0, exitAfter ? exitAfter : 2000, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            ::PostQuitMessage(0);
        });
    }
    int code = theApp.Run();
    if (!screenshot.empty() && !vt::win32::SaveScreenPng(screenshot)) {
        std::fprintf(stderr, "plansmith: cannot write %s\n", screenshot.c_str());
        return 1;
    }
    return code;
}
