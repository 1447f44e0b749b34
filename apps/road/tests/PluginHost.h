// PluginHost.h: the CAD host program run as the road runs it, as a child process of a test: a
// loopback portal of the test's own (its control paths on, so that a test can hold a reply and
// count arrivals), the settings pointed at it and the road's door mapping stored (RoadSettings.h),
// the road's scenario answering the plug-in's dialogs, the plug-in loaded, a script of commands.
// The host's transcript and error output are read as they come, so that a test waits for a state
// the host reached (a line written, a request arrived), never for a time.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/Guard.h"
#include "apps/road/RoadReport.h"
#include "apps/road/RoadSettings.h"
#include "datastore/PrefKeys.h"
#include "platform/mfc/afx.h"
#include "platform/win32/path_map.h"
#include "platform/win32/resources.h"
#include "testing/PortalServer.h"
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

namespace road_host {

// A log-out gives the host a few seconds after SIGTERM before it kills it: a host still running
// this many seconds after the signal is killed, and the test fails. What the host does in them
// (its automatic saves, its end) is work whose length depends on the machine: under the address
// checker, on a busy machine, it may take longer without any fault, so there the kill waits for
// the guard of Guard.h instead (what was kept is checked all the same); builds without the
// checker (scripts/stress-tests.sh's RelWithDebInfo folder) kill the host at the end of the
// grace, as a log-out does.
#if defined(__SANITIZE_ADDRESS__)
inline int KillAfter() { return vt::testing::GuardSeconds(); }
#else
inline int KillAfter() { return 5; }
#endif

const std::string kHost = VT_HOST_PROGRAM;    // <build>/bin/vellumtide-cad
const std::string kShare = VT_ROAD_SHARE;     // <build>/share/vellumtide
const std::string kPlugins = VT_ROAD_PLUGINS; // <build>/lib/vellumtide
const std::string kTests = VT_ROAD_TESTS;     // this folder (drawing_facts.py)

inline int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// What drawing_facts.py read in a drawing with ezdxf.
struct DrawingFacts {
    bool read = false;    // the reader could read it
    int auditErrors = -1; // the audit's errors
    bool attached = false;
    std::vector<std::pair<std::string, bool>> doors; // handle, posted
    std::map<std::string, std::string> attribs;      // "<handle> <tag>" -> value
    std::vector<std::string> lines;                  // "x0,y0 x1,y1"
};

inline DrawingFacts ReadDrawingFacts(const std::string& posixPath, const std::string& block)
{
    DrawingFacts f;
    const std::string out = vt::testing::ShellOutput("/usr/bin/python3 '" + kTests + "/drawing_facts.py' '" + posixPath +
                                                     "' '" + block + "' 2>&1");
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("AUDIT ", 0) == 0) {
            f.read = true;
            f.auditErrors = std::atoi(line.c_str() + 6);
        } else if (line == "ATTACHED") {
            f.attached = true;
        } else if (line.rfind("DOOR ", 0) == 0 && line.size() > 7) {
            f.doors.emplace_back(line.substr(5, line.size() - 7), line.back() == '1');
        } else if (line.rfind("ATTRIB ", 0) == 0) {
            const size_t tagEnd = line.find(' ', line.find(' ', 7) + 1);
            if (tagEnd != std::string::npos)
                f.attribs[line.substr(7, tagEnd - 7)] = line.substr(tagEnd + 1);
        } else if (line.rfind("LINE ", 0) == 0) {
            f.lines.push_back(line.substr(5));
        }
    }
    if (!f.read)
        ADD_FAILURE() << "ezdxf could not read " << posixPath << ":\n" << out;
    return f;
}

class PluginHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        portal = std::make_unique<vt::testing::PortalServer>(std::vector<std::string>{"--data", kShare + "/portal"});
        ASSERT_TRUE(portal->started());
        // The settings' key is named in the plug-in's resource module.
        std::string error;
        m_resources = vt::win32::LoadResourceModuleFile(kShare + "/Tessaplan.rc", &error);
        ASSERT_TRUE(m_resources) << error;
        AfxSetResourceHandle(m_resources);
        std::error_code ec;
        std::filesystem::create_directories(DataFolder(), ec);
        ASSERT_FALSE(ec) << DataFolder();
        std::string master, user;
        ASSERT_EQ(vt::road::PointSettingsAtPortal(portal->port(), kShare, kPlugins, run.file("trace.txt"), master, user),
                  "");
        // The entity-mapping file is made, as a user would make it, the first time it is opened.
        vt::testing::UiScript ui;
        ui.fileDialog("Open/Create an entity mapping file", vt::road::kRoadMapFile);
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        bool stored = false;
        ASSERT_EQ(vt::road::StoreDoorMapping(kShare, stored), "");
        ASSERT_TRUE(stored);
    }

    void TearDown() override
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            vt::testing::WaitChild(m_pid, vt::testing::GuardSeconds());
            m_pid = -1;
        }
        JoinReaders();
        PrefsFree();
        if (m_resources) {
            AfxSetResourceHandle(nullptr);
            FreeResourceModule(m_resources);
        }
    }

    // The folder of the data drive C: where the project database and the entity maps are.
    static std::string DataFolder() { return vt::win32::DriveFolder('C') + "/Vellumtide"; }
    static std::string AutosaveFolder() { return DataFolder() + "/Autosave"; }

    // The automatic saves written so far (full paths).
    static std::vector<std::string> Autosaves()
    {
        std::vector<std::string> out;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(AutosaveFolder(), ec), end; !ec && it != end; it.increment(ec))
            out.push_back(it->path().string());
        return out;
    }

    // Starts the host with the plug-in on the script's lines (drawings named by full paths); the
    // rules given, if any, answer before those of the scenario.
    void Start(const std::string& script, const std::string& scenarioRules = "")
    {
        {
            // A host started again in the test: what is read from here on is the new one's.
            std::lock_guard<std::mutex> lock(m_lock);
            m_transcript.clear();
            m_errors.clear();
            m_pieces.clear();
            m_outputsEnded = 0;
        }
        const std::string file = run.file("host.scr");
        std::ofstream(file, std::ios::binary) << script;
        std::string answers = scenario;
        if (!scenarioRules.empty()) {
            answers = run.file("host.scenario");
            std::ofstream(answers, std::ios::binary) << scenarioRules << "\n" << vt::testing::ReadFileBytes(scenario);
        }
        int out = -1, err = -1;
        std::vector<std::string> args = wrapper;
        for (const std::string& a : {kHost, std::string("--scenario"), answers, std::string("--script"), file,
                                     std::string("--load"), kPlugins + "/libtessaplan.so"})
            args.push_back(a);
        m_pid = vt::testing::SpawnChild(args, {}, nullptr, &out, &err);
        ASSERT_GT(m_pid, 0);
        m_readers.emplace_back([this, out] { Read(out, m_transcript); });
        m_readers.emplace_back([this, err] { Read(err, m_errors); });
    }

    // Waits until `reached` holds (given the transcript so far; asked again on each piece of
    // output and at least every 20 ms, for a state outside the host such as the portal's): false
    // when the host ended first, or when the guard of Guard.h went by (only against a test that
    // would hang).
    bool WaitFor(const std::function<bool(const std::string&)>& reached)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        const auto until = vt::testing::GuardDeadline();
        while (!reached(m_transcript)) {
            if (m_outputsEnded == 2 || std::chrono::steady_clock::now() > until)
                return reached(m_transcript);
            m_cv.wait_for(lock, std::chrono::milliseconds(20));
        }
        return true;
    }

    // Sends the signal and waits for the host's end; `killAfter` seconds after the signal a host
    // still running is killed. The exit status (128 + signal), -1 when it had to be killed, and
    // in `seconds` the time from the signal to its end.
    int SignalAndWait(int sig, int killAfter, double& seconds)
    {
        const auto sent = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_signalled = sent;
        }
        ::kill(m_pid, sig);
        const int status = vt::testing::WaitChild(m_pid, killAfter);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        m_pid = -1;
        JoinReaders();
        return status;
    }

    // Waits for the host's end at the end of its script: its exit status, -1 when it was still
    // running after the guard of Guard.h, or after `seconds` when that is longer (it is killed
    // then).
    int WaitForEnd(int seconds = vt::testing::kGuardSeconds)
    {
        const int status = vt::testing::WaitChild(m_pid, vt::testing::GuardSeconds(std::max(seconds, vt::testing::kGuardSeconds)));
        m_pid = -1;
        JoinReaders();
        return status;
    }

    // The seconds from the signal to the piece of the transcript that completed the first
    // `text` (-1 when the transcript does not hold it), once the host has ended.
    double SecondsUntilSaid(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const size_t at = m_transcript.find(text);
        if (at == std::string::npos)
            return -1;
        for (const auto& [when, size] : m_pieces)
            if (size >= at + text.size())
                return std::chrono::duration<double>(when - m_signalled).count();
        return -1;
    }

    // What the host wrote, once it has ended (SignalAndWait).
    std::string Transcript()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_transcript;
    }
    std::string Errors()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_errors;
    }

    vt::testing::TempDir run; // the drawings, the script, the trace log
    // The scenario answering the host's and the plug-in's dialogs: the road's, unless a test
    // names its own.
    std::string scenario = kShare + "/road/road.scenario";
    // A program the host is started through (its arguments, the host's command line following),
    // such as one that gives it a file system of its own; none unless a test names one.
    std::vector<std::string> wrapper;
    std::unique_ptr<vt::testing::PortalServer> portal;

private:
    void Read(int fd, std::string& into)
    {
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
            std::lock_guard<std::mutex> lock(m_lock);
            into.append(buf, static_cast<size_t>(n));
            if (&into == &m_transcript)
                m_pieces.emplace_back(std::chrono::steady_clock::now(), into.size());
            m_cv.notify_all();
        }
        ::close(fd);
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_outputsEnded;
        m_cv.notify_all();
    }
    void JoinReaders()
    {
        for (std::thread& t : m_readers)
            t.join();
        m_readers.clear();
    }

    int m_pid = -1;
    HINSTANCE m_resources = nullptr;
    std::vector<std::thread> m_readers;
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::string m_transcript, m_errors;
    // When each piece of the transcript came, and the transcript's size then.
    std::vector<std::pair<std::chrono::steady_clock::time_point, size_t>> m_pieces;
    std::chrono::steady_clock::time_point m_signalled;
    int m_outputsEnded = 0;
};

} // namespace road_host
