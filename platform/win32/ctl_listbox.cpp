// ctl_listbox.cpp: the LISTBOX window class over ListModel, and the list rows (hit tests, keys,
// drawing, the plain scroll bar) that the combo box's dropped list uses too.
#include "platform/win32/ctl_listbox.h"

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/message.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <string>


namespace vt::win32 {

// ---- ListRows ----------------------------------------------------------------------------

int ListRows::PageRows(int height) const { return std::max(1, height / m_itemHeight); }

// Clamps the wanted top so the last page stays full, and returns true only if the top moved, so
// the caller knows to redraw. With 10 items and 4 whole rows, maxTop is 6, so SetTop(9) stores 6.
// Calling it with the current top re-checks that top after the item count, row height or window
// height has changed.
bool ListRows::SetTop(int index, int height)
{
    int maxTop = std::max(0, m_model.Count() - PageRows(height));
    int t = std::clamp(index, 0, maxTop);
    bool moved = t != m_top;
    m_top = t;
    return moved;
}

bool ListRows::EnsureVisible(int index, int height)
{
    // An index outside the list, such as -1 for no selection, only re-clamps the current top.
    if (index < 0 || index >= m_model.Count())
        return SetTop(m_top, height);
    int page = PageRows(height);
    if (index < m_top)
        return SetTop(index, height);
    // Scrolls just far enough to make the item the last whole row: with a page of 4 and top 0,
    // index 7 gives top 4, which shows items 4 to 7.
    if (index >= m_top + page)
        return SetTop(index - page + 1, height);
    return SetTop(m_top, height);
}

int ListRows::ItemAt(int y) const
{
    // Tested before the division, which truncates toward zero: a y of -5 would otherwise count as
    // the top row.
    if (y < 0)
        return -1;
    int i = m_top + y / m_itemHeight;
    // There is no lower limit on y here, so a partly visible row at the bottom can still be hit,
    // although PageRows does not count it.
    return i < m_model.Count() ? i : -1;
}

// The rectangle is relative to the top left of the rows, not to any window area. The index is not
// checked, and an item scrolled off above the top gets a negative y.
RECT ListRows::ItemRect(int index, int width) const
{
    int y = (index - m_top) * m_itemHeight;
    return RECT{0, y, width, y + m_itemHeight};
}

// Only computes where a navigation key leads; the caller selects and scrolls. Returns -1 for an
// empty list or any other key. With no current item (-1), every navigation key except End leads to
// item 0.
int ListRows::KeyTarget(UINT vk, int current, int height) const
{
    const int n = m_model.Count();
    if (n == 0)
        return -1;
    // One row less than a page, so a row of the old view stays visible for context; at least 1, so
    // paging still moves in a list one row high.
    const int step = std::max(1, PageRows(height) - 1);
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        return current <= 0 ? 0 : current - 1;
    case VK_DOWN:
    case VK_RIGHT:
        return current < 0 ? 0 : std::min(n - 1, current + 1);
    case VK_HOME:
        return 0;
    case VK_END:
        return n - 1;
    case VK_PRIOR:
        return current < 0 ? 0 : std::max(0, current - step);
    case VK_NEXT:
        return current < 0 ? 0 : std::min(n - 1, current + step);
    default:
        return -1;
    }
}

