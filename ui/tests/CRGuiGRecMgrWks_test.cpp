// CRGuiGRecMgrWks_test.cpp: the worksheet grid on a real project database: the order of its
// records by naming value, deleted pages left out, one column per scheduled definition with
// the cell of its editor kind, lookups outside the records, and the cells: read-only without
// a page under edit, the row under edit showing and writing the working copy while the
// display cells keep the stored page, the yes/no mapping, and an edit cell's refusal keeping
// the focus.
#include "ui/CRGuiColComboProp.h"
#include "ui/CRGuiColComboRef.h"
#include "ui/CRGuiColEdDropProp.h"
#include "ui/CRGuiColEditProp.h"
#include "ui/CRGuiColPropWks.h"
#include "ui/CRGuiColYesNoProp.h"
#include "ui/CRGuiGRecMgrWks.h"
#include "ui/CRGuiGridCellCtx.h"
#include "ui/CRGuiGridQrv.h"
#include "ui/tests/ListPropFixture.h"

#include "datastore/CQrvPropVal.h"
#include "testing/UiScript.h"
#include "widgets/CRGuiGRow.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace vt::ui::test {
namespace {

// A panel holding the grid that edits one record's page, as the schedule panel does; it
// records the value notices that reach it.
class EditHost : public CRGuiCont, public CRGuiGridEditHost {
public:
    void CalcSize(int cx, int cy) override
    {
        m_cx = cx;
        m_cy = cy;
        if (GetCount()) {
            GetChild(0)->CalcSize(cx, cy);
            GetMem(0)->x = 0;
            GetMem(0)->y = 0;
        }
    }
    int GetEditedRecord() override { return record; }
    CQrvSheetPage* GetEditedPage() override { return page.get(); }
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override
    {
        if (code == RGC_VALUECHANGED) {
            changes.push_back(static_cast<int>(arg));
            return TRUE;
        }
        return CRGuiCont::OnCommand(code, arg, data);
    }
    int record = -1;
    std::unique_ptr<CQrvSheetPage> page;
    std::vector<int> changes;
};

class WorksheetGrid : public UiCoordTest {
protected:
    void SetUp() override
    {
        UiCoordTest::SetUp();
        project = MakeProject();
        sheet = MakeSheet(project, "W1", "Doors");
        AddDefns(sheet, Defns());
        sheet->PropDefnGet("P-FIRE")->PmFilter = "true";
    }
    // A live page of W1 with the naming value (none for null) and the width.
    CQrvSheetPage* Page(const char* name, const char* width = "", BOOL deleted = FALSE)
    {
        CQrvSheetPage* page = sheet->PageNew(QRV_PAGE_MANUAL);
        if (name)
            page->PropValGetAdd("P-MARK", TRUE)->Value = name;
        page->PropValGetAdd("P-WIDTH", TRUE)->Value = width;
        page->DltState = deleted ? QRV_PAGE_DELETED : QRV_PAGE_LIVE;
        return page;
    }
    // The grid of W1 in a root of cx x cy, inside an edit host when asked.
    void Show(bool hosted, int cx = 900, int cy = 240)
    {
        MakeRoot(cx, cy);
        grid = CreateWorksheetGrid(project, "W1");
        ASSERT_NE(grid, nullptr);
        if (hosted) {
            host = new EditHost;
            host->Add(grid);
            root->Add(host);
        } else {
            root->Add(grid);
        }
        Layout();
    }
    void Layout()
    {
        root->RecalcLayout();
        root->Refresh(0);
        root->Invalidate();
        PumpMessages();
    }
    CRGuiGRecMgrWks* Records() const { return static_cast<CRGuiGRecMgrWks*>(grid->m_source); }
    // The display column of the definition's name.
    int Col(const char* name)
    {
        for (int i = 0; i < grid->GetDisplayCount(); ++i)
            if (grid->m_columns[grid->m_display[i]->m_column]->m_caption == name)
                return i;
        ADD_FAILURE() << "no column " << name;
        return -1;
    }
    CRGui* Cell(const char* name, int row) { return grid->GetCell(Col(name), row); }
    // Puts record rec under edit in the host with a copy of its page.
    void EditRecord(int rec)
    {
        host->page = std::make_unique<CQrvSheetPage>();
        *host->page = *Records()->GetPageAt(rec);
        host->record = rec;
        root->Refresh(0);
        PumpMessages();
    }

