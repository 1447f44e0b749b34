// CtessacomApp_test.cpp: the Tessacom application object over the real coordination layer:
// splitting lists, its states through the openings, entities handed in and read back, the
// entity-mapping dialog, page names, saving, and the operations refused before an opening.
#include "comserver/CtessacomApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comserver/CQrvSchedGenTst.h"
#include "comserver/tests/TessacomFixture.h"
#include "coordination/CQrvSchedLauncher.h"
#include "coordination/tests/SchedFixtures.h"
#include "ui/CQrvDlgEntMap.h"
#include "ui/CRGuiListCADProp.h"

namespace {

using namespace vt::testing;

// Copies the array into a vector, which gtest can compare and print as a whole.
std::vector<std::string> Items(const CStringArray& a)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out.push_back(a[i].str());
    return out;
}

TEST(CtessacomAppList, SplitDelimitedListMakesEmptyItemsVisible)
{
    // Each separator adds one item, so one backtick alone gives two empty items, while an empty
    // text gives none at all. In the last case the accented letters are UTF-8 bytes written as hex
    // escapes. Such an escape swallows every hex digit that follows, so the letter after it must
    // not be a digit or a to f.
    struct Case {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"", {}},
        {"Width", {"Width"}},
        {"Width`Height", {"Width", "Height"}},
        {"Width``Height", {"Width", "<empty>", "Height"}},
        {"Width`", {"Width", "<empty>"}},
        {"`", {"<empty>", "<empty>"}},
        {"`Mark", {"<empty>", "Mark"}},
        {"D\xC3\xA9p\xC3\xB4t`a b", {"D\xC3\xA9p\xC3\xB4t", "a b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CStringArray items;
        EXPECT_EQ(static_cast<int>(c.items.size()), CtessacomApp::SplitDelimitedList(c.text, items));
        EXPECT_EQ(c.items, Items(items));
    }
    // Items are appended to what the array holds; an empty text still answers 0.
    CStringArray items;
    items.Add("first");
    // The answer is the size of the whole array, not the number of items split off: "first" plus a
    // and b makes 3. The empty text then answers 0 although the array still holds three items.
    EXPECT_EQ(3, CtessacomApp::SplitDelimitedList("a`b", items));
    EXPECT_EQ(0, CtessacomApp::SplitDelimitedList("", items));
    EXPECT_EQ(3, items.GetSize());
}

// gtest builds a new fixture object for every test, so each test stores and opens the projects it
// needs. Answers to dialogs and message boxes are scripted before the call that shows them,
// because those calls do not return until the dialog is answered.
class TessacomApp : public TessacomFixture {
protected:
    // A stored mapping of the id with one worksheet mapping (W1 "Doors"), so that the mapping
    // dialog opens on it without asking for a worksheet.
    static void StoreMap(const char* mapId)
    {
        CQrvEntMap map;
        map.MapID = mapId;
        auto* wks = new CQrvEntMapWks;
        wks->WksID = "W1";
        wks->Desc = "Doors";
        map.WksAdd(wks);
        ASSERT_TRUE(EntMapFileGet()->MapPut(&map));
    }
    // The texts of the dialog's CAD property rows, in order.
    static std::vector<std::string> CadRows(CQrvDlgEntMap& d)
    {
        std::vector<std::string> out;
        // The cast is unchecked, so this works only while every child of the list is a
        // CRGuiLRowCADProp.
        for (int i = 0; i < d.m_cadList->GetCount(); ++i)
            out.push_back(static_cast<CRGuiLRowCADProp*>(d.m_cadList->GetChild(i))->TextGet().str());
        return out;
    }
    std::vector<std::string> Pairs(const CEntity& e)
    {
        std::vector<std::string> out;
        for (INT_PTR i = 0; i < e.pairs.GetSize(); ++i)
            out.push_back(e.pairs[i]->name.str() + "=" + e.pairs[i]->value.str());
        return out;
    }
};

TEST_F(TessacomApp, StartsWithoutProjectUnderThePlaceholderName)
{
    EXPECT_FALSE(app->IsInitialized());
    EXPECT_FALSE(app->IsProjectOpened());
    EXPECT_EQ(TESSACOM_NO_PROJECT_NAME, app->m_projectName.str());
    EXPECT_EQ(app.get(), g_tessacomApp);
}

TEST_F(TessacomApp, OpenSelectedProjectBindsTheChosenProjectAndRemembersIt)
{
    std::string id = StoredProject();
    // The window and the drawing name are set while no project is open. The opening has to carry
    // the window over to the project, and it replaces the name "NoDrawing" with the project's own.
    HWND talkBack = reinterpret_cast<HWND>(0x1234);
    app->SetTalkBackWindowHandle(talkBack);
    app->SetCadProjectName("NoDrawing");
    // The choice is made inside OpenSelectedProject, so it has to be prepared first.
    PickProject(id);
    ASSERT_TRUE(app->OpenSelectedProject());
    EXPECT_TRUE(app->IsInitialized());
    ASSERT_TRUE(app->IsProjectOpened());
    EXPECT_EQ("Tower", app->m_projectName.str());
    EXPECT_EQ(id, app->m_projectId.str());
    EXPECT_EQ(id, LastProject());
    ASSERT_NE(nullptr, app->m_factory);
    EXPECT_EQ("Tower", app->m_factory->name.str()) << "the drawing is renamed after the project";
    // Project and drawing must be tied together by the opening; OpenLastProject, in contrast,
    // loads the project and leaves the interface without one.
    EXPECT_EQ(app->m_project, app->m_interface->GetProject());
    EXPECT_EQ(1, app->m_interface->m_on);
    EXPECT_EQ(talkBack, app->m_project->m_talkBack);
    // The drawing's id is the project's id followed by a running part, here -1 for the first
    // drawing.
    EXPECT_EQ(id + "-1", app->m_interface->GetDwgDBID().str()) << "the drawing joined the project";
}

TEST_F(TessacomApp, AFailedOpeningLeavesNothingOpen)
{
    struct Case {
        const char* name;
        const char* user; // the portal discovers no system for "nobody"
        bool initialisedAfter;
    } cases[] = {
        {"user check failed", "nobody", false},
        {"project choice cancelled", "ann", false},
    };
    // The project exists in both cases, so the failure comes from the user check or the cancelled
    // choice and not from an empty database.
    StoredProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run on the same application object, so the second also shows that a failed
        // opening does not get in the way of a later attempt.
        ProjDBaseGet()->UserIDSet(c.user);
        if (std::string(c.user) == "ann") {
            CancelChoice();
        } else {
            ExpectProgress();
            // The failed check offers to change the user information; No ends the opening there.
            ui.messageBox("Do you want to modify your user information?", IDNO);
        }
        EXPECT_FALSE(app->OpenSelectedProject());
        EXPECT_EQ(c.initialisedAfter, app->IsInitialized() != FALSE);
        EXPECT_FALSE(app->IsProjectOpened());
        EXPECT_EQ(nullptr, app->m_interface);
        EXPECT_EQ(nullptr, app->m_factory);
        // The remembered project stays empty, so a failed opening cannot become the one that
        // OpenLastProject loads next time.
        EXPECT_EQ("", LastProject());
    }
}

