// CQrvManAsn_test.cpp: manual assignment: collecting the selected entities (no handles,
// differing mapping ids, no mapping), the values they share, which pages are selectable in
// each copy direction, the labels, and assigning: only entities new to the page, the first of
// them copying its values, page values written into the new entities in direction 0, "New
// Page", and the selected entities (only they) leaving the worksheet's other pages.
#include "coordination/CQrvManAsn.h"

#include <gtest/gtest.h>

#include <map>

#include "coordination/tests/CheckRowClicks.h"
#include "coordination/tests/CoordFixture.h"
#include "coordination/tests/EntityDrawing.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvPropDefn.h"
#include "ui/CQrvDlgManAsn.h"
#include "ui/CRGuiLRowManAsn.h"
#include "ui/tests/UiFixture.h"

using namespace vt::testing;

namespace {

// Sets up one worksheet, W1, with pages A and B, and a drawing whose entities carry the CAD values
// W and F, then runs manual assignments on them through the real dialog. A test adds entities with
// Entity, puts stored assignments in place with Assigned, scripts the dialog's callback and reads
// the outcome back with OnPage, from the pages, or from dwg->written. The callback must be queued
// before the run starts, because Run returns only when the dialog has closed.
class ManAsn : public CoordFixture {
protected:
    CQrvProject* p = nullptr;
    CQrvSheet* w1 = nullptr;
    CQrvInterfaceX* iface = nullptr;
    EntityDrawing* dwg = nullptr;

    void SetUp() override
    {
        CoordFixture::SetUp();
        p = MakeProject();
        MakeTree(p);
        w1 = MakeSheet(p, "W1", "Doors");
        Defn("MARK", "Mark", 1, QRV_MU_REQD);
        Defn("WIDTH", "Width", 2);
        Defn("FIN", "Finish", 3);
        // WIDTH is what tells the pages apart: an entity with W=30 fits A and one with W=36 fits
        // B. In the dialog's list A is entry 0, B entry 1 and "New Page" entry 2, and the tests
        // pass these indexes.
        Page("A", {{"WIDTH", "30"}});
        Page("B", {{"WIDTH", "36"}});
        dwg = new EntityDrawing("C:\\a.dwg");
        factories.emplace_back(dwg);
        drawings.push_back(std::make_unique<CQrvInterfaceX>(dwg));
        iface = drawings.back().get();
        // The interface and the project are linked in both directions by hand: the interface knows
        // its project, and the project lists the interface.
        iface->m_project = p;
        p->AddInterface(iface);
        // The drawing id is the project's id followed by "-7". Assigned and OnPage read it back
        // from the interface, so what they store and look up belongs to this drawing.
        iface->SetDwgDBID((p->GetProjDBID() + "-7").GetString());
        iface->m_dwgPath = "C:\\a.dwg";

        // Queued for the EntMapFileGet call at the end of this method, which opens the file that
        // does not exist yet.
        ui.fileDialog("Open/Create an entity mapping file", dir.windows("maps.qrvmap"));
        ui.messageBox("does not exist.  Do you want to create it?", IDYES);
        CQrvEntMap map;
        map.MapID = "DOOR";
        auto* doors = new CQrvEntMapWks;
        doors->WksID = "W1";
        // The map names a worksheet property by its Name, "Width", and not by its DefID, "WIDTH".
        // The order of these two calls is also the order of the collected CAD values: W first,
        // then F.
        Prop(doors, "Width", "W");
        Prop(doors, "Finish", "F");
        map.WksAdd(doors);
        auto* lost = new CQrvEntMapWks; // a worksheet the project's menu lacks
        lost->WksID = "W9";
        map.WksAdd(lost);
        ASSERT_TRUE(EntMapFileGet()->MapPut(&map));
    }

