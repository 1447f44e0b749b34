// DataManagerRoad_test.cpp: the plug-in's application object with the real data manager over
// the CAD host run in the test process: the master pane switches the data manager on and a
// project is made through the project dialogs; a block inserted is queued, handed over when
// the command ends and assigned to a new page; the save applies the assignment to the project
// database; a project drawing open before the plug-in loads is attached at the load; a
// worksheet's row menu opens the registered specification server's dialog, and the document
// added there is linked to the worksheet in the specification database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "cad/AcadUtils/ArxDbgAppXdata.h"
#include "cad/AcadUtils/ArxDbgUtils.h"
#include "cad/CQRVButtonList.h"
#include "cad/QRVNonEntDataObject.h"
#include "cad/XdataTags.h"
#include "cad/tests/DrawingBuilder.h"
#include "cad/xqrvEditorReactor.h"
#include "coordination/CQrvEntPgSel.h"
#include "coordination/tests/CoordFixture.h"
#include "coordination/tests/CheckRowClicks.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvPropDefn.h"
#include "platform/host/AcApStatusBar.h"
#include "platform/host/Host.h"
#include "platform/host/HostImpl.h"
#include "platform/host/aced.h"
#include "platform/isam/engine.h"
#include "platform/isam/sys.h"
#include "platform/win32/path_map.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "platform/arx/AcDbBlockTableRecord.h"
#include "platform/arx/DrawingFile.h"
#include "platform/arx/AcDbTable.h"
#include "plugin/CSchedGenGuiDlg.h"
#include "plugin/DocumentState.h"
#include "plugin/Tessaplan.h"
#include "plugin/MorvDoorLabelCmd.h"
#include "plugin/tests/WorksheetSpecsRoad.h"
#include "testing/ForeignDrawings.h"

#include <filesystem>

namespace {


class DataManagerRoad : public vt::testing::CoordFixture {
protected:
    void SetUp() override
    {
        CoordFixture::SetUp();
        ASSERT_TRUE(host.start(vt::host::HostOptions()));
        QRVNonEntDataObject::rxInit();
        StartApp();
        AttachDbReactor(app->m_docState);

        ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        ASSERT_TRUE(MapDoors(QRV_PAGEASN_SELECT));
    }
    void TearDown() override
    {
        editor.reset();
        app.reset();
        CoordFixture::TearDown();
        host.stop();
    }
    // The application object and its editor reactor as the plug-in's start-up makes them, for
    // the current document.
    void StartApp()
    {
        app = std::make_unique<Tessaplan>(nullptr, nullptr);
        app->SetResourceModuleHandle(plugin);
        AcApDocument* doc = acDocManager->curDocument();
        app->m_docState = new DocumentState(doc);
        app->m_docState->SelectDocument(doc);
        app->m_docState->SetupStatusBar(doc);
        editor = std::make_unique<xqrvEditorReactor>(true);
    }
    // What the host tells an application it has just loaded: the drawing-load message for each
    // open document, that document current meanwhile, the current one last.
    void LoadMessages()
    {
        AcApDocument* current = acDocManager->curDocument();
        std::vector<AcApDocument*> order;
        for (const auto& d : acDocManager->vtDocuments())
            if (d.get() != current)
                order.push_back(d.get());
        order.push_back(current);
        for (AcApDocument* d : order) {
            acDocManager->vtSetCurrent(d);
            acdbHostApplicationServices()->setWorkingDatabase(d->database());
            app->OnEntryMessage(AcRx::kLoadDwgMsg, d);
        }
        acDocManager->vtSetCurrent(current);
        acdbHostApplicationServices()->setWorkingDatabase(current->database());
    }
    std::string Run(const std::string& input)
    {
        host.takeTranscript();
        host.feed(input);
        return host.takeTranscript();
    }