TEST_F(TessacomApp, OpenLastProjectLoadsTheRememberedProject)
{
    ExpectProgress();
    // The call fails but still initialises the application: being initialised and having a project
    // open are separate states.
    EXPECT_FALSE(app->OpenLastProject()) << "nothing remembered";
    EXPECT_TRUE(app->IsInitialized());
    std::string id = StoredProject();
    // Written straight to the registry, without opening the project first, so the load below can
    // only have found it through this value.
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "lastproject", id.c_str(), 0, TRUE);
    // Progress is expected once more, for the second opening.
    ExpectProgress();
    ASSERT_TRUE(app->OpenLastProject());
    ASSERT_TRUE(app->IsProjectOpened());
    EXPECT_EQ(id, app->m_project->GetProjDBID().str());
    // The id is taken over although the name keeps its placeholder, so after this opening
    // m_projectName does not tell which project is open.
    EXPECT_EQ(id, app->m_projectId.str());
    EXPECT_EQ(TESSACOM_NO_PROJECT_NAME, app->m_projectName.str()) << "the name is left as it was";
    ASSERT_NE(nullptr, app->m_interface);
    EXPECT_EQ(nullptr, app->m_interface->GetProject()) << "the drawing is not attached";
}

TEST_F(TessacomApp, OpenProjectBindsTheDrawingKeptUnderTheProjectName)
{
    ExpectProgress();
    // No project has this id, and the failure leaves no project open.
    EXPECT_FALSE(app->OpenProject("999"));
    EXPECT_FALSE(app->IsProjectOpened());
    std::string id = StoredProject("Harbour");
    HWND talkBack = reinterpret_cast<HWND>(0x4321);
    // Set before the opening, which must hand the window to both the factory and the project.
    app->SetTalkBackWindowHandle(talkBack);
    ExpectProgress();
    ASSERT_TRUE(app->OpenProject(id.c_str()));
    EXPECT_EQ("Harbour", app->m_projectName.str());
    EXPECT_EQ(id, app->m_projectId.str());
    EXPECT_EQ(id, LastProject());
    ASSERT_NE(nullptr, app->m_factory);
    // The drawing manager keeps the interface under the project name, so looking up "Harbour" must
    // return the very object the application holds.
    EXPECT_EQ(app->m_interface, app->m_dwgMgr->GetInterface("Harbour"));
    EXPECT_EQ(talkBack, app->m_factory->talkBack);
    EXPECT_EQ(talkBack, app->m_factory->GetMainWnd()) << "the client's window owns the dialogs";
    EXPECT_EQ(talkBack, app->m_project->m_talkBack);
}

