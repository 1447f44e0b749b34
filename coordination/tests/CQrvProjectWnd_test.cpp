// CQrvProjectWnd_test.cpp: the project's windows and commands, on real data-manager windows:
// panels shown and hidden with the button states of every drawing, windows closed when the
// drawings go off, windows closed by the user (a panel hides, a single window is destroyed
// and deleted once, a window with unsaved edits stays), the talk-back window told, panel
// notices, an entity's page and the page messages.
#include "coordination/CQrvProject.h"

#include <gtest/gtest.h>

#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvEntityAsn.h"
#include "ui/CRGuiVisitorQrvPageChg.h"

#include "platform/win32/resources.h"

#include <fstream>

namespace {

using vt::testing::CoordFixture;
using vt::testing::MakeEntity;
using vt::testing::Probe;
using vt::testing::Title;
using vt::testing::UserClose;

// MakeProject here hides the base class's function of the same name, so these tests call it
// without arguments. A test that opens a panel with a division tree needs the stored menu tree
// first.
class Windows : public CoordFixture {
protected:
    // A project with its menu tree stored, which the panels' division trees read.
    CQrvProject* MakeProject()
    {
        CQrvProject* p = CoordFixture::MakeProject();
        MakeTree(p);
        return p;
    }
};

TEST_F(Windows, PanelCommandShowsHidesAndShowsTheSameWindow)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* a = Attach(p, "C:\\a.dwg");
    // Two drawings share the project, so the test can tell a project-wide panel state from one
    // kept per drawing.
    CQrvInterfaceX* b = Attach(p, "C:\\b.dwg");
    a->DoCommand(cmdPanelCatalog);
    CQrvDlgAdv* panel = p->Panel(0);
    ASSERT_NE(nullptr, panel);
    ASSERT_NE(nullptr, panel->m_hWnd);
    EXPECT_EQ("QRV Catalogue", Title(panel));
    EXPECT_EQ(p, panel->m_project);
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(1, p->IsPanelShown(cmdPanelCatalog));
    // Each recorded state starts with the command number and then 1 for shown or 0 for hidden:
    // "8:1:1" after showing the catalogue, "8:0:1" after hiding it.
    EXPECT_EQ(std::vector<std::string>{"8:1:1"}, FactoryOf(a)->states);
    EXPECT_EQ(std::vector<std::string>{"8:1:1"}, FactoryOf(b)->states) << "every drawing of the project";

    // The command comes from the other drawing this time. The panel belongs to the project, so b
    // hides the window that a opened instead of making a second one.
    b->DoCommand(cmdPanelCatalog);
    EXPECT_EQ(panel, p->Panel(0)) << "hidden, not destroyed";
    EXPECT_TRUE(::IsWindow(panel->m_hWnd));
    EXPECT_FALSE(panel->IsWindowVisible());
    EXPECT_EQ((std::vector<std::string>{"8:1:1", "8:0:1"}), FactoryOf(a)->states);

    a->DoCommand(cmdPanelCatalog);
    EXPECT_EQ(panel, p->Panel(0)) << "shown again without building";
    EXPECT_TRUE(panel->IsWindowVisible());

    // A panel whose editor keeps unsaved edits stays shown.
    Probe(panel)->answer = FALSE;
    // The panel is visible, so this command tries to hide it and must first ask the probe. The
    // answer FALSE blocks the hide, and the shown flag has to stay 1 to match the window.
    a->DoCommand(cmdPanelCatalog);
    EXPECT_EQ(1, Probe(panel)->asked);
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(1, p->IsPanelShown(8));
    Probe(panel)->answer = TRUE;

    struct Case {
        int command;
        int index;
    } cases[] = {{7, -1}, {8, 0}, {11, 3}, {12, -1}, {-3, -1}};
    // Panel commands run from 8 and their index is the command less 8, so 8 gives 0 and 11 gives
    // 3. Numbers on either side, such as 7 and 12, give -1 and must not reach the panel array. The
    // way back is checked for the valid ones alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(c.index, PanelIndex(c.command));
        if (c.index >= 0) {
            EXPECT_EQ(c.command, PanelCommand(c.index));
        }
    }
    EXPECT_EQ(0, p->IsPanelShown(7));
    // The reverse mapping has its own range check: 3 is the last panel index, so 4 has no command.
    EXPECT_EQ(-1, PanelCommand(4));
}

