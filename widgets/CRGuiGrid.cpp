// CRGuiGrid.cpp: the grid's structure: geometry, the page of rows, horizontal scrolling by
// whole columns, vertical paging through the record source, focus and the anchor cell,
// record removal and painting.
#include "widgets/CRGuiGrid.h"

#include "widgets/CRGuiCtrl.h"
#include "widgets/CRGuiHScroll.h"
#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiPath.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiVScroll.h"

#include <string>

namespace {

// A COLORREF keeps blue in its high byte, so this is pure blue.
const COLORREF kSelectionOutline = 0xFF0000;
const COLORREF kFocusFrame = 0x50313D;

// A null clip means that everything is to be painted. Edges are half-open: a rectangle ending at x
// = 10 does not meet one starting at 10.
BOOL Intersects(const RECT& a, const RECT* b)
{
    if (!b)
        return TRUE;
    return a.left < b->right && b->left < a.right && a.top < b->bottom && b->top < a.bottom;
}

} // namespace

// Rows.

CRGuiGRow::CRGuiGRow(CRGuiGrid* grid) : m_grid(grid)
{
    m_childrenUnframed = TRUE;
}

// Cell i is paired with display entry i. Columns scrolled off keep a position left of the row
// numbers instead of being hidden: with a number width of 30, columns at 0 and 51 and m_scrollX
// 51, the cells get x = -21 and x = 30. Painting starts at m_firstColumn and OnMouse bounds the
// cell area, because of these cells.
void CRGuiGRow::CalcSize(int cx, int cy)
{
    const int n = GetCount();
    for (int i = 0; i < n && i < m_grid->GetDisplayCount(); ++i) {
        const CRGuiGridColDsp* e = m_grid->m_display[i];
        CRGuiMem* mem = m_children[i];
        mem->child->CalcSize(e->m_width, cy);
        mem->x = m_grid->RowNumberWidth() + e->m_left - m_grid->m_scrollX;
        // Centres a cell lower than the row: a height of 16 in a row of 20 gives y = 2. DrawRow
        // fills the strips this leaves.
        mem->y = (cy - mem->child->m_cy) / 2;
    }
    m_cx = cx;
    m_cy = cy;
}

void CRGuiGRow::OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus)
{
    CRGuiCont::OnFocusChange(oldFocus, newFocus);
    if (!m_root)
        return;
    // The focus frame moves: repaint the cell of either path that lies in this row.
    const CRGuiPath* paths[2] = {&oldFocus, &newFocus};
    for (const CRGuiPath* path : paths) {
        CRGui* cell = path->GetAncestor(m_level + 1);
        if (!cell || cell->m_parent != this)
            continue;
        // The grid draws the focus frame up to 2 pixels outside the cell, so the invalid area must
        // grow by as much or parts of the old frame would stay.
        RECT r;
        cell->GetRect(&r);
        ::InflateRect(&r, 2, 2);
        m_root->InvalidateArea(&r);
    }
}

void CRGuiGRow::Draw(const RECT* clip)
{
    DrawRow(clip, 0, 0, nullptr);
}

BOOL CRGuiGRow::DrawLeavingLines(const RECT* clip, int lineLeft, int lineRight, std::vector<int>& lines)
{
    // This pass over the columns finishes before anything is painted, so on FALSE the caller can
    // still draw the whole row with Draw.
    const int rowRight = m_x + m_cx;
    int previousLine = 0;
    bool first = true;
    for (int i = m_grid->m_firstColumn; i < GetCount() && i < m_grid->GetDisplayCount(); ++i) {
        const int left = m_x + m_children[i]->x;
        if (left >= rowRight)
            break;
        if (!first && left <= previousLine)
            return FALSE;
        previousLine = left + m_grid->m_display[i]->m_width;
        first = false;
    }
    DrawRow(clip, lineLeft, lineRight, &lines);
    return TRUE;
}

void CRGuiGRow::DrawRow(const RECT* clip, int lineLeft, int lineRight, std::vector<int>* lines)
{
    CRGuiRoot* root = m_root;
    if (!root)
        return;
    const int line = m_index;
    const int rnw = m_grid->RowNumberWidth();
    if (rnw > 0) {
        RECT cell = {m_x, m_y, m_x + rnw, m_y + m_cy};
        CString text;
        text.Format("%d", m_grid->GetTopRecord() + line + 1);
        root->DrawRowHeaderCell(m_grid, line, &cell, text);
    }
    const int rowRight = m_x + m_cx;
    int end = m_x + rnw;
    const int n = GetCount();
    for (int i = m_grid->m_firstColumn; i < n && i < m_grid->GetDisplayCount(); ++i) {
        CRGuiMem* mem = m_children[i];
        const int left = m_x + mem->x;
        if (left >= rowRight)
            break;
        const int width = m_grid->m_display[i]->m_width;
        RECT column = {left, m_y, left + width, m_y + m_cy};
        RECT cellRect;
        mem->child->GetRect(&cellRect);
        if (mem->child->m_cy < m_cy)
            root->FillAround(&column, &cellRect);
        // The clip test spares the cell's own drawing; the column line below is still handled, so
        // that rows of one run report the same lines whatever the clip.
        if (Intersects(column, clip))
            mem->child->Draw(clip);
        if (lines && column.right >= lineLeft && column.right < lineRight)
            lines->push_back(column.right);
        else
            root->DrawLineColor(column.right, m_y, column.right, m_y + m_cy, root->m_colors[RGC_CLR_LINE]);
        // One past the column line. What is left up to the row's right edge is filled below, so a
        // row without columns is filled from the row numbers on.
        end = column.right + 1;
    }
    if (end < rowRight) {
        RECT rest = {end, m_y, rowRight, m_y + m_cy};
        root->FillFieldRect(&rest);
    }
}

// The grid.