    void Defn(const char* id, const char* name, int order, int mutability = QRV_MU_EDIT)
    {
        auto* d = new CQrvPropDefn;
        d->DefID = id;
        d->Name = name;
        d->Order = order;
        d->Mutability = mutability;
        w1->PropDefnAdd(d);
    }
    CQrvSheetPage* Page(const char* mark, std::initializer_list<std::pair<const char*, const char*>> values)
    {
        // Pages made here are marked manual, which lets later tests recognise a page created by an
        // assignment from its different Create value.
        CQrvSheetPage* page = w1->PageNew(QRV_PAGE_MANUAL);
        page->PropValGetAdd("MARK", TRUE)->Value = mark;
        for (const auto& v : values)
            page->PropValGetAdd(v.first, TRUE)->Value = v.second;
        w1->PageResort(0, "");
        ProjDBaseGet()->PagePut(page);
        return page;
    }
    static void Prop(CQrvEntMapWks* wks, const char* qrvId, const char* cadId)
    {
        auto* prop = new CQrvEntMapProp;
        prop->QrvID = qrvId;
        prop->CadID = cadId;
        wks->Props.Add(prop);
    }
    // The table-driven tests call this again with the same handle to give the entity the values of
    // the next case.
    void Entity(const char* handle, const char* mapId, std::map<std::string, std::string> props = {})
    {
        dwg->Entity(handle, mapId, std::move(props));
    }
    // A stored assignment of the handle in this drawing to the page of that name.
    void Assigned(const char* handle, const char* mark)
    {
        CQrvSheetPage* page = w1->PageFindByName(mark, FALSE);
        ASSERT_NE(nullptr, page);
        CQrvEntityAsn asn;
        asn.PageSet(page->PageDBID);
        asn.SheetID = "W1";
        asn.DwgDBID = iface->GetDwgDBID();
        asn.EntInstID = handle;
        asn.EntMapID = "DOOR";
        ASSERT_TRUE(ProjDBaseGet()->EntityAsnPut(&asn));
        page->EntityAsnAdd(&asn);
    }
    // The handles stored on the page of that name in this drawing, in order.
    std::string OnPage(const char* mark)
    {
        CQrvSheetPage* page = w1->PageFindByName(mark, FALSE);
        if (!page)
            return "(no page)";
        CQrvEntityAsnArray asns;
        ProjDBaseGet()->EntityAsnFind(iface->GetDwgDBID(), nullptr, page->PageDBID, asns);
        std::string out;
        for (INT_PTR i = 0; i < asns.GetSize(); ++i)
            out += (i ? " " : "") + asns[i]->EntInstID.str();
        EntityAsnArrayFree(asns);
        return out;
    }
    static void Handles(std::initializer_list<const char*> list, CStringArray& out)
    {
        out.RemoveAll();
        for (const char* h : list)
            out.Add(h);
    }
    // Runs the assignment; in the dialog the user chooses the direction given, ticks `page`
    // of the first worksheet entry, and clicks "assign" (or "cancel").
    int Run(std::initializer_list<const char*> handles, int direction, int page, bool ok = true)
    {
        ui.dialogAs<CQrvDlgManAsn>(534, "Manual Entity Assignment", [=](CQrvDlgManAsn& d) {
            vt::win32::test::PumpMessages();
            // The direction is clicked before the row, because it decides which rows can be
            // ticked. 5098 copies CAD values to the page, 5099 page values to the CAD entities.
            d.SendDlgItemMessage(direction == QRV_MANASN_PAGE_TO_CAD ? 5099 : 5098, BM_CLICK);
            EXPECT_EQ(direction, d.m_run->GetMode());
            CRGuiLRowManAsn* row = ManAsnRow(d, 0, page);
            ASSERT_NE(nullptr, row);
            EXPECT_TRUE(row->IsCheckable()) << "the dialog offers only selectable rows";
            ClickCheckBox(d.List(), row);
            EXPECT_TRUE(row->CheckGet());
            d.SendDlgItemMessage(ok ? IDOK : IDCANCEL, BM_CLICK);
        });
        CQrvManAsn run(iface);
        CStringArray list;
        Handles(handles, list);
        return run.Run(list);
    }
};

} // namespace