// The schedules (9) and worksheets (11) windows: shown when asked, hidden at the next command
// only when the window's close check agrees, shown again as the same window.
TEST_F(Windows, SchedulesAndWorksheetsPanelsShowHideAndShowTheSameWindow)
{
    struct Case {
        int command;
        int index;
        const char* title;
    } cases[] = {{cmdPanelSchedules, 1, "QRV Worksheet Schedules"}, {cmdPanelWorksheets, 3, "QRV Worksheets"}};
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* a = Attach(p, "C:\\a.dwg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        a->DoCommand(c.command);
        CQrvDlgAdv* panel = p->Panel(c.index);
        ASSERT_NE(nullptr, panel);
        EXPECT_EQ(c.title, Title(panel));
        EXPECT_TRUE(panel->IsWindowVisible());
        EXPECT_EQ(1, p->IsPanelShown(c.command));

        // The probe is set while the panel is visible because the question is put when hiding.
        // Showing the panel again later needs no consent.
        Probe(panel)->answer = FALSE; // unsaved edits the user keeps
        a->DoCommand(c.command);
        EXPECT_EQ(1, Probe(panel)->asked);
        EXPECT_TRUE(panel->IsWindowVisible());
        EXPECT_EQ(1, p->IsPanelShown(c.command));

        Probe(panel)->answer = TRUE;
        a->DoCommand(c.command);
        EXPECT_EQ(panel, p->Panel(c.index)) << "hidden, not destroyed";
        EXPECT_FALSE(panel->IsWindowVisible());
        EXPECT_EQ(0, p->IsPanelShown(c.command));

        a->DoCommand(c.command);
        EXPECT_EQ(panel, p->Panel(c.index)) << "shown again without building";
        EXPECT_TRUE(panel->IsWindowVisible());
    }
    // Four commands are sent to each panel but three states are recorded. The refused hide leaves
    // no entry, so the buttons never show a panel as hidden while it is still on screen.
    EXPECT_EQ((std::vector<std::string>{"9:1:1", "9:0:1", "9:1:1", "11:1:1", "11:0:1", "11:1:1"}),
              FactoryOf(a)->states);
}

TEST_F(Windows, PanelThatCannotBeMadeChangesNoFlag)
{
    // A resource module without the window's template: no window, and nothing shown.
    const std::string rc = ::testing::TempDir() + "/no-windows.rc";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next step loads it.
    std::ofstream(rc) << "STRINGTABLE\nBEGIN\n    1 \"none\"\nEND\n";
    std::string error;
    HINSTANCE bare = vt::win32::LoadResourceModuleFile(rc, &error);
    ASSERT_NE(nullptr, bare) << error;
    // The resource module is a global setting. It is swapped before the panel command runs,
    // because that is when the window's template is looked up.
    SetResourceModule(bare);
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* a = Attach(p, "C:\\a.dwg");
    a->DoCommand(cmdPanelSpecs);
    EXPECT_EQ(0, p->IsPanelShown(cmdPanelSpecs));
    EXPECT_EQ(nullptr, p->Panel(2));
    EXPECT_TRUE(FactoryOf(a)->states.empty());
    // The usual module goes back in place before the bare one is freed, so that the global setting
    // does not refer to a module that is gone.
    SetResourceModule(plugin);
    FreeResourceModule(bare);
}

