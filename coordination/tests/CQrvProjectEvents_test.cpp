// CQrvProjectEvents_test.cpp: the entity events and the drawing check: pages for added
// entities by page-selection mode, values of a changed entity pushed into the other entities
// of its page (also in a closed drawing), the CAD layer's refusals, an edited page written into
// the drawings at once or with a drawing's save, erase and un-erase, showing entities, manual
// assignment, and the synchronisation of a drawing with its log.
#include "coordination/CQrvProject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "coordination/CQrvTrx.h"
#include "coordination/CQrvEntPgSel.h"
#include "coordination/tests/CoordFixture.h"
#include "coordination/tests/CheckRowClicks.h"
#include "ui/tests/UiFixture.h"
#include "datastore/CQrvDwgInfo.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvEntityAsn.h"
#include "datastore/CQrvPropDefn.h"
#include "foundation/CRLogSet.h"
#include "testing/DrawingStore.h"

namespace {

using vt::testing::CoordFixture;
using vt::testing::DrawingStore;
using vt::testing::MakeEntity;
using vt::testing::TestEntity;

// Makes a definition on the heap; the callers pass it straight to PropDefnAdd and do not delete
// it. The id keys a page's values ("w"), while the entity map refers to the same property by its
// name ("Width"), so a test has to use the right one of the two.
CQrvPropDefn* Defn(const char* id, const char* name, const char* defValue, int order)
{
    auto* d = new CQrvPropDefn;
    d->DefID = id;
    d->Name = name;
    d->DefValue = defValue;
    d->Order = order;
    return d;
}

// Gives each test an entity map file, a project with its menu tree, worksheet W1 with three
// properties, the map "DOOR" and one open drawing. Closed drawings are added by the tests that
// need them through a DrawingStore.
class Events : public CoordFixture {
protected:
    CQrvProject* p = nullptr;
    CQrvSheet* doors = nullptr;
    CQrvInterfaceX* open = nullptr; // drawing C:\a.dwg, attached and saved

    void SetUp() override
    {
        CoordFixture::SetUp();
        // Both answers are laid ready before EntMapFileGet, because that call brings up the file
        // dialog and then the question whether to create the missing file.
        ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        ASSERT_TRUE(EntMapFileGet()->IsOpen());
        p = MakeProject();
        MakeTree(p); // W1 "DOOR" under D1
        doors = MakeSheet(p, "W1", "Doors");
        auto* mark = Defn("mark", "Mark", "D", 0);
        mark->Mutability = QRV_MU_REQD;
        mark->DataType = QRV_DT_STRING;
        doors->PropDefnAdd(mark);
        doors->PropDefnAdd(Defn("w", "Width", "30", 1));
        doors->PropDefnAdd(Defn("f", "Finish", "Paint", 2));
        // Stored after the definitions are added, so that the worksheet on file has them too.
        ProjDBaseGet()->SheetPut(doors);
        StoreMap(QRV_PAGEASN_SELECT);
        open = Attach(p, "C:\\a.dwg");
        open->OnDwgSave("C:\\a.dwg");
    }

    // The map "DOOR": worksheet W1 (product DOOR) in the mode given, Width from CAD "W".
    void StoreMap(int mode, BOOL propMatch = FALSE, bool withProps = true)
    {
        // Stored again under the same MapID, the map replaces the one from SetUp, which is how a
        // test switches the mode. Fetch the map with Map() after this call, not before it.
        CQrvEntMap map;
        map.MapID = "DOOR";
        auto* wks = new CQrvEntMapWks;
        wks->WksID = "W1";
        wks->ProdType = "DOOR";
        wks->PageAsn = mode;
        wks->PropMch = propMatch;
        // Without the Width mapping the map still names the worksheet but has no values to carry
        // over, a case the synchronisation treats separately.
        if (withProps) {
            CQrvEntMapProp width;
            width.QrvID = "Width";
            width.CadIDSet("W");
            wks->PropSet(width);
        }
        map.WksAdd(wks);
        ASSERT_TRUE(EntMapFileGet()->MapPut(&map));
    }
    // The caller owns the map. Pointers taken from it, such as Wks[0], are good only while the
    // returned pointer lives, so tests hold it in a local variable.
    std::unique_ptr<CQrvEntMap> Map() { return std::unique_ptr<CQrvEntMap>(EntMapFileGet()->MapGet("DOOR")); }

