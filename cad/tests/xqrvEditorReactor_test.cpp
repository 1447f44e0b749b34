// xqrvEditorReactor_test.cpp: the editor reactor in the host: attached and detached with the
// editor; the change queue handed over at every end of a command (and at nothing else);
// "_NoteModified" queued after COPY in any letter case; a save reaching the current drawing's
// interface once, but no automatic save and no save the plug-in makes itself.
#include "cad/xqrvEditorReactor.h"

#include <algorithm>

#include "cad/CadAppServices.h"
#include "cad/tests/DrawingHost.h"
#include "coordination/CQrvInterfaceX.h"
#include "platform/host/AcEdCommandStack.h"
#include "platform/host/aced.h"
#include "platform/win32/path_map.h"
#include "testing/RecordingAppServices.h"

namespace {

using Calls = std::vector<std::string>;

// A drawing interface that only records the saves it is told of.
class SaveRecorder : public CQrvInterfaceX {
public:
    // The base gets a null argument because these tests need only the overridden save
    // notification, which records the name in place of the base's own save work.
    SaveRecorder() : CQrvInterfaceX(nullptr) {}
    // A null path is stored as the text "(null)", since a std::string must not be built from a
    // null pointer.
    void OnDwgSave(const char* path) override { saves.push_back(path ? path : "(null)"); }
    std::vector<std::string> saves;
};

// A file-level counter, because the command is registered as a plain function with no fixture
// object to reach; SetUp zeroes it for each test.
int g_noteModified = 0;
void cmdNoteModified()
{
    ++g_noteModified;
}

// Runs a real reactor inside the test host, with recording services and a recording interface in
// place of the application's own.
class EditorReactor : public DrawingHost {
protected:
    void SetUp() override
    {
        // The host comes first: the reactor's constructor attaches only when an editor already
        // exists.
        DrawingHost::SetUp();
        services.currentInterface = &iface;
        reactor = std::make_unique<xqrvEditorReactor>(true);
        g_noteModified = 0;
        // Stands in for the command that the reactor queues as "_NoteModified" after COPY; the
        // leading underscore asks for the global command name.
        acedRegCmds->addCommand("VTNOTES", "NoteModified", "NoteModified", ACRX_CMD_MODAL, cmdNoteModified);
    }
    void TearDown() override
    {
        acedRegCmds->removeGroup("VTNOTES");
        // The reactor goes before the host is torn down, so that its destructor still finds the
        // editor to remove itself from.
        reactor.reset();
        DrawingHost::TearDown();
    }
    int Processed() const
    {
        return static_cast<int>(std::count(services.calls.begin(), services.calls.end(), "ProcessChangeQueue"));
    }