// Refused before any opening: nothing is used that an opening binds.
TEST_F(TessacomApp, DrawingOperationsBeforeAnOpeningAnswerZero)
{
    // The three strings start with different texts, so the checks at the end prove that a refused
    // fetch writes to none of them.
    CString a = "a", b = "b", c = "c";
    EXPECT_FALSE(app->ContextWorkSheet("E1"));
    EXPECT_FALSE(app->MapSet("M1", "Width`Height"));
    EXPECT_FALSE(app->AddInstanceItem("M1", "E1", "Width`Height", "36`80"));
    EXPECT_FALSE(app->FetchChangedElementData(a, b, c));
    EXPECT_FALSE(app->SaveProject("C:\\Projects\\tower.dwg"));
    EXPECT_EQ("a", a.str());
    EXPECT_EQ("b", b.str());
    EXPECT_EQ("c", c.str());
}

TEST_F(TessacomApp, AddInstanceItemRefusesListsThatDoNotMatch)
{
    // The checks run in this order: no parameters, no values, then different counts. Two names
    // against one value put 2 and 1 into the message, and swapping the lists swaps the numbers.
    struct Case {
        const char* name;
        const char* params;
        const char* values;
        const char* message;
    } cases[] = {
        {"no parameters", "", "36", "You didn't pass me a list of parameters"},
        {"no values", "Width", "", "You didn't pass me a list of values"},
        {"two and one", "Width`Height", "36",
         "You passed in 2 Parameters and 1 Values\nThe size of the Parameter list != size of the values list!"},
        {"one and two", "Width", "36`80",
         "You passed in 1 Parameters and 2 Values\nThe size of the Parameter list != size of the values list!"},
    };
    // Before and after an opening: the lists are checked first.
    for (bool opened : {false, true}) {
        // The first round runs without a project and the second opens one on the same object. The
        // same messages in both show that the lists are looked at before the opening state.
        if (opened) {
            PickProject(StoredProject());
            ASSERT_TRUE(app->OpenSelectedProject());
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (opened ? " (opened)" : ""));
            ui.messageBox(c.message, IDOK);
            EXPECT_FALSE(app->AddInstanceItem("M1", "E1", c.params, c.values));
            // Calls pile up over all the cases and the opening adds its own, so only the last one
            // belongs to this case.
            EXPECT_EQ(c.message, ui.calls().back().text);
            // There is no factory before an opening, so its entity can be looked at only in the
            // second round.
            if (opened) {
                EXPECT_EQ(0, app->m_factory->entity.pairs.GetSize());
            }
        }
    }
}