    // A door entity of the open drawing.
    std::unique_ptr<TestEntity> Door(const char* handle, const char* width)
    {
        // The entity has the CAD attribute "W" and no others. The owner ties it to the open
        // drawing, whose id is then the one to look for in the page's assignments.
        auto e = MakeEntity(handle, "DOOR", {{"W", width}});
        e->owner = open;
        return e;
    }
    // A page of W1 with the width, stored.
    CQrvSheetPage* StoredPage(const char* width, int origin = QRV_PAGE_ENTASN)
    {
        // The defaults go in before the width, so that the width given is what "w" ends up with
        // and not the definition's 30. Mark and Finish keep what the defaults gave them.
        CQrvSheetPage* page = doors->PageNew(origin);
        doors->PageDefaultsSet(page);
        doors->PageNameInit(page);
        page->PropValGetAdd("w", TRUE)->Value = width;
        EXPECT_TRUE(ProjDBaseGet()->PagePut(page));
        return page;
    }
    // Assigns the entity of that drawing to the page, in memory and in the database.
    void Assign(CQrvSheetPage* page, const char* dwg, const char* handle)
    {
        // Sets up an assignment without OnEntityAdd, so no page selection has to be answered. The
        // page must come from StoredPage or be stored otherwise, since the assignment refers to it
        // by its PageDBID.
        CQrvEntityAsn asn;
        asn.DwgDBID = dwg;
        asn.EntInstID = handle;
        asn.EntMapID = "DOOR";
        asn.SheetID = page->SheetID;
        asn.PageSet(page->PageDBID);
        page->EntityAsnAdd(&asn);
        // The page keeps its drawings apart from its assignments, so the drawing is added as well.
        page->DwgAdd(dwg);
        ASSERT_TRUE(ProjDBaseGet()->EntityAsnPut(&asn));
    }
    // A closed drawing of the project at the path, with door entities of the widths given.
    CString Closed(DrawingStore& store, const char* path, std::initializer_list<std::pair<const char*, const char*>> doors_)
    {
        // One new id goes both into the project's drawing record and into the stored drawing, so
        // that the two belong together. A test can later empty the store and keep the record,
        // which gives a drawing the project knows but cannot find.
        CString id;
        p->NewSheetDBID(id);
        CQrvDwgInfo dwg;
        dwg.DwgDBID = id;
        dwg.Pathname = path;
        EXPECT_TRUE(ProjDBaseGet()->DwgPut(&dwg));
        auto& stored = store.Add(path, id.str());
        for (auto& d : doors_)
            stored.entities[d.first] = {"DOOR", {{"W", d.second}}};
        return id;
    }
    // The page selection answered: the rows of page `page` ticked (-1 "New Page", 0 none).
    // A page the list does not offer is chosen through the worksheet mapping itself.
    void ChoosePage(int page)
    {
        // Only lays the answer ready; the dialog runs later, inside OnEntityAdd, so call this
        // first. The page number is captured by value because this function has returned by then.
        ui.dialogAs<CQrvDlgEntPgSel>(539, "Select Entity Assignment Pages", [page](CQrvDlgEntPgSel& d) {
            ASSERT_NE(nullptr, d.m_tree);
            ASSERT_EQ(1, d.m_tree->m_children.GetSize());
            // Choosing none needs no row, so 0 counts as offered from the start. For 999 no row
            // matches and the flag stays false.
            bool offered = page == 0;
            // Heading rows have no worksheet mapping and are passed over.
            for (CRGuiLRowEntPgSel* row : vt::testing::EntPgSelRows(d))
                offered = offered || (row->m_wks && row->PageNumber() == page);
            if (offered) {
                vt::testing::SubmitPages(d, page);
                return;
            }
            // Follows the first child down to the leaf, which is the worksheet's node. This suits
            // a map with one worksheet; with two it would reach just the first.
            CQrvEntPgSel* node = d.m_tree;
            while (node->m_children.GetSize() > 0)
                node = node->m_children[0];
            ASSERT_NE(nullptr, node->m_wks);
            // Puts the number where a ticked row would have put it, then presses OK. This is how
            // the test gets 999 past a list that does not show it.
            node->m_wks->SelectedPage = page;
            d.SendDlgItemMessage(IDOK, BM_CLICK);
        });
    }
    std::set<std::string> ValueNames(CQrvSheetPage* page)
    {
        // A set, so that the comparison before and after a push does not depend on the order in
        // which the map hands out its keys.
        std::set<std::string> names;
        POSITION pos = page->Values.GetStartPosition();
        while (pos) {
            CString key;
            CQrvPropVal* v = nullptr;
            page->Values.GetNextAssoc(pos, key, v);
            names.insert(key.str());
        }
        return names;
    }
};

// Runs the four possible answers in one project, against one stored page of width 36 and a door of
// width 42. The differing widths show which way the values went: a new page takes 42 from the
// door, the existing page gives its 36 to the door.
TEST_F(Events, SelectModeGivesTheChosenPageANewOneOrNone)
{
    CQrvSheetPage* existing = StoredPage("36");
    const int existingNo = existing->Page;
    struct Case {
        const char* name;
        int chosen;
        int count;
        bool newPage;
    } cases[] = {
        {"none", 0, 0, false},
        {"new page", -1, 1, true},
        {"a page that does not exist", 999, 1, true},
        {"an existing page", existingNo, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case, because the earlier ones leave their pages and transactions
        // behind.
        const int pagesBefore = doors->PageCount();
        const INT_PTR trxBefore = p->GetTrxMgr()->GetCount();
        auto door = Door("E1", "42");
        ChoosePage(c.chosen);
        CQrvSheetPageArray pages;
        auto map = Map();
        EXPECT_EQ(c.count, p->OnEntityAdd(map.get(), door.get(), pages));
        EXPECT_EQ(c.count, pages.GetSize());
        // Choosing 999 must add a page just as "New Page" does, instead of failing or assigning
        // nothing.
        EXPECT_EQ(pagesBefore + (c.newPage ? 1 : 0), doors->PageCount());
        EXPECT_EQ(trxBefore + 2 * c.count, p->GetTrxMgr()->GetCount()) << "a page and an assignment each";
        // With no page chosen the array is empty, so pages[0] below must not be reached.
        if (c.count == 0)
            continue;
        CQrvSheetPage* page = pages[0];
        if (c.newPage) {
            EXPECT_EQ(QRV_PAGE_ENTASN, page->Create);
            EXPECT_EQ("42", page->ValueGet("w").str()) << "a new page takes the entity's values";
        } else {
            EXPECT_EQ(existing, page);
            CString w;
            door->GetPropValue("W", w);
            EXPECT_EQ("36", w.str()) << "the entity takes the page's values";
            EXPECT_NE(nullptr, page->EntityAsnFind(open->GetDwgDBID(), "E1"));
        }
    }
}

// The page selection answered with the mouse: one tick per worksheet that moves within it,
// a click on the ticked row clears it, "New Page" stands for -1, deleted pages are not
// offered; the entity ends on the pages ticked.
TEST_F(Events, PageSelectionTicksOnePagePerWorksheet)
{
    // A second worksheet is needed to show that a tick in one leaves the other alone. The map
    // stored below replaces the one from SetUp and has no value mappings, as this test is about
    // choices and not about values.
    CQrvSheet* windows = MakeSheet(p, "W2", "Windows");
    windows->PropDefnAdd(Defn("w", "Width", "24", 0));
    ProjDBaseGet()->SheetPut(windows);
    {
        CQrvEntMap map;
        map.MapID = "DOOR";
        for (const char* id : {"W1", "W2"}) {
            auto* wks = new CQrvEntMapWks;
            wks->WksID = id;
            wks->ProdType = std::string(id) == "W1" ? "DOOR" : "WIN";
            wks->PageAsn = QRV_PAGEASN_SELECT;
            map.WksAdd(wks);
        }
        ASSERT_TRUE(EntMapFileGet()->MapPut(&map));
    }
    CQrvSheetPage* a = StoredPage("30");
    CQrvSheetPage* gone = StoredPage("32");
    // Deleted between the creation of the two live pages, so the gap falls in the middle of the
    // list and not at its end.
    p->DeletePage(gone);
    CQrvSheetPage* b = StoredPage("36");
    const int na = a->Page, nb = b->Page;

    // A row: the page, or "New Page" (null) of the worksheet.
    struct Click {
        const char* sheet;
        CQrvSheetPage* page;
    };
    // The last case traced: "New Page" of W2 is ticked, page b of W1 is ticked beside it, the next
    // click clears W2 and the last one ticks it again, which leaves nb for W1 and -1 for W2.
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        int w1, w2; // the choices made: a page number, -1 "New Page", 0 none
    } cases[] = {
        {"a page", {{"W1", a}}, na, 0},
        {"the tick moves within its worksheet", {{"W1", a}, {"W1", b}}, nb, 0},
        {"clicking the ticked row clears it", {{"W1", a}, {"W1", a}}, 0, 0},
        {"New Page in each worksheet", {{"W1", nullptr}, {"W2", nullptr}}, -1, -1},
        {"worksheets are separate groups", {{"W2", nullptr}, {"W1", b}, {"W2", nullptr}, {"W2", nullptr}}, nb, -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new handle for each case, E1 to E5, so that an assignment left by an earlier case
        // cannot satisfy the check at the end.
        const std::string handle = "E" + std::to_string(++n);
        auto door = Door(handle.c_str(), "42");
        // The rows offered: each worksheet's live pages in its order (earlier cases add
        // pages), then "New Page".
        std::vector<std::string> expected{"# Openings"};
        // Worksheets are expected in the order of the menu tree, with W1 before W2, each under its
        // own heading and closed by its "New Page" row.
        for (CQrvSheet* sheet : {doors, windows}) {
            expected.push_back(sheet == doors ? "# Doors" : "# Windows");
            for (int i = 0; i < sheet->PageCount(); ++i) {
                CString name;
                sheet->PageAt(i)->PageNameGet(sheet, name);
                if (sheet->PageAt(i) != gone)
                    expected.push_back("[] " + name.str());
            }
            expected.push_back("[] New Page");
        }
        std::vector<std::string> listed;
        // -9 is no possible choice, so if the dialog does not appear the comparisons after
        // OnEntityAdd fail.
        int w1 = -9, w2 = -9;
        // Capturing by reference is fine here, unlike in ChoosePage: the dialog runs within
        // OnEntityAdd below, while these locals still exist.
        ui.dialogAs<CQrvDlgEntPgSel>(539, "Select Entity Assignment Pages", [&](CQrvDlgEntPgSel& d) {
            vt::win32::test::PumpMessages();
            auto rows = vt::testing::EntPgSelRows(d);
            for (CRGuiLRowEntPgSel* row : rows) {
                CString text;
                row->TextGet(text);
                listed.push_back((row->m_hasCheck ? "[] " : "# ") + text.str());
                EXPECT_NE(gone, row->m_page) << "a deleted page is offered";
            }
            // A row is found by its worksheet and page pointer. "New Page" has a null page, as a
            // heading may have, so the test for m_wks is what keeps the headings out.
            for (const Click& click : c.clicks) {
                for (CRGuiLRowEntPgSel* row : rows)
                    if (row->m_wks && row->m_wks->WksID == click.sheet && row->m_page == click.page)
                        vt::testing::ClickCheckBox(d.List(), row);
            }
            // Ticks are counted over the whole list and the choices read from the mappings, so a
            // tick that is shown but not recorded, or the reverse, is noticed.
            int ticked = 0;
            for (CRGuiLRowEntPgSel* row : rows) {
                ticked += row->CheckGet() ? 1 : 0;
                if (row->m_wks)
                    (row->m_wks->WksID == "W1" ? w1 : w2) = row->m_wks->SelectedPage;
            }
            // Any choice but 0 is one tick, -1 included: nb and -1 make two, na and 0 make one.
            EXPECT_EQ((c.w1 != 0) + (c.w2 != 0), ticked) << "at most one tick per worksheet";
            // The last case has a tick in both worksheets, which makes the fullest picture.
            if (n == 5) {
                vt::win32::test::PumpMessages();
                vt::ui::test::SavePng(d.m_hWnd, "dialog-539-entity-page-selection");
            }
            d.SendDlgItemMessage(IDOK, BM_CLICK);
        });
        CQrvSheetPageArray pages;
        auto map = Map();
        const int count = p->OnEntityAdd(map.get(), door.get(), pages);
        EXPECT_EQ(c.w1, w1);
        EXPECT_EQ(c.w2, w2);
        EXPECT_EQ(expected, listed);
        ASSERT_EQ((c.w1 != 0) + (c.w2 != 0), count);
        ASSERT_EQ(count, pages.GetSize());
        // The order of the pages returned is not assumed; each page is matched to its choice by
        // its worksheet.
        for (INT_PTR i = 0; i < pages.GetSize(); ++i) {
            CQrvSheetPage* page = pages[i];
            const int chosen = page->SheetID == "W1" ? c.w1 : c.w2;
            if (chosen == -1)
                EXPECT_EQ(QRV_PAGE_ENTASN, page->Create) << "a new page";
            else
                EXPECT_EQ(chosen, page->Page);
            EXPECT_NE(nullptr, page->EntityAsnFind(open->GetDwgDBID(), handle.c_str())) << page->SheetID.str();
        }
    }
}

// The door's width equals the stored page's 36 and the map asks for property matching, so single
// mode has a page to find. New mode gets the same door and must still make a page. No answer is
// laid ready for the page selection, as neither mode may ask.
TEST_F(Events, SingleModeUsesTheMatchingPageAndNewModeAlwaysMakesOne)
{
    CQrvSheetPage* existing = StoredPage("36");
    struct Case {
        const char* name;
        int mode;
        bool newPage;
    } cases[] = {
        {"single, matching", QRV_PAGEASN_SINGLE, false},
        {"new", QRV_PAGEASN_NEW, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the select-mode map from SetUp; Map() below then reads the new mode.
        StoreMap(c.mode, TRUE);
        auto door = Door("E2", "36");
        CQrvSheetPageArray pages;
        auto map = Map();
        EXPECT_EQ(1, p->OnEntityAdd(map.get(), door.get(), pages)) << "no page selection is asked";
        ASSERT_EQ(1, pages.GetSize());
        EXPECT_EQ(c.newPage, pages[0] != existing);
    }
}

// The pages filled in by OnEntityAdd for the first entity are the input for the second, so no
// second dialog is needed. The page has 42 from the first door, and the second door's 40 must not
// overwrite it.
TEST_F(Events, FurtherEntitiesJoinTheLastEntitysPages)
{
    auto first = Door("E1", "42");
    ChoosePage(-1);
    CQrvSheetPageArray pages;
    auto map = Map();
    ASSERT_EQ(1, p->OnEntityAdd(map.get(), first.get(), pages));
    auto second = Door("E2", "40");
    EXPECT_EQ(1, p->AddEntityToPages(second.get(), pages));
    EXPECT_NE(nullptr, pages[0]->EntityAsnFind(open->GetDwgDBID(), "E2"));
    EXPECT_TRUE(open->IsEntityAssigned("E2")) << "pending";
    EXPECT_EQ("42", pages[0]->ValueGet("w").str()) << "no value copied";
}

// The page and the two entities in the closed drawing start at 36, and the entity in the open
// drawing changes to 42. OnEntityChg takes 42 into the page and from there into E2 and E3, while
// the page on file keeps 36 until the open drawing is saved.
TEST_F(Events, AChangedEntityPushesItsValuesIntoTheOtherEntitiesOfItsPage)
{
    DrawingStore store;
    const CString closed = Closed(store, "C:\\b.dwg", {{"E2", "36"}, {"E3", "36"}});
    CQrvSheetPage* page = StoredPage("36");
    Assign(page, open->GetDwgDBID(), "E1");
    Assign(page, closed, "E2");
    Assign(page, closed, "E3");
    // Taken before the change, since a push that looks up values might create empty ones on the
    // page.
    const std::set<std::string> before = ValueNames(page);
    auto door = Door("E1", "42");
    auto map = Map();
    const INT_PTR trxBefore = p->GetTrxMgr()->GetCount();

    EXPECT_EQ(1, p->OnEntityChg(map.get(), door.get()));
    EXPECT_EQ("42", page->ValueGet("w").str());
    EXPECT_EQ("42", store.Find("C:\\b.dwg")->entities["E2"].props["W"]);
    EXPECT_EQ("42", store.Find("C:\\b.dwg")->entities["E3"].props["W"]);
    // Two entities are written, yet the drawing is opened and closed once: the writes are gathered
    // by drawing.
    EXPECT_EQ((std::vector<std::string>{"open C:\\b.dwg", "close C:\\b.dwg"}), store.log);
    EXPECT_EQ(before, ValueNames(page)) << "a push adds no value to the page";
    // The link marks the value as one that is tied to an entity; the refused writes tested below
    // must leave it at 0.
    EXPECT_EQ(1, page->PropValGet("w")->Link);
    EXPECT_TRUE(doors->SpecDirty);
    EXPECT_EQ(trxBefore + 1, p->GetTrxMgr()->GetCount()) << "the page waits for the drawing's save";
    // Read into a separate page, so that the database's 36 can be told from the 42 in memory.
    CQrvSheetPage stored;
    ASSERT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));
    EXPECT_EQ("36", stored.ValueGet("w").str());

    // The page already has 42, so the same entity brings no difference and no page is counted.
    EXPECT_EQ(0, p->OnEntityChg(map.get(), door.get())) << "nothing changed the second time";
}

// The project has a record of the drawing in each case, but the write cannot be made: the file is
// gone, the entity E9 is not in it, or it is read only. Each gives its own message, and the value
// on the page must not be marked as linked.
TEST_F(Events, RefusedWritesOfEntityValuesAreTold)
{
    struct Case {
        const char* name;
        const char* path;
        bool stored;
        bool readOnly;
        const char* message;
    } cases[] = {
        {"not found", "C:\\gone.dwg", false, false, "Drawing \"C:\\gone.dwg\" not found\nThe changes you made were NOT"},
        {"entities deleted", "C:\\b.dwg", true, false,
         "Warning, some of the CAD entities in  \"C:\\b.dwg\"\nhave been deleted outside of QRV."},
        {"read only", "C:\\c.dwg", true, true, "Drawing \"C:\\c.dwg\" was unavailable for updating\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingStore store;
        // Created without entities, so E9, assigned below, does not exist in the drawing. That
        // holds for the read-only one too, where the message about updating is still the one
        // expected.
        const CString id = Closed(store, c.path, {});
        // Emptied after Closed, so the project's record stays while the file is missing.
        if (!c.stored)
            store.drawings.clear();
        else
            store.Find(c.path)->readOnly = c.readOnly;
        CQrvSheetPage* page = StoredPage("36");
        Assign(page, id, "E9");
        auto door = Door("E1", "42");
        auto map = Map();
        ui.messageBox(c.message, IDOK);
        // Called directly and not through OnEntityChg, so the outcome depends on the push alone.
        p->PushEntityValues(page, door.get(), map->Wks[0]);
        EXPECT_EQ(0, page->PropValGet("w")->Link) << "no link recorded";
    }
}

// With no open drawing among the page's assignments there is no later save to wait for. The edit
// therefore goes into the page, the entity and the database within the call, and no transaction is
// added.
TEST_F(Events, AnEditedPageOfClosedDrawingsIsStoredAtOnce)
{
    DrawingStore store;
    const CString closed = Closed(store, "C:\\b.dwg", {{"E2", "36"}});
    CQrvSheetPage* page = StoredPage("36");
    Assign(page, closed, "E2");
    // Cleared first, because the set-up may have left it set and the check below would then prove
    // nothing.
    doors->SpecDirty = FALSE;
    const INT_PTR trxBefore = p->GetTrxMgr()->GetCount();
    // The edit is made on a copy, as an editor would do it; the project's page keeps 36 until
    // UpdateCadFromPage compares the two and takes over the change. The call returns the project's
    // page and not the copy.
    CQrvSheetPage copy(*page);
    copy.PropValGetAdd("w", TRUE)->Value = "44";

    EXPECT_EQ(page, p->UpdateCadFromPage(&copy));
    EXPECT_EQ("44", page->ValueGet("w").str());
    EXPECT_EQ("44", store.Find("C:\\b.dwg")->entities["E2"].props["W"]);
    EXPECT_TRUE(doors->SpecDirty);
    EXPECT_EQ(trxBefore, p->GetTrxMgr()->GetCount());
    CQrvSheetPage stored;
    ASSERT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));
    EXPECT_EQ("44", stored.ValueGet("w").str());
    // The value written into the entity is linked to it, in the project's page and on file.
    EXPECT_EQ(1, page->PropValGet("w")->Link);
    EXPECT_EQ(1, stored.PropValGet("w")->Link);
    EXPECT_EQ(0, page->PropValGet("f")->Link) << "Finish is not mapped";
}

