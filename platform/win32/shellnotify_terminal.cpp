// shellnotify_terminal.cpp: the notification area on a terminal: the icons' tips are shown on
// standard error and typed lines click the first icon ("left", "right", "double").
#include "platform/win32/shellnotify.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/message.h"

namespace vt::win32 {
namespace {

std::string g_pending;

void CALLBACK PollInput(HWND, UINT, UINT_PTR id, DWORD)
{
    pollfd p{0, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0) {
        char buf[256];
        ssize_t n = ::read(0, buf, sizeof buf);
        if (n <= 0) {
            KillTimer(nullptr, id); // input ended: no more typed clicks
            return;
        }
        g_pending.append(buf, static_cast<size_t>(n));
    }
    for (size_t nl; (nl = g_pending.find('\n')) != std::string::npos;) {
        std::string line = g_pending.substr(0, nl);
        g_pending.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto icons = NotifyIcons();
        if (icons.empty())
            continue;
        const NotifyIconState& icon = icons.front();
        if (line == "left") {
            ClickNotifyIcon(icon.owner, icon.id, WM_LBUTTONDOWN);
        } else if (line == "right") {
            ClickNotifyIcon(icon.owner, icon.id, WM_RBUTTONDOWN);
        } else if (line == "double") {
            ClickNotifyIcon(icon.owner, icon.id, WM_LBUTTONDOWN);
            ClickNotifyIcon(icon.owner, icon.id, WM_LBUTTONDBLCLK);
        } else if (line.rfind("command ", 0) == 0) {
            // A command of the icon's menu, as if chosen there.
            ::PostMessage(icon.owner, WM_COMMAND, std::strtoul(line.c_str() + 8, nullptr, 10), 0);
        } else if (!line.empty()) {
            std::fprintf(stderr, "type left, right, double or command <id>\n");
        }
    }
}

} // namespace

void StartTerminalNotifyInput()
{
    for (const auto& icon : NotifyIcons())
        std::fprintf(stderr, "[tray] %s  (type left, right or double to click, command <id> for a menu command)\n", icon.tip.c_str());
    SetTimer(nullptr, 0, 100, PollInput);
}

} // namespace vt::win32