    CQrvProject* project = nullptr;
    CQrvSheet* sheet = nullptr;
    CRGuiGridQrv* grid = nullptr; // owned by the root
    EditHost* host = nullptr;
};

TEST_F(WorksheetGrid, RecordsFollowTheNamingValueByteWiseAndLeaveDeletedPagesOut)
{
    CQrvSheetPage* ten = Page("10");
    CQrvSheetPage* nineA = Page("9");
    Page("0", "", TRUE);
    CQrvSheetPage* nineB = Page("9");
    CQrvSheetPage* unnamed = Page(nullptr);
    CQrvSheetPage* lower = Page("a");
    CQrvSheetPage* upper = Page("B");
    CRGuiGRecMgrWks records(project);
    std::unique_ptr<CRGuiGridQrv> owner(records.Build("W1"));
    ASSERT_NE(owner, nullptr);
    owner->m_source = nullptr; // the records here belong to the test
    // The two pages named "9" in the worksheet's page order.
    INT_PTR a = -1, b = -1;
    for (INT_PTR i = 0; i < sheet->PageCount(); ++i) {
        if (sheet->PageAt(i) == nineA)
            a = i;
        if (sheet->PageAt(i) == nineB)
            b = i;
    }
    ASSERT_TRUE(a >= 0 && b >= 0);
    if (b < a)
        std::swap(nineA, nineB);
    // An empty name first, "10" before "9" (bytes), the two "9" in page order, "B" before "a".
    const std::vector<CQrvSheetPage*> want = {unnamed, ten, nineA, nineB, upper, lower};
    ASSERT_EQ(static_cast<int>(want.size()), records.GetRecordCount());
    for (int i = 0; i < records.GetRecordCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(want[i], records.GetPageAt(i));
    }
    // Lookups: by page number (the first record of it), outside the records.
    EXPECT_EQ(2, records.FindPage(nineA->Page));
    EXPECT_EQ(-1, records.FindPage(-1));
    EXPECT_EQ(-1, records.FindPage(999));
    EXPECT_EQ(nullptr, records.GetPageAt(-1));
    EXPECT_EQ(nullptr, records.GetPageAt(6));
    EXPECT_EQ(nullptr, records.GetRecord(6));
    EXPECT_EQ(nullptr, records.GetValue(6, "P-MARK"));
    EXPECT_EQ("10", records.GetValue(1, "P-MARK")->Value.str());
    EXPECT_EQ(nullptr, records.GetValue(0, "P-MARK")) << "a page without the value";
    records.m_top = 3;
    EXPECT_EQ(upper, records.GetRecord(1)->m_page);
    EXPECT_EQ(nullptr, records.GetRecord(3));
    // Removing a record leaves the page in the worksheet.
    const int before = sheet->PageCount();
    records.RemoveRecord(0);
    records.RemoveRecord(-1);
    records.RemoveRecord(99);
    EXPECT_EQ(5, records.GetRecordCount());
    EXPECT_EQ(before, sheet->PageCount());
    EXPECT_EQ(nineB, records.GetPageAt(2));
}

TEST_F(WorksheetGrid, AWorksheetWithoutNamingDefinitionKeepsPageOrder)
{
    CQrvSheet* other = MakeSheet(project, "W9", "Plain");
    AddDefns(other, {{"P-NOTE", "Note", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_EDIT, ""}});
    ASSERT_EQ(nullptr, other->PropDefnPage());
    std::vector<CQrvSheetPage*> pages;
    for (const char* note : {"b", "a", "c"}) {
        pages.push_back(other->PageNew(QRV_PAGE_MANUAL));
        pages.back()->PropValGetAdd("P-NOTE", TRUE)->Value = note;
    }
    std::unique_ptr<CRGuiGridQrv> g(CreateWorksheetGrid(project, "W9"));
    ASSERT_NE(g, nullptr);
    auto* records = static_cast<CRGuiGRecMgrWks*>(g->m_source);
    ASSERT_EQ(3, records->GetRecordCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pages[i], records->GetPageAt(i));
}

TEST_F(WorksheetGrid, NoGridForAWorksheetTheProjectLacks)
{
    EXPECT_EQ(nullptr, CreateWorksheetGrid(project, "NOPE"));
    EXPECT_EQ(nullptr, CreateWorksheetGrid(project, nullptr));
    EXPECT_EQ(nullptr, CreateWorksheetGrid(nullptr, "W1"));
    CRGuiGRecMgrWks records(project);
    EXPECT_EQ(nullptr, records.Build("NOPE"));
    EXPECT_EQ(0, records.GetRecordCount());
}

TEST_F(WorksheetGrid, OneColumnPerScheduledDefinitionWithTheCellOfItsEditorKind)
{
    sheet->PropDefnGet("P-HIDDEN")->SchedIncl = FALSE;
    Page("D-1");
    Show(false);
    struct Case {
        const char* name;
        const std::type_info& cell;
    } cases[] = {
        {"Mark", typeid(CRGuiColEditProp)},           {"Width", typeid(CRGuiColEditProp)},
        {"Fire rated", typeid(CRGuiColYesNoProp)},    {"Frame", typeid(CRGuiColComboRef)},
        {"Manufacturer", typeid(CRGuiColEdDropProp)}, {"Finish", typeid(CRGuiColComboProp)},
        {"Options", typeid(CRGuiColPropWks)},         {"Product", typeid(CRGuiColComboProp)},
    };
    ASSERT_EQ(8, grid->GetColumnCount()) << "Hidden is not scheduled";
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].name, grid->m_columns[i]->m_caption.str());
        EXPECT_EQ(cases[i].name, grid->m_columns[i]->m_title.str());
        CRGui* cell = grid->GetCell(i, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(std::string(cases[i].cell.name()), typeid(*cell).name());
    }
    // A worksheet without scheduled definitions has no columns; one whose pages are all
    // deleted has no rows.
    CQrvSheet* bare = MakeSheet(project, "W8", "Bare");
    AddDefns(bare, {{"P-X", "X", QRV_DT_STRING, QRV_LT_NONE, QRV_MU_EDIT, ""}});
    bare->PropDefnGet("P-X")->SchedIncl = FALSE;
    bare->PageNew(QRV_PAGE_MANUAL)->DltState = QRV_PAGE_DELETED;
    std::unique_ptr<CRGuiGridQrv> g(CreateWorksheetGrid(project, "W8"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(0, g->GetColumnCount());
    EXPECT_EQ(0, g->GetRecordCount());
}

TEST_F(WorksheetGrid, EveryEditorCellIsReadOnlyWithoutAPageUnderEdit)
{
    Page("D-1", "900");
    Page("D-2", "800");
    Show(false);
    for (int row = 0; row < 2; ++row)
        for (const char* name : {"Mark", "Width", "Fire rated", "Frame", "Manufacturer", "Finish", "Product"}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(row));
            EXPECT_TRUE(Cell(name, row)->m_readOnly);
        }
    EXPECT_EQ("900", static_cast<CRGuiColEditProp*>(Cell("Width", 0))->m_text.str());
    EXPECT_EQ(nullptr, CRGuiGridCellCtx(Cell("Width", 0)).GetValueForEdit("P-WIDTH"));
}