// Draws with the font the caller has already selected into dc. SaveDC and RestoreDC undo the
// clipping, background mode and text colour, so the caller's settings survive.
void ListRows::Paint(HDC dc, const RECT& area, HBRUSH background, COLORREF text, int highlighted, int focusItem) const
{
    int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    FillRect(dc, &area, background);
    SetBkMode(dc, TRANSPARENT);
    const int width = area.right - area.left;
    std::string s;
    for (int i = m_top; i < m_model.Count(); ++i) {
        RECT r = ItemRect(i, width);
        OffsetRect(&r, area.left, area.top);
        // Stops at the first row wholly below the area; a row that only partly fits is drawn and
        // cut off by the clip region.
        if (r.top >= area.bottom)
            break;
        if (i == highlighted) {
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, text);
        }
        m_model.Text(i, s);
        RECT t = r;
        t.left += 2;
        DrawText(dc, s.c_str(), static_cast<int>(s.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // DrawFocusRect works by XOR, so it has to go last, over a freshly filled row.
        if (i == focusItem)
            DrawFocusRect(dc, &r);
    }
    RestoreDC(dc, saved);
}

namespace {

struct BarGeometry {
    RECT up, down, track;
};

BarGeometry Geometry(const RECT& bar)
{
    int h = bar.bottom - bar.top;
    // The arrow buttons are square until the bar gets too short, then share its height. A bar 17
    // wide and 100 high has 17 pixel buttons and a track of 66; at a height of 20 the buttons are
    // 10 each and the track is empty.
    int button = std::min<int>(bar.right - bar.left, h / 2);
    BarGeometry g;
    g.up = RECT{bar.left, bar.top, bar.right, bar.top + button};
    g.down = RECT{bar.left, bar.bottom - button, bar.right, bar.bottom};
    g.track = RECT{bar.left, g.up.bottom, bar.right, g.down.top};
    return g;
}

} // namespace

RECT ListRows::ThumbRect(const RECT& bar, int height) const
{
    BarGeometry g = Geometry(bar);
    const int n = m_model.Count(), page = PageRows(height);
    const int trackLen = g.track.bottom - g.track.top;
    // An empty rectangle means there is no thumb, and HitBar, PaintBar and TopForThumb rely on
    // that. This exit also keeps range above zero for the division below.
    if (n <= page || trackLen <= 0)
        return RECT{g.track.left, g.track.top, g.track.right, g.track.top}; // no thumb
    // The thumb's share of the track equals the visible share of the items, with a minimum of 8
    // pixels where the track allows. For a track of 100, 50 items and a page of 10, the thumb is
    // 20 and range is 40, so top 20 puts it 80 * 20 / 40 = 40 pixels down the track.
    int thumb = std::clamp(trackLen * page / n, std::min(8, trackLen), trackLen);
    int range = n - page;
    int pos = g.track.top + (trackLen - thumb) * m_top / range;
    return RECT{g.track.left, pos, g.track.right, pos + thumb};
}

// The inverse of ThumbRect. Here y is the wanted upper edge of the thumb, not the mouse position.
// The result can lie outside the list when y is outside the track, so it must go through SetTop,
// which clamps it.
int ListRows::TopForThumb(const RECT& bar, int y, int height) const
{
    BarGeometry g = Geometry(bar);
    RECT thumb = ThumbRect(bar, height);
    int free = (g.track.bottom - g.track.top) - (thumb.bottom - thumb.top);
    int range = m_model.Count() - PageRows(height);
    if (free <= 0 || range <= 0)
        return 0;
    // Adding half of free rounds to the nearest item. With free 80 and range 40, an offset of 41
    // gives (1640 + 40) / 80 = 21.
    return ((y - g.track.top) * range + free / 2) / free;
}

ListRows::BarPart ListRows::HitBar(const RECT& bar, POINT p, int height) const
{
    if (!PtInRect(&bar, p))
        return BarPart::None;
    BarGeometry g = Geometry(bar);
    if (PtInRect(&g.up, p))
        return BarPart::LineUp;
    if (PtInRect(&g.down, p))
        return BarPart::LineDown;
    RECT thumb = ThumbRect(bar, height);
    // Without a thumb there is nothing to page through, so a press on the bare track does nothing.
    if (thumb.bottom == thumb.top)
        return BarPart::None;
    if (p.y < thumb.top)
        return BarPart::PageUp;
    // The bottom edge of a RECT is exclusive, so a press exactly on thumb.bottom already counts as
    // below the thumb.
    if (p.y >= thumb.bottom)
        return BarPart::PageDown;
    return BarPart::Thumb;
}

void DrawListArrowButton(HDC dc, const RECT& box, bool up, bool pressed, bool enabled)
{
    RECT r = box;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Half the width of the arrow's base, never under 2. A 16 by 16 box gives 4, so the up arrow
    // has its base from (4,10) to (12,10) and its tip at (8,5), relative to the box.
    const int half = std::max(2, std::min(w, h) / 4);
    // A pressed button shifts its arrow one pixel right and down, to go with the sunken edge.
    const int cx = r.left + w / 2 + (pressed ? 1 : 0), cy = r.top + h / 2 + (pressed ? 1 : 0);
    POINT tri[3];
    if (up) {
        tri[0] = POINT{cx - half, cy + half / 2};
        tri[1] = POINT{cx + half, cy + half / 2};
        tri[2] = POINT{cx, cy - half / 2 - 1};
    } else {
        tri[0] = POINT{cx - half, cy - half / 2};
        tri[1] = POINT{cx + half, cy - half / 2};
        tri[2] = POINT{cx, cy + half / 2 + 1};
    }
    int colour = enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(colour));
    Polygon(dc, tri, 3);
    // The old objects go back first, because a pen must not be deleted while it is selected. The
    // brush belongs to the system and is not deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void ListRows::PaintBar(HDC dc, const RECT& bar, int height) const
{
    BarGeometry g = Geometry(bar);
    FillRect(dc, &g.track, GetSysColorBrush(COLOR_3DLIGHT));
    // The height is that of the list's rows, not of the bar. The arrows turn grey when all items
    // fit, which happens when the bar is shown regardless of need.
    const bool enabled = Overflows(height);
    DrawListArrowButton(dc, g.up, true, false, enabled);
    DrawListArrowButton(dc, g.down, false, false, enabled);
    RECT thumb = ThumbRect(bar, height);
    if (thumb.bottom > thumb.top) {
        FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
}

// Measures through a memory DC, so no window is needed, and a null font means the default GUI
// font. The result is at least 1 because row heights are used as divisors.
int FontRowHeight(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm;
    int h = GetTextMetrics(dc, &tm) ? static_cast<int>(tm.tmHeight) : 13;
    SelectObject(dc, old);
    DeleteDC(dc);
    return std::max(h, 1);
}

// SendMessage returns only after the parent has handled the notice, and the parent may destroy the
// control meanwhile. A caller that goes on using the window afterwards must allow for that.
void SendControlNotice(HWND hwnd, int code)
{
    HWND parent = GetParent(hwnd);
    if (!parent || !IsWindow(parent))
        return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// ---- the LISTBOX window class ------------------------------------------------------------

namespace {

// The state of one list box window, created on WM_NCCREATE and reached through the window's extra
// bytes.
struct ListBox {
    explicit ListBox(HWND h, bool sorted) : hwnd(h), model(sorted) {}

    HWND hwnd;
    ListModel model;
    // Built from model, so model must stay declared before it.
    ListRows rows{model};
    HFONT font = nullptr;
    bool focused = false;
    // The item that carries the focus rectangle. It can differ from the selection, and is 0 in an
    // empty list.
    int caret = 0;
    bool redraw = true;
    int requestedHeight = -1; // the window height asked for, before integral-height trimming
    // Set while FitHeight resizes the window itself, so that WM_SIZE does not take the trimmed
    // height for a requested one.
    bool sizing = false;
    enum class Drag { None, Items, Thumb } drag = Drag::None;
    // The selection before the mouse press, which EndDrag compares with the final one.
    int selAtPress = -1;
    // The distance from the thumb's upper edge to the point where it was pressed.
    int thumbGrab = 0;
    // Wheel movement that has not yet added up to a whole notch.
    int wheelRest = 0;
    int busy = 0;  // handlers running; the state outlives a destruction inside one
    bool dead = false;
};

ListBox* Get(HWND hwnd) { return reinterpret_cast<ListBox*>(GetWindowLongPtr(hwnd, 0)); }

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

int ClientHeight(HWND hwnd)
{
    RECT c;
    GetClientRect(hwnd, &c);
    return c.bottom;
}

bool BarShown(ListBox& lb)
{
    const DWORD style = StyleOf(lb.hwnd);
    // With LBS_DISABLENOSCROLL the bar stays even when all items fit. The test depends on the
    // height alone, so RowsArea can narrow the rows for the bar without changing the answer.
    return (style & WS_VSCROLL) && ((style & LBS_DISABLENOSCROLL) || lb.rows.Overflows(ClientHeight(lb.hwnd)));
}

RECT BarRect(ListBox& lb)
{
    RECT c;
    GetClientRect(lb.hwnd, &c);
    return RECT{std::max<LONG>(c.right - GetSystemMetrics(SM_CXVSCROLL), 0), 0, c.right, c.bottom};
}

RECT RowsArea(ListBox& lb)
{
    RECT c;
    GetClientRect(lb.hwnd, &c);
    if (BarShown(lb))
        c.right = BarRect(lb).left;
    return c;
}

void Redraw(ListBox& lb)
{
    // While WM_SETREDRAW has drawing turned off, changes invalidate nothing; turning it on again
    // invalidates the whole client area.
    if (lb.redraw)
        InvalidateRect(lb.hwnd, nullptr, TRUE);
}

void Notify(ListBox& lb, int code)
{
    // Only these two notices depend on LBS_NOTIFY; focus notices are sent without it.
    if ((code == LBN_SELCHANGE || code == LBN_DBLCLK) && !(StyleOf(lb.hwnd) & LBS_NOTIFY))
        return;
    SendControlNotice(lb.hwnd, code);
}

// Trims the height to whole rows unless LBS_NOINTEGRALHEIGHT.
void FitHeight(ListBox& lb)
{
    if ((StyleOf(lb.hwnd) & LBS_NOINTEGRALHEIGHT) || lb.requestedHeight < 0)
        return;
    RECT w, c;
    GetWindowRect(lb.hwnd, &w);
    GetClientRect(lb.hwnd, &c);
    const int frame = (w.bottom - w.top) - c.bottom;
    const int client = lb.requestedHeight - frame;
    const int h = lb.rows.ItemHeight();
    // Starts from the requested height each time, so repeated fitting does not shrink the window
    // step by step. A request of 100 with a frame of 4 and rows of 13 leaves 96, trimmed to 91, so
    // the window becomes 95 high. A client area of one row or less is left alone.
    int want = client > h ? client - client % h : client;
    want += frame;
    if (want != w.bottom - w.top) {
        // SetWindowPos sends WM_SIZE before it returns. Without the flag, that message would
        // overwrite requestedHeight and call FitHeight again.
        lb.sizing = true;
        SetWindowPos(lb.hwnd, nullptr, 0, 0, w.right - w.left, want, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        lb.sizing = false;
    }
}

void ScrollTo(ListBox& lb, int top)
{
    if (lb.rows.SetTop(top, ClientHeight(lb.hwnd)))
        Redraw(lb);
}

// Selects as the user does; true when the selection changed (the caller then notifies).
bool UserSelect(ListBox& lb, int index)
{
    if (index < 0 || index >= lb.model.Count())
        return false;
    // The caret, scroll position and drawing are updated even when the item was already selected;
    // only the return value tells whether a notice is due.
    lb.caret = index;
    lb.rows.EnsureVisible(index, ClientHeight(lb.hwnd));
    bool changed = lb.model.Selection() != index;
    lb.model.Select(index);
    Redraw(lb);
    return changed;
}

void Paint(ListBox& lb)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(lb.hwnd, &ps);
    HGDIOBJ oldFont = SelectObject(dc, lb.font ? static_cast<HGDIOBJ>(lb.font) : GetStockObject(DEFAULT_GUI_FONT));
    const bool enabled = IsWindowEnabled(lb.hwnd);
    // Defaults are set before the parent is asked, so that it can replace the text colour in its
    // WM_CTLCOLORLISTBOX handler; GetTextColor then reads back whatever it chose.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    HBRUSH bg = nullptr;
    if (HWND parent = GetParent(lb.hwnd))
        bg = reinterpret_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                                  reinterpret_cast<LPARAM>(lb.hwnd)));
    if (!bg)
        bg = GetSysColorBrush(COLOR_WINDOW);
    // A disabled list is drawn in grey whatever colour the parent set.
    COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    RECT area = RowsArea(lb);
    lb.rows.Paint(dc, area, bg, text, lb.model.Selection(), lb.focused ? lb.caret : -1);
    if (BarShown(lb))
        lb.rows.PaintBar(dc, BarRect(lb), ClientHeight(lb.hwnd));
    SelectObject(dc, oldFont);
    EndPaint(lb.hwnd, &ps);
}

// Each press on an arrow or the track scrolls once. Only a press on the thumb takes the capture
// and starts a drag.
void OnBarPress(ListBox& lb, POINT p)
{
    const int h = ClientHeight(lb.hwnd);
    const RECT bar = BarRect(lb);
    const int top = lb.rows.Top(), page = lb.rows.PageRows(h);
    switch (lb.rows.HitBar(bar, p, h)) {
    case ListRows::BarPart::LineUp:
        ScrollTo(lb, top - 1);
        break;
    case ListRows::BarPart::LineDown:
        ScrollTo(lb, top + 1);
        break;
    case ListRows::BarPart::PageUp:
        ScrollTo(lb, top - page);
        break;
    case ListRows::BarPart::PageDown:
        ScrollTo(lb, top + page);
        break;
    case ListRows::BarPart::Thumb:
        lb.drag = ListBox::Drag::Thumb;
        // Pressing at y 30 on a thumb that starts at 22 stores 8. Mouse moves subtract it again,
        // so the thumb does not jump to the pointer.
        lb.thumbGrab = p.y - lb.rows.ThumbRect(bar, h).top;
        SetCapture(lb.hwnd);
        break;
    case ListRows::BarPart::None:
        break;
    }
}

// A press (or the press of a double click) on the rows or the bar.
void OnPress(ListBox& lb, POINT p)
{
    if (BarShown(lb) && p.x >= BarRect(lb).left) {
        OnBarPress(lb, p);
        return;
    }
    lb.drag = ListBox::Drag::Items;
    // Must be read before UserSelect changes it, or EndDrag would see no difference. The drag
    // starts even on the empty space below the items, so the pointer can move onto an item from
    // there.
    lb.selAtPress = lb.model.Selection();
    SetCapture(lb.hwnd);
    int i = lb.rows.ItemAt(p.y);
    if (i >= 0)
        UserSelect(lb, i);
}

// Ends a drag; a selection changed by it is notified once.
void EndDrag(ListBox& lb)
{
    ListBox::Drag was = lb.drag;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler would
    // otherwise end the drag a second time and repeat the notice.
    lb.drag = ListBox::Drag::None;
    if (GetCapture() == lb.hwnd)
        ReleaseCapture();
    // Only the net result counts: dragging from item 2 to 5 and back to 2 sends nothing.
    if (was == ListBox::Drag::Items && lb.model.Selection() != lb.selAtPress)
        Notify(lb, LBN_SELCHANGE);
}

// Changes made by these messages send no notice to the parent; only user input does.
LRESULT OnListMessage(ListBox& lb, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = lb.hwnd;
    const auto index = static_cast<int>(static_cast<intptr_t>(wParam));
    const char* str = reinterpret_cast<const char*>(lParam);
    switch (message) {
    case LB_ADDSTRING: {
        int i = lb.model.Add(str ? str : "", 0);
        // An item added at or before the caret pushes the caret's item down by one, so the caret
        // follows it. The first item of an empty list leaves the caret at 0.
        if (i <= lb.caret && lb.model.Count() > 1)
            ++lb.caret;
        lb.rows.SetTop(lb.rows.Top(), ClientHeight(hwnd));
        Redraw(lb);
        return i;
    }
    case LB_INSERTSTRING: {
        int i = lb.model.Insert(index, str ? str : "", 0);
        if (i < 0)
            return LB_ERR;
        if (i <= lb.caret && lb.model.Count() > 1)
            ++lb.caret;
        Redraw(lb);
        return i;
    }
    case LB_DELETESTRING: {
        int left = lb.model.Delete(index);
        if (left < 0)
            return LB_ERR;
        // Keeps the caret on its item, or moves it to the new last one. Deleting item 1 with the
        // caret on 3 gives 2; deleting the last of 5 items with the caret on it gives 3; emptying
        // the list gives 0.
        if (lb.caret > index || lb.caret >= left)
            lb.caret = std::max(0, lb.caret - 1);
        lb.rows.SetTop(lb.rows.Top(), ClientHeight(hwnd));
        Redraw(lb);
        return left;
    }
    case LB_RESETCONTENT:
        lb.model.Clear();
        lb.caret = 0;
        lb.rows.SetTop(0, ClientHeight(hwnd));
        Redraw(lb);
        return LB_OKAY;
    case LB_GETCOUNT:
        return lb.model.Count();
    case LB_GETTEXT: {
        std::string s;
        if (!lb.model.Text(index, s))
            return LB_ERR;
        // The sender's buffer must hold the text plus a terminating zero. The returned length
        // leaves out the zero, and a null pointer just gets the length.
        if (lParam) {
            std::memcpy(reinterpret_cast<char*>(lParam), s.data(), s.size());
            reinterpret_cast<char*>(lParam)[s.size()] = 0;
        }
        return static_cast<LRESULT>(s.size());
    }
    case LB_GETTEXTLEN: {
        std::string s;
        return lb.model.Text(index, s) ? static_cast<LRESULT>(s.size()) : LB_ERR;
    }
    case LB_SETCURSEL:
        // An index of -1 is valid and clears the selection, leaving the caret where it was. The
        // answer is then LB_ERR although the call worked.
        if (index < -1 || index >= lb.model.Count())
            return LB_ERR;
        lb.model.Select(index);
        if (index >= 0) {
            lb.caret = index;
            lb.rows.EnsureVisible(index, ClientHeight(hwnd));
        }
        Redraw(lb);
        return index < 0 ? LB_ERR : index;
    case LB_GETCURSEL:
        return lb.model.Selection() < 0 ? LB_ERR : lb.model.Selection();
    case LB_GETSEL:
        if (index < 0 || index >= lb.model.Count())
            return LB_ERR;
        return lb.model.Selection() == index ? 1 : 0;
    case LB_SETSEL:
    case LB_GETSELCOUNT:
    case LB_GETSELITEMS:
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX:
        return LB_ERR; // one selection only
    case LB_SETITEMDATA:
        return lb.model.SetData(index, static_cast<intptr_t>(lParam)) ? LB_OKAY : LB_ERR;
    case LB_GETITEMDATA:
        if (index < 0 || index >= lb.model.Count())
            return LB_ERR;
        return static_cast<LRESULT>(lb.model.Data(index));
    case LB_FINDSTRING:
        return lb.model.FindPrefix(index, str ? str : "");
    case LB_FINDSTRINGEXACT:
        return lb.model.FindExact(index, str ? str : "");
    case LB_SELECTSTRING: {
        int i = lb.model.FindPrefix(index, str ? str : "");
        if (i < 0)
            return LB_ERR;
        lb.model.Select(i);
        lb.caret = i;
        lb.rows.EnsureVisible(i, ClientHeight(hwnd));
        Redraw(lb);
        return i;
    }
    case LB_GETTOPINDEX:
        return lb.rows.Top();
    case LB_SETTOPINDEX:
        // Index 0 is accepted even for an empty list.
        if (index < 0 || (index >= lb.model.Count() && index > 0))
            return LB_ERR;
        ScrollTo(lb, index);
        return LB_OKAY;
    case LB_GETITEMHEIGHT:
        return lb.rows.ItemHeight();
    case LB_SETITEMHEIGHT: {
        int h = LOWORD(static_cast<DWORD_PTR>(lParam));
        if (h <= 0 || h > 255)
            return LB_ERR;
        lb.rows.SetItemHeight(h);
        // The new row height comes first, then the window is fitted to it, and only then is the
        // top clamped, because the page size depends on both heights.
        FitHeight(lb);
        lb.rows.SetTop(lb.rows.Top(), ClientHeight(hwnd));
        Redraw(lb);
        return LB_OKAY;
    }
    case LB_GETITEMRECT: {
        // Index 0 is also accepted for an empty list, giving the place where the first item would
        // go.
        if (index < 0 || index >= std::max(lb.model.Count(), 1) || !lParam)
            return LB_ERR;
        RECT area = RowsArea(lb);
        *reinterpret_cast<RECT*>(lParam) = lb.rows.ItemRect(index, area.right);
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        const int n = lb.model.Count();
        if (n == 0)
            return MAKELONG(0, 1);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT area = RowsArea(lb);
        bool outside = !PtInRect(&area, p);
        // Finds the nearest item even for a point outside the rows, and reports that in the high
        // word. With 3 items, rows of 13 and top 0, y 60 gives row 4, which becomes item 2 with
        // the high word set to 1.
        int i = lb.rows.Top() + (p.y < 0 ? 0 : p.y / lb.rows.ItemHeight());
        if (i < 0 || i >= n) {
            outside = true;
            i = std::clamp(i, 0, n - 1);
        }
        return MAKELONG(i, outside ? 1 : 0);
    }
    case LB_GETCARETINDEX:
        return lb.caret;
    case LB_SETCARETINDEX:
        if (index < 0 || index >= lb.model.Count())
            return LB_ERR;
        lb.caret = index;
        lb.rows.EnsureVisible(index, ClientHeight(hwnd));
        Redraw(lb);
        return LB_OKAY;
    case LB_GETANCHORINDEX:
        return lb.model.Selection();
    case LB_INITSTORAGE:
        // Reserves nothing; it just answers with the count that the requested storage would allow.
        return lb.model.Count() + static_cast<LRESULT>(wParam);
    case LB_GETHORIZONTALEXTENT:
        return 0;
    case LB_SETHORIZONTALEXTENT:
    case LB_SETTABSTOPS:
    case LB_SETCOLUMNWIDTH:
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT Handle(ListBox& lb, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = lb.hwnd;
    switch (message) {
    case WM_CREATE:
        lb.rows.SetItemHeight(FontRowHeight(nullptr));
        return 0;
    case WM_SIZE:
        // Only a size set from outside becomes the new requested height. The top is clamped below
        // in either case, since a taller window may leave fewer rows to scroll.
        if (!lb.sizing) {
            RECT w;
            GetWindowRect(hwnd, &w);
            lb.requestedHeight = w.bottom - w.top;
            FitHeight(lb);
        }
        lb.rows.SetTop(lb.rows.Top(), ClientHeight(hwnd));
        Redraw(lb);
        return 0;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills everything
    case WM_NCPAINT:
        PaintControlFrame(hwnd); // ctl_static.h
        return 0;
    case WM_PAINT:
        Paint(lb);
        // The window layer paints no frames: the list box sends itself WM_NCPAINT after its
        // client area, so that a subclass sees its non-client paint as on Windows.
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
        return 0;
    case WM_SETFONT:
        lb.font = reinterpret_cast<HFONT>(wParam);
        lb.rows.SetItemHeight(FontRowHeight(lb.font));
        FitHeight(lb);
        lb.rows.SetTop(lb.rows.Top(), ClientHeight(hwnd));
        if (LOWORD(static_cast<DWORD_PTR>(lParam)))
            Redraw(lb);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(lb.font);
    case WM_SETREDRAW:
        lb.redraw = wParam != 0;
        Redraw(lb);
        return 0;
    case WM_ENABLE:
        Redraw(lb);
        return 0;
    case WM_GETDLGCODE:
        // Tells the dialog manager to leave arrow keys and characters to the list instead of using
        // them to move between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        lb.focused = true;
        Redraw(lb);
        SendControlNotice(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        lb.focused = false;
        if (lb.drag != ListBox::Drag::None)
            EndDrag(lb);
        // EndDrag may have sent LBN_SELCHANGE and the parent may have destroyed the window in
        // response; the state still exists, but there is nothing left to draw or notify.
        if (lb.dead)
            return 0;
        Redraw(lb);
        SendControlNotice(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != hwnd) {
            SetFocus(hwnd);
            // SetFocus leads to LBN_SETFOCUS, during which the parent may destroy the list box.
            if (lb.dead)
                return 0;
        }
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        OnPress(lb, p);
        // A double click counts only on an item, not on the bar or the empty space below. OnPress
        // has already selected the item, so the parent finds the right selection.
        if (message == WM_LBUTTONDBLCLK && lb.drag == ListBox::Drag::Items && lb.rows.ItemAt(p.y) >= 0)
            Notify(lb, LBN_DBLCLK);
        return 0;
    }
    case WM_MOUSEMOVE: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int h = ClientHeight(hwnd);
        // Beyond the upper or lower edge, each mouse move selects one row further, which scrolls
        // the list by one. No timer is involved, so scrolling stops when the pointer rests.
        if (lb.drag == ListBox::Drag::Items && (wParam & MK_LBUTTON)) {
            int i;
            if (p.y < 0)
                i = lb.rows.Top() - 1;
            else if (p.y >= h)
                i = lb.rows.Top() + lb.rows.PageRows(h);
            else
                i = lb.rows.ItemAt(p.y);
            // Keeps a drag below the window from passing the last item. A result of -1, from empty
            // space or from above item 0, leaves the selection as it is.
            i = std::min(i, lb.model.Count() - 1);
            if (i >= 0)
                UserSelect(lb, i);
        } else if (lb.drag == ListBox::Drag::Thumb) {
            ScrollTo(lb, lb.rows.TopForThumb(BarRect(lb), p.y - lb.thumbGrab, h));
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (lb.drag != ListBox::Drag::None)
            EndDrag(lb);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window has taken the capture, so no button release may arrive here; the drag
        // ends now with its notice.
        if (lb.drag != ListBox::Drag::None && reinterpret_cast<HWND>(lParam) != hwnd)
            EndDrag(lb);
        return 0;
    case WM_KEYDOWN: {
        // Moves from the selection, not the caret. At either end of the list the target equals the
        // selection, so UserSelect returns false and no notice goes out.
        const int target = lb.rows.KeyTarget(static_cast<UINT>(wParam), lb.model.Selection(), ClientHeight(hwnd));
        if (target >= 0 && UserSelect(lb, target))
            Notify(lb, LBN_SELCHANGE);
        return 0;
    }
    case WM_CHAR: {
        const auto ch = static_cast<unsigned>(wParam);
        if (ch < 0x20 || ch == 0x7F)
            return 0;
        // Each character is searched on its own, starting from the selection; characters typed in
        // sequence do not build up a longer prefix.
        int i = lb.model.FindPrefix(lb.model.Selection(), std::string(1, static_cast<char>(ch)));
        if (i >= 0 && UserSelect(lb, i))
            Notify(lb, LBN_SELCHANGE);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        UINT lines = 3;
        SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        const int h = ClientHeight(hwnd);
        lb.wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
        // Fine wheel steps add up until they make a whole notch: three deltas of 50 make 150,
        // which gives one notch and leaves 30. Division truncates toward zero, so the remainder
        // works the same way in both directions.
        const int notches = lb.wheelRest / WHEEL_DELTA;
        lb.wheelRest -= notches * WHEEL_DELTA;
        // A notch never scrolls more than a page, so no rows are skipped unseen.
        const int step = lines == WHEEL_PAGESCROLL ? lb.rows.PageRows(h)
                                                   : std::min<int>(static_cast<int>(lines), lb.rows.PageRows(h));
        ScrollTo(lb, lb.rows.Top() - notches * step);
        return 0;
    }
    case WM_VSCROLL: {
        const int h = ClientHeight(hwnd), top = lb.rows.Top(), page = lb.rows.PageRows(h);
        switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollTo(lb, top - 1); break;
        case SB_LINEDOWN: ScrollTo(lb, top + 1); break;
        case SB_PAGEUP: ScrollTo(lb, top - page); break;
        case SB_PAGEDOWN: ScrollTo(lb, top + page); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: ScrollTo(lb, HIWORD(wParam)); break;
        case SB_TOP: ScrollTo(lb, 0); break;
        // The item count lies past the last valid top; SetTop clamps it to the last page.
        case SB_BOTTOM: ScrollTo(lb, lb.model.Count()); break;
        default: break;
        }
        return 0;
    }
    default:
        if (message >= LB_ADDSTRING && message <= LB_ITEMFROMPOINT)
            return OnListMessage(lb, message, wParam, lParam);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // Sorting is fixed here, from the creation style; changing LBS_SORT later does not reach
        // the model.
        auto* lb = new ListBox(hwnd, (static_cast<DWORD>(cs->style) & LBS_SORT) != 0);
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(lb));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    ListBox* lb = Get(hwnd);
    // Some messages arrive before WM_NCCREATE or after the state has been detached; they get the
    // default handling.
    if (!lb)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtr(hwnd, 0, 0);
        // If a handler further up the stack still uses the state, it is only marked dead, and the
        // outermost call deletes it.
        if (lb->busy)
            lb->dead = true;
        else
            delete lb;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    // Counts nested calls. When a click sends a notice and the parent destroys the window in it,
    // WM_NCDESTROY finds busy above zero, and the click handler can still read lb.dead before the
    // state goes.
    ++lb->busy;
    LRESULT r = Handle(*lb, message, wParam, lParam);
    if (--lb->busy == 0 && lb->dead)
        delete lb;
    return r;
}

} // namespace

void RegisterListBoxClass()
{
    WNDCLASS wc;
    // Without this style Windows sends a second plain press instead of WM_LBUTTONDBLCLK, and
    // LBN_DBLCLK would never be sent.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ListBoxProc;
    // Room for the ListBox pointer that Get reads at offset 0.
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "LISTBOX";
    RegisterClass(&wc);
}

} // namespace vt::win32
