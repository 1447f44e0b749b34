// ctl_treeview_draw.cpp: the tree view's layout (rows, indent columns, images and labels), its
// hit tests and item rectangles, its drawing (dotted lines, +/- buttons, images, highlighted
// labels, focus rectangle, its own vertical scroll bar) and the drag image of an item.
#include "platform/win32/ctl_treeview_impl.h"

#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

#include <algorithm>

namespace vt::win32::detail {

namespace {

// Both LabelWidth and the TextOut calls use this inset: the measured label is 2 * 2 = 4 pixels
// wider than its text, and the text starts 2 pixels in.
constexpr int kLabelPad = 2;   // text inset inside the label rectangle
constexpr int kNoRootPad = 3;  // left margin of the top level when it has no lines or buttons
constexpr COLORREF kLineColor = RGB(0x80, 0x80, 0x80);

void Fill(HDC dc, const RECT& r, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A line of every other pixel on a checkerboard, so that crossing lines meet on a dot.
void DottedVertical(HDC dc, int x, int y0, int y1)
{
    // y1 is exclusive, so a caller that wants the pixel at y1 drawn must pass one more. With x =
    // 10, y0 = 0, y1 = 4 the dots fall on y = 0 and y = 2.
    for (int y = y0; y < y1; ++y)
        if (((x + y) & 1) == 0)
            SetPixelV(dc, x, y, kLineColor);
}

void DottedHorizontal(HDC dc, int x0, int x1, int y)
{
    for (int x = x0; x < x1; ++x)
        if (((x + y) & 1) == 0)
            SetPixelV(dc, x, y, kLineColor);
}

// The triangle is centred in the box. For the box {84, 0, 100, 16} the centre is (92, 8), so the
// up arrow has its base at y = 10 from x = 88 to 96 and its tip at (92, 6).
void Arrow(HDC dc, const RECT& box, bool up)
{
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    POINT p[3];
    if (up) {
        p[0] = {cx - 4, cy + 2};
        p[1] = {cx + 4, cy + 2};
        p[2] = {cx, cy - 2};
    } else {
        p[0] = {cx - 4, cy - 2};
        p[1] = {cx + 4, cy - 2};
        p[2] = {cx, cy + 2};
    }
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, p, 3);
    // The old brush and pen go back first, because a GDI object must not be deleted while it is
    // selected into a DC.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void RaisedBox(HDC dc, RECT box)
{
    Fill(dc, box, GetSysColor(COLOR_BTNFACE));
    DrawEdge(dc, &box, EDGE_RAISED, BF_RECT);
}

} // namespace

// ---- fonts and metrics --------------------------------------------------------------------------

HFONT TreeView::Font() const
{
    return m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Built from Font() on first use and then kept in m_bold. The cached font does not follow a later
// change of m_font, so m_bold has to be dropped whenever m_font changes.
HFONT TreeView::BoldFont() const
{
    if (!m_bold) {
        LOGFONT lf;
        // On failure the plain font is returned and nothing is cached, so the next call tries
        // again.
        if (GetObject(Font(), sizeof lf, &lf) == 0)
            return Font();
        lf.lfWeight = FW_BOLD;
        m_bold = CreateFontIndirect(&lf);
    }
    return m_bold ? m_bold : Font();
}

int TreeView::FontHeight() const
{
    // A negative m_fontHeight means "not measured yet". The result is cached, including the
    // fallback of 13, so it must be set negative again when the font changes.
    if (m_fontHeight < 0) {
        HDC dc = GetDC(m_hwnd);
        HGDIOBJ old = SelectObject(dc, Font());
        TEXTMETRIC tm;
        m_fontHeight = GetTextMetrics(dc, &tm) ? static_cast<int>(tm.tmHeight) : 13;
        SelectObject(dc, old);
        ReleaseDC(m_hwnd, dc);
    }
    return m_fontHeight;
}

int TreeView::ItemHeight() const
{
    // An explicit height wins as it stands, even when it is odd or smaller than the images.
    if (m_itemHeight > 0)
        return m_itemHeight;
    int height = FontHeight() + 3;
    int cx = 0, cy = 0;
    if (m_normal && ImageList_GetIconSize(m_normal, &cx, &cy))
        height = std::max(height, cy);
    if (m_state && ImageList_GetIconSize(m_state, &cx, &cy))
        height = std::max(height, cy);
    // Rounds up to an even height: a 13 pixel font gives 16, which stays 16, while a 17 pixel high
    // image gives 18.
    return (height + 1) & ~1;
}

int TreeView::Indent() const
{
    if (m_indent > 0)
        return m_indent;
    int cx = 0, cy = 0;
    // The column grows with the normal image: 16 pixels wide gives max(19, 19) = 19, 32 pixels
    // wide gives 35.
    if (m_normal && ImageList_GetIconSize(m_normal, &cx, &cy))
        return std::max(19, cx + 3);
    return 19;
}

bool TreeView::LinesAtRoot() const
{
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(m_hwnd, GWL_STYLE));
    // TVS_LINESATROOT has no effect alone; it needs lines or buttons to show. When this is true,
    // Layout and PaintRow add one column to the left of the top level.
    return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
}

int TreeView::ClientHeight() const
{
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    return rc.bottom - rc.top;
}

int TreeView::VisibleCount() const
{
    // Counts whole rows only: a client height of 100 with rows of 16 gives 6, although Paint also
    // draws the cut-off seventh.
    return ClientHeight() / ItemHeight();
}

int TreeView::ScrollBarWidth() const
{
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(m_hwnd, GWL_STYLE));
    if (style & TVS_NOSCROLL)
        return 0;
    // Depends on the client height and the row count, not on BodyWidth, so BodyWidth can subtract
    // this width without a circular calculation.
    return static_cast<int>(m_model.Rows().size()) > VisibleCount() ? GetSystemMetrics(SM_CXVSCROLL) : 0;
}

int TreeView::BodyWidth() const
{
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    return std::max(0, static_cast<int>(rc.right - rc.left) - ScrollBarWidth());
}

int TreeView::LabelWidth(HTREEITEM item) const
{
    const TreeModel::Item* it = m_model.Get(item);
    if (!it)
        return 0;
    HDC dc = GetDC(m_hwnd);
    // The font choice must match the one in PaintRow, or the highlight, the focus rectangle and
    // the label's hit area would not fit the drawn text.
    HGDIOBJ old = SelectObject(dc, (State(item) & TVIS_BOLD) ? BoldFont() : Font());
    SIZE size;
    GetTextExtentPoint32(dc, it->text.c_str(), static_cast<int>(it->text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(m_hwnd, dc);
    return size.cx + 2 * kLabelPad;
}

// ---- layout and hit tests -------------------------------------------------------------------------

TreeView::RowLayout TreeView::Layout(HTREEITEM item, int row) const
{
    RowLayout out;
    const int height = ItemHeight(), indent = Indent();
    // y is in client coordinates relative to the first shown row, so a row above m_top gets a
    // negative y.
    const int y = (row - m_top) * height;
    out.row = {0, y, BodyWidth(), y + height};
    const int level = std::max(0, m_model.Level(item));
    const int lineRoot = LinesAtRoot() ? 1 : 0;
    const int origin = lineRoot ? 0 : kNoRootPad;
    // The index of the column that holds this item's own line and button, or -1 for a top-level
    // item without root lines. With an indent of 19, a top-level item with root lines has column 0
    // and content at 19; a level 1 item without them has column 0 and content at 3 + 19 = 22.
    out.column = level + lineRoot - 1;
    out.contentLeft = origin + (level + lineRoot) * indent;
    int x = out.contentLeft;
    int cx = 0, cy = 0;
    // The state image index sits in bits 12 to 15, so 0x2000 gives image 2. Index 0 means no state
    // image, and the rectangle then takes no width.
    const UINT stateImage = (State(item) & TVIS_STATEIMAGEMASK) >> 12;
    if (m_state && stateImage > 0 && ImageList_GetIconSize(m_state, &cx, &cy)) {
        out.stateIcon = {x, y + (height - cy) / 2, x + cx, y + (height - cy) / 2 + cy};
        x += cx;
    }
    if (m_normal && ImageList_GetIconSize(m_normal, &cx, &cy)) {
        out.icon = {x, y + (height - cy) / 2, x + cx, y + (height - cy) / 2 + cy};
        // One pixel is left between image and label; HitTest counts that gap as part of the icon.
        x += cx + 1;
    }
    out.label = {x, y, x + LabelWidth(item), y + height};
    return out;
}

HTREEITEM TreeView::HitTest(TVHITTESTINFO* info) const
{
    if (!info)
        return nullptr;
    info->flags = 0;
    info->hItem = nullptr;
    const int x = info->pt.x, y = info->pt.y;
    if (x < 0)
        info->flags |= TVHT_TOLEFT;
    // BodyWidth leaves out the scroll bar, so a point on the bar answers TVHT_TORIGHT. Outside
    // flags can combine: (-5, -5) gives TVHT_TOLEFT | TVHT_ABOVE.
    if (x >= BodyWidth())
        info->flags |= TVHT_TORIGHT;
    if (y < 0)
        info->flags |= TVHT_ABOVE;
    if (y >= ClientHeight())
        info->flags |= TVHT_BELOW;
    if (info->flags)
        return nullptr;
    std::vector<HTREEITEM> rows = m_model.Rows();
    // Negative y has been turned away above; otherwise division toward zero would put y = -5 on
    // the first shown row. With rows of 16 and m_top = 3, y = 40 gives row 2 + 3 = 5.
    const int row = y / ItemHeight() + m_top;
    if (row >= static_cast<int>(rows.size())) {
        info->flags = TVHT_NOWHERE;
        return nullptr;
    }
    HTREEITEM item = rows[static_cast<size_t>(row)];
    const RowLayout l = Layout(item, row);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(m_hwnd, GWL_STYLE));
    info->hItem = item;
    // The tests run from left to right, and each branch relies on the earlier ones having failed,
    // so their order matters.
    if (x < l.contentLeft) {
        const int columnLeft = l.contentLeft - Indent();
        // The whole width of the item's own column counts as the button, not just the small drawn
        // box. Columns further left belong to ancestors and answer as indent.
        const bool onButton = l.column >= 0 && x >= columnLeft && (style & TVS_HASBUTTONS) && HasButton(item);
        info->flags = onButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    } else if (!IsRectEmpty(&l.stateIcon) && x < l.stateIcon.right) {
        info->flags = TVHT_ONITEMSTATEICON;
    } else if (!IsRectEmpty(&l.icon) && x < l.icon.right + 1) {
        info->flags = TVHT_ONITEMICON;
    } else if (x < l.label.right) {
        info->flags = TVHT_ONITEMLABEL;
    } else {
        info->flags = TVHT_ONITEMRIGHT;
    }
    return item;
}

bool TreeView::GetItemRect(HTREEITEM item, bool textOnly, RECT* rect) const
{
    if (!m_model.Get(item))
        return false;
    // An item without a row is refused and *rect stays untouched. An item scrolled out of view
    // still succeeds, with a rectangle outside the client area: row 1 with m_top = 3 and rows of
    // 16 starts at y = -32.
    const int row = RowOf(item, m_model.Rows());
    if (row < 0)
        return false;
    const RowLayout l = Layout(item, row);
    *rect = textOnly ? l.label : l.row;
    return true;
}

// ---- drawing ----------------------------------------------------------------------------------------

void TreeView::Paint(HDC dc)
{
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    const bool enabled = IsWindowEnabled(m_hwnd) != FALSE;
    RECT body = {0, 0, BodyWidth(), rc.bottom};
    // A colour set in m_bk also applies while the window is disabled; only the default switches to
    // the button face.
    Fill(dc, body, m_bk != CLR_NONE ? m_bk : GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    HGDIOBJ oldFont = SelectObject(dc, Font());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldText = GetTextColor(dc);
    const std::vector<HTREEITEM> rows = m_model.Rows();
    const int height = ItemHeight();
    // Goes on until a row would start at or below the client bottom, so a partly visible last row
    // is drawn too.
    for (int r = m_top; r < static_cast<int>(rows.size()) && (r - m_top) * height < rc.bottom; ++r)
        PaintRow(dc, rows[static_cast<size_t>(r)], r, rows);
    // Drawn after the rows because labels are not clipped to the body width; the bar covers any
    // long text that runs beneath it.
    if (ScrollBarWidth() > 0)
        PaintScrollBar(dc);
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

void TreeView::PaintRow(HDC dc, HTREEITEM item, int row, const std::vector<HTREEITEM>&)
{
    const TreeModel::Item* it = m_model.Get(item);
    const RowLayout l = Layout(item, row);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(m_hwnd, GWL_STYLE));
    const int indent = Indent();
    const int lineRoot = LinesAtRoot() ? 1 : 0;
    const int origin = lineRoot ? 0 : kNoRootPad;
    const int top = l.row.top, bottom = l.row.bottom, mid = (top + bottom) / 2;
    // Must use the same origin and indent as Layout. With root lines and an indent of 19 the
    // centres are at 9, 28, 47 and so on.
    auto columnCentre = [&](int column) { return origin + column * indent + indent / 2; };

    if (style & TVS_HASLINES) {
        // The lines that pass by: one for each ancestor that has a sibling below it.
        int column = l.column - 1;
        // The column left of the item's own belongs to its parent, the next one to the
        // grandparent; the walk stops at column 0 because top-level items have no column when root
        // lines are off.
        for (HTREEITEM a = it->parent; a && column >= 0; a = m_model.Parent(a), --column)
            if (m_model.Next(a))
                DottedVertical(dc, columnCentre(column), top, bottom);
        if (l.column >= 0) {
            const int x = columnCentre(l.column);
            const bool firstOfAll = !it->parent && !m_model.Previous(item);
            // The very first item has nothing above it, so its line starts at the middle. A last
            // sibling's line ends at mid + 1, which includes the middle pixel where the horizontal
            // line meets it.
            DottedVertical(dc, x, firstOfAll ? mid : top, m_model.Next(item) ? bottom : mid + 1);
            DottedHorizontal(dc, x, l.contentLeft, mid);
        }
    }
    if ((style & TVS_HASBUTTONS) && l.column >= 0 && HasButton(item)) {
        const int x = columnCentre(l.column);
        // Right and bottom edges are exclusive, so this is a 9 by 9 box centred on the line
        // crossing. Filling it hides the dotted lines already drawn behind it.
        RECT box = {x - 4, mid - 4, x + 5, mid + 5};
        Fill(dc, box, GetSysColor(COLOR_WINDOW));
        HBRUSH frame = CreateSolidBrush(kLineColor);
        FrameRect(dc, &box, frame);
        DeleteObject(frame);
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        MoveToEx(dc, x - 2, mid, nullptr);
        // LineTo leaves out its end point, so the stroke covers the five pixels from x - 2 to x +
        // 2. The vertical stroke below turns the minus into a plus for a collapsed item.
        LineTo(dc, x + 3, mid);
        if (!it->expanded) {
            MoveToEx(dc, x, mid - 2, nullptr);
            LineTo(dc, x, mid + 3);
        }
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }

    const UINT state = State(item);
    if (!IsRectEmpty(&l.stateIcon))
        ImageList_Draw(m_state, static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12), dc, l.stateIcon.left,
                       l.stateIcon.top, ILD_TRANSPARENT);
    const HTREEITEM caret = m_model.Selection(), drop = m_model.DropHighlight();
    // The caret item shows its selected image whether or not the control has the focus. The
    // rectangle is non-empty only when m_normal is set.
    if (!IsRectEmpty(&l.icon))
        ImageList_Draw(m_normal, item == caret ? it->selectedImage : it->image, dc, l.icon.left, l.icon.top,
                       ILD_TRANSPARENT);

    // The drop target is drawn as the selection; while there is one the caret shows no highlight.
    const bool enabled = IsWindowEnabled(m_hwnd) != FALSE;
    const bool highlighted = item == drop || (item == caret && !drop && m_focus);
    // Without the focus, the caret keeps a button-face background only under TVS_SHOWSELALWAYS,
    // and its text keeps the normal colour.
    const bool inactive = item == caret && !drop && !m_focus && (style & TVS_SHOWSELALWAYS);
    if (highlighted)
        Fill(dc, l.label, GetSysColor(COLOR_HIGHLIGHT));
    else if (inactive)
        Fill(dc, l.label, GetSysColor(COLOR_BTNFACE));
    COLORREF text = m_text != CLR_NONE ? m_text : GetSysColor(COLOR_WINDOWTEXT);
    // Being disabled takes precedence over both m_text and the highlight colour.
    if (!enabled)
        text = GetSysColor(COLOR_GRAYTEXT);
    else if (highlighted)
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    SetTextColor(dc, text);
    HGDIOBJ oldFont = SelectObject(dc, (state & TVIS_BOLD) ? BoldFont() : Font());
    TextOut(dc, l.label.left + kLabelPad, top + (ItemHeight() - FontHeight()) / 2, it->text.c_str(),
            static_cast<int>(it->text.size()));
    SelectObject(dc, oldFont);
    // Comes last because DrawFocusRect inverts pixels by XOR and needs the finished label beneath
    // it. It stays on the caret even while another item is the drop target.
    if (item == caret && m_focus)
        DrawFocusRect(dc, &l.label);
}

void TreeView::PaintScrollBar(HDC dc)
{
    const int sb = ScrollBarWidth();
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    const int left = rc.right - sb, height = rc.bottom;
    RECT track = {left, 0, rc.right, height};
    Fill(dc, track, GetSysColor(COLOR_3DLIGHT));
    RECT up = {left, 0, rc.right, sb}, down = {left, height - sb, rc.right, height};
    RaisedBox(dc, up);
    Arrow(dc, up, true);
    RaisedBox(dc, down);
    Arrow(dc, down, false);
    const int rows = static_cast<int>(m_model.Rows().size());
    const int visible = std::max(1, VisibleCount());
    const int length = height - 2 * sb;
    // A control too short for anything between the two arrow boxes shows no thumb.
    if (length <= 0 || rows <= 0)
        return;
    // The thumb's share of the track is the visible share of the rows, at least 8 pixels. With
    // height 200, sb 17, 40 rows and 12 visible, the track is 166 and the thumb 166 * 12 / 40 =
    // 49.
    const int thumb = std::max(8, length * visible / rows);
    // Scales m_top over the free track. In the same example the last position, m_top = 28, gives
    // 17 + 117 = 134, and the thumb ends at 183, right at the down arrow. The max keeps the
    // divisor above zero.
    const int thumbTop = sb + (length - thumb) * m_top / std::max(1, rows - visible);
    RaisedBox(dc, RECT{left, thumbTop, rc.right, thumbTop + thumb});
}

// The item's image and label on the window colour, that colour made transparent: what a drag
// shows under the pointer. The caller owns the list.
LRESULT TreeView::CreateDragImage(HTREEITEM item)
{
    const TreeModel::Item* it = m_model.Get(item);
    if (!it)
        return 0;
    // cx stays 0 without a normal image list, which drops both the image and its one pixel gap
    // from the width: a 16 pixel image and a 50 pixel label give 67, the label alone 50.
    int cx = 0, cy = 0;
    if (m_normal)
        ImageList_GetIconSize(m_normal, &cx, &cy);
    const int labelWidth = LabelWidth(item);
    const int width = cx + (cx ? 1 : 0) + labelWidth;
    const int height = std::max(ItemHeight(), cy);
    const COLORREF bk = GetSysColor(COLOR_WINDOW);
    HIMAGELIST list = ImageList_Create(width, height, ILC_MASK | ILC_COLOR32, 1, 1);
    if (!list)
        return 0;
    HDC screen = GetDC(nullptr);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    Fill(mem, RECT{0, 0, width, height}, bk);
    if (cx)
        ImageList_Draw(m_normal, it->image, mem, 0, (height - cy) / 2, ILD_TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(mem, (State(item) & TVIS_BOLD) ? BoldFont() : Font());
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, GetSysColor(COLOR_WINDOWTEXT));
    TextOut(mem, cx + (cx ? 1 : 0) + kLabelPad, (height - FontHeight()) / 2, it->text.c_str(),
            static_cast<int>(it->text.size()));
    SelectObject(mem, oldFont);
    // The bitmap must be out of the DC before ImageList_AddMasked reads it.
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
    // Pixels that match bk become transparent. The list keeps its own copy of the picture, so the
    // bitmap can be deleted right after.
    ImageList_AddMasked(list, bitmap, bk);
    DeleteObject(bitmap);
    return reinterpret_cast<LRESULT>(list);
}

} // namespace vt::win32::detail
