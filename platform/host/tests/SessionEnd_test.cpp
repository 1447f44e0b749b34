// SessionEnd_test.cpp: the ways a session of the program ends or could lose work, with the
// program run as a real process: output whose reader has gone.
#include "platform/host/tests/HostFixture.h"
#include "platform/host/tests/HostProgram.h"
#include "platform/win32/ui.h"

#include <signal.h>

#include <cstring>
#include <map>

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

// A save to a name chosen by the user onto a file that is there already asks first; no, the
// default or an unclear answer followed by no leave the file as it was.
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
            EXPECT_NE(t.find(path + " was not saved."), std::string::npos) << t;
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
// it; its own copy does not replace the earlier one; a save removes the copy it was opened
// from; a copy older than the file is not offered again.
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
    const std::string firstBytes = vt::testing::ReadFileBytes(firstCopy);
    {
        Program second(drawing);
        second.type("Y\nLINE 0,0 2,0 \n");
        const std::string t = second.ready();
        EXPECT_NE(t.find("An automatic save of " + drawing + " newer than the file is kept in " + firstCopy), std::string::npos)
            << t;
        ::kill(second.pid(), SIGTERM);
        ASSERT_EQ(second.wait(), 128 + SIGTERM);
    }
    std::vector<std::string> copies = copiesOf("sessions");
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(vt::testing::ReadFileBytes(firstCopy), firstBytes) << "the first session's copy is not written over";
    const std::string secondCopy = autosaves() + "/" + (copies[0] == firstCopies[0] ? copies[1] : copies[0]);
    EXPECT_EQ(EntitiesInFile(secondCopy), 3) << "the copy opened, and the change made on it";
    {
        Program third(drawing);
        third.type("Y\nQSAVE\n");
        const std::string t = third.ready();
        EXPECT_NE(t.find("newer than the file is kept in " + secondCopy), std::string::npos) << t;
        EXPECT_EQ(third.end(), 0);
    }
    EXPECT_EQ(EntitiesInFile(drawing), 3);
    EXPECT_FALSE(Exists(secondCopy)) << "saved: the copy is no longer needed";
    {
        Program fourth(drawing);
        const std::string t = fourth.ready();
        EXPECT_EQ(t.find("An automatic save of"), std::string::npos) << "older than the file: not offered: " << t;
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
    // The program whose input ends before the question is answered opens the file and keeps
    // the copy for a later session.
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
    EXPECT_EQ(p.end(), 0);
    EXPECT_EQ(copiesOf("unanswered").size(), 1u);
    EXPECT_EQ(EntitiesInFile(drawing), 1);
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