TEST_F(Windows, DrawingOffClosesWindowsWhenNoOtherIsOn)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* a = Attach(p, "C:\\a.dwg");
    CQrvInterfaceX* b = Attach(p, "C:\\b.dwg");
    a->DoCommand(cmdPanelCatalog);
    a->DoCommand(cmdPanelWorksheets);
    p->OpenWorksheetWnd(nullptr);
    p->OpenSpecWnd("http://x");
    ASSERT_EQ(2, p->Windows().GetSize());
    // The handles are copied now because closing a single window deletes its object. IsWindow can
    // still be asked about an old handle, while the object's m_hWnd could no longer be read.
    const HWND worksheet = p->Windows()[0]->m_hWnd, spec = p->Windows()[1]->m_hWnd;
    const HWND catalogue = p->Panel(0)->m_hWnd;

    // The drawing going off is a, but b still counts as on, so the project agrees with 1 and
    // leaves the windows and panels alone.
    EXPECT_EQ(1, p->OnDwgOff(a)) << "b is still on";
    EXPECT_EQ(2, p->Windows().GetSize());
    EXPECT_NE(nullptr, p->Panel(0));

    // With b marked off, a is the last drawing and the closing really starts. The worksheet window
    // at index 0 is set to refuse, while the specification window at index 1 will agree.
    b->m_on = 0;
    Probe(p->Windows()[0])->answer = FALSE;
    // Windows are closed from the end of the list. Index 1 goes first, then index 0 refuses and
    // the result is 0. The panels come after the single windows, so the catalogue has not been
    // touched when the refusal stops the work.
    EXPECT_EQ(0, p->OnDwgOff(a));
    ASSERT_EQ(1, p->Windows().GetSize()) << "the last window closed, the refusing one stays";
    EXPECT_FALSE(::IsWindow(spec));
    EXPECT_TRUE(::IsWindow(worksheet));
    EXPECT_EQ(worksheet, p->Windows()[0]->m_hWnd);
    EXPECT_EQ(1, Probe(p->Windows()[0])->asked);
    EXPECT_NE(nullptr, p->Panel(0));

    Probe(p->Windows()[0])->answer = TRUE;
    // Clearing the recorded states drops the entries from opening the two panels, so the
    // comparison below sees just those made by closing.
    FactoryOf(a)->states.clear();
    // Calling again after a refusal takes up what was left: the worksheet window now agrees, and
    // then the panels are destroyed. Nothing is closed twice.
    EXPECT_EQ(1, p->OnDwgOff(a));
    EXPECT_EQ(0, p->Windows().GetSize());
    EXPECT_FALSE(::IsWindow(worksheet));
    EXPECT_FALSE(::IsWindow(catalogue));
    EXPECT_EQ(nullptr, p->Panel(3));
    EXPECT_EQ(nullptr, p->Panel(0));
    EXPECT_EQ((std::vector<std::string>{"11:0:1", "8:0:1"}), FactoryOf(a)->states) << "panels 3 down to 0";
}

TEST_F(Windows, WindowsClosedByTheUser)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* a = Attach(p, "C:\\a.dwg");
    a->DoCommand(cmdPanelSchedules);
    CQrvDlgAdv* panel = p->Panel(1);
    // Closing by the user takes the same path as hiding by command as far as the project is
    // concerned: the object and its handle survive, the flag drops to 0 and the drawings are told
    // with "9:0:1".
    UserClose(panel);
    EXPECT_EQ(panel, p->Panel(1)) << "a panel hides";
    EXPECT_TRUE(::IsWindow(panel->m_hWnd));
    EXPECT_FALSE(panel->IsWindowVisible());
    EXPECT_EQ(p, panel->m_project);
    EXPECT_EQ(0, p->IsPanelShown(cmdPanelSchedules));
    EXPECT_EQ((std::vector<std::string>{"9:1:1", "9:0:1"}), FactoryOf(a)->states);

    p->OpenScheduleWnd(nullptr);
    p->OpenWorksheetWnd(nullptr);
    ASSERT_EQ(2, p->Windows().GetSize());
    EXPECT_EQ("QRV Schedule", Title(p->Windows()[0]));
    // The handle is read before the close, since the object at index 0 is deleted by it and the
    // worksheet window then moves into that index.
    const HWND schedule = p->Windows()[0]->m_hWnd;
    UserClose(p->Windows()[0]);
    EXPECT_FALSE(::IsWindow(schedule)) << "a single window is destroyed";
    ASSERT_EQ(1, p->Windows().GetSize()) << "and leaves the list";
    EXPECT_EQ("QRV Worksheet", Title(p->Windows()[0]));

    // Unsaved edits the user keeps: the window stays, and the project is not told.
    Probe(p->Windows()[0])->answer = FALSE;
    UserClose(p->Windows()[0]);
    ASSERT_EQ(1, p->Windows().GetSize());
    EXPECT_TRUE(p->Windows()[0]->IsWindowVisible());

    // The probe still answers FALSE, yet the window goes. DestroyWindow does not ask about unsaved
    // edits, and the project must drop its pointer even when the window ends without a close
    // request.
    p->Windows()[0]->DestroyWindow();
    EXPECT_EQ(0, p->Windows().GetSize()) << "destroyed elsewhere, it leaves the list";
    // A panel destroyed this way must also clear its slot, otherwise the next command would try to
    // show a deleted window.
    panel->DestroyWindow();
    EXPECT_EQ(nullptr, p->Panel(1));
    EXPECT_EQ(0, p->IsPanelShown(cmdPanelSchedules));
}

