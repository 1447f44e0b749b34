// MorvDoorLabelCmd_test.cpp: the plug-in's commands typed in the CAD host run in the test
// process: the rule for commands that need the data manager on, the commands that drive the
// drawing's interface, posting entities, the entity mapping's offer of a page, the dumps of
// named data and entity texts, the developer's reset, assignments by hand, user entities, the
// frames redrawn by NoteModified, the dialogs shown with the language module, and the help.
#include "plugin/MorvDoorLabelCmd.h"

#include <gtest/gtest.h>

#include "cad/CAutocadCadFactory.h"
#include "cad/CUserEntity.h"
#include "cad/NamedData.h"
#include "cad/XqrvAcDbStringObject.h"
#include "coordination/CCadFactory.h"
#include "platform/host/aced.h"
#include "platform/win32/resources.h"
#include "plugin/CAboutQRV.h"
#include "plugin/CRegVal.h"
#include "plugin/CSelectDB.h"
#include "plugin/PersistManager.h"
#include "plugin/tests/CommandHost.h"
#include "testing/SourceTree.h"
#include "testing/TempDir.h"

namespace {

using Strings = std::vector<std::string>;
using vt::win32::CommandPromptKind;

// QRVMAP answers with the second text, the other five commands with the first. The leading newline
// is part of both, so a match also shows that the message starts on a line of its own.
const char kNotOn[] = "\nQRV is not turned on";
const char kMustBeOn[] = "\nQRV Must be turned on prior to using this function";

class Commands : public CommandHost {};

// The interface starts switched off, with one picked id and one queued change in place. A command
// that got past its check would show up in the log, in the picked ids or in the queue, and all
// three are compared after each run.
TEST_F(Commands, CommandsThatNeedTheDataManagerOnOnlySaySoWhenItIsOff)
{
    struct Case {
        const char* input;
        const char* message;
    } cases[] = {
        {"QRVWORKSHEET\n", kNotOn},  {"QRVSCHEDULE\n", kNotOn},    {"QRVPostAll\n", kNotOn},
        {"QRVUserAdd\n", kNotOn},    {"QRVAddManually\n", kNotOn}, {"QRVMAP\n", kMustBeOn},
    };
    Interface(false);
    AcDbObjectId picked = Build().Line();
    // Cleared after the line is built, so that the exact comparison with "FF:1" does not depend on
    // anything the building queued.
    app->ClearChangeQueue();
    app->QueueChange("FF", kEntityModified);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        app->pickedIds.removeAll();
        app->pickedIds.append(picked);
        std::string said = Run(c.input);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(app->pickedIds.length(), 1) << "the picked ids stay for the next command";
        EXPECT_TRUE(log.empty()) << log.front();
        // Queue() gives each entry as handle, colon and kind of change. A modification shows as 1,
        // so the entry queued above reads "FF:1".
        EXPECT_EQ(Queue(), Strings{"FF:1"}) << "the queue is neither emptied nor handed over";
    }
}

// The "on=" part of a log entry is the switch as the interface saw it when the command arrived.
// Project and portal leave it as it was, while set-up and options must show 1 although m_on is put
// to 0 just before each.
TEST_F(Commands, ProjectAndPortalRunOnOrOffAndSetUpAndOptionsSwitchOn)
{
    CommandInterface* iface = Interface(false);
    Run("QRVPROJECT\n");
    Run("QRVPORTAL\n");
    iface->m_on = 1;
    Run("QRVPROJECT\n");
    iface->m_on = 0;
    Run("QRVSysSetup\n");
    // Put back to 0 because QRVSysSetup has just switched it on. Without this, "on=1" from the
    // options command would prove nothing.
    iface->m_on = 0;
    Run("QRVLumoOptions\n");
    EXPECT_EQ(log, (Strings{"Cmd 6 on=0", "Cmd 5 on=0", "Cmd 6 on=1", "Cmd 7 on=1", "Cmd 3 on=1"}));
}