    // A project drawing saved as <dir>/Doors.dwg with three doors inserted and assigned since,
    // then saved while the data folder's disk is full: the user is told that the changes are
    // kept. The doors' handles.
    std::vector<std::string> DoorsSavedOnAFullDisk()
    {
        std::vector<std::string> handles = DoorsAssigned();
        if (handles.empty())
            return {};
        ui.messageBox("Some changes could not be written to the project database.", IDOK);
        vt::isam::sys::DiskFullSet(true);
        Run("QSAVE\n");
        vt::isam::sys::DiskFullSet(false);
        return handles;
    }
    // A project drawing saved as <dir>/Doors.dwg with three doors inserted and assigned since,
    // not saved yet. The doors' handles.
    std::vector<std::string> DoorsAssigned()
    {
        UserReady();
        ExpectNewProject([](CQrvDlgProject& d) { SubmitProject(d, "Tower", "7"); });
        CancelProgress(); // the new project's template download
        Run("VTPANE 0 L\n");
        CQrvInterfaceX* iface = app->getInterface(nullptr);
        EXPECT_TRUE(iface && iface->GetProject());
        if (!iface || !iface->GetProject())
            return {};
        MakeTree(iface->GetProject());
        MakeSheet(iface->GetProject(), "W1", "Doors");
        DrawingBuilder(acDocManager->curDocument()->database()).Block("DOOR");
        app->ClearChangeQueue();
        savedPath = dir.path() + "/Doors.dwg";
        Run("SAVEAS " + savedPath + "\n");
        std::vector<std::string> handles;
        for (int i = 0; i < 3; ++i) {
            ui.dialogAs<CQrvDlgEntPgSel>(539, "Select Entity Assignment Pages",
                                        [](CQrvDlgEntPgSel& d) { vt::testing::SubmitPages(d, -1); });
            const std::string said = Run("INSERT DOOR\n" + std::to_string(i * 10) + ",0\n");
            const size_t at = said.find("QRV Worksheet item Added for DOOR/");
            EXPECT_NE(at, std::string::npos) << said;
            if (at == std::string::npos)
                return {};
            const size_t from = at + std::strlen("QRV Worksheet item Added for DOOR/");
            handles.push_back(said.substr(from, said.find_first_of("\r\n", from) - from));
        }
        return handles;
    }
    // How many of the doors' assignments the project database holds.
    int Stored(const std::vector<std::string>& handles, const CString& dwgDBID)
    {
        int n = 0;
        for (const std::string& h : handles)
            n += ProjDBaseGet()->EntityAsnExists(dwgDBID, h.c_str()) ? 1 : 0;
        return n;
    }
    // The doors' posted marks in the saved file ("1 1 1"; -1 for none).
    std::string SavedMarks(const std::vector<std::string>& handles) { return SavedMarks(handles, savedPath); }
    // The same in another file the host wrote (a POSIX path).
    std::string SavedMarks(const std::vector<std::string>& handles, const std::string& file)
    {
        AcDbDatabase saved(false, true);
        const std::string windows = vt::win32::PosixToWindowsPath(file);
        if (saved.readDwgFile(windows.c_str()) != Acad::eOk)
            return "(unreadable)";
        return Marks(&saved, handles);
    }
    // The doors' posted marks in a drawing database (the open drawing's, or one read from a file).
    static std::string Marks(AcDbDatabase* db, const std::vector<std::string>& handles)
    {
        std::string marks;
        for (const std::string& h : handles) {
            AcDbObjectId id;
            AcDbEntity* e = nullptr;
            int value = -1;
            if (ArxDbgUtils::handleTextToObjectId(db, h.c_str(), id, false) == Acad::eOk &&
                acdbOpenAcDbEntity(e, id, AcDb::kForRead) == Acad::eOk) {
                ArxDbgAppXdata xdata(kXdataAppName, db);
                xdata.readFromObject(e);
                e->close();
                if (!xdata.getShortByTag(XdataTag::kPosted, value, false))
                    value = -1;
            }
            marks += (marks.empty() ? "" : " ") + std::to_string(value);
        }
        return marks;
    }
    // The data manager on with a new project whose worksheet W1 "Doors" takes the doors of two
    // blocks, DOOR and DOORB, each block mapped to a new page, so that doors of the two in turn
    // each get a page of their own; the drawing saved as <dir>/Doors.dwg. sheet is null when a
    // step failed.
    struct DoorProject {
        CQrvInterfaceX* iface = nullptr;
        CQrvSheet* sheet = nullptr;
        AcDbObjectId blocks[2];
    };
    DoorProject DoorsOnPagesOfTheirOwn()
    {
        DoorProject made;
        UserReady();
        ExpectNewProject([](CQrvDlgProject& d) { SubmitProject(d, "Tower", "7"); });
        CancelProgress(); // the new project's template download
        Run("VTPANE 0 L\n");
        made.iface = app->getInterface(nullptr);
        if (!made.iface || !made.iface->GetProject())
            return made;
        MakeTree(made.iface->GetProject());
        CQrvSheet* sheet = MakeSheet(made.iface->GetProject(), "W1", "Doors");
        const char* const names[] = {"DOOR", "DOORB"};
        for (const char* name : names)
            if (!MapDoors(QRV_PAGEASN_NEW, name))
                return made;
        DrawingBuilder drawing(acDocManager->curDocument()->database());
        for (int i = 0; i < 2; ++i)
            made.blocks[i] = drawing.Block(names[i]);
        savedPath = dir.path() + "/Doors.dwg";
        Run("SAVEAS " + savedPath + "\n");
        made.sheet = sheet;
        return made;
    }
    // Doors of the project's two blocks in turn inserted into the drawing, not handed over
    // (the change queue is cleared). Their handles.
    std::vector<std::string> InsertDoors(const DoorProject& project, int doors)
    {
        DrawingBuilder drawing(acDocManager->curDocument()->database());
        std::vector<std::string> handles;
        for (int i = 0; i < doors; ++i)
            handles.push_back(DrawingBuilder::Handle(drawing.Insert(project.blocks[i % 2])));
        app->ClearChangeQueue();
        return handles;
    }
    int Dbmod()
    {
        resbuf rb;
        return acedGetVar("DBMOD", &rb) == RTNORM ? rb.resval.rint : -1;
    }