CRGuiGrid::CRGuiGrid()
{
    m_typeName = "Grid";
    m_childrenUnframed = TRUE;
    // The horizontal bar needs no root and exists from the start. The vertical one takes the root
    // in its constructor, so CalcSize or BuildRows makes it on first use.
    m_hScroll = new CRGuiHScroll;
}

// The grid owns both bars, the display entries, the column records and the record source. Deleting
// a display entry leaves its column alone, as the entry holds just an index.
CRGuiGrid::~CRGuiGrid()
{
    delete m_hScroll;
    delete m_vScroll;
    for (int i = 0; i < m_display.GetSize(); ++i)
        delete m_display[i];
    m_display.RemoveAll();
    for (int i = 0; i < m_columns.GetSize(); ++i)
        delete m_columns[i];
    m_columns.RemoveAll();
    delete m_source;
    m_source = nullptr;
}

int CRGuiGrid::GetMarginY()
{
    return Metric(RGM_MARGINV);
}

int CRGuiGrid::GetMarginX()
{
    return Metric(RGM_MARGINH);
}

void CRGuiGrid::DrawBack(RECT* rect, BOOL focus)
{
    if (m_root)
        m_root->DrawListBack(rect, focus ? 1u : 0u);
}

// The column is appended to m_columns and a display entry naming its index goes to the end of the
// display order. Rows already built gain no cell here, and the offsets stay unset until
// ComputeColumnOffsets runs.
void CRGuiGrid::AddColumn(const char* caption, CRGui* cellTemplate, const char* title)
{
    CRGuiGridCol* col = new CRGuiGridCol;
    col->m_caption = caption ? caption : "";
    col->m_title = title ? title : "";
    col->m_template = cellTemplate;
    const int index = static_cast<int>(m_columns.Add(col));
    CRGuiGridColDsp* e = new CRGuiGridColDsp;
    e->m_column = index;
    m_display.Add(e);
}

// Drops entries from the end of the display order, and a negative n counts as 0. The columns stay
// in m_columns, so the indices held by the remaining entries keep their meaning.
void CRGuiGrid::TruncateDisplay(int n)
{
    if (n < 0)
        n = 0;
    while (GetDisplayCount() > n) {
        delete m_display[GetDisplayCount() - 1];
        m_display.RemoveAt(GetDisplayCount() - 1);
    }
}

// Returns a new array that the caller must free with delete[]; it has at least one element even
// when *count is 0. Widths are turned into inches so that they do not depend on the screen: 192
// pixels at 96 dpi give 2.0. An entry whose column index is out of range gets its width alone.
CRGuiGridColFormat* CRGuiGrid::GetColumnLayout(int* count)
{
    const int n = GetDisplayCount();
    *count = n;
    CRGuiGridColFormat* out = new CRGuiGridColFormat[n > 0 ? n : 1];
    const int dpi = m_root ? m_root->GetLogPixelsX() : 96;
    for (int i = 0; i < n; ++i) {
        const CRGuiGridColDsp* e = m_display[i];
        out[i].widthInches = static_cast<double>(e->m_width) / (dpi > 0 ? dpi : 96);
        if (e->m_column >= 0 && e->m_column < GetColumnCount()) {
            const CRGuiGridCol* col = m_columns[e->m_column];
            out[i].caption = col->m_caption;
            out[i].title = col->m_title;
            if (col->m_template) {
                CRGuiColFormat f;
                col->m_template->GetFormat(&f);
                out[i].justify = f.justify;
            }
        }
    }
    return out;
}

// Splits the grid into header, body and the two bars, in the coordinates of GetRect. With a 200 by
// 100 grid at the origin, no margins, bar width 16, gap 2 and text height 12, the header is (0, 0,
// 181, 16), the body (0, 17, 181, 81), the vertical bar (184, 17, 200, 81) and the horizontal one
// (0, 84, 181, 100). The pixels at x = 181, y = 16 and y = 81 hold the separating lines. The
// results are members, so methods that use them call this first.
void CRGuiGrid::CalcRects()
{
    RECT r;
    GetRect(&r);
    const int mx = GetMarginX(), my = GetMarginY();
    r.left += mx;
    r.right -= mx;
    r.top += my;
    r.bottom -= my;
    const int w = Metric(RGM_SCROLLWIDTH), g = Metric(RGM_SCROLLGAP), th = Metric(RGM_TEXTHEIGHT);
    ::SetRect(&m_headerRect, r.left, r.top, r.right - (w + g + 1), r.top + th + 4);
    ::SetRect(&m_bodyRect, r.left, m_headerRect.bottom + 1, m_headerRect.right, r.bottom - (w + g + 1));
    ::SetRect(&m_vBarRect, r.right - w, m_bodyRect.top, r.right, m_bodyRect.bottom);
    ::SetRect(&m_hBarRect, r.left, r.bottom - w, m_bodyRect.right, r.bottom);
}

// Each column is followed by a one-pixel line, which the offsets include and the total leaves out
// after the last column: widths 50, 80 and 40 give offsets 0, 51 and 132 and a total of 172. If
// that exceeds the span, the first column is kept within range and the bar is shown; otherwise
// scrolling returns to the start.
void CRGuiGrid::ComputeColumnOffsets()
{
    int total = 0;
    const int n = GetDisplayCount();
    for (int i = 0; i < n; ++i) {
        m_display[i]->m_left = total;
        total += m_display[i]->m_width + 1;
    }
    m_totalWidth = n > 0 ? total - 1 : 0;
    if (n > 0 && m_totalWidth > GetSpan()) {
        if (m_firstColumn > n - 1)
            m_firstColumn = n - 1;
        if (m_firstColumn < 0)
            m_firstColumn = 0;
        m_scrollX = m_display[m_firstColumn]->m_left;
        m_hBarShown = TRUE;
        UpdateHScroll();
    } else {
        m_firstColumn = 0;
        m_scrollX = 0;
        m_hBarShown = FALSE;
    }
}