TEST_F(WorksheetGrid, TheRowUnderEditShowsAndWritesTheCopyOnly)
{
    CQrvSheetPage* first = Page("D-1", "900");
    CQrvSheetPage* second = Page("D-2", "800");
    first->PropValGetAdd("P-OPTIONS", TRUE)->Value = "stored";
    Show(true);
    EditRecord(1);
    host->page->PropValGetAdd("P-WIDTH", TRUE)->Value = "850";
    host->page->PropValGetAdd("P-OPTIONS", TRUE)->Value = "copy";
    second->PropValGetAdd("P-OPTIONS", TRUE)->Value = "second";
    host->page->PropValGetAdd("P-FINISH", TRUE)->RdOnly = TRUE;
    root->Refresh(0);
    PumpMessages();

    struct Case {
        const char* name;
        int row;
        BOOL readOnly;
    } cases[] = {
        {"Width", 0, TRUE},       {"Mark", 0, TRUE},        {"Width", 1, FALSE},
        {"Mark", 1, FALSE},       {"Finish", 1, TRUE},      // marked read-only in the copy
        {"Fire rated", 1, TRUE},  // a value the page lacks
        {"Manufacturer", 1, TRUE}, {"Product", 1, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.row));
        EXPECT_EQ(c.readOnly, Cell(c.name, c.row)->m_readOnly);
    }
    EXPECT_EQ("900", static_cast<CRGuiColEditProp*>(Cell("Width", 0))->m_text.str());
    EXPECT_EQ("850", static_cast<CRGuiColEditProp*>(Cell("Width", 1))->m_text.str());
    // The display column shows the stored page even in the row under edit.
    EXPECT_EQ("stored", static_cast<CRGuiColPropWks*>(Cell("Options", 0))->m_text.str());
    EXPECT_EQ("second", static_cast<CRGuiColPropWks*>(Cell("Options", 1))->m_text.str());

    // A typed width goes into the copy; the stored page keeps its own.
    CString error;
    auto* width = static_cast<CRGuiColEditProp*>(Cell("Width", 1));
    EXPECT_TRUE(width->StoreText("870", error));
    EXPECT_EQ("870", host->page->ValueGet("P-WIDTH").str());
    EXPECT_EQ("800", second->ValueGet("P-WIDTH").str());
    // Fire rated filters other lists (its PmFilter): its notice says so.
    auto* fire = static_cast<CRGuiColYesNoProp*>(Cell("Fire rated", 1));
    EXPECT_TRUE(fire->ValueStore(1));
    EXPECT_EQ("true", host->page->ValueGet("P-FIRE").str());
    EXPECT_EQ((std::vector<int>{0, 1}), host->changes);
    // The same text again is taken without a notice.
    EXPECT_TRUE(width->StoreText("870", error));
    EXPECT_EQ(2u, host->changes.size());
    // LenMax 0 takes up to 100 characters.
    EXPECT_EQ(100, width->GetMaxLength());
}