// The schedule goes first because it leaves the picked id in place for the worksheet, which
// empties the list. In the other order the check for one remaining id would fail.
TEST_F(Commands, WorksheetAndScheduleRunOnThePickedEntityWhenOn)
{
    Interface(true);
    app->pickedIds.append(Build().Line());
    Run("QRVSCHEDULE\n");
    EXPECT_EQ(app->pickedIds.length(), 1);
    Run("QRVWORKSHEET\n");
    EXPECT_TRUE(app->pickedIds.isEmpty()) << "the worksheet command empties the picked ids";
    EXPECT_EQ(log, (Strings{"Cmd 1 on=1", "Cmd 2 on=1"}));
}

// Of three user entities one is assigned, so two are left to post. The second half assigns all
// three and shows that an entry queued earlier still goes out when nothing is added.
TEST_F(Commands, PostAllHandsEveryUnassignedEntityOverOnce)
{
    CommandInterface* iface = Interface(true);
    AcDbObjectId a = UserEntity("MA"), b = UserEntity("MB"), c = UserEntity("MC");
    Build().Line(); // no wrapper takes a plain line: it is not posted
    iface->assigned = {H(b)};
    app->ClearChangeQueue();
    Run("QRVPostAll\n");
    Strings added = Logged("Add ");
    // Stops the test unless there are exactly two entries, since added[0] and added[1] are read in
    // the messages below. The entries are then searched for rather than compared as a list, which
    // leaves their order free.
    ASSERT_EQ(added.size(), 2u) << ::testing::PrintToString(log);
    EXPECT_NE(std::find(added.begin(), added.end(), "Add " + H(a) + " 1"), added.end()) << added[0];
    EXPECT_NE(std::find(added.begin(), added.end(), "Add " + H(c) + " 1"), added.end()) << added[1];
    EXPECT_TRUE(Logged("Chg ").empty()) << "the additions replace the changes";

    // All assigned: nothing is queued, and the queue is still handed over.
    log.clear();
    iface->assigned = {H(a), H(b), H(c)};
    app->ClearChangeQueue();
    app->QueueChange("FF", kEntityErased);
    Run("QRVPostAll\n");
    // The erasure queued before the command comes out as a "Dlt" entry. Comparing the whole log
    // also rules out an "Add" for a, b or c.
    EXPECT_EQ(log, Strings{"Dlt FF"});
    EXPECT_TRUE(Queue().empty());
}

// Each case begins with a handle left in selectedEntityHandle, and only a handle set while the
// mapping command runs may lead to the question. In "no pick" the old handle must therefore have
// no effect, and the log holds the mapping command alone.
TEST_F(Commands, MapOffersAPageOnlyForAnEntityPickedNow)
{
    struct Case {
        const char* id;
        bool pick;
        int answer; // 0: no question
        Strings logged;
    };
    CommandInterface* iface = Interface(true);
    AcDbObjectId entity = UserEntity("M");
    const std::string h = H(entity);
    const Case cases[] = {
        {"no pick", false, 0, {"Cmd 4 on=1"}},
        {"yes", true, IDYES, {"Cmd 4 on=1", "Add " + h + " 1"}},
        {"no", true, IDNO, {"Cmd 4 on=1"}},
    };
    bool pick = false;
    // Plays the user picking an entity while the mapping is open. Both `pick` and `h` are captured
    // by reference, so the loop changes the behaviour by setting `pick` and needs no new callback
    // for each case.
    iface->onCommand = [&](int command) {
        if (command == cmdEntityMapping && pick)
            app->selectedEntityHandle = h.c_str();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        log.clear();
        app->ClearChangeQueue();
        app->selectedEntityHandle = h.c_str(); // picked by an earlier command
        pick = c.pick;
        vt::testing::UiScript ui;
        // The question is scripted only where an answer is given. IDYES must add one "Add" entry
        // after "Cmd 4 on=1", and IDNO must add none.
        if (c.answer)
            ui.messageBox("Add page for this object now?", c.answer);
        Run("QRVMAP\n");
        EXPECT_EQ(log, c.logged);
        EXPECT_TRUE(Queue().empty());
    }
}