// Hands the bar its figures in pixels. With widths 50, 80 and 40, a span of 100 and column 1
// first, the total is 172, the position 51, the visible part 100 (121 cut to the span), and the
// steps are 50 back and 80 forward. ColumnFromScrollPos rounds such steps to the neighbouring
// column.
void CRGuiGrid::UpdateHScroll()
{
    const int n = GetDisplayCount();
    int visible = m_totalWidth - m_scrollX;
    if (visible > GetSpan())
        visible = GetSpan();
    m_hScroll->Set(m_totalWidth, visible, m_scrollX, 1);
    const int back = m_firstColumn > 0 && m_firstColumn <= n ? m_display[m_firstColumn - 1]->m_width : 0;
    const int fwd = m_firstColumn < n - 1 ? m_display[m_firstColumn]->m_width : 0;
    m_hScroll->SetSteps(back, fwd);
}

// Rebuilds the row from clones, so each row has its own cells and the templates stay untouched.
// The order is that of m_display.
void CRGuiGrid::BuildCells(CRGuiGRow* row)
{
    row->RemoveAll();
    for (int i = 0; i < GetDisplayCount(); ++i) {
        const int c = m_display[i]->m_column;
        if (c >= 0 && c < GetColumnCount() && m_columns[c]->m_template)
            row->Add(m_columns[c]->m_template->Clone());
    }
}

void CRGuiGrid::FitRowNumbers()
{
    m_rowNumberFit = 0;
    const int count = GetRecordCount();
    if (!m_root || m_rowNumberWidth <= 0 || count <= 0)
        return;
    // The widest number of as many digits as the last record's inside the cell's raised frame
    // and right-hand line (3 pixels); the blank side bearings of its first and last digit
    // (about a pixel each) may lie under the frame.
    CString widest('9', static_cast<int>(std::to_string(count).size()));
    // Only the number of digits matters: 250 records measure "999".
    SIZE size{};
    m_root->GetTextExtent(&size, widest, this);
    m_rowNumberFit = size.cx + 1;
}

// Fits the number of rows to the height and the record count, then brings the source and the bar
// into line. It neither places the rows nor refreshes them at once: LayoutRows or a relayout must
// follow, and a changed page is left to m_refreshPending.
void CRGuiGrid::BuildRows()
{
    FitRowNumbers();
    const int my = GetMarginY(), mx = GetMarginX();
    const int w = Metric(RGM_SCROLLWIDTH), g = Metric(RGM_SCROLLGAP), th = Metric(RGM_TEXTHEIGHT);
    const int pitch = m_rowHeight + 1;
    // The last row needs no room for its line, hence the + 1: a body of 64 pixels with rows of 12
    // gives 65 / 13 = 5 rows, where 64 / 13 would give 4.
    int rows = (m_cy - my - (th + 4) - 1 - (w + g + 1) - mx + 1) / (pitch > 0 ? pitch : 1);
    if (rows < 0)
        rows = 0;
    const int count = GetRecordCount();
    if (rows > count)
        rows = count;
    const int oldRows = GetCount();
    const int oldTop = GetTopRecord();
    // Rows are added and removed at the end, so the remaining ones keep their cells and their
    // line.
    while (GetCount() < rows) {
        CRGuiGRow* row = new CRGuiGRow(this);
        Add(row);
        BuildCells(row);
    }
    while (GetCount() > rows)
        RemoveAt(GetCount() - 1);
    int top = 0;
    if (m_source) {
        m_source->SetPageSize(rows);
        // Read again after SetPageSize, because a larger page can make the source lower its top
        // record.
        top = m_source->GetTopRecord();
    }
    if (!m_vScroll)
        m_vScroll = new CRGuiVScroll(m_root);
    // Rows never exceed the records here, so equality means that all of them fit, including the
    // case of no records.
    if (rows == count) {
        m_vBarShown = FALSE;
    } else {
        m_vBarShown = TRUE;
        m_vScroll->Set(count, rows, top, 1);
    }
    // Cells find their record as the top record plus their line, so a new row or another top
    // leaves them with old contents. Draw does the refresh before it paints.
    if (rows != oldRows || top != oldTop)
        m_refreshPending = TRUE;
}

void CRGuiGrid::LayoutRows()
{
    // The same top as that of m_bodyRect in CalcRects, but relative to the grid: the header takes
    // the text height plus 4, its line one more pixel.
    int y = GetMarginY() + Metric(RGM_TEXTHEIGHT) + 5;
    const int x = GetMarginX();
    for (int i = 0; i < GetCount(); ++i) {
        CRGuiMem* mem = m_children[i];
        mem->child->CalcSize(m_dataWidth, m_rowHeight);
        mem->x = x;
        mem->y = y;
        y += m_rowHeight + 1;
    }
    // Setting the grid's own position again carries the new offsets down to the rows and cells.
    SetPos(m_x, m_y);
}

// Sizes the grid in a fixed order: the focus is taken off, as BuildRows may delete the row that
// holds it; the offsets come before the rows, whose layout reads them; then the rows are made and
// placed. The focus returns to the same column and record, or to the last record if there are
// fewer now.
void CRGuiGrid::CalcSize(int cx, int cy)
{
    if (!m_vScroll)
        m_vScroll = new CRGuiVScroll(m_root);
    // The bar may have been made with another root, or none.
    m_vScroll->m_root = m_root;
    int fcol = -1, frec = -1;
    const BOOL hadFocus = GetFocusCell(&fcol, nullptr, &frec);
    if (hadFocus) {
        // The focus is removed and given back for the layout's sake alone, so OnFocusChange must
        // not move the anchor, clear the selection or tell the parent.
        m_suppressFocus = TRUE;
        m_root->SetFocusWidget(nullptr, TRUE);
    }
    m_cx = cx;
    m_cy = cy;
    m_dataWidth = cx - 2 * GetMarginX() - Metric(RGM_SCROLLWIDTH) - Metric(RGM_SCROLLGAP) - 1;
    m_rowHeight = Metric(RGM_LINEHEIGHT);
    FitRowNumbers();
    ComputeColumnOffsets();
    BuildRows();
    LayoutRows();
    if (hadFocus && GetRowCount() > 0) {
        if (frec > GetRecordCount() - 1)
            frec = GetRecordCount() - 1;
        m_suppressFocus = TRUE;
        SetFocusCell(fcol, frec);
    }
}

