// TwoHosts_test.cpp: one drawing and two hosts (the program run as real processes beside the
// test's own host): the lock beside an open drawing, read-only opening, taking over a lock left
// by a host that ended, hosts racing to open; a save of a file changed on disk; and the end of
// the program on SIGTERM and SIGHUP, its changes kept: a read under way stopped (a long header's
// or a long curve's read too, the host ended within two seconds), a save under way finished
// within a log-out's grace, a long command stopped at its next safe point, within two seconds of
// the signal.
#include "testing/Guard.h"
#include "platform/host/tests/HostFixture.h"
#include "platform/host/tests/HostProgram.h"

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/DrawingFile.h"
#include "platform/host/DrawingLock.h"
#include "platform/win32/path_map.h"
#include "testing/DxfTexts.h"
#include "testing/SpawnedProgram.h"
#include "testing/UiScript.h"

#include <gtest/gtest-spi.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <fstream>
#include <thread>

namespace {

using vt::testing::ReadFileBytes;
using vt::testing::UiScript;
using Kind = vt::win32::CommandPromptKind;

using namespace host_program;

class TwoHosts : public HostFixture {
protected:
    std::string drawing = tmp.file("plan.dwg");
    std::string lockFile = tmp.file(".plan.dwg.vtlock");
};

// The lock names who has the drawing; a second host is told so, gets it read-only (QSAVE and
// a SAVEAS onto it refused), and may save it under another name, which it then holds.
TEST_F(TwoHosts, SecondHostIsToldWhoHasTheDrawingAndGetsItReadOnly)
{
    WriteDrawing(drawing, 2);
    Program first(drawing);
    ASSERT_NE(first.ready(), "");
    const std::string lock = Slurp(lockFile);
    EXPECT_NE(lock.find("process " + std::to_string(first.pid()) + "\n"), std::string::npos) << lock;
    EXPECT_NE(lock.find("\nsince "), std::string::npos) << lock;

    std::string t = run("OPEN " + drawing + "\n");
    EXPECT_NE(t.find(drawing + " is open in another host: "), std::string::npos) << t;
    EXPECT_NE(t.find("(process " + std::to_string(first.pid()) + ") since "), std::string::npos) << t;
    EXPECT_NE(t.find("It is opened read-only"), std::string::npos) << t;

    const vt::host::FileIdentity before = vt::host::IdentityOf(drawing);
    t = run("LINE 0,0 1,0 \nQSAVE\n");
    EXPECT_NE(t.find("Cannot save " + drawing + ": it is open in another host: "), std::string::npos) << t;
    EXPECT_TRUE(vt::host::IdentityOf(drawing) == before) << "the other host's drawing is not written";
    EXPECT_EQ(EntitiesInFile(drawing), 2);

    const std::string copy = tmp.file("plan-copy.dwg");
    t = run("SAVEAS " + copy + "\n");
    EXPECT_EQ(EntitiesInFile(copy), 3) << t;
    EXPECT_NE(Slurp(tmp.file(".plan-copy.dwg.vtlock")).find("process " + std::to_string(::getpid()) + "\n"),
              std::string::npos)
        << "the copy's lock is this host's";
    t = run("LINE 0,0 2,0 \nQSAVE\n");
    EXPECT_EQ(EntitiesInFile(copy), 4) << "the copy is this host's to save: " << t;

    // A drawing of this host saved onto the file the other host has open is refused too.
    t = run("SAVEAS " + drawing + "\n");
    EXPECT_NE(t.find("Cannot save " + drawing + ": it is open in another host"), std::string::npos) << t;
    EXPECT_EQ(EntitiesInFile(drawing), 2);

    EXPECT_EQ(first.end(), 0);
    EXPECT_FALSE(Exists(lockFile)) << "the lock goes with the host that closed the drawing";
    run("CLOSE\n");
    EXPECT_FALSE(Exists(tmp.file(".plan-copy.dwg.vtlock")));
}

// A picture (PNGOUT, VTSNAP) is never written over a drawing open in another host or in this
// one: the command says why and fails, and the drawing keeps its bytes; a picture of another
// name is written, and written again when the user says to replace it, with no lock file left
// beside it.
TEST_F(TwoHosts, APictureIsNeverWrittenOverAnOpenDrawing)
{
    WriteDrawing(drawing, 2);
    const std::string before = ReadFileBytes(drawing);
    Program first(drawing);
    ASSERT_NE(first.ready(), "");
    for (const char* command : {"PNGOUT", "VTSNAP"}) {
        SCOPED_TRACE(command);
        const std::string t = run(std::string(command) + " " + drawing + "\n");
        EXPECT_NE(t.find("Cannot write " + drawing + ": it is open in another host: "), std::string::npos) << t;
        EXPECT_EQ(ReadFileBytes(drawing), before);
    }
    first.type("PNGOUT " + drawing + "\n");
    const std::string own = first.ready();
    EXPECT_NE(own.find("Cannot write " + drawing + ": it is a drawing open in this host."), std::string::npos) << own;
    EXPECT_EQ(ReadFileBytes(drawing), before);
    const std::string picture = tmp.file("plan.png");
    for (int time = 0; time < 2; ++time) {
        const std::string t = run("PNGOUT " + picture + "\n" + (time ? "Y\n" : ""));
        EXPECT_EQ(ReadFileBytes(picture).compare(0, 4, "\x89PNG"), 0) << t;
        EXPECT_FALSE(Exists(tmp.file(".plan.png.vtlock")));
    }
    EXPECT_EQ(first.end(), 0);
}

// The same drawing opened twice in one host: the second document is the read-only one.
TEST_F(TwoHosts, ADrawingOpenedTwiceInOneHostIsReadOnlyTheSecondTime)
{
    WriteDrawing(drawing, 1);
    run("OPEN " + drawing + "\n");
    AcApDocument* first = acDocManager->curDocument();
    std::string t = run("OPEN " + drawing + "\n");
    EXPECT_NE(t.find(drawing + " is open in this host already. It is opened read-only"), std::string::npos) << t;
    t = run("LINE 0,0 1,0 \nQSAVE\n");
    EXPECT_NE(t.find("Cannot save " + drawing + ": it is open in this host already."), std::string::npos) << t;
    EXPECT_EQ(EntitiesInFile(drawing), 1);
    run("CLOSE\nN\n");
    acDocManager->setCurDocument(first, AcAp::kNone, true);
    t = run("LINE 0,0 2,0 \nQSAVE\n");
    EXPECT_EQ(EntitiesInFile(drawing), 2) << t;
}

// A lock nobody holds was left by a host that ended: the next host takes it over, whatever
// process number it names (a number alone may belong to another process by now).
TEST_F(TwoHosts, ALockLeftByAHostThatEndedIsTakenOver)
{
    struct Case {
        const char* id;
        bool killHost; // else the file is written by hand, naming this live process
    } cases[] = {
        {"the host was killed", true},
        {"a file naming a live process that holds no lock", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        WriteDrawing(drawing, 1);
        long formerPid = ::getpid();
        if (c.killHost) {
            Program first(drawing);
            ASSERT_NE(first.ready(), "");
            formerPid = first.pid();
            ::kill(first.pid(), SIGKILL);
            EXPECT_EQ(first.wait(), 128 + SIGKILL);
        } else {
            std::ofstream(lockFile) << "user someone\nmachine elsewhere\nsince 2020-01-01T00:00:00Z\nprocess "
                                    << formerPid << "\nend\n";
        }
        ASSERT_TRUE(Exists(lockFile));
        std::string t = run("OPEN " + drawing + "\n");
        EXPECT_NE(t.find("The lock on " + drawing + " left by "), std::string::npos) << t;
        EXPECT_NE(t.find("(process " + std::to_string(formerPid) + ")"), std::string::npos) << t;
        EXPECT_EQ(t.find("read-only"), std::string::npos) << t;
        t = run("LINE 0,0 1,0 \nQSAVE\n");
        EXPECT_EQ(EntitiesInFile(drawing), 2) << t;
        run("CLOSE\n");
        EXPECT_FALSE(Exists(lockFile));
    }
}

// A drawing another host has open, reached by its own name or by a second name of the same file
// (a hard link in another folder), opens read-only; its saves ask for the lock each time, so
// once the owner has closed it the next save writes it.
TEST_F(TwoHosts, ADrawingOpenElsewhereIsSavedOnceItsOwnerHasLeft)
{
    ASSERT_EQ(::mkdir(tmp.file("other").c_str(), 0755), 0);
    const std::string link = tmp.file("other/alias.dwg");
    struct Case {
        const char* id;
        std::string openedAs;
        std::string told;
    } cases[] = {
        {"the same name", drawing, drawing + " is open in another host: "},
        {"a hard link", link, link + " is open in another host under another name of the same file. It is opened read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ::unlink(link.c_str());
        WriteDrawing(drawing, 1);
        ASSERT_EQ(::link(drawing.c_str(), link.c_str()), 0);
        Program first(drawing);
        ASSERT_NE(first.ready(), "");
        std::string t = run("OPEN " + c.openedAs + "\n");
        EXPECT_NE(t.find(c.told), std::string::npos) << t;
        t = run("LINE 0,0 1,0 \nQSAVE\n");
        EXPECT_NE(t.find("Cannot save " + c.openedAs + ": it is open in another host"), std::string::npos) << t;
        EXPECT_EQ(EntitiesInFile(drawing), 1);
        EXPECT_EQ(first.end(), 0);
        t = run("QSAVE\n");
        EXPECT_NE(t.find(c.openedAs + " is no longer open in another host"), std::string::npos) << t;
        EXPECT_EQ(EntitiesInFile(c.openedAs), 2) << t;
        EXPECT_NE(Program(c.openedAs).ready().find(c.openedAs + " is open in another host: "), std::string::npos)
            << "the lock is this host's now: a third host is told";
        run("CLOSE\n");
    }
}

// The drawing file mounted a second time (a bind mount of the file itself, in a host of a mount
// namespace of its own): the lock file beside the other name is another file, but the drawing
// file is the same, and the second host is told that it is open.
TEST_F(TwoHosts, ASecondMountOfTheDrawingIsSeen)
{
    WriteDrawing(drawing, 1);
    run("OPEN " + drawing + "\n");
    ASSERT_EQ(::mkdir(tmp.file("mount").c_str(), 0755), 0);
    const std::string second = tmp.file("mount/plan.dwg");
    std::ofstream(second) << "";
    const std::string script = "mount --bind '" + drawing + "' '" + second + "' 2>/dev/null || exit 77; exec '" +
                               std::string(VT_HOST_PROGRAM) + "' '" + second + "'";
    int out = -1;
    const int pid = vt::testing::SpawnChild({"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c", script}, {},
                                            nullptr, &out, nullptr, true);
    ASSERT_GT(pid, 0);
    const std::string t = vt::testing::ReadAll(out);
    ::close(out);
    const int status = vt::testing::WaitChild(pid, vt::testing::GuardSeconds());
    if (status == 77 || t.find("unshare: ") != std::string::npos) GTEST_SKIP() << "no second mount can be made here: " << t;
    EXPECT_EQ(status, 0) << t;
    EXPECT_NE(t.find(second + " is open in another host under another name of the same file. It is opened read-only"),
              std::string::npos)
        << t;
}

// A folder copied with the lock file of a drawing another host has open: the copy is a drawing
// of its own, opened as usual, and the transcript does not claim that the host has ended.
TEST_F(TwoHosts, ALockFileCopiedWithItsFolderIsNotTakenForAnEndedHost)
{
    ASSERT_EQ(::mkdir(tmp.file("a").c_str(), 0755), 0);
    const std::string original = tmp.file("a/plan.dwg"), copy = tmp.file("b/plan.dwg");
    WriteDrawing(original, 1);
    Program first(original);
    ASSERT_NE(first.ready(), "");
    vt::testing::ShellOutput("cp -a '" + tmp.file("a") + "' '" + tmp.file("b") + "'");
    ASSERT_TRUE(Exists(tmp.file("b/.plan.dwg.vtlock")));
    std::string t = run("OPEN " + copy + "\n");
    EXPECT_EQ(t.find("whose host has ended"), std::string::npos) << t;
    EXPECT_NE(t.find("The lock file beside " + copy + " was made for another file"), std::string::npos) << t;
    EXPECT_EQ(t.find("read-only"), std::string::npos) << t;
    EXPECT_NE(Slurp(tmp.file("b/.plan.dwg.vtlock")).find("process " + std::to_string(::getpid()) + "\n"), std::string::npos);
    EXPECT_NE(Slurp(tmp.file("a/.plan.dwg.vtlock")).find("process " + std::to_string(first.pid()) + "\n"), std::string::npos);
    t = run("LINE 0,0 1,0 \nQSAVE\nCLOSE\n");
    EXPECT_EQ(EntitiesInFile(copy), 2) << t;
    EXPECT_EQ(first.end(), 0);
}

// "--" ends the program's options: a drawing whose name starts with '-' is opened after it;
// before it such a name is an unknown option, and two drawings are one too many.
TEST_F(TwoHosts, DoubleDashEndsTheOptions)
{
    WriteDrawing(tmp.file("-plan.dwg"), 1);
    struct Case {
        const char* id;
        std::vector<std::string> args;
        bool opened; // else the usage and status 2
    } cases[] = {
        {"a name after --", {"--", "-plan.dwg"}, true},
        {"the name alone", {"-plan.dwg"}, false},
        {"two names after --", {"--", "-plan.dwg", "-other.dwg"}, false},
    };
    char here[PATH_MAX];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The program starts in the drawing's folder, where its relative name is found.
        ASSERT_EQ(::chdir(tmp.path().c_str()), 0);
        Program p("", {}, c.args);
        ASSERT_EQ(::chdir(here), 0);
        if (c.opened) {
            ASSERT_NE(p.ready(), "");
            p.type("LINE 0,0 1,0 \nQSAVE\n");
            EXPECT_EQ(p.end(), 0) << p.errors();
            EXPECT_EQ(EntitiesInFile(tmp.file("-plan.dwg")), 2);
        } else {
            EXPECT_EQ(p.wait(), 2);
            EXPECT_NE(p.errors().find("usage: vellumtide-cad"), std::string::npos);
        }
    }
}

// Hosts that open one drawing at the same moment: exactly one of them has it, the others are
// told it is open and get it read-only.
TEST_F(TwoHosts, HostsOpeningAtOnceLeaveOneOwner)
{
    WriteDrawing(drawing, 1);
    std::vector<std::unique_ptr<Program>> hosts;
    for (int i = 0; i < 4; ++i) hosts.push_back(std::make_unique<Program>(drawing));
    int owners = 0;
    int owner = -1;
    for (auto& h : hosts) {
        const std::string t = h->ready();
        ASSERT_NE(t, "");
        if (t.find("opened read-only") == std::string::npos) {
            ++owners;
            owner = h->pid();
        }
    }
    EXPECT_EQ(owners, 1);
    EXPECT_NE(Slurp(lockFile).find("process " + std::to_string(owner) + "\n"), std::string::npos);
    for (auto& h : hosts) EXPECT_EQ(h->end(), 0);
    EXPECT_FALSE(Exists(lockFile));
}

// A save of a drawing whose file another program wrote since it was opened asks before it
// overwrites that work; no keeps the drawing open with its changes.
TEST_F(TwoHosts, SaveOfAFileChangedOnDiskAsksFirst)
{
    struct Case {
        const char* id;
        bool changedOnDisk;
        const char* answers; // typed after QSAVE
        int asked;
        bool overwritten;
    } cases[] = {
        {"not changed: no question", false, "", 0, true},
        {"changed, no", true, "N\n", 1, false},
        {"changed, the default is no", true, "\n", 1, false},
        {"changed, unclear, then yes", true, "J\nY\n", 2, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string path = tmp.file("changed-" + std::to_string(++n) + ".dwg");
        WriteDrawing(path, 1);
        run("OPEN " + path + "\nLINE 0,0 1,0 \n");
        if (c.changedOnDisk) WriteDrawing(path, 5); // another program's save
        const std::string t = run(std::string("QSAVE\n") + c.answers);
        size_t asked = 0;
        for (size_t at = t.find("was changed on disk"); at != std::string::npos; at = t.find("was changed on disk", at + 1))
            ++asked;
        EXPECT_EQ(asked, static_cast<size_t>(c.asked)) << t;
        EXPECT_EQ(EntitiesInFile(path), c.overwritten ? 2 : 5) << t;
        EXPECT_EQ(acDocManager->curDocument()->vtModified(), !c.overwritten) << "the user's drawing stays open, changed";
        // Saved or not, the next save of an unchanged file asks nothing: the host's own file is
        // the one it wrote.
        if (c.overwritten) {
            const std::string again = run("LINE 0,0 3,0 \nQSAVE\n");
            EXPECT_EQ(again.find("was changed on disk"), std::string::npos) << again;
        }
        run("CLOSE\nN\n");
    }
}

// At CLOSE, an overwrite question that finds no answer is no decision: the changes are kept.
TEST_F(TwoHosts, UnansweredOverwriteQuestionAtCloseKeepsTheChanges)
{
    WriteDrawing(drawing, 1);
    run("OPEN " + drawing + "\nLINE 0,0 1,0 \n");
    WriteDrawing(drawing, 5);
    {
        UiScript ui;
        EXPECT_NONFATAL_FAILURE(run("CLOSE\nY\n"), "was changed on disk");
    }
    EXPECT_EQ(EntitiesInFile(drawing), 5);
    ASSERT_EQ(host.unsavedAtClose().size(), 1u);
    EXPECT_NE(host.unsavedAtClose()[0].find("kept in"), std::string::npos) << host.unsavedAtClose()[0];
    host.impl()->unanswered.clear();
}

// ---- signals -----------------------------------------------------------------------------------

class EndSignals : public ::testing::Test {
protected:
    vt::testing::TempDir tmp;
    std::string autosaves() const { return vt::win32::DriveFolder('C') + "/Vellumtide/Autosave"; }
};

// SIGTERM and SIGHUP keep every changed drawing in an automatic save, say so on standard
// error, remove the locks, and end the program by the signal; so does SIGINT when the commands
// come through a pipe (no terminal, where Ctrl-C would cancel the command instead).
TEST_F(EndSignals, TermAndHupKeepEveryChangedDrawing)
{
    struct Case {
        int signal;
        bool kept;
    } cases[] = {{SIGTERM, true}, {SIGHUP, true}, {SIGINT, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        const std::string drawing = tmp.file("plan-" + std::to_string(c.signal) + ".dwg");
        WriteDrawing(drawing, 1);
        DefaultAction defaultAction(c.signal);
        Program p(drawing);
        p.type("LINE 0,0 1,0 \nNEW\nLINE 0,0 2,2 \nLINE 0,0 3,3 \n");
        ASSERT_NE(p.ready(), "");
        ::kill(p.pid(), c.signal);
        EXPECT_EQ(p.wait(), 128 + c.signal);
        const std::string err = p.errors();
        const std::string stem = "plan-" + std::to_string(c.signal);
        const std::vector<std::string> copies = FilesHolding(autosaves(), stem + "_");
        EXPECT_EQ(EntitiesInFile(drawing), 1) << "the drawing itself is not written";
        if (!c.kept) {
            EXPECT_TRUE(copies.empty());
            continue;
        }
        const std::string name = c.signal == SIGTERM ? "SIGTERM" : c.signal == SIGHUP ? "SIGHUP" : "SIGINT";
        EXPECT_NE(err.find(name + ": changes not saved: " + drawing + " (kept in "), std::string::npos) << err;
        EXPECT_NE(err.find(name + ": changes not saved: Drawing"), std::string::npos) << err;
        EXPECT_NE(err.find("ended by " + name), std::string::npos) << err;
        ASSERT_EQ(copies.size(), 1u) << err;
        EXPECT_EQ(EntitiesInFile(autosaves() + "/" + copies[0]), 2);
        EXPECT_FALSE(Exists(vt::host::LockFileOf(drawing)));
    }
}

// Typed input that ends without QUIT (end of file on the terminal) closes the drawings as QUIT
// does: the save question finds no answer, so the changes are kept and the exit status is 3,
// instead of the changes going with the program.
TEST_F(EndSignals, TypedInputEndingWithoutQuitKeepsTheChanges)
{
    const std::string drawing = tmp.file("typed.dwg");
    WriteDrawing(drawing, 1);
    Program p(drawing);
    p.type("LINE 0,0 1,0 \n");
    EXPECT_EQ(p.end(), 3);
    const std::string err = p.errors();
    EXPECT_NE(err.find("changes not saved: " + drawing + " (kept in "), std::string::npos) << err;
    const std::vector<std::string> copies = FilesHolding(autosaves(), "typed_");
    ASSERT_EQ(copies.size(), 1u) << err;
    EXPECT_EQ(EntitiesInFile(autosaves() + "/" + copies[0]), 2);
    EXPECT_EQ(EntitiesInFile(drawing), 1);
}

// A hangup ignored when the program starts (as under nohup) stays ignored: the program goes on.
TEST_F(EndSignals, AnIgnoredHangupStaysIgnored)
{
    struct sigaction ignore {}, was {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &was);
    Program p(""); // a new drawing
    ::sigaction(SIGHUP, &was, nullptr);
    ASSERT_NE(p.ready(), "");
    ::kill(p.pid(), SIGHUP);
    EXPECT_NE(p.ready(), "") << "still running";
    EXPECT_EQ(p.end(), 0);
}

// A signal that ends the host while a drawing's bytes are being written (the test application
// sends it from inside the write) lets the save finish: finishing is sooner done than the
// automatic save that would otherwise have to write the drawing whole. The file holds the
// changes, no automatic save is left for them, the lock goes with the host, and nothing typed
// after the save runs. A Ctrl-C at a terminal abandons the save instead (the file keeps its bytes
// and its inode, no temporary file is left beside it) and the session goes on.
TEST_F(EndSignals, ASaveUnderWayFinishesAtASignalAndAbandonsAtACtrlC)
{
    struct Case {
        int signal;
        bool terminal;
    } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGINT, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        const std::string stem = "saving-" + std::to_string(c.signal), drawing = tmp.file(stem + ".dwg");
        WriteDrawing(drawing, 1);
        const std::string before = ReadFileBytes(drawing);
        struct stat was {};
        ASSERT_EQ(::stat(drawing.c_str(), &was), 0);
        DefaultAction defaultAction(c.signal);
        Program p(drawing, Program::Options{{"VT_TEST_PLUGIN_SIGNAL_IN_SAVE=" + std::to_string(c.signal)},
                                            {"--load", VT_HOST_TEST_PLUGIN},
                                            c.terminal});
        p.type("LINE 0,0 1,0 \nLINE 0,0 1,1 \nQSAVE\nLINE 0,0 5,5 \n");
        if (!c.terminal) {
            EXPECT_EQ(p.wait(), 128 + c.signal);
            const std::string err = p.errors();
            EXPECT_EQ(Occurrences(ReadFileBytes(drawing), "  0\r\nLINE\r\n"), 3u) << "the save finished: " << err;
            EXPECT_TRUE(FilesHolding(autosaves(), stem + "_").empty()) << "nothing was left to keep: " << err;
            EXPECT_FALSE(Exists(vt::host::LockFileOf(drawing)));
        } else {
            // (The terminal ends its lines with "\r\n".)
            EXPECT_NE(p.waitFor("*Cancel* " + drawing + " was not saved; the file is as it was."), "");
            ASSERT_NE(p.ready(), "") << "the session goes on";
            EXPECT_EQ(ReadFileBytes(drawing), before);
            struct stat now {};
            ASSERT_EQ(::stat(drawing.c_str(), &now), 0);
            EXPECT_EQ(now.st_ino, was.st_ino);
            p.type("QUIT\nN\n");
            EXPECT_EQ(p.wait(), 0);
        }
        EXPECT_TRUE(FilesHolding(tmp.path(), vt::arx::SavingInfix()).empty()) << "nothing half-written is left";
    }
}

// ---- signals during long work --------------------------------------------------------------

// The work a signal comes into: drawings large enough that a read, a save or a MOVE ALL of them
// is work of many steps (the drawing layer asks its stop once a record or object), paused by
// the test application at a step in their middle (VT_TEST_PLUGIN_PAUSE_IN) until the signal
// came. So the signal comes while the work is under way whatever the machine's speed, and what
// follows is timed from the test's own sending of it. How often a read or save asks its stop is
// the drawing layer's own test (DrawingStop_test.cpp).
constexpr int kLarge = 20000;
constexpr int kPauseAt = kLarge / 2;
// Within this many seconds of a signal the host acts on it: the work stops.
constexpr double kActedOnWithin = 2.0;
// Within this many seconds of a signal that ends it the host has kept the work and ended: a
// desktop's log-out gives a few seconds before SIGKILL, which the tests send then.
constexpr int kGraceSeconds = 5;

// The program on `drawing` with the test application loaded, paused at the `at`-th step of
// `command`'s work; its log is `log`.
Program::Options PausedIn(const std::string& command, const std::string& log, bool terminal = false, long at = kPauseAt)
{
    return Program::Options{{"VT_TEST_PLUGIN_PAUSE_IN=" + command + " " + std::to_string(at), "VT_TEST_PLUGIN_LOG=" + log},
                            {"--load", VT_HOST_TEST_PLUGIN},
                            terminal};
}

// Waits until the test application says that the work is paused at step `at` (a guard only
// against a hang).
bool WaitForThePause(const std::string& log, long at = kPauseAt)
{
    const std::string line = "paused at " + std::to_string(at) + "\n";
    const auto until = vt::testing::GuardDeadline();
    while (Slurp(log).find(line) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A signal sent now, and what followed: the rest of the transcript's "*Cancel*" line (what the
// stop says), the seconds until it came and until the program ended, and its exit status (-1
// when it had not ended `killAfter` seconds after the signal and was killed).
struct AfterSignal {
    std::string stopLine;
    double stopped = 0, ended = 0;
    int status = 0;
};
AfterSignal SignalAndWait(Program& p, int sig, bool stops, int killAfter)
{
    using Clock = std::chrono::steady_clock;
    const auto sent = Clock::now();
    ::kill(p.pid(), sig);
    AfterSignal a;
    if (stops && p.waitFor("*Cancel*") != "") {
        a.stopped = std::chrono::duration<double>(Clock::now() - sent).count();
        a.stopLine = p.waitFor("\n");
    }
    a.status = p.waitOrKill(killAfter);
    a.ended = std::chrono::duration<double>(Clock::now() - sent).count();
    return a;
}

struct FileState {
    std::string bytes;
    ino_t inode = 0;
    explicit FileState(const std::string& path) : bytes(ReadFileBytes(path))
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) inode = st.st_ino;
    }
    bool operator==(const FileState& o) const { return bytes == o.bytes && inode == o.inode; }
};

// SIGTERM into the OPEN of a large drawing: the read stops within two seconds and the half-read
// drawing is dropped, the drawing open before keeps its change in its automatic save, and the
// host has ended within a log-out's grace.
TEST_F(EndSignals, ASignalDuringAnOpenDropsTheHalfReadDrawingAndEndsAtOnce)
{
    const std::string changed = tmp.file("changed.dwg"), large = tmp.file("large.dwg"), log = tmp.file("plugin.log");
    WriteDrawing(changed, 1);
    WriteLargeDrawing(large, kLarge);
    const FileState largeBefore(large);
    DefaultAction defaultAction(SIGTERM);
    Program p(changed, PausedIn("OPEN", log));
    p.type("LINE 0,0 1,0 \nOPEN\n" + large + "\n");
    ASSERT_TRUE(WaitForThePause(log)) << Slurp(log);
    const AfterSignal a = SignalAndWait(p, SIGTERM, true, vt::testing::GuardSeconds());
    const std::string err = p.errors();
    EXPECT_EQ(a.stopLine, " " + large + " was not opened.\n") << "the read was under way at the signal";
    EXPECT_LE(a.stopped, kActedOnWithin);
    EXPECT_EQ(a.status, 128 + SIGTERM) << err;
    EXPECT_LE(a.ended, kGraceSeconds);
    const std::vector<std::string> copies = FilesHolding(autosaves(), "changed_");
    ASSERT_EQ(copies.size(), 1u) << err;
    EXPECT_EQ(EntitiesInFile(autosaves() + "/" + copies[0]), 2);
    EXPECT_TRUE(FilesHolding(autosaves(), "large_").empty()) << "the half-read drawing held no changes";
    EXPECT_TRUE(FileState(large) == largeBefore);
    EXPECT_FALSE(Exists(vt::host::LockFileOf(large)));
}

// A line, the model space of the drawings of many header variables below.
const char kOneLine[] = "LINE\n  5\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                        " 11\n1.0\n 21\n0.0\n 31\n0.0\n";

// SIGTERM into the OPEN of `text`, written into `folder` as `name`.dwg: the OPEN is paused at the
// last step of its read (counted in a first OPEN of the same drawing) until the signal, and that
// step lets the work go on, so that all the read does after it and the rest of the OPEN run with
// the signal pending. The host has ended by the signal within two seconds of it, the drawing's
// file as it was.
void SignalAtTheLastStepOfAnOpen(const vt::testing::TempDir& folder, const std::string& name, const std::string& text)
{
    const std::string drawing = folder.file(name + ".dwg");
    ASSERT_TRUE(vt::testing::WriteFileBytes(drawing, text));
    const FileState before(drawing);
    long steps = 0;
    {
        const std::string log = folder.file(name + "-count.log");
        Program p("", Program::Options{{"VT_TEST_PLUGIN_PAUSE_IN=OPEN 2000000000", "VT_TEST_PLUGIN_LOG=" + log},
                                       {"--load", VT_HOST_TEST_PLUGIN}});
        p.type("OPEN\n" + drawing + "\n");
        ASSERT_NE(p.ready(), "");
        EXPECT_EQ(p.end(), 0);
        const std::string logged = Slurp(log);
        const size_t at = logged.find("OPEN steps ");
        ASSERT_NE(at, std::string::npos) << logged;
        steps = std::atol(logged.c_str() + at + std::strlen("OPEN steps "));
        ASSERT_GT(steps, 0) << "the read asked its stop";
    }
    const std::string log = folder.file(name + ".log");
    DefaultAction defaultAction(SIGTERM);
    Program p("", Program::Options{{"VT_TEST_PLUGIN_PAUSE_IN=OPEN " + std::to_string(steps) + " on", "VT_TEST_PLUGIN_LOG=" + log},
                                   {"--load", VT_HOST_TEST_PLUGIN}});
    p.type("OPEN\n" + drawing + "\n");
    ASSERT_TRUE(WaitForThePause(log, steps)) << Slurp(log);
    const AfterSignal a = SignalAndWait(p, SIGTERM, false, vt::testing::GuardSeconds());
    EXPECT_EQ(a.status, 128 + SIGTERM) << p.errors();
    EXPECT_LE(a.ended, kActedOnWithin) << "the host ended " << a.ended << " s after the signal";
    EXPECT_TRUE(FileState(drawing) == before);
    EXPECT_FALSE(Exists(vt::host::LockFileOf(drawing)));
}

// SIGTERM into the OPEN of a drawing whose header holds very many variables, which the read once
// went through in time of their square without asking its stop (80,000 variables: the host ended
// some 18 s after the signal), at the last step of the read: the host ends within two seconds.
TEST_F(EndSignals, ASignalDuringTheOpenOfAHeaderOfManyVariablesEndsTheHostWithinTwoSeconds)
{
    for (int variables : {40000, 80000}) {
        const std::string name = "header-" + std::to_string(variables);
        SCOPED_TRACE(name);
        SignalAtTheLastStepOfAnOpen(tmp, name, vt::testing::ManyVariablesDrawing(variables, {kOneLine}));
    }
}

// SIGTERM into the OPEN of a drawing of a spline through many fit points, whose curve the read
// fits and samples for the drawing's extents after its last record, at the last step of the read:
// the host ends within two seconds. Before, that work asked no stop: under the address checker
// the host ended 0.6 s after the signal with 8,000 fit points (3 s on a busy machine) and 3.7 s
// with 32,000.
TEST_F(EndSignals, ASignalDuringTheOpenOfASplineOfManyFitPointsEndsTheHostWithinTwoSeconds)
{
    for (int points : {8000, 32000}) {
        const std::string name = "spline-" + std::to_string(points);
        SCOPED_TRACE(name);
        SignalAtTheLastStepOfAnOpen(tmp, name, vt::testing::OneEntityDrawing(vt::testing::FitPointSpline(points)));
    }
}

// A drawing whose save takes seconds in the build at hand, and the step of its save about one
// second into it. A host saves a drawing of kLarge lines with a change (timed from its having
// opened it to its having saved it, states it reports, and its steps counted by the test
// application); the lines are scaled so that a save takes about kSaveSeconds, and the step is
// the one a second's work into the save (its middle where the largest drawing saves quicker).
// The address checker slows a save many times, a busy machine more: a fixed size would take
// milliseconds in one build and a minute in another.
constexpr double kSaveSeconds = 2.0;
struct SecondsLongSave {
    int lines = 0;
    long oneSecondIn = 0;
};
SecondsLongSave MeasureASave(const std::string& folder)
{
    SecondsLongSave out;
    const std::string drawing = folder + "/measured.dwg", log = folder + "/measured.log";
    WriteLargeDrawing(drawing, kLarge);
    Program p(drawing, PausedIn("QSAVE", log, false, 2000000000));
    p.type("LINE 0,0 777,0 \n");
    if (p.ready() == "") return out;
    const auto began = std::chrono::steady_clock::now();
    p.type("QSAVE\n");
    if (p.ready() == "") return out;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    p.type("QUIT\n");
    if (p.wait() != 0) return out;
    const std::string logged = Slurp(log);
    const size_t at = logged.find("QSAVE steps ");
    if (at == std::string::npos) return out;
    const long steps = std::atol(logged.c_str() + at + std::strlen("QSAVE steps "));
    // Between a twentieth and thirty times kLarge lines (the largest some 100 MB).
    const double scale = std::clamp(kSaveSeconds / std::max(seconds, 1e-3), 0.05, 30.0);
    out.lines = static_cast<int>(kLarge * scale);
    const double perSecond = static_cast<double>(steps) / std::max(seconds, 1e-3);
    out.oneSecondIn = std::max(1L, static_cast<long>(std::min(perSecond, steps * scale / 2)));
    return out;
}

// A signal that ends the host about one second into the save of a drawing whose save takes
// seconds (QSAVE, SAVEAS, CLOSE's save; the signal sent at the save's step that far in, paused at
// until it comes): the save finishes instead of being abandoned and written again whole as an
// automatic save, and within a log-out's grace (SIGKILL after it) the host has ended by the
// signal, the change in the file saved, no automatic save of it, its lock gone with the host,
// nothing half-written left, and the other drawing's change in its automatic save.
TEST_F(EndSignals, ASignalDuringASaveOfALargeDrawingKeepsTheChangeWithinTheGrace)
{
    const SecondsLongSave save = MeasureASave(tmp.path());
    ASSERT_GT(save.lines, 0) << "the save was not measured";
    struct Case {
        const char* command;
        int signal;
        const char* answers; // after the command, before the pause
        bool newName;
    } cases[] = {
        {"QSAVE", SIGTERM, "", false},
        {"SAVEAS", SIGHUP, "saved-as.dwg\n", true},
        {"CLOSE", SIGTERM, "Y\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " of " + std::to_string(save.lines) + " lines");
        const std::string folder = tmp.file(c.command);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        const std::string changed = folder + "/changed.dwg", large = folder + "/large.dwg", log = folder + "/plugin.log";
        const std::string saved = c.newName ? folder + "/saved-as.dwg" : large;
        WriteDrawing(changed, 1);
        WriteLargeDrawing(large, save.lines);
        DefaultAction defaultAction(c.signal);
        Program p(changed, PausedIn(c.command, log, false, save.oneSecondIn));
        p.type("LINE 0,0 1,0 \nOPEN\n" + large + "\nLINE 0,0 777,0 \n" + c.command + "\n" +
               (c.newName ? folder + "/" + c.answers : c.answers));
        ASSERT_TRUE(WaitForThePause(log, save.oneSecondIn)) << Slurp(log);
        const AfterSignal a = SignalAndWait(p, c.signal, false, kGraceSeconds);
        const std::string err = p.errors();
        EXPECT_EQ(a.status, 128 + c.signal) << "ended by the signal, not killed at the end of the grace: " << err;
        const std::string bytes = ReadFileBytes(saved);
        EXPECT_EQ(Occurrences(bytes, "  0\r\nLINE\r\n"), static_cast<size_t>(save.lines) + 1) << err;
        EXPECT_EQ(Occurrences(bytes, " 11\r\n777.0\r\n"), 1u) << "the change is in the file saved";
        EXPECT_TRUE(FilesHolding(autosaves(), "large_").empty()) << "nothing of it was left to keep";
        EXPECT_TRUE(FilesHolding(folder, vt::arx::SavingInfix()).empty()) << "nothing half-written is left";
        EXPECT_FALSE(Exists(vt::host::LockFileOf(large)));
        EXPECT_FALSE(Exists(vt::host::LockFileOf(saved)));
        const std::vector<std::string> copies = FilesHolding(autosaves(), "changed_");
        ASSERT_EQ(copies.size(), 1u) << err;
        EXPECT_EQ(EntitiesInFile(autosaves() + "/" + copies[0]), 2);
        ::unlink((autosaves() + "/" + copies[0]).c_str());
    }
}

// SIGTERM into MOVE ALL of a large drawing: the move stops at its next safe point within two
// seconds of the signal ("*Cancel* <n> of <all> moved"), the drawing's file is left as it was,
// and its automatic save holds the n objects moved, each whole (by the move's displacement), and
// the others where they were. (COPY stops between two objects it copies:
// AcDbDatabase::vtDeepCloneObjects and its test, DrawingStop_test.cpp.)
TEST_F(EndSignals, ASignalDuringAMoveStopsItWithEachObjectWhole)
{
    const std::string drawing = tmp.file("moving.dwg"), log = tmp.file("plugin.log");
    WriteLargeDrawing(drawing, kLarge);
    const FileState before(drawing);
    DefaultAction defaultAction(SIGTERM);
    Program p(drawing, PausedIn("MOVE", log));
    p.type("LINE 0,0 777,0 \nMOVE ALL \n0,0 1,1\n");
    ASSERT_TRUE(WaitForThePause(log)) << Slurp(log);
    const AfterSignal a = SignalAndWait(p, SIGTERM, true, vt::testing::GuardSeconds());
    const std::string err = p.errors();
    EXPECT_LE(a.stopped, kActedOnWithin) << "the move stopped";
    const std::string all = std::to_string(kLarge + 1);
    int moved = -1;
    ASSERT_EQ(std::sscanf(a.stopLine.c_str(), (" %d of " + all + " moved").c_str(), &moved), 1) << a.stopLine;
    EXPECT_GE(moved, kPauseAt);
    EXPECT_LT(moved, kLarge) << "the move was under way at the signal";
    EXPECT_EQ(a.status, 128 + SIGTERM) << err;
    EXPECT_TRUE(FileState(drawing) == before);
    const std::vector<std::string> copies = FilesHolding(autosaves(), "moving_");
    ASSERT_EQ(copies.size(), 1u) << err;
    // Each line by where its ends lie along x: drawn from 0 to 1 (or 777), moved from 1 to 2.
    std::map<std::string, size_t> lines;
    const std::string kept = ReadFileBytes(autosaves() + "/" + copies[0]);
    for (size_t at = kept.find("  0\r\nLINE\r\n"); at != std::string::npos; at = kept.find("  0\r\nLINE\r\n", at + 1)) {
        auto x = [&](const char* code) {
            const size_t from = kept.find(code, at) + std::strlen(code);
            return kept.substr(from, kept.find("\r\n", from) - from);
        };
        ++lines[x(" 10\r\n") + " to " + x(" 11\r\n")];
    }
    const std::map<std::string, size_t> expected = {
        {"0.0 to 1.0", static_cast<size_t>(kLarge - moved)}, {"1.0 to 2.0", static_cast<size_t>(moved)}, {"0.0 to 777.0", 1}};
    EXPECT_EQ(lines, expected) << "each line moved whole or not at all; the one drawn last not at all";
}

// Ctrl-C typed at a terminal into MOVE ALL of a large drawing cancels the command at its next
// safe point ("*Cancel* <n> of <all> moved") and the session goes on.
TEST_F(EndSignals, CtrlCDuringAMoveCancelsItAndTheSessionGoesOn)
{
    const std::string drawing = tmp.file("typed.dwg"), log = tmp.file("plugin.log");
    WriteLargeDrawing(drawing, kLarge);
    Program p(drawing, PausedIn("MOVE", log, true));
    p.type("MOVE ALL \n0,0 1,1\n");
    ASSERT_TRUE(WaitForThePause(log)) << Slurp(log);
    p.type("\x03"); // Ctrl-C: the terminal sends SIGINT to the program
    ASSERT_NE(p.waitFor("*Cancel* "), "");
    int moved = -1;
    ASSERT_EQ(std::sscanf(p.waitFor("moved").c_str(), ("%d of " + std::to_string(kLarge) + " moved").c_str(), &moved), 1);
    EXPECT_GE(moved, kPauseAt);
    EXPECT_LT(moved, kLarge);
    p.type("QUIT\nN\n");
    EXPECT_EQ(p.wait(), 0) << "the session went on to its QUIT";
}

} // namespace
