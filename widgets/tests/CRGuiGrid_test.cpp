// CRGuiGrid_test.cpp: the grid over an in-memory record source: geometry and paging, Tab
// paging, the wheel, horizontal scrolling by whole columns, refused scrolls, record removal,
// the focus notice; selections, the CSV of a dragged selection, column edges, the column
// menus and the column state.
#include "widgets/CRGuiGrid.h"

#include "widgets/CRCsv.h"
#include "widgets/CRGuiCnfg.h"
#include "widgets/CRGuiEdit.h"
#include "widgets/CRGuiHScroll.h"
#include "widgets/CRGuiVScroll.h"
#include "widgets/tests/WidgetFixture.h"

#include "testing/UiScript.h"

#include <functional>
#include <map>

namespace vt::widgets::test {
namespace {

// Holds no record contents, just a count, the top record and, once something was removed, the
// identities. Cells make up their text from these, so a test can tell which record moved where.
class Source : public CRGuiGRecMgr {
public:
    explicit Source(int n) : count(n) {}
    void ExchangeCnfg(const char*, CRGuiCnfg*, BOOL save) override { Log().push_back(save ? "source save" : "source load"); }
    void SortByColumn(CRGui*, BOOL, int) override {}
    int GetRecordCount() override { return count; }
    void RemoveRecord(int rec) override
    {
        Log().push_back("remove " + std::to_string(rec));
        // The identities are filled in at the first removal, while count still includes the record
        // going. Removing record 2 of 20 leaves 0, 1, 3, ..., so Id(2) is then 3.
        if (ids.empty())
            for (int i = 0; i < count; ++i)
                ids.push_back(i);
        ids.erase(ids.begin() + rec);
        --count;
    }
    int GetTopRecord() override { return top; }
    void SetTopRecord(int rec) override { top = rec; }
    void SetPageSize(int rows) override
    {
        // Keeps the page full: with 20 records and 7 rows a top of 15 becomes 13. When fewer
        // records than rows exist, the top is 0.
        if (top + rows > count)
            top = count - rows > 0 ? count - rows : 0;
    }
    // The identity of the record now at `rec` (records keep their identity when others go).
    // The identity of the record now at `rec` (records keep it when others go).
    int Id(int rec) { return ids.empty() ? rec : ids[rec]; }
    int count;
    int top = 0;
    // Empty until the first removal; until then a record's index is its identity.
    std::vector<int> ids;
};

// What cell (record, column) shows; by default "r<id>c<col>".
std::function<std::string(int, int)>& CellText()
{
    // Shared by all cells and empty by default. A test that sets it relies on TearDown to clear it
    // for the next one.
    static std::function<std::string(int, int)> f;
    return f;
}

// The cell handed to AddColumn serves as the pattern, and the grid's rows hold copies made by
// Clone. A copy needs just the column number, as Refresh works out the rest from where the cell
// sits.
class Cell : public CRGui {
public:
    explicit Cell(int col) : m_col(col) { m_tabStop = TRUE; }
    BOOL IsCloneable() override { return TRUE; }
    CRGui* Clone() override { return new Cell(m_col); }
    void CalcSize(int cx, int cy) override
    {
        m_cx = cx;
        m_cy = cy;
    }
    // Holds for a cell placed in a row of the grid, where the parent is the row and its parent the
    // grid. Elsewhere the cast would be wrong.
    CRGuiGrid* Grid() { return static_cast<CRGuiGrid*>(m_parent->m_parent); }
    BOOL Refresh(int) override
    {
        // A cell is bound to a line of the page, not to a record: with top record 13, the cell in
        // row 6 shows record 19. After the top changes, cells show the old text until they are
        // refreshed.
        const int rec = Grid()->GetTopRecord() + m_parent->m_index;
        Source* s = static_cast<Source*>(Grid()->m_source);
        // A test's own text function is given the record's index, while the default text uses its
        // identity and so still names the same record after others are removed.
        m_text = CellText() ? CellText()(rec, m_col) : "r" + std::to_string(s->Id(rec)) + "c" + std::to_string(m_col);
        return TRUE;
    }
    void GetText(CString& text) override { text = m_text.c_str(); }
    void Draw(const RECT*) override
    {
        RECT r;
        GetRect(&r);
        COLORREF back = RGB(255, 255, 255);
        // White is the starting value, which GetBkColor can replace.
        GetBkColor(this, &back);
        m_root->DrawText(&r, 0, -1, 0, back, m_text.c_str(), FALSE);
    }
    BOOL CanLoseFocus() override { return !refuse; }
    BOOL OnMouse(int event, UINT, int x, int y) override
    {
        // The result is TRUE even if the focus could not be taken, so the press counts as handled
        // either way.
        if (event == RGM_LDOWN)
            return SetFocus(x, y) || TRUE;
        return FALSE;
    }
    int m_col;
    std::string m_text;
    // Static, so one switch makes all cells refuse at once, including those the grid creates
    // later.
    static inline BOOL refuse = FALSE;
};

// Stands in for the container around the grid and logs the scroll commands that the grid passes up
// instead of handling them.
class Outer : public TestCont {
public:
    BOOL OnCommand(int code, INT_PTR, INT_PTR) override
    {
        if (code == RGC_SCROLLLINES)
            Log().push_back("outer scroll");
        return TRUE;
    }
};

class MemoryCnfg : public CRGuiCnfg {
public:
    BOOL Read(const char* name, CString& value) override
    {
        auto it = values.find(name);
        // A missing name leaves value untouched and returns FALSE, so the caller can tell it from
        // a stored empty string.
        if (it == values.end())
            return FALSE;
        value = it->second.c_str();
        return TRUE;
    }
    void Write(const char* name, const char* value) override { values[name] = value; }
    std::map<std::string, std::string> values;
};

class CRGuiGridTest : public WidgetTest {
protected:
    void TearDown() override
    {
        // Both are static and would carry over into the next test. They are reset before the base
        // fixture takes the widgets down, so a refusing cell cannot get in the way there.
        CellText() = nullptr;
        Cell::refuse = FALSE;
        WidgetTest::TearDown();
    }
    // The height that gives `rows` rows.
    int HeightFor(int rows)
    {
        // A row costs the line height plus 1. The other terms do not depend on the number of rows,
        // and the scroll bar's share is counted even when no horizontal bar is shown.
        const int* m = root->m_metrics;
        return rows * (m[RGM_LINEHEIGHT] + 1) + m[RGM_MARGINV] + m[RGM_TEXTHEIGHT] + 4 + 1 + m[RGM_SCROLLWIDTH] +
               m[RGM_SCROLLGAP] + 1 + m[RGM_MARGINH] - 1;
    }
    // A grid of `columns` columns (width 100 each) over `records` records, `rows` rows high,
    // `width` wide, inside an outer container at 0, 0.
    void Build(int columns, int records, int rows, int width = 300)
    {
        outer = new Outer;
        grid = new CRGuiGrid;
        source = new Source(records);
        // The source must be in place before the layout, which needs the record count to decide on
        // rows and bars.
        grid->m_source = source;
        for (int c = 0; c < columns; ++c)
            grid->AddColumn(("Col" + std::to_string(c)).c_str(), new Cell(c), "");
        outer->Add(grid);
        root->Add(outer);
        root->RecalcLayout();
        ::SetFocus(root->m_hWnd);
        // Comes after RecalcLayout, which sizes the grid from the root's room; the exact size
        // wanted by the test is then set over it.
        Place(width, HeightFor(rows));
    }
    void Place(int width, int height)
    {
        grid->CalcSize(width, height);
        grid->SetPos(0, 0);
        root->Invalidate();
        PumpMessages();
    }
    CRGui* Focus() { return root->GetFocusWidget(); }
    // Gives for example "c1 rec2", or "none" when no cell has the focus. The number after c is the
    // position on display, which changes when columns are inserted or deleted before it. The line
    // on the page is left out.
    std::string FocusCell()
    {
        int c, l, r;
        if (!grid->GetFocusCell(&c, &l, &r))
            return "none";
        return "c" + std::to_string(c) + " rec" + std::to_string(r);
    }
    void Key(UINT vk)
    {
        KeyInput(vk, true);
        KeyInput(vk, false);
        PumpMessages();
    }
    // The centre of the cell of display column c, line l.
    POINT CellPoint(int c, int l)
    {
        RECT r;
        grid->GetCell(c, l)->GetRect(&r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    Outer* outer = nullptr;
    CRGuiGrid* grid = nullptr;
    Source* source = nullptr;
};

TEST_F(CRGuiGridTest, PageGeometry)
{
    // A column takes its width plus 1, so two need 202 and fit in a span of 256, while five need
    // 505 and call for the horizontal bar. The vertical bar appears when there are more records
    // than rows, even with no columns at all.
    struct Case {
        const char* name;
        int columns, records, rows;
        int builtRows;
        BOOL vBar, hBar;
    } cases[] = {
        {"no columns", 0, 50, 5, 5, TRUE, FALSE},
        {"no records", 2, 0, 5, 0, FALSE, FALSE},
        {"all fit", 2, 3, 5, 3, FALSE, FALSE},
        {"more records than rows", 2, 20, 7, 7, TRUE, FALSE},
        {"wider than the span", 5, 20, 7, 7, TRUE, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.columns, c.records, c.rows);
        EXPECT_EQ(grid->GetRowCount(), c.builtRows);
        EXPECT_EQ(grid->m_vBarShown, c.vBar);
        EXPECT_EQ(grid->m_hBarShown, c.hBar);
        if (c.builtRows > 0) {
            EXPECT_EQ(grid->GetRow(0)->GetCount(), c.columns);
        }
        // Drops what building the grid has logged, so that only the scroll is left to see.
        Log().clear();
        // With a vertical bar the top record moves from 0 to 3. Without one the grid leaves the
        // source alone and hands the command to its container.
        grid->OnCommand(RGC_SCROLLLINES, 3, 0);
        EXPECT_EQ(source->top, c.vBar ? 3 : 0);
        EXPECT_EQ(Log(), c.vBar ? std::vector<std::string>{} : std::vector<std::string>{"outer scroll"})
            << "without a bar the wheel reaches the container";
        root->RemoveAll();
    }
}

TEST_F(CRGuiGridTest, TabPagesThroughTheRecords)
{
    Build(2, 20, 7);
    root->SetFocusWidget(grid->GetCell(1, 6), TRUE);
    Key(VK_TAB);
    EXPECT_EQ(source->top, 1);
    EXPECT_EQ(FocusCell(), "c0 rec7");
    EXPECT_EQ(grid->m_vScroll->m_pos, 1) << "the thumb follows";
    // Takes a record, not a line. Record 19 comes into view on the last of 7 lines, so the top
    // becomes 19 - 6 = 13.
    grid->SetFocusCell(1, 19);
    EXPECT_EQ(source->top, 13);
    Key(VK_TAB);
    EXPECT_EQ(source->top, 13) << "no record after the last";

}

TEST_F(CRGuiGridTest, TheWheelStopsAtTheEnd)
{
    Build(2, 20, 7);
    // One record short of the last full page. The top is changed behind the grid's back, so the
    // grid has to be refreshed before it shows it.
    source->top = 12;
    grid->Refresh(0);
    WheelInput(root->m_hWnd, -120, 50, 50);
    PumpMessages();
    EXPECT_EQ(source->top, 13) << "the last record in the last row";
    CString t;
    // The last line shows record 13 + 6 = 19, which means the cells were reloaded after the scroll
    // and not just the top moved.
    grid->GetCell(0, 6)->GetText(t);
    EXPECT_STREQ(t, "r19c0");
}

TEST_F(CRGuiGridTest, HorizontalScrollingByWholeColumns)
{
    Build(5, 20, 7); // span 300 - 8 - 17 - 2 - 1 - 16 = 256: two columns and a half
    ASSERT_TRUE(grid->m_hBarShown);
    // Columns start every 101 pixels, and the position goes to the nearest start: 40 to 0, 51 to
    // 101, 160 to 202. With two whole columns in view, the first of five can be at most 3, which
    // is where 500 ends up.
    struct Case {
        int pos;
        int first;
    } cases[] = {{0, 0}, {40, 0}, {51, 1}, {160, 2}, {500, 3}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        // Places the thumb by hand and then sends the command, the two things the grid sees when
        // the bar is dragged.
        grid->m_hScroll->m_pos = c.pos;
        grid->OnCommand(RGC_HSCROLL, 0, 0);
        EXPECT_EQ(grid->m_firstColumn, c.first);
        EXPECT_EQ(grid->m_scrollX, c.first * 101);
        EXPECT_EQ(grid->m_hScroll->m_pos, c.first * 101) << "the thumb snaps to the column";
    }
    grid->SetFocusCell(0, 0);
    EXPECT_EQ(grid->m_firstColumn, 0) << "the focused column is brought into view";
}

TEST_F(CRGuiGridTest, ScrollingIsRefusedWhileTheFocusRefuses)
{
    Build(5, 20, 7);
    root->SetFocusWidget(grid->GetCell(0, 2), TRUE);
    Cell::refuse = TRUE;
    // Scrolling reloads the cells with other records, so the focused cell has to agree first. When
    // it refuses, both the source and the bar must stay at the old position.
    grid->OnCommand(RGC_SCROLLLINES, 3, 0);
    EXPECT_EQ(source->top, 0);
    EXPECT_EQ(grid->m_vScroll->m_pos, 0) << "the bar snaps back";
    grid->m_hScroll->m_pos = 300;
    grid->OnCommand(RGC_HSCROLL, 0, 0);
    EXPECT_EQ(grid->m_firstColumn, 0);
    Cell::refuse = FALSE;
    grid->OnCommand(RGC_SCROLLLINES, 3, 0);
    EXPECT_EQ(source->top, 3);
    EXPECT_EQ(FocusCell(), "c0 rec3") << "the focus stays on the page, nearest its line";
}

TEST_F(CRGuiGridTest, RemovingRecords)
{
    Build(2, 20, 7);
    root->SetFocusWidget(grid->GetCell(1, 2), TRUE);
    grid->RemoveRecord(2);
    PumpMessages();
    // The position of the focus stays and the record under it changes: what was record 3 has
    // become record 2.
    EXPECT_EQ(FocusCell(), "c1 rec2");
    CString t;
    static_cast<CRGui*>(root->GetFocusWidget())->GetText(t);
    EXPECT_STREQ(t, "r3c1") << "the record that moved up";
    // The last record of a full page: the source keeps the page full.
    source->top = 12;
    grid->Refresh(0);
    // 19 records are left and this is the last of them. With 18 remaining, 12 + 7 goes past the
    // end, so the source pulls the top back to 18 - 7 = 11.
    grid->RemoveRecord(18);
    EXPECT_EQ(source->top, 11);
    // Out of range: nothing.
    Log().clear();
    // With 18 records the highest index is 17, so 18 is just past the end. The empty log shows
    // that the source was not even asked.
    grid->RemoveRecord(-1);
    grid->RemoveRecord(18);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(grid->GetCell(5, 0), nullptr);
    EXPECT_EQ(grid->GetCell(0, 99), nullptr);
    // A column or record that does not exist must not scroll the page either.
    grid->SetFocusCell(9, 0);
    grid->SetFocusCell(0, 500);
    EXPECT_EQ(source->top, 11);
}

TEST_F(CRGuiGridTest, FocusChangesPostTheNotice)
{
    Build(2, 20, 7);
    POINT p = CellPoint(1, 3);
    Click(p.x, p.y);
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(host.commands.empty());
    EXPECT_EQ(host.commands.back().first, static_cast<WPARAM>(RGUI_GRID_FOCUS_COMMAND));
    EXPECT_EQ(grid->m_anchorCol, 1);
    EXPECT_EQ(grid->m_anchorRec, 3);
}

TEST_F(CRGuiGridTest, ShiftClicks)
{
    Build(3, 20, 7, 400);
    // The header and body rectangles are read directly below, so they are brought up to date
    // first.
    grid->CalcRects();
    const RECT h = grid->m_headerRect;
    POINT anchor = CellPoint(0, 1);
    Click(anchor.x, anchor.y);
    // A selection is first column, first record, last column, last record, all inclusive; a last
    // before the first means none. The cases build on each other and must keep their order:
    // caption 2 extends the selection of caption 1, and row 2 extends that of row 4 upwards to 2
    // to 4.
    struct Case {
        const char* name;
        POINT p;
        RECT selection;
    };
    const int hy = (h.top + h.bottom) / 2;
    const int rowNumberX = grid->m_bodyRect.left + 5;
    const Case cases[] = {
        {"caption 1", {h.left + 16 + 150, hy}, {1, 0, 1, 19}},
        {"caption 2 extends", {h.left + 16 + 250, hy}, {1, 0, 2, 19}},
        {"row number 4", {rowNumberX, CellPoint(0, 4).y}, {0, 4, 2, 4}},
        {"row number 2 extends", {rowNumberX, CellPoint(0, 2).y}, {0, 2, 2, 4}},
        {"corner", {h.left + 5, hy}, {0, 0, 2, 19}},
        {"row number 6 after all", {rowNumberX, CellPoint(0, 6).y}, {0, 0, 2, 6}},
        {"cell to the anchor", CellPoint(2, 5), {0, 1, 2, 5}},
        {"the anchor cell clears", anchor, {0, 0, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves the clock on between the clicks so that two close in time are not taken together.
        AdvanceClock(1000);
        Mouse(WM_LBUTTONDOWN, c.p.x, c.p.y, MK_SHIFT);
        Mouse(WM_LBUTTONUP, c.p.x, c.p.y, MK_SHIFT);
        RECT s;
        grid->GetSelection(&s);
        EXPECT_EQ(Rect(s), Rect(c.selection));
        if (std::string(c.name) == "corner") {
            EXPECT_TRUE(grid->IsRowSelected(-1));
            ExpectPixel(h.left + 16 + 50, h.top + 2, root->m_colors[RGC_CLR_SELECT], "highlighted caption");
            SavePng("grid-selection");
        }
    }
    // Shift+clicks on captions, row numbers and the corner came in between, and none of them moved
    // the anchor set by the plain click.
    EXPECT_EQ(FocusCell(), "c0 rec1") << "the anchor cell is focused";
}

TEST_F(CRGuiGridTest, TheCsvOfASelection)
{
    // Records 0 and 1 hold a number, a text with a comma, an empty text and a plain text; all
    // other cells give "?".
    CellText() = [](int rec, int col) -> std::string {
        static const char* texts[2][2] = {{"12", "a,b"}, {"", "x"}};
        return rec < 2 && col < 2 ? texts[rec][col] : "?";
    };
    Build(2, 5, 4);
    RECT s = {0, 0, 1, 1};
    grid->SetSelection(&s);
    CRCsv csv;
    grid->BuildSelectionCsv(csv);
    // The number is written bare, while texts are quoted, including the one with the comma and the
    // empty one.
    EXPECT_STREQ(csv.m_text, "12,\"a,b\"\r\n\"\",\"x\"\r\n");
    EXPECT_EQ(source->top, 0) << "the top record is put back";
    // A selection reaching past the records and columns is clamped before export.
    RECT wide = {0, 3, 7, 40};
    grid->SetSelection(&wide);
    grid->BuildSelectionCsv(csv);
    EXPECT_EQ(csv.m_rows, 2);
    // The same csv object is used again and holds just the new rows, so building starts from an
    // empty text.
    EXPECT_STREQ(csv.m_text, "\"?\",\"?\"\r\n\"?\",\"?\"\r\n");
    root->Invalidate();
    PumpMessages(); // paints the clamped outline
}

TEST_F(CRGuiGridTest, EdgeDrags)
{
    Build(3, 20, 7, 400);
    grid->CalcRects();
    const RECT h = grid->m_headerRect;
    const int hy = (h.top + h.bottom) / 2;
    // The cases run on one grid and each starts from the widths the last one left. Column 0
    // shrinks to the least width, 4. The row numbers grow to a quarter of the data width at most,
    // so the third case has to grab their edge there before shrinking it to 4.
    struct Case {
        const char* name;
        int edge, to;
        int rowNumberWidth, width0;
    } cases[] = {
        {"column 0 to the far left", h.left + 16 + 100, 0, 16, 4},
        {"row numbers to the far right", h.left + 16, 399, grid->m_dataWidth / 4, 4},
        {"row numbers to the far left", h.left + grid->m_dataWidth / 4, 0, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdvanceClock(1000);
        // The pointer first moves onto the edge without a button, as it would with a real mouse,
        // and is then pressed at the same place.
        Mouse(WM_MOUSEMOVE, c.edge, hy);
        Mouse(WM_LBUTTONDOWN, c.edge, hy);
        Mouse(WM_MOUSEMOVE, c.to, hy);
        Mouse(WM_LBUTTONUP, c.to, hy);
        EXPECT_EQ(grid->m_rowNumberWidth, c.rowNumberWidth);
        EXPECT_EQ(grid->m_display[0]->m_width, c.width0);
    }
}

TEST_F(CRGuiGridTest, ColumnMenusMoveTheFocusWithTheColumns)
{
    Build(3, 20, 7);
    grid->CalcRects();
    const RECT h = grid->m_headerRect;
    const int hy = (h.top + h.bottom) / 2;
    root->SetFocusWidget(grid->GetCell(1, 2), TRUE);
    vt::testing::UiScript ui;
    // The queued choices are used in order, one per right click. Display goes from 0,1,2 to
    // 0,2,1,2, then to 2,1,2, then to 2,1,2,0, so a column can be shown more than once.
    ui.menuChoiceId(4 + 2)          // insert Col2 before column 1
        .menuChoiceId(1)            // delete the column under the pointer
        .menuChoiceId(100 + 0);     // add Col0 at the end
    auto rightClick = [&](int x) {
        AdvanceClock(1000);
        Mouse(WM_RBUTTONDOWN, x, hy);
        Mouse(WM_RBUTTONUP, x, hy);
    };
    rightClick(h.left + 16 + 150);
    EXPECT_EQ(grid->GetDisplayCount(), 4);
    // m_display is in display order, and m_column says which of the added columns is shown there.
    EXPECT_EQ(grid->m_display[1]->m_column, 2);
    EXPECT_EQ(FocusCell(), "c2 rec2") << "the focus follows its column";
    // Deletes the column before the focused one, so the focus shifts left by one with its column,
    // from 2 to 1.
    rightClick(h.left + 16 + 50);
    EXPECT_EQ(grid->GetDisplayCount(), 3);
    EXPECT_EQ(FocusCell(), "c1 rec2");
    // Right of the last caption there is no column under the pointer, and the menu offers adding
    // at the end.
    rightClick(h.right + 5);
    ASSERT_EQ(grid->GetDisplayCount(), 4);
    EXPECT_EQ(grid->m_display[3]->m_column, 0);
    EXPECT_EQ(grid->GetRow(0)->GetCount(), 4);
}

TEST_F(CRGuiGridTest, ColumnState)
{
    Build(3, 20, 7, 400);
    MemoryCnfg store;
    // The text is the row number width followed by pairs of column and width. Column 9 does not
    // exist in a grid of 3, so its pair is dropped, and saving then writes just the two valid
    // pairs.
    store.values["Root/Grid/ColDsp"] = "16;0;100;9;50;2;80";
    Log().clear();
    grid->ExchangeCnfg("Root/Grid", &store, FALSE);
    EXPECT_EQ(grid->m_rowNumberWidth, 16);
    ASSERT_EQ(grid->GetDisplayCount(), 2);
    EXPECT_EQ(grid->m_display[0]->m_column, 0);
    EXPECT_EQ(grid->m_display[0]->m_width, 100);
    EXPECT_EQ(grid->m_display[1]->m_column, 2);
    EXPECT_EQ(grid->m_display[1]->m_width, 80);
    EXPECT_EQ(grid->GetRow(0)->GetCount(), 2);
    grid->ExchangeCnfg("Root/Grid", &store, TRUE);
    EXPECT_EQ(store.values["Root/Grid/ColDsp"], "16;0;100;2;80");
    std::vector<std::string> sourceCalls;
    // Keeps the entries starting with "source"; rfind with position 0 looks at the start only. The
    // grid passes each load and save on to its source once.
    for (const std::string& s : Log())
        if (s.rfind("source", 0) == 0)
            sourceCalls.push_back(s);
    EXPECT_EQ(sourceCalls, (std::vector<std::string>{"source load", "source save"}));
    struct Case {
        const char* text;
        int rowNumberWidth;
        std::vector<int> widths;
    } cases[] = {
        {"99999999999;0;99999999999", grid->m_dataWidth / 4, {grid->m_dataWidth - grid->m_dataWidth / 4 - 4}},
        {"16;1;-20;x;2;50", 16, {4}},
        {"0", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // With an empty path the name is just "ColDsp", without a slash in front.
        store.values["ColDsp"] = c.text;
        grid->ExchangeCnfg("", &store, FALSE);
        EXPECT_EQ(grid->m_rowNumberWidth, c.rowNumberWidth);
        std::vector<int> widths;
        for (int i = 0; i < grid->GetDisplayCount(); ++i)
            widths.push_back(grid->m_display[i]->m_width);
        EXPECT_EQ(widths, c.widths);
    }
}

TEST_F(CRGuiGridTest, PaintsCaptionsRowNumbersCellsAndTheFocus)
{
    Build(3, 100000, 7, 400);
    root->SetFocusWidget(grid->GetCell(1, 1), TRUE);
    // Jumps near the end of many records, where the row numbers have the most digits.
    source->top = 99990;
    grid->Refresh(0);
    root->Invalidate();
    PumpMessages();
    SavePng("grid");
    POINT p = CellPoint(1, 1);
    RECT r;
    grid->GetCell(1, 1)->GetRect(&r);
    // The focus frame lies outside the cell, so it is looked for one pixel left of the cell's
    // edge.
    ExpectPixel(r.left - 1, p.y, 0x50313D, "focus frame");
    // 7 rows of 3 cells, however many records the source has.
    EXPECT_EQ(grid->GetCount() * grid->GetRow(0)->GetCount(), 21) << "cells only for the page";
}

// A text cell on the in-place editor that refuses the text "bad".
class EditCell : public CRGuiEdit {
public:
    BOOL IsCloneable() override { return TRUE; }
    CRGui* Clone() override { return new EditCell; }
    // Takes the room offered, so the column and the row decide the cell's size and not the text.
    void CalcSize(int cx, int cy) override
    {
        m_cx = cx;
        m_cy = cy;
    }
    BOOL StoreText(const char* text, CString& error) override
    {
        // The refusal leaves m_text as it was, and the message set here is what the box shows.
        if (CString(text) == "bad") {
            error = "Not a valid value";
            return FALSE;
        }
        m_text = text;
        return TRUE;
    }
    int GetMaxLength() override { return 20; }
    BOOL LoadText(int) override
    {
        m_text = "ok";
        return FALSE;
    }
};

TEST_F(CRGuiGridTest, ARefusedValueShowsOneBoxPerScrollAttempt)
{
    // Set up by hand and not through Build, whose cells have no editor. The factory comes before
    // the focus, which opens the editor.
    CRGuiRoot::SetEditorFactory(&CRGuiCtrlEdit::Make);
    outer = new Outer;
    grid = new CRGuiGrid;
    source = new Source(20);
    grid->m_source = source;
    grid->AddColumn("Edit", new EditCell, "");
    outer->Add(grid);
    root->Add(outer);
    root->RecalcLayout();
    Place(300, HeightFor(7));
    root->SetFocusWidget(grid->GetCell(0, 2), TRUE);
    // Typed into the editor and not yet stored, so the first attempt to store it comes from the
    // scroll.
    for (const char* p = "bad"; *p; ++p)
        CharInput(static_cast<unsigned char>(*p));
    PumpMessages();
    vt::testing::UiScript ui;
    ui.messageBox("Not a valid value", IDOK).messageBox("Not a valid value", IDOK);
    // The scroll needs the focused field to commit first. The store is refused, a box appears and
    // the page stays; the second attempt has to go through the same again and not be dropped
    // silently.
    grid->OnCommand(RGC_SCROLLLINES, 3, 0);
    EXPECT_EQ(source->top, 0);
    grid->OnCommand(RGC_SCROLLLINES, 3, 0);
    EXPECT_EQ(source->top, 0);
    EXPECT_EQ(FocusCell(), "c0 rec2") << "the focus stays on the refused field";
    EXPECT_EQ(ui.transcript().size(), 2u) << "one box per attempt";
}

} // namespace
// Row numbers of more digits than the width set (16) allows widen their column, so that no
// digit is cut off; the width set is still what is saved.
TEST_F(CRGuiGridTest, RowNumbersAlwaysFitTheirColumn)
{
    struct Case {
        const char* name;
        int records;
        bool wider;
    } cases[] = {
        {"99 records: the width set", 99, false},
        {"1,000 records", 1000, true},
        {"1,000,000 records", 1000000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(2, c.records, 7, 400);
        // Measures the number of the last record in the grid's own font; it has the most digits,
        // so the column must be at least that wide.
        SIZE last{};
        root->GetTextExtent(&last, std::to_string(c.records).c_str(), grid);
        const int shown = grid->RowNumberWidth();
        EXPECT_EQ(shown > 16, c.wider) << shown;
        // One pixel of the width goes to the cell's frame, so it does not count as room for the
        // digits.
        EXPECT_GE(shown - 1, last.cx) << "the last record's number fits inside the cell's frame";
        RECT cell;
        grid->GetCell(0, 0)->GetRect(&cell);
        RECT row;
        grid->GetRow(0)->GetRect(&row);
        // The cells must be laid out by the widened column as well, or wide numbers would run into
        // the first cell.
        EXPECT_EQ(cell.left, row.left + shown) << "the cells start right of it";
        EXPECT_EQ(grid->m_rowNumberWidth, 16);
        MemoryCnfg store;
        grid->ExchangeCnfg("", &store, TRUE);
        // Saving the widened value would fix it for good, even after the records became few again.
        // m_rowNumberWidth therefore stays at 16 and the widening is worked out in RowNumberWidth.
        EXPECT_EQ(store.values["ColDsp"].substr(0, 3), "16;") << "the width set is saved, not the widened one";
        root->RemoveAll();
    }
}

} // namespace vt::widgets::test