CRGuiGRow* CRGuiGrid::GetRow(int row)
{
    return row >= 0 && row < GetCount() ? static_cast<CRGuiGRow*>(GetChild(row)) : nullptr;
}

CRGui* CRGuiGrid::GetCell(int col, int row)
{
    CRGuiGRow* r = GetRow(row);
    return r ? r->GetChild(col) : nullptr;
}

// Climbs from w until the grandparent is this grid, so a widget nested inside a cell gives that
// cell. A null widget, a row or a widget elsewhere gives FALSE and leaves the outputs alone;
// either output may be null.
BOOL CRGuiGrid::LocateCell(CRGui* w, int* col, int* line)
{
    for (; w; w = w->m_parent) {
        CRGuiCont* row = w->m_parent;
        if (row && row->m_parent == this) {
            if (col)
                *col = w->m_index;
            if (line)
                *line = row->m_index;
            return TRUE;
        }
    }
    return FALSE;
}

// On FALSE the outputs are not written, which is why callers that read them afterwards start them
// at -1.
BOOL CRGuiGrid::GetFocusCell(int* col, int* row, int* rec)
{
    if (!m_root || !m_root->GetFocusWidget())
        return FALSE;
    int c, l;
    if (!LocateCell(m_root->GetFocusWidget(), &c, &l))
        return FALSE;
    if (col)
        *col = c;
    if (row)
        *row = l;
    if (rec)
        *rec = GetTopRecord() + l;
    return TRUE;
}

// Scrolls no further than needed: with 10 rows from record 0, record 12 makes the top 3 and lands
// on the last line, while a record above the page becomes the top line. Arguments out of range do
// nothing.
void CRGuiGrid::SetFocusCell(int col, int rec)
{
    if (!m_root || !m_source || col < 0 || col >= GetDisplayCount() || rec < 0 || rec >= GetRecordCount() ||
        GetRowCount() == 0)
        return;
    EnsureColumnVisible(col);
    const int top = GetTopRecord(), rows = GetRowCount();
    if (rec < top)
        m_source->SetTopRecord(rec);
    else if (rec >= top + rows)
        m_source->SetTopRecord(rec - rows + 1);
    // The cells now stand for other records and must read them before one gets the focus, since
    // its editor starts from the cell's text.
    if (GetTopRecord() != top) {
        LayoutRows();
        Refresh(0);
        Repaint();
    }
    if (CRGui* cell = GetCell(col, rec - GetTopRecord()))
        m_root->SetFocusWidget(cell, TRUE);
}

void CRGuiGrid::Repaint()
{
    Invalidate();
}

BOOL CRGuiGrid::Refresh(int flags)
{
    const BOOL changed = CRGuiCont::Refresh(flags);
    m_refreshPending = FALSE;
    // Keeps the bar on the real top record, which the source may have changed itself.
    if (m_vScroll)
        m_vScroll->m_pos = GetTopRecord();
    return changed;
}

// Horizontal scrolling by whole columns.

BOOL CRGuiGrid::IsColumnVisible(int k, int first)
{
    // By default -1 asks about the current scroll state; ScrollHorizontally passes a first column
    // it has not applied yet.
    if (first == -1)
        first = m_firstColumn;
    // The first column counts as visible even when it is wider than the span; otherwise loops that
    // look for a visible column would have nowhere to stop.
    if (k == first)
        return TRUE;
    if (k < first || k >= GetDisplayCount() || first < 0)
        return FALSE;
    return GetSpan() + m_display[first]->m_left >= m_display[k]->m_left + m_display[k]->m_width;
}

// Moves the first column left as long as everything from there to the last column still fits, so
// that no blank space opens on the right. With widths 50, 80 and 40 and a span of 135, column 2
// becomes 1 (172 - 51 = 121 fits) and stays there (172 does not).
int CRGuiGrid::FitFromRight(int i)
{
    while (i > 0 && i - 1 < GetDisplayCount() && GetSpan() >= m_totalWidth - m_display[i - 1]->m_left)
        --i;
    return i;
}

void CRGuiGrid::SetFirstColumn(int i)
{
    const int old = m_firstColumn;
    const int n = GetDisplayCount();
    if (n > 0 && GetSpan() < m_totalWidth) {
        // An index past the end is cut to the last column before FitFromRight adjusts it.
        i = FitFromRight(i < n ? i : n - 1);
        if (i < 0)
            i = 0;
        m_firstColumn = i;
        m_scrollX = m_display[i]->m_left;
        m_hBarShown = TRUE;
        UpdateHScroll();
    } else {
        m_firstColumn = 0;
        m_scrollX = 0;
        m_hBarShown = FALSE;
    }
    if (m_firstColumn != old)
        LayoutRows();
}

// Scrolls by as few columns as possible and tells whether it did. With widths 50, 80 and 40 and a
// span of 135, going from column 0 to column 2 makes 1 the first, as 135 + 51 reaches the end at
// 172. The loop stops at k itself, so a column wider than the span is shown from its left edge.
BOOL CRGuiGrid::EnsureColumnVisible(int k)
{
    const int old = m_firstColumn;
    if (k < 0 || k >= GetDisplayCount())
        return FALSE;
    if (k < m_firstColumn) {
        m_firstColumn = k;
    } else {
        while (m_firstColumn < k &&
               GetSpan() + m_display[m_firstColumn]->m_left < m_display[k]->m_left + m_display[k]->m_width)
            ++m_firstColumn;
    }
    if (m_firstColumn == old)
        return FALSE;
    m_scrollX = m_display[m_firstColumn]->m_left;
    UpdateHScroll();
    LayoutRows();
    return TRUE;
}

