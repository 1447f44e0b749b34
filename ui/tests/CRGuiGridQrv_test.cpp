// CRGuiGridQrv_test.cpp: the project grid on a real project database: its columns and what
// its cells show, the "Active" picture saving at once, filling with and without inactive
// projects, paging, scrolling to a project, the look of its margins and focused row, and the
// column layout stored under "GridCnfg-".
#include "ui/CRGuiColProjChk.h"
#include "ui/CRGuiColProjInfo.h"
#include "ui/CRGuiGRecMgrProj.h"
#include "ui/CRGuiGridQrv.h"
#include "ui/tests/UiCoordFixture.h"

#include "foundation/CRPrefs.h"

#include <string>
#include <utility>
#include <vector>

namespace vt::ui::test {
namespace {

// Fixture for the project grid. A test stores its projects first and then calls Show, because the
// records are read when the grid is made and a project stored later would be missing from it.
class ProjectGrid : public ProjListTest {
protected:
    // The grid filled and laid out in a root of cx x cy.
    void Show(BOOL includeInactive, int cx = 700, int cy = 200)
    {
        MakeRoot(cx, cy);
        grid = CreateProjectGrid(includeInactive);
        root->Add(grid);
        // The rows are laid out before Refresh(0) loads their cells. Invalidate and PumpMessages
        // then get the window painted, which the tests that read pixels depend on.
        root->RecalcLayout();
        root->Refresh(0);
        root->Invalidate();
        PumpMessages();
    }
    CRGuiGRecMgrProj* Records() const { return static_cast<CRGuiGRecMgrProj*>(grid->m_source); }
    std::string Text(int col, int row)
    {
        auto* cell = dynamic_cast<CRGuiColProjInfo*>(grid->GetCell(col, row));
        return cell ? cell->m_text.str() : "<none>";
    }
    // Null when the first displayed column is not "Active", as after a restored layout that begins
    // with another column.
    CRGuiColProjChk* Check(int row) { return dynamic_cast<CRGuiColProjChk*>(grid->GetCell(0, row)); }
    // Reads the database and not the grid's record, so it shows what was really saved. An id that
    // is not found fails the test, but the call still returns.
    BOOL StoredInactive(const std::string& id)
    {
        CQrvProjInfo info;
        EXPECT_TRUE(Stored(id, &info));
        return info.Inactive;
    }
    // The display entries as (column, width).
    std::vector<std::pair<int, int>> Display(CRGuiGrid* g)
    {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < g->GetDisplayCount(); ++i)
            out.emplace_back(g->m_display[i]->m_column, g->m_display[i]->m_width);
        return out;
    }

    CRGuiGridQrv* grid = nullptr; // owned by the root
};

TEST_F(ProjectGrid, ShowsSixColumnsOfTheProjectRecords)
{
    const std::string a = Store("Alder", "A-1", "Acme", "ARCH");
    const std::string b = Store("Birch", "B-2", "Bolt", "INT", TRUE);
    Show(TRUE);
    const char* captions[] = {"Active", "No.", "Project Name", "QRV Number", "Client", "System"};
    ASSERT_EQ(6, grid->GetColumnCount());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(captions[i], grid->m_columns[i]->m_caption.str());
        EXPECT_EQ(captions[i], grid->m_columns[i]->m_title.str());
    }
    EXPECT_EQ(0, grid->RowNumberWidth());
    ASSERT_EQ(2, grid->GetRowCount());
    // Five texts for columns 1 to 5, hence the k + 1 below; column 0 shows a picture and is
    // checked through its flag.
    const std::vector<std::vector<std::string>> rows = {{a, "Alder", "A-1", "Acme", "ARCH"},
                                                        {b, "Birch", "B-2", "Bolt", "INT"}};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(std::to_string(r) + "/" + std::to_string(k));
            EXPECT_EQ(rows[r][k], Text(k + 1, r));
        }
    // The flag is the reverse of the column's caption: an active project has m_inactive false.
    EXPECT_FALSE(Check(0)->m_inactive);
    EXPECT_TRUE(Check(1)->m_inactive);
    // The margins: two outlines of the field colour, then the accent line.
    CRGuiImgStore* store = CRGuiImgStore::Get();
    EXPECT_EQ(store->m_colors[20], GetWindowPixel(root->m_hWnd, 0, 50));
    EXPECT_EQ(store->m_colors[20], GetWindowPixel(root->m_hWnd, 1, 50));
    EXPECT_EQ(store->m_colors[23], GetWindowPixel(root->m_hWnd, 2, 50));
    // The same line along the top edge: third pixel row, halfway across the 700 wide root.
    EXPECT_EQ(store->m_colors[23], GetWindowPixel(root->m_hWnd, 350, 2));
}