// The page is shared by an open and a closed drawing. Its transaction must belong to the open one,
// as a transaction kept for the closed drawing would find no save to carry it out.
TEST_F(Events, AnEditedPageOfAnOpenDrawingWaitsForAnOpenDrawingsSave)
{
    DrawingStore store;
    const CString closed = Closed(store, "C:\\b.dwg", {{"E2", "36"}});
    CQrvSheetPage* page = StoredPage("36");
    Assign(page, open->GetDwgDBID(), "E1");
    Assign(page, closed, "E2"); // listed last, and closed
    CQrvSheetPage copy(*page);
    copy.PropValGetAdd("w", TRUE)->Value = "44";
    const INT_PTR trxBefore = p->GetTrxMgr()->GetCount();

    EXPECT_EQ(page, p->UpdateCadFromPage(&copy));
    ASSERT_EQ(trxBefore + 1, p->GetTrxMgr()->GetCount());
    // The count before the call is the index of the transaction it added.
    CQrvTrx* trx = p->GetTrxMgr()->GetAt(trxBefore);
    EXPECT_TRUE(trx->IsForDwg(open->GetDwgDBID())) << "kept with the open drawing, which will be saved";
    CQrvSheetPage stored;
    ASSERT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));
    EXPECT_EQ("36", stored.ValueGet("w").str()) << "not yet";
    // The save carries out the waiting transaction, and the page on file goes from 36 to 44.
    open->OnDwgSave("C:\\a.dwg");
    ASSERT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));
    EXPECT_EQ("44", stored.ValueGet("w").str());
    EXPECT_NE(0, stored.PropValGet("w")->Link) << "the link recorded at the edit is stored with the page";
}

