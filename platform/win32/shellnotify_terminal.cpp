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

bool g_inputEnded = false;

// Reads what standard input holds into g_pending: waiting up to `waitMs` (-1: until something
// comes) for the first bytes. False once the input has ended.
bool ReadInput(int waitMs)
{
    pollfd p{0, POLLIN, 0};
    for (int wait = waitMs;; wait = 0) {
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return true;
        if (p.revents & POLLNVAL) // closed from the start
            return false;
        char buf[256];
        ssize_t n = ::read(0, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        g_pending.append(buf, static_cast<size_t>(n));
    }
}

void CALLBACK PollInput(HWND, UINT, UINT_PTR id, DWORD)
{
    if (!g_inputEnded && !ReadInput(0)) {
        // The lines typed before the end still count; then no more typed clicks.
        g_inputEnded = true;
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
        bool clicked = true;
        if (line == "left") {
            ClickNotifyIcon(icon.owner, icon.id, WM_LBUTTONDOWN);
        } else if (line == "right") {
            ClickNotifyIcon(icon.owner, icon.id, WM_RBUTTONDOWN);
        } else if (line == "double") {
            ClickNotifyIcon(icon.owner, icon.id, WM_LBUTTONDOWN);
            ClickNotifyIcon(icon.owner, icon.id, WM_LBUTTONDBLCLK);
        } else {
            clicked = false;
            if (line.rfind("command ", 0) == 0) {
                // A command of the icon's menu, as if chosen there (its owner says when it has
                // none of that number).
                char* end = nullptr;
                const unsigned long command = std::strtoul(line.c_str() + 8, &end, 10);
                if (end == line.c_str() + 8 || *end != 0 || command == 0 || command > 0xffff)
                    std::fprintf(stderr, "\"%s\": a menu command is typed as command <number>\n", line.c_str());
                else
                    ::PostMessage(icon.owner, WM_COMMAND, static_cast<WPARAM>(command), 0);
            } else if (!line.empty()) {
                std::fprintf(stderr, "type left, right, double, command <id> or quit\n");
            }
        }
        // What the click opens (the icon's menu) comes with the message just posted: the lines
        // typed after the click are left for it (the menu's choice), the rest for the next round.
        if (clicked)
            return;
    }
    if (g_inputEnded) {
        KillTimer(nullptr, id);
        if (g_quitAtEnd)
            End();
    }
}

} // namespace

bool ReadTypedLine(std::string& line)
{
    for (;;) {
        const size_t nl = g_pending.find('\n');
        if (nl != std::string::npos) {
            line = g_pending.substr(0, nl);
            g_pending.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        if (g_inputEnded || !ReadInput(-1)) {
            g_inputEnded = true;
            // A last line without its line end still counts.
            if (g_pending.empty())
                return false;
            line.swap(g_pending);
            g_pending.clear();
            return true;
        }
    }
}

void StartTerminalNotifyInput(bool quitAtEnd, std::function<void()> end)
{
    g_quitAtEnd = quitAtEnd;
    g_end = std::move(end);
    g_pending.clear();
    g_inputEnded = false;
    for (const auto& icon : NotifyIcons())
        std::fprintf(stderr, "[tray] %s  (type left, right or double to click, command <id> for a menu command, quit to end)\n",
                     icon.tip.c_str());
    SetTimer(nullptr, 0, 100, PollInput);
}

} // namespace vt::win32