int g_talkBack = 0;
// Counts the closing notice when both parameters are zero, so a notice that carried other values
// would show up as a missing count. Messages of all kinds go on to the default procedure, which
// window creation relies on.
LRESULT CALLBACK CountTalkBack(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_QRV_WNDCLOSED && wParam == 0 && lParam == 0)
        ++g_talkBack;
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Windows, TheTalkBackWindowHearsOfEachPanelClosedOnce)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = CountTalkBack;
    wc.lpszClassName = "CoordTalkBack";
    ::RegisterClass(&wc);
    // A real window is needed because the project sends its notice to a handle. It is created
    // without a parent and never shown.
    const HWND talkBack = ::CreateWindowEx(0, "CoordTalkBack", "host", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, talkBack);
    CQrvProject* p = MakeProject();
    p->m_talkBack = talkBack;
    g_talkBack = 0;
    // The command is given to the project directly, with no drawing, which shows that the
    // talk-back notice does not depend on an attached drawing.
    p->DoCommand(cmdPanelWorksheets, nullptr);
    UserClose(p->Panel(3));
    EXPECT_EQ(1, g_talkBack) << "a panel closed by the user";
    UserClose(p->Panel(3));
    EXPECT_EQ(2, g_talkBack) << "closed again while hidden: told again";

    // The panel is hidden at this point, so the command that follows shows it without asking. The
    // refusal takes effect in the close after that, and the count stays at 2.
    Probe(p->Panel(3))->answer = FALSE;
    p->DoCommand(cmdPanelWorksheets, nullptr);
    UserClose(p->Panel(3));
    EXPECT_EQ(2, g_talkBack) << "a window that stays open is not reported";

    // A single window forgets its project before it goes: nothing is sent for it.
    p->OpenWorksheetWnd(nullptr);
    UserClose(p->Windows()[0]);
    EXPECT_EQ(0, p->Windows().GetSize());
    EXPECT_EQ(2, g_talkBack);

    // The panel is allowed to close again before the project unloads. The destruction of its
    // windows then has no refusal to deal with, and the count tests the notice alone.
    Probe(p->Panel(3))->answer = TRUE;
    p->CloseAllAndUnload();
    EXPECT_EQ(2, g_talkBack) << "windows the project destroys are not closed by the user";
    // The project object outlives CloseAllAndUnload, so its handle is cleared before the talk-back
    // window is destroyed. A later close would otherwise send to a handle that no longer exists.
    p->m_talkBack = nullptr;
    ::DestroyWindow(talkBack);
    ::UnregisterClass("CoordTalkBack", nullptr);
}