    vt::host::Host host;
    std::unique_ptr<Tessaplan> app;
    std::unique_ptr<xqrvEditorReactor> editor;
    std::string savedPath;
};

TEST_F(DataManagerRoad, AnInsertedBlockIsAssignedAndTheSaveStoresIt)
{
    UserReady();
    ExpectNewProject([](CQrvDlgProject& d) { SubmitProject(d, "Tower", "7"); });
    CancelProgress(); // the new project's template download
    Run("VTPANE 0 L\n");
    CQrvInterfaceX* iface = app->getInterface(nullptr);
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->GetProject(), nullptr) << "the master pane made a project";
    EXPECT_EQ(iface->m_on, 1);
    AcApStatusBar* bar = acDocManager->curDocument()->drawingStatusBar();
    EXPECT_EQ(bar->GetPane(0)->GetText(), "QRV ON");

    CQrvProject* p = iface->GetProject();
    MakeTree(p);
    CQrvSheet* doors = MakeSheet(p, "W1", "Doors");
    (void)doors;
    DrawingBuilder(acDocManager->curDocument()->database()).Block("DOOR");
    app->ClearChangeQueue();
    ui.dialogAs<CQrvDlgEntPgSel>(539, "Select Entity Assignment Pages",
                                [](CQrvDlgEntPgSel& d) { vt::testing::SubmitPages(d, -1); });
    std::string said = Run("INSERT DOOR\n0,0\n");
    EXPECT_NE(said.find("QRV Worksheet item Added for DOOR/"), std::string::npos) << said;
    const std::string handle = said.substr(said.find("DOOR/") + 5, said.find_first_of("\r\n", said.find("DOOR/")) - said.find("DOOR/") - 5);
    const CString dwgDBID = iface->GetDwgDBID();
    EXPECT_FALSE(ProjDBaseGet()->EntityAsnExists(dwgDBID, handle.c_str())) << "pending until the save";

    std::string path = dir.path() + "/Tower.dwg";
    Run("SAVEAS " + path + "\nQSAVE\n");
    EXPECT_TRUE(ProjDBaseGet()->EntityAsnExists(dwgDBID, handle.c_str())) << handle;
}

// A save whose changes the full disk refuses keeps them with the open drawing: the saved file
// marks no door posted whose assignment is not stored, and the drawing counts as changed. The
// next save, with space again, writes every assignment and gives the marks back; the close
// after it asks nothing.
TEST_F(DataManagerRoad, ChangesASaveCouldNotWriteAreWrittenAtTheNextSave)
{
    const std::vector<std::string> doors = DoorsSavedOnAFullDisk();
    ASSERT_EQ(doors.size(), 3u);
    const CString dwgDBID = app->getInterface(nullptr)->GetDwgDBID();
    EXPECT_EQ(Stored(doors, dwgDBID), 0);
    EXPECT_EQ(SavedMarks(doors), "0 0 0") << "no door is marked posted without its assignment stored";
    EXPECT_EQ(Dbmod(), 1) << "the pending changes make the drawing unsaved";

    Run("QSAVE\n");
    EXPECT_EQ(Stored(doors, dwgDBID), 3);
    EXPECT_EQ(SavedMarks(doors), "1 1 1");
    EXPECT_EQ(Dbmod(), 0);
    const std::string said = Run("CLOSE\n"); // a save question would find no scripted answer
    EXPECT_EQ(acDocManager->documentCount(), 0) << said;
}

// An automatic save is a copy of the drawing, not its save: the changes stay pending, and the
// copy marks only the doors whose assignments are stored, as every file the host writes does
// (recovered, it posts the others again; it never holds a door posted in it alone). The open
// drawing keeps its marks and stays changed.
TEST_F(DataManagerRoad, AnAutomaticSaveMarksOnlyTheDoorsWhoseAssignmentsAreStored)
{
    const std::vector<std::string> doors = DoorsAssigned();
    ASSERT_EQ(doors.size(), 3u);
    const CString dwgDBID = app->getInterface(nullptr)->GetDwgDBID();
    AcDbDatabase* open = acDocManager->curDocument()->database();
    // The copy's path, from the host's line "Automatic save to <file> ...".
    auto autosave = [&] {
        const std::string said = Run("VTAUTOSAVE\n");
        const std::string to = "Automatic save to ";
        const size_t at = said.find(to);
        EXPECT_NE(at, std::string::npos) << said;
        return at == std::string::npos ? std::string()
                                        : said.substr(at + to.size(), said.find(" ...", at) - at - to.size());
    };

    std::string copy = autosave();
    EXPECT_EQ(SavedMarks(doors, copy), "0 0 0") << "no door is marked in the copy before its assignment is stored";
    EXPECT_EQ(Stored(doors, dwgDBID), 0) << "an automatic save stores nothing";
    EXPECT_EQ(Marks(open, doors), "1 1 1") << "the open drawing keeps its marks";
    EXPECT_EQ(Dbmod(), 1);

    Run("QSAVE\n");
    ASSERT_EQ(Stored(doors, dwgDBID), 3);
    copy = autosave();
    EXPECT_EQ(SavedMarks(doors, copy), "1 1 1") << "stored, they are marked in the copy too";
    EXPECT_EQ(Marks(open, doors), "1 1 1");
}

