// CQrvProjectWnd_test.cpp: the project's windows and commands: panels shown and hidden with
// the button states of every drawing, windows closed when the drawings go off, windows that
// close themselves, panel notices, an entity's page and the page messages.
#include "coordination/CQrvProject.h"

#include <gtest/gtest.h>

#include "coordination/tests/CoordFixture.h"
#include "datastore/CQrvEntityAsn.h"
#include "ui/CRGuiVisitorQrvPageChg.h"

namespace {

using vt::testing::CoordFixture;
using vt::testing::MakeEntity;

class Windows : public CoordFixture {};

TEST_F(Windows, PanelCommandShowsHidesAndShowsTheSameWindow)
{
    CQrvProject* p = MakeProject();
    CQrvInterfaceX* a = Attach(p, "C:\\a.dwg");
    CQrvInterfaceX* b = Attach(p, "C:\\b.dwg");
    a->DoCommand(cmdPanelCatalog);
    CQrvDlgAdv* panel = p->Panel(0);
    ASSERT_NE(nullptr, panel);
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(1, p->IsPanelShown(cmdPanelCatalog));
    EXPECT_EQ(std::vector<std::string>{"8:1:1"}, FactoryOf(a)->states);
    EXPECT_EQ(std::vector<std::string>{"8:1:1"}, FactoryOf(b)->states) << "every drawing of the project";

    b->DoCommand(cmdPanelCatalog);
    EXPECT_EQ(panel, p->Panel(0)) << "hidden, not destroyed";
    EXPECT_FALSE(panel->IsWindowVisible());
    EXPECT_EQ((std::vector<std::string>{"8:1:1", "8:0:1"}), FactoryOf(a)->states);

    Log().clear();
    a->DoCommand(cmdPanelCatalog);
    EXPECT_EQ(panel, p->Panel(0));
    EXPECT_EQ(std::vector<std::string>{"Show Catalogue"}, Log()) << "shown again without building";

    // A panel that may not close stays shown.
    panel->m_canClose = FALSE;
    a->DoCommand(cmdPanelCatalog);
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(1, p->IsPanelShown(8));
    panel->m_canClose = TRUE;

    // A builder that gives nothing changes no flag.
    QrvStandIn::Script().specPanelBuilt = FALSE;
    a->DoCommand(cmdPanelSpecs);
    EXPECT_EQ(0, p->IsPanelShown(cmdPanelSpecs));
    EXPECT_EQ(nullptr, p->Panel(2));

    struct Case {
        int command;
        int index;
    } cases[] = {{7, -1}, {8, 0}, {11, 3}, {12, -1}, {-3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(c.index, PanelIndex(c.command));
        if (c.index >= 0) {
            EXPECT_EQ(c.command, PanelCommand(c.index));
        }
    }
    EXPECT_EQ(0, p->IsPanelShown(7));
    EXPECT_EQ(-1, PanelCommand(4));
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

    EXPECT_EQ(1, p->OnDwgOff(a)) << "b is still on";
    EXPECT_EQ(2, p->Windows().GetSize());
    EXPECT_NE(nullptr, p->Panel(0));

    b->m_on = 0;
    p->Windows()[0]->m_canClose = FALSE;
    Log().clear();
    EXPECT_EQ(0, p->OnDwgOff(a));
    EXPECT_EQ(1, p->Windows().GetSize()) << "the last window closed, the refusing one stays";
    EXPECT_NE(nullptr, p->Panel(0));
    EXPECT_EQ((std::vector<std::string>{"CanClose Specifications -> 1", "Destroy Specifications", "CanClose Worksheet -> 0"}),
              Log());

    p->Windows()[0]->m_canClose = TRUE;
    FactoryOf(a)->states.clear();
    EXPECT_EQ(1, p->OnDwgOff(a));
    EXPECT_EQ(0, p->Windows().GetSize());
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
    panel->UserClose();
    EXPECT_EQ(panel, p->Panel(1)) << "a panel hides";
    EXPECT_FALSE(panel->IsWindowVisible());
    EXPECT_EQ(0, p->IsPanelShown(cmdPanelSchedules));
    EXPECT_EQ((std::vector<std::string>{"9:1:1", "9:0:1"}), FactoryOf(a)->states);

    p->OpenScheduleWnd(nullptr);
    p->OpenWorksheetWnd(nullptr);
    p->Windows()[0]->UserClose();
    ASSERT_EQ(1, p->Windows().GetSize()) << "a single window leaves and frees itself";
    EXPECT_EQ(CQrvDlgAdv::Worksheet, p->Windows()[0]->m_kind);
    p->Windows()[0]->DestroyWindow();
    EXPECT_EQ(0, p->Windows().GetSize()) << "destroyed elsewhere, it leaves the list";
    panel->DestroyWindow();
    EXPECT_EQ(nullptr, p->Panel(1));
    EXPECT_EQ(0, QrvStandIn::Script().liveWindows);
}

TEST_F(Windows, NotifyPanelsFromThreeDownToZero)
{
    CQrvProject* p = MakeProject();
    for (int command : {8, 9, 11})
        p->DoCommand(command, nullptr);
    p->OpenWorksheetWnd(nullptr);
    Log().clear();
    CRGuiVisitorQrvPageChg visitor(nullptr, nullptr);
    p->NotifyPanels(&visitor);
    EXPECT_EQ((std::vector<std::string>{"Visit Worksheets PageChg", "Visit WorksheetSchedules PageChg",
                                        "Visit Catalogue PageChg"}),
              Log()) << "single windows are not visited";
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
    auto assign = [&](const char* handle, const char* sheetID, const CString& pageDBID) {
        CQrvEntityAsn asn;
        asn.DwgDBID = dwg;
        asn.EntInstID = handle;
        asn.SheetID = sheetID;
        asn.PageSet(pageDBID);
        ASSERT_TRUE(ProjDBaseGet()->EntityAsnPut(&asn));
    };
    ui.messageBox("No QRV information is associated with this object", IDOK);
    EXPECT_EQ(nullptr, p->GetEntityPage(dwg, "1F"));

    assign("1F", "W1", p1->PageDBID);
    EXPECT_EQ(p1, p->GetEntityPage(dwg, "1F")) << "one assignment: no menu";

    // Three assignments, the worksheet of the middle one gone: a menu of two.
    CString lost = p->GetProjDBID() + "-25-1"; // listed between the two others
    assign("1F", "W2", lost);
    assign("1F", "W3", p3->PageDBID);
    ui.menuChoiceId(5049 + 2);
    EXPECT_EQ(p3, p->GetEntityPage(dwg, "1F"));
    std::vector<std::string> menus;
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
    iface->DoCommand(cmdEntWorksheet);
    assign("1E", "W1", p1->PageDBID);
    FactoryOf(iface)->selectable = MakeEntity("1E", "Door");
    iface->DoCommand(cmdEntSchedule);
    EXPECT_EQ((std::vector<std::string>{"ERROR: ENTITY SHOULD ALREADY BE SELECTED",
                                        "ERROR: ENTITY SHOULD ALREADY BE SELECTED"}),
              FactoryOf(iface)->purposes);
    ASSERT_EQ(1, p->Windows().GetSize());
    EXPECT_EQ(CQrvDlgAdv::Schedule, p->Windows()[0]->m_kind);
}

TEST_F(Windows, ShowPageMessages)
{
    CQrvProject* p = MakeProject();
    MakeSheet(p, "W1", "Doors");
    CQrvSheetPage* page = p->NewPage("W1", nullptr);
    CString message;
    EXPECT_EQ(0, p->ShowPage("W9", 1, &message));
    EXPECT_EQ("Sheet \"W9\" has been deleted", message.str());
    EXPECT_EQ(0, p->ShowPage("W1", 42, &message));
    EXPECT_EQ("Page 42 of Sheet \"W1\" has been deleted", message.str());
    EXPECT_EQ(0, p->ShowPage("W1", 42, nullptr));
    EXPECT_EQ(1, p->ShowPage("W1", page->Page, &message));
    EXPECT_EQ(1, p->Windows().GetSize());
}

TEST_F(Windows, ClosingTheProjectDestroysEachWindowOnce)
{
    for (bool unload : {true, false}) {
        SCOPED_TRACE(unload ? "CloseAllAndUnload" : "destructor");
        CQrvProject* p = MakeProject();
        const CString id = p->GetProjDBID();
        for (int command : {8, 10, 11})
            p->DoCommand(command, nullptr);
        p->OpenWorksheetWnd(nullptr);
        p->OpenScheduleWnd(nullptr);
        p->OpenSpecWnd("http://x");
        p->Panel(2)->UserClose(); // hidden panels are destroyed too
        Log().clear();
        if (unload)
            p->CloseAllAndUnload();
        else
            ProjMgrGet()->UnloadProject(id);
        int destroyed = 0;
        for (const std::string& line : Log())
            destroyed += line.rfind("Destroy ", 0) == 0;
        EXPECT_EQ(6, destroyed);
        EXPECT_EQ(0, QrvStandIn::Script().liveWindows);
        if (unload) {
            EXPECT_EQ(0, p->Windows().GetSize());
            ProjMgrGet()->UnloadProject(id);
        }
    }
}

} // namespace