TEST_F(ManAsn, CollectionFailures)
{
    Entity("D1", "DOOR");
    Entity("N1", "WIN");
    Entity("X1", "NOMAP");
    // N1 has no map either, yet the pair D1 and N1 is reported for its differing ids, so that
    // check comes before the lookup. ZZ names no entity and is passed over, which leaves the
    // mapping id empty in the message.
    struct Case {
        const char* id;
        std::initializer_list<const char*> handles;
        const char* message;
    } cases[] = {
        {"no handles", {}, "No Entities Selected"},
        {"differing mapping ids", {"D1", "N1"}, "Selected CAD entities have differing Mapping IDs:\n    \"DOOR\" vs. \"WIN\""},
        {"no mapping", {"X1"}, "No mappings exist for mapping ID \"NOMAP\""},
        {"no handle names an entity", {"ZZ"}, "No mappings exist for mapping ID \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ui.messageBox(c.message, IDOK);
        CQrvManAsn run(iface);
        CStringArray list;
        Handles(c.handles, list);
        EXPECT_EQ(0, run.Run(list)) << "no dialog";
    }
}

TEST_F(ManAsn, EntitiesWithoutMappingIdJoinTheOthers)
{
    Entity("E0", "");
    Entity("D1", "DOOR");
    ui.dialogAs<CQrvDlgManAsn>(534, "", [](CQrvDlgManAsn& d) {
        EXPECT_EQ("DOOR", d.m_run->MapId().str());
        // E0 and D1 are counted although E0 has no mapping id; ZZ, which names nothing in the
        // drawing, is dropped.
        EXPECT_EQ(2, d.m_run->GetEntityCount());
        ASSERT_EQ(1, d.m_run->Worksheets().GetSize()) << "W9 has no menu node";
        CString label;
        d.m_run->Worksheets()[0]->GetLabel(label);
        EXPECT_EQ("Doors", label.str());
        d.EndDialog(IDCANCEL);
    });
    CQrvManAsn run(iface);
    CStringArray list;
    Handles({"E0", "ZZ", "D1"}, list);
    EXPECT_EQ(1, run.Run(list));
    EXPECT_EQ("", OnPage("A")) << "cancel applies nothing";
}

TEST_F(ManAsn, SharedValuesAndSelectablePages)
{
    // In the first case 30 and empty give 30, and missing and oak give oak; A, with 30, fits, B,
    // with 36, does not. In the second, 30 against 36 ends the collection, so the finish stays
    // empty although both entities say oak, and no entry can be chosen. In the third there is no
    // value to match a page by, so only "New Page" remains.
    struct Case {
        const char* id;
        std::map<std::string, std::string> first, second;
        bool agree;
        std::vector<std::string> values;
        std::vector<bool> direction1; // A, B, New Page
    } cases[] = {
        {"one empty, one X: agree on X", {{"W", "30"}}, {{"W", ""}, {"F", "oak"}}, true, {"30", "oak"}, {true, false, true}},
        {"X and Y disagree; later properties empty", {{"W", "30"}, {"F", "oak"}}, {{"W", "36"}, {"F", "oak"}}, false,
         {"", ""}, {false, false, false}},
        {"nothing known", {}, {}, true, {"", ""}, {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Entity("D1", "DOOR", c.first);
        Entity("D2", "DOOR", c.second);
        std::vector<bool> sel0, sel1;
        std::vector<std::string> values;
        bool agree = false;
        ui.dialogAs<CQrvDlgManAsn>(534, "", [&](CQrvDlgManAsn& d) {
            CQrvManAsnWks* wks = d.m_run->Worksheets()[0];
            agree = wks->m_valuesAgree;
            for (INT_PTR i = 0; i < wks->m_cadValues.GetSize(); ++i)
                values.push_back(wks->m_cadValues[i].str());
            // The mode is set on the run itself, without the dialog's buttons, so the rule is
            // tested apart from the controls.
            d.m_run->SetMode(QRV_MANASN_CAD_TO_PAGE);
            for (INT_PTR i = 0; i < wks->m_pages.GetSize(); ++i)
                sel1.push_back(wks->m_pages[i]->IsSelectable());
            d.m_run->SetMode(QRV_MANASN_PAGE_TO_CAD);
            for (INT_PTR i = 0; i < wks->m_pages.GetSize(); ++i)
                sel0.push_back(wks->m_pages[i]->IsSelectable());
            d.EndDialog(IDCANCEL);
        });
        CQrvManAsn run(iface);
        CStringArray list;
        Handles({"D1", "D2"}, list);
        run.Run(list);
        EXPECT_EQ(c.agree, agree);
        EXPECT_EQ(c.values, values);
        EXPECT_EQ(c.direction1, sel1);
        // This direction does not depend on the entities' values, so the expectation is the same
        // for each case, even the one that disagrees. A page still to be made has no values to
        // copy.
        EXPECT_EQ((std::vector<bool>{true, true, false}), sel0) << "direction 0: every page, never New Page";
    }
}

TEST_F(ManAsn, SwitchingDirectionDropsSelectionsNoLongerSelectable)
{
    Entity("D1", "DOOR", {{"W", "30"}});
    ui.dialogAs<CQrvDlgManAsn>(534, "", [](CQrvDlgManAsn& d) {
        CQrvManAsnWks* wks = d.m_run->Worksheets()[0];
        // m_selected is an index into the worksheet's pages, and -1 means that none is chosen.
        wks->m_selected = 2; // New Page
        d.m_run->SetMode(QRV_MANASN_PAGE_TO_CAD);
        EXPECT_EQ(-1, wks->m_selected);
        wks->m_selected = 1; // B, selectable in direction 0 only
        // Setting the mode that is already active keeps a selection that is still valid.
        d.m_run->SetMode(QRV_MANASN_PAGE_TO_CAD);
        EXPECT_EQ(1, wks->m_selected);
        d.m_run->SetMode(QRV_MANASN_CAD_TO_PAGE);
        // B has 36 and D1 has 30, so B cannot take the entity's values and the choice is dropped.
        EXPECT_EQ(-1, wks->m_selected);
        d.EndDialog(IDCANCEL);
    });
    CQrvManAsn run(iface);
    CStringArray list;
    Handles({"D1"}, list);
    run.Run(list);
}

// The four entities agree on W=30, as D3's empty value does not count against it, and on F=oak, so
// A can be chosen. D1 and D2 are already there; D3 comes over from B, and D4 had no page.
TEST_F(ManAsn, AssignMovesOnlyTheSelectedEntitiesAndTheFirstNewOneCopies)
{
    Entity("D1", "DOOR", {{"W", "30"}});
    Entity("D2", "DOOR", {{"W", "30"}});
    Entity("D3", "DOOR", {{"W", ""}, {"F", "oak"}});
    Entity("D4", "DOOR", {{"W", "30"}, {"F", ""}});
    Assigned("D1", "A");
    Assigned("D2", "A");
    Assigned("D3", "B");
    // X9 exists only as a stored assignment; the drawing has no such entity.
    Assigned("X9", "B"); // not selected: it stays where it is
    std::vector<std::string> labels;
    ui.dialogAs<CQrvDlgManAsn>(534, "", [&](CQrvDlgManAsn& d) {
        CQrvManAsnWks* wks = d.m_run->Worksheets()[0];
        for (INT_PTR i = 0; i < wks->m_pages.GetSize(); ++i) {
            CString label;
            wks->m_pages[i]->GetLabel(label);
            labels.push_back(label.str());
        }
        ASSERT_TRUE(wks->m_pages[0]->IsSelectable());
        ClickCheckBox(d.List(), ManAsnRow(d, 0, 0));
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    CQrvManAsn run(iface);
    CStringArray list;
    Handles({"D1", "D2", "D3", "D4"}, list);
    EXPECT_EQ(1, run.Run(list));
    // The counts cover only the selected entities: B holds D3 and X9, but its label says 1.
    EXPECT_EQ((std::vector<std::string>{"A (2 assigned currently)", "B (1 assigned currently)", "New Page"}), labels);

    EXPECT_EQ("D1 D2 D3 D4", OnPage("A"));
    EXPECT_EQ("X9", OnPage("B")) << "another entity's assignment is not touched";
    CQrvSheetPage* a = w1->PageFindByName("A", FALSE);
    // A had no finish before. D4 is new to the page as well, but its empty F must not replace what
    // D3 brought.
    EXPECT_EQ("oak", a->ValueGet("FIN").str()) << "D3, the first newly assigned, copied its values";
    EXPECT_TRUE(dwg->written.empty()) << "direction 1 writes nothing into the drawing";
}

TEST_F(ManAsn, DirectionZeroWritesPageValuesIntoTheNewEntitiesOnly)
{
    Entity("D1", "DOOR", {{"W", "30"}});
    // With 30 against 99 the entities disagree, which leaves this direction as the only one
    // possible.
    Entity("D2", "DOOR", {{"W", "99"}});
    Assigned("D1", "B");
    EXPECT_EQ(1, Run({"D1", "D2"}, QRV_MANASN_PAGE_TO_CAD, 1));
    EXPECT_EQ("D1 D2", OnPage("B"));
    // D1 was on B already and keeps its 30, although the page says 36. B has no finish, so nothing
    // is written for F and D2's width is the single entry.
    ASSERT_EQ(1u, dwg->written.size());
    EXPECT_EQ("C:\\a.dwg: D2 W=36", dwg->written[0]) << "only the new entity, with the page's value";
    EXPECT_EQ("36", w1->PageFindByName("B", FALSE)->ValueGet("WIDTH").str()) << "the page keeps its values";
}

TEST_F(ManAsn, NewPage)
{
    Entity("D1", "DOOR", {{"W", "42"}});
    const int before = w1->PageCount();
    // Entry 2 is "New Page"; 42 fits neither A nor B.
    EXPECT_EQ(1, Run({"D1"}, QRV_MANASN_CAD_TO_PAGE, 2));
    ASSERT_EQ(before + 1, w1->PageCount());
    CQrvSheetPage* made = nullptr;
    for (int i = 0; i < w1->PageCount(); ++i) {
        // A and B were created as manual pages, so this value singles out the page the assignment
        // made.
        if (w1->PageAt(i)->Create == QRV_PAGE_ENTASN)
            made = w1->PageAt(i);
    }
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("42", made->ValueGet("WIDTH").str());
    CQrvEntityAsnArray asns;
    // With no page given, the search covers the drawing's assignments of D1 on whatever page, so a
    // size of 1 also shows that D1 is on no second page.
    ProjDBaseGet()->EntityAsnFind(iface->GetDwgDBID(), "D1", nullptr, asns);
    ASSERT_EQ(1, asns.GetSize());
    EXPECT_EQ(made->PageDBID.str(), asns[0]->PageDBID.str());
    EntityAsnArrayFree(asns);
}

TEST_F(ManAsn, CancelAppliesNothing)
{
    Entity("D1", "DOOR", {{"W", "30"}});
    Assigned("D1", "B");
    // A also has 30, so its row can really be ticked; what keeps D1 on B is the cancel alone.
    EXPECT_EQ(1, Run({"D1"}, QRV_MANASN_CAD_TO_PAGE, 0, false));
    EXPECT_EQ("D1", OnPage("B"));
    EXPECT_EQ("", OnPage("A"));
}

// What the dialog shows for the entities collected: the count, the worksheet with its pages,
// and the directions it offers: copying CAD values only when every worksheet entry allows it;
// otherwise the second direction is chosen and "New Page" cannot be ticked.
TEST_F(ManAsn, TheDialogOffersTheDirectionsTheEntitiesAllow)
{
    struct Case {
        const char* id;
        std::map<std::string, std::string> first, second;
        bool canCopyCad;
    } cases[] = {
        {"values agree", {{"W", "42"}}, {{"W", "42"}}, true},
        {"values differ", {{"W", "30"}}, {{"W", "36"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Entity("D1", "DOOR", c.first);
        Entity("D2", "DOOR", c.second);
        std::vector<std::string> rows;
        std::string heading;
        bool cadEnabled = false, cadChecked = false, pageChecked = false, newPageCheckable = true;
        int mode = -1;
        ui.dialogAs<CQrvDlgManAsn>(534, "Manual Entity Assignment", [&](CQrvDlgManAsn& d) {
            vt::win32::test::PumpMessages();
            CString text;
            d.GetDlgItemText(5100, text);
            heading = text.str();
            cadEnabled = d.GetDlgItem(5098)->IsWindowEnabled() != FALSE;
            cadChecked = d.IsDlgButtonChecked(5098) == BST_CHECKED;
            pageChecked = d.IsDlgButtonChecked(5099) == BST_CHECKED;
            mode = d.m_run->GetMode();
            for (CRGuiLRowManAsn* row : ManAsnRows(d)) {
                // A row drawn without a check box is marked "# ", which here is only the
                // worksheet's heading; the entries below it are marked "[] ".
                CString label;
                row->TextGet(label);
                rows.push_back((row->m_hasCheck ? "[] " : "# ") + label.str());
            }
            CRGuiLRowManAsn* newPage = ManAsnRow(d, 0, 2);
            ASSERT_NE(nullptr, newPage);
            newPageCheckable = newPage->IsCheckable() != FALSE;
            ClickCheckBox(d.List(), newPage);
            EXPECT_EQ(c.canCopyCad, newPage->CheckGet() != FALSE) << "a row that cannot be ticked ignores the click";
            // Headless, a child edit filled after the dialog was shown is painted only on a redraw.
            d.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            vt::win32::test::PumpMessages();
            vt::ui::test::SavePng(d.m_hWnd, std::string("dialog-534-manual-assignment-") + (c.canCopyCad ? "copy-cad" : "copy-page"));
            d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
        });
        CQrvManAsn run(iface);
        CStringArray list;
        Handles({"D1", "D2"}, list);
        EXPECT_EQ(1, run.Run(list));
        EXPECT_EQ("2 Entities Selected for Re-assignment", heading);
        EXPECT_EQ((std::vector<std::string>{"# Doors", "[] A", "[] B", "[] New Page"}), rows);
        EXPECT_EQ(c.canCopyCad, cadEnabled);
        EXPECT_EQ(c.canCopyCad, cadChecked);
        EXPECT_EQ(!c.canCopyCad, pageChecked);
        EXPECT_EQ(c.canCopyCad ? QRV_MANASN_CAD_TO_PAGE : QRV_MANASN_PAGE_TO_CAD, mode);
        // "New Page" keeps its check box in both cases, as the list of rows shows; what changes is
        // whether it reacts to a click.
        EXPECT_EQ(c.canCopyCad, newPageCheckable);
        EXPECT_EQ("", OnPage("A") + OnPage("B")) << "cancel applies nothing";
    }
}

// Switching to "Copy page values to the CAD entities" unticks a worksheet whose tick was on
// "New Page"; "assign" through the drawing's interface then applies the page ticked after it.
TEST_F(ManAsn, SwitchingDirectionUnticksNewPageAndAssignApplies)
{
    // With 42, only "New Page" can be ticked while CAD values are copied; B becomes available once
    // the direction has changed.
    Entity("D1", "DOOR", {{"W", "42"}});
    bool newPageTicked = false, newPageAfter = true, newPageCheckableAfter = true;
    ui.dialogAs<CQrvDlgManAsn>(534, "Manual Entity Assignment", [&](CQrvDlgManAsn& d) {
        vt::win32::test::PumpMessages();
        CRGuiLRowManAsn* newPage = ManAsnRow(d, 0, 2);
        ASSERT_NE(nullptr, newPage);
        ClickCheckBox(d.List(), newPage);
        newPageTicked = newPage->CheckGet() != FALSE;
        d.SendDlgItemMessage(5099, BM_CLICK);
        vt::win32::test::PumpMessages();
        newPageAfter = newPage->CheckGet() != FALSE;
        newPageCheckableAfter = newPage->IsCheckable() != FALSE;
        // The run's own selection is cleared together with the tick in the list, so "assign" could
        // not still act on "New Page".
        EXPECT_EQ(-1, d.m_run->Worksheets()[0]->m_selected);
        ClickCheckBox(d.List(), ManAsnRow(d, 0, 1)); // B
        d.SendDlgItemMessage(IDOK, BM_CLICK);
    });
    CStringArray list;
    Handles({"D1"}, list);
    const int pagesBefore = w1->PageCount();
    // The interface creates and runs the assignment itself here, unlike the tests that build a
    // CQrvManAsn.
    iface->AssignManually(list);
    EXPECT_TRUE(newPageTicked);
    EXPECT_FALSE(newPageAfter);
    EXPECT_FALSE(newPageCheckableAfter);
    EXPECT_EQ("D1", OnPage("B"));
    EXPECT_EQ(pagesBefore, w1->PageCount()) << "no new page";
    ASSERT_EQ(1u, dwg->written.size());
    EXPECT_EQ("C:\\a.dwg: D1 W=36", dwg->written[0]) << "the page's values went into the entity";
}

// An entity moved by hand off the page that was made for it leaves that page without entities,
// and the page is deleted; the next assignment no longer offers it (as the worksheet window and
// the schedules no longer show it), so nothing can be assigned to a page nobody sees.
TEST_F(ManAsn, APageDeletedWhenItsLastEntityLeftIsNoLongerOffered)
{
    Entity("D1", "DOOR", {{"W", "42"}});
    EXPECT_EQ(1, Run({"D1"}, QRV_MANASN_CAD_TO_PAGE, 2)); // New Page
    CQrvSheetPage* made = nullptr;
    for (int i = 0; i < w1->PageCount(); ++i)
        if (w1->PageAt(i)->Create == QRV_PAGE_ENTASN)
            made = w1->PageAt(i);
    ASSERT_NE(nullptr, made);
    // The page's number is kept, because after the move the test looks the page up by number to
    // read its deleted state.
    const int madeNumber = made->Page;
    // The page just made is in the worksheet too and may have shifted A, so A's index is searched
    // for instead of taken as 0.
    int a = -1; // A's entry: the pages are listed in the worksheet's order
    for (int i = 0; i < w1->PageCount(); ++i)
        if (w1->PageAt(i) == w1->PageFindByName("A", FALSE))
            a = i;
    ASSERT_GE(a, 0);

    EXPECT_EQ(1, Run({"D1"}, QRV_MANASN_PAGE_TO_CAD, a)); // to A, taking its values
    EXPECT_EQ("D1", OnPage("A"));
    ASSERT_NE(nullptr, w1->PageGet(madeNumber));
    // The deleted page is still found by its number; only its state has changed.
    EXPECT_EQ(QRV_PAGE_DELETED, w1->PageGet(madeNumber)->DltState) << "the page made for D1 has no entity left";

    std::vector<std::string> labels;
    ui.dialogAs<CQrvDlgManAsn>(534, "Manual Entity Assignment", [&](CQrvDlgManAsn& d) {
        for (CRGuiLRowManAsn* row : ManAsnRows(d)) {
            CString label;
            row->TextGet(label);
            labels.push_back(label.str());
        }
        d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
    });
    CQrvManAsn run(iface);
    CStringArray list;
    Handles({"D1"}, list);
    EXPECT_EQ(1, run.Run(list));
    // The page made for D1 is missing from the list, and "New Page" follows B directly. The count
    // on A is D1, which was moved there; B has none of the selected entities, so its label carries
    // no count.
    EXPECT_EQ((std::vector<std::string>{"Doors", "A (1 assigned currently)", "B", "New Page"}), labels);
}
