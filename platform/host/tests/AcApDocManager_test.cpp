// AcApDocManager_test.cpp: the order of document notifications, saves, and document locks.
#include "platform/host/tests/HostFixture.h"
#include "platform/host/tests/HostProgram.h"

#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/AcDbCurve.h"
#include "platform/arx/DrawingFile.h"
#include "platform/host/AcEditor.h"
#include "platform/host/acdbDbmod.h"
#include "platform/host/aced.h"
#include "platform/win32/path_map.h"
#include "testing/UiScript.h"

#include <gtest/gtest-spi.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;
using vt::testing::UiScript;
using Kind = vt::win32::CommandPromptKind;

class DocumentOrder : public HostFixture {
protected:
    // Gathers the document, load and save notices into one sequence, so that a test compares their
    // order across all these kinds. The short words stand for whole families: "document" covers
    // documentCreateStarted to documentDestroyed, "k" covers kLoadDwgMsg and kUnloadDwgMsg.
    Lines notices()
    {
        return logOf({"document", "k", "dwgFileOpened", "beginSave", "saveComplete", "abortSave"});
    }
    // The one automatic save of the drawings titled `stem` in the autosave folder ("" when there
    // is none or more than one).
    std::string AutosaveOf(const std::string& stem)
    {
        // The underscore closes the title, so that looking for Drawing1 does not also find a copy
        // of Drawing10.
        const std::vector<std::string> found = host_program::FilesHolding(host.autosaveFolder(), stem + "_");
        return found.size() == 1 ? host.autosaveFolder() + "/" + found[0] : std::string();
    }
};

// The steps build on each other: the save names the first document, NEW and OPEN add two more, and
// the switch and the close then work on Drawing2.dwg. The log is cleared before each step, so each
// expected list holds that step's notices alone.
TEST_F(DocumentOrder, NewOpenSwitchCloseAndSaveNotifyInTheHostsOrder)
{
    ASSERT_TRUE(loadPlugin());
    std::string saved = tmp.file("plan.dwg");
    clearLog();
    run("SAVEAS " + saved + "\n");
    // The command is typed with the POSIX path, but the save notices carry the Windows form.
    std::string win = vt::win32::PosixToWindowsPath(saved);
    EXPECT_EQ(notices(), (Lines{"beginSave " + win, "saveComplete " + win}));

    clearLog();
    run("NEW\n");
    // The old document is told it loses its place only after the creation has started, and the new
    // one is already current when its kLoadDwgMsg arrives. documentCreated comes after that
    // message, and documentActivated ends the sequence.
    EXPECT_EQ(notices(), (Lines{"documentCreateStarted Drawing2.dwg", "documentToBeDeactivated plan.dwg",
                                "documentToBeActivated Drawing2.dwg", "documentBecameCurrent Drawing2.dwg",
                                "kLoadDwgMsg Drawing2.dwg", "documentCreated Drawing2.dwg",
                                "documentActivated Drawing2.dwg"}));

    clearLog();
    // The first document already bears the name plan.dwg since the SAVEAS, yet OPEN creates a
    // further document of that title. Its notices run as for NEW, with dwgFileOpened added at the
    // very end; that one carries the full Windows path where the others carry the title.
    run("OPEN " + saved + "\n");
    EXPECT_EQ(notices(), (Lines{"documentCreateStarted plan.dwg", "documentToBeDeactivated Drawing2.dwg",
                                "documentToBeActivated plan.dwg", "documentBecameCurrent plan.dwg",
                                "kLoadDwgMsg plan.dwg", "documentCreated plan.dwg", "documentActivated plan.dwg",
                                "dwgFileOpened " + win}));

    clearLog();
    AcApDocument* second = nullptr;
    // Searched by title, which works for Drawing2.dwg because only one document has it; plan.dwg
    // is the title of two by now.
    for (const auto& d : acDocManager->vtDocuments())
        if (std::string(d->docTitle()) == "Drawing2.dwg") second = d.get();
    ASSERT_NE(second, nullptr);
    acDocManager->activateDocument(second);
    // Switching between open documents gives the same four steps as in NEW and OPEN, without the
    // creation and load notices around them.
    EXPECT_EQ(notices(), (Lines{"documentToBeDeactivated plan.dwg", "documentToBeActivated Drawing2.dwg",
                                "documentBecameCurrent Drawing2.dwg", "documentActivated Drawing2.dwg"}));

    clearLog();
    run("CLOSE\n");
    Lines n = notices();
    // Stops the test before n.begin() + 3 could run past the end of a shorter list. Only the
    // closing's own three notices are compared, so what follows once another document takes over
    // is left open.
    ASSERT_GE(n.size(), 3u);
    EXPECT_EQ(Lines(n.begin(), n.begin() + 3),
              (Lines{"kUnloadDwgMsg Drawing2.dwg", "documentToBeDestroyed Drawing2.dwg", "documentDestroyed Drawing2.dwg"}));
}