// W9 is not a worksheet of the project, so there is no page to update and the result is null.
TEST_F(Events, AnEditedPageOfAnUnknownWorksheetIsRefused)
{
    CQrvSheetPage copy;
    copy.SheetID = "W9";
    EXPECT_EQ(nullptr, p->UpdateCadFromPage(&copy));
}

// The page exists because of this entity, so erasing the entity takes the page with it. Un-erasing
// must bring back both, and the save afterwards must store the assignment as if nothing had been
// erased.
TEST_F(Events, EraseAndUnEraseTakeAndGiveBackTheEntitysPages)
{
    auto door = Door("E1", "42");
    ChoosePage(-1);
    CQrvSheetPageArray pages;
    auto map = Map();
    ASSERT_EQ(1, p->OnEntityAdd(map.get(), door.get(), pages));
    // The page is looked up again by its number after each step, so the test does not rely on the
    // pointer surviving the deletion.
    const int number = pages[0]->Page;
    const CString dwg = open->GetDwgDBID();

    p->OnEntityDlt(dwg, "E1");
    EXPECT_FALSE(open->IsEntityAssigned("E1"));
    EXPECT_NE(QRV_PAGE_LIVE, doors->PageGet(number)->DltState) << "its only entity went";
    p->OnEntityUnDlt(dwg, "E1");
    EXPECT_TRUE(open->IsEntityAssigned("E1"));
    EXPECT_EQ(QRV_PAGE_LIVE, doors->PageGet(number)->DltState);
    const INT_PTR trx = p->GetTrxMgr()->GetCount();
    // An un-erase with no erase before it must add no transaction, or the next save would have
    // something false to write.
    p->OnEntityUnDlt(dwg, "E7");
    EXPECT_EQ(trx, p->GetTrxMgr()->GetCount()) << "never erased: nothing";

    open->OnDwgSave("C:\\a.dwg");
    EXPECT_TRUE(ProjDBaseGet()->EntityAsnExists(dwg, "E1"));
    EXPECT_TRUE(p->IsSaved());
}

