// CRGuiGridSel.cpp: what the user does to a grid beyond reading and typing: Shift-click
// selections of display columns x records, dragging a selection out as CSV text, resizing
// columns by their header edges, inserting, adding and deleting displayed columns from the
// header menus, and the column state ("ColDsp") exchange.
#include "widgets/CRGuiGrid.h"

#include "widgets/CRCsv.h"
#include "widgets/CRGuiCnfg.h"
#include "widgets/CRGuiCnfgExchange.h"
#include "widgets/CRGuiMenuItem.h"
#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiRoot.h"

#include "foundation/SysClipboard.h"
#include "platform/mfc/COleDataSource.h"

// Keeps the grid's selection, a rectangle of display columns and record numbers, and edits its
// list of displayed columns. The stored rectangle may outlive the records and columns it was made
// for, so painting, hit tests and the CSV export go through the clamped copy. Mouse positions
// become columns through one hit test that the selection, the drag and the menus share. Menu edits
// and a restored state change the display entries first and then rebuild cells, offsets and
// layout; the menus release the focus before the change and set it again after the rebuild.
BOOL CRGuiGrid::GetSelection(RECT* out)
{
    *out = m_selection;
    return m_selection.right >= 0;
}

void CRGuiGrid::SetSelection(const RECT* r)
{
    // Called before and after the change, so that both the old area and the new one are repainted.
    InvalidateSelection();
    if (r)
        m_selection = *r;
    else
        ::SetRect(&m_selection, 0, 0, -1, -1);
    InvalidateSelection();
}

// All four edges are inclusive, and a negative right edge means no selection. The stored rectangle
// is left as it is: records 3 to 9 in a table of 6 records come out as 3 to 5. With no records the
// bottom becomes -1, above the top, and the result is FALSE.
BOOL CRGuiGrid::GetClampedSelection(RECT* out)
{
    if (m_selection.right < 0)
        return FALSE;
    const int n = GetDisplayCount(), count = GetRecordCount();
    RECT s = m_selection;
    if (s.left < 0)
        s.left = 0;
    if (s.right > n - 1)
        s.right = n - 1;
    if (s.top < 0)
        s.top = 0;
    if (s.bottom > count - 1)
        s.bottom = count - 1;
    if (s.left > s.right || s.top > s.bottom)
        return FALSE;
    *out = s;
    return TRUE;
}

// True when the selection spans every displayed column and includes the record on this page line.
// Line -1 asks whether the whole table is selected.
BOOL CRGuiGrid::IsRowSelected(int line)
{
    RECT s;
    if (!GetClampedSelection(&s) || s.left != 0 || s.right != GetDisplayCount() - 1)
        return FALSE;
    if (line == -1)
        return s.top == 0 && s.bottom == GetRecordCount() - 1;
    const int rec = GetTopRecord() + line;
    return rec >= s.top && rec <= s.bottom;
}

void CRGuiGrid::GetBkColor(CRGui* who, COLORREF* colour)
{
    int c, l;
    RECT s;
    if (who != this && LocateCell(who, &c, &l) && GetClampedSelection(&s)) {
        const int rec = GetTopRecord() + l;
        if (c >= s.left && c <= s.right && rec >= s.top && rec <= s.bottom) {
            *colour = Colour(RGC_CLR_SELECT);
            return;
        }
    }
    CRGui::GetBkColor(who, colour);
}

// Finds the first column, from the first scrolled one, whose right edge lies beyond x. With the
// header at 0, a row-number width of 16, no scrolling and a first column 100 wide at offset 0, x =
// 115 gives column 0 and x = 116 goes on to the next. The row numbers and the space after the last
// column give -1.
int CRGuiGrid::ColumnAt(int x)
{
    if (x < m_headerRect.left + RowNumberWidth() || x >= m_headerRect.right)
        return -1;
    for (int i = m_firstColumn; i < GetDisplayCount(); ++i) {
        const int right = m_headerRect.left + RowNumberWidth() - m_scrollX + m_display[i]->m_left + m_display[i]->m_width;
        if (right > x)
            return i;
    }
    return -1;
}