TEST_F(WorksheetGrid, YesNoCellsMapTheValueText)
{
    struct Case {
        const char* text;
        int shown;
    } cases[] = {{"Yes", 1}, {"TRUE", 1}, {"1", 1}, {"no", 0}, {"0", 0}, {"maybe", 0}, {"", 2}};
    for (const Case& c : cases)
        Page(c.text)->PropValGetAdd("P-FIRE", TRUE)->Value = c.text;
    Show(true, 900, 400);
    ASSERT_GE(grid->GetRowCount(), 7);
    for (int row = 0; row < 7; ++row) {
        const std::string text = Records()->GetPageAt(row)->ValueGet("P-FIRE").str();
        for (const Case& c : cases)
            if (text == c.text) {
                SCOPED_TRACE(c.text);
                EXPECT_EQ(c.shown, static_cast<CRGuiColYesNoProp*>(Cell("Fire rated", row))->m_value);
            }
    }
    // Unset stores the empty text; a stored state again changes nothing.
    EditRecord(0);
    auto* cell = static_cast<CRGuiColYesNoProp*>(Cell("Fire rated", 0));
    ASSERT_FALSE(cell->m_readOnly);
    EXPECT_TRUE(cell->ValueStore(1));
    EXPECT_EQ("true", host->page->ValueGet("P-FIRE").str());
    EXPECT_TRUE(cell->ValueStore(2));
    EXPECT_EQ("", host->page->ValueGet("P-FIRE").str());
    EXPECT_TRUE(cell->ValueStore(2));
    EXPECT_EQ(2u, host->changes.size());
}

TEST_F(WorksheetGrid, ARefusedTextKeepsTheFocusInTheCell)
{
    sheet->PropDefnGet("P-WIDTH")->DataType = QRV_DT_INTEGER;
    Page("D-1", "900");
    Show(true);
    EditRecord(0);
    CRGui* width = Cell("Width", 0);
    CRGui* mark = Cell("Mark", 0);
    RECT r;
    width->GetRect(&r);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_EQ(width, root->GetFocusWidget());
    Type("x");
    {
        vt::testing::UiScript answers;
        answers.messageBox("Value is not a valid integer number", IDOK);
        mark->GetRect(&r);
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    EXPECT_EQ(width, root->GetFocusWidget());
    EXPECT_EQ("900", host->page->ValueGet("P-WIDTH").str()) << "nothing written";
    EXPECT_TRUE(host->changes.empty());
}

} // namespace
} // namespace vt::ui::test
