// CQrvInterfaceX_test.cpp: the drawing interface: command states and routing, the options
// menu, the entity-mapping commands, the entity events' guards, the specification preview
// menu, the project title and the resource guard.
#include "coordination/CQrvInterfaceX.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "coordination/CQrvResourceGuard.h"
#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntityAsn.h"
#include "foundation/CRTraceLog.h"
#include "platform/win32/resources.h"

namespace {

using vt::testing::CoordFixture;
using vt::testing::MakeEntity;
using vt::testing::RecordingDrawing;
using vt::testing::Title;

// Drives drawing interfaces through their commands, entity events and id calls against a recording
// drawing. Each test first scripts on ui the dialogs, menus and message boxes it expects, then
// calls the interface, and finally checks what was consumed, recorded or stored. An interface
// comes either from Detached, with no project, or from Attach, tied to one; several rules are
// tested in both conditions. Answers must be queued before the call that opens the window, because
// the call returns only after its modal window has been answered.
class Interface : public CoordFixture {
protected:
    void SetUp() override
    {
        CoordFixture::SetUp();
        UserReady();
    }
    // The factory goes to the fixture's factories and the interface to drawings, so the pointer
    // returned is borrowed and must not be deleted. States recorded while the interface was
    // constructed are cleared, which lets a test compare the whole list exactly.
    CQrvInterfaceX* Detached()
    {
        auto* f = new RecordingDrawing("C:\\d.dwg");
        factories.emplace_back(f);
        drawings.push_back(std::make_unique<CQrvInterfaceX>(f));
        f->states.clear();
        return drawings.back().get();
    }
    // Both answers are queued before EntMapFileGet, whose call opens the file. The name is new in
    // the test's directory, hence the question about creating it. The result is an open file that
    // holds no maps yet.
    void OpenMapFile()
    {
        ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        ASSERT_TRUE(EntMapFileGet()->IsOpen());
    }
    // Puts an assignment straight into the project database, bypassing the entity events. The page
    // id is built from the sheet and page number, so "W1" and 1 give "W1-1"; the page itself need
    // not have been made.
    void StoreAsn(const char* dwg, const char* handle, const char* sheetID, int page)
    {
        CQrvEntityAsn asn;
        asn.DwgDBID = dwg;
        asn.EntInstID = handle;
        asn.SheetID = sheetID;
        CString pageId;
        pageId.Format("%s-%d", sheetID, page);
        asn.PageSet(pageId);
        ASSERT_TRUE(ProjDBaseGet()->EntityAsnPut(&asn));
    }
};

// Without a project, commands 1 to 7 and 12 read as checked and 8 to 11 do not. Command 0 is
// different: it follows m_on, so it reads 0 in the table and 1 once the flag is set below.
TEST_F(Interface, CommandStates)
{
    CQrvInterfaceX* iface = Detached();
    struct Case {
        int command;
        int checked;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(c.checked, iface->IsCmdChecked(c.command));
        // Both start at -1, a value no command reports, so an output that GetCmdState left
        // unwritten would fail the checks.
        int enabled = -1, checked = -1;
        iface->GetCmdState(c.command, &enabled, &checked);
        EXPECT_EQ(1, enabled);
        EXPECT_EQ(c.checked, checked);
    }
    // A command number outside the table still counts as enabled.
    EXPECT_EQ(1, iface->IsCmdEnabled(40));
    iface->m_on = 1;
    EXPECT_EQ(1, iface->IsCmdChecked(0));

    CQrvProject* stored = MakeProject();
    MakeTree(stored); // the catalogue's division tree finds it stored
    CQrvInterfaceX* attached = Attach(stored, "C:\\p.dwg");
    attached->DoCommand(cmdPanelCatalog);
    // Showing the catalogue checks its own command, 8, while 9, whose window was not opened, stays
    // unchecked.
    EXPECT_EQ(1, attached->IsCmdChecked(8));
    EXPECT_EQ(0, attached->IsCmdChecked(9));
}

TEST_F(Interface, CommandsWithoutProject)
{
    CQrvInterfaceX* iface = Detached();
    // Only 5, 6 and 7 get a scripted dialog; the other numbers, -1 included, must return without
    // asking anything. That pending() is 0 afterwards shows the scripted dialog was really opened
    // and not just skipped.
    for (int command : {1, 2, 8, 9, 10, 11, 12, -1, 5, 6, 7}) {
        SCOPED_TRACE(command);
        if (command == 5)
            ui.dialog(528, "", nullptr);
        if (command == 6)
            ExpectProjectList(nullptr);
        if (command == 7)
            ui.dialog(509, "", nullptr);
        iface->DoCommand(command);
        EXPECT_EQ(0u, ui.pending());
    }
    // A failed user check shows nothing more.
    NoUser();
    // One cancellation for each of the two commands below, since 5 and 6 each run their own user
    // check. Dialog 528 and the project list are not scripted, so neither may follow.
    CancelUserDialog();
    CancelUserDialog();
    iface->DoCommand(5);
    iface->DoCommand(6);
}

TEST_F(Interface, ProjectCommandsGoToTheProject)
{
    CQrvProject* p = MakeProject();
    MakeTree(p); // the worksheets window's division tree reads it
    CQrvInterfaceX* iface = Attach(p, "C:\\p.dwg");
    ExpectProjectList(iface->GetProject()); // no user check for the project's own list
    iface->DoCommand(cmdProjectInfo);
    iface->DoCommand(cmdPanelWorksheets);
    // Panels are found by slot: 3 is the worksheets window, and other tests here find the
    // catalogue in 0, the schedules in 1 and the specifications in 2.
    CQrvDlgAdv* panel = iface->GetProject()->Panel(3);
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ("QRV Worksheets", Title(panel));
    EXPECT_TRUE(panel->IsWindowVisible());
}

TEST_F(Interface, OnOffCommand)
{
    CQrvInterfaceX* iface = Detached();
    auto* f = static_cast<RecordingDrawing*>(iface->m_factory);
    // The user check fails: the button shows checked and disabled, the flag stays.
    NoUser();
    CancelUserDialog();
    iface->m_on = 1;
    iface->DoCommand(cmdOnOff);
    // A recorded state reads command:checked:enabled, so "0:1:0" is command 0 checked but
    // disabled.
    EXPECT_EQ(std::vector<std::string>{"0:1:0"}, f->states);
    EXPECT_EQ(1, iface->m_on);
    EXPECT_EQ(nullptr, iface->GetProject());

    // No project chosen: the flag is cleared.
    UserReady();
    ExpectNewProject(CancelProject);
    ui.dialogAs<CQrvDlgProjSel>(521, "Project Selection", [](CQrvDlgProjSel& d) { ChooseProject(d, 2); });
    iface->DoCommand(cmdOnOff);
    EXPECT_EQ(0, iface->m_on);

    // A new project: attached, and off again tells the project.
    ExpectNewProject([](CQrvDlgProject& d) { SubmitProject(d, "Tower", "7"); });
    CancelProgress(); // the new project's template download
    // The step before cleared the flag, so it has to be set again. The command acts on the value
    // it finds in m_on and does not toggle it: 1 attaches a project here, and 0 switches the
    // drawing off below.
    iface->m_on = 1;
    iface->DoCommand(cmdOnOff);
    ASSERT_NE(nullptr, iface->GetProject());
    EXPECT_EQ(1, iface->m_on);
    CancelProgress(); // the catalogue's division tree: the project has none stored yet
    iface->DoCommand(cmdPanelCatalog);
    // The raw window handle is kept, so the check after switching off can ask Windows about it
    // without touching a panel object that may be gone.
    const HWND catalogue = iface->GetProject()->Panel(0)->m_hWnd;
    iface->m_on = 0;
    iface->DoCommand(cmdOnOff);
    EXPECT_FALSE(::IsWindow(catalogue)) << "the last drawing going off closes the windows";
}

TEST_F(Interface, OptionsMenu)
{
    CQrvInterfaceX* iface = Detached();
    ui.menuChoiceId(33113);
    ui.dialog(509, "", nullptr);
    iface->DoCommand(cmdOptionsMenu);
    // The flag proves that a menu was recorded at all; without it the loop would pass on an empty
    // list of calls.
    bool found = false;
    for (const auto& call : ui.calls()) {
        if (call.kind == "menu") {
            found = true;
            EXPECT_EQ("Edit Entity Mappings...|Edit Website Preferences...|Edit Project Information...|Edit System Setup...",
                      call.text);
        }
    }
    EXPECT_TRUE(found);
    // The same menu ids are given directly to EditEntityMapping, without the menu. 33112 leads to
    // the project list, dialog 516, which has its own helper for the script; 33114 must open
    // nothing.
    struct Case {
        UINT id;
        UINT dialog; // 0: none
    } cases[] = {{33111, 528}, {33112, 516}, {33113, 509}, {33114, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (c.dialog == 516)
            ExpectProjectList(nullptr);
        else if (c.dialog)
            ui.dialog(c.dialog, "", nullptr);
        iface->EditEntityMapping(c.id);
        EXPECT_EQ(0u, ui.pending());
    }
    // With the menu dismissed no command id comes back, and no dialog is scripted for this call.
    ui.menuNone();
    iface->DoCommand(cmdOptionsMenu);
}

TEST_F(Interface, EntityMappingMessages)
{
    CQrvInterfaceX* iface = Detached();
    auto* f = static_cast<RecordingDrawing*>(iface->m_factory);
    ui.messageBox("No Entity Selected", IDOK);
    iface->DoCommand(cmdEntityMapping);
    // The drawing was asked to select under this purpose text, even though the selection gave no
    // entity.
    EXPECT_EQ(std::vector<std::string>{"Entity Mapping"}, f->purposes);

    f->selectable = MakeEntity("2A", "");
    ui.messageBox("Selected entity has no Mapping ID", IDOK);
    iface->EditEntityMapping(ID_QRV_EDIT_ENTMAP);

    // An entity whose mapping is stored: the mapping dialog opens on it, under the resources.
    OpenMapFile();
    CQrvEntMap map;
    map.MapID = "Door";
    auto* wks = new CQrvEntMapWks;
    wks->WksID = "W1";
    wks->Desc = "Doors";
    map.WksAdd(wks);
    ASSERT_TRUE(EntMapFileGet()->MapPut(&map));
    f->selectable = MakeEntity("2B", "Door");
    // The id is copied out inside the callback, while the dialog's window still exists. If the
    // dialog never opened, the string would stay empty and the comparison with "Door" would fail.
    CString shownId;
    ui.dialog(511, "Entity Mapping", [&shownId](const vt::win32::ModalDialogRequest& r) {
        ::GetDlgItemText(r.window, 5026, shownId.GetBuffer(64), 64);
        shownId.ReleaseBuffer();
        ::SendMessage(r.window, WM_COMMAND, IDCANCEL, 0);
    });
    iface->EditEntityMapping(ID_QRV_EDIT_ENTMAP);
    EXPECT_EQ("Door", shownId.str());
}

// Walks the guards one by one: system off, handle already assigned, no mapping id, no map for the
// id. The entity's owner is the witness: it stays null where the interface declined the entity
// before attaching itself to it.
TEST_F(Interface, OnEntityAddGuards)
{
    CQrvInterfaceX* iface = Attach(MakeProject(), "C:\\p.dwg");
    const CString dwg = iface->GetDwgDBID();
    OpenMapFile();
    CRTraceLog::Get()->SetPath(dir.windows("trace.log").c_str());
    auto entity = MakeEntity("1F", "Door");

    iface->m_on = 0;
    EXPECT_EQ(0, iface->OnEntityAdd(entity.get(), 1));
    EXPECT_EQ(nullptr, entity->owner) << "the system is off";

    iface->m_on = 1;
    StoreAsn(dwg, "1F", "W1", 1);
    EXPECT_EQ(0, iface->OnEntityAdd(entity.get(), 1));
    EXPECT_EQ(nullptr, entity->owner) << "a known handle is not touched";

    auto noMap = MakeEntity("20", "");
    ui.messageBox("CQrvInterface::OnEntityAdd - null MapID", IDOK);
    EXPECT_EQ(0, iface->OnEntityAdd(noMap.get(), 1));
    // The interface has attached itself to this entity although its missing mapping id was
    // reported.
    EXPECT_EQ(iface, noMap->owner);

    auto missing = MakeEntity("21", "Window");
    // The map file is open but holds no maps, so "Window" cannot be found in it.
    ui.messageBox("CQrvInterface::OnEntityAdd - no map for \"Window\"", IDOK);
    EXPECT_EQ(0, iface->OnEntityAdd(missing.get(), 1));

    // Without a new page the entity joins the (empty) work pages.
    auto next = MakeEntity("22", "Window");
    EXPECT_EQ(0, iface->OnEntityAdd(next.get(), 0));
    EXPECT_EQ(0, iface->OnEntityChg(next.get())) << "a missing map on a change is traced only";
    CRTraceLog::Release();
    std::ifstream in(dir.path() + "/trace.log");
    const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* line : {"CQrvInterface::OnEntityAdd - null MapID\r\n",
                             "CQrvInterface::OnEntityAdd - no map for \"Window\"\r\n",
                             "CQrvInterface::OnEntityChg - no map for \"Window\"\r\n"}) {
        EXPECT_NE(std::string::npos, trace.find(line)) << line << " in " << trace;
    }

    // Without a project nothing happens at all.
    CQrvInterfaceX* detached = Detached();
    // Switched on, so the missing project is the only thing left that can stop the event.
    detached->m_on = 1;
    auto other = MakeEntity("23", "Window");
    EXPECT_EQ(0, detached->OnEntityAdd(other.get(), 1));
    EXPECT_EQ(nullptr, other->owner);
}

TEST_F(Interface, PreviewEntitySpecMenu)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* iface = Attach(p, "C:\\p.dwg");
    const CString dwg = iface->GetDwgDBID();
    MakeSheet(p, "W1", "Doors");
    MakeSheet(p, "W2", "Windows");