// A save writes the drawing once, with its posted marks decided before: a door is marked only
// when its assignment is stored. Every later write of the drawing fails here, as a crash after
// the first write would leave the file: the file on disk never marks a door whose assignment the
// database refused (a full disk), and marks every door whose assignment it stored.
TEST_F(DataManagerRoad, ASaveWritesTheDrawingOnceWithMarksOnlyForStoredAssignments)
{
    struct Case {
        const char* name;
        bool databaseFull;
        int stored;
        const char* marks;
        int dbmod;
    } cases[] = {
        {"the database refuses the assignments", true, 0, "0 0 0", 1},
        {"the database stores them", false, 3, "1 1 1", 0},
    };
    const std::vector<std::string> doors = DoorsAssigned();
    ASSERT_EQ(doors.size(), 3u);
    const CString dwgDBID = app->getInterface(nullptr)->GetDwgDBID();
    static int writes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writes = 0;
        const vt::arx::DrawingSaveCalls calls = vt::arx::SaveCalls();
        vt::arx::SaveCalls().fsync = [](int fd) -> int {
            if (writes++ == 0)
                return ::fsync(fd);
            errno = EIO;
            return -1;
        };
        if (c.databaseFull)
            ui.messageBox("Some changes could not be written to the project database.", IDOK);
        vt::isam::sys::DiskFullSet(c.databaseFull);
        const std::string said = Run("QSAVE\n");
        vt::isam::sys::DiskFullSet(false);
        vt::arx::SaveCalls() = calls;

        EXPECT_EQ(writes, 1) << "one write of the drawing\n" << said;
        EXPECT_EQ(Stored(doors, dwgDBID), c.stored);
        EXPECT_EQ(SavedMarks(doors), c.marks) << said;
        EXPECT_EQ(Dbmod(), c.dbmod) << "changes pending: the drawing counts as changed";
    }
}

// Closing or quitting while changes are pending asks, as for an unsaved drawing. A save that
// still cannot write them keeps the drawing open; one that writes them lets it close; an answer
// of no closes it with the saved file and the database agreeing.
// QRVPostAll and the save that stores what it posted, then erasing those doors and the save
// after, flush the project database as often for 200 doors as for 20, and a few times in all,
// each door on a page of its own (doors of two blocks in turn, each block mapped to a new page
// of the worksheet).
TEST_F(DataManagerRoad, PostingErasingAndSavingFlushTheDatabaseAsOftenForManyDoorsAsForFew)
{
    MorvDoorLabelCmd commands;
    commands.registerCommands();
    const DoorProject project = DoorsOnPagesOfTheirOwn();
    ASSERT_NE(nullptr, project.sheet);
    CQrvInterfaceX* iface = project.iface;
    CQrvSheet* sheet = project.sheet;

    struct Case {
        int doors;
        long post = 0;
        long save = 0;
        long erase = 0;
    } cases[] = {{20}, {200}};
    for (Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.doors) + " doors");
        const std::vector<std::string> handles = InsertDoors(project, c.doors);
        const int pages = sheet->PageCount();
        long before = vt::isam::FlushCount();
        Run("QRVPostAll\n");
        c.post = vt::isam::FlushCount() - before;
        EXPECT_EQ(pages + c.doors, sheet->PageCount()) << "each door on a page of its own";
        before = vt::isam::FlushCount();
        Run("QSAVE\n");
        c.save = vt::isam::FlushCount() - before;
        EXPECT_EQ(c.doors, Stored(handles, iface->GetDwgDBID()));
        EXPECT_LE(c.post + c.save, 10);

        before = vt::isam::FlushCount();
        Run("ERASE\nALL\n\nQSAVE\n");
        c.erase = vt::isam::FlushCount() - before;
        EXPECT_EQ(0, Stored(handles, iface->GetDwgDBID())) << "the erased doors' assignments are deleted";
        EXPECT_LE(c.erase, 10);
    }
    EXPECT_EQ(cases[0].post, cases[1].post) << "the post's flushes grow with the doors";
    EXPECT_EQ(cases[0].save, cases[1].save) << "the save's flushes grow with the doors";
    EXPECT_EQ(cases[0].erase, cases[1].erase) << "the erase's flushes grow with the doors";
}

