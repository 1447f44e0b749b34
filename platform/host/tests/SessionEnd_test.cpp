// SessionEnd_test.cpp: the ways a session of the program ends or could lose work, with the
// program run as a real process: output whose reader has gone.
#include "platform/host/tests/HostFixture.h"
#include "platform/host/tests/HostProgram.h"
#include "platform/win32/ui.h"

#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "platform/host/AutosaveCopies.h"
#include "platform/host/DrawingLock.h"

namespace {

using namespace host_program;

class SessionEnd : public ::testing::Test {
protected:
    vt::testing::TempDir tmp;
    std::string autosaves() const { return vt::win32::DriveFolder('C') + "/Vellumtide/Autosave"; }
};

// The transcript goes through a pipe whose reader has ended (`| tee log` closed): the host goes
// on, and a signal then still keeps every change in an automatic save and names it on standard
// error, instead of the host dying of SIGPIPE while it prints.
TEST_F(SessionEnd, AClosedOutputEndsNeitherTheSessionNorTheKeepingOfItsChanges)
{
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        const std::string stem = "piped-" + std::to_string(sig);
        const std::string drawing = tmp.file(stem + ".dwg");
        WriteDrawing(drawing, 1);
        DefaultAction defaultAction(sig);
        Program p(drawing);
        ASSERT_NE(p.ready(), "");
        p.closeOutput();
        // Each PNGOUT's file shows that the commands typed before it have run.
        p.type("LINE 0,0 1,0 \nPNGOUT " + tmp.file(stem + "-1.png") + "\n");
        ASSERT_TRUE(WaitForFile(tmp.file(stem + "-1.png")));
        p.type("LINE 0,0 2,0 \nPNGOUT " + tmp.file(stem + "-2.png") + "\n");
        ASSERT_TRUE(WaitForFile(tmp.file(stem + "-2.png")));
        ::kill(p.pid(), sig);
        EXPECT_EQ(p.wait(), 128 + sig);
        const std::string err = p.errors();
        EXPECT_NE(err.find("changes not saved: " + drawing + " (kept in "), std::string::npos) << err;
        const std::vector<std::string> copies = FilesHolding(autosaves(), stem + "_");
        ASSERT_EQ(copies.size(), 1u) << err;
        EXPECT_EQ(EntitiesInFile(autosaves() + "/" + copies[0]), 3) << err;
        EXPECT_EQ(EzdxfModelLines(autosaves() + "/" + copies[0]), 3) << "an independent reader agrees";
    }
}

} // namespace

