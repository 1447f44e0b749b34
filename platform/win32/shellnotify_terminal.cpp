// shellnotify_terminal.cpp: the notification area on a terminal: the icons' tips are shown on
// standard error and typed lines click the first icon ("left", "right", "double"), send its
// owner a command or end the program ("quit").
#include "platform/win32/shellnotify.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/message.h"

namespace vt::win32 {
namespace {

std::string g_pending;
bool g_quitAtEnd = false;
std::function<void()> g_end;

void End()
{
    if (g_end) {
        // Taken first: the end may start the typing again.
        std::function<void()> end = std::move(g_end);
        g_end = nullptr;
        end();
    } else {
        ::PostQuitMessage(0);
    }
}

void CALLBACK PollInput(HWND, UINT, UINT_PTR id, DWORD)
{
    pollfd p{0, POLLIN, 0};
    bool ended = false;
    for (;;) {
        const int ready = ::poll(&p, 1, 0);
        if (ready <= 0)
            break;
        if (p.revents & POLLNVAL) { // closed from the start
            ended = true;
            break;
        }
        char buf[256];
        ssize_t n = ::read(0, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            ended = true;
            break;
        }
        g_pending.append(buf, static_cast<size_t>(n));
    }
    if (ended) {
        // The lines typed before the end still count; then no more typed clicks.
        KillTimer(nullptr, id);
        if (!g_pending.empty() && g_pending.back() != '\n')
            g_pending += '\n';
    }
    for (size_t nl; (nl = g_pending.find('\n')) != std::string::npos;) {
        std::string line = g_pending.substr(0, nl);
        g_pending.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "quit") {
            // The rest of the input is not read.
            KillTimer(nullptr, id);
            g_pending.clear();
            End();
            return;
        }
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
            std::fprintf(stderr, "type left, right, double, command <id> or quit\n");
        }
    }
    if (ended && g_quitAtEnd)
        End();
}

} // namespace

void StartTerminalNotifyInput(bool quitAtEnd, std::function<void()> end)
{
    g_quitAtEnd = quitAtEnd;
    g_end = std::move(end);
    g_pending.clear();
    for (const auto& icon : NotifyIcons())
        std::fprintf(stderr, "[tray] %s  (type left, right or double to click, command <id> for a menu command, quit to end)\n",
                     icon.tip.c_str());
    SetTimer(nullptr, 0, 100, PollInput);
}

} // namespace vt::win32