// The two values are written straight to the drawing's named data, where a return of 1 means
// success. "two words" checks that a value with a space is printed whole.
TEST_F(Commands, DumpPrintsEveryNamedValue)
{
    ASSERT_EQ(WriteNamedData(Db(), "Alpha", "1"), 1);
    ASSERT_EQ(WriteNamedData(Db(), "Beta", "two words"), 1);
    std::string said = Run("QRVDUMP\n");
    size_t alpha = said.find("\nAlpha is: 1");
    EXPECT_NE(alpha, std::string::npos) << said;
    EXPECT_GT(said.find("\nBeta is: two words"), alpha) << said;
}

TEST_F(Commands, SnoopPrintsTheTextOfEachSelectedEntity)
{
    AcDbObjectId a = UserEntity("M"), b = UserEntity("M");
    ASSERT_EQ(WriteEntityString(a, "hello there"), 1);
    // Each "#" line selects one entity by its handle, and the empty line ends the selection. Only
    // a was given a string, so one run covers both the text and the "has no data!" answer.
    std::string said = Run("QRVSNOOP\n#" + H(a) + "\n#" + H(b) + "\n\n");
    EXPECT_NE(said.find("Select Entities to view string data"), std::string::npos) << said;
    size_t first = said.find("\n" + H(b) + " has no data!");
    size_t second = said.find("\n" + H(a) + " - hello there");
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_GT(second, first) << "the last selected comes first: " << said;
}

// The drawing is registered under the name the application reports for the current one, with one
// factory shared by the interface and the entry. The key and the status button are both set
// beforehand, so their later absence is the work of QRVTest.
TEST_F(Commands, TestCommandDetachesTheDrawingAndSwitchesOff)
{
    CString name;
    app->GetCurrentDrawingName(name);
    auto* factory = new CAutocadCadFactory(nullptr);
    auto* iface = new CommandInterface(&log);
    iface->m_factory = factory;
    app->m_drawings.Add(new CCadDwg(name, iface, factory));
    ASSERT_EQ(WriteNamedData(Db(), kQrvDwgDBIDKey, "P1-D1"), 1);
    app->SetActive(TRUE);
    ASSERT_EQ(app->GetStatusButtonState(0), 1);
    Run("QRVTest\n");
    CString value;
    // ReadNamedData returns 0 when the key is not there, so this shows the entry is gone from the
    // drawing and not merely emptied.
    EXPECT_EQ(ReadNamedData(Db(), kQrvDwgDBIDKey, value), 0) << value.GetString();
    EXPECT_EQ(app->GetStatusButtonState(0), 0);
}

// b is selected before a although a was made first, so the logged order can only come from the
// selection. Three runs give two entries: an empty selection is still handed over, as "Assign "
// with no handles, and a cancelled one is not.
TEST_F(Commands, AddManuallyHandsTheSelectionOverInItsOrder)
{
    Interface(true);
    AcDbObjectId a = Build().Line(), b = Build().Line();
    Run("QRVAddManually\n#" + H(b) + "\n#" + H(a) + "\n\n");
    Run("QRVAddManually\n\n");
    Run("QRVAddManually\n^C\n");
    EXPECT_EQ(log, (Strings{"Assign " + H(b) + "," + H(a), "Assign "})) << "a cancelled selection hands nothing over";
}

TEST_F(Commands, UserAddMarksTheEntityAndHandsItOver)
{
    Interface(true);
    AcDbObjectId fresh = Build().Line();
    AcDbObjectId marked = UserEntity("OLD");
    // The plain line and the entity already marked "OLD" must end up alike, so an existing mark is
    // replaced and not kept.
    for (AcDbObjectId id : {fresh, marked}) {
        SCOPED_TRACE(H(id));
        log.clear();
        app->QueueChange("FF", kEntityModified);
        std::string said = Run("QRVUserAdd\n" + H(id) + "\nK-12\nA door, painted\n");
        for (const char* prompt : {"\nEnter Entity Handle: ", "\nEnter KeyNoteId: ", "\nEnter Text: "})
            EXPECT_NE(said.find(prompt), std::string::npos) << prompt << said;
        CString name, text;
        EXPECT_TRUE(ReadUserEntity(H(id).c_str(), name, text));
        EXPECT_EQ(name, "K-12");
        EXPECT_EQ(text, "A door, painted");
        EXPECT_EQ(log, Strings{"Add " + H(id) + " 1"}) << "the queue was emptied first";
        EXPECT_TRUE(Queue().empty());
    }
}

