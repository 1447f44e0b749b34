// CQrvDlgEntMap_test.cpp: the entity mapping dialog on a real project database, the
// entity-mapping file and the loopback portal, driven through its controls, mouse input and
// drags by a scripted path: opening a stored mapping and a new one (the worksheet choice
// cancelled ends it unsaved), the CAD rows' order, CAD ids dropped and fixed values typed, the
// value-map button, New on a worksheet already mapped, Delete down to the last worksheet, the
// enabling of "Properties must match" (and OK keeping its tick), and the column edges.
#include "ui/tests/EntMapFixture.h"

#include "ui/CQrvDlgEntMapVal.h"
#include "ui/CRGuiListMapVal.h"

namespace vt::ui::test {
namespace {

using EntMapDialog = EntMapTest;

// These ids are passed to the Win32 dialog calls and to Enabled, so they have to match the
// controls in the dialog's template. The combos are reached both by member and by id, as in
// Pick(d, d.m_worksheets, kIdWorksheet, ...), and the two must name the same control.
constexpr int kIdMapId = 5026, kIdInstance = 5024, kIdPageAsn = 5108, kIdWorksheet = 5023, kIdNew = 5021,
              kIdDelete = 5020, kIdPropMatch = 5068;

// Returns a std::string so that EXPECT_EQ compares contents with a literal and prints both texts
// on a failure.
std::string Text(CDialog& d, int id)
{
    CString text;
    d.GetDlgItemText(id, text);
    return text.str();
}

TEST_F(EntMapDialog, AStoredMappingOpensWithItsWorksheetsAndShowsTheOneChosen)
{
    // Windows is stored ahead of Doors, yet the combo is expected to list Doors first, so the test
    // also shows that the list does not follow the stored order.
    StoreMap("DOOR-A", {{"N-WINDOWS", "Windows", QRV_PAGEASN_SINGLE, TRUE, {Prop("Glazing", "Material")}},
                        {"N-DOORS", "Doors", QRV_PAGEASN_SELECT, FALSE, {}}});
    EXPECT_EQ(IDCANCEL, Run([&](CQrvDlgEntMap& d) {
                  EXPECT_EQ("DOOR-A", Text(d, kIdMapId));
                  EXPECT_EQ("Door 2A", Text(d, kIdInstance));
                  EXPECT_EQ((std::vector<std::string>{"Doors", "Windows"}), ComboItems(d.m_worksheets));
                  EXPECT_EQ("(nothing)", ComboShown(d.m_worksheets));
                  EXPECT_EQ((std::vector<std::string>{"Select Page", "Single Page", "New Page"}),
                            ComboItems(d.m_pageAsn));
                  EXPECT_TRUE(MapRows(d).empty());
                  // One table serves both passes: `before` is checked while "(nothing)" is shown,
                  // `after` once Windows is picked. The worksheet combo and New work in both
                  // states, while Delete, the page mode and the tick need a worksheet to act on.
                  struct Enabling {
                      int id;
                      bool before, after;
                  } enabling[] = {{kIdWorksheet, true, true}, {kIdNew, true, true},   {kIdDelete, false, true},
                                  {kIdPageAsn, false, true},  {kIdPropMatch, false, true}};
                  for (const Enabling& e : enabling)
                      EXPECT_EQ(e.before, Enabled(d, e.id)) << e.id << " before a worksheet is chosen";

                  // The expectation has to stand before the pick, because the rows are already
                  // filled when Pick returns.
                  ExpectProgress();
                  Pick(d, d.m_worksheets, kIdWorksheet, "Windows");
                  EXPECT_EQ("Windows", ComboShown(d.m_worksheets));
                  // The stored mapping names Glazing alone, but three rows appear: the rows come
                  // from the worksheet's properties, and the stored mapping only fills in the
                  // sources of those it knows.
                  EXPECT_EQ((std::vector<std::string>{"Mark", "Glazing", "Height"}), MapRows(d));
                  EXPECT_EQ("Material", MapRowOf(d, "Glazing")->m_prop.CadID.str());
                  EXPECT_EQ("Single Page", ComboShown(d.m_pageAsn));
                  EXPECT_EQ(BST_CHECKED, d.IsDlgButtonChecked(kIdPropMatch));
                  for (const Enabling& e : enabling)
                      EXPECT_EQ(e.after, Enabled(d, e.id)) << e.id << " with a worksheet";
                  d.SendMessage(WM_COMMAND, IDCANCEL, 0);
              }));
}

TEST_F(EntMapDialog, CadRowsGoInByteOrderWithNoneLast)
{
    StoreMap("DOOR-A", {{"N-DOORS", "Doors", QRV_PAGEASN_SELECT, FALSE, {}}});
    // Both lists are filled inside the callback and compared after Run, because the dialog and its
    // rows can be used only while the dialog is running.
    std::vector<std::string> ids, shown;
    Run([&](CQrvDlgEntMap& d) {
        ids = CadRows(d);
        for (int i = 0; i < d.m_cadList->GetCount(); ++i)
            shown.push_back(CadRow(d, i)->DisplayGet().str());
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // By byte value 'W' (0x57) comes before 'm' (0x6D), so "mark" follows "Width". '(' (0x28)
    // would sort ahead of every letter, so "(none)" stands last by a rule of its own and not
    // through the sorting.
    EXPECT_EQ((std::vector<std::string>{"Height", "Material", "Width", "mark", "(none)"}), ids)
        << "upper-case letters before lower-case ones";
    // This list was read row by row in the same pass as the ids, so position i in both belongs to
    // the same row. "(none)" stands for no property and shows the same text in both.
    EXPECT_EQ((std::vector<std::string>{"HeightDescription", "MaterialDescription", "WidthDescription",
                                        "markDescription", "(none)"}),
              shown)
        << "the name the entity gives, not the id";
}

TEST_F(EntMapDialog, ANewMappingAsksForAWorksheetAndStoresItAtOnce)
{
    // The worksheet choice is answered while the dialog is still opening, before the callback gets
    // control, so the answer must be in place before Run.
    ChooseWorksheet("Doors");
    ExpectProgress();
    std::unique_ptr<CQrvEntMap> stored;
    std::vector<std::string> rows, worksheets;
    EXPECT_EQ(IDCANCEL, Run([&](CQrvDlgEntMap& d) {
                  // Read back inside the callback, ahead of the IDCANCEL, so whatever is found was
                  // written during opening and cannot come from the way the dialog ended.
                  stored = Stored("DOOR-A");
                  rows = MapRows(d);
                  worksheets = ComboItems(d.m_worksheets);
                  EXPECT_EQ("Doors", ComboShown(d.m_worksheets));
                  EXPECT_EQ("Select Page", ComboShown(d.m_pageAsn));
                  EXPECT_EQ(BST_UNCHECKED, d.IsDlgButtonChecked(kIdPropMatch));
                  d.SendMessage(WM_COMMAND, IDCANCEL, 0);
              }));
    ASSERT_NE(nullptr, stored) << "saved before the dialog is answered";
    // The size is asserted, not merely expected, because the checks below index Wks[0].
    ASSERT_EQ(1, stored->Wks.GetSize());
    EXPECT_EQ("N-DOORS", stored->Wks[0]->WksID.str());
    EXPECT_EQ("Doors", stored->Wks[0]->Desc.str());
    EXPECT_EQ("worksheet", stored->Wks[0]->ProdType.str());
    EXPECT_EQ("TEST CAD MAP INFO", stored->CadInfo.str()) << "the entity's CAD info";
    // Nothing is mapped yet, and still every property of the worksheet has its row, in an order
    // that is not alphabetical.
    EXPECT_EQ((std::vector<std::string>{"Mark", "Width", "Material", "Finish", "Manufacturer"}), rows);
    EXPECT_EQ(std::vector<std::string>{"Doors"}, worksheets);
}

TEST_F(EntMapDialog, ACancelledWorksheetChoiceEndsTheDialogUnsaved)
{
    CancelWorksheetChoice();
    EXPECT_EQ(IDCANCEL, Run(nullptr)) << "ended before it shows, not through OK";
    // The result is checked in two ways: no mapping can be read back, and the entity-mapping file
    // itself does not know the id.
    EXPECT_EQ(nullptr, Stored("DOOR-A"));
    EXPECT_FALSE(EntMapFileGet()->MapExists("DOOR-A"));
}

TEST_F(EntMapDialog, DroppedCadIdsAndTypedValuesChangeTheMapping)
{
    // Material starts with one value pair, so that the step which drops another CAD id on it has
    // something to discard.
    CQrvEntMapProp material = Prop("Material", "Material");
    material.ValMapSet("Wood", "Oak");
    StoreMap("DOOR-A", {{"N-DOORS", "Doors", QRV_PAGEASN_SELECT, FALSE, {Prop("Width", "", "900"), material}}});
    // The steps run in table order on one open dialog, and each starts from what the previous ones
    // left. Width goes from the fixed "900" to the CAD id Width, stays there when the same id is
    // dropped again, and ends as the typed "Steel". Material goes from Material with one pair to
    // Height with none, then to no source. Moving a step changes what the later ones prove.
    struct Step {
        const char* name;
        std::function<void(CQrvDlgEntMap&)> act;
        const char* row;
        const char* cadId;
        const char* fixed;
        int pairs;
        BOOL changed; // the mapping marked changed afterwards
    };
    const Step steps[] = {
        {"an id dropped on a fixed value", [](CQrvDlgEntMap& d) { DragRow(CadRowOf(d, "Width"), MapRowOf(d, "Width")); },
         "Width", "Width", "", 0, TRUE},
        {"another id drops the pairs",
         [](CQrvDlgEntMap& d) { DragRow(CadRowOf(d, "Height"), MapRowOf(d, "Material")); }, "Material", "Height", "",
         0, TRUE},
        {"(none) removes the source",
         [](CQrvDlgEntMap& d) { DragRow(CadRowOf(d, "(none)"), MapRowOf(d, "Material")); }, "Material", "", "", 0,
         TRUE},
        {"plain text is refused",
         [](CQrvDlgEntMap& d) { EXPECT_EQ(DROPEFFECT_NONE, DragPlainText(MapRowOf(d, "Mark"), "Width")); }, "Mark", "",
         "", 0, FALSE},
        {"the id the row has changes nothing",
         [](CQrvDlgEntMap& d) { DragRow(CadRowOf(d, "Width"), MapRowOf(d, "Width")); }, "Width", "Width", "", 0, FALSE},
        {"a typed value clears the id",
         [](CQrvDlgEntMap& d) {
             // Child 2 of a mapping row is the field for the fixed value. The focus is set on the
             // widget directly, so the keys that follow reach it without a mouse click.
             d.m_root->SetFocusWidget(MapRowOf(d, "Width")->GetChild(2), TRUE);
             Type("Steel");
             // Tab leaves the field, so the mapping is checked after the edit has ended and not in
             // the middle of typing.
             Key(VK_TAB);
         },
         "Width", "", "Steel", 0, TRUE},
    };
    EXPECT_EQ(IDOK, Run([&](CQrvDlgEntMap& d) {
                  ExpectProgress();
                  Pick(d, d.m_worksheets, kIdWorksheet, "Doors");
                  ASSERT_EQ(1, MapRowOf(d, "Material")->m_prop.ValMap.GetSize());
                  for (const Step& s : steps) {
                      SCOPED_TRACE(s.name);
                      // Cleared before each step so that the flag read afterwards belongs to that
                      // step alone. Without this the TRUE of the first drop would still stand when
                      // the refused text is checked for FALSE.
                      d.m_edit.dirty = FALSE;
                      s.act(d);
                      const CQrvEntMapProp& prop = MapRowOf(d, s.row)->m_prop;
                      EXPECT_EQ(s.cadId, prop.CadID.str());
                      EXPECT_EQ(s.fixed, prop.QrvValue.str());
                      EXPECT_EQ(s.pairs, prop.ValMap.GetSize());
                      EXPECT_EQ(s.changed, d.m_edit.dirty);
                  }
                  // The steps have been clearing the flag, so it is set again here: OK then has a
                  // change to save, whatever the last step of the table happens to be.
                  d.m_edit.dirty = TRUE;
                  d.SendMessage(WM_COMMAND, IDOK, 0);
              }));
    std::unique_ptr<CQrvEntMap> stored = Stored("DOOR-A");
    ASSERT_NE(nullptr, stored);
    ASSERT_EQ(1, stored->Wks.GetSize());
    const CQrvEntMapWks* wks = stored->Wks[0];
    // Width is kept because a fixed value counts as a source even with an empty CAD id. Material
    // and Mark end with neither, and so are absent below.
    ASSERT_NE(nullptr, wks->PropFind("Width"));
    EXPECT_EQ("Steel", wks->PropFind("Width")->QrvValue.str());
    EXPECT_EQ("", wks->PropFind("Width")->CadID.str());
    EXPECT_EQ(nullptr, wks->PropFind("Material")) << "a mapping without a source is not kept";
    EXPECT_EQ(nullptr, wks->PropFind("Mark"));
}

TEST_F(EntMapDialog, TheValueMapButtonOnlyForAListMappedToACadPropertyWithValues)
{
    // Mark and Manufacturer are mapped to the same CAD property as Material, the one that has
    // values. Only their own list code can therefore hide the button, while Width tests the CAD
    // side and Finish the fixed value.
    StoreMap("DOOR-A", {{"N-DOORS",
                         "Doors",
                         QRV_PAGEASN_SELECT,
                         FALSE,
                         {Prop("Mark", "Material"), Prop("Width", "Width"), Prop("Material", "Material"),
                          Prop("Finish", "", "Primed"), Prop("Manufacturer", "Material")}}});
    struct Case {
        const char* row;
        BOOL shown;
    } cases[] = {
        {"Mark", FALSE},         // no list (code 1)
        {"Width", FALSE},        // the CAD property has no value list
        {"Material", TRUE},      // code 2, a value list
        {"Finish", FALSE},       // a fixed value
        {"Manufacturer", FALSE}, // code 3
    };
    Run([&](CQrvDlgEntMap& d) {
        ExpectProgress();
        Pick(d, d.m_worksheets, kIdWorksheet, "Doors");
        // Pending painting is done first, so that the button flags and sizes read below are those
        // of a drawn list.
        d.UpdateWindow();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.row);
            CRGuiLRowMap* row = MapRowOf(d, c.row);
            EXPECT_EQ(c.shown, row->m_buttonShown);
            // Child 1 is the value-map button. Its width is checked beside the flag so that the
            // two cannot disagree, which would leave a button that is marked hidden but still
            // takes up room in the row.
            EXPECT_EQ(c.shown, row->GetChild(1)->m_cx > 0) << "a hidden button has no size";
        }
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // Shows that the entity really was asked for value lists, so the hidden and shown buttons
    // above rest on its answers.
    EXPECT_GT(entity->valueListAsks, 0);
}

TEST_F(EntMapDialog, NewOnAWorksheetAlreadyMappedWarnsAndSelectsIt)
{
    // Stored with the New Page mode on purpose: a freshly added worksheet opens with "Select
    // Page", so seeing "New Page" after the warning proves that the stored mapping was loaded and
    // not replaced by a new one.
    StoreMap("DOOR-A", {{"N-DOORS", "Doors", QRV_PAGEASN_NEW, FALSE, {Prop("Width", "Width")}}});
    Run([&](CQrvDlgEntMap& d) {
        ChooseWorksheet("Doors");
        // The warning names the worksheet by its id, N-DOORS, whereas the question asked by Delete
        // uses the description, Doors. All answers are lined up before the click, because BM_CLICK
        // is sent and handled before the call returns.
        ui.messageBox("Warning, a mapping for worksheet \"N-DOORS\" already exists", IDOK);
        ExpectProgress();
        d.SendDlgItemMessage(kIdNew, BM_CLICK);
        PumpMessages();
        EXPECT_EQ("Doors", ComboShown(d.m_worksheets));
        EXPECT_EQ("New Page", ComboShown(d.m_pageAsn));
        EXPECT_EQ(std::vector<std::string>{"Doors"}, ComboItems(d.m_worksheets)) << "nothing added";
        EXPECT_EQ("Width", MapRowOf(d, "Width")->m_prop.CadID.str());

        // The second round takes a worksheet without a mapping, so no warning is lined up this
        // time.
        ChooseWorksheet("Windows");
        ExpectProgress();
        d.SendDlgItemMessage(kIdNew, BM_CLICK);
        PumpMessages();
        EXPECT_EQ((std::vector<std::string>{"Doors", "Windows"}), ComboItems(d.m_worksheets));
        EXPECT_EQ("Windows", ComboShown(d.m_worksheets));
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // The dialog was cancelled, so the second worksheet can only have been written by New itself.
    std::unique_ptr<CQrvEntMap> stored = Stored("DOOR-A");
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(2, stored->Wks.GetSize()) << "the added worksheet is stored at once";
}

TEST_F(EntMapDialog, DeletingWorksheetMappingsDownToTheLastDeletesTheMapping)
{
    // Two worksheets are needed to see both outcomes: the first deletion leaves a mapping with one
    // worksheet, the second removes the mapping.
    StoreMap("DOOR-A", {{"N-DOORS", "Doors", QRV_PAGEASN_SELECT, FALSE, {}},
                        {"N-WINDOWS", "Windows", QRV_PAGEASN_SELECT, FALSE, {}}});
    Run([&](CQrvDlgEntMap& d) {
        ExpectProgress();
        Pick(d, d.m_worksheets, kIdWorksheet, "Doors");
        ui.messageBox("Are you sure you want to delete the mapping for worksheet \"Doors\"?", IDNO);
        d.SendDlgItemMessage(kIdDelete, BM_CLICK);
        // The mapping is read back while the dialog is still open, since Delete takes effect at
        // once and does not wait for OK.
        EXPECT_EQ(2, Stored("DOOR-A")->Wks.GetSize()) << "No keeps it";

        ui.messageBox("Are you sure you want to delete the mapping for worksheet \"Doors\"?", IDYES);
        d.SendDlgItemMessage(kIdDelete, BM_CLICK);
        PumpMessages();
        ASSERT_NE(nullptr, Stored("DOOR-A"));
        EXPECT_EQ(1, Stored("DOOR-A")->Wks.GetSize());
        // The remaining worksheet is not selected automatically: the rows are empty and Delete is
        // disabled until one is picked, which is why Windows is picked before the next deletion.
        // The mapping id stays, as the mapping still exists.
        EXPECT_EQ(std::vector<std::string>{"Windows"}, ComboItems(d.m_worksheets));
        EXPECT_TRUE(MapRows(d).empty());
        EXPECT_FALSE(Enabled(d, kIdDelete));
        EXPECT_EQ("DOOR-A", Text(d, kIdMapId));

        ExpectProgress();
        Pick(d, d.m_worksheets, kIdWorksheet, "Windows");
        // The last worksheet gets a longer question, because a Yes here takes the whole mapping
        // with it.
        ui.messageBox("Are you sure you want to delete the mapping for worksheet \"Windows\"?  Deleting this last "
                      "worksheet will delete the entire mapping",
                      IDYES);
        d.SendDlgItemMessage(kIdDelete, BM_CLICK);
        PumpMessages();
        EXPECT_EQ(nullptr, Stored("DOOR-A"));
        // With the mapping gone the dialog empties itself but stays open. New is disabled too,
        // although it was enabled earlier without a chosen worksheet, because it needs a mapping
        // to add to.
        EXPECT_EQ("", Text(d, kIdMapId));
        EXPECT_EQ("", Text(d, kIdInstance));
        EXPECT_TRUE(ComboItems(d.m_worksheets).empty());
        EXPECT_TRUE(MapRows(d).empty());
        EXPECT_EQ(0, d.m_cadList->GetCount());
        EXPECT_FALSE(Enabled(d, kIdNew));
        EXPECT_FALSE(Enabled(d, kIdWorksheet));
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(nullptr, Stored("DOOR-A")) << "OK writes nothing back";
}

TEST_F(EntMapDialog, PropertiesMustMatchOnlyForSelectOrSinglePageAndOkKeepsItsTick)
{
    StoreMap("DOOR-A", {{"N-DOORS", "Doors", QRV_PAGEASN_NEW, FALSE, {}}});
    // The order matters beyond the loop: the last case leaves Single Page selected, and that is
    // the mode expected in the stored mapping at the end.
    struct Case {
        const char* mode;
        bool enabled;
    } cases[] = {{"New Page", false}, {"Select Page", true}, {"Single Page", true}};
    EXPECT_EQ(IDOK, Run([&](CQrvDlgEntMap& d) {
                  ExpectProgress();
                  Pick(d, d.m_worksheets, kIdWorksheet, "Doors");
                  for (const Case& c : cases) {
                      SCOPED_TRACE(c.mode);
                      Pick(d, d.m_pageAsn, kIdPageAsn, c.mode);
                      EXPECT_EQ(c.enabled, Enabled(d, kIdPropMatch));
                  }
                  // The tick alone is kept by OK.
                  d.m_edit.Save();
                  // The picked mode has just been saved, so this tick is the one change left when
                  // OK runs. The mapping was stored with FALSE, so a true PropMch read back comes
                  // from OK.
                  d.SendDlgItemMessage(kIdPropMatch, BM_CLICK);
                  d.SendMessage(WM_COMMAND, IDOK, 0);
              }));
    std::unique_ptr<CQrvEntMap> stored = Stored("DOOR-A");
    ASSERT_NE(nullptr, stored);
    EXPECT_TRUE(stored->Wks[0]->PropMch);
    EXPECT_EQ(QRV_PAGEASN_SINGLE, stored->Wks[0]->PageAsn);
}

TEST_F(EntMapDialog, ColumnEdgesStopShortOfTheirNeighbours)
{
    StoreMap("DOOR-A", {{"N-DOORS", "Doors", QRV_PAGEASN_SELECT, FALSE, {}}});
    // Expected values are fractions of the inner width. Dragged right, an edge stops 0.05 before
    // its neighbour: edge 2 at 0.59 with edge 3 at 0.64, edge 4 at 0.95 with the end at 1. Dragged
    // left, edge 1 goes all the way to 0.0, without such a gap.
    struct Case {
        int edge;
        bool right; // dragged to the far right, else to the far left
        double expected;
    } cases[] = {
        {2, true, 0.64 - 0.05}, {2, false, 0.28}, {4, true, 0.95}, {1, false, 0.0}, {3, true, 0.92 - 0.05},
    };
    Run([&](CQrvDlgEntMap& d) {
        CRGuiListMap* list = d.m_mapList;
        HWND h = d.m_root->m_hWnd;
        RECT r;
        list->GetRect(&r);
        // The middle of the header's height, where the edges can be grabbed. No worksheet is
        // picked in this test, so the header is dragged over an empty list.
        const int y = r.top + list->GetHeaderHeight() / 2;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.edge);
            // The copy serves twice: to show that the other four edges did not move, and to put
            // all five back so that every case starts from the same layout.
            const double before[5] = {list->m_cols[0], list->m_cols[1], list->m_cols[2], list->m_cols[3],
                                      list->m_cols[4]};
            const int x = list->ColEdge(c.edge);
            // A RECT's right side lies just outside it, so the last pixel inside is right - 1.
            const int to = c.right ? r.right - 1 : r.left;
            AdvanceClock(1000); // not a double click on the edge pressed before
            MouseInput(h, WM_MOUSEMOVE, x, y);
            MouseInput(h, WM_LBUTTONDOWN, x, y);
            MouseInput(h, WM_MOUSEMOVE, to, y);
            MouseInput(h, WM_LBUTTONUP, to, y);
            PumpMessages();
            // The tolerance is far below one pixel, so the edge must land on the limit itself and
            // not on a fraction worked back from the mouse position.
            EXPECT_NEAR(c.expected, list->m_cols[c.edge], 1e-9);
            for (int i = 0; i < 5; ++i) {
                if (i != c.edge) {
                    EXPECT_EQ(before[i], list->m_cols[i]) << "edge " << i << " stays";
                }
            }
            // The edges put back for the next case.
            for (int i = 0; i < 5; ++i)
                list->m_cols[i] = before[i];
        }
        // The width left for columns is the list less 4 pixels on each side, the scroll bar and 2
        // more. A list 500 wide with a 16 pixel scroll bar gives 500 - 8 - 16 - 2 = 474.
        const int inner = list->InnerWidth();
        EXPECT_EQ(inner, r.right - r.left - 2 * 4 - d.m_root->m_metrics[RGM_SCROLLWIDTH] - 2);
        EXPECT_EQ(list->ColEdge(0), r.left + 4);
        EXPECT_EQ(list->ColEdge(5), r.left + 4 + inner);
        // Adding 0.5 before the cast rounds to the nearest pixel: with an inner width of 474,
        // 265.44 becomes 265, so edge 2 lies 269 pixels from the list's left side.
        EXPECT_EQ(list->ColEdge(2), r.left + 4 + static_cast<int>(inner * 0.56 + 0.5));
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
}

TEST_F(EntMapDialog, TheValueMapButtonPairsValuesInItsDialog)
{
    CQrvEntMapProp material = Prop("Material", "Material");
    material.ValMapSet("Wood", "Oak");
    StoreMap("DOOR-A", {{"N-DOORS", "Doors", QRV_PAGEASN_SELECT, FALSE, {material}}});
    std::vector<std::string> pairs;
    EXPECT_EQ(IDOK, Run([&](CQrvDlgEntMap& d) {
                  ExpectProgress();
                  Pick(d, d.m_worksheets, kIdWorksheet, "Doors");
                  d.UpdateWindow();
                  CRGuiLRowMap* row = MapRowOf(d, "Material");
                  ASSERT_TRUE(row->m_buttonShown);
                  d.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                  SavePng(d.m_hWnd, "dialog-511-entity-mapping");
                  // This only lines up the callback. It runs later, inside the ClickRow below,
                  // which returns once the value dialog has been closed, so the pairs read after
                  // the click already contain its result.
                  ui.dialogAs<CQrvDlgEntMapVal>(515, "Entity Property Value Mapping", [&](CQrvDlgEntMapVal& v) {
                      PumpMessages();
                      std::vector<std::string> rows;
                      for (int i = 0; i < v.m_valueList->GetCount(); ++i) {
                          auto* r = static_cast<CRGuiLRowMapVal*>(v.m_valueList->GetChild(i));
                          rows.push_back(r->m_qrvValue.str() + "=" + r->m_cadValue.str());
                      }
                      // Steel has no stored pair but still gets a row with an empty CAD value: the
                      // rows come from the property's own values, not from the stored pairs.
                      EXPECT_EQ((std::vector<std::string>{"Wood=Oak", "Steel="}), rows);
                      std::vector<std::string> cad;
                      for (int i = 0; i < v.m_cadList->GetCount(); ++i)
                          cad.push_back(static_cast<CRGuiLRowCADProp*>(v.m_cadList->GetChild(i))->DisplayGet().str());
                      EXPECT_EQ((std::vector<std::string>{"Oak", "Ash", "Steel", "<none>"}), cad);
                      // CAD row 2 is "Steel" and value row 1 is the unpaired "Steel=", so the drop
                      // turns it into "Steel=Steel" and leaves "Wood=Oak" alone.
                      DragRow(v.m_cadList->GetChild(2), v.m_valueList->GetChild(1));
                      v.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                      SavePng(v.m_hWnd, "dialog-515-entity-property-value-mapping");
                      v.SendMessage(WM_COMMAND, IDOK, 0);
                  });
                  ClickRow(row->GetChild(1));
                  // Read before the entity dialog is answered: OK in the value dialog puts the
                  // pairs into the row's mapping, and the OK sent below stores them.
                  for (INT_PTR i = 0; i < row->m_prop.ValMap.GetSize(); ++i)
                      pairs.push_back(row->m_prop.ValMap[i]->QrvValue.str() + "=" + row->m_prop.ValMap[i]->CadValue.str());
                  EXPECT_TRUE(d.m_edit.dirty);
                  d.SendMessage(WM_COMMAND, IDOK, 0);
              }));
    EXPECT_EQ((std::vector<std::string>{"Wood=Oak", "Steel=Steel"}), pairs);
    std::unique_ptr<CQrvEntMap> stored = Stored("DOOR-A");
    ASSERT_NE(nullptr, stored);
    ASSERT_NE(nullptr, stored->Wks[0]->PropFind("Material"));
    EXPECT_EQ("Steel", stored->Wks[0]->PropFind("Material")->CadValueOf("Steel").str());
}

} // namespace
} // namespace vt::ui::test