TEST_F(ProjectGrid, FillsWithOrWithoutInactiveProjects)
{
    Store("Alder", "A-1");
    Store("Birch", "B-2", "", "ARCH", TRUE);
    Store("Cedar", "C-3");
    struct Case {
        BOOL inactive;
        std::vector<std::string> names;
    } cases[] = {{TRUE, {"Alder", "Birch", "Cedar"}}, {FALSE, {"Alder", "Cedar"}}};
    // One manager is filled twice on purpose. If Fill added to the old records, the second case
    // would list five names instead of two.
    CRGuiGRecMgrProj records;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inactive);
        records.Fill(c.inactive);
        std::vector<std::string> names;
        for (int i = 0; i < records.GetRecordCount(); ++i)
            names.push_back(records.GetRecord(i)->m_info->ProjName.str());
        EXPECT_EQ(c.names, names);
    }
    // Out of range answers null.
    EXPECT_EQ(nullptr, records.GetRecord(-1));
    // The last fill left two records, so index 2 is the first one past the end.
    EXPECT_EQ(nullptr, records.GetRecord(2));
    // GetRecord counts from the top record: with the top at 1, index 0 is Cedar and index 1
    // already lies past the end.
    records.m_top = 1;
    EXPECT_EQ("Cedar", std::string(records.GetRecord(0)->m_info->ProjName));
    EXPECT_EQ(nullptr, records.GetRecord(1));
}

TEST_F(ProjectGrid, PageSizeKeepsThePageFull)
{
    // The top may not go beyond the records minus the rows, nor below 0. With 7 records and 5 rows
    // the last full page starts at 2, so a top of 4 goes back to 2 while 1 stays. With 3 records
    // it is 0.
    struct Case {
        int records, top, rows, expected;
    } cases[] = {{7, 4, 5, 2}, {3, 0, 5, 0}, {3, 2, 5, 0}, {7, 1, 5, 1}, {7, 2, 5, 2}, {0, 0, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " records, top " + std::to_string(c.top));
        CRGuiGRecMgrProj records;
        for (int i = 0; i < c.records; ++i)
            records.Add(new CRGuiGRecProj(new CQrvProjInfo));
        // The top is set first, so that SetPageSize has a position to pull back.
        records.SetTopRecord(c.top);
        records.SetPageSize(c.rows);
        EXPECT_EQ(c.expected, records.GetTopRecord());
        EXPECT_EQ(c.rows, records.m_pageSize);
    }
}