    ui.messageBox("This entity isn't assigned to any worksheets", IDOK);
    iface->PreviewEntitySpec("1F");

    // The entity's first assignment; no menu is scripted, so the preview has to go straight to W1.
    StoreAsn(dwg, "1F", "W1", 1);
    iface->PreviewEntitySpec("1F");
    // The preview opens a specifications window (on the worksheet's address, empty here where
    // no portal is known).
    ASSERT_EQ(1, p->Windows().GetSize()) << "one assignment needs no menu";
    EXPECT_EQ("QRV Specifications", Title(p->Windows()[0]));

    // A second worksheet makes the choice ambiguous, and from here on the preview asks with a
    // menu.
    StoreAsn(dwg, "1F", "W2", 3);
    ui.menuChoiceId(101);
    iface->PreviewEntitySpec("1F");
    EXPECT_EQ(2, p->Windows().GetSize()) << "the worksheet chosen in the menu";
    EXPECT_TRUE(iface->IsEntityAssigned("1F"));
    EXPECT_FALSE(iface->IsEntityAssigned("1E"));

    ui.menuNone();
    iface->PreviewEntitySpec("1F");
    EXPECT_EQ(2, p->Windows().GetSize()) << "a dismissed menu previews nothing";
    for (const auto& call : ui.calls()) {
        if (call.kind == "menu") {
            // Both menus, the answered and the dismissed one, list the worksheets by name and not
            // by id.
            EXPECT_EQ("Doors|Windows", call.text);
        }
    }
}