TEST_F(Events, ShowingEntitiesGoesThroughAnOpenDrawing)
{
    CQrvEntityAsnArray asns;
    auto* a = new CQrvEntityAsn;
    a->DwgDBID = open->GetDwgDBID();
    a->EntInstID = "E1";
    asns.Add(a);
    // The open drawing answers the selection with this message, which shows that the request
    // reached it with the right handle.
    ui.messageBox("EntitySelect: E1, Close Window?", IDYES);
    EXPECT_EQ(1, p->ShowAssignedEntities(asns));
    // The array holds this same record, so changing it here changes what the next call is given.
    // No message is expected the second time.
    a->DwgDBID = "1-99"; // no record
    EXPECT_EQ(0, p->ShowAssignedEntities(asns));
    EntityAsnArrayFree(asns);
}

// The last argument decides whether the entity's values are read. With FALSE the page gets the
// assignment and keeps 36; with TRUE the same assignment is made again and 42 reaches the page on
// file.
TEST_F(Events, ManualAssignmentReadsTheEntityWhenAsked)
{
    CQrvSheetPage* page = StoredPage("36");
    auto door = Door("E1", "42");
    auto map = Map();
    CQrvEntityAsn asn;
    asn.DwgDBID = open->GetDwgDBID();
    asn.EntInstID = "E1";
    asn.SheetID = "W1";
    asn.PageSet(page->PageDBID);
    p->AssignEntityToPage(&asn, door.get(), map->Wks[0], FALSE);
    EXPECT_EQ("36", page->ValueGet("w").str());
    EXPECT_NE(nullptr, page->EntityAsnFind(asn.DwgDBID, "E1"));
    p->AssignEntityToPage(&asn, door.get(), map->Wks[0], TRUE);
    CQrvSheetPage stored;
    ASSERT_TRUE(ProjDBaseGet()->PageGet(page->PageDBID, &stored));
    EXPECT_EQ("42", stored.ValueGet("w").str());
}