// Rounds the bar's pixel position to a whole column: the first one whose middle lies beyond it.
// With columns of 50 and 80 at 0 and 51, position 20 gives column 0 (middle 25) and position 30
// gives column 1. A thumb at the far end starts from the last column, and FitFromRight then fills
// the view.
int CRGuiGrid::ColumnFromScrollPos()
{
    const int n = GetDisplayCount();
    if (n == 0)
        return 0;
    const int p = m_hScroll->m_pos;
    if (p <= 0)
        return 0;
    int result = n - 1;
    if (p + m_hScroll->m_page < m_totalWidth) {
        for (int i = 0; i <= n - 2; ++i) {
            if (m_display[i]->m_left + m_display[i]->m_width / 2 > p) {
                result = i;
                break;
            }
        }
    }
    return FitFromRight(result);
}

// A column left of the view becomes the first one; any other moves left until it is fully visible.
// The line is limited to the page, so callers may pass the line a record would have had outside
// it.
void CRGuiGrid::FocusCellNear(int k, int line, BOOL force)
{
    if (!m_root || GetRowCount() == 0)
        return;
    int c = m_firstColumn;
    if (k >= m_firstColumn) {
        c = k < GetDisplayCount() ? k : GetDisplayCount() - 1;
        while (c > m_firstColumn && !IsColumnVisible(c))
            --c;
    }
    if (line < 0)
        line = 0;
    if (line > GetRowCount() - 1)
        line = GetRowCount() - 1;
    if (CRGui* cell = GetCell(c, line))
        m_root->SetFocusWidget(cell, force);
}

BOOL CRGuiGrid::IsRectVisible(const RECT* rect)
{
    if (!rect)
        return CRGui::IsRectVisible(nullptr);
    CalcRects();
    if (rect->left < m_bodyRect.left || rect->right > m_bodyRect.right || rect->top < m_bodyRect.top ||
        rect->bottom > m_bodyRect.bottom)
        return FALSE;
    // Lying in the body is not enough: the parents may cut the rectangle off as well.
    return m_parent ? m_parent->IsRectVisible(rect) : TRUE;
}

// Counts in whole columns how far the contents must move to bring rect into the body, then lets
// the base class do the same for the outer containers.
void CRGuiGrid::EnsureVisible(const RECT* rect)
{
    if (!rect) {
        CRGui::EnsureVisible(nullptr);
        return;
    }
    CalcRects();
    const int n = GetDisplayCount();
    int first = m_firstColumn;
    int shift = 0;
    const int bodyLeft = m_bodyRect.left + RowNumberWidth();
    if (m_hBarShown && n > 0) {
        if (rect->left < bodyLeft) {
            // Each column brought back moves the contents right by its width and line. A rect
            // starting 51 pixels left of the cell area needs one column of 50.
            while (first > 0 && rect->left + shift < bodyLeft) {
                --first;
                shift += m_display[first]->m_width + 1;
            }
        } else {
            while (rect->right + shift > m_bodyRect.right && first < n - 1) {
                const int step = m_display[first]->m_width + 1;
                // Stops before the left edge would go under the row numbers: for a rect wider than
                // the view, its beginning matters more than its end.
                if (rect->left + shift - step < bodyLeft)
                    break;
                shift -= step;
                ++first;
            }
        }
    }
    if (shift == 0) {
        CRGui::EnsureVisible(rect);
        return;
    }
    SetFirstColumn(first);
    LayoutRows();
    // The rect was measured before the scrolling, so it is moved along with the cells before the
    // parents see it.
    RECT shifted = *rect;
    ::OffsetRect(&shifted, shift, 0);
    CRGui::EnsureVisible(&shifted);
    Repaint();
}

// Commands.

void CRGuiGrid::ScrollVertically()
{
    // The bar's position is the request and the source's top record the present state; if they
    // agree, just the bar is painted again.
    const int newTop = m_vScroll->m_pos;
    const int top = GetTopRecord();
    if (newTop == top || !m_source) {
        if (m_root)
            m_root->InvalidateArea(&m_vBarRect);
        return;
    }
    int fc = -1, fl = -1;
    BOOL took = FALSE;
    if (GetFocusCell(&fc, &fl, nullptr)) {
        m_suppressFocus = TRUE;
        if (!m_root->SetFocusWidget(nullptr, FALSE)) {
            // The focus widget refuses (an invalid value): the bar snaps back and the editor
            // keeps the keys.
            m_suppressFocus = FALSE;
            m_vScroll->m_pos = top;
            m_root->InvalidateArea(&m_vBarRect);
            if (m_root->m_activeCtrl)
                m_root->m_activeCtrl->Focus();
            return;
        }
        took = TRUE;
    }
    const int newLine = fl + top - newTop;
    m_source->SetTopRecord(newTop);
    LayoutRows();
    Refresh(0);
    if (took) {
        // OnFocusChange used up the flag when the focus was dropped, so it is set again for the
        // return.
        m_suppressFocus = TRUE;
        FocusCellNear(fc, newLine, TRUE);
    }
    Repaint();
}