// COPY of many posted doors (each copy given a page of its own when the command ends) and the
// save that stores the copies flush the project database as often for 100 doors as for 10,
// and a few times in all.
TEST_F(DataManagerRoad, CopyingDoorsAndSavingFlushTheDatabaseAsOftenForManyDoorsAsForFew)
{
    MorvDoorLabelCmd commands;
    commands.registerCommands();
    const DoorProject project = DoorsOnPagesOfTheirOwn();
    ASSERT_NE(nullptr, project.sheet);
    const CString dwgDBID = project.iface->GetDwgDBID();
    const auto assigned = [&dwgDBID] {
        CQrvEntityAsnArray asns;
        ProjDBaseGet()->EntityAsnListGet(dwgDBID, asns);
        const INT_PTR n = asns.GetSize();
        EntityAsnArrayFree(asns);
        return static_cast<int>(n);
    };
    struct Case {
        int doors;
        long copy = 0;
        long save = 0;
    } cases[] = {{10}, {100}};
    for (Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.doors) + " doors");
        const std::vector<std::string> handles = InsertDoors(project, c.doors);
        Run("QRVPostAll\nQSAVE\n");
        ASSERT_EQ(c.doors, Stored(handles, dwgDBID));
        const int pages = project.sheet->PageCount();
        long before = vt::isam::FlushCount();
        Run("COPY\nALL\n\n0,0\n0,100\n");
        c.copy = vt::isam::FlushCount() - before;
        EXPECT_EQ(pages + c.doors, project.sheet->PageCount()) << "each copy on a page of its own";
        before = vt::isam::FlushCount();
        Run("QSAVE\n");
        c.save = vt::isam::FlushCount() - before;
        EXPECT_EQ(2 * c.doors, assigned()) << "the doors' and the copies' assignments are stored";
        EXPECT_LE(c.copy + c.save, 10);
        Run("ERASE\nALL\n\nQSAVE\n");
        EXPECT_EQ(0, assigned());
    }
    EXPECT_EQ(cases[0].copy, cases[1].copy) << "the copy's flushes grow with the doors";
    EXPECT_EQ(cases[0].save, cases[1].save) << "the save's flushes grow with the doors";
}

TEST_F(DataManagerRoad, ClosingOrQuittingWithChangesPendingAsksForASave)
{
    using Kind = vt::win32::CommandPromptKind;
    const std::vector<std::string> doors = DoorsSavedOnAFullDisk();
    ASSERT_EQ(doors.size(), 3u);
    const CString dwgDBID = app->getInterface(nullptr)->GetDwgDBID();

    ui.commandPrompt(Kind::Keyword, "Doors.dwg? [Yes/No]", "Y");
    ui.messageBox("Some changes could not be written to the project database.", IDOK);
    vt::isam::sys::DiskFullSet(true);
    std::string said = Run("QUIT\n");
    vt::isam::sys::DiskFullSet(false);
    EXPECT_EQ(acDocManager->documentCount(), 1) << "still pending: the drawing stays open\n" << said;
    EXPECT_FALSE(host.quitRequested());
    EXPECT_EQ(Stored(doors, dwgDBID), 0);
    EXPECT_EQ(SavedMarks(doors), "0 0 0");

    ui.commandPrompt(Kind::Keyword, "Doors.dwg? [Yes/No]", "Y");
    said = Run("CLOSE\n");
    EXPECT_EQ(acDocManager->documentCount(), 0) << said;
    EXPECT_EQ(SavedMarks(doors), "1 1 1");
    EXPECT_EQ(Stored(doors, dwgDBID), 3);
}

TEST_F(DataManagerRoad, AnsweringNoAtTheCloseLeavesTheSavedFileAndTheDatabaseAgreeing)
{
    using Kind = vt::win32::CommandPromptKind;
    const std::vector<std::string> doors = DoorsSavedOnAFullDisk();
    ASSERT_EQ(doors.size(), 3u);
    const CString dwgDBID = app->getInterface(nullptr)->GetDwgDBID();
    ui.commandPrompt(Kind::Keyword, "Doors.dwg? [Yes/No]", "N");
    const std::string said = Run("CLOSE\n");
    EXPECT_EQ(acDocManager->documentCount(), 0) << said;
    EXPECT_EQ(Stored(doors, dwgDBID), 0);
    EXPECT_EQ(SavedMarks(doors), "0 0 0") << "reopened, the doors are posted again";
}