// The mapping's worksheet id "other" does not match W1, so it can be found only through the
// product type of W1's menu node. W3 matches neither way and gives null.
TEST_F(Events, FindMapWksFallsBackToTheProductType)
{
    CQrvEntMap map;
    auto* wks = new CQrvEntMapWks;
    wks->WksID = "other";
    wks->ProdType = "DOOR";
    map.WksAdd(wks);
    // Starts at -1, so that the 0 checked below must have been written by the call. The second
    // lookup passes null for it, which is allowed.
    INT_PTR index = -1;
    EXPECT_EQ(wks, p->FindMapWks(&map, "W1", &index)) << "W1's menu node is a DOOR";
    EXPECT_EQ(0, index);
    EXPECT_EQ(nullptr, p->FindMapWks(&map, "W3", nullptr));
}

// One drawing with three assignments, of which just E2 still has its entity. E8 and E9 are both
// missing and differ in how their pages came about, which decides whether the page goes along with
// the assignment.
TEST_F(Events, SynchronisingADrawingRepairsItsAssignments)
{
    DrawingStore store;
    const CString closed = Closed(store, "C:\\b.dwg", {{"E2", "48"}});
    CQrvSheetPage* read = StoredPage("36");
    CQrvSheetPage* entAsn = StoredPage("36", QRV_PAGE_ENTASN);
    CQrvSheetPage* manual = StoredPage("36", QRV_PAGE_MANUAL);
    Assign(read, closed, "E2");    // exists: its value is read into the page
    Assign(entAsn, closed, "E8");  // erased outside: assignment and page go
    Assign(manual, closed, "E9");  // erased outside: the assignment goes, the page stays
    CQrvDwgInfo dwg;
    ASSERT_TRUE(ProjDBaseGet()->DwgGet(closed, &dwg));
    CRLogSet log;
    p->SyncDwg(&dwg, &log);

    std::vector<std::string> lines;
    for (int i = 0; i < log.GetCount(); ++i)
        lines.push_back(log.GetAt(i));
    const std::string entAsnNo = std::to_string(entAsn->Page), manualNo = std::to_string(manual->Page);
    // Stops the test here if the log is short, before lines[0] is read.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ("  Synchronizing drawing \"C:\\b.dwg\"", lines[0]);
    // Looks for a line anywhere in the log, as the order in which the entities are treated is not
    // part of the test.
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("    Entity \"E8\" assigned to sheet \"Doors\", page " + entAsnNo + " was not found"));
    EXPECT_TRUE(has("    Entity \"E9\" assigned to sheet \"Doors\", page " + manualNo + " was not found"));
    EXPECT_TRUE(has("      The assignment for that entity has been deleted"));
    // Exactly one: E8's page is deleted, while E9's manual page also has no assignment left but
    // stays.
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(),
                            "      There were no other assignments for that page so the page was deleted"));

    CQrvDBaseProj* db = ProjDBaseGet();
    EXPECT_TRUE(db->EntityAsnExists(closed, "E2"));
    EXPECT_FALSE(db->EntityAsnExists(closed, "E8"));
    EXPECT_FALSE(db->EntityAsnExists(closed, "E9"));
    CQrvSheetPage stored;
    ASSERT_TRUE(db->PageGet(read->PageDBID, &stored));
    EXPECT_EQ("48", stored.ValueGet("w").str());
    // A deleted page keeps its record, so it can still be read and its state compared.
    ASSERT_TRUE(db->PageGet(entAsn->PageDBID, &stored));
    EXPECT_EQ(QRV_PAGE_DELETED, stored.DltState);
    ASSERT_TRUE(db->PageGet(manual->PageDBID, &stored));
    EXPECT_EQ(QRV_PAGE_LIVE, stored.DltState);
}