TEST_F(Windows, NotifyPanelsFromThreeDownToZero)
{
    CQrvProject* p = MakeProject();
    // Commands 8, 9 and 11 fill slots 0, 1 and 3. Slot 2 is left empty on purpose, so the walk
    // also has to step over a panel that was never made.
    for (int command : {8, 9, 11})
        p->DoCommand(command, nullptr);
    p->OpenWorksheetWnd(nullptr);
    std::vector<std::string> order;
    // Each panel's probe notes its panel index when the visitor reaches it.
    struct Noting : vt::testing::ProbePanel {
        Noting(std::vector<std::string>* order, std::string name) : m_order(order), m_name(std::move(name)) {}
        void Accept(CRGuiVisitor* v) override
        {
            // The name is noted before the call goes on to ProbePanel, so the order list reflects
            // when the visitor arrives and the probe still does its normal recording.
            m_order->push_back(m_name + " " + vt::testing::VisitorKind(v));
            ProbePanel::Accept(v);
        }
        std::vector<std::string>* m_order;
        std::string m_name;
    };
    for (int i : {0, 1, 3})
        p->Panel(i)->m_root->Add(new Noting(&order, Title(p->Panel(i))));
    // The single window gets a probe as well. Without it, a visitor reaching that window would
    // leave no trace and the test could not notice.
    p->Windows()[0]->m_root->Add(new Noting(&order, Title(p->Windows()[0])));
    CRGuiVisitorQrvPageChg visitor(nullptr, nullptr);
    p->NotifyPanels(&visitor);
    EXPECT_EQ((std::vector<std::string>{"QRV Worksheets PageChg", "QRV Worksheet Schedules PageChg",
                                        "QRV Catalogue PageChg"}),
              order)
        << "single windows are not visited";
}

TEST_F(Windows, EntityPage)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* iface = Attach(p, "C:\\a.dwg");
    const CString dwg = iface->GetDwgDBID();
    MakeSheet(p, "W1", "Doors");
    MakeSheet(p, "W3", "Paint");
    CQrvSheetPage* p1 = p->NewPage("W1", nullptr);
    CQrvSheetPage* p3 = p->NewPage("W3", nullptr);
    // The lambda returns nothing because ASSERT_TRUE leaves its enclosing function with a plain
    // return. A failure in here therefore ends the lambda and not the test, which still reports
    // it.
    auto assign = [&](const char* handle, const char* sheetID, const CString& pageDBID) {
        CQrvEntityAsn asn;
        asn.DwgDBID = dwg;
        asn.EntInstID = handle;
        asn.SheetID = sheetID;
        asn.PageSet(pageDBID);
        ASSERT_TRUE(ProjDBaseGet()->EntityAsnPut(&asn));
    };
    // The expected message box is set up before the call that raises it. Entity 1F has no
    // assignment yet, so the answer is no page along with this message.
    ui.messageBox("No QRV information is associated with this object", IDOK);
    EXPECT_EQ(nullptr, p->GetEntityPage(dwg, "1F"));

    assign("1F", "W1", p1->PageDBID);
    EXPECT_EQ(p1, p->GetEntityPage(dwg, "1F")) << "one assignment: no menu";

    // Three assignments, the worksheet of the middle one gone: a menu of two.
    CString lost = p->GetProjDBID() + "-25-1"; // listed between the two others
    // W2 was never made in this project, so this assignment leads to no worksheet. It has to be
    // left out of the menu without shifting the choice that follows it to the wrong page.
    assign("1F", "W2", lost);
    assign("1F", "W3", p3->PageDBID);
    // The choice is 5049 + 2 = 5051 and must yield the page on "Paint", the worksheet after the
    // missing one.
    ui.menuChoiceId(5049 + 2);
    EXPECT_EQ(p3, p->GetEntityPage(dwg, "1F"));
    std::vector<std::string> menus;
    // The calls recorded since the start of the test are searched, so a count of one also proves
    // that the earlier lookup with a single assignment showed no menu.
    for (const auto& call : ui.calls()) {
        if (call.kind == "menu")
            menus.push_back(call.text);
    }
    ASSERT_EQ(1u, menus.size());
    EXPECT_EQ("Doors|Paint", menus[0]);
    ui.menuNone();
    EXPECT_EQ(nullptr, p->GetEntityPage(dwg, "1F")) << "a dismissed menu selects none";

    // Commands 1 and 2 open the schedule or the worksheet of the selected entity's page.
    FactoryOf(iface)->selectable = MakeEntity("1E", "Door");
    ui.messageBox("No QRV information", IDOK);
    // Entity 1E is a fresh handle without assignments, so this command ends in the message box and
    // opens no window. The single window checked below comes from the schedule command after the
    // assignment is stored.
    iface->DoCommand(cmdEntWorksheet);
    assign("1E", "W1", p1->PageDBID);
    FactoryOf(iface)->selectable = MakeEntity("1E", "Door");
    iface->DoCommand(cmdEntSchedule);
    // Both commands ask the drawing for the entity with the same purpose text, including the one
    // that finds no page.
    EXPECT_EQ((std::vector<std::string>{"ERROR: ENTITY SHOULD ALREADY BE SELECTED",
                                        "ERROR: ENTITY SHOULD ALREADY BE SELECTED"}),
              FactoryOf(iface)->purposes);
    ASSERT_EQ(1, p->Windows().GetSize());
    EXPECT_EQ("QRV Schedule", Title(p->Windows()[0]));
}