void CRGuiGrid::ScrollHorizontally()
{
    const int nf = ColumnFromScrollPos();
    if (nf == m_firstColumn) {
        if (m_root)
            m_root->InvalidateArea(&m_hBarRect);
        // The thumb was moved by less than a column; this puts it back on the column's edge.
        UpdateHScroll();
        return;
    }
    int fc = -1, fl = -1;
    if (GetFocusCell(&fc, &fl, nullptr)) {
        // While the focused column stays in view the editor just moves along and keeps its typing.
        // Otherwise the text has to be committed first, and a refusal restores the bar and gives
        // the editor the keys again.
        if (IsColumnVisible(fc, nf)) {
            SetFirstColumn(nf);
            m_root->PositionEditor(TRUE);
        } else if (m_root->CanLoseFocus()) {
            SetFirstColumn(nf);
            m_suppressFocus = TRUE;
            FocusCellNear(fc, fl, TRUE);
        } else {
            UpdateHScroll();
            if (m_root->m_activeCtrl)
                m_root->m_activeCtrl->Focus();
        }
    } else {
        SetFirstColumn(nf);
    }
    Repaint();
}

// Lets Tab run on past the last cell of the page: it scrolls by one record and goes to the first
// column of the new last line. With 10 rows from record 0 of 25, the focus moves from record 9 to
// record 10. FALSE lets the command take its normal way.
BOOL CRGuiGrid::PageDown()
{
    int fc, fl;
    if (!m_source || !GetFocusCell(&fc, &fl, nullptr) || fl != GetRowCount() - 1 || fc != GetDisplayCount() - 1)
        return FALSE;
    const int top = GetTopRecord();
    // The order matters: the focus is dropped, which commits the text, after it is known that
    // another record follows.
    if (top + GetRowCount() >= GetRecordCount() || !m_root->SetFocusWidget(nullptr, FALSE))
        return FALSE;
    m_source->SetTopRecord(top + 1);
    LayoutRows();
    Refresh(0);
    Repaint();
    if (CRGui* cell = GetCell(0, GetRowCount() - 1)) {
        EnsureColumnVisible(0);
        m_root->SetFocusWidget(cell, FALSE);
    }
    return TRUE;
}

// The counterpart of PageDown: from the first cell of the page to the last column of the record
// above it.
BOOL CRGuiGrid::PageUp()
{
    int fc, fl;
    if (!m_source || !GetFocusCell(&fc, &fl, nullptr) || fl != 0 || fc != 0)
        return FALSE;
    const int top = GetTopRecord();
    if (top <= 0 || !m_root->SetFocusWidget(nullptr, FALSE))
        return FALSE;
    m_source->SetTopRecord(top - 1);
    LayoutRows();
    Refresh(0);
    Repaint();
    if (CRGui* cell = GetCell(GetDisplayCount() - 1, 0)) {
        EnsureColumnVisible(GetDisplayCount() - 1);
        m_root->SetFocusWidget(cell, FALSE);
    }
    return TRUE;
}

BOOL CRGuiGrid::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    switch (code) {
    case RGC_SCROLLLINES: {
        if (!m_vBarShown || !m_vScroll)
            break;
        // Computed in 64 bits, then limited to one page either way: a request for -500 lines with
        // a page of 10 moves by -10. Clamp then keeps the position within the bar's range.
        long long delta = static_cast<long long>(arg) * m_vScroll->m_step;
        if (delta > m_vScroll->m_page)
            delta = m_vScroll->m_page;
        if (delta < -m_vScroll->m_page)
            delta = -m_vScroll->m_page;
        m_vScroll->m_pos += static_cast<int>(delta);
        m_vScroll->Clamp();
        ScrollVertically();
        return TRUE;
    }
    case RGC_VSCROLL:
        if (m_vScroll)
            ScrollVertically();
        return TRUE;
    case RGC_HSCROLL:
        ScrollHorizontally();
        return TRUE;
    case RGC_FOCUSNEXT:
        if (PageDown())
            return TRUE;
        break;
    case RGC_FOCUSPREV:
        if (PageUp())
            return TRUE;
        break;
    case RGC_HDRAG:
        Resize(static_cast<int>(arg));
        return TRUE;
    case RGC_CONTEXTMENU:
        if (OpenMenus(reinterpret_cast<const POINT*>(arg)))
            return TRUE;
        return FALSE;
    default:
        break;
    }
    return CRGui::OnCommand(code, arg, data);
}

void CRGuiGrid::OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus)
{
    CRGuiCont::OnFocusChange(oldFocus, newFocus);
    // The flag works once: the change it covers leaves the anchor and selection alone, and the
    // next one counts again.
    if (m_suppressFocus) {
        m_suppressFocus = FALSE;
        return;
    }
    int c, l;
    if (m_root && newFocus.GetWidget() && LocateCell(newFocus.GetWidget(), &c, &l)) {
        m_anchorCol = c;
        m_anchorRec = GetTopRecord() + l;
    }
    // A right edge of -1 stands for no selection. It is invalidated before it is emptied, while
    // its area is still known.
    if (m_selection.right >= 0) {
        InvalidateSelection();
        ::SetRect(&m_selection, 0, 0, -1, -1);
    }
    if (m_root)
        m_root->PostToParent(RGUI_GRID_FOCUS_COMMAND, 0);
}