// E8 is missing from the drawing in both cases, so a synchronisation that went ahead would delete
// its assignment. It must stop instead when the file cannot be read or when no mapping tells it
// which entities to look at.
TEST_F(Events, SynchronisingDeletesNothingItCannotCheck)
{
    struct Case {
        const char* name;
        bool readable;
        bool mapsWithProps;
        const char* line;
    } cases[] = {
        {"unreadable drawing", false, true, "    Unable to access drawing file"},
        {"maps without value mappings", true, false, "    No entities with value mappings found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingStore store;
        StoreMap(QRV_PAGEASN_SELECT, FALSE, c.mapsWithProps);
        const CString closed = Closed(store, "C:\\b.dwg", {});
        if (!c.readable)
            store.drawings.clear();
        CQrvSheetPage* page = StoredPage("36");
        Assign(page, closed, "E8");
        CQrvDwgInfo dwg;
        ASSERT_TRUE(ProjDBaseGet()->DwgGet(closed, &dwg));
        CRLogSet log;
        p->SyncDwg(&dwg, &log);
        // The drawing's heading and the reason for stopping, and nothing about E8.
        ASSERT_EQ(2, log.GetCount());
        EXPECT_STREQ(c.line, log.GetAt(1));
        EXPECT_TRUE(ProjDBaseGet()->EntityAsnExists(closed, "E8"));
        p->SyncDwg(&dwg, nullptr); // without a log the same, silently
        EXPECT_TRUE(ProjDBaseGet()->EntityAsnExists(closed, "E8"));
    }
}

} // namespace