TEST_F(ProjectGrid, ActivePictureSavesAtOnceAndBesideItOnlyFocuses)
{
    const std::string a = Store("Alder", "A-1");
    Store("Birch", "B-2");
    Show(TRUE);
    CRGuiColProjChk* chk = Check(0);
    RECT sprite;
    chk->GetSpriteRect(&sprite);
    RECT cell;
    chk->GetRect(&cell);
    // The next click lands 2 pixels inside the cell and has to miss the picture.
    ASSERT_GT(sprite.left - cell.left, 4) << "the cell leaves room beside its picture";

    // Beside the picture: the focus moves to the cell, nothing is saved.
    Click(cell.left + 2, (cell.top + cell.bottom) / 2);
    EXPECT_EQ(chk, root->GetFocusWidget());
    EXPECT_FALSE(StoredInactive(a));
    EXPECT_EQ(CRGuiImgStore::Get()->m_colors[28], GetWindowPixel(root->m_hWnd, cell.left + 2, cell.top + 2))
        << "the focused row is marked";
    RECT other;
    Check(1)->GetRect(&other);
    // The same spot in the other row keeps the ordinary colour, so only the focused row is marked.
    EXPECT_EQ(CRGuiImgStore::Get()->m_colors[26], GetWindowPixel(root->m_hWnd, other.left + 2, other.top + 2));

    // On the picture: toggled and stored at once, and toggled back.
    for (BOOL expected : {TRUE, FALSE}) {
        // Alder is stored as active, so the first click makes it inactive and the second restores
        // it.
        SCOPED_TRACE(expected);
        Click((sprite.left + sprite.right) / 2, (sprite.top + sprite.bottom) / 2);
        EXPECT_EQ(expected, StoredInactive(a));
        // The database, the cell and the grid's record each hold the flag, and all three have to
        // agree after every click.
        EXPECT_EQ(expected, Check(0)->m_inactive);
        EXPECT_EQ(expected, Records()->GetRecord(0)->m_info->Inactive);
    }
    // A press on the picture released outside it changes nothing.
    AdvanceClock(1000);
    // Press and release are sent one by one because Click uses a single point for both. The
    // release falls 40 pixels to the right of the cell.
    MouseInput(root->m_hWnd, WM_LBUTTONDOWN, (sprite.left + sprite.right) / 2, (sprite.top + sprite.bottom) / 2);
    MouseInput(root->m_hWnd, WM_LBUTTONUP, cell.right + 40, sprite.top);
    PumpMessages();
    // The loop ended with an active project, so a toggle by mistake would show as TRUE here.
    EXPECT_FALSE(StoredInactive(a));
}

TEST_F(ProjectGrid, ActivePictureUpdatesTheLoadedProject)
{
    CQrvProject* p = MakeProject("Tower", "T-1");
    Show(TRUE);
    RECT sprite;
    Check(0)->GetSpriteRect(&sprite);
    Click((sprite.left + sprite.right) / 2, (sprite.top + sprite.bottom) / 2);
    // A loaded project has its own copy of the flag in memory, which must change along with the
    // stored one.
    EXPECT_TRUE(p->GetProjInfo()->Inactive);
    EXPECT_TRUE(StoredInactive(p->GetProjInfo()->ProjDBID.str()));
}

TEST_F(ProjectGrid, SelectProjectScrollsItIntoThePage)
{
    for (int i = 0; i < 12; ++i)
        Store(("P" + std::to_string(10 + i)).c_str(), std::to_string(i).c_str());
    Show(TRUE, 700, 140);
    // Taken from the records themselves, so the cases do not depend on how the projects are
    // sorted.
    std::vector<std::string> ids; // in the records' order
    for (int i = 0; i < Records()->GetRecordCount(); ++i)
        ids.push_back(Records()->m_records[i]->m_info->ProjDBID.str());
    const int rows = grid->GetRowCount();
    ASSERT_GT(rows, 1);
    // With 8 rows, selecting record 9 would put the top at 2 and record 2 would still be on the
    // page, not above it. At least 2 rows are needed for record 1 to be on the first page.
    ASSERT_LT(rows, 8);
    // The cases run in order, each starting from the top the one before has left. With 5 rows,
    // record 9 gives top 5, record 2 gives top 2 and record 11 gives top 7.
    struct Case {
        int record;
        int top;  // expected top record
        int line; // expected focused row
    } cases[] = {
        {1, 0, 1},                     // on the page: no scroll
        {9, 9 - rows + 1, rows - 1},   // below: the last row
        {2, 2, 0},                     // above: the first row
        {11, 11 - rows + 1, rows - 1}, // the last record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        Records()->SelectProject(ids[c.record].c_str(), grid);
        EXPECT_EQ(c.top, grid->GetTopRecord());
        int col = -1, line = -1, rec = -1;
        ASSERT_TRUE(grid->GetFocusCell(&col, &line, &rec));
        EXPECT_EQ(0, col);
        EXPECT_EQ(c.line, line);
        EXPECT_EQ(c.record, rec);
        EXPECT_EQ(ids[c.record], Text(1, line)) << "the cells show the scrolled records";
    }
    // An unknown id changes nothing.
    const int top = grid->GetTopRecord();
    // The top is well away from 0 at this point, so a jump back to the start would be noticed.
    Records()->SelectProject("999999", grid);
    EXPECT_EQ(top, grid->GetTopRecord());
}