// Each script gets one prompt further before the escape: at the handle, at the keynote id, at the
// text. The entity may be marked and the queue emptied only once all three are answered.
TEST_F(Commands, UserAddEscapedAtAnyPromptChangesNothing)
{
    Interface(true);
    AcDbObjectId id = Build().Line();
    const std::string inputs[] = {"QRVUserAdd\n^C\n", "QRVUserAdd\n" + H(id) + "\n^C\n",
                                  "QRVUserAdd\n" + H(id) + "\nK1\n^C\n"};
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        app->ClearChangeQueue();
        app->QueueChange("FF", kEntityModified);
        Run(input);
        EXPECT_FALSE(IsUserEntity(Db(), H(id).c_str(), false));
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(Queue(), Strings{"FF:1"});
    }
}

TEST_F(Commands, NoteModifiedRedrawsTheNewestLabelFirstAndClearsTheList)
{
    DrawingBuilder b(Db());
    TagList circle = {{XdataTag::kKeynoteId, "K1"}, {XdataTag::kKeynoteText, "Door"},
                      {XdataTag::kFrameHandle, "0000"}, {XdataTag::kFrameShape, "circle"}};
    AcDbObjectId older = b.MText("Door", circle);
    AcDbObjectId newer = b.MText("Window", circle);
    // The list lives outside the fixture, so it is emptied first; otherwise ids left in it would
    // be redrawn along with these two.
    ModifiedNoteIds.removeAll();
    ModifiedNoteIds.append(older);
    ModifiedNoteIds.append(newer);
    std::string said = Run("NoteModified\n");
    EXPECT_NE(said.find("MorvDoorLabelCmd::NoteModified\n"), std::string::npos) << said;
    EXPECT_TRUE(ModifiedNoteIds.isEmpty());
    EXPECT_FALSE(InNoteModified);
    std::string olderFrame = b.Tag(older, XdataTag::kFrameHandle);
    std::string newerFrame = b.Tag(newer, XdataTag::kFrameHandle);
    ASSERT_NE(olderFrame, "0000");
    ASSERT_NE(newerFrame, "0000");
    // A drawing gives out handles in rising order, so the lower one was made earlier. They are
    // hexadecimal text and must be compared as numbers: "FF" is 255 and "100" is 256, yet as
    // strings "100" would sort first.
    EXPECT_LT(std::stoul(newerFrame, nullptr, 16), std::stoul(olderFrame, nullptr, 16)) << "newest drawn first";
}

TEST_F(Commands, AboutAndKeynoteDatabaseRunWithTheLanguageModule)
{
    vt::testing::TempDir dir;
    // Declared after the folder, so it is destroyed before the folder it points to.
    vt::testing::ScopedEnv env{"VELLUMTIDE_REGISTRY", dir.path()};
    std::string error;
    HINSTANCE language = vt::win32::LoadResourceModuleFile(vt::testing::SourceFile("plugin/resources/Tessaplan.rc"), &error);
    ASSERT_NE(language, nullptr) << error;
    app->SetResourceModuleHandle(language);
    HINSTANCE before = AfxGetResourceHandle();
    // Both start null while `language` is known not to be, so a dialog that never opened fails the
    // comparison below.
    HINSTANCE during[2] = {nullptr, nullptr};
    vt::testing::UiScript ui;
    // The handler runs while the dialog is up, which is the only time the language module should
    // be current. It must end the dialog itself, or the command would not return.
    ui.dialogAs<CAboutQRV>(IDD_ABOUTQRV, "", [&](CAboutQRV& d) {
        during[0] = AfxGetResourceHandle();
        d.EndDialog(IDOK);
    });
    ui.dialogAs<CSelectDB>(IDD_SELECTDB, "", [&](CSelectDB& d) {
        during[1] = AfxGetResourceHandle();
        d.EndDialog(IDCANCEL);
    });
    Run("QRVabout\n");
    Run("QRVDB\n");
    EXPECT_EQ(during[0], language);
    EXPECT_EQ(during[1], language);
    EXPECT_EQ(AfxGetResourceHandle(), before) << "the previous resource module is put back";
    // The application lets go of the module before it is freed, so it never holds a handle to an
    // unloaded one.
    app->SetResourceModuleHandle(nullptr);
    FreeResourceModule(language);
}