TEST_F(DocumentOrder, FailedSaveAbortsAndKeepsTheName)
{
    ASSERT_TRUE(loadPlugin());
    clearLog();
    std::string t = run("SAVEAS /nonexistent/folder/x.dwg\n");
    // A save that began ends in exactly one of two ways: here abortSave, which carries no path,
    // takes the place of saveComplete. The document also keeps the name it had before, so a later
    // save does not aim at the folder that failed.
    EXPECT_EQ(notices(), (Lines{"beginSave Z:\\nonexistent\\folder\\x.dwg", "abortSave"}));
    EXPECT_STREQ(acDocManager->curDocument()->fileName(), "Drawing1.dwg");
    EXPECT_NE(t.find("Cannot save"), std::string::npos) << t;
}

// A failed save says so once, naming the drawing by its POSIX path (the Windows form follows in
// brackets for a drive other than Z:) and giving the reason; the drawing's file stays as it was.
TEST_F(DocumentOrder, FailedSaveNamesTheDrawingByItsPosixPathOnce)
{
    const std::string plan = tmp.file("plan.dwg");
    run("SAVEAS " + plan + "\n");
    // The file's bytes after the one good save; every case below must leave them unchanged.
    const std::string before = vt::testing::ReadFileBytes(plan);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(0, ::mkdir(tmp.file("c").c_str(), 0755));
    ASSERT_TRUE(vt::testing::WriteFileBytes(tmp.file("c/office.dwg"), "an office drawing"));
    ASSERT_EQ(0, ::chmod(tmp.file("c/office.dwg").c_str(), 0444));
    vt::testing::ScopedEnv home("VELLUMTIDE_HOME", tmp.path()); // C: is its folder "c"
    // A copy of the calls that saving goes through, taken before the "disk full" case replaces one
    // of them, so that its `after` can put them back.
    const vt::arx::DrawingSaveCalls calls = vt::arx::SaveCalls();
    // `before` brings about the failure and `after` undoes it, so each case starts from a drawing
    // that can be saved again. `message` is the whole line expected, its line end included.
    struct Case {
        const char* id;
        std::string command;
        std::function<void()> before, after;
        std::string message;
    } cases[] = {
        {"read-only", "QSAVE\n", [&] { ::chmod(plan.c_str(), 0444); }, [&] { ::chmod(plan.c_str(), 0644); },
         "Cannot save " + plan + ": the file is read-only\n"},
        {"disk full", "QSAVE\n",
         [] {
             // Makes each write report a full disk without needing one: it returns -1 with errno
             // set to ENOSPC, whose text the message must then end with.
             vt::arx::SaveCalls().write = [](int, const void*, size_t) -> ssize_t {
                 errno = ENOSPC;
                 return -1;
             };
         },
         [&] { vt::arx::SaveCalls() = calls; }, "Cannot save " + plan + ": No space left on device\n"},
        {"no such folder", "SAVEAS " + tmp.file("none/x.dwg") + "\n", [] {}, [] {},
         "Cannot save " + tmp.file("none/x.dwg") + ": cannot write in " + tmp.file("none") + ": " +
             std::strerror(ENOENT) + "\n"},
        {"read-only on drive C:", "SAVEAS C:\\office.dwg\nY\n", [] {}, [] {},
         "Cannot save " + tmp.file("c/office.dwg") + " (C:\\office.dwg): the file is read-only\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Another line in every case, so that the drawing in memory differs from plan.dwg and a
        // save that went through by mistake would show in the comparison of the bytes.
        run("LINE 0,0 1,0 \n");
        c.before();
        const std::string t = run(c.command);
        c.after();
        // The line feed in front requires the message to start a line of its own.
        EXPECT_NE(t.find("\n" + c.message), std::string::npos) << t;
        // The first and the last occurrence are at the same place only when there is just one; the
        // check above has already made sure that there is one.
        EXPECT_EQ(t.find("Cannot save"), t.rfind("Cannot save")) << "said once: " << t;
        EXPECT_EQ(t.find(vt::win32::PosixToWindowsPath(tmp.path())), std::string::npos) << "no Z: form: " << t;
        EXPECT_EQ(before, vt::testing::ReadFileBytes(plan));
        EXPECT_EQ("an office drawing", vt::testing::ReadFileBytes(tmp.file("c/office.dwg")));
        // Holds for the failed SAVEAS cases too: the new name is not taken over unless the file
        // was written.
        EXPECT_EQ(acDocManager->curDocument()->cDoc()->GetPathName().GetString(), vt::win32::PosixToWindowsPath(plan));
    }
    ::chmod(tmp.file("c/office.dwg").c_str(), 0644);
}

// Before its first save a drawing has a name to show but no path: fileName() and docTitle() both
// give Drawing1.dwg, while GetPathName() is empty.
TEST_F(DocumentOrder, NewDrawingHasANumberedNameWithoutAPath)
{
    AcApDocument* doc = acDocManager->curDocument();
    EXPECT_STREQ(doc->fileName(), "Drawing1.dwg");
    EXPECT_STREQ(doc->cDoc()->GetPathName().GetString(), "");
    EXPECT_STREQ(doc->docTitle(), "Drawing1.dwg");
}

TEST_F(DocumentOrder, ChangedDrawingAsksBeforeClosing)
{
    run("LINE 0,0 1,0 \n");
    resbuf rb;
    ASSERT_EQ(acedGetVar("DBMOD", &rb), RTNORM);
    EXPECT_EQ(rb.resval.rint, 1);
    // The N on the same line as the command answers the question, and the transcript shows it
    // behind the prompt. With the only drawing closed the count is 0: no new drawing takes its
    // place.
    std::string t = run("CLOSE N\n");
    EXPECT_NE(t.find("Save changes to Drawing1.dwg? [Yes/No] <Yes>: N"), std::string::npos) << t;
    EXPECT_EQ(acDocManager->documentCount(), 0);
}

// The questions about a drawing that has a file name it by its POSIX path, as every message
// does: the save question at CLOSE and SAVE's question for a name.
TEST_F(DocumentOrder, QuestionsNameADrawingByItsPosixPath)
{
    const std::string plan = tmp.file("plan.dwg");
    run("SAVEAS " + plan + "\nLINE 0,0 1,0 \n");
    // The empty line after SAVE accepts the name offered, which is the current path. The second
    // LINE changes the drawing again after that save; without it CLOSE would have nothing to ask
    // about.
    std::string t = run("SAVE\n\nLINE 0,0 2,0 \nCLOSE N\n");
    EXPECT_NE(t.find("Save drawing as <" + plan + ">: "), std::string::npos) << t;
    EXPECT_NE(t.find("Save changes to " + plan + "? [Yes/No] <Yes>: N"), std::string::npos) << t;
    EXPECT_EQ(t.find(":\\"), std::string::npos) << "no Windows form: " << t;
    EXPECT_EQ(acDocManager->documentCount(), 0);
}

// A change set back to unchanged closes without the save question; the mark is per document.
TEST_F(DocumentOrder, AChangeMarkSetBackClosesWithoutAsking)
{
    AcApDocument* first = acDocManager->curDocument();
    run("LINE 0,0 1,0 \n");
    run("NEW\n");
    AcApDocument* second = acDocManager->curDocument();
    ASSERT_NE(first, second);
    // acdbSetDbmod returns the mark as it was before the call. The first document goes from 1 to 0
    // and gives 1; the same call again gives 0. The second document's mark stays untouched by
    // both.
    EXPECT_EQ(acdbSetDbmod(first->database(), 0), 1);
    EXPECT_EQ(acdbSetDbmod(first->database(), 0), 0);
    EXPECT_FALSE(second->vtModified());
    EXPECT_EQ(acdbSetDbmod(second->database(), 1), 0);
    EXPECT_TRUE(second->vtModified());
    AcDbDatabase alone(true, true);
    EXPECT_EQ(acdbSetDbmod(&alone, 1), 0) << "a database of no open document";
    EXPECT_EQ(acdbSetDbmod(second->database(), 0), 1);
    std::string t = run("CLOSE\n");
    // The first CLOSE took the second document, which was current, so the first one is made
    // current by hand before it is closed. Both transcripts are joined in t, and neither may hold
    // the question.
    acDocManager->setCurDocument(first, AcAp::kNone, false);
    t += run("CLOSE\n");
    EXPECT_EQ(t.find("Save changes"), std::string::npos) << t;
    EXPECT_EQ(acDocManager->documentCount(), 0);
}

// Pairs each answer with two results: whether the document went away and whether a file was
// written. A drawing without a path needs a second answer after Yes, its name; with none given the
// close is called off and nothing is lost.
TEST_F(DocumentOrder, SaveQuestionAnsweredFromTheUiScript)
{
    struct Case {
        const char* id;
        std::function<void(UiScript&)> script;
        bool closed;
        bool saved;
    } cases[] = {
        {"no", [](UiScript& s) { s.commandPrompt(Kind::Keyword, "Save changes to Drawing", "N"); }, true, false},
        {"yes by default, with a name",
         [this](UiScript& s) {
             s.emptyCommandPrompt(Kind::Keyword, "Save changes to Drawing")
                 .commandPrompt(Kind::String, "Save drawing as", tmp.file("answered.dwg"));
         },
         true, true},
        {"yes, then no name", [](UiScript& s) { s.commandPrompt(Kind::Keyword, "Save changes", "Y").emptyCommandPrompt(Kind::String, "Save drawing as"); },
         false, false},
        {"cancelled", [](UiScript& s) { s.cancelCommandPrompt(Kind::Keyword, "Save changes to Drawing"); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        run("NEW\nLINE 0,0 1,0 \n");
        // Counted anew for each case, because the cases that do not close leave their document
        // open and the number grows from case to case.
        const int before = acDocManager->documentCount();
        UiScript ui;
        c.script(ui);
        run("CLOSE\n");
        EXPECT_EQ(acDocManager->documentCount(), c.closed ? before - 1 : before);
        struct stat st;
        EXPECT_EQ(stat(tmp.file("answered.dwg").c_str(), &st) == 0, c.saved);
        // Removed so that the file of a case that saves is not taken for the work of the next one,
        // which must not save.
        std::remove(tmp.file("answered.dwg").c_str());
    }
    // Answering with a cancel or with an empty line still counts as an answer, so no case may
    // leave an entry in either list.
    EXPECT_TRUE(host.unansweredPrompts().empty());
    EXPECT_TRUE(host.unsavedAtClose().empty());
}

// An application that could not store its own part of a drawing's changes during the save marks
// the drawing changed again: closing or quitting keeps it open, as a failed save does, and a
// save that stores everything lets the close go on.
TEST_F(DocumentOrder, ADrawingAnApplicationKeepsChangedThroughItsSaveStaysOpen)
{
    // Marks the drawing changed at the end of each save while it has changes it could not store.
    struct KeepsChanges : AcEditorReactor {
        // How many further saves leave the drawing changed. With 1, the save made by the close
        // marks it again and the count falls to 0, so the save of the next case succeeds unless
        // that case sets the count again.
        int refusals = 0;
        void saveComplete(AcDbDatabase* db, const ACHAR*) override
        {
            if (refusals > 0) {
                --refusals;
                acdbSetDbmod(db, 1);
            }
        }
    } app;
    acedEditor->addReactor(&app);
    const std::string path = tmp.file("kept.dwg");
    run("SAVEAS " + path + "\nLINE 0,0 1,0 \n");
    // The order matters: the first two cases keep the one drawing open and changed, which is what
    // makes the next case ask its question. The case that closes it has to come last.
    struct Case {
        const char* id;
        const char* command;
        int refusals;  // saves that leave the drawing changed
        bool closed;
    } cases[] = {
        {"close, the save stores nothing", "CLOSE", 1, false},
        {"quit, the save stores nothing", "QUIT", 1, false},
        {"close, the save stores everything", "CLOSE", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        app.refusals = c.refusals;
        UiScript ui;
        ui.commandPrompt(Kind::Keyword, "kept.dwg? [Yes/No]", "Y");
        const std::string t = run(std::string(c.command) + "\n");
        EXPECT_EQ(acDocManager->documentCount(), c.closed ? 0 : 1) << t;
        EXPECT_EQ(t.find("still has changes that were not saved") != std::string::npos, !c.closed) << t;
        // Also after QUIT: a drawing that stays open calls off the end of the program.
        EXPECT_FALSE(host.quitRequested());
        if (!c.closed) {
            resbuf rb;
            ASSERT_EQ(acedGetVar("DBMOD", &rb), RTNORM);
            EXPECT_EQ(rb.resval.rint, 1) << "still changed, so the next close asks again";
        }
    }
    acedEditor->removeReactor(&app);
}

// CLOSE and QUIT tell applications before the save question: one may put its unsaved work into
// the drawing (which then counts as changed, so that the question is asked), or keep the drawing
// open, the command cancelled.
TEST_F(DocumentOrder, AnApplicationActsOnADrawingBeforeItsCloseAsks)
{
    // Does one of two things when told of a close: it vetoes it, or it marks the drawing changed.
    // It also notes each database it was told about, so that the test can see it was told once and
    // of the right one.
    struct Closing : AcEditorReactor {
        bool refuse = false;
        std::vector<AcDbDatabase*> told;
        void beginDocClose(AcDbDatabase* db) override
        {
            told.push_back(db);
            if (refuse)
                veto();
            else
                acdbSetDbmod(db, 1); // its own work, put into the drawing
        }
    } app;
    acedEditor->addReactor(&app);
    const std::string path = tmp.file("closing.dwg");
    run("SAVEAS " + path + "\n");
    for (const char* command : {"CLOSE", "QUIT"}) {
        SCOPED_TRACE(command);
        // The drawing was just saved and is unchanged, so nothing but the veto keeps it open here.
        // No answers are prepared, since a refused close must end before any question.
        app.refuse = true;
        app.told.clear();
        AcDbDatabase* db = acDocManager->curDocument()->database();
        const std::string t = run(std::string(command) + "\n");
        EXPECT_EQ(app.told, std::vector<AcDbDatabase*>{db});
        EXPECT_EQ(acDocManager->documentCount(), 1) << t;
        EXPECT_NE(t.find(path + " stays open."), std::string::npos) << t;
        EXPECT_FALSE(host.quitRequested());
    }
    app.refuse = false;
    UiScript ui;
    // The drawing has no changes of its own, so this question comes up only because the
    // application marks it changed first. N then closes it without a save.
    ui.commandPrompt(Kind::Keyword, "closing.dwg? [Yes/No]", "N");
    const std::string t = run("CLOSE\n");
    EXPECT_EQ(acDocManager->documentCount(), 0) << "asked, since the application changed it, and closed\n" << t;
    // The reactor is a local variable, so it has to leave the editor's list before the test
    // returns and the object is gone.
    acedEditor->removeReactor(&app);
}

TEST_F(DocumentOrder, UnansweredSaveQuestionKeepsTheChangesInACopyAndSaysSo)
{
    run("LINE 0,0 1,0 \n");
    std::string t;
    {
        UiScript ui; // which expects nothing: the question finds no answer
        // The missing answer is reported as a test failure, which this macro catches and requires:
        // exactly one, holding this text. The block ends the UiScript before the results are
        // looked at.
        EXPECT_NONFATAL_FAILURE(t = run("QUIT\n"), "unexpected keyword prompt \"Save changes to Drawing1.dwg?");
    }
    const std::string copy = AutosaveOf("Drawing1");
    EXPECT_NE(t.find("*Cancel*\nChanges to Drawing1.dwg were not saved: the question found no answer. They are kept in " +
                     copy + ".\n"),
              std::string::npos)
        << t;
    EXPECT_EQ(host.unsavedAtClose(), (Lines{"Drawing1.dwg (kept in " + copy + ")"}));
    EXPECT_TRUE(host.quitRequested()) << "the program still ends";
    EXPECT_EQ(acDocManager->documentCount(), 0);
    EXPECT_EQ(EntitiesInFile(copy), 1) << "the copy holds the drawing (-1: it cannot be read)";
    // The unanswered question was brought about on purpose, so its record is taken out before the
    // test ends.
    host.impl()->unanswered.clear();
}

TEST_F(DocumentOrder, AutosaveWritesAPrivateFileAndLeavesNameAndDbmod)
{
    run("LINE 0,0 1,0 \n");
    std::string t = run("VTAUTOSAVE\n");
    std::string file = AutosaveOf("Drawing1");
    struct stat st;
    // AutosaveOf gives an empty name unless there is exactly one copy, and stat fails on an empty
    // name, so this also checks that a single copy was written.
    ASSERT_EQ(stat(file.c_str(), &st), 0) << t;
    ASSERT_EQ(stat(host.autosaveFolder().c_str(), &st), 0);
    // st was filled again by the call above, so this is the mode of the autosave folder: open to
    // its owner and to nobody else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_STREQ(acDocManager->curDocument()->fileName(), "Drawing1.dwg");
    resbuf rb;
    ASSERT_EQ(acedGetVar("DBMOD", &rb), RTNORM);
    EXPECT_EQ(rb.resval.rint, 1);
}

TEST_F(DocumentOrder, AutosaveRunsAfterACommandOnceSavetimeMinutesHavePassed)
{
    struct Case {
        const char* id;
        int savetime;       // minutes
        int savedSecondsAgo; // the drawing's last save
        bool modified;
        bool saved;
    } cases[] = {
        {"due", 1, 61, true, true},
        {"not yet due", 1, 50, true, false},
        {"unchanged drawing", 1, 3600, false, false},
        {"switched off", 0, 3600, true, false},
    };
    // Taken once for all cases. Time spent in the test only makes a save older, so 61 seconds stay
    // past the one minute, and 50 seconds leave ten to spare.
    const double now = static_cast<double>(std::time(nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        run("NEW\n");
        AcApDocument* doc = acDocManager->curDocument();
        resbuf rb;
        rb.restype = RTSHORT;
        rb.resval.rint = static_cast<short>(c.savetime);
        ASSERT_EQ(acedSetVar("SAVETIME", &rb), RTNORM);
        if (c.modified) run("LINE 0,0 1,0 \n");
        // Set after the LINE, so that the save becomes due only for the REDRAW below and not
        // already at the end of LINE. Clearing the host's lastAutosave keeps the automatic save of
        // an earlier case from bearing on this one.
        doc->vtSetLastSaveTime(now - c.savedSecondsAgo);
        host.impl()->lastAutosave = 0;
        std::string t = run("REDRAW\n"); // any command
        EXPECT_EQ(t.find("Automatic save to ") != std::string::npos, c.saved) << t;
        std::string stem(doc->docTitle());
        // Cuts the four characters of ".dwg": Drawing2.dwg becomes Drawing2, the title that the
        // copy's name holds. Each case has its own new drawing, so it finds its own copy only.
        stem.resize(stem.size() - 4);
        EXPECT_EQ(!AutosaveOf(stem).empty(), c.saved);
        EXPECT_EQ(doc->vtModified(), c.modified) << "an automatic save leaves DBMOD alone";
    }
}

// The save question takes yes or no: the keywords, their abbreviations and their global form
// ("_Y"), any case; an empty answer is its default, Yes. Any other answer (another language's
// yes, a typo) asks again rather than being taken as no.
TEST_F(DocumentOrder, SaveQuestionAsksAgainUntilTheAnswerIsYesOrNo)
{
    // `asked` is one more than the number of unclear answers: "J" is refused and the question put
    // again, then "N" settles it, which makes 2. NOPE shows that a word merely beginning with a
    // keyword is not taken for it.
    struct Case {
        const char* id;
        const char* answers; // the lines typed after CLOSE
        int asked;           // how often the question was put
        bool saved;
    } cases[] = {
        {"empty: the default, yes", "\n", 1, true},
        {"Y", "Y\n", 1, true},
        {"yes, small letters", "yes\n", 1, true},
        {"an abbreviation", "Ye\n", 1, true},
        {"the global keyword", "_Y\n", 1, true},
        {"N", "N\n", 1, false},
        {"no", "no\n", 1, false},
        {"J, then no", "J\nN\n", 2, false},
        {"maybe, a typo, then yes", "maybe\nyse\nY\n", 3, true},
        {"no and more", "NOPE\nNO\n", 2, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string path = tmp.file("answered-" + std::to_string(++n) + ".dwg");
        // Saved while still empty, so the file exists with no entities and the later line is the
        // only change. The drawing also has a path by then, so Yes saves without asking for a
        // name.
        run("NEW\nSAVEAS " + path + "\nLINE 0,0 1,0 \n");
        const int before = acDocManager->documentCount();
        const std::string t = run(std::string("CLOSE\n") + c.answers);
        EXPECT_EQ(acDocManager->documentCount(), before - 1) << t;
        size_t asked = 0;
        // Counts the questions by searching on from one character past the last find, until there
        // is none.
        for (size_t at = t.find("Save changes to "); at != std::string::npos; at = t.find("Save changes to ", at + 1))
            ++asked;
        EXPECT_EQ(asked, static_cast<size_t>(c.asked)) << t;
        // One entity means that the line reached the file; 0 means that the file is still the
        // empty drawing saved at the start.
        EXPECT_EQ(EntitiesInFile(path), c.saved ? 1 : 0) << t;
    }
    EXPECT_TRUE(host.unsavedAtClose().empty());
}

// An unclear answer followed by no answer at all is still no decision: the changes are kept.
TEST_F(DocumentOrder, UnclearAnswerThenNoAnswerKeepsTheChangesInACopy)
{
    run("LINE 0,0 1,0 \n");
    std::string t;
    {
        UiScript ui;
        // The J answers the first question and is not accepted. The question is put again with no
        // input left, and the UiScript, which expects nothing, reports that second one as the
        // single failure required here.
        EXPECT_NONFATAL_FAILURE(t = run("QUIT\nJ\n"), "unexpected keyword prompt \"Save changes to Drawing1.dwg?");
    }
    const std::string copy = AutosaveOf("Drawing1");
    EXPECT_EQ(host.unsavedAtClose(), (Lines{"Drawing1.dwg (kept in " + copy + ")"})) << t;
    EXPECT_EQ(EntitiesInFile(copy), 1);
    host.impl()->unanswered.clear();
}

class DocumentLocks : public HostFixture {};

TEST_F(DocumentLocks, ACommandRunsWriteLockedAndLocksNest)
{
    ASSERT_TRUE(loadPlugin());
    AcApDocument* doc = acDocManager->curDocument();
    EXPECT_EQ(doc->myLockMode(), AcAp::kNone);
    std::string t = run("TESTLOCK\n");
    EXPECT_NE(t.find("lock 4 4 4"), std::string::npos) << t;
    // Back to kNone as before the command, so the lock taken for it does not outlast it.
    EXPECT_EQ(doc->myLockMode(), AcAp::kNone);
}

TEST_F(DocumentLocks, WriteOpenWithoutTheLockIsALockViolation)
{
    run("LINE 0,0 1,0 \n");
    // The LINE command's own lock ended with it, so the line it drew is now met from outside any
    // command.
    AcDbObjectId id = vt::host::CurrentSpaceEntities(acDocManager->curDocument()).front();
    AcDbEntity* e = nullptr;
    EXPECT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eLockViolation);
    // Reading needs no lock: the same object that was refused for writing opens at once.
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
    e->close();
    AcApDocument* doc = acDocManager->curDocument();
    ASSERT_EQ(acDocManager->lockDocument(doc), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
    e->close();
    // The first unlock matches the lock above. The second finds none left to release and says so
    // with eNotApplicable instead of succeeding.
    EXPECT_EQ(acDocManager->unlockDocument(doc), Acad::eOk);
    EXPECT_EQ(acDocManager->unlockDocument(doc), Acad::eNotApplicable);
    // A database that belongs to no document needs no lock.
    AcDbDatabase loose(true, true);
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, loose.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    ms->close();
}

} // namespace
