// WindowCommands.cpp: script commands that act on the applications' own windows as a user's
// mouse and keyboard would: VTCLICK (a left click at a client point of a window found by its
// title), VTTYPE (text typed into the window with the focus, Return as "\n" in the text is not
// taken: VTKEY RETURN presses it), VTWINSNAP (a window's client area as a PNG) and VTWAITDROP
// (the host waits, as an idle host does, for a drop on its view, as from another program).
// Input goes through the same queues real input feeds and is dispatched before the command ends.
#include "platform/host/HostImpl.h"
#include "platform/host/EndSignals.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/win32/display.h"
#include "platform/win32/message.h"
#include "platform/win32/path_map.h"
#include "platform/win32/window.h"

namespace vt::host {

HWND WindowByIds(Host::Impl& h, const std::string& path);

namespace {

// A visible top-level window whose title is `title`, or null (then the transcript says so).
// "#" and ids ("#59425/113") name a window of the frame as VTDRAG does: a control bar and its
// children, which have no title.
HWND WindowTitled(Host::Impl& h, const std::string& title)
{
    HWND w = title.size() > 1 && title[0] == '#' ? WindowByIds(h, title.substr(1)) : FindWindow(nullptr, title.c_str());
    if (!w || !IsWindowVisible(w)) {
        h.print("No window \"" + title + "\" is shown.\n");
        return nullptr;
    }
    return w;
}

bool ClientPoint(const std::string& text, int& x, int& y)
{
    double p[3];
    if (!ParsePoint(text, p))
        return false;
    x = static_cast<int>(p[0]);
    y = static_cast<int>(p[1]);
    return true;
}

} // namespace

// VTCLICK: the window's title (a whole line), then the client point "x,y".
BuiltinResult WindowClick(Host::Impl& h)
{
    std::string title, at;
    if (h.prompt("Window title: ", title, false) != RTNORM || h.prompt("Client point: ", at) != RTNORM)
        return BuiltinResult::kCancelled;
    int x = 0, y = 0;
    if (!ClientPoint(at, x, y)) {
        h.print("Invalid point.\n");
        return BuiltinResult::kFailed;
    }
    HWND w = WindowTitled(h, title);
    if (!w)
        return BuiltinResult::kFailed;
    vt::win32::test::MouseInput(w, WM_MOUSEMOVE, x, y);
    vt::win32::test::MouseInput(w, WM_LBUTTONDOWN, x, y);
    vt::win32::test::MouseInput(w, WM_LBUTTONUP, x, y);
    vt::win32::test::PumpMessages();
    return BuiltinResult::kOk;
}

// VTTYPE: the text of the line, typed character by character into the focus window.
BuiltinResult WindowType(Host::Impl& h)
{
    std::string text;
    if (h.prompt("Text: ", text, false) != RTNORM)
        return BuiltinResult::kCancelled;
    for (unsigned char c : text)
        vt::win32::test::CharInput(c);
    vt::win32::test::PumpMessages();
    return BuiltinResult::kOk;
}

// VTKEY: a named key pressed and released in the focus window (RETURN, TAB, ESCAPE, DELETE,
// BACK, UP, DOWN, LEFT, RIGHT, HOME, END).
BuiltinResult WindowKey(Host::Impl& h)
{
    std::string name;
    if (h.prompt("Key: ", name) != RTNORM)
        return BuiltinResult::kCancelled;
    static const struct {
        const char* name;
        UINT vk;
    } kKeys[] = {{"RETURN", VK_RETURN}, {"TAB", VK_TAB},   {"ESCAPE", VK_ESCAPE}, {"DELETE", VK_DELETE},
                 {"BACK", VK_BACK},     {"UP", VK_UP},     {"DOWN", VK_DOWN},     {"LEFT", VK_LEFT},
                 {"RIGHT", VK_RIGHT},   {"HOME", VK_HOME}, {"END", VK_END}};
    const std::string up = Upper(name);
    for (const auto& k : kKeys) {
        if (up != k.name)
            continue;
        vt::win32::test::KeyInput(k.vk, true);
        // The keys that type a character give it as the keyboard's translation would.
        if (k.vk == VK_RETURN || k.vk == VK_TAB || k.vk == VK_ESCAPE || k.vk == VK_BACK)
            vt::win32::test::CharInput(k.vk == VK_RETURN ? '\r' : k.vk == VK_TAB ? '\t' : k.vk == VK_ESCAPE ? 27 : 8);
        vt::win32::test::KeyInput(k.vk, false);
        vt::win32::test::PumpMessages();
        return BuiltinResult::kOk;
    }
    h.print("Unknown key \"" + name + "\".\n");
    return BuiltinResult::kFailed;
}

// VTWINSNAP: the window's title (a whole line), then the PNG file of its client area.
BuiltinResult WindowSnap(Host::Impl& h)
{
    std::string title, path;
    if (h.prompt("Window title: ", title, false) != RTNORM ||
        h.prompt("Enter file name for the window picture: ", path, false) != RTNORM)
        return BuiltinResult::kCancelled;
    HWND w = WindowTitled(h, title);
    if (!w)
        return BuiltinResult::kFailed;
    std::string posix = path;
    if (!path.empty() && path[0] != '/' && !vt::win32::MapWindowsPath(path, posix))
        return BuiltinResult::kFailed;
    if (!h.mayWritePicture(posix)) return BuiltinResult::kFailed;
    vt::win32::test::PumpMessages();
    if (!vt::win32::SaveWindowPng(w, posix)) {
        h.print("Cannot write " + vt::win32::PathForUser(path) + ".\n");
        return BuiltinResult::kFailed;
    }
    return BuiltinResult::kOk;
}

// VTWAITDROP: the number of seconds to wait (1 to 3600). Handles the window messages, as the
// host does while it waits for input, until a drop has reached a view that no earlier
// VTWAITDROP took (so a drop that came while other commands ran counts too); fails when none
// comes in time.
BuiltinResult WindowWaitDrop(Host::Impl& h)
{
    std::string text;
    if (h.prompt("Seconds to wait for a drop: ", text, true, vt::win32::CommandPromptKind::Number) != RTNORM)
        return BuiltinResult::kCancelled;
    char* end = nullptr;
    const long seconds = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || seconds < 1 || seconds > 3600) {
        h.print("Requires a whole number of seconds from 1 to 3600.\n");
        return BuiltinResult::kFailed;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        vt::win32::test::PumpMessages();
        if (h.viewDrops > h.viewDropsTaken)
            break;
        if (EndSignal()) { // the host ends: the loop keeps the changes
            h.print("The wait for a drop ends: the host ends.\n");
            return BuiltinResult::kCancelled;
        }
        if (std::chrono::steady_clock::now() >= until) {
            h.print("No drop arrived within " + std::to_string(seconds) + (seconds == 1 ? " second.\n" : " seconds.\n"));
            return BuiltinResult::kFailed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ++h.viewDropsTaken;
    h.print("A drop arrived.\n");
    return BuiltinResult::kOk;
}

} // namespace vt::host