// A project drawing opened before the plug-in is loaded (the host's command line, then the
// load): the load's drawing-load message attaches it to its project, as opening it later would,
// so the master pane finds it on and asks for no project. A new drawing open at the load stays
// without one.
TEST_F(DataManagerRoad, AProjectDrawingOpenBeforeThePlugInLoadsIsAttachedToItsProjectAtTheLoad)
{
    UserReady();
    ExpectNewProject([](CQrvDlgProject& d) { SubmitProject(d, "Tower", "7"); });
    CancelProgress(); // the new project's template download
    Run("VTPANE 0 L\n");
    CQrvInterfaceX* iface = app->getInterface(nullptr);
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->GetProject(), nullptr);
    const CString projId = iface->GetProject()->GetProjDBID();
    const CString dwgId = iface->GetDwgDBID();
    const std::string path = dir.path() + "/Tower.dwg";
    Run("SAVEAS " + path + "\n");

    // The plug-in goes; the drawing is opened, and a new one made, before it is loaded again.
    editor.reset();
    app.reset();
    Run("CLOSE\nOPEN " + path + "\nNEW\n\n");
    AcApDocument* fresh = acDocManager->curDocument();
    acDocManager->activateDocument(acDocManager->vtDocuments().front().get());
    StartApp();
    LoadMessages();

    CQrvInterfaceX* again = app->getInterface(nullptr);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->GetProject(), nullptr) << "attached at the load, not only when opened again";
    EXPECT_EQ(again->GetProject()->GetProjDBID(), projId);
    EXPECT_EQ(again->GetDwgDBID(), dwgId);
    EXPECT_EQ(acDocManager->curDocument()->drawingStatusBar()->GetPane(0)->GetText(), "QRV off")
        << "its panes are set up";
    Run("VTPANE 0 L\n"); // no project question: the script has no answer for one
    EXPECT_EQ(again->m_on, 1);
    EXPECT_EQ(again->GetProject()->GetProjDBID(), projId);

    acDocManager->activateDocument(fresh);
    CQrvInterfaceX* other = app->getInterface(nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, again);
    EXPECT_EQ(other->GetProject(), nullptr) << "a drawing of no project stays without one";
}

// A worksheet's schedule from the open project: the schedule file dialog, the table written into
// a new drawing without the column no page fills, the file kept in the worksheet, and the
// drawing opened and current afterwards.
TEST_F(DataManagerRoad, AWorksheetScheduleIsWrittenIntoADrawingThatIsOpenedAfterwards)
{
    CQrvProject* p = MakeProject();
    CQrvSheet* sheet = MakeSheet(p, "W1", "Door Schedule");
    struct Defn {
        const char* id;
        const char* name;
        int order;
    };
    for (const Defn& d : {Defn{"MARK", "Mark", 1}, Defn{"HINGE", "Hinge", 2}, Defn{"WIDTH", "Width", 3}}) {
        auto* defn = new CQrvPropDefn;
        defn->DefID = d.id;
        defn->Name = d.name;
        defn->Order = d.order;
        defn->DataType = QRV_DT_STRING;
        defn->SchedIncl = TRUE;
        sheet->PropDefnAdd(defn);
    }
    for (const char* mark : {"D1", "D2"}) {
        CQrvSheetPage* page = sheet->PageNew(QRV_PAGE_MANUAL);
        page->PropValGetAdd("MARK", TRUE)->Value = mark;
        page->PropValGetAdd("WIDTH", TRUE)->Value = "36";
    }
    const std::string path = dir.windows("doors.dwg");
    ui.dialogAs<CSchedGenGuiDlg>(IDD_SCHEDGEN, "", [&](CSchedGenGuiDlg& d) {
        d.SetDlgItemText(IDC_SCHEDFILE, path.c_str());
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    const int documents = acDocManager->documentCount();
    p->GenerateSchedule("W1");
    EXPECT_EQ(acDocManager->documentCount(), documents + 1);
    CString current;
    ASSERT_TRUE(app->GetCurrentDrawingPath(current));
    EXPECT_EQ(current.str(), path);
    EXPECT_EQ(sheet->SchedFile.str(), path);

    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, acDocManager->curDocument()->database()->modelSpaceId(), AcDb::kForRead),
              Acad::eOk);
    std::vector<AcDbObjectId> ids = model->vtEntities();
    model->close();
    ASSERT_EQ(ids.size(), 1u);
    AcDbTable* t = nullptr;
    ASSERT_EQ(acdbOpenObject(t, ids[0], AcDb::kForRead), Acad::eOk);
    std::vector<std::string> cells;
    for (uint32_t r = 0; r < t->numRows(); ++r)
        for (uint32_t c = 0; c < t->numColumns(); ++c)
            cells.push_back(t->textStringConst(static_cast<int>(r), static_cast<int>(c)));
    t->close();
    EXPECT_EQ(cells, (std::vector<std::string>{"Door Schedule", "", "Mark", "Width", "D1", "36", "D2", "36"}));
}

