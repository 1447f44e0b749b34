// PlansmithTerminalMenu_test.cpp: the tray program on a terminal of its own (a pseudo-terminal,
// no display): the icon's menu that a typed "right" opens takes its choice from the lines typed
// after the click, those typed ahead included; a line that is no item's number is said and the
// menu asks again; a typed command of a number the menu does not have is said.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "testing/Guard.h"
#include "testing/SpawnedProgram.h"
#include "tray/tests/TrayFixture.h"

extern char** environ;

namespace {

// The program on a pseudo-terminal that is its standard input, output and error.
class OnTerminal {
public:
    explicit OnTerminal(const std::vector<std::string>& args)
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        struct termios t {};
        ::tcgetattr(m_master, &t);
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO); // what is typed is not shown back
        ::tcsetattr(m_master, TCSANOW, &t);
        const std::string slave = ::ptsname(m_master);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, slave.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
        posix_spawn_file_actions_adddup2(&actions, 0, 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (::posix_spawn(&pid, args[0].c_str(), &actions, &attr, argv.data(), environ) == 0)
            m_pid = pid;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    ~OnTerminal()
    {
        if (m_pid > 0)
            vt::testing::WaitChild(m_pid, 5);
        if (m_master >= 0)
            ::close(m_master);
    }
    bool started() const { return m_pid > 0; }
    void type(const std::string& text) { EXPECT_EQ(::write(m_master, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    // What the program wrote up to and with `text`; "" when it did not come within the guard of
    // Guard.h (against a hanging test only) or the program ended first.
    std::string waitFor(const std::string& text)
    {
        const auto until = vt::testing::GuardDeadline();
        for (;;) {
            const size_t at = m_seen.find(text);
            if (at != std::string::npos) {
                std::string upTo = m_seen.substr(0, at + text.size());
                m_seen.erase(0, at + text.size());
                return upTo;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{m_master, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return "";
            char buf[4096];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                return "";
            m_seen.append(buf, static_cast<size_t>(n));
        }
    }
    int wait()
    {
        const int status = vt::testing::WaitChild(m_pid, vt::testing::GuardSeconds());
        m_pid = -1;
        return status;
    }

private:
    int m_master = -1;
    int m_pid = -1;
    std::string m_seen;
};

class PlansmithTerminalMenu : public vt::tray_testing::TrayTest {};

TEST_F(PlansmithTerminalMenu, TheMenuTakesItsChoiceFromTheLinesTypedAfterTheClick)
{
    OnTerminal tray({VT_PLANSMITH_PROGRAM});
    ASSERT_TRUE(tray.started());
    ASSERT_NE(tray.waitFor("quit to end)"), "");
    // The click and the lines after it typed at once: the menu takes them, in order. A line that
    // is no item's number is said, and the menu asks again; the empty line chooses nothing.
    tray.type("right\nabout\n99\n\n");
    std::string t = tray.waitFor("Choose (empty line for none) > ");
    ASSERT_NE(t, "") << "the menu is shown";
    t = tray.waitFor("Choose (empty line for none) > ");
    EXPECT_NE(t.find("\"about\" is no item of the menu: type a number from 1 to "), std::string::npos) << t;
    t = tray.waitFor("Choose (empty line for none) > ");
    EXPECT_NE(t.find("\"99\" is no item of the menu"), std::string::npos) << t;
    EXPECT_NE(tray.waitFor("none"), "");
    // A command of a number the menu does not have, and one that is no number.
    tray.type("command x\n");
    EXPECT_NE(tray.waitFor("\"command x\": a menu command is typed as command <number>"), "");
    tray.type("command 9999\n");
    EXPECT_NE(tray.waitFor("[tray] the menu has no command 9999"), "");
    tray.type("quit\n");
    EXPECT_EQ(tray.wait(), 0);
}

} // namespace