BOOL CRGuiGrid::GetSelectionRect(RECT* out)
{
    RECT s;
    if (!GetClampedSelection(&s))
        return FALSE;
    const int top = GetTopRecord(), rows = GetRowCount(), pitch = m_rowHeight + 1;
    const int l1 = s.top - top, l2 = s.bottom - top;
    if (rows == 0 || l2 < 0 || l1 >= rows)
        return FALSE;
    const int x0 = m_bodyRect.left + RowNumberWidth() - m_scrollX;
    out->left = x0 + m_display[s.left]->m_left - 1;
    out->right = x0 + m_display[s.right]->m_left + m_display[s.right]->m_width + 1;
    // An end that lies off the page is pushed outside the body, so that no selection edge appears
    // at the page limit.
    out->top = l1 < 0 ? m_bodyRect.top - 10 : m_bodyRect.top + l1 * pitch - 1;
    out->bottom = l2 >= rows ? m_bodyRect.bottom + 100 : m_bodyRect.top + l2 * pitch + m_rowHeight + 1;
    return TRUE;
}

void CRGuiGrid::InvalidateSelection()
{
    if (!m_root)
        return;
    CalcRects();
    RECT r;
    if (GetSelectionRect(&r)) {
        ::InflateRect(&r, 1, 1);
        m_root->InvalidateArea(&r);
    }
    // Goes on even when no selected record is on the page, because the header and the row-number
    // strip lie outside the cell rectangle and depend on the full extent.
    RECT s;
    if (!GetClampedSelection(&s))
        return;
    if (s.top == 0 && s.bottom == GetRecordCount() - 1)
        m_root->InvalidateArea(&m_headerRect);
    if (RowNumberWidth() > 0 && s.left == 0 && s.right == GetDisplayCount() - 1) {
        RECT strip = {m_bodyRect.left, m_bodyRect.top, m_bodyRect.left + RowNumberWidth(), m_bodyRect.bottom};
        m_root->InvalidateArea(&strip);
    }
}

// Shift-click: the corner selects everything, the header whole columns, the row numbers whole
// records, and a cell the block between it and the anchor. A click that fits none of these clears
// the selection and returns FALSE.
BOOL CRGuiGrid::ExtendSelection(int x, int y)
{
    InvalidateSelection();
    const int n = GetDisplayCount(), count = GetRecordCount();
    const BOOL has = m_selection.right >= 0;
    RECT s = m_selection;
    BOOL made = FALSE;
    POINT p = {x, y};
    if (n > 0 && count > 0 && ::PtInRect(&m_headerRect, p)) {
        if (x < m_headerRect.left + RowNumberWidth()) {
            ::SetRect(&s, 0, 0, n - 1, count - 1);
            made = TRUE;
        } else {
            const int c = ColumnAt(x);
            if (c >= 0) {
                // A selection that does not cover all records is replaced by this one column.
                // Otherwise one edge moves: with columns 2 to 4 selected, a click on 6 gives 2 to
                // 6, on 3 gives 2 to 3, and on 1 gives 1 to 4.
                if (!has || s.top != 0 || s.bottom != count - 1) {
                    ::SetRect(&s, c, 0, c, count - 1);
                } else if (s.left < c) {
                    s.right = c;
                } else {
                    s.left = c;
                }
                made = TRUE;
            }
        }
    } else if (n > 0 && count > 0 && ::PtInRect(&m_bodyRect, p)) {
        const int line = (y - m_bodyRect.top) / (m_rowHeight + 1);
        if (line < GetRowCount()) {
            const int rec = GetTopRecord() + line;
            if (x >= m_bodyRect.left + RowNumberWidth()) {
                const int c = ColumnAt(x);
                // Needs an anchor other than the clicked cell; clicking the anchor itself leaves
                // nothing selected.
                if (c >= 0 && m_anchorCol >= 0 && m_anchorRec >= 0 && (c != m_anchorCol || rec != m_anchorRec)) {
                    ::SetRect(&s, c, rec, m_anchorCol, m_anchorRec);
                    made = TRUE;
                }
            } else {
                // Whole records extend as whole columns do: with 5 to 8 selected, record 3 gives 3
                // to 8 and record 6 gives 5 to 6.
                if (!has || s.left != 0 || s.right != n - 1) {
                    ::SetRect(&s, 0, rec, n - 1, rec);
                } else if (s.top < rec) {
                    s.bottom = rec;
                } else {
                    s.top = rec;
                }
                made = TRUE;
            }
        }
    }
    if (!made) {
        ::SetRect(&m_selection, 0, 0, -1, -1);
        return FALSE;
    }
    // The clicked cell may lie left of or above the anchor. Anchor column 3, record 7 and a click
    // on column 1, record 9 become columns 1 to 3, records 7 to 9.
    if (s.left > s.right)
        std::swap(s.left, s.right);
    if (s.top > s.bottom)
        std::swap(s.top, s.bottom);
    m_selection = s;
    InvalidateSelection();
    return TRUE;
}