TEST_F(Windows, ShowPageMessages)
{
    CQrvProject* p = MakeProject();
    MakeSheet(p, "W1", "Doors");
    CQrvSheetPage* page = p->NewPage("W1", nullptr);
    CString message;
    // An unknown worksheet is reported before the page number is looked at, so the message names
    // the sheet alone although page 1 was asked for.
    EXPECT_EQ(0, p->ShowPage("W9", 1, &message));
    EXPECT_EQ("Sheet \"W9\" has been deleted", message.str());
    EXPECT_EQ(0, p->ShowPage("W1", 42, &message));
    EXPECT_EQ("Page 42 of Sheet \"W1\" has been deleted", message.str());
    // The message pointer may be null; the result is still 0 and no window opens.
    EXPECT_EQ(0, p->ShowPage("W1", 42, nullptr));
    // The page exists, so the call returns 1 and opens a worksheet window. The three failed calls
    // opened none, which the count of one confirms.
    EXPECT_EQ(1, p->ShowPage("W1", page->Page, &message));
    ASSERT_EQ(1, p->Windows().GetSize());
    EXPECT_EQ("QRV Worksheet", Title(p->Windows()[0]));
}

TEST_F(Windows, ClosingTheProjectDestroysEachWindowOnce)
{
    // Two ways of ending are compared: CloseAllAndUnload, which leaves the project object in
    // place, and the removal from the project manager, which destroys it.
    for (bool unload : {true, false}) {
        SCOPED_TRACE(unload ? "CloseAllAndUnload" : "destructor");
        const size_t before = vt::win32::WindowCount();
        CQrvProject* p = MakeProject();
        // The id is copied while the project exists, because unloading by id is the last step and
        // p must not be read after it.
        const CString id = p->GetProjDBID();
        for (int command : {8, 10, 11})
            p->DoCommand(command, nullptr);
        p->OpenWorksheetWnd(nullptr);
        p->OpenScheduleWnd(nullptr);
        p->OpenSpecWnd("http://x");
        // Closing by the user hides panel 2 but keeps its window. It must be counted among the
        // live windows and destroyed with the rest.
        UserClose(p->Panel(2)); // hidden panels are destroyed too
        std::vector<HWND> made;
        for (int i : {0, 2, 3})
            made.push_back(p->Panel(i)->m_hWnd);
        for (INT_PTR i = 0; i < p->Windows().GetSize(); ++i)
            made.push_back(p->Windows()[i]->m_hWnd);
        // Three panels from commands 8, 10 and 11 plus the worksheet, schedule and specification
        // windows make 6 handles.
        ASSERT_EQ(6u, made.size());
        EXPECT_EQ(6, vt::testing::LiveDataManagerWindows());
        if (unload)
            p->CloseAllAndUnload();
        else
            ProjMgrGet()->UnloadProject(id);
        for (HWND h : made)
            EXPECT_FALSE(::IsWindow(h));
        // The count is compared with the one taken before the project was made, so a leftover
        // child window would show up even if the six frames are gone.
        EXPECT_EQ(before, vt::win32::WindowCount()) << "each window and its root are gone";
        if (unload) {
            EXPECT_EQ(0, p->Windows().GetSize());
            for (int i = 0; i < QRV_PANEL_COUNT; ++i)
                EXPECT_EQ(nullptr, p->Panel(i));
            // After the first way the project is still registered with the manager. It is removed
            // here so that the second round starts without it.
            ProjMgrGet()->UnloadProject(id);
        }
    }
}

} // namespace
