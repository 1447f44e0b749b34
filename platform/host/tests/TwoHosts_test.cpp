// TwoHosts_test.cpp: one drawing and two hosts (the program run as real processes beside the
// test's own host): the lock beside an open drawing, read-only opening, taking over a lock left
// by a host that ended, hosts racing to open; a save of a file changed on disk; and the end of
// the program on SIGTERM and SIGHUP, its changes kept: a read or save under way stopped, a long
// command stopped at its next safe point, within two seconds of the signal.
#include "platform/host/tests/HostFixture.h"
#include "platform/host/tests/HostProgram.h"

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/DrawingFile.h"
#include "platform/host/DrawingLock.h"
#include "platform/win32/path_map.h"
#include "testing/SpawnedProgram.h"
#include "testing/UiScript.h"

#include <gtest/gtest-spi.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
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
    const int status = vt::testing::WaitChild(pid, 60);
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

// A signal that comes while a drawing's bytes are being written (the test application sends
// it from inside the write): the save is abandoned at its next check of the stop (the file keeps
// its bytes and its inode, and no temporary file is left beside it), and the automatic save
// holds the changes the save would have written.
TEST_F(EndSignals, ASignalDuringASaveAbandonsItAndKeepsTheChanges)
{
    const std::string drawing = tmp.file("saving.dwg");
    WriteDrawing(drawing, 1);
    const std::string before = ReadFileBytes(drawing);
    struct stat was {};
    ASSERT_EQ(::stat(drawing.c_str(), &was), 0);
    DefaultAction defaultAction(SIGTERM);
    Program p(drawing, {"VT_TEST_PLUGIN_SIGNAL_IN_SAVE=" + std::to_string(SIGTERM)}, {"--load", VT_HOST_TEST_PLUGIN});
    p.type("LINE 0,0 1,0 \nLINE 0,0 1,1 \nQSAVE\nLINE 0,0 5,5 \n");
    EXPECT_NE(p.waitFor("*Cancel* " + drawing + " was not saved; the file is as it was.\n"), "");
    EXPECT_EQ(p.wait(), 128 + SIGTERM);
    const std::string err = p.errors();
    EXPECT_EQ(ReadFileBytes(drawing), before) << "the save was abandoned: " << err;
    struct stat now {};
    ASSERT_EQ(::stat(drawing.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_TRUE(FilesHolding(tmp.path(), vt::arx::SavingInfix()).empty()) << "nothing half-written is left";
    EXPECT_NE(err.find("SIGTERM: changes not saved: " + drawing + " (kept in "), std::string::npos) << err;
    const std::vector<std::string> copies = FilesHolding(autosaves(), "saving_");
    ASSERT_EQ(copies.size(), 1u) << err;
    EXPECT_EQ(EntitiesInFile(autosaves() + "/" + copies[0]), 3) << "the line after the QSAVE was never drawn";
}

// ---- signals during long work --------------------------------------------------------------

// How far into a long read, save or command a signal comes (as a log-out would): the test waits
// for the work to have begun, then this long.
constexpr auto kIntoTheWork = std::chrono::seconds(1);
// Within this many seconds of a signal the host acts on it: the work stops (and where that
// leaves no large drawing to keep, the host has ended).
constexpr double kActedOnWithin = 2.0;

// A signal sent now, and what followed: the rest of the transcript's "*Cancel*" line (what the
// stop says), the seconds until it came and until the program ended, and its exit status.
struct AfterSignal {
    std::string stopLine;
    double stopped = 0, ended = 0;
    int status = 0;
};
AfterSignal SignalAndWait(Program& p, int sig, int guardSeconds = 60)
{
    using Clock = std::chrono::steady_clock;
    const auto sent = Clock::now();
    ::kill(p.pid(), sig);
    AfterSignal a;
    const bool said = p.waitFor("*Cancel*") != "";
    a.stopped = std::chrono::duration<double>(Clock::now() - sent).count();
    if (said) a.stopLine = p.waitFor("\n");
    a.status = p.wait(guardSeconds);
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

// SIGTERM a second into the OPEN of a drawing large enough to take seconds to read (200,000
// lines, a read of several seconds in an unoptimised build): the read stops and the half-read
// drawing is dropped, the drawing open before keeps its change in its automatic save, and the
// host has ended within two seconds of the signal.
TEST_F(EndSignals, ASignalDuringAnOpenDropsTheHalfReadDrawingAndEndsWithinTwoSeconds)
{
    const std::string changed = tmp.file("changed.dwg"), large = tmp.file("large.dwg");
    WriteDrawing(changed, 1);
    WriteLargeDrawing(large, 200000);
    const FileState largeBefore(large);
    DefaultAction defaultAction(SIGTERM);
    Program p(changed);
    p.type("LINE 0,0 1,0 \nOPEN\n" + large + "\n");
    ASSERT_NE(p.waitFor("Enter name of drawing to open: " + large + "\n"), "");
    std::this_thread::sleep_for(kIntoTheWork);
    const AfterSignal a = SignalAndWait(p, SIGTERM);
    const std::string err = p.errors();
    EXPECT_EQ(a.stopLine, " " + large + " was not opened.\n") << "the read was under way at the signal";
    EXPECT_EQ(a.status, 128 + SIGTERM) << err;
    EXPECT_LE(a.ended, kActedOnWithin);
    const std::vector<std::string> copies = FilesHolding(autosaves(), "changed_");
    ASSERT_EQ(copies.size(), 1u) << err;
    EXPECT_EQ(EntitiesInFile(autosaves() + "/" + copies[0]), 2);
    EXPECT_TRUE(FilesHolding(autosaves(), "large_").empty()) << "the half-read drawing held no changes";
    EXPECT_TRUE(FileState(large) == largeBefore);
    EXPECT_FALSE(Exists(vt::host::LockFileOf(large)));
}

// SIGTERM a second into the QSAVE of a drawing large enough to take seconds to save (100,000
// lines): the save is abandoned (the file keeps its bytes and its inode, no temporary file is
// left), the other drawing keeps its change in its automatic save, and the host has ended within
// two seconds of the signal. (A drawing whose save is abandoned with changes of its own keeps
// them in its automatic save: ASignalDuringASaveAbandonsItAndKeepsTheChanges.)
TEST_F(EndSignals, ASignalDuringASaveOfALargeDrawingAbandonsItWithinTwoSeconds)
{
    const std::string changed = tmp.file("changed.dwg"), large = tmp.file("large.dwg");
    WriteDrawing(changed, 1);
    WriteLargeDrawing(large, 100000);
    const FileState largeBefore(large);
    DefaultAction defaultAction(SIGTERM);
    Program p(changed);
    p.type("LINE 0,0 1,0 \nOPEN\n" + large + "\n");
    ASSERT_NE(p.ready(), "");
    p.type("QSAVE\n");
    ASSERT_NE(p.waitFor("Command: QSAVE\n"), "");
    std::this_thread::sleep_for(kIntoTheWork);
    const AfterSignal a = SignalAndWait(p, SIGTERM);
    const std::string err = p.errors();
    EXPECT_EQ(a.stopLine, " " + large + " was not saved; the file is as it was.\n") << "the save was under way at the signal";
    EXPECT_EQ(a.status, 128 + SIGTERM) << err;
    EXPECT_LE(a.ended, kActedOnWithin);
    EXPECT_TRUE(FileState(large) == largeBefore);
    EXPECT_TRUE(FilesHolding(tmp.path(), vt::arx::SavingInfix()).empty()) << "nothing half-written is left";
    const std::vector<std::string> copies = FilesHolding(autosaves(), "changed_");
    ASSERT_EQ(copies.size(), 1u) << err;
    EXPECT_EQ(EntitiesInFile(autosaves() + "/" + copies[0]), 2);
    EXPECT_TRUE(FilesHolding(autosaves(), "large_").empty()) << "the large drawing held no changes";
}

// SIGTERM a second into COPY ALL of 100,000 lines: the copy stops at its next safe point within
// two seconds of the signal ("*Cancel* <n> of 100001 copied"), the drawing's file is left as it
// was, and its automatic save holds the line drawn before and the n copies, each whole (moved by
// the copy's displacement). The host ends once that automatic save is written: a drawing of
// 100,000 lines is written as long as a save of it takes, seconds in an unoptimised build.
TEST_F(EndSignals, ASignalDuringACopyStopsItWithEachCopyWhole)
{
    const std::string drawing = tmp.file("copying.dwg");
    WriteLargeDrawing(drawing, 100000);
    const FileState before(drawing);
    DefaultAction defaultAction(SIGTERM);
    Program p(drawing);
    p.type("LINE 0,0 777,0 \nCOPY ALL \n0,0 1,1\n");
    ASSERT_NE(p.waitFor("Specify second point: 1,1\n"), "");
    std::this_thread::sleep_for(kIntoTheWork);
    const AfterSignal a = SignalAndWait(p, SIGTERM, 600);
    const std::string err = p.errors();
    EXPECT_LE(a.stopped, kActedOnWithin) << "the copy stopped";
    int copied = -1;
    ASSERT_EQ(std::sscanf(a.stopLine.c_str(), " %d of 100001 copied", &copied), 1) << a.stopLine;
    EXPECT_LT(copied, 100001) << "the copy was under way at the signal";
    EXPECT_EQ(a.status, 128 + SIGTERM) << err;
    EXPECT_TRUE(FileState(drawing) == before);
    const std::vector<std::string> copies = FilesHolding(autosaves(), "copying_");
    ASSERT_EQ(copies.size(), 1u) << err;
    const std::string kept = ReadFileBytes(autosaves() + "/" + copies[0]);
    EXPECT_EQ(Occurrences(kept, "  0\r\nLINE\r\n"), 100001u + static_cast<size_t>(copied));
    EXPECT_EQ(Occurrences(kept, " 11\r\n777.0\r\n"), 1u) << "the line drawn before";
    EXPECT_EQ(Occurrences(kept, " 10\r\n1.0\r\n 20\r\n1.0\r\n 30\r\n0.0\r\n 11\r\n2.0\r\n 21\r\n1.0\r\n"), static_cast<size_t>(copied))
        << "each copy moved whole";
}

// Ctrl-C at a terminal a second into COPY ALL of 100,000 lines cancels the command at its next
// safe point ("*Cancel* <n> of 100000 copied", each copy whole) and the session goes on.
TEST_F(EndSignals, CtrlCDuringACopyCancelsItAndTheSessionGoesOn)
{
    const std::string drawing = tmp.file("typed.dwg");
    WriteLargeDrawing(drawing, 100000);
    Program p(drawing, Program::Options{{}, {}, true});
    p.type("COPY ALL \n0,0 1,1\n");
    ASSERT_NE(p.waitFor("Specify second point: "), "");
    std::this_thread::sleep_for(kIntoTheWork);
    p.type("\x03"); // Ctrl-C: the terminal sends SIGINT to the program
    ASSERT_NE(p.waitFor("*Cancel* "), "");
    int copied = -1;
    ASSERT_EQ(std::sscanf(p.waitFor("copied").c_str(), "%d of 100000 copied", &copied), 1);
    EXPECT_LT(copied, 100000);
    p.type("QUIT\nN\n");
    EXPECT_EQ(p.wait(), 0) << "the session went on to its QUIT";
}

} // namespace