// Reads the text through a temporary row of cells, so records outside the visible page can be
// exported too. Without a source or a selection the CSV stays empty.
void CRGuiGrid::BuildSelectionCsv(CRCsv& csv)
{
    csv.Reset();
    RECT s;
    if (!m_source || !GetClampedSelection(&s))
        return;
    const int top = GetTopRecord();
    CRGuiGRow* temp = new CRGuiGRow(this);
    temp->SetParent(this, 0);
    BuildCells(temp);
    for (int r = s.top; r <= s.bottom; ++r) {
        m_source->SetTopRecord(r);
        for (int c = s.left; c <= s.right; ++c) {
            CString text;
            if (CRGui* cell = temp->GetChild(c)) {
                cell->Refresh(0);
                cell->GetText(text);
            }
            csv.AddField(text);
        }
        csv.EndRow();
    }
    // The visible page depends on the top record, so it must be put back before anything else
    // reads or paints the grid.
    m_source->SetTopRecord(top);
    delete temp;
}

// Starts a drag when the press falls on a selected cell. FALSE covers a press elsewhere, a failed
// allocation and a drag that ended without a drop.
BOOL CRGuiGrid::StartSelectionDrag(int x, int y)
{
    POINT p = {x, y};
    if (!m_root || !::PtInRect(&m_bodyRect, p) || x < m_bodyRect.left + RowNumberWidth())
        return FALSE;
    const int line = (y - m_bodyRect.top) / (m_rowHeight + 1);
    const int c = ColumnAt(x);
    RECT s;
    if (c < 0 || line >= GetRowCount() || !GetClampedSelection(&s))
        return FALSE;
    const int rec = GetTopRecord() + line;
    if (c < s.left || c > s.right || rec < s.top || rec > s.bottom)
        return FALSE;
    CRCsv csv;
    BuildSelectionCsv(csv);
    COleDataSource* source = GetDragSource();
    source->Empty();
    HGLOBAL mem = AllocGlobalText(csv.m_text);
    if (!mem)
        return FALSE;
    source->CacheGlobalData(static_cast<CLIPFORMAT>(CRCsv::GetFormat()), mem);
    RECT screen;
    GetScreenRect(&screen);
    // The drag proper begins when the pointer leaves this rectangle with the button still down.
    return source->DoDragDrop(DROPEFFECT_COPY, &screen) != DROPEFFECT_NONE;
}

// Header edges and resizing.

BOOL CRGuiGrid::OnHeaderMouse(int event, UINT, int x, int y)
{
    if (!m_root)
        return FALSE;
    if (event == RGM_RDOWN) {
        m_root->SetMouseHandler(new CRGuiMsHndlrCMenu(this, &m_headerRect));
        return TRUE;
    }
    const int half = Metric(RGM_GAP);
    POINT p = {x, y};
    // Takes the mouse if the point is within the gap on either side of the edge. The index is kept
    // for Resize, where -1 stands for the row-number column.
    auto tryEdge = [&](int edge, int index) {
        RECT strip = {edge - half, m_headerRect.top, edge + half, m_headerRect.bottom};
        if (!::PtInRect(&strip, p))
            return FALSE;
        m_draggedEdge = index;
        CRGuiMsHndlrHDrag* h = new CRGuiMsHndlrHDrag(this, &strip, RGC_HDRAG);
        h->m_start = edge;
        m_root->SetMouseHandler(h);
        return TRUE;
    };
    if (RowNumberWidth() > 0 && tryEdge(m_headerRect.left + RowNumberWidth(), -1))
        return TRUE;
    for (int i = m_firstColumn; i < GetDisplayCount(); ++i) {
        const int edge =
            m_headerRect.left + RowNumberWidth() - m_scrollX + m_display[i]->m_left + m_display[i]->m_width;
        // Edges are tried from left to right, so once one strip starts beyond the header the later
        // ones cannot be hit.
        if (edge - half > m_headerRect.right)
            break;
        if (tryEdge(edge, i))
            return TRUE;
    }
    return FALSE;
}

