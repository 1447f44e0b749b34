// XvfbDisplay.h: a private X server for a test: Xvfb on a display number of its own choosing
// (it reports the number it took, so two tests never collide), stopped when the object goes.
#pragma once

#include "testing/Guard.h"
#include "testing/SpawnedProgram.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace vt::testing {

class XvfbDisplay {
public:
    XvfbDisplay() = default;
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    ~XvfbDisplay() { Stop(); }

    // Starts the server; false with the reason when it is not installed or names no display
    // within 15 seconds.
    bool Start(std::string& why)
    {
        const std::string program = FindProgram("Xvfb");
        if (program.empty()) {
            why = "Xvfb is not installed (no Xvfb on PATH)";
            return false;
        }
        int out = -1;
        // -displayfd: the server picks a free display and writes its number to our pipe.
        m_pid = SpawnChild({program, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, {},
                           nullptr, &out, nullptr);
        if (m_pid <= 0) {
            why = "Xvfb could not be started";
            m_pid = -1;
            return false;
        }
        std::string number;
        pollfd p{out, POLLIN, 0};
        const int guardMs = GuardSeconds() * 1000;
        while (number.find('\n') == std::string::npos && ::poll(&p, 1, guardMs) > 0) {
            char buf[64];
            const ssize_t n = ::read(out, buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
        }
        ::close(out);
        const size_t end = number.find('\n');
        if (end == std::string::npos || end == 0) {
            why = "Xvfb named no display within " + std::to_string(GuardSeconds()) + " seconds";
            Stop();
            return false;
        }
        // Built by appending: GCC 12 at -O3 warns (-Wrestrict) about the inlined replace that
        // `":" + string` and assigning a literal go through here.
        m_name.clear();
        m_name.push_back(':');
        m_name.append(number, 0, end);
        return true;
    }
    // ":<number>", for DISPLAY and XOpenDisplay.
    const std::string& Name() const { return m_name; }

    void Stop()
    {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        WaitChild(m_pid, GuardSeconds());
        m_pid = -1;
    }

private:
    static std::string FindProgram(const std::string& name)
    {
        const char* path = std::getenv("PATH");
        std::istringstream dirs(path ? path : "/usr/bin:/bin");
        std::string dir;
        while (std::getline(dirs, dir, ':')) {
            const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        return "";
    }

    int m_pid = -1;
    std::string m_name;
};

} // namespace vt::testing