TEST_F(Interface, ProjectTitle)
{
    // Starts non-empty to show that a drawing without a project clears the caller's string. For an
    // attached one the parentheses stay even when the number is empty, as "Annex ()" shows.
    CString title = "x";
    Detached()->GetProjectTitle(title);
    EXPECT_EQ("", title.str());
    struct Case {
        const char* name;
        const char* num;
        const char* title;
    } cases[] = {{"Tower", "T-1", "Tower (T-1)"}, {"Annex", "", "Annex ()"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Attach(MakeProject(c.name, c.num), "C:\\t.dwg")->GetProjectTitle(title);
        EXPECT_EQ(c.title, title.str());
    }
}

TEST_F(Interface, ResourceGuard)
{
    const HINSTANCE before = AfxGetResourceHandle();
    {
        CQrvResourceGuard guard(nullptr);
        EXPECT_EQ(before, AfxGetResourceHandle()) << "a null module changes nothing";
    }
    EXPECT_EQ(before, AfxGetResourceHandle());
    std::string error;
    HINSTANCE plugin = vt::win32::LoadResourceModuleFromText("STRINGTABLE\nBEGIN\n 1 \"x\"\nEND\n", "p.rc", "", &error);
    ASSERT_NE(nullptr, plugin) << error;
    {
        CQrvResourceGuard guard(plugin);
        EXPECT_EQ(plugin, AfxGetResourceHandle());
    }
    EXPECT_EQ(before, AfxGetResourceHandle());
    // Freed only after the guard has restored the old handle; otherwise the current resource
    // handle would name an unloaded module.
    FreeResourceModule(plugin);
}

TEST_F(Interface, DrawingIdInTheDrawing)
{
    CQrvInterfaceX* iface = Detached();
    CString id;
    EXPECT_FALSE(iface->ReadDwgDBID(id));
    iface->SetDwgDBID("12-3");
    ASSERT_TRUE(iface->ReadDwgDBID(id));
    EXPECT_EQ("12-3", id.str());
    iface->GetProjDBID(id);
    // The project's id is the part of the drawing id before the hyphen, so "12-3" gives "12". An
    // id without a hyphen, such as "77" below, is returned whole.
    EXPECT_EQ("12", id.str());
    iface->ClearDwgDBID();
    EXPECT_FALSE(iface->ReadDwgDBID(id));
    EXPECT_EQ("", iface->GetDwgDBID().str());
    ProjIdFromDbId("77", id);
    EXPECT_EQ("77", id.str());
}

TEST_F(Interface, CommandsWithProject)
{
    CQrvProject* project = MakeProject();
    MakeTree(project); // the schedules window's division tree is filled from it
    CQrvInterfaceX* iface = Attach(project, "C:\\p.dwg");
    CQrvProject* p = iface->GetProject();
    MakeTree(p); // the panels' division trees find it stored
    struct Case {
        int command;
        UINT dialog; // 0: none
        int panel;   // the panel the command shows or hides; -1 none
        bool shown;
    } cases[] = {
        {5, 528, -1, false}, {7, 509, -1, false}, {9, 0, 1, true},   {10, 0, 2, true},
        {10, 0, 2, false},   {12, 0, -1, false},  {100, 0, -1, false},
    };
    // The order of the rows matters: command 10 comes twice, first showing the specifications
    // panel and then hiding it. Hiding keeps the panel object, so Panel(2) is still non-null the
    // second time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        if (c.dialog)
            ui.dialog(c.dialog, "", nullptr);
        iface->DoCommand(c.command);
        if (c.panel >= 0) {
            ASSERT_NE(nullptr, p->Panel(c.panel));
            EXPECT_EQ(c.shown, p->Panel(c.panel)->IsWindowVisible() != FALSE);
        }
    }
    EXPECT_EQ("QRV Worksheet Schedules", Title(p->Panel(1)));
    EXPECT_EQ("QRV Specifications", Title(p->Panel(2)));
    // Panels are made on demand: no row opened the catalogue or the worksheets, so their slots are
    // still null.
    EXPECT_EQ(nullptr, p->Panel(0));
    EXPECT_EQ(nullptr, p->Panel(3));
    // Only the commands that show or hide a panel report a state; 5, 7, 12 and 100 add none.
    EXPECT_EQ((std::vector<std::string>{"9:1:1", "10:1:1", "10:0:1"}), FactoryOf(iface)->states);
}

} // namespace