// The stored folder ends in a backslash and the file name follows it directly: "Z:\opt\qrv\" and
// "QRVHelpfile.chm" give the path looked for in the output.
TEST_F(Commands, HelpOpensTheHelpFileOfTheInstallationFolder)
{
    vt::testing::TempDir dir;
    vt::testing::ScopedEnv env{"VELLUMTIDE_REGISTRY", dir.path()};
    ASSERT_TRUE(CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "location", "Z:\\opt\\qrv\\", 0, TRUE));
    std::string said = Run("qrvHelp\n");
    EXPECT_NE(said.find("Help: Z:\\opt\\qrv\\QRVHelpfile.chm"), std::string::npos) << said;
}

TEST_F(Commands, ShowNoPagesAndShowAssignedHighlightTheirEntitiesOfTheActiveSpace)
{
    CommandInterface* iface = Interface(true);
    iface->maps = {"MAPPED"};
    AcDbObjectId waiting = UserEntity("MAPPED"), held = UserEntity("MAPPED");
    UserEntity("UNMAPPED");
    Build().Line(); // no wrapper, no map
    iface->assigned = {H(held)};
    // The ids highlighted; the highlight is ended by "Q" (key 81) and has drawn its boxes.
    auto shown = [&](const char* command) {
        vt::host::CurrentImpl()->drawnVectors.clear();
        Run(std::string(command) + "\nK81\n");
        std::vector<AcDbObjectId> ids;
        for (const AcDbObjectId& id : app->twinkleIds)
            ids.push_back(id);
        // A box takes six vectors, so two ids need at least 12. More are allowed, as only the
        // lower bound matters here.
        EXPECT_EQ(vt::host::CurrentImpl()->drawnVectors.size() >= 6 * ids.size(), true) << command;
        return ids;
    };
    using Ids = std::vector<AcDbObjectId>;
    EXPECT_EQ(shown("QRVShownopages"), Ids{waiting});
    EXPECT_EQ(shown("QRVShowAssigned"), Ids{held});

    // A layout: its paper space is walked; the assigned ones are looked for in model space only.
    resbuf rb;
    rb.restype = RTSHORT;
    rb.resval.rint = 0;
    ASSERT_EQ(acedSetVar("TILEMODE", &rb), RTNORM);
    AcDbObjectId onSheet = UserEntity("MAPPED");
    // Assigned while it lies on the sheet, so it must be missing from both lists that follow: from
    // the first because a page holds it, from the second because it is not in model space.
    iface->assigned.insert(H(onSheet));
    AcDbObjectId onSheetWaiting = UserEntity("MAPPED");
    EXPECT_EQ(shown("QRVShownopages"), Ids{onSheetWaiting});
    EXPECT_EQ(shown("QRVShowAssigned"), Ids{held});

    // A floating viewport of the layout: model space again.
    rb.resval.rint = 2;
    // In a layout, viewport 1 is the paper space itself and higher numbers are floating viewports.
    // The buffer keeps its RTSHORT type from above.
    ASSERT_EQ(acedSetVar("CVPORT", &rb), RTNORM);
    EXPECT_EQ(shown("QRVShownopages"), Ids{waiting});

    // Nothing to show: the highlight is not started, and asks nothing.
    iface->maps.clear();
    vt::host::CurrentImpl()->drawnVectors.clear();
    Run("QRVShownopages\n");
    // The run before left `waiting` in this list, so finding it empty shows that the command
    // resets it even when no highlight starts.
    EXPECT_TRUE(app->twinkleIds.isEmpty());
    EXPECT_TRUE(vt::host::CurrentImpl()->drawnVectors.empty());
}

} // namespace