    vt::testing::RecordingAppServices services;
    SaveRecorder iface;
    std::unique_ptr<xqrvEditorReactor> reactor;
};

TEST_F(EditorReactor, AttachesToTheEditorAndDetachesWhenDeleted)
{
    ASSERT_NE(reactor->editor(), nullptr);
    EXPECT_TRUE(reactor->isAttached());
    std::vector<AcEditorReactor*> rs = acedEditor->vtReactors();
    EXPECT_NE(std::find(rs.begin(), rs.end(), reactor.get()), rs.end());
    // Kept only to compare addresses; it is not dereferenced once the reactor is deleted.
    xqrvEditorReactor* gone = reactor.get();
    reactor.reset();
    rs = acedEditor->vtReactors();
    EXPECT_EQ(std::find(rs.begin(), rs.end(), gone), rs.end());

    xqrvEditorReactor detached(false);
    EXPECT_FALSE(detached.isAttached());
    rs = acedEditor->vtReactors();
    EXPECT_EQ(std::find(rs.begin(), rs.end(), &detached), rs.end());
}

// A plain TEST, so no drawing host is set up. The constructor finds no editor and clears its flag,
// which also makes the destructor skip the removal.
TEST(EditorReactorWithoutHost, StaysUnattachedWithoutAnEditor)
{
    xqrvEditorReactor r(true);
    EXPECT_EQ(r.editor(), nullptr);
    EXPECT_FALSE(r.isAttached());
}

TEST_F(EditorReactor, EveryEndOfACommandHandsOverTheQueueOnce)
{
    struct Case {
        const char* id;
        const char* input;
    };
    const Case cases[] = {
        {"ended", "LINE 0,0 1,1 \n"},
        {"cancelled", "LINE ^C\n"},
        {"failed", "OOPS\n"},
        {"unknown", "NOSUCHCOMMAND\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        services.calls.clear();
        run(c.input);
        // Comparing the whole list fails on a second hand-over as well as on any other recorded
        // service call.
        EXPECT_EQ(services.calls, (Calls{"ProcessChangeQueue"}));
    }
    services.calls.clear();
    reactor->cmdIUnkModified("PROPERTIES");
    EXPECT_EQ(Processed(), 1);
    // LINE is not one of the save commands, so commandWillStart returns before it looks for a
    // project.
    reactor->commandWillStart("LINE");
    reactor->beginSave(curDb(), "C:\\a.dwg");
    reactor->abortSave(curDb());
    EXPECT_EQ(Processed(), 1) << "a command's start and the other notifications do nothing";
}

TEST_F(EditorReactor, NothingWhileCommandEventsAreOff)
{
    {
        // Events stay off until this block closes; the same dwgFileOpened call then prints, which
        // shows that the flag caused the silence.
        CommandEventsOff off;
        run("LINE 0,0 1,1 \n");
        run("NOSUCHCOMMAND\n");
        run("SAVEAS " + tmp.file("own.dwg") + "\n");
        std::string said = printed([&] { reactor->dwgFileOpened(curDb(), nullptr); });
        EXPECT_EQ(said, "");
    }
    EXPECT_TRUE(services.calls.empty());
    EXPECT_TRUE(iface.saves.empty()) << "the plug-in's own save is not the user's";
    std::string said = printed([&] { reactor->dwgFileOpened(curDb(), nullptr); });
    EXPECT_EQ(said, "\ndwgFileOpened");
}

TEST_F(EditorReactor, CopyInAnyCaseQueuesTheKeynoteRecheck)
{
    run("LINE 0,0 1,1 \n");
    run("copy L  0,0 1,0\n");
    EXPECT_EQ(g_noteModified, 1);
    services.calls.clear();
    run("LINE 0,0 1,1 \n");
    EXPECT_EQ(g_noteModified, 1) << "only after COPY";
    // Called directly, outside any command input, so the queued command waits until the next run
    // and the count goes from 1 to 2 there.
    reactor->commandEnded("Copy");
    run("REDRAW\n"); // the queued input runs with the next input
    EXPECT_EQ(g_noteModified, 2);
}

TEST_F(EditorReactor, ASaveReachesTheInterfaceOnceButNoAutomaticSave)
{
    const std::string path = tmp.file("plan.dwg");
    run("SAVEAS " + path + "\n");
    ASSERT_EQ(iface.saves.size(), 1u);
    EXPECT_EQ(iface.saves[0], cur()->fileName()) << "the saved file's name";
    run("VTAUTOSAVE\n");
    EXPECT_EQ(iface.saves.size(), 1u) << "an automatic save applies nothing";

    struct Case {
        const char* name;
        bool told;
    };
    // Only the last extension counts, compared without regard to case: "a.Sv$" is an automatic
    // save, while "a.sv$.dwg" has the extension "dwg" and is told.
    const Case cases[] = {
        {"C:\\Dwg\\a.dwg", true},
        {"C:\\Dwg\\a.sv$", false},
        {"C:\\Dwg\\a.SV$", false},
        {"C:\\Dwg\\a.Sv$", false},
        {"C:\\Dwg\\a.sv$.dwg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iface.saves.clear();
        reactor->saveComplete(curDb(), c.name);
        EXPECT_EQ(iface.saves.size(), c.told ? 1u : 0u);
    }
    iface.saves.clear();
    // This database has neither an original file name nor a file it was saved to, so saveComplete
    // returns before telling the interface.
    AcDbDatabase unread(true, true);
    reactor->saveComplete(&unread, "C:\\Dwg\\b.dwg");
    EXPECT_TRUE(iface.saves.empty()) << "a database read from no file";
    services.currentInterface = nullptr;
    reactor->saveComplete(curDb(), "C:\\Dwg\\c.dwg");
    EXPECT_TRUE(iface.saves.empty()) << "no interface";
}

// A drawing made without a template was read from no file: the save that names it applies its
// changes as any later save does (its pending assignments are not left behind).
TEST_F(EditorReactor, ADrawingReadFromNoFileIsToldOfTheSaveThatNamesIt)
{
    AcDbDatabase made(true, true);
    ASSERT_STREQ(made.originalFileName(), "");
    const std::string path = vt::win32::PosixToWindowsPath(tmp.file("made.dwg"));
    ASSERT_EQ(made.saveAs(path.c_str()), Acad::eOk);
    // originalFileName is still empty after a save under a name, so the reactor falls back on
    // getFilename to learn that the drawing now has a file.
    reactor->saveComplete(&made, path.c_str());
    EXPECT_EQ(iface.saves, (std::vector<std::string>{path})) << "the first save, under its new name";
    reactor->saveComplete(&made, path.c_str());
    EXPECT_EQ(iface.saves.size(), 2u) << "and every later one";
}

} // namespace