namespace {

using namespace host_program;

class ReplaceQuestion : public HostFixture {};

// A save or a picture (PNGOUT, VTSNAP) to a name chosen by the user onto a file that is there
// already asks first; no, the default or an unclear answer followed by no leave the file as it was.
TEST_F(ReplaceQuestion, AFileThereAlreadyIsReplacedOnlyWhenTheUserSaysSo)
{
    struct Case {
        const char* id;
        const char* command; // followed by the path
        const char* answers;
        int asked;
        bool replaced;
    } cases[] = {
        {"SAVEAS, no", "SAVEAS", "N\n", 1, false},
        {"SAVEAS, the default is no", "SAVEAS", "\n", 1, false},
        {"SAVEAS, unclear, then yes", "SAVEAS", "J\nY\n", 2, true},
        {"SAVE with a name, yes", "SAVE", "_Y\n", 1, true},
        {"PNGOUT, no", "PNGOUT", "N\n", 1, false},
        {"PNGOUT, the default is no", "PNGOUT", "\n", 1, false},
        {"PNGOUT, yes", "PNGOUT", "Y\n", 1, true},
        {"VTSNAP, no", "VTSNAP", "No\n", 1, false},
        {"VTSNAP, yes", "VTSNAP", "Yes\n", 1, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string path = tmp.file("colleague-" + std::to_string(++n) + ".dwg");
        WriteDrawing(path, 5);
        const std::string before = vt::testing::ReadFileBytes(path);
        const std::string t = run("LINE 0,0 1,0 \n" + std::string(c.command) + " " + path + "\n" + c.answers);
        size_t asked = 0;
        const std::string question = path + " already exists. Replace it? [Yes/No] <No>: ";
        for (size_t at = t.find(question); at != std::string::npos; at = t.find(question, at + 1)) ++asked;
        EXPECT_EQ(asked, static_cast<size_t>(c.asked)) << t;
        EXPECT_EQ(vt::testing::ReadFileBytes(path) != before, c.replaced) << t;
        if (!c.replaced) {
            const bool save = std::string(c.command).find("SAVE") == 0;
            EXPECT_NE(t.find(path + (save ? " was not saved." : " was not written.")), std::string::npos) << t;
        }
        run("CLOSE\nN\nNEW\n");
    }
}

// The drawing's own file is no other file: saving it again asks nothing.
TEST_F(ReplaceQuestion, TheDrawingsOwnFileIsSavedWithoutTheQuestion)
{
    const std::string path = tmp.file("own.dwg");
    run("LINE 0,0 1,0 \nSAVEAS " + path + "\n");
    ASSERT_EQ(EntitiesInFile(path), 1);
    const std::string t = run("LINE 0,0 2,0 \nSAVEAS " + path + "\nLINE 0,0 3,0 \nSAVE\n\nQSAVE\n");
    EXPECT_EQ(t.find("already exists"), std::string::npos) << t;
    EXPECT_EQ(EntitiesInFile(path), 3);
}

// The program run by a script answers the question as any other: the script's next line.
TEST_F(ReplaceQuestion, AScriptAnswersTheQuestionWithItsNextLine)
{
    const std::string path = tmp.file("kept.dwg");
    WriteDrawing(path, 5);
    const std::string script = tmp.file("saveas.scr");
    std::ofstream(script) << "LINE 0,0 1,0 \nSAVEAS " << path << "\nNo\nQUIT\nN\n";
    Program p("", Program::Options{{}, {"--script", script}, false});
    const std::string t = p.waitFor("Command: QUIT");
    EXPECT_NE(t.find(path + " already exists. Replace it? [Yes/No] <No>: No"), std::string::npos) << t;
    EXPECT_EQ(p.wait(), 0);
    EXPECT_EQ(EntitiesInFile(path), 5);
}

// In a script run a picture replaces a file only on the script's Yes line; a script whose next
// line is no answer keeps the file, says the default was taken, and runs that line as written.
TEST_F(ReplaceQuestion, AScriptReplacesAPictureOnlyOnItsYesLine)
{
    struct Case {
        const char* id;
        const char* after; // the script's line after the PNGOUT ("": PNGOUT of another picture)
        bool replaced;
    } cases[] = {
        {"yes", "Yes", true},
        {"no", "N", false},
        {"a command", "", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string folder = tmp.file("script-" + std::to_string(++n));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string path = folder + "/plan.png", script = folder + "/pictures.scr";
        std::ofstream(path) << "a picture of yesterday";
        const std::string after = *c.after ? c.after : "PNGOUT " + folder + "/next.png";
        std::ofstream(script) << "LINE 0,0 1,0 \nPNGOUT " << path << "\n" << after << "\nQUIT\nN\n";
        Program p("", Program::Options{{}, {"--script", script}, false});
        const std::string t = p.waitFor("Command: QUIT");
        EXPECT_EQ(p.wait(), 0);
        EXPECT_EQ(vt::testing::ReadFileBytes(path).compare(0, 4, "\x89PNG") == 0, c.replaced) << t;
        if (c.replaced) continue;
        EXPECT_EQ(vt::testing::ReadFileBytes(path), "a picture of yesterday");
        EXPECT_NE(t.find(path + " was not written."), std::string::npos) << t;
        if (*c.after) continue;
        EXPECT_NE(t.find(path + " already exists. Replace it? [Yes/No] <No>: No (the script gives no answer here: "
                                "the default)"),
                  std::string::npos)
            << t;
        EXPECT_EQ(vt::testing::ReadFileBytes(folder + "/next.png").compare(0, 4, "\x89PNG"), 0) << "the line after ran: " << t;
    }
}

} // namespace

namespace {

using namespace host_program;

class Autosaves : public SessionEnd {
protected:
    // The copies of drawings of that title in the autosave folder.
    std::vector<std::string> copiesOf(const std::string& title) { return FilesHolding(autosaves(), title + "_"); }
};

// Two drawings of one name in two folders: each change is kept in a copy of its own, and the
// signal's message names each drawing with its own copy.
TEST_F(Autosaves, TwoDrawingsOfOneNameKeepACopyEach)
{
    ASSERT_EQ(::mkdir(tmp.file("a").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(tmp.file("b").c_str(), 0700), 0);
    const std::string a = tmp.file("a/twin.dwg"), b = tmp.file("b/twin.dwg");
    WriteDrawing(a, 1);
    WriteDrawing(b, 1);
    DefaultAction defaultAction(SIGTERM);
    Program p(a);
    p.type("LINE 0,0 1,0 \nOPEN " + b + "\nLINE 0,0 2,0 \nLINE 0,0 3,0 \n");
    ASSERT_NE(p.ready(), "");
    ::kill(p.pid(), SIGTERM);
    EXPECT_EQ(p.wait(), 128 + SIGTERM);
    const std::string err = p.errors();
    const std::vector<std::string> copies = copiesOf("twin");
    ASSERT_EQ(copies.size(), 2u) << err;
    std::map<std::string, int> entitiesOf; // drawing -> entities in the copy the message names
    for (const std::string& drawing : {a, b}) {
        const std::string said = "changes not saved: " + drawing + " (kept in ";
        const size_t at = err.find(said);
        ASSERT_NE(at, std::string::npos) << err;
        const size_t from = at + said.size();
        const std::string copy = err.substr(from, err.find(')', from) - from);
        entitiesOf[drawing] = EzdxfModelLines(copy);
    }
    EXPECT_EQ(entitiesOf[a], 2) << err;
    EXPECT_EQ(entitiesOf[b], 3) << err;
}

// Sessions one after the other: the next session is told of the copy a signal left and may open
// it; its own copy, under a name of its own, then holds that copy's work too, which goes; a
// save removes the copy it was opened from, and nothing is offered after it.
TEST_F(Autosaves, TheNextSessionOffersTheCopyAndNeverWritesOverIt)
{
    const std::string drawing = tmp.file("sessions.dwg");
    WriteDrawing(drawing, 1);
    DefaultAction defaultAction(SIGTERM);
    {
        Program first(drawing);
        first.type("LINE 0,0 1,0 \n");
        ASSERT_NE(first.ready(), "");
        ::kill(first.pid(), SIGTERM);
        ASSERT_EQ(first.wait(), 128 + SIGTERM);
    }
    const std::vector<std::string> firstCopies = copiesOf("sessions");
    ASSERT_EQ(firstCopies.size(), 1u);
    const std::string firstCopy = autosaves() + "/" + firstCopies[0];
    {
        Program second(drawing);
        second.type("Y\nLINE 0,0 2,0 \n");
        const std::string t = second.ready();
        EXPECT_NE(t.find("An automatic save of " + drawing + " is kept in " + firstCopy + " ("), std::string::npos) << t;
        ::kill(second.pid(), SIGTERM);
        ASSERT_EQ(second.wait(), 128 + SIGTERM);
    }
    std::vector<std::string> copies = copiesOf("sessions");
    ASSERT_EQ(copies.size(), 1u) << "the copy opened went once the second session's copy held its work";
    ASSERT_NE(copies[0], firstCopies[0]) << "the first session's copy is not written over";
    const std::string secondCopy = autosaves() + "/" + copies[0];
    EXPECT_EQ(EntitiesInFile(secondCopy), 3) << "the copy opened, and the change made on it";
    {
        Program third(drawing);
        third.type("Y\nQSAVE\n");
        const std::string t = third.ready();
        EXPECT_NE(t.find(" is kept in " + secondCopy + " ("), std::string::npos) << t;
        EXPECT_EQ(third.end(), 0);
    }
    EXPECT_EQ(EntitiesInFile(drawing), 3);
    EXPECT_FALSE(Exists(secondCopy)) << "saved: the copy is no longer needed";
    {
        Program fourth(drawing);
        const std::string t = fourth.ready();
        EXPECT_EQ(t.find("An automatic save of"), std::string::npos) << "its work saved, no copy is left: " << t;
        EXPECT_EQ(fourth.end(), 0);
    }
}

// A copy declined is removed, one taken stays until the drawing is saved, and a question
// without answer keeps it.
TEST_F(Autosaves, ACopyDeclinedIsRemovedAndOneUnansweredIsKept)
{
    struct Case {
        const char* id;
        const char* answer; // after OPEN
        bool kept;
        int entities; // in the document opened
    } cases[] = {
        {"no", "N\n", false, 1},
        {"yes, the default", "\n", true, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string title = "offered-" + std::to_string(++n);
        const std::string drawing = tmp.file(title + ".dwg");
        WriteDrawing(drawing, 1);
        {
            vt::host::Host first;
            ASSERT_TRUE(first.start(vt::host::HostOptions{}));
            first.feed("OPEN " + drawing + "\nLINE 0,0 1,0 \nVTAUTOSAVE\n");
            first.stop(); // ends without saving, as a killed session does
        }
        ASSERT_EQ(copiesOf(title).size(), 1u);
        const std::string copy = autosaves() + "/" + copiesOf(title)[0];
        vt::host::Host next;
        ASSERT_TRUE(next.start(vt::host::HostOptions{}));
        next.feed("OPEN " + drawing + "\n" + c.answer);
        EXPECT_NE(next.transcript().find("An automatic save of " + drawing), std::string::npos) << next.transcript();
        EXPECT_EQ(Exists(copy), c.kept) << next.transcript();
        EXPECT_EQ(vt::host::CurrentSpaceEntities(acDocManager->curDocument()).size(), static_cast<size_t>(c.entities));
        EXPECT_EQ(acDocManager->curDocument()->vtModified(), c.entities == 2);
        next.stop();
    }
    // Piped input that ends before the question is answered is a script without an answer: the
    // copy, newer than the file, is opened by default, and the save question that then finds
    // no answer keeps its work in a copy again (exit 3); the file is not written.
    const std::string drawing = tmp.file("unanswered.dwg");
    WriteDrawing(drawing, 1);
    {
        vt::host::Host first;
        ASSERT_TRUE(first.start(vt::host::HostOptions{}));
        first.feed("OPEN " + drawing + "\nLINE 0,0 1,0 \nVTAUTOSAVE\n");
        first.stop();
    }
    ASSERT_EQ(copiesOf("unanswered").size(), 1u);
    Program p(drawing);
    EXPECT_EQ(p.end(), 3);
    const std::vector<std::string> copies = copiesOf("unanswered");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(EntitiesInFile(autosaves() + "/" + copies[0]), 2);
    EXPECT_EQ(EntitiesInFile(drawing), 1);
}

// The copy standard error names for that drawing ("changes not saved: <drawing> (kept in
// <copy>)"); "" when it names none.
std::string KeptIn(const std::string& errors, const std::string& drawing)
{
    const std::string said = "changes not saved: " + drawing + " (kept in ";
    const size_t at = errors.find(said);
    if (at == std::string::npos) return "";
    const size_t from = at + said.size();
    return errors.substr(from, errors.find(')', from) - from);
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

// A copy is no save of the drawing: after an automatic save the database still names the
// drawing's file, and a drawing opened from its copy names its own file too (applications look
// it up by that name), the copy as the file it was read from.
TEST_F(Autosaves, TheDatabaseNamesTheDrawingsOwnFileThroughItsCopies)
{
    const std::string drawing = tmp.file("named.dwg");
    const std::string windows = vt::win32::PosixToWindowsPath(drawing);
    WriteDrawing(drawing, 1);
    auto fileOf = [] {
        const ACHAR* name = nullptr;
        acDocManager->curDocument()->database()->getFilename(name);
        return std::string(name ? name : "");
    };
    {
        vt::host::Host first;
        ASSERT_TRUE(first.start(vt::host::HostOptions{}));
        first.feed("OPEN " + drawing + "\nLINE 0,0 1,0 \nVTAUTOSAVE\n");
        ASSERT_EQ(copiesOf("named").size(), 1u) << first.transcript();
        EXPECT_EQ(fileOf(), windows);
        first.stop();
    }
    vt::host::Host next;
    ASSERT_TRUE(next.start(vt::host::HostOptions{}));
    next.feed("OPEN " + drawing + "\nY\n");
    ASSERT_NE(next.transcript().find(" is opened from its automatic save "), std::string::npos) << next.transcript();
    EXPECT_EQ(fileOf(), windows);
    const std::string read = acDocManager->curDocument()->database()->originalFileName();
    EXPECT_EQ(read.substr(read.size() - 4), ".sv$") << read;
    next.feed("QSAVE\n");
    EXPECT_EQ(fileOf(), windows);
    EXPECT_EQ(EntitiesInFile(drawing), 2);
    EXPECT_TRUE(copiesOf("named").empty());
    next.stop();
}

// Two hosts on one drawing, the second read-only, both logged out: two copies. The next opening
// lists both, the newest first, with their times and hosts, and opens the one chosen; after its
// save the other copy is still offered, until it is declined.
TEST_F(Autosaves, TwoHostsLeaveTwoCopiesAndEachIsOfferedUntilSavedOrDeclined)
{
    const std::string drawing = tmp.file("shared.dwg");
    WriteDrawing(drawing, 1);
    std::string ownerCopy, readerCopy;
    {
        DefaultAction defaultAction(SIGTERM);
        Program owner(drawing);
        owner.type("LINE 0,0 1,0 \n");
        ASSERT_NE(owner.ready(), "");
        Program reader(drawing);
        reader.type("LINE 0,0 2,0 \nLINE 0,0 3,0 \n");
        const std::string t = reader.ready();
        ASSERT_NE(t.find("It is opened read-only"), std::string::npos) << t;
        ::kill(owner.pid(), SIGTERM);
        ASSERT_EQ(owner.wait(), 128 + SIGTERM);
        ownerCopy = KeptIn(owner.errors(), drawing);
        ::kill(reader.pid(), SIGTERM);
        ASSERT_EQ(reader.wait(), 128 + SIGTERM);
        readerCopy = KeptIn(reader.errors(), drawing);
    }
    ASSERT_NE(ownerCopy, "");
    ASSERT_NE(readerCopy, "");
    ASSERT_EQ(copiesOf("shared").size(), 2u);
    // The owner was logged out first: its copy is the older by a minute (the file system's clock
    // may give two writes a few milliseconds apart one time).
    struct stat st {};
    ASSERT_EQ(::stat(readerCopy.c_str(), &st), 0);
    const struct timespec earlier[2] = {{st.st_mtim.tv_sec - 60, 0}, {st.st_mtim.tv_sec - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, ownerCopy.c_str(), earlier, 0), 0);
    {
        Program next(drawing);
        next.type("Y\nQSAVE\n");
        const std::string t = next.ready();
        const std::string listed = "2 automatic saves of " + drawing + " hold work its file may not, the newest first:\n  " +
                                   readerCopy + " (";
        ASSERT_NE(t.find(listed), std::string::npos) << t;
        const size_t second = t.find("\n  " + ownerCopy + " (", t.find(listed));
        EXPECT_NE(second, std::string::npos) << t;
        // Each with its time and host: "<copy> (2026-12-17 01:30, process 4242 on ws-3)".
        const size_t from = t.find(listed) + listed.size();
        const std::string origin = t.substr(from, t.find('\n', from) - from);
        EXPECT_NE(origin.find(", process "), std::string::npos) << origin;
        EXPECT_NE(origin.find(" on "), std::string::npos) << origin;
        EXPECT_NE(t.find("An automatic save of " + drawing + " is kept in " + readerCopy), std::string::npos) << t;
        EXPECT_NE(t.find("Its other automatic saves are kept"), std::string::npos) << t;
        EXPECT_EQ(next.end(), 0);
    }
    EXPECT_EQ(EntitiesInFile(drawing), 3) << "the reader's work, chosen and saved";
    EXPECT_FALSE(Exists(readerCopy)) << "saved: its copy goes";
    ASSERT_TRUE(Exists(ownerCopy)) << "the other copy's work is not in the file";
    {
        Program after(drawing);
        after.type("N\n");
        const std::string t = after.ready();
        EXPECT_NE(t.find("An automatic save of " + drawing + " is kept in " + ownerCopy + " ("), std::string::npos) << t;
        EXPECT_NE(t.find("The automatic save " + ownerCopy + " is removed."), std::string::npos) << t;
        EXPECT_EQ(after.end(), 0);
    }
    EXPECT_TRUE(copiesOf("shared").empty());
    EXPECT_EQ(EntitiesInFile(drawing), 3);
}

// A session declines the copy offered, works on and is logged out: the copy declined is gone,
// the one its work left is offered next, and holds that work.
TEST_F(Autosaves, AfterADeclinedOfferTheWorkDoneThenIsOffered)
{
    const std::string drawing = tmp.file("declined.dwg");
    WriteDrawing(drawing, 1);
    const std::string declined = ChangedAndLoggedOut(drawing, "LINE 0,0 1,0 \n");
    ASSERT_NE(declined, "");
    const std::string later = ChangedAndLoggedOut(drawing, "N\nLINE 0,0 2,0 \nLINE 0,0 3,0 \nLINE 0,0 4,0 \n");
    ASSERT_NE(later, "");
    EXPECT_FALSE(Exists(declined));
    Program next(drawing);
    next.type("Y\nQSAVE\n");
    const std::string t = next.ready();
    EXPECT_NE(t.find("An automatic save of " + drawing + " is kept in " + later + " ("), std::string::npos) << t;
    EXPECT_EQ(next.end(), 0);
    EXPECT_EQ(EntitiesInFile(drawing), 4);
    EXPECT_TRUE(copiesOf("declined").empty());
}

// Another program saved the drawing after the log-out: the copy, older than the file now, still
// holds work the file does not. It is offered, and the question says the file was written after it.
TEST_F(Autosaves, ACopyOlderThanTheFileIsStillOffered)
{
    const std::string drawing = tmp.file("older.dwg");
    WriteDrawing(drawing, 1);
    const std::string copy = ChangedAndLoggedOut(drawing, "LINE 0,0 1,0 \n");
    ASSERT_NE(copy, "");
    WriteDrawing(drawing, 5);
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    const struct timespec later[2] = {{st.st_mtim.tv_sec + 60, 0}, {st.st_mtim.tv_sec + 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, drawing.c_str(), later, 0), 0);
    Program next(drawing);
    next.type("Y\nQSAVE\n");
    const std::string t = next.ready();
    EXPECT_NE(t.find("An automatic save of " + drawing + " is kept in " + copy + " ("), std::string::npos) << t;
    EXPECT_NE(t.find("; the file was written after it. Open the automatic save instead?"), std::string::npos) << t;
    EXPECT_EQ(next.end(), 0);
    EXPECT_EQ(EntitiesInFile(drawing), 2) << "the copy chosen and saved";
    EXPECT_FALSE(Exists(copy));
}

// A drawing whose name is as long as the folder takes (250 bytes): its changes are kept in a
// copy at SIGTERM, whose name is shortened, and the next opening offers it.
TEST_F(Autosaves, ADrawingOfALongNameIsKeptAtSigterm)
{
    const std::string drawing = tmp.file(std::string(246, 'l') + ".dwg");
    WriteDrawing(drawing, 1);
    DefaultAction defaultAction(SIGTERM);
    Program p(drawing);
    p.type("LINE 0,0 1,0 \n");
    ASSERT_NE(p.ready(), "");
    ::kill(p.pid(), SIGTERM);
    ASSERT_EQ(p.wait(), 128 + SIGTERM);
    const std::string err = p.errors();
    EXPECT_EQ(err.find("(lost)"), std::string::npos) << err;
    const std::string copy = KeptIn(err, drawing);
    ASSERT_NE(copy, "") << err;
    EXPECT_EQ(EntitiesInFile(copy), 2) << err;
    Program next(drawing);
    next.type("Y\nQSAVE\n");
    const std::string t = next.ready();
    EXPECT_NE(t.find("An automatic save of " + drawing + " is kept in " + copy + " ("), std::string::npos) << t;
    EXPECT_EQ(next.end(), 0);
    EXPECT_EQ(EntitiesInFile(drawing), 2);
    EXPECT_FALSE(Exists(copy));
}

// A script run on a drawing whose copy a log-out left: the offer at OPEN takes its answer from
// the script only where its next line is Yes or No; otherwise it takes its default and says so,
// and the script's commands run as written.
TEST_F(Autosaves, AScriptAnswersTheOfferAtOpenOnlyWithAYesOrNoLine)
{
    struct Case {
        const char* id;
        const char* answerLine;
        const char* said; // after "[Yes/No] <Yes>: "
        int entities;     // in the drawing after the script's save
    } cases[] = {
        {"no answer in the script", "", "Yes (the script gives no answer here: the default)\n", 3},
        {"yes", "Yes\n", "Yes\n", 3},
        {"yes, a blank after it", "y \n", "y\n", 3},
        {"no", "No\n", "No\n", 2},
        {"no, blanks before it", "  no\n", "no\n", 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string title = "scripted-" + std::to_string(++n);
        const std::string drawing = tmp.file(title + ".dwg");
        WriteDrawing(drawing, 1);
        const std::string copy = ChangedAndLoggedOut(drawing, "LINE 0,0 1,0 \n");
        ASSERT_NE(copy, "");
        const std::string script = tmp.file(title + ".scr");
        std::ofstream(script) << "OPEN " << drawing << "\n" << c.answerLine << "LINE 0,0 9,0 \nQSAVE\n";
        Program p("", Program::Options{{}, {"--script", script}, false});
        const std::string t = p.waitFor("Command: QUIT");
        EXPECT_EQ(p.wait(), 0) << t;
        EXPECT_NE(t.find("Open the automatic save instead? [Yes/No] <Yes>: " + std::string(c.said)), std::string::npos) << t;
        EXPECT_EQ(t.find("Invalid option keyword"), std::string::npos) << t;
        EXPECT_NE(t.find("Command: LINE"), std::string::npos) << t;
        EXPECT_EQ(EntitiesInFile(drawing), c.entities) << t;
        EXPECT_TRUE(copiesOf(title).empty()) << "saved or declined: " << t;
    }
}

// Entries of the automatic save folder under the names of a drawing's copies that are no copy
// the host wrote: a symbolic link to a drawing outside the folder and a huge sparse file. Both
// are left alone and said; nothing is offered, read or removed.
TEST_F(Autosaves, ALinkAndAHugeFileInTheFolderAreLeftAlone)
{
    const std::string drawing = tmp.file("guarded.dwg");
    WriteDrawing(drawing, 1);
    const std::string outside = tmp.file("outside.dwg");
    WriteDrawing(outside, 7);
    const std::string digest = vt::host::AutosaveDigest(vt::host::LockedPathOf(drawing));
    std::error_code ec;
    std::filesystem::create_directories(autosaves(), ec);
    ASSERT_FALSE(ec) << autosaves();
    const std::string link = autosaves() + "/" + vt::host::AutosaveFileName("guarded", digest, "20200101T000000Z-1-1@x", 255);
    const std::string huge = autosaves() + "/" + vt::host::AutosaveFileName("guarded", digest, "20200101T000000Z-2-1@x", 255);
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    {
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
        ::close(fd);
    }
    const std::string outsideBytes = vt::testing::ReadFileBytes(outside);
    Program p(drawing);
    const std::string t = p.ready();
    EXPECT_NE(t.find(link + " has the name of an automatic save of " + drawing + " but is a symbolic link: it is left alone."),
              std::string::npos)
        << t;
    EXPECT_NE(t.find(huge + " has the name of an automatic save of " + drawing + " but is 1073741824 bytes, more than an "
                            "automatic save holds"),
              std::string::npos)
        << t;
    EXPECT_EQ(t.find("An automatic save of"), std::string::npos) << t;
    EXPECT_EQ(p.end(), 0);
    EXPECT_EQ(EntitiesInFile(drawing), 1);
    EXPECT_EQ(vt::testing::ReadFileBytes(outside), outsideBytes);
    struct stat st {};
    EXPECT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(::lstat(huge.c_str(), &st), 0);
    ::unlink(link.c_str());
    ::unlink(huge.c_str());
}

// A signal that comes while "Save changes?" waits for its answer names that drawing on standard
// error with its copy, as every other drawing the signal kept.
TEST_F(SessionEnd, ASignalAtTheSaveQuestionNamesThatDrawing)
{
    const std::string drawing = tmp.file("asked.dwg");
    WriteDrawing(drawing, 1);
    DefaultAction defaultAction(SIGTERM);
    Program p(drawing);
    p.type("LINE 0,0 1,0 \nQUIT\n");
    ASSERT_NE(p.waitFor("? [Yes/No] <Yes>: "), "");
    ::kill(p.pid(), SIGTERM);
    EXPECT_EQ(p.wait(), 128 + SIGTERM);
    const std::string err = p.errors();
    EXPECT_NE(err.find("SIGTERM: changes not saved: " + drawing + " (kept in "), std::string::npos) << err;
    const std::vector<std::string> copies = FilesHolding(autosaves(), "asked_");
    ASSERT_EQ(copies.size(), 1u) << err;
    EXPECT_EQ(EntitiesInFile(autosaves() + "/" + copies[0]), 2);
}

} // namespace

namespace {

using namespace host_program;

// Ctrl-C typed at the terminal while a command waits for its input cancels that command, as
// Esc does, and the session goes on: nothing is lost, the drawing saves as usual.
TEST_F(SessionEnd, CtrlCAtAPromptCancelsTheCommandAndTheSessionGoesOn)
{
    const std::string drawing = tmp.file("typed.dwg");
    WriteDrawing(drawing, 1);
    Program p(drawing, Program::Options{{}, {}, true});
    p.type("LINE 0,0 1,0 \n");
    ASSERT_NE(p.ready(), "");
    p.type("LINE 5,5\n");
    ASSERT_NE(p.waitFor("Specify next point or [Undo]: "), "");
    p.type("\x03"); // Ctrl-C: the terminal sends SIGINT to the program
    const std::string t = p.waitFor("*Cancel*");
    EXPECT_NE(t, "") << "the command is cancelled";
    p.type("LINE 0,0 2,0 \nQSAVE\n");
    ASSERT_NE(p.ready(), "") << "the session goes on";
    p.type("QUIT\n");
    EXPECT_EQ(p.wait(), 0);
    EXPECT_EQ(EntitiesInFile(drawing), 3) << "the cancelled LINE drew nothing, the others are saved";
}

} // namespace

namespace {

using namespace host_program;

// An application's message box waits for its answer at the terminal when SIGTERM or SIGHUP
// comes: the wait ends at once, the question as cancelled (the application does nothing of
// what it asked about), the changes made before it are kept in the automatic save, and the
// host ends by the signal instead of waiting for an answer nobody will give.
TEST_F(SessionEnd, ASignalAtAMessageBoxEndsItAsCancelledAndKeepsTheChanges)
{
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        const std::string stem = "boxed-" + std::to_string(sig);
        const std::string drawing = tmp.file(stem + ".dwg");
        const std::string log = tmp.file(stem + ".log");
        WriteDrawing(drawing, 1);
        DefaultAction defaultAction(sig);
        Program p(drawing, Program::Options{{"VT_TEST_PLUGIN_LOG=" + log}, {"--load", VT_HOST_TEST_PLUGIN}, true});
        p.type("LINE 0,0 1,0 \nTESTASK\n");
        ASSERT_NE(p.waitFor("asking"), "");
        const auto signalled = std::chrono::steady_clock::now();
        ::kill(p.pid(), sig);
        EXPECT_EQ(p.wait(), 128 + sig) << "ended by the signal, unanswered";
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
        std::printf("ended %lld ms after %s\n", static_cast<long long>(took.count()), strsignal(sig));
        const std::string err = p.errors();
        EXPECT_NE(err.find("[TESTASK]"), std::string::npos) << "the box was asked: " << err;
        EXPECT_NE(Slurp(log).find("answer " + std::to_string(IDCANCEL) + "\n"), std::string::npos) << Slurp(log);
        EXPECT_NE(err.find("changes not saved: " + drawing + " (kept in "), std::string::npos) << err;
        const std::vector<std::string> copies = FilesHolding(autosaves(), stem + "_");
        ASSERT_EQ(copies.size(), 1u) << err;
        EXPECT_EQ(EntitiesInFile(autosaves() + "/" + copies[0]), 2) << "the line drawn before the question, no other";
        EXPECT_EQ(EntitiesInFile(drawing), 1);
    }
}

} // namespace
