// HostProgram.h: the program vellumtide-cad run as a real process by a test (its commands typed
// through a pipe or a terminal, its transcript read back), and the drawing files such tests
// write and look at.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/AcDbDatabase.h"
#include "platform/win32/path_map.h"
#include "testing/Guard.h"
#include "testing/SourceTree.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

extern char** environ;

namespace host_program {

// A drawing file holding `lines` lines in its model space.
inline void WriteDrawing(const std::string& posixPath, int lines)
{
    AcDbDatabase db(true, true);
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    for (int i = 0; i < lines; ++i) {
        auto* line = new AcDbLine(AcGePoint3d(0, i, 0), AcGePoint3d(1, i, 0));
        ASSERT_EQ(ms->appendAcDbEntity(line), Acad::eOk);
        line->close();
    }
    ms->close();
    ASSERT_EQ(db.saveAs(vt::win32::PosixToWindowsPath(posixPath).c_str()), Acad::eOk);
}

// A drawing file of `lines` lines in its model space, large enough to take seconds to read or
// save: a drawing of one line saved by the database, its line's record repeated with handles of
// its own (quicker than making the lines through the database).
inline void WriteLargeDrawing(const std::string& posixPath, int lines)
{
    WriteDrawing(posixPath, 1);
    const std::string one = vt::testing::ReadFileBytes(posixPath);
    const std::string head = "  0\r\nLINE\r\n  5\r\n";
    const size_t at = one.find(head, one.find("ENTITIES\r\n"));
    ASSERT_NE(at, std::string::npos);
    const size_t handle = at + head.size(), afterHandle = one.find("\r\n", handle), end = one.find("  0\r\n", afterHandle);
    std::string text = one.substr(0, at);
    text.reserve(one.size() + static_cast<size_t>(lines) * (end - at + 8));
    char h[32];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(h, sizeof h, "%X", 0x100000 + i);
        text.append(one, at, handle - at).append(h).append(one, afterHandle, end - afterHandle);
    }
    text.append(one, end, std::string::npos);
    ASSERT_TRUE(vt::testing::WriteFileBytes(posixPath, text));
}

// How many times `part` occurs in `text`.
inline size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

inline bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The x of the far end of every line of the drawing file's model space, in the order held.
inline std::vector<double> LineEnds(const std::string& posixPath)
{
    std::vector<double> ends;
    AcDbDatabase db(false, true);
    if (db.readDwgFile(vt::win32::PosixToWindowsPath(posixPath).c_str()) != Acad::eOk) return ends;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk) return ends;
    AcDbBlockTableRecordIterator* it = nullptr;
    space->newIterator(it);
    for (; !it->done(); it->step()) {
        AcDbEntity* e = nullptr;
        if (it->getEntity(e, AcDb::kForRead) != Acad::eOk) continue;
        if (auto* line = AcDbLine::cast(e)) ends.push_back(line->endPoint().x);
        e->close();
    }
    delete it;
    space->close();
    return ends;
}

// The files of a folder whose names hold `part`.
inline std::vector<std::string> FilesHolding(const std::string& folder, const std::string& part)
{
    std::vector<std::string> out;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name).find(part) != std::string::npos) out.push_back(e->d_name);
        ::closedir(d);
    }
    return out;
}

// The lines in the model space of a drawing file as ezdxf reads it, after an audit that finds
// no error; -1 when ezdxf cannot read it or finds errors.
inline int EzdxfModelLines(const std::string& posixPath)
{
    const std::string checker = vt::testing::SourceFile("platform/arx/tests/ezdxf_check.py");
    const std::string out =
        vt::testing::ShellOutput("/usr/bin/python3 '" + checker + "' read '" + posixPath + "' 2>/dev/null");
    if (out.find("ERRORS 0\n") == std::string::npos) return -1;
    int lines = 0;
    for (size_t at = out.find("ENTITY Model LINE "); at != std::string::npos; at = out.find("ENTITY Model LINE ", at + 1))
        ++lines;
    return lines;
}