// A worksheet's schedule flushes the project database as often for a worksheet of 200 pages as
// for one of 20, and a few times in all.
TEST_F(DataManagerRoad, AScheduleFlushesTheDatabaseAsOftenForManyPagesAsForFew)
{
    CQrvProject* p = MakeProject();
    struct Case {
        const char* sheetID;
        int pages;
        long flushes = 0;
    } cases[] = {{"W1", 20}, {"W2", 200}};
    for (Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages) + " pages");
        CQrvSheet* sheet = MakeSheet(p, c.sheetID, "Door Schedule");
        ASSERT_NE(nullptr, sheet);
        auto* defn = new CQrvPropDefn;
        defn->DefID = "MARK";
        defn->Name = "Mark";
        defn->Order = 1;
        defn->DataType = QRV_DT_STRING;
        defn->SchedIncl = TRUE;
        sheet->PropDefnAdd(defn);
        for (int i = 0; i < c.pages; ++i)
            sheet->PageNew(QRV_PAGE_MANUAL)->PropValGetAdd("MARK", TRUE)->Value = ("D" + std::to_string(i)).c_str();
        const std::string path = dir.windows(std::string(c.sheetID) + ".dwg");
        ui.dialogAs<CSchedGenGuiDlg>(IDD_SCHEDGEN, "", [&](CSchedGenGuiDlg& d) {
            d.SetDlgItemText(IDC_SCHEDFILE, path.c_str());
            d.SendDlgItemMessage(IDOK, BM_CLICK);
        });
        const long before = vt::isam::FlushCount();
        p->GenerateSchedule(c.sheetID);
        c.flushes = vt::isam::FlushCount() - before;
        EXPECT_EQ(sheet->SchedFile.str(), path);
        EXPECT_LE(c.flushes, 10);
    }
    EXPECT_EQ(cases[0].flushes, cases[1].flushes) << "the schedule's flushes grow with the pages";
}

// The worksheets window opened from its pane; the "Doors" row's menu, "Edit Local
// Specifications"; the application object's client asks to make the specification database
// and runs the dialog of the registered server library, where the user adds a document and
// clicks OK. The document's text is converted beside the database, which links it to the
// worksheet; the dialog ended with OK, so no editor runs.
TEST_F(DataManagerRoad, AWorksheetsRowMenuOpensTheRegisteredSpecificationDialogAndTheAddedDocumentIsLinked)
{
    const vt::testing::SpecFolders folders =
        vt::testing::SpecRoadSetUp(dir, "Hinges.rtf", "Butt hinges, three per leaf.");
    UserReady();
    ExpectNewProject([](CQrvDlgProject& d) { SubmitProject(d, "Tower", "7"); });
    CancelProgress(); // the new project's template download
    Run("VTPANE 0 L\n");
    CQrvInterfaceX* iface = app->getInterface(nullptr);
    ASSERT_NE(iface, nullptr);
    CQrvProject* p = iface->GetProject();
    ASSERT_NE(p, nullptr);
    MakeTree(p);
    Run("VTPANE 2 L\n"); // the "WorkSheet" pane
    vt::testing::SpecDialogSeen seen;
    ASSERT_TRUE(vt::testing::EditLocalSpecsFromWorksheetsWindow(ui, p->Panel(PanelIndex(cmdPanelWorksheets)),
                                                                 "Openings", "Doors", "Hinges.rtf", seen,
                                                                 "plugin-spec-dialog-after-add"));
    EXPECT_EQ(seen.menus, (std::vector<std::string>{"Required|Edit Local Specifications"}));
    EXPECT_EQ(seen.caption, "Doors");
    EXPECT_EQ(seen.available, (std::vector<std::string>{"Hinges.rtf"}));
    EXPECT_TRUE(seen.associatedBefore.empty());
    EXPECT_EQ(seen.associatedAfter, (std::vector<std::string>{"Hinges.sse"}));
    EXPECT_EQ(vt::testing::LinkedSpecFiles(folders, "W1"), (std::vector<std::string>{"Hinges.sse"}));
    EXPECT_EQ(vt::testing::LinkedSpecFiles(folders, "W2"), (std::vector<std::string>{}));
    EXPECT_EQ(vt::testing::FileText(folders.specsPosix + "/Hinges.sse"), "Butt hinges, three per leaf.\r\n");
    CoFreeUnusedLibraries();
}