TEST_F(ProjectGrid, ColumnLayoutRoundTripsThroughThePreferences)
{
    const std::string id = Store("Alder", "A-1");
    Show(TRUE);
    grid->m_display[1]->m_width = 40;
    grid->m_display[2]->m_width = 180;
    grid->TruncateDisplay(4);
    // Each entry is written as its column and its width, in display order; the second argument is
    // the first entry to save.
    grid->SaveColumns("G1", 0);
    CString stored;
    ASSERT_TRUE(PrefsGet()->Read("GridCnfg-G1", stored));
    EXPECT_EQ("0;100;1;40;2;180;3;100", stored.str());
    grid->SaveColumns("G2", 2);
    ASSERT_TRUE(PrefsGet()->Read("GridCnfg-G2", stored));
    // Entries 2 and 3 are saved, and their column numbers are reduced by 2 to become 0 and 1.
    EXPECT_EQ("0;180;1;100", stored.str()) << "columns counted from the first saved entry";

    CRGuiGridQrv* other = CreateProjectGrid(TRUE);
    // This grid is never added to a root, so the restore works without a layout and the test has
    // to delete the grid itself.
    other->RestoreColumns("G1", 0);
    EXPECT_EQ(Display(grid), Display(other));
    delete other;

    // A restore into a laid-out grid rebuilds its rows' cells.
    PrefsGet()->Write("GridCnfg-G3", "4;90;1;70");
    grid->RestoreColumns("G3", 0);
    // The stored order becomes the display order, and the four entries from before are replaced,
    // not extended.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{4, 90}, {1, 70}}), Display(grid));
    EXPECT_EQ(id, Text(1, 0)) << "the number now shows in the second column";
}

TEST_F(ProjectGrid, ColumnLayoutLosesOnlyItsBadPairs)
{
    using Entries = std::vector<std::pair<int, int>>;
    const Entries built = {{0, 100}, {1, 100}, {2, 100}, {3, 100}, {4, 100}, {5, 100}};
    // A pair with an unusable column or width is dropped alone and reading goes on. A character
    // that does not belong ends the reading, so the valid 3;50 behind the "x" is lost too. A last
    // column without a width is ignored.
    struct Case {
        const char* name;
        // Null and empty differ: without a stored value the built columns remain, while an empty
        // one leaves no columns at all.
        const char* value; // nullptr: not stored
        // Entries before this one stay as built, and stored columns are counted from it. With 1,
        // the pair 0;60 sets column 1, and -1;50 would mean the fixed column 0 and is dropped.
        int first;
        Entries expected;
    } cases[] = {
        {"absent", nullptr, 0, built},
        {"plain", "0;120;3;80", 0, {{0, 120}, {3, 80}}},
        {"empty", "", 0, {}},
        {"no such column", "1;50;9;70;2;60", 0, {{1, 50}, {2, 60}}},
        {"negative column", "-1;40;3;30", 0, {{3, 30}}},
        {"width below 1", "2;0;4;-7;3;30", 0, {{3, 30}}},
        {"stops at a letter", "2;40;x;3;50", 0, {{2, 40}}},
        {"stops at a space", "2;40; 3;50", 0, {{2, 40}}},
        {"fixed first entry kept", "0;120;1;80", 1, {{0, 100}, {1, 120}, {2, 80}}},
        {"below the fixed entries", "-1;50;0;60", 1, {{0, 100}, {1, 60}}},
        {"trailing number", "2;40;3", 0, {{2, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name serves as the key, so each case reads only its own value and "absent"
        // finds none.
        if (c.value)
            PrefsGet()->Write((std::string("GridCnfg-") + c.name).c_str(), c.value);
        // A new grid for each case, as a restore replaces the display entries and the next case
        // has to start from the built ones.
        CRGuiGridQrv* g = CreateProjectGrid(TRUE);
        g->RestoreColumns(c.name, c.first);
        EXPECT_EQ(c.expected, Display(g));
        delete g;
    }
}

} // namespace
} // namespace vt::ui::test