TEST_F(TessacomApp, AnEntityNoPageTakesIsReportedAndForgotten)
{
    PickProject(StoredProject());
    ASSERT_TRUE(app->OpenSelectedProject());
    // An entry that has nothing to do with the entity; its loss below shows that all named data
    // goes, not just the entity's own.
    app->m_factory->DataSet("Other", "x");
    // No entity map of that id: the data manager says so, then the server.
    ui.messageBox("CQrvInterface::OnEntityAdd - no map for \"M9\"", IDOK);
    ui.messageBox("No WorkSheetPage was added :( ", IDOK);
    // Two names and two values pass the list checks, so this refusal comes from the missing map
    // M9.
    EXPECT_FALSE(app->AddInstanceItem("M9", "2F", "Width`Height", "36`80"));
    EXPECT_EQ("No WorkSheetPage was added :( ", ui.calls().back().text) << "with its closing blank";
    EXPECT_EQ(0, app->m_factory->entity.pairs.GetSize());
    EXPECT_EQ("", app->m_factory->entity.handle.str());
    CString value;
    EXPECT_EQ(0, app->m_factory->DataGet("Other", value)) << "the drawing's tables are cleared";
    CString instance, params, values;
    // The pairs were dropped with the refused entity, so there is nothing to fetch. After a
    // successful add they stay until they are fetched.
    EXPECT_FALSE(app->FetchChangedElementData(instance, params, values));
}

TEST_F(TessacomApp, AnAddedInstanceGetsAPageAndIsStoredWhenSaved)
{
    PickProject(StoredDoorProject());
    // The name is given before the opening, as a client would, although the opening names the
    // drawing after the project.
    app->SetCadProjectName("C:\\Projects\\Tower.dwg");
    ASSERT_TRUE(app->OpenSelectedProject());
    CancelProgress(); // the project has no menu tree yet: its download is cancelled
    ASSERT_TRUE(app->AddInstanceItem("DOOR", "2F", "Width`Finish", "36`Oak"));
    CEntity& e = app->m_factory->entity;
    // The second argument becomes the handle, while the first fills both the map id and the
    // instance id.
    EXPECT_EQ("2F", e.handle.str());
    EXPECT_EQ("DOOR", e.mapId.str());
    EXPECT_EQ("DOOR", e.instanceId.str());
    const CString dwg = app->m_interface->GetDwgDBID();
    // Until the save the assignment lives in the interface alone; the database must not know of it
    // yet.
    EXPECT_TRUE(app->m_interface->IsEntityAssigned("2F")) << "pending until the save";
    EXPECT_FALSE(ProjDBaseGet()->EntityAsnExists(dwg, "2F"));
    CQrvSheet* doors = app->m_project->GetSheet("W1");
    ASSERT_NE(nullptr, doors);
    // The map DOOR leads to worksheet W1, which gets exactly one page for the new entity. Its
    // field w takes 36 from the pair Width.
    ASSERT_EQ(1, doors->PageCount());
    CQrvSheetPage* page = doors->PageAt(0);
    EXPECT_EQ("36", page->ValueGet("w").str()) << "the width came from the entity";

    CString instance, params, values;
    // The pairs come back in the same backtick-separated form in which AddInstanceItem took them.
    // Fetching uses them up, so the second call fails.
    ASSERT_TRUE(app->FetchChangedElementData(instance, params, values));
    EXPECT_EQ("2F", instance.str());
    EXPECT_EQ("Width`Finish", params.str());
    EXPECT_EQ("36`Oak", values.str());
    EXPECT_FALSE(app->FetchChangedElementData(instance, params, values));

    // The save comes after the fetch has emptied the pairs and still writes the assignment, so it
    // does not depend on the entity's pairs.
    ASSERT_TRUE(app->SaveProject("C:\\Projects\\Tower.dwg"));
    EXPECT_TRUE(ProjDBaseGet()->EntityAsnExists(dwg, "2F")) << "the save wrote the assignment";
    CQrvSheetPage stored;
    // The page itself is stored too, and can be read back by its id.
    EXPECT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));
}

