// CopiesAtOpen_test.cpp: the automatic saves an OPEN finds, with the program run as a real
// process: a copy the file was written after is never taken in place of the file unless the user
// says so (in a script, through a pipe, at a terminal); a script's one answer stands for every
// offer of its OPEN; piped input is a script; each window of a drawing keeps a copy of its own;
// a hard link under a copy's name is left alone.
#include "platform/host/tests/HostFixture.h"
#include "platform/host/tests/HostProgram.h"

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/host/AutosaveCopies.h"
#include "platform/host/DrawingLock.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using namespace host_program;

class CopiesAtOpen : public ::testing::Test {
protected:
    vt::testing::TempDir tmp;
    std::string autosaves() const { return vt::win32::DriveFolder('C') + "/Vellumtide/Autosave"; }
    std::vector<std::string> copiesOf(const std::string& title)
    {
        std::vector<std::string> out;
        for (const std::string& name : FilesHolding(autosaves(), title + "_")) out.push_back(autosaves() + "/" + name);
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The copy standard error names for the drawing, "" when none.
std::string KeptIn(const std::string& errors, const std::string& drawing, size_t from = 0)
{
    const std::string said = "changes not saved: " + drawing + " (kept in ";
    const size_t at = errors.find(said, from);
    if (at == std::string::npos) return "";
    const size_t start = at + said.size();
    return errors.substr(start, errors.find(')', start) - start);
}

// Sets the file's modification time `seconds` from now.
void Touch(const std::string& path, int seconds)
{
    const time_t when = ::time(nullptr) + seconds;
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The program on the drawing, its commands typed, ended by SIGTERM as at a log-out: the copy it
// kept ("" when none).
std::string ChangedAndLoggedOut(const std::string& drawing, const std::string& commands)
{
    DefaultAction defaultAction(SIGTERM);
    Program p(drawing);
    p.type(commands);
    if (p.ready().empty()) return "";
    ::kill(p.pid(), SIGTERM);
    if (p.wait() != 128 + SIGTERM) return "";
    return KeptIn(p.errors(), drawing);
}

// User 1 is logged out with a line kept in an automatic save; user 2, of another home (no copy
// of user 1 to see), opens the drawing, draws two lines and saves. User 1's next run (a script,
// piped commands, or Enter at a terminal) is offered the copy the file was written after: its
// default is No, which keeps the copy and opens the file, so the run's QSAVE writes user 2's
// work, not the older copy over it. The script's and the pipe's commands run as written.
TEST_F(CopiesAtOpen, ACopyOlderThanAnotherUsersSaveIsNeverTakenByDefault)
{
    enum class Input { kScript, kPipe, kTerminal };
    const struct {
        const char* id;
        Input input;
    } cases[] = {{"script", Input::kScript}, {"pipe", Input::kPipe}, {"terminal", Input::kTerminal}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string title = std::string("shared-") + c.id;
        const std::string drawing = tmp.file(title + ".dwg");
        WriteDrawing(drawing, 1);
        const std::string copy = ChangedAndLoggedOut(drawing, "LINE 0,0 111,0 \n");
        ASSERT_NE(copy, "");
        Touch(copy, -120); // user 1 was logged out a while ago
        {
            // User 2: another home and registry, so another automatic save folder.
            const std::string home = tmp.file(title + "-user2");
            ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
            vt::testing::ScopedEnv homeEnv("VELLUMTIDE_HOME", home);
            vt::testing::ScopedEnv registryEnv("VELLUMTIDE_REGISTRY", home);
            Program user2(drawing);
            user2.type("LINE 0,0 2,0 \nLINE 0,0 3,0 \nQSAVE\n");
            const std::string t = user2.ready();
            ASSERT_EQ(t.find("An automatic save of"), std::string::npos) << t;
            ASSERT_EQ(user2.end(), 0) << t;
        }
        ASSERT_EQ(LineEnds(drawing), (std::vector<double>{1, 2, 3}));

        std::string t;
        int status = -1;
        const std::string commands = "ZOOM E\nQSAVE\n";
        if (c.input == Input::kScript) {
            const std::string script = tmp.file(title + ".scr");
            std::ofstream(script) << "OPEN " << drawing << "\n" << commands;
            Program p("", Program::Options{{}, {"--script", script}, false});
            t = p.waitFor("Command: QUIT");
            status = p.wait();
        } else if (c.input == Input::kPipe) {
            Program p(drawing);
            p.type(commands);
            t = p.waitFor("Command: QSAVE");
            status = p.end();
        } else {
            Program p(drawing, Program::Options{{}, {}, true});
            t = p.waitFor("Open the automatic save instead? [Yes/No] <No>: ");
            ASSERT_NE(t, "");
            p.type("\n" + commands); // Enter: the default
            t += p.ready();
            p.type("QUIT\n");
            status = p.wait();
        }
        EXPECT_EQ(status, 0) << t;
        EXPECT_NE(t.find("An automatic save of " + drawing + " is kept in " + copy + " ("), std::string::npos) << t;
        EXPECT_NE(t.find("; the file was written after it. Open the automatic save instead? [Yes/No] <No>: "), std::string::npos)
            << t;
        if (c.input != Input::kTerminal) {
            EXPECT_NE(t.find("<No>: No (the script gives no answer here: the default)\n"), std::string::npos) << t;
        }
        EXPECT_NE(t.find("The automatic save " + copy + " is kept."), std::string::npos) << t;
        EXPECT_EQ(t.find("Invalid option keyword"), std::string::npos) << "no command is taken as an answer: " << t;
        EXPECT_NE(t.find("Command: ZOOM"), std::string::npos) << t;
        EXPECT_EQ(LineEnds(drawing), (std::vector<double>{1, 2, 3})) << "user 2's work stays: " << t;
        EXPECT_TRUE(Exists(copy)) << "user 1's copy stays for the next OPEN: " << t;
        EXPECT_EQ(LineEnds(copy), (std::vector<double>{1, 111}));
    }
}

// Two copies newer than the file, and a script (or piped input) whose line after the OPEN is
// No: that answer is for every offer of the OPEN. Both copies are declined, the file is opened
// as it is, and the script's QSAVE writes the file's own contents; no copy is taken by a
// default after the No.
TEST_F(CopiesAtOpen, AScriptsNoDeclinesEveryCopyOfThatOpen)
{
    for (const bool piped : {false, true}) {
        SCOPED_TRACE(piped ? "pipe" : "script");
        const std::string title = piped ? "twice-piped" : "twice-script";
        const std::string drawing = tmp.file(title + ".dwg");
        WriteDrawing(drawing, 1);
        Touch(drawing, -300);
        const std::string older = ChangedAndLoggedOut(drawing, "LINE 0,0 5,0 \n");
        ASSERT_NE(older, "");
        Touch(older, -60);
        // The second session does not see the first one's copy (as two hosts at once would not).
        const std::string aside = tmp.file(title + ".aside");
        ASSERT_EQ(::rename(older.c_str(), aside.c_str()), 0);
        const std::string newer = ChangedAndLoggedOut(drawing, "LINE 0,0 6,0 \n");
        ASSERT_NE(newer, "");
        ASSERT_EQ(::rename(aside.c_str(), older.c_str()), 0);
        ASSERT_EQ(copiesOf(title).size(), 2u);
        std::string t;
        int status = -1;
        if (piped) {
            Program p(drawing);
            p.type("No\nQSAVE\n");
            t = p.waitFor("Command: QSAVE");
            status = p.end();
        } else {
            const std::string script = tmp.file(title + ".scr");
            std::ofstream(script) << "OPEN " << drawing << "\nNo\nQSAVE\n";
            Program p("", Program::Options{{}, {"--script", script}, false});
            t = p.waitFor("Command: QUIT");
            status = p.wait();
        }
        EXPECT_EQ(status, 0) << t;
        EXPECT_NE(t.find("is kept in " + newer + " (" ), std::string::npos) << t;
        EXPECT_NE(t.find("is kept in " + older + " ("), std::string::npos) << t;
        EXPECT_NE(t.find("[Yes/No] <Yes>: No (the script's answer to this OPEN)\n"), std::string::npos) << t;
        EXPECT_EQ(t.find("is opened from its automatic save"), std::string::npos) << t;
        EXPECT_EQ(LineEnds(drawing), (std::vector<double>{1})) << "the file's contents stay: " << t;
        EXPECT_TRUE(copiesOf(title).empty()) << "both declined: " << t;
    }
}

// A failed OPEN of piped commands ends the run as it ends a script: the later lines are not
// run (none is taken for an answer it was not written for), and the exit status says so.
TEST_F(CopiesAtOpen, PipedCommandsAreAScriptAFailedOpenEndsThem)
{
    const std::string drawing = tmp.file("piped.dwg");
    WriteDrawing(drawing, 1);
    Program p(drawing);
    p.type("OPEN " + tmp.file("missing.dwg") + "\nLINE 0,0 7,0 \nQSAVE\n");
    EXPECT_EQ(p.end(), 1);
    const std::string err = p.errors();
    EXPECT_NE(err.find("the script (standard input) failed: Cannot open " + tmp.file("missing.dwg")), std::string::npos)
        << err;
    EXPECT_EQ(LineEnds(drawing), (std::vector<double>{1}));
}

// A drawing changed in one window, another drawing opened, the first opened again (a read-only
// second window) and changed there too: each window keeps its change in a copy of its own,
// whether the session ends by SIGTERM or its input ends at QUIT's questions, and the drawing's
// next OPEN offers both.
TEST_F(CopiesAtOpen, TwoWindowsOfOneDrawingKeepACopyEach)
{
    for (const bool signalled : {true, false}) {
        SCOPED_TRACE(signalled ? "SIGTERM" : "input ended");
        const std::string title = signalled ? "windows-term" : "windows-ended";
        const std::string a = tmp.file(title + ".dwg"), b = tmp.file(title + "-other.dwg");
        WriteDrawing(a, 1);
        WriteDrawing(b, 1);
        std::string err;
        {
            DefaultAction defaultAction(SIGTERM);
            Program p(a);
            p.type("LINE 0,0 111,0 \nOPEN " + b + "\nOPEN " + a + "\nLINE 0,0 999,0 \n");
            const std::string t = p.ready();
            ASSERT_NE(t.find("It is opened read-only"), std::string::npos) << t;
            if (signalled) {
                ::kill(p.pid(), SIGTERM);
                EXPECT_EQ(p.wait(), 128 + SIGTERM);
            } else {
                EXPECT_EQ(p.end(), 3) << "the save questions found no answer";
            }
            err = p.errors();
        }
        const std::string first = KeptIn(err, a);
        ASSERT_NE(first, "") << err;
        const std::string second = KeptIn(err, a, err.find(first) + first.size());
        ASSERT_NE(second, "") << err;
        EXPECT_NE(first, second) << err;
        const std::vector<std::string> copies = copiesOf(title);
        ASSERT_EQ(copies.size(), 2u) << err;
        std::vector<std::vector<double>> held{LineEnds(copies[0]), LineEnds(copies[1])};
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, (std::vector<std::vector<double>>{{1, 111}, {1, 999}})) << err;

        Program next(a);
        const std::string t = next.ready();
        EXPECT_NE(t.find("2 automatic saves of " + a + " hold work its file may not"), std::string::npos) << t;
        for (const std::string& copy : copies) EXPECT_NE(t.find("\n  " + copy + " ("), std::string::npos) << t;
        EXPECT_NE(t.find(", its window 2 of the drawing)"), std::string::npos) << t;
        EXPECT_EQ(next.end(), 3); // the piped input gives no answer: the newest is opened, its work kept
    }
}

// A hard link under the name of a drawing's copy in the automatic save folder (a second name of
// another drawing) is no copy the host wrote: it is left alone and said, never offered nor
// opened, so a QSAVE writes the drawing's own contents, and the other file keeps its bytes.
TEST_F(CopiesAtOpen, AHardLinkInTheFolderIsLeftAlone)
{
    const std::string drawing = tmp.file("linked.dwg");
    WriteDrawing(drawing, 1);
    std::error_code ec;
    std::filesystem::create_directories(autosaves(), ec);
    ASSERT_FALSE(ec);
    const std::string outside = autosaves() + "/../outside.dwg";
    WriteDrawing(outside, 7);
    const std::string outsideBytes = vt::testing::ReadFileBytes(outside);
    const std::string digest = vt::host::AutosaveDigest(vt::host::LockedPathOf(drawing));
    const std::string link = autosaves() + "/" + vt::host::AutosaveFileName("linked", digest, "20200101T000000Z-1-1@x", 255);
    ASSERT_EQ(::link(outside.c_str(), link.c_str()), 0);
    Touch(link, 60);
    Program p(drawing);
    p.type("Y\nQSAVE\n");
    const std::string t = p.ready();
    EXPECT_NE(t.find(link + " has the name of an automatic save of " + drawing +
                     " but is a hard link (one of 2 names of a file): it is left alone."),
              std::string::npos)
        << t;
    EXPECT_EQ(t.find("An automatic save of"), std::string::npos) << t;
    EXPECT_EQ(p.end(), 0) << t;
    EXPECT_EQ(LineEnds(drawing), (std::vector<double>{1}));
    EXPECT_EQ(vt::testing::ReadFileBytes(outside), outsideBytes);
    EXPECT_TRUE(Exists(link));
}

} // namespace