BOOL CRGuiGrid::OnMouse(int event, UINT flags, int x, int y)
{
    CalcRects();
    if (event == RGM_LDOWN) {
        // Selection gestures go before the cells, which would otherwise take the press and move
        // the focus, clearing the selection.
        if (flags & MK_SHIFT) {
            if (ExtendSelection(x, y))
                return TRUE;
        } else if (m_selection.right >= 0 && StartSelectionDrag(x, y)) {
            return TRUE;
        }
    }
    POINT p = {x, y};
    // Cells only take the mouse inside the body, right of the row numbers: cells scrolled
    // to the left lie there too.
    RECT cells = m_bodyRect;
    cells.left += RowNumberWidth();
    if (::PtInRect(&cells, p) && CRGuiCont::OnMouse(event, flags, x, y))
        return TRUE;
    if (::PtInRect(&m_headerRect, p) && OnHeaderMouse(event, flags, x, y))
        return TRUE;
    if (!m_root)
        return FALSE;
    if (event == RGM_LDOWN && m_vBarShown && ::PtInRect(&m_vBarRect, p)) {
        m_root->SetMouseHandler(new CRGuiMsHndlrVSB(this, &m_vBarRect, m_vScroll, x, y));
        m_root->InvalidateArea(&m_vBarRect);
        return TRUE;
    }
    if (event == RGM_LDOWN && m_hBarShown && ::PtInRect(&m_hBarRect, p)) {
        // The drag begins with figures that match the present columns.
        UpdateHScroll();
        m_root->SetMouseHandler(new CRGuiMsHndlrHSB(this, &m_hBarRect, m_hScroll, x, y));
        m_root->InvalidateArea(&m_hBarRect);
        return TRUE;
    }
    // The corner beside the header, above the vertical bar, answers the right button with the
    // grid's context menu.
    if (event == RGM_RDOWN && x >= m_headerRect.right && y < m_headerRect.bottom && y >= m_headerRect.top) {
        RECT r = {m_headerRect.right, m_headerRect.top, m_vBarRect.right, m_headerRect.bottom};
        m_root->SetMouseHandler(new CRGuiMsHndlrCMenu(this, &r));
        return TRUE;
    }
    return FALSE;
}

void CRGuiGrid::RemoveRecord(int rec)
{
    if (!m_source || rec < 0 || rec >= GetRecordCount())
        return;
    const int line = rec - GetTopRecord();
    int fc = -1, fl = -1, frec = -1;
    BOOL took = FALSE;
    // The focus is dropped when it is on the removed line or below, as those cells change their
    // record. Lines above keep theirs and need no change.
    if (line >= 0 && line < GetRowCount() && GetFocusCell(&fc, &fl, &frec) && fl >= line) {
        // Records after the removed one move up: removing 5 turns a focus on 7 into 6. A focus on
        // 5 stays at 5, now the record that followed.
        if (frec > rec)
            --frec;
        m_suppressFocus = TRUE;
        took = m_root->SetFocusWidget(nullptr, FALSE);
        if (!took)
            m_suppressFocus = FALSE;
    }
    m_source->RemoveRecord(rec);
    // The records under the page moved: every cell reads its record again.
    m_refreshPending = TRUE;
    BuildRows();
    Relayout();
    Repaint();
    if (took) {
        int newLine = frec - GetTopRecord();
        // After the last record is removed the focus goes to the line above. With no rows left
        // this gives -1 and nothing is focused.
        if (newLine > GetRowCount() - 1)
            newLine = GetRowCount() - 1;
        if (newLine >= 0)
            if (CRGui* cell = GetCell(fc, newLine))
                m_root->SetFocusWidget(cell, FALSE);
    }
}

void CRGuiGrid::Reload(int row)
{
    int fc = -1, fl = -1;
    DropFocus(&fc, &fl);
    const int oldTop = GetTopRecord();
    BuildRows();
    LayoutRows();
    Refresh(0);
    Repaint();
    const int line = row + oldTop - GetTopRecord();
    if (fc >= 0 && m_root)
        if (CRGui* cell = GetCell(fc, line))
            m_root->SetFocusWidget(cell, FALSE);
}

// Painting.