void CRGuiGrid::Resize(int x)
{
    CalcRects();
    CRGui* focus = m_root ? m_root->GetFocusWidget() : nullptr;
    // Must be read before the layout changes, since the new widths can move the focused cell out
    // of view.
    const BOOL visible = focus ? focus->IsRectVisible() : FALSE;
    if (m_draggedEdge == -1) {
        int w = x - m_headerRect.left;
        const int max = m_dataWidth / 4;
        if (w > max)
            w = max;
        // The minimum is applied after the maximum, so it wins in a very narrow grid: a data width
        // of 12 gives a maximum of 3, but the column still gets 4.
        if (w < 4)
            w = 4;
        m_rowNumberWidth = w;
    } else if (m_draggedEdge >= 0 && m_draggedEdge < GetDisplayCount()) {
        CRGuiGridColDsp* e = m_display[m_draggedEdge];
        int w = x - (m_headerRect.left + RowNumberWidth() + e->m_left - m_scrollX);
        // Keeps a column within the space beside the row numbers: a data width of 400 and row
        // numbers of 16 allow 380.
        const int max = m_dataWidth - RowNumberWidth() - 4;
        if (w > max)
            w = max;
        if (w < 4)
            w = 4;
        e->m_width = w;
    }
    ComputeColumnOffsets();
    LayoutRows();
    SetPos(m_x, m_y);
    if (m_root)
        m_root->ShowFocus(visible);
    Repaint();
}

// Column menus.

BOOL CRGuiGrid::OpenMenus(const POINT* p)
{
    if (!p || !m_root)
        return FALSE;
    CalcRects();
    // Menu commands destroy and rebuild cells, so the menus do not open while the focused widget
    // refuses to give up the focus.
    if (p->y >= m_headerRect.bottom || !m_root->CanLoseFocus())
        return FALSE;
    if (p->x < m_headerRect.right)
        ShowColumnMenu(p->x, p->y);
    else
        ShowAddColumnMenu(p->x, p->y);
    return TRUE;
}

// Returns the focus as display column and page line, or -1 for both, because a cell pointer would
// not survive the rebuild. Relies on OpenMenus having checked m_root.
void CRGuiGrid::DropFocus(int* col, int* row)
{
    *col = -1;
    *row = -1;
    int c, l;
    if (GetFocusCell(&c, &l, nullptr)) {
        *col = c;
        *row = l;
        m_root->SetFocusWidget(nullptr, FALSE);
    }
}

void CRGuiGrid::RebuildColumns(int col, int row)
{
    for (int i = 0; i < GetCount(); ++i)
        BuildCells(GetRow(i));
    ComputeColumnOffsets();
    UpdateHScroll();
    LayoutRows();
    SetPos(m_x, m_y);
    Refresh(0);
    Repaint();
    // Done last, when the new cells exist and are laid out. GetCell gives null if the position is
    // no longer on the page, and the focus then stays unset.
    if (col >= 0 && row >= 0 && m_root)
        if (CRGui* cell = GetCell(col, row))
            m_root->SetFocusWidget(cell, FALSE);
}

namespace {

// Item ids are firstId plus the column index, which the callers subtract again. Returns null when
// the grid has no columns.
CRGuiMenuItem* ColumnSubmenu(const CTypedPtrArray<CPtrArray, CRGuiGridCol*>& columns, UINT firstId)
{
    CRGuiMenuItem* sub = nullptr;
    for (int c = 0; c < columns.GetSize(); ++c) {
        CRGuiMenuItem* item = new CRGuiMenuItem(firstId + c, columns[c]->m_caption);
        if (sub)
            sub->Append(item);
        else
            sub = item;
    }
    return sub;
}

} // namespace