// Waits until the file is there (a state the program reaches; the guard of Guard.h against a
// hang).
inline bool WaitForFile(const std::string& path)
{
    const auto until = vt::testing::GuardDeadline();
    while (!Exists(path)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The signal's default action in this process while it lives, so that the program started
// gets it too (a signal ignored here, as SIGINT in a background job or SIGHUP under nohup,
// would stay ignored in the program).
class DefaultAction {
public:
    explicit DefaultAction(int sig) : m_sig(sig)
    {
        ::sigaction(sig, nullptr, &m_was);
        std::signal(sig, SIG_DFL);
    }
    ~DefaultAction() { ::sigaction(m_sig, &m_was, nullptr); }
    DefaultAction(const DefaultAction&) = delete;
    DefaultAction& operator=(const DefaultAction&) = delete;

private:
    int m_sig;
    struct sigaction m_was {};
};

// The program vellumtide-cad on a drawing, its commands typed through a pipe, or through a
// terminal of its own (a pseudo-terminal whose session it leads, so that a typed Ctrl-C is
// SIGINT to it as at a real terminal).
class Program {
public:
    struct Options {
        std::vector<std::string> env;
        std::vector<std::string> args;
        bool terminal = false;
    };
    explicit Program(const std::string& drawing, std::vector<std::string> extraEnv = {},
                     std::vector<std::string> extraArgs = {})
        : Program(drawing, Options{std::move(extraEnv), std::move(extraArgs), false})
    {
    }
    Program(const std::string& drawing, const Options& o)
    {
        std::vector<std::string> args{VT_HOST_PROGRAM};
        args.insert(args.end(), o.args.begin(), o.args.end());
        if (!drawing.empty()) args.push_back(drawing);
        if (o.terminal)
            spawnOnTerminal(args, o.env);
        else
            m_pid = vt::testing::SpawnChild(args, o.env, &m_in, &m_out, &m_err);
    }
    ~Program()
    {
        if (m_in >= 0 && m_in != m_out) ::close(m_in);
        if (m_pid > 0) vt::testing::WaitChild(m_pid, vt::testing::GuardSeconds());
        if (m_out >= 0) ::close(m_out);
        if (m_err >= 0) ::close(m_err);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    int pid() const { return m_pid; }
    void type(const std::string& text) { ASSERT_EQ(::write(m_in, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    // Reads the transcript until `text` has come: what came up to its end ("" when the program
    // ended first, or did not write it within the guard of Guard.h: a hanging test only).
    std::string waitFor(const std::string& text)
    {
        char buf[4096];
        const auto until = vt::testing::GuardDeadline();
        for (;;) {
            const size_t at = m_seen.find(text);
            if (at != std::string::npos) {
                std::string upTo = m_seen.substr(0, at + text.size());
                m_seen.erase(0, at + text.size());
                return upTo;
            }
            if (m_out < 0) return "";
            struct pollfd pfd = {m_out, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(&pfd, 1, static_cast<int>(left.count())) == 0) return "";
            const ssize_t n = ::read(m_out, buf, sizeof buf);
            if (n <= 0) return "";
            m_seen.append(buf, static_cast<size_t>(n));
        }
    }
    // Types READY and reads the transcript until the host has answered it (everything typed
    // before has run then); "" when the program ended first.
    std::string ready()
    {
        type("READY\n");
        return waitFor("Unknown command \"READY\".");
    }
    // The reader of the program's output goes away (a `| tee log` that ended).
    void closeOutput()
    {
        ::close(m_out);
        m_out = -1;
    }
    // Ends the input and waits: the exit status (128 + signal).
    int end()
    {
        if (m_in != m_out) ::close(m_in);
        m_in = -1;
        return wait();
    }
    // The exit status; -1 when the program had not ended within the guard of Guard.h (it is
    // killed then).
    int wait() { return waitOrKill(vt::testing::GuardSeconds()); }
    // The exit status; -1 when the program had not ended `seconds` from now and was killed
    // then (SIGKILL, as at the end of a log-out's grace).
    int waitOrKill(int seconds)
    {
        const int status = vt::testing::WaitChild(m_pid, seconds);
        m_pid = -1;
        return status;
    }
    std::string errors() { return m_err >= 0 ? vt::testing::ReadAll(m_err) : std::string(); }

private:
    void spawnOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
    {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        const std::string slave = ::ptsname(master);
        int perr[2];
        ASSERT_EQ(::pipe2(perr, O_CLOEXEC), 0);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        // A session of its own, whose controlling terminal is the one opened below.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, slave.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
        posix_spawn_file_actions_adddup2(&actions, perr[1], 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) envText.emplace_back(*e);
        envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (std::string& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        const int rc = ::posix_spawn(&pid, args[0].c_str(), &actions, &attr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        ::close(perr[1]);
        ASSERT_EQ(rc, 0);
        // The terminal does not echo what is typed: the transcript holds the host's own echo.
        struct termios t {};
        ::tcgetattr(master, &t);
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(master, TCSANOW, &t);
        m_pid = pid;
        m_in = m_out = master;
        m_err = perr[0];
    }

    int m_pid = -1, m_in = -1, m_out = -1, m_err = -1;
    std::string m_seen;
};

} // namespace host_program