void CRGuiGrid::Draw(const RECT* clip)
{
    if (!m_root)
        return;
    if (m_refreshPending)
        Refresh(0);
    CalcRects();
    RECT r;
    GetRect(&r);
    DrawBack(&r, m_focusWithin);
    const UINT barState = m_focusWithin ? 1u : 0u;
    const COLORREF line = m_root->m_colors[RGC_CLR_LINE];
    DrawHeader(clip);
    RECT strip = {m_headerRect.right + 1, m_headerRect.top, r.right, m_headerRect.bottom};
    m_root->FillFieldRect(&strip);
    m_root->DrawLineColor(m_headerRect.right, m_headerRect.top, m_headerRect.right, m_headerRect.bottom, line);
    m_root->DrawLineColor(r.left, m_headerRect.bottom, r.right, m_headerRect.bottom, line);
    // A clip within the header needs nothing below; the tests that follow skip the bars or the
    // body in the same way.
    if (clip && clip->bottom <= m_headerRect.bottom)
        return;
    if (!clip || clip->right > m_bodyRect.right) {
        if (m_vBarShown)
            m_vScroll->Draw(&m_vBarRect, barState);
        else
            m_root->FillFieldRect(&m_vBarRect);
        RECT gap = {m_bodyRect.right + 1, m_bodyRect.top, m_vBarRect.left, m_bodyRect.bottom};
        m_root->FillFieldRect(&gap);
        m_root->DrawLineColor(m_bodyRect.right, m_bodyRect.top, m_bodyRect.right, m_bodyRect.bottom, line);
        RECT corner = {m_bodyRect.right, m_bodyRect.bottom, r.right, r.bottom};
        m_root->FillFieldRect(&corner);
    }
    if (clip && clip->left >= m_bodyRect.right)
        return;
    if (!clip || clip->bottom > m_bodyRect.bottom) {
        if (m_hBarShown)
            m_hScroll->Draw(m_root, &m_hBarRect, barState);
        else
            m_root->FillFieldRect(&m_hBarRect);
        RECT gap = {m_bodyRect.left, m_bodyRect.bottom + 1, m_bodyRect.right, m_hBarRect.top};
        m_root->FillFieldRect(&gap);
        m_root->DrawLineColor(m_bodyRect.left - 1, m_bodyRect.bottom, m_vBarRect.right + 1, m_bodyRect.bottom, line);
    }
    if (!Intersects(m_bodyRect, clip))
        return;
    RECT bodyClip = m_bodyRect;
    // One pixel more at the top takes in the header's line, so a frame edge lying on it is not cut
    // off.
    bodyClip.top -= 1;
    int saved[2];
    m_root->PushClip(&bodyClip, saved);
    int bottom = m_bodyRect.top;
    CRGuiGRow* focusRow = nullptr;
    // The column lines are drawn once down each run of rows with the same columns rather than
    // a segment per cell. A run spans the one-pixel gaps between its rows, which the row lines
    // cover in the same colour anyway, so only lines inside the row lines' span are left to
    // the run, and only while lines overwrite pixels (no raster operation).
    BOOL leaveLines = FALSE;
    // Without a DC leaveLines stays FALSE and the rows draw their own lines.
    if (CDC* dc = m_root->GetPaintDC())
        leaveLines = dc->GetROP2() == R2_COPYPEN;
    m_root->ReleasePaintDC();
    std::vector<int> runLines, rowLines;
    int runTop = 0, runBottom = 0;
    auto drawRun = [&] {
        for (int x : runLines)
            m_root->DrawLineColor(x, runTop, x, runBottom, line);
        runLines.clear();
    };
    for (int i = 0; i < GetCount(); ++i) {
        CRGuiGRow* row = static_cast<CRGuiGRow*>(GetChild(i));
        RECT rr;
        row->GetRect(&rr);
        if (Intersects(rr, clip)) {
            rowLines.clear();
            if (leaveLines && row->DrawLeavingLines(clip, m_bodyRect.left, m_bodyRect.right, rowLines)) {
                // A run goes on while the columns agree and the row starts right below: rows 17 to
                // 29 and 30 to 42 make one line from 17 to 42. Otherwise the finished run is drawn
                // and this row begins a new one.
                if (!runLines.empty() && rowLines == runLines && (rr.top == runBottom || rr.top == runBottom + 1)) {
                    runBottom = rr.bottom;
                } else {
                    drawRun();
                    runLines.swap(rowLines);
                    runTop = rr.top;
                    runBottom = rr.bottom;
                }
            } else {
                drawRun();
                row->Draw(clip);
            }
        }
        // The last line drawn is still this row's line, as before.
        if (!Intersects(rr, clip) || i + 1 == GetCount())
            drawRun();
        m_root->DrawLineColor(m_bodyRect.left, rr.bottom, m_bodyRect.right, rr.bottom, line);
        bottom = rr.bottom + 1;
        if (row->m_focusWithin)
            focusRow = row;
    }
    if (bottom < m_bodyRect.bottom) {
        RECT rest = {m_bodyRect.left, bottom, m_bodyRect.right, m_bodyRect.bottom};
        m_root->FillFieldRect(&rest);
    }
    // Drawn after the rows, which would paint over the outline.
    RECT sel;
    if (GetSelectionRect(&sel))
        m_root->DrawFrame(&sel, kSelectionOutline);
    m_root->PopClip(saved);
    if (focusRow) {
        int c;
        if (LocateCell(m_root->GetFocusWidget(), &c, nullptr)) {
            CRGui* cell = focusRow->GetChild(c);
            RECT f;
            cell->GetRect(&f);
            ::InflateRect(&f, 2, 2);
            // The focus frame lies outside its cell, so it gets a clip of its own, wider than the
            // body at top and bottom. On the left it ends at the row numbers.
            RECT frameClip = {m_bodyRect.left + RowNumberWidth(), r.top - 2, m_bodyRect.right, r.bottom + 2};
            m_root->PushClip(&frameClip, saved);
            // Two nested frames, 2 pixels and 1 pixel outside the cell, make one of double
            // thickness that leaves the cell's contents free.
            m_root->DrawFrame(&f, kFocusFrame);
            ::InflateRect(&f, -1, -1);
            m_root->DrawFrame(&f, kFocusFrame);
            m_root->PopClip(saved);
        }
    }
}

void CRGuiGrid::DrawHeader(const RECT*)
{
    int saved[2];
    m_root->PushClip(&m_headerRect, saved);
    const int count = GetRecordCount();
    RECT sel;
    // Captions are highlighted when the selection runs from the first record to the last, that is,
    // when whole columns are selected.
    const BOOL allRecords = GetClampedSelection(&sel) && sel.top == 0 && sel.bottom == count - 1;
    int end = m_headerRect.left;
    if (RowNumberWidth() > 0) {
        RECT corner = {m_headerRect.left, m_headerRect.top, m_headerRect.left + RowNumberWidth(), m_headerRect.bottom};
        // Line -1 tells the root that this is the corner above the row numbers, not a record.
        m_root->DrawRowHeaderCell(this, -1, &corner, "");
        end = corner.right;
    }
    for (int i = m_firstColumn; i < GetDisplayCount(); ++i) {
        const CRGuiGridColDsp* e = m_display[i];
        // The same sum as in CRGuiGRow::CalcSize; the two must agree or captions and cells would
        // drift apart while scrolling.
        const int left = m_headerRect.left + RowNumberWidth() - m_scrollX + e->m_left;
        if (left >= m_headerRect.right)
            break;
        RECT cell = {left, m_headerRect.top, left + e->m_width, m_headerRect.bottom};
        const BOOL highlight = allRecords && i >= sel.left && i <= sel.right;
        const char* caption = e->m_column >= 0 && e->m_column < GetColumnCount() ? static_cast<const char*>(m_columns[e->m_column]->m_caption) : "";
        m_root->DrawHeaderCell(&cell, caption, GetFontIndex(), highlight);
        m_root->DrawLineColor(cell.right, cell.top, cell.right, cell.bottom, m_root->m_colors[RGC_CLR_LINE]);
        end = cell.right + 1;
    }
    if (end < m_headerRect.right) {
        RECT rest = {end, m_headerRect.top, m_headerRect.right, m_headerRect.bottom};
        m_root->FillFieldRect(&rest);
    }
    m_root->PopClip(saved);
}
