// CQrvSchedTblWks_test.cpp: a worksheet of an open project as a schedule table: columns by
// Order among the definitions marked for schedules, live pages as rows, boolean texts, and
// the schedule file kept in the worksheet record.
#include "coordination/CQrvSchedTbl.h"

#include <gtest/gtest.h>

#include "coordination/tests/CoordFixture.h"
#include "coordination/tests/SchedFixtures.h"
#include "datastore/CQrvPropDefn.h"

using namespace vt::testing;

namespace {

// The tests build the worksheet first, through AddDefn and AddPage, and construct the table on it
// afterwards. Both helpers return the new object, so a test can still change it, for instance to
// mark a page as deleted.
class SchedTblWks : public CoordFixture {
protected:
    CQrvPropDefn* AddDefn(CQrvSheet* sheet, const char* id, const char* name, int order, int type = QRV_DT_STRING,
                          BOOL sched = TRUE)
    {
        auto* d = new CQrvPropDefn;
        d->DefID = id;
        d->Name = name;
        d->Order = order;
        d->DataType = type;
        d->SchedIncl = sched;
        sheet->PropDefnAdd(d);
        return d;
    }
    CQrvSheetPage* AddPage(CQrvSheet* sheet, std::initializer_list<std::pair<const char*, const char*>> values)
    {
        CQrvSheetPage* page = sheet->PageNew(QRV_PAGE_MANUAL);
        // Only the listed ids are touched. A definition left out of the list, such as QTY on page
        // D4, gets no value from the test, and its cell is expected to be empty.
        for (const auto& v : values)
            page->PropValGetAdd(v.first, TRUE)->Value = v.second;
        return page;
    }
};

} // namespace

TEST_F(SchedTblWks, ColumnsRowsAndCells)
{
    CQrvProject* p = MakeProject();
    CQrvSheet* sheet = MakeSheet(p, "W1", "Doors");
    // The definitions are added out of order: Order runs 3, 1, 2, 4. The expected headings Mark,
    // Fire rated, Qty therefore prove sorting by Order, and the excluded COST at 2 leaves no gap
    // between its neighbours.
    AddDefn(sheet, "FIRE", "Fire rated", 3, QRV_DT_BOOLEAN);
    AddDefn(sheet, "MARK", "Mark", 1);
    AddDefn(sheet, "COST", "Cost", 2, QRV_DT_STRING, FALSE); // not in schedules
    AddDefn(sheet, "QTY", "Qty", 4, QRV_DT_INTEGER);
    AddPage(sheet, {{"MARK", "D1"}, {"FIRE", "True"}, {"QTY", "1"}});
    CQrvSheetPage* gone = AddPage(sheet, {{"MARK", "D2"}, {"FIRE", "true"}});
    // The page is only flagged and stays in the worksheet, so the table itself must pass over it:
    // five pages are added and D3 follows D1 in the rows.
    gone->DltState = QRV_PAGE_DELETED;
    AddPage(sheet, {{"MARK", "D3"}, {"FIRE", "false"}, {"QTY", "t"}});
    AddPage(sheet, {{"MARK", "D4"}, {"FIRE", "1"}});
    AddPage(sheet, {{"MARK", "D5"}, {"FIRE", ""}});

    CQrvSchedTblWks table(p, "W1");
    EXPECT_EQ("Doors", table.GetTitle().str());
    ASSERT_EQ(3, table.GetColCount());
    ASSERT_EQ(5, table.GetRowCount()) << "4 live pages and the header row";
    std::vector<std::vector<std::string>> cells;
    for (int r = 0; r < table.GetRowCount(); ++r) {
        cells.emplace_back();
        // GetCell takes the column first and the row second, while cells is filled row by row to
        // match the layout of expected.
        for (int c = 0; c < table.GetColCount(); ++c)
            cells.back().push_back(table.GetCell(c, r).str());
    }
    const std::vector<std::vector<std::string>> expected = {
        {"Mark", "Fire rated", "Qty"},
        {"D1", "Yes", "1"},
        {"D3", "No", "t"}, // "t" of an integer column stays as it is
        {"D4", "1", ""},   // a boolean 1 stays 1; no value: empty
        {"D5", "", ""},
    };
    EXPECT_EQ(expected, cells);
    // Valid columns are 0 to 2 and valid rows 0 to 4, so these two calls test the first index past
    // each end.
    EXPECT_EQ("", table.GetCell(3, 0).str()) << "outside the table";
    EXPECT_EQ("", table.GetCell(0, 5).str());
}

TEST_F(SchedTblWks, WorksheetWithoutPages)
{
    CQrvProject* p = MakeProject();
    CQrvSheet* sheet = MakeSheet(p, "W1", "Doors");
    AddDefn(sheet, "MARK", "Mark", 1);
    CQrvSchedTblWks table(p, "W1");
    EXPECT_EQ(1, table.GetRowCount());
    // One heading 20 wide and 5 high gives the edges 0 and 20 across, and 5 down to 0 in height.
    // The 4 given for "1" does not enter the row positions.
    RecordingSchedGen gen(&table, {{"Mark", {20, 5}}, {"1", {1, 4}}});
    EXPECT_EQ((std::vector<int>{0, 20}), Ints(gen.XPositions()));
    EXPECT_EQ((std::vector<int>{5, 0}), Ints(gen.YPositions()));
    EXPECT_EQ((std::vector<std::string>{"Doors", "Mark"}), ModelLines(gen)) << "the title row and every heading";
}

TEST_F(SchedTblWks, UnknownWorksheetIsAnEmptyTable)
{
    CQrvProject* p = MakeProject();
    CQrvSchedTblWks table(p, "NOPE");
    EXPECT_EQ(0, table.GetColCount());
    // The header row counts even when there is no worksheet, so a row count above zero does not
    // show that the worksheet exists.
    EXPECT_EQ(1, table.GetRowCount());
    EXPECT_EQ("", table.GetTitle().str());
    table.SetSchedFile("Z:\\x.dwg"); // nothing to keep it in
    EXPECT_EQ("", table.GetSchedFile().str());
}

TEST_F(SchedTblWks, SchedFileIsStoredInTheWorksheetRecord)
{
    CQrvProject* p = MakeProject();
    MakeSheet(p, "W1", "Doors");
    CQrvSchedTblWks table(p, "W1");
    table.SetSchedFile("Z:\\jobs\\doors.dwg");
    EXPECT_EQ("Z:\\jobs\\doors.dwg", table.GetSchedFile().str());
    // A second copy is read from the project database, since the table's own answer could come
    // from memory. No save runs in between, so SetSchedFile has to write the record itself.
    std::unique_ptr<CQrvSheet> stored(ProjDBaseGet()->SheetGet(p->GetProjDBID(), "W1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ("Z:\\jobs\\doors.dwg", stored->SchedFile.str());
}