void CRGuiGrid::ShowColumnMenu(int x, int y)
{
    const int i = ColumnAt(x);
    if (i < 0)
        return;
    const int column = m_display[i]->m_column;
    const CString caption = column >= 0 && column < GetColumnCount() ? m_columns[column]->m_caption : CString();
    CString text;
    text.Format("Insert column before \"%s\"", static_cast<const char*>(caption));
    CRGuiMenuItem* menu = new CRGuiMenuItem(0, text);
    menu->m_submenu = ColumnSubmenu(m_columns, 4);
    text.Format("Delete column \"%s\"", static_cast<const char*>(caption));
    menu->AddItem(1, text, 0);
    const UINT chosen = m_root->TrackMenu(menu, x, y);
    delete menu;
    int fc, fr;
    if (chosen == 1) {
        DropFocus(&fc, &fr);
        delete m_display[i];
        m_display.RemoveAt(i);
        // Focus in the deleted column or to its right moves one to the left: deleting column 2
        // takes focus 2 to 1 and focus 3 to 2, the same column as before.
        if (fc >= i)
            --fc;
        // Deleting column 0 while it has the focus gives -1; the focus then goes to the new first
        // column. A row of -1 means there was no focus to restore.
        if (fc < 0 && GetDisplayCount() > 0 && fr >= 0)
            fc = 0;
        RebuildColumns(fc, fr);
    } else if (chosen >= 4 && static_cast<int>(chosen - 4) < GetColumnCount()) {
        DropFocus(&fc, &fr);
        CRGuiGridColDsp* e = new CRGuiGridColDsp;
        e->m_column = static_cast<int>(chosen - 4);
        m_display.InsertAt(i, e);
        // The focused column has moved one to the right, so the index follows it.
        if (fc >= i)
            ++fc;
        RebuildColumns(fc, fr);
    }
}

void CRGuiGrid::ShowAddColumnMenu(int x, int y)
{
    CRGuiMenuItem* menu = new CRGuiMenuItem(0, "Add column to end of grid");
    menu->m_submenu = ColumnSubmenu(m_columns, 100);
    const UINT chosen = m_root->TrackMenu(menu, x, y);
    delete menu;
    if (chosen >= 100 && static_cast<int>(chosen - 100) < GetColumnCount()) {
        int fc, fr;
        DropFocus(&fc, &fr);
        CRGuiGridColDsp* e = new CRGuiGridColDsp;
        e->m_column = static_cast<int>(chosen - 100);
        m_display.Add(e);
        RebuildColumns(fc, fr);
    }
}

// Column state.

void CRGuiGrid::ExchangeCnfg(const char* path, CRGuiCnfg* store, BOOL save)
{
    // The state is the row-number width followed by a column index and width for each display
    // entry, in display order: 16, 2, 100, 0, 80 shows column 2 and then column 0. Columns must be
    // added before a restore, because entries with an unknown index are dropped.
    if (!store)
        return;
    CString key = path ? path : "";
    AppendPathPart(key, "ColDsp");
    if (save) {
        CString text;
        AppendInt(text, m_rowNumberWidth);
        for (int i = 0; i < GetDisplayCount(); ++i) {
            AppendInt(text, m_display[i]->m_column);
            AppendInt(text, m_display[i]->m_width);
        }
        store->Write(key, text);
    } else {
        CString value;
        // A missing key leaves the current display untouched.
        if (store->Read(key, value)) {
            TruncateDisplay(0);
            const char* p = value;
            int rnw = ParseInt(&p);
            // Restored widths are limited as dragging limits them.
            const int maxRnw = m_dataWidth > 0 ? m_dataWidth / 4 : rnw;
            if (rnw > maxRnw)
                rnw = maxRnw;
            // Unlike dragging, which stops at 4, a restore accepts 0, which hides the row numbers.
            if (rnw < 0)
                rnw = 0;
            m_rowNumberWidth = rnw;
            while (*p) {
                const char* before = p;
                const int column = ParseInt(&p);
                if (p == before)
                    break; // an unexpected character ends the reading
                // Read before the column is checked, so that a skipped entry does not put the
                // following pairs out of step.
                int width = ParseInt(&p);
                if (column < 0 || column >= GetColumnCount())
                    continue;
                const int maxWidth = m_dataWidth > 0 ? m_dataWidth - RowNumberWidth() - 4 : width;
                if (width > maxWidth)
                    width = maxWidth;
                if (width < 4)
                    width = 4;
                CRGuiGridColDsp* e = new CRGuiGridColDsp;
                e->m_column = column;
                e->m_width = width;
                m_display.Add(e);
            }
            // Before the grid has a size there is nothing to lay out, and the widths above had no
            // upper limit.
            if (m_cx > 0)
                RebuildColumns(-1, -1);
        }
    }
    if (m_source)
        m_source->ExchangeCnfg(path, store, save);
}