// Drawings another program wrote, in every DXF version from R12 on, through the plug-in's main
// commands: opened, the data manager switched on (a new project), every door posted to a new
// page, the worksheet's schedule written, saved, closed and reopened, a line drawn and saved
// again. An independent reader finds every object of the original in the saved file,
// unchanged, with the plug-in's own extended data added (testing/ForeignDrawings.h; the
// differences the system is known to make are listed beside the comparison).
class ForeignDrawingRoad : public DataManagerRoad, public ::testing::WithParamInterface<std::string> {
protected:
    // Scripts what posting every block reference of the current drawing's model space asks: where
    // blocks no entity map names were posted, the one message at the post's end that lists them.
    // Answers the number of doors.
    int ScriptPosting()
    {
        AcDbDatabase* db = acDocManager->curDocument()->database();
        AcDbBlockTableRecord* model = nullptr;
        if (acdbOpenObject(model, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
            return -1;
        const std::vector<AcDbObjectId> ids = model->vtEntities();
        model->close();
        int doors = 0;
        bool unmapped = false;
        for (const AcDbObjectId& id : ids) {
            AcDbBlockReference* ref = nullptr;
            if (acdbOpenObject(ref, id, AcDb::kForRead) != Acad::eOk)
                continue;
            AcDbBlockTableRecord* block = nullptr;
            std::string name;
            if (acdbOpenObject(block, ref->blockTableRecord(), AcDb::kForRead) == Acad::eOk) {
                const char* n = nullptr;
                if (block->getName(n) == Acad::eOk && n)
                    name = n;
                block->close();
            }
            ref->close();
            if (name == "DOOR")
                ++doors;
            else if (!name.empty() && name[0] != '*')
                unmapped = true;
        }
        if (unmapped)
            ui.messageBox("These entities were not posted: no entity mapping was found for their mapping ids.", IDOK);
        return doors;
    }
};

TEST_P(ForeignDrawingRoad, PostedScheduledSavedAndReopenedKeepsEveryObject)
{
    if (!vt::testing::HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::string version = GetParam();
    const std::string folder = dir.path() + "/original";
    std::filesystem::create_directory(folder);
    std::string why;
    const std::string original = vt::testing::MakeForeignDrawing(folder, version, why);
    ASSERT_FALSE(original.empty()) << why;
    const std::string path = dir.path() + "/" + version + ".dwg";
    std::filesystem::copy_file(original, path);
    MorvDoorLabelCmd commands;
    commands.registerCommands();

    std::string said = Run("OPEN " + path + "\n");
    ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
    AcApDocument* drawing = acDocManager->curDocument();
    UserReady();
    ExpectNewProject([](CQrvDlgProject& d) { SubmitProject(d, "Harbour", "12"); });
    CancelProgress(); // the new project's template download
    Run("VTPANE 0 L\n");
    CQrvInterfaceX* iface = app->getInterface(nullptr);
    ASSERT_TRUE(iface && iface->GetProject()) << "the master pane made a project";
    CQrvProject* p = iface->GetProject();
    MakeTree(p);
    MakeSheet(p, "W1", "Doors");

    // Every door posted, each to a new page; the other blocks have no entity map.
    ASSERT_TRUE(MapDoors(QRV_PAGEASN_NEW));
    const int doors = ScriptPosting();
    said = Run("QRVPostAll\n");
    std::vector<std::string> posted; // the doors' handles
    const std::string added = "QRV Worksheet item Added for DOOR/";
    for (size_t at = said.find(added); at != std::string::npos; at = said.find(added, at + 1)) {
        const size_t from = at + added.size();
        posted.push_back(said.substr(from, said.find_first_of("\r\n", from) - from));
    }
    EXPECT_EQ(static_cast<int>(posted.size()), doors) << said;
    // The drawing has three doors in model space; fewer is a difference like the file's.
    std::vector<std::string> facts = {"LINE@layout:Model=1", std::string("xdata+") + kXdataAppName};
    if (doors != 3)
        facts.push_back("!INSERT:doors-posted=" + std::to_string(doors) + " of 3");

    // The worksheet's schedule, written into a drawing of its own.
    ui.dialogAs<CSchedGenGuiDlg>(IDD_SCHEDGEN, "", [&](CSchedGenGuiDlg& d) {
        d.SetDlgItemText(IDC_SCHEDFILE, dir.windows("schedule.dwg").c_str());
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    p->GenerateSchedule("W1");
    acDocManager->activateDocument(drawing);

    said = Run("QSAVE\nCLOSE\nOPEN " + path + "\nLINE 1,1 5,5 \nQSAVE\n");
    ASSERT_EQ(said.find("Cannot"), std::string::npos) << said;
    savedPath = path;
    std::string marks;
    for (size_t i = 0; i < posted.size(); ++i)
        marks += i ? " 1" : "1";
    EXPECT_EQ(SavedMarks(posted), marks) << "every door posted is marked so in the saved file";
    const vt::testing::Comparison c = vt::testing::CompareForeignDrawing(original, path, "plugin/" + version, facts);
    EXPECT_TRUE(c.passed) << c.output;
}

INSTANTIATE_TEST_SUITE_P(Versions, ForeignDrawingRoad, ::testing::ValuesIn(vt::testing::ForeignVersions()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
