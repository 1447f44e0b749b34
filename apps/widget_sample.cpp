// widget_sample.cpp: vt-widget-sample, a small widget tree to look at. --png FILE paints it
// headless into FILE (and the drop-down list into FILE with "-drop" added); --x11 shows it on
// the X display to click through; --screenshot FILE --exit-after MS saves the X screen after MS
// milliseconds and ends (run it under xvfb-run -a).
#include "widgets/CRGuiSample.h"

#include "platform/win32/display.h"
#include "platform/win32/install_layout.h"
#include "platform/win32/message.h"
#include "platform/win32/number_option.h"
#include "platform/win32/resources.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Prints to stderr with exit code 2 for a bad command line; --help passes stdout and 0, so asking
// for help counts as success.
int Usage(FILE* to = stderr, int rc = 2)
{
    std::fprintf(to, "usage: vt-widget-sample [--png FILE] [--x11] [--screenshot FILE --exit-after MS] "
                     "[--resources FILE.rc]\n"
                     "  Paints the widget toolkit's sample tree headless into FILE (--png), or shows it on the\n"
                     "  X display (--x11); --screenshot saves the screen after MS milliseconds and ends.\n");
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    std::string png, screenshot, resources = vt::win32::SharedFile("Tessaplan.rc");
    bool x11 = false;
    // -1 stands for "not given". A user's value cannot collide with it, because the option is read
    // with the range 0 to INT_MAX, and 0 is a valid delay.
    long exitAfter = -1;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // An option that needs a value but stands last falls through to the usage error: for
        // "vt-widget-sample --png", i is 1 and argc is 2, so hasValue is false and the program
        // returns 2.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h"))
            return Usage(stdout, 0);
        if (!std::strcmp(a, "--png") && hasValue)
            png = argv[++i];
        else if (!std::strcmp(a, "--screenshot") && hasValue)
            screenshot = argv[++i];
        else if (!std::strcmp(a, "--exit-after") && hasValue) {
            long long ms = 0;
            if (!vt::win32::ReadWholeNumber(argv[++i], 0, INT_MAX, ms))
                return Usage();
            exitAfter = static_cast<long>(ms);
        }
        else if (!std::strcmp(a, "--resources") && hasValue)
            resources = argv[++i];
        else if (!std::strcmp(a, "--x11"))
            x11 = true;
        else
            return Usage();
    }
    // --resources and --exit-after choose no output by themselves, so one of the other three
    // options must be present.
    if (png.empty() && !x11 && screenshot.empty())
        return Usage();
    std::string error;
    HINSTANCE module = vt::win32::LoadResourceModuleFile(resources, &error);
    if (!module) {
        std::fprintf(stderr, "vt-widget-sample: cannot load %s: %s\n", resources.c_str(), error.c_str());
        return 1;
    }
    AfxSetResourceHandle(module);
    // The display is opened before the window is created. A run with --png alone skips this and so
    // needs no X server.
    if ((x11 || !screenshot.empty()) && !vt::win32::OpenX11Display()) {
        std::fprintf(stderr, "vt-widget-sample: no X display\n");
        return 1;
    }
    CRGuiSample sample;
    if (!sample.Create(TRUE, TRUE)) {
        std::fprintf(stderr, "vt-widget-sample: the window cannot be made\n");
        return 1;
    }
    if (!png.empty() && !x11 && screenshot.empty()) {
        // Messages already queued are dispatched before the picture is taken. PeekMessage returns
        // 0 on an empty queue, where GetMessage would wait, so this loop ends by itself.
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessage(&msg);
        const bool ok = sample.SavePictures(png);
        sample.Destroy();
        if (!ok) {
            std::fprintf(stderr, "vt-widget-sample: cannot write %s\n", png.c_str());
            return 1;
        }
        std::printf("Painted the widget sample into %s\n", png.c_str());
        return 0;
    }
    const UINT_PTR exitTimer = 77;
    if (exitAfter >= 0)
        ::SetTimer(sample.GetHwnd(), exitTimer, static_cast<UINT>(exitAfter), nullptr);
    int result = 0;
    MSG msg;
    while (::GetMessage(&msg, nullptr, 0, 0) > 0) {
        // The timer has no callback, so its message arrives here. Window and id are both compared,
        // which leaves any other timer to DispatchMessage.
        if (msg.message == WM_TIMER && msg.hwnd == sample.GetHwnd() && msg.wParam == exitTimer) {
            if (!screenshot.empty() && !vt::win32::SaveScreenPng(screenshot)) {
                std::fprintf(stderr, "vt-widget-sample: cannot write %s\n", screenshot.c_str());
                result = 1;
            }
            // Pictures are saved while the window still exists, hence before Destroy. A failed
            // save only sets the exit code; the window is still closed.
            if (!png.empty() && !sample.SavePictures(png))
                result = 1;
            sample.Destroy();
            continue;
        }
        ::DispatchMessage(&msg);
    }
    sample.Destroy();
    return result;
}