TEST_F(TessacomApp, FetchChangedElementDataGivesTheCurrentPairsOnce)
{
    PickProject(StoredProject());
    ASSERT_TRUE(app->OpenSelectedProject());
    // The entity is filled directly, so the fetch is tested without a map or a page.
    CEntity& e = app->m_factory->entity;
    e.handle = "2F";
    e.AddPair("Width", "36", FALSE);
    e.AddPair("Mark", "", FALSE);
    e.AddPair("Height", "80", FALSE);
    CString instance = "x", params = "x", values = "x";
    ASSERT_TRUE(app->FetchChangedElementData(instance, params, values));
    // Three names and three values come back. The empty Mark leaves two separators side by side,
    // which keeps 80 in third place under Height. SplitDelimitedList would turn that gap into its
    // visible marker for an empty item.
    EXPECT_EQ("2F", instance.str());
    EXPECT_EQ("Width`Mark`Height", params.str());
    EXPECT_EQ("36``80", values.str()) << "an empty value stays empty";
    // Refilled to show that a fetch with nothing to give leaves the output as it was.
    instance = "kept";
    EXPECT_FALSE(app->FetchChangedElementData(instance, params, values));
    EXPECT_EQ("kept", instance.str());
}

TEST_F(TessacomApp, MapSetEditsTheMapOfTheParameterNames)
{
    PickProject(StoredProject());
    ASSERT_TRUE(app->OpenSelectedProject());
    EXPECT_FALSE(app->MapSet("M1", "")) << "no dialog for an empty list";

    StoreMap("M1");
    std::vector<std::string> seen, rows;
    CString worksheet;
    CQrvProject* project = app->m_project;
    // The handler runs while MapSet is still inside the dialog, the only time the entity carries
    // these ids and pairs. What the checks need is therefore copied into locals that outlive the
    // call.
    ui.dialogAs<CQrvDlgEntMap>(511, "Entity Mapping", [&](CQrvDlgEntMap& d) {
        EXPECT_EQ(project, d.m_project);
        CString mapId, instanceId;
        d.m_entity->GetMapId(mapId);
        d.m_entity->GetInstanceId(instanceId);
        seen.push_back(mapId.str());
        seen.push_back(instanceId.str());
        // The iterator belongs to the caller, which is why it is deleted after the loop.
        CCadIterProp* it = d.m_entity->NewIterProp();
        while (it->HasNext()) {
            CString name, display;
            int type = 0;
            it->GetNext(name, &display, &type);
            seen.push_back(name.str() + "/" + display.str() + "/" + std::to_string(type));
        }
        delete it;
        rows = CadRows(d);
        d.m_worksheets.GetLBText(0, worksheet);
        // Cancelling closes the dialog and lets MapSet return. The answer is still TRUE, so TRUE
        // means that the dialog ran, not that a mapping was saved.
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // The list splits into Width, the marker for an empty item, and Mark, and the entity keeps
    // that order. The dialog sorts its rows by byte: the marker's opening bracket (0x3C) comes
    // before M (0x4D) and W (0x57). The "(none)" row stays last although its bracket (0x28) would
    // sort first.
    ASSERT_TRUE(app->MapSet("M1", "Width``Mark"));
    EXPECT_EQ((std::vector<std::string>{"<empty>", "Mark", "Width", "(none)"}), rows) << "by id, in byte order";
    EXPECT_EQ("Doors", worksheet.str()) << "the stored mapping's worksheet";
    // MapSet gives M1 as both the map id and the instance id, and its pairs have the same display
    // text and kind as any other entity pair.
    EXPECT_EQ((std::vector<std::string>{"M1", "M1", "Width/WidthDescription/4", "<empty>/<empty>Description/4",
                                        "Mark/MarkDescription/4"}),
              seen);
    EXPECT_EQ(0, app->m_factory->entity.pairs.GetSize()) << "the tables are cleared afterwards";
}

TEST_F(TessacomApp, MapperRunsTheMappingDialogForAnEntityOfItsOwn)
{
    PickProject(StoredProject());
    ASSERT_TRUE(app->OpenSelectedProject());
    // With a stored mapping that has a worksheet, the dialog opens without asking for one.
    StoreMap("K-12");
    std::string mapId, instanceId;
    ui.dialogAs<CQrvDlgEntMap>(511, "", [&](CQrvDlgEntMap& d) {
        CString m, i;
        d.m_entity->GetMapId(m);
        d.m_entity->GetInstanceId(i);
        mapId = m.str();
        instanceId = i.str();
        // The dialog must not get the factory's current entity. Otherwise the pairs of an element
        // the client is working on would appear here and could be changed.
        EXPECT_NE(static_cast<CCadEntity*>(&app->m_factory->entity), d.m_entity);
        // The fields show the ids; the entity of its own has no CAD properties.
        EXPECT_EQ("K-12", d.m_mapId.str());
        EXPECT_EQ("Door hardware", d.m_instanceId.str());
        EXPECT_EQ(std::vector<std::string>{"(none)"}, CadRows(d));
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // Mapper takes the instance id as an argument of its own, where MapSet uses the map id twice.
    // Cancelling the dialog still answers TRUE.
    EXPECT_TRUE(app->Mapper("K-12", "Door hardware"));
    EXPECT_EQ("K-12", mapId);
    EXPECT_EQ("Door hardware", instanceId);
}

TEST_F(TessacomApp, MapperWithoutAProjectOpensOneFirst)
{
    std::string id = StoredProject();
    ExpectProgress();
    // The choice ends without a project, so Mapper gives up. No handler for the mapping dialog is
    // registered yet, since it must not open.
    ui.dialogAs<CQrvDlgProjSel>(521, "", [](CQrvDlgProjSel& d) { ChooseProject(d, 2); });
    EXPECT_FALSE(app->Mapper("K-12", "Door")) << "no project chosen: no dialog";
    // Both the project choice and the mapping dialog are prepared before the call, because Mapper
    // runs one after the other in a single call.
    PickProject(id);
    StoreMap("K-12");
    ui.dialogAs<CQrvDlgEntMap>(511, "", [](CQrvDlgEntMap& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    EXPECT_TRUE(app->Mapper("K-12", "Door"));
    EXPECT_TRUE(app->IsProjectOpened());
}

TEST_F(TessacomApp, PageNameGetNamesStoredPagesOnly)
{
    CQrvProject* p = MakeProject();
    MakeSheet(p, "W1", "Doors");
    // The page is created in an open project first, so that its id and its expected name can be
    // taken from the page itself.
    CQrvSheetPage* page = p->NewPage("W1", nullptr);
    std::string pageId = page->PageDBID.str();
    CString expected;
    page->PageNameGet(page->Sheet, expected);
    std::string projId = p->GetProjDBID().str();
    // Name and ids are copied into strings before this, because the project and page pointers must
    // not be used once the project manager is freed. From here on PageNameGet has to find the page
    // in storage.
    ProjMgrFree();

    struct Case {
        std::string id;
        bool found;
    } cases[] = {
        {"999-1-1", false},          // no such project
        {projId + "-1-77", false},   // no such page
        {"", false},
        {pageId, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A fresh text in each round shows that a failed lookup leaves the name alone.
        CString name = "untouched";
        EXPECT_EQ(c.found, app->PageNameGet(c.id.c_str(), name) != FALSE);
        EXPECT_EQ(c.found ? expected.str() : std::string("untouched"), name.str());
    }
    // Without this check, two empty names would also pass as equal above.
    EXPECT_FALSE(expected.IsEmpty());
}

TEST_F(TessacomApp, SheetPageDisplayShowsWhyAPageCannotBeShown)
{
    ExpectProgress();
    // The message names the project, 999, which is the first part of the page id 999-1-1.
    ui.messageBox("Project \"999\" has been deleted", IDOK);
    EXPECT_FALSE(app->SheetPageDisplay("999-1-1"));
    EXPECT_TRUE(app->IsInitialized()) << "the display starts a new session";
}

TEST_F(TessacomApp, SaveProjectTakesOnlyAPlainPath)
{
    PickProject(StoredProject());
    ASSERT_TRUE(app->OpenSelectedProject());
    // An empty path and paths with a line feed, a tab or the byte 0x7F are refused, so control
    // characters never reach the saving. The dot after the hex escape also ends it, since a dot is
    // not a hex digit.
    struct Case {
        const char* path;
        BOOL result;
    } cases[] = {
        {"", FALSE},
        {"C:\\Projects\\a\nb.dwg", FALSE},
        {"C:\\Projects\\a\tb.dwg", FALSE},
        {"C:\\Projects\\a\x7F.dwg", FALSE},
        {"C:\\Projects\\Tower.dwg", TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.result, app->SaveProject(c.path));
    }
    // A null path is refused just like an empty one.
    EXPECT_FALSE(app->SaveProject(nullptr));
}

TEST_F(TessacomApp, ContextWorkSheetAsksForTheSelection)
{
    PickProject(StoredProject());
    ASSERT_TRUE(app->OpenSelectedProject());
    // The first box belongs to the factory's SelectEntity, which returns an entity with an empty
    // handle. That leads to the second box, because no page can be assigned to it.
    ui.messageBox("Select and Element", IDOK);
    ui.messageBox("No QRV information is associated with this object", IDOK);
    // The element id passed in is not used. TRUE says only that a project was open and the
    // selection was asked for; no worksheet has to appear.
    EXPECT_TRUE(app->ContextWorkSheet("ignored"));
    EXPECT_EQ(0, app->m_project->Windows().GetSize()) << "an entity without a handle has no page";
}

TEST_F(TessacomApp, ViewsToggleTheWindowsOfTheOpenProject)
{
    app->ShowCommand(cmdPanelWorksheets); // no project: nothing happens
    PickProject(StoredProject());
    ASSERT_TRUE(app->OpenSelectedProject());
    app->ShowCommand(cmdPanelWorksheets);
    EXPECT_TRUE(app->m_project->IsPanelShown(cmdPanelWorksheets));
    // The same command again hides the panel, so a caller who wants it shown must look at its
    // state first.
    app->ShowCommand(cmdPanelWorksheets);
    EXPECT_FALSE(app->m_project->IsPanelShown(cmdPanelWorksheets));
}

TEST_F(TessacomApp, TalkBackWindowReachesTheOpenProject)
{
    PickProject(StoredProject());
    ASSERT_TRUE(app->OpenSelectedProject());
    // Here the window changes while a project is open and has to reach it at once. The application
    // keeps it as well, so that later openings can pass it on.
    HWND window = reinterpret_cast<HWND>(0x77);
    app->SetTalkBackWindowHandle(window);
    EXPECT_EQ(window, app->m_talkBack);
    EXPECT_EQ(window, app->m_project->m_talkBack);
}

TEST_F(TessacomApp, IsItemMappedInitialisesWithoutResetting)
{
    PickProject(StoredProject());
    ASSERT_TRUE(app->OpenSelectedProject());
    CQrvProject* open = app->m_project;
    EXPECT_FALSE(app->IsItemMapped("NOPE"));
    // The same project object must still be open, since a client may ask this at any time and must
    // not lose its work.
    EXPECT_EQ(open, app->m_project);
}

// The portal cannot be reached while a keynote tree asks whether each of its keynotes is mapped:
// the portal is asked once for the whole tree, and every keynote still gets its answer from the
// entity-mapping file. A tree shown later asks again.
TEST_F(TessacomApp, APortalThatCannotBeReachedIsAskedOncePerTree)
{
    StoredDoorProject();
    // The project and its map are stored first, as the fixture needs them for the answers below;
    // only then does the server go away.
    server.reset(); // nothing answers at the portal's address now
    // Counts the recorded calls with the progress text, so each attempt to reach the portal adds
    // one. The record is never emptied, so the count covers the whole test.
    auto asked = [this] {
        size_t n = 0;
        for (const vt::testing::UiCall& call : ui.calls())
            n += call.text.find("Retrieving information from web site") != std::string::npos;
        return n;
    };
    CloseWhenFailed();
    // Answers for a single failed attempt are scripted, although 2000 questions follow.
    ui.messageBox("could not be reached", IDOK);
    size_t mapped = 0;
    // Every hundredth id is DOOR, from 0 to 1900, which makes 20 mapped answers; the other ids
    // have no map. The string built for an id lives until the end of the whole statement, so the
    // pointer from c_str stays valid during the call.
    for (int i = 0; i < 2000; ++i)
        mapped += app->IsItemMapped(i % 100 == 0 ? "DOOR" : ("08 71 00.B" + std::to_string(i)).c_str()) ? 1 : 0;
    EXPECT_EQ(mapped, 20u);
    EXPECT_EQ(asked(), 1u);
    // The failed attempt leaves the application uninitialised, yet the mapping answers above were
    // still given.
    EXPECT_FALSE(app->IsInitialized());

    // The next tree, after a pause (made none here), asks again.
    app->m_mapCheckRunGap = std::chrono::milliseconds(0);
    CloseWhenFailed();
    ui.messageBox("could not be reached", IDOK);
    EXPECT_TRUE(app->IsItemMapped("DOOR"));
    // One attempt from the first tree and one from this question.
    EXPECT_EQ(asked(), 2u);
}

} // namespace

namespace {

// The server's worksheet schedule asks for a test schedule; No draws nothing, Yes lays the
// worksheet out with the test writer.
TEST_F(TessacomApp, AWorksheetScheduleAsksForTheTestSchedule)
{
    // The schedule is started through a launcher function that must already be set to
    // GenerateTestSchedule; otherwise the question below would never appear.
    EXPECT_EQ(SchedLauncherGet(), &GenerateTestSchedule);
    CQrvProject* p = MakeProject();
    MakeSheet(p, "W1", "Doors");
    ui.messageBox("Generate test schedule?", IDNO);
    p->GenerateSchedule("W1");
    ui.messageBox("Generate test schedule?", IDYES);
    p->GenerateSchedule("W1");
    // One question per GenerateSchedule call makes two, so the earlier No is not remembered.
    size_t asked = 0;
    for (const vt::testing::UiCall& call : ui.calls())
        asked += call.text.find("Generate test schedule?") != std::string::npos;
    EXPECT_EQ(asked, 2u);
}

TEST(TestSchedule, MeasuresFiveUnitsPerByteAndTenHigh)
{
    // The first row holds the headings and they are measured like any other cell. A column is as
    // wide as its longest text: 4 bytes times 5 gives 20, and Width with 5 bytes gives 25, since
    // 36 and the empty cell are shorter.
    vt::testing::FixedTable doors("Doors", {{"Mark", "Width"}, {"D101", "36"}, {"D7", ""}});
    CQrvSchedGenTst writer;
    writer.SetTable(&doors);
    EXPECT_EQ(writer.ColWidths()[0], 20) << "\"Mark\" and \"D101\"";
    EXPECT_EQ(writer.ColWidths()[1], 25) << "\"Width\"";
    for (int r = 0; r < writer.GetRowCount(); ++r)
        EXPECT_EQ(writer.RowHeights()[r], 10);
    EXPECT_EQ(writer.GetTitleHeight(), 10);
    writer.Generate(); // draws nothing

    // Headings without rows keep every column.
    vt::testing::FixedTable empty("Empty", {{"Mark", "Width"}});
    // The same writer takes a second table, so the model must now describe this table and keep
    // nothing of the first.
    writer.SetTable(&empty);
    // An ASSERT, because the next line reads the second element and must not run if it is missing.
    ASSERT_EQ(writer.GetModel().GetSize(), 2);
    EXPECT_EQ(writer.GetModel()[1]->GetSize(), 2);
}

} // namespace
