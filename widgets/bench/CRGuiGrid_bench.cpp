// CRGuiGrid_bench.cpp: the grid's cost of one page scroll (RGC_SCROLLLINES) and the root's
// repaint, on a 1000 x 700 root over a record source that computes cells from the record
// number, against FillRect and DrawText of the same visible cells, texts and font into the
// same window DC, in the same run; at 1,000, 100,000 and 1,000,000 records. The cost must not
// grow with the count: only the page's cells exist.
#include "widgets/CRGuiGrid.h"
#include "widgets/CRGuiRoot.h"

#include "platform/win32/display.h"
#include "platform/win32/resources.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times a page scroll of the grid and, as a baseline, the same page painted with plain GDI calls.
// Records stores just a count and a top record; CellText derives each text from the record and
// column, so a million records take no more memory than a thousand. Setup builds the host window,
// the root and a nine-column grid for both benchmarks, and the baseline takes its rectangles from
// that grid's cells.
class Records : public CRGuiGRecMgr {
public:
    explicit Records(int n) : m_count(n) {}
    void ExchangeCnfg(const char*, CRGuiCnfg*, BOOL) override {}
    void SortByColumn(CRGui*, BOOL, int) override {}
    int GetRecordCount() override { return m_count; }
    void RemoveRecord(int) override {}
    int GetTopRecord() override { return m_top; }
    void SetTopRecord(int rec) override { m_top = rec; }
    void SetPageSize(int rows) override
    {
        // Pulls the top back so that the last page is full: with 1000 records, top 990 and 30 rows
        // it becomes 970. With fewer records than rows it becomes 0.
        if (m_top + rows > m_count)
            m_top = m_count - rows > 0 ? m_count - rows : 0;
    }
    int m_count;
    int m_top = 0;
};

void CellText(CString& out, int rec, int col)
{
    // Record 3, column 2 gives "23/2", so neighbouring cells differ.
    out.Format("%d/%d", rec * 7 + col, col);
}

class Cell : public CRGui {
public:
    explicit Cell(int col) : m_col(col) { m_tabStop = TRUE; }
    BOOL IsCloneable() override { return TRUE; }
    // A clone takes over the column only; its text stays empty until Refresh fills it.
    CRGui* Clone() override { return new Cell(m_col); }
    void CalcSize(int cx, int cy) override
    {
        m_cx = cx;
        m_cy = cy;
    }
    BOOL Refresh(int) override
    {
        // The cast is unchecked: a cell must sit exactly two levels below the grid, inside a row
        // whose m_index is its line on the page. With top record 200, the cell in row 3 shows
        // record 203.
        CRGuiGrid* grid = static_cast<CRGuiGrid*>(m_parent->m_parent);
        CellText(m_text, grid->GetTopRecord() + m_parent->m_index, m_col);
        return TRUE;
    }
    void Draw(const RECT*) override
    {
        RECT r;
        GetRect(&r);
        m_root->DrawText(&r, 0, -1, 0, RGB(255, 255, 255), m_text, FALSE);
    }
    int m_col;
    CString m_text;
};

struct Setup {
    CWnd host;
    CRGuiRoot* root = nullptr;
    CRGuiGrid* grid = nullptr;
    Records* records = nullptr;

    explicit Setup(int count)
    {
        // Setup is built anew for each benchmark run, so the module and the window class are kept
        // in statics; registering the class name a second time would fail.
        static HINSTANCE module = ::LoadResourceModule(VT_WIDGET_RESOURCES);
        AfxSetResourceHandle(module);
        static const char* cls = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = ::DefWindowProc;
            wc.lpszClassName = "VtGridBenchHost";
            ::RegisterClass(&wc);
            return "VtGridBenchHost";
        }();
        host.CreateEx(0, cls, "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr);
        root = new CRGuiRoot;
        RECT r = {0, 0, 1000, 700};
        root->Create(&host, r, 1);
        grid = new CRGuiGrid;
        records = new Records(count);
        grid->m_source = records;
        for (int c = 0; c < 9; ++c)
            grid->AddColumn("Column", new Cell(c), "");
        root->Add(grid);
        root->RecalcLayout();
        // Handles the messages left by creation and layout now, so that they don't fall into the
        // timed loop.
        vt::win32::test::PumpMessages();
    }
    ~Setup()
    {
        // The root goes while its parent window still exists; the pump then leaves no message
        // behind for the next Setup.
        delete root;
        host.DestroyWindow();
        vt::win32::test::PumpMessages();
    }
};

void BM_GridPageScroll(benchmark::State& state)
{
    Setup s(static_cast<int>(state.range(0)));
    int dir = 1;
    for (auto _ : state) {
        // Turns round before a page would be cut short, so every pass scrolls a full page. With 30
        // rows and 1000 records the way down ends at 960 and the way up at 0; in between the
        // direction stays as it was.
        if (s.records->m_top + 2 * s.grid->GetRowCount() >= s.records->m_count)
            dir = -1;
        else if (s.records->m_top < s.grid->GetRowCount())
            dir = 1;
        // UpdateWindow paints at once; without it the repaint would be missing from the time.
        s.grid->OnCommand(RGC_SCROLLLINES, dir * s.grid->GetRowCount(), 0);
        ::UpdateWindow(s.root->m_hWnd);
    }
    state.counters["cells"] = s.grid->GetRowCount() * s.grid->GetDisplayCount();
}

// The same visible cells, texts and font drawn straight into the root's window DC.
void BM_PlainCells(benchmark::State& state)
{
    Setup s(static_cast<int>(state.range(0)));
    std::vector<RECT> cells;
    for (int l = 0; l < s.grid->GetRowCount(); ++l)
        for (int c = 0; c < s.grid->GetDisplayCount(); ++c) {
            RECT r;
            s.grid->GetCell(c, l)->GetRect(&r);
            cells.push_back(r);
        }
    const int columns = s.grid->GetDisplayCount();
    HDC dc = ::GetDC(s.root->m_hWnd);
    // A fresh DC has the system font, which would make the text cost incomparable. The old font
    // goes back before the DC is released.
    HGDIOBJ old = ::SelectObject(dc, s.root->GetDefaultFont()->m_hObject);
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    int top = 0;
    CString text;
    for (auto _ : state) {
        // The wrap keeps the whole page inside the records: with 30 rows and 1000 records, 960 is
        // followed by 990 % 970 = 20. The count must be larger than the row count, or the divisor
        // is not positive.
        top = (top + s.grid->GetRowCount()) % (s.records->m_count - s.grid->GetRowCount());
        for (size_t i = 0; i < cells.size(); ++i) {
            RECT r = cells[i];
            ::FillRect(dc, &r, white);
            // The rectangles were collected row by row, so with nine columns index 20 is row 2,
            // column 2.
            CellText(text, top + static_cast<int>(i) / columns, static_cast<int>(i) % columns);
            ::DrawText(dc, text, -1, &r, DT_LEFT | DT_VCENTER | DT_NOPREFIX);
        }
    }
    ::DeleteObject(white);
    ::SelectObject(dc, old);
    ::ReleaseDC(s.root->m_hWnd, dc);
}

BENCHMARK(BM_GridPageScroll)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCells)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
