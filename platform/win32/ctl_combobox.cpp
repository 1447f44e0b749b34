// ctl_combobox.cpp: the COMBOBOX window class over ListModel: the field (an EDIT child, or the
// selected item's text), the drop button, the dropped list as a pop-up window of its own class,
// the keys and clicks that drop, move and choose, and the CBN_ notices in their order.
#include "platform/win32/ctl_combobox.h"

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/list_model.h"
#include "platform/win32/message.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vt::win32 {

namespace {

// Runs a combo box as a field window, an EDIT child when the text can be typed, and a pop-up list
// that exists while dropped, with one Combo as their shared state. The three window procedures
// find that Combo and count themselves in busy, so that a combo box destroyed within a notice is
// freed by the last of them to return. Keys from field and edit meet in OnKey, while Drop gives
// the list the capture, so the mouse goes there. Closing passes through CloseUp, which orders the
// notices; code that sends one tests dead before it goes on.
constexpr int kEditId = 1001;
WNDPROC g_editProc = nullptr; // the EDIT class's procedure, under the combo's own

// The state of one combo box, made at WM_NCCREATE. It is freed at WM_NCDESTROY, or, when calls are
// still running on it, by the last of those calls. The model is declared before the rows because
// the rows are built from it.
struct Combo {
    // Both choices are made once from the creation style; a later change of the window's style
    // does not reach them.
    Combo(HWND h, DWORD style)
        : hwnd(h), dropList((style & 3) == CBS_DROPDOWNLIST), model((style & CBS_SORT) != 0)
    {
    }

    HWND hwnd;
    bool dropList; // CBS_DROPDOWNLIST; otherwise a drop-down with an edit field
    ListModel model;
    ListRows rows{model};
    HWND edit = nullptr;  // the EDIT child of a drop-down
    HWND list = nullptr;  // the dropped list while it is shown
    HFONT font = nullptr;
    // Includes the sunken edge. FitField holds the window to this height, whatever height was
    // asked for.
    int fieldHeight = 0;  // client height of the field
    // Set by CB_SETITEMHEIGHT for the field, as itemHeightSet is for the items; from then on a new
    // font no longer changes that height.
    bool fieldHeightSet = false;
    bool itemHeightSet = false;
    int listHeight = 0;   // the most the dropped list may take
    // The least width of the dropped list. With 0, or with less than the window's width, the list
    // is as wide as the combo box.
    int droppedWidth = 0;
    bool focused = false;
    bool extendedUI = false;
    // Follows the mouse and the keys and is -1 for none. The mouse moves this without touching the
    // selection, which takes it over when the list is closed with accept.
    int hot = -1;               // the highlighted item of the dropped list
    bool openingPress = false;  // the press that dropped the list is still down
    bool enteredList = false;   // ... and the pointer has been over the list since
    enum class Drag { None, Thumb } drag = Drag::None;
    // How far below the thumb's top edge it was taken, so that the thumb does not jump under the
    // pointer while dragged.
    int thumbGrab = 0;
    // True while CloseUp works: it blocks a second close from within the notices and from
    // WM_CAPTURECHANGED.
    bool closing = false;
    // Marks FitField's own resizing, which WM_SIZE must not take for a new height of the list.
    bool sizing = false;
    bool settingText = false;   // the combo box itself changes the edit's text
    // Wheel movement that did not make up a whole notch yet, kept with its sign.
    int wheelRest = 0;
    // How many window procedure calls are at work on this object, nested calls included.
    int busy = 0;
    // The window is gone but calls are still running: nothing more is to be done with it except
    // freeing it when busy falls to 0.
    bool dead = false;
};

Combo* Get(HWND hwnd) { return reinterpret_cast<Combo*>(GetWindowLongPtr(hwnd, 0)); }

// The handler in the parent may destroy the combo box or change its items, so what was read before
// the call has to be checked or read again after it.
void Notify(Combo& c, int code) { SendControlNotice(c.hwnd, code); }

// ---- geometry ----------------------------------------------------------------------------

RECT ButtonRect(const Combo& c)
{
    RECT r;
    GetClientRect(c.hwnd, &r);
    // The two pixels are the sunken edge. In a client 100 wide, with a scroll bar width of 17, the
    // button takes 81 to 98 and TextRect 2 to 81. In a very narrow field the button is cut at the
    // left and the text gets no width.
    InflateRect(&r, -2, -2);
    r.left = std::max<LONG>(r.left, r.right - GetSystemMetrics(SM_CXVSCROLL));
    return r;
}

RECT TextRect(const Combo& c)
{
    RECT r;
    GetClientRect(c.hwnd, &r);
    InflateRect(&r, -2, -2);
    r.right = ButtonRect(c).left;
    return r;
}

// The list has a frame of one pixel on either side. At least one row is given, even when no height
// was left for the list.
int ListRowsHeight(const Combo& c) { return std::max(c.listHeight - 2, c.rows.ItemHeight()); }

void LayoutEdit(Combo& c)
{
    if (!c.edit)
        return;
    RECT r = TextRect(c);
    InflateRect(&r, -1, -1);
    // The sizes are held at 0 or more, as a tiny combo box would make them negative.
    MoveWindow(c.edit, r.left, r.top, std::max<LONG>(r.right - r.left, 0), std::max<LONG>(r.bottom - r.top, 0), TRUE);
}

// Keeps the window at the field's height; the height asked for beyond it is the list's.
void FitField(Combo& c)
{
    RECT w, cl;
    GetWindowRect(c.hwnd, &w);
    GetClientRect(c.hwnd, &cl);
    // The client area starts at 0, so its bottom is its height; the difference is what the
    // window's frame adds.
    const int frame = (w.bottom - w.top) - cl.bottom;
    if (cl.bottom != c.fieldHeight) {
        c.sizing = true;
        SetWindowPos(c.hwnd, nullptr, 0, 0, w.right - w.left, c.fieldHeight + frame,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        c.sizing = false;
    }
    // Also runs when the height was right already, because the width may have changed.
    LayoutEdit(c);
}

void UpdateMetrics(Combo& c)
{
    const int row = FontRowHeight(c.font);
    if (!c.itemHeightSet)
        c.rows.SetItemHeight(row);
    // Two pixels of edge and one of inset, above and below, take 6 of the 8: a row of 16 gives a
    // field of 24 and an edit 18 high.
    if (!c.fieldHeightSet)
        c.fieldHeight = row + 8;
}

// ---- the field's text --------------------------------------------------------------------

std::string EditText(const Combo& c)
{
    if (!c.edit)
        return std::string();
    // The length leaves out the terminator, so the buffer gets one byte more and is cut to the
    // number of characters copied.
    int n = GetWindowTextLength(c.edit);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = GetWindowText(c.edit, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
}

std::string FieldText(const Combo& c)
{
    // A drop-down can hold text that matches no item, so its edit is asked; a drop-down list shows
    // nothing but the selected item.
    if (!c.dropList)
        return EditText(c);
    std::string s;
    c.model.Text(c.model.Selection(), s);
    return s;
}

void SelectAllText(Combo& c)
{
    if (c.edit)
        SendMessage(c.edit, EM_SETSEL, 0, -1);
}

void SetEditText(Combo& c, const std::string& s)
{
    if (!c.edit)
        return;
    // The edit reports the change to its parent, this combo box, while SetWindowText runs. Without
    // the flag OnUserEdit would take it for typing and clear the selection just made.
    c.settingText = true;
    SetWindowText(c.edit, s.c_str());
    c.settingText = false;
    if (c.focused)
        SelectAllText(c);
}

// The field shows the selection: a drop-down list by drawing it, a drop-down in its edit.
void ShowSelection(Combo& c)
{
    if (!c.dropList) {
        std::string s;
        c.model.Text(c.model.Selection(), s);
        SetEditText(c, s);
    }
    InvalidateRect(c.hwnd, nullptr, TRUE);
}

void RedrawList(Combo& c)
{
    if (c.list)
        InvalidateRect(c.list, nullptr, TRUE);
}

// ---- dropping and closing ----------------------------------------------------------------

void Drop(Combo& c)
{
    if (c.list)
        return;
    // Sent before the list is measured, so that a parent may fill in the items at this moment and
    // still get a list of the right size.
    Notify(c, CBN_DROPDOWN);
    // The handler may have destroyed the combo box or dropped the list itself.
    if (c.dead || c.list)
        return;
    c.hot = c.model.Selection();
    // Typed text that has not selected an item highlights the first one it begins.
    if (c.hot < 0 && !c.dropList) {
        std::string t = EditText(c);
        if (!t.empty())
            c.hot = c.model.FindPrefix(-1, t);
    }
    RECT w;
    GetWindowRect(c.hwnd, &w);
    const int ih = c.rows.ItemHeight();
    // With a listHeight of 100 and items of 16, 98 pixels give 6 whole rows: 3 items make a list
    // of 3 * 16 + 2 = 50 pixels, 40 items one of 98. An empty list still shows one row.
    const int rowsFit = std::max(1, ListRowsHeight(c) / ih);
    const int rows = std::clamp(c.model.Count(), 1, rowsFit);
    const int height = rows * ih + 2;
    const int width = std::max<int>(c.droppedWidth, w.right - w.left);
    RECT work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    int y = w.bottom;
    // The list goes above the field only when it does not fit below and does fit above; when it
    // fits neither way it stays below.
    if (y + height > work.bottom && w.top - height >= work.top)
        y = w.top - height;
    // The combo box's window is passed twice: as the owner of the pop-up and as the creation
    // parameter that ComboListProc keeps.
    HWND list = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kComboListClass, "", WS_POPUP, w.left, y, width,
                               height, c.hwnd, nullptr, nullptr, c.hwnd);
    if (!list)
        return;
    // Set before the window is shown and given the capture, since OnListWindow leaves messages of
    // a window other than c.list to the default handling.
    c.list = list;
    c.enteredList = false;
    c.drag = Combo::Drag::None;
    // Starts at the top and scrolls just as far as the highlighted item needs.
    c.rows.SetTop(0, height - 2);
    c.rows.EnsureVisible(c.hot, height - 2);
    // Shown without being activated: the focus stays in the field or its edit, and the keys go on
    // arriving there.
    ShowWindow(list, SW_SHOWNA);
    // With the capture the list also gets clicks outside itself, which close it.
    SetCapture(list);
    InvalidateRect(c.hwnd, nullptr, TRUE);
}

// Closes the dropped list. A user's close sends CBN_SELENDOK (accept: the highlighted item
// becomes the selection first) or CBN_SELENDCANCEL, then CBN_CLOSEUP, then CBN_SELCHANGE when
// the selection changed.
void CloseUp(Combo& c, bool accept, bool byUser)
{
    if (!c.list || c.closing)
        return;
    c.closing = true;
    bool changed = false;
    // With nothing highlighted an accept leaves the selection as it is. The change is noted now,
    // before the selection moves, and reported at the end.
    if (accept && c.hot >= 0) {
        changed = c.hot != c.model.Selection();
        c.model.Select(c.hot);
        ShowSelection(c);
    }
    if (byUser)
        Notify(c, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (c.dead)
        return;
    HWND list = c.list;
    // Cleared before the capture is released and the window destroyed, so the messages these two
    // cause find a list that is no longer the current one.
    c.list = nullptr;
    c.drag = Combo::Drag::None;
    c.openingPress = false;
    // The notice above may already have led to the destruction of the list.
    if (list) {
        if (GetCapture() == list)
            ReleaseCapture();
        DestroyWindow(list);
    }
    // Ended before CBN_CLOSEUP, so that a handler that drops the list again can also have it
    // closed again.
    c.closing = false;
    InvalidateRect(c.hwnd, nullptr, TRUE);
    Notify(c, CBN_CLOSEUP);
    if (c.dead)
        return;
    // Closing by CB_SHOWDROPDOWN is not the user's doing, so neither this notice nor the
    // CBN_SELEND ones are sent for it.
    if (changed && byUser)
        Notify(c, CBN_SELCHANGE);
    if (!c.dead && c.focused)
        SelectAllText(c);
}

void Toggle(Combo& c)
{
    if (c.list)
        CloseUp(c, true, true);
    else
        Drop(c);
}

// The user moves the selection to `target` with the keys or the wheel.
void MoveSelection(Combo& c, int target)
{
    // A search without a match gives a negative target, which changes nothing and sends nothing.
    if (target < 0 || target >= c.model.Count())
        return;
    if (c.list) {
        c.hot = target;
        c.rows.EnsureVisible(target, ListRowsHeight(c));
        RedrawList(c);
    }
    // The highlight may have moved away with the mouse; coming back to the selected item is no
    // change of the selection, so no notice follows.
    if (target == c.model.Selection())
        return;
    c.model.Select(target);
    ShowSelection(c);
    // An open list sends CBN_SELENDOK when it is closed. With a closed one no close will follow,
    // so it is sent here, before CBN_SELCHANGE.
    if (!c.list) {
        Notify(c, CBN_SELENDOK);
        if (c.dead)
            return;
    }
    Notify(c, CBN_SELCHANGE);
}

// Keys that the combo box takes (from its own queue or its edit's); false for the others.
bool OnKey(Combo& c, UINT vk, bool alt)
{
    // Alt+F4 is left alone, since it closes the window the combo box is in.
    if (vk == VK_F4 && !alt) {
        Toggle(c);
        return true;
    }
    if ((vk == VK_DOWN || vk == VK_UP) && alt) {
        Toggle(c);
        return true;
    }
    // With the list closed these two are refused, so that they reach the edit or the dialog.
    if (c.list && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        CloseUp(c, vk == VK_RETURN, true);
        return true;
    }
    // In the extended interface Down opens a closed list instead of moving the selection.
    if (!c.list && c.extendedUI && vk == VK_DOWN) {
        Drop(c);
        return true;
    }
    // Left, Right, Home and End move the caret of a drop-down's edit.
    bool nav = vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT;
    if (c.dropList)
        nav = nav || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME || vk == VK_END;
    if (!nav)
        return false;
    const int from = c.list ? c.hot : c.model.Selection();
    // The move starts from the highlight in an open list and from the selection otherwise. The key
    // counts as taken even at the end of the list, where nothing moves.
    MoveSelection(c, c.rows.KeyTarget(vk, from, ListRowsHeight(c)));
    return true;
}

// The user changed a drop-down's text: an open list highlights (and selects) the first item
// the text begins; a closed one loses its selection.
void OnUserEdit(Combo& c)
{
    std::string t = EditText(c);
    // Empty text is given no match here, without a search, so clearing the field also clears the
    // selection.
    int i = t.empty() ? -1 : c.model.FindPrefix(-1, t);
    if (c.list) {
        c.hot = i;
        // Selects in the model directly. ShowSelection would write the item's whole text over what
        // the user is typing.
        c.model.Select(i);
        if (i >= 0)
            c.rows.EnsureVisible(i, ListRowsHeight(c));
        RedrawList(c);
    } else {
        c.model.Select(-1);
    }
    // Comes last, so that a handler that asks for the selection gets the one that fits the new
    // text.
    Notify(c, CBN_EDITCHANGE);
}

void FocusIn(Combo& c)
{
    // The focus may pass from the field to its edit; the combo box counts as one, so CBN_SETFOCUS
    // is sent once.
    if (c.focused)
        return;
    c.focused = true;
    SelectAllText(c);
    InvalidateRect(c.hwnd, nullptr, TRUE);
    Notify(c, CBN_SETFOCUS);
}

void FocusOut(Combo& c, HWND to)
{
    // `to` is the window that gets the focus. A move between the field and its edit is no loss for
    // the combo box as a whole.
    if (!c.focused || to == c.hwnd || (to && to == c.edit))
        return;
    // An open list is cancelled first, so CBN_SELENDCANCEL and CBN_CLOSEUP come before
    // CBN_KILLFOCUS.
    if (c.list)
        CloseUp(c, false, true);
    if (c.dead)
        return;
    c.focused = false;
    InvalidateRect(c.hwnd, nullptr, TRUE);
    Notify(c, CBN_KILLFOCUS);
}

// ---- drawing -----------------------------------------------------------------------------

HGDIOBJ FontOf(const Combo& c) { return c.font ? static_cast<HGDIOBJ>(c.font) : GetStockObject(DEFAULT_GUI_FONT); }

// Asks the parent for the colours of `message`; answers the brush and sets `text`.
HBRUSH ParentColours(HWND parent, HDC dc, UINT message, HWND from, int defaultBrush, COLORREF& text)
{
    // The defaults are set before the parent is asked, so a parent that sets no colour leaves
    // usable ones; what it did set is read back from the DC below.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(defaultBrush));
    HBRUSH bg = nullptr;
    if (parent)
        bg = reinterpret_cast<HBRUSH>(
            SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(from)));
    if (!bg)
        bg = GetSysColorBrush(defaultBrush);
    text = GetTextColor(dc);
    return bg;
}

void PaintField(Combo& c)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(c.hwnd, &ps);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(c));
    const bool enabled = IsWindowEnabled(c.hwnd);
    COLORREF text = 0;
    HBRUSH bg = ParentColours(GetParent(c.hwnd), dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, c.hwnd,
                              enabled ? COLOR_WINDOW : COLOR_BTNFACE, text);
    // After the parent's answer, so that disabled text is grey whatever colour the parent chose.
    if (!enabled)
        text = GetSysColor(COLOR_GRAYTEXT);
    RECT client;
    GetClientRect(c.hwnd, &client);
    FillRect(dc, &client, bg);
    RECT edge = client;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    DrawListArrowButton(dc, ButtonRect(c), false, c.list != nullptr, enabled);
    // A drop-down's text is painted by its EDIT child, which lies over this place.
    if (c.dropList) {
        RECT r = TextRect(c);
        InflateRect(&r, -1, -1);
        // While the list is open the highlight is shown there and not in the field as well.
        const bool selected = c.focused && !c.list && enabled;
        if (selected) {
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, text);
        std::string s = FieldText(c);
        RECT t = r;
        t.left += 2;
        // DT_NOPREFIX shows an & in an item as it stands.
        DrawText(dc, s.c_str(), static_cast<int>(s.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (selected)
            DrawFocusRect(dc, &r);
    }
    SelectObject(dc, oldFont);
    EndPaint(c.hwnd, &ps);
}

// Where the parts of the dropped list lie, in its client coordinates. Painting and mouse handling
// both take it from LayoutList, so what is drawn and what is hit agree. The bar's rectangle counts
// only with barShown.
struct ListLayout {
    RECT rows;
    RECT bar;
    bool barShown;
};

ListLayout LayoutList(const Combo& c, HWND list)
{
    RECT client;
    GetClientRect(list, &client);
    InflateRect(&client, -1, -1);
    ListLayout l{client, client, c.rows.Overflows(client.bottom - client.top)};
    if (l.barShown) {
        // The bar takes its width from the rows: in a list 100 wide, with a bar of 17, the rows
        // run from 1 to 82 and the bar from 82 to 99.
        l.bar.left = std::max<LONG>(client.left, client.right - GetSystemMetrics(SM_CXVSCROLL));
        l.rows.right = l.bar.left;
    }
    return l;
}

void PaintList(Combo& c, HWND list)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(list, &ps);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(c));
    COLORREF text = 0;
    // The combo box's parent is asked, with the list as the window in question, because the list
    // itself is an owned pop-up and not a child.
    HBRUSH bg = ParentColours(GetParent(c.hwnd), dc, WM_CTLCOLORLISTBOX, list, COLOR_WINDOW, text);
    RECT client;
    GetClientRect(list, &client);
    FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
    ListLayout l = LayoutList(c, list);
    c.rows.Paint(dc, l.rows, bg, text, c.hot, -1);
    if (l.barShown)
        c.rows.PaintBar(dc, l.bar, l.rows.bottom - l.rows.top);
    SelectObject(dc, oldFont);
    EndPaint(list, &ps);
}

// ---- the dropped list's window -----------------------------------------------------------

void ScrollList(Combo& c, int top)
{
    // SetTop tells whether the top row moved, so a scroll at either end causes no repaint.
    if (c.rows.SetTop(top, ListRowsHeight(c)))
        RedrawList(c);
}

LRESULT OnListWindow(Combo& c, HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (c.list != list) // a list being closed
        return DefWindowProc(list, message, wParam, lParam);
    // Signed, since the capture also delivers points to the left of the list and above it. It has
    // a meaning for the mouse messages alone.
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_MOUSEMOVE: {
        ListLayout l = LayoutList(c, list);
        const int h = l.rows.bottom - l.rows.top;
        if (c.drag == Combo::Drag::Thumb) {
            // The pointer less the grab distance is the wanted top edge of the thumb. The pointer
            // may leave the bar during the drag.
            ScrollList(c, c.rows.TopForThumb(l.bar, p.y - c.thumbGrab, h));
            return 0;
        }
        if (!PtInRect(&l.rows, p))
            return 0;
        // The press that opened the list has been dragged onto it, so its release will choose an
        // item.
        if (wParam & MK_LBUTTON)
            c.enteredList = true;
        int i = c.rows.ItemAt(p.y - l.rows.top);
        // Over the empty space below the last item the highlight stays where it was.
        if (i >= 0 && i != c.hot) {
            c.hot = i;
            RedrawList(c);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        RECT client;
        GetClientRect(list, &client);
        if (!PtInRect(&client, p)) {
            CloseUp(c, false, true); // a click elsewhere
            return 0;
        }
        ListLayout l = LayoutList(c, list);
        const int h = l.rows.bottom - l.rows.top;
        const int top = c.rows.Top(), page = c.rows.PageRows(h);
        if (l.barShown && PtInRect(&l.bar, p)) {
            switch (c.rows.HitBar(l.bar, p, h)) {
            case ListRows::BarPart::LineUp: ScrollList(c, top - 1); break;
            case ListRows::BarPart::LineDown: ScrollList(c, top + 1); break;
            case ListRows::BarPart::PageUp: ScrollList(c, top - page); break;
            case ListRows::BarPart::PageDown: ScrollList(c, top + page); break;
            case ListRows::BarPart::Thumb:
                // The drag ends with the release of the button, which then chooses no item.
                c.drag = Combo::Drag::Thumb;
                c.thumbGrab = p.y - c.rows.ThumbRect(l.bar, h).top;
                break;
            case ListRows::BarPart::None: break;
            }
            return 0;
        }
        // A press on the rows themselves counts as having entered the list, so its release may
        // choose.
        c.enteredList = true;
        int i = c.rows.ItemAt(p.y - l.rows.top);
        if (i >= 0 && i != c.hot) {
            c.hot = i;
            RedrawList(c);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        if (c.drag == Combo::Drag::Thumb) {
            c.drag = Combo::Drag::None;
            return 0;
        }
        const bool opening = c.openingPress;
        c.openingPress = false;
        ListLayout l = LayoutList(c, list);
        // Opening by a click: the press drops the list, and the release reaches the list through
        // the capture while the pointer is still on the field, so the list stays open. A second
        // click on a row then chooses. Pressing, dragging onto a row and releasing chooses in one
        // go.
        if (!PtInRect(&l.rows, p) || (opening && !c.enteredList))
            return 0; // the list stays open
        int i = c.rows.ItemAt(p.y - l.rows.top);
        if (i >= 0) {
            c.hot = i;
            CloseUp(c, true, true);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture, or it was released, so clicks elsewhere would no longer
        // be noticed: the list is cancelled.
        if (!c.closing && reinterpret_cast<HWND>(lParam) != list)
            CloseUp(c, false, true);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        PaintList(c, list);
        return 0;
    case WM_MOUSEACTIVATE:
        // A click in the list leaves the activation, and with it the focus, where it is.
        return MA_NOACTIVATE;
    default:
        return DefWindowProc(list, message, wParam, lParam);
    }
}

LRESULT CALLBACK ComboListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // Keeps the combo box's window handle and not its Combo, so that IsWindow can tell below
        // whether the combo box still exists.
        SetWindowLongPtr(list, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return DefWindowProc(list, message, wParam, lParam);
    }
    HWND combo = reinterpret_cast<HWND>(GetWindowLongPtr(list, 0));
    Combo* c = combo && IsWindow(combo) ? Get(combo) : nullptr;
    if (!c || c->dead)
        return DefWindowProc(list, message, wParam, lParam);
    // When the list goes by another way than CloseUp, the pointer to it must go as well, or Drop
    // would take the list for open.
    if (message == WM_DESTROY) {
        if (c->list == list)
            c->list = nullptr;
        return 0;
    }
    ++c->busy;
    LRESULT r = OnListWindow(*c, list, message, wParam, lParam);
    // CloseUp may have destroyed the list, and its notices the combo box, during the call; the
    // last call to leave frees the state.
    if (--c->busy == 0 && c->dead)
        delete c;
    return r;
}

// ---- the edit child: keys for the combo box and the focus of the whole --------------------

LRESULT CALLBACK ComboEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND combo = GetParent(edit);
    Combo* c = combo ? Get(combo) : nullptr;
    // Messages that have no live combo box behind them go straight to the EDIT class's procedure.
    if (!c || c->dead || c->edit != edit)
        return CallWindowProc(g_editProc, edit, message, wParam, lParam);
    ++c->busy;
    LRESULT r = 0;
    bool handled = false;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // A key the combo box takes does not reach the edit, so Up and Down move through the items
        // and not the caret.
        handled = OnKey(*c, static_cast<UINT>(wParam), message == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0);
        break;
    case WM_CHAR:
        // Enter and Escape closed the list; they type nothing.
        handled = c->list && (wParam == '\r' || wParam == 0x1B);
        break;
    case WM_GETDLGCODE: {
        r = CallWindowProc(g_editProc, edit, message, wParam, lParam);
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        // Asks the dialog manager to leave Enter and Escape to the edit while the list is open;
        // otherwise they would press the dialog's buttons instead of closing the list.
        if (c->list && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            r |= DLGC_WANTMESSAGE;
        handled = true;
        break;
    }
    case WM_SETFOCUS:
        // The edit handles the change first, so its own work on the caret is done before the combo
        // box selects the text and sends its notice.
        r = CallWindowProc(g_editProc, edit, message, wParam, lParam);
        if (!c->dead)
            FocusIn(*c);
        handled = true;
        break;
    case WM_KILLFOCUS:
        r = CallWindowProc(g_editProc, edit, message, wParam, lParam);
        if (!c->dead)
            FocusOut(*c, reinterpret_cast<HWND>(wParam));
        handled = true;
        break;
    case WM_MOUSEWHEEL:
        // Passed to the field, where the wheel's rest is kept and the list or the selection is
        // moved.
        r = SendMessage(combo, message, wParam, lParam);
        handled = true;
        break;
    default:
        break;
    }
    if (!handled)
        r = CallWindowProc(g_editProc, edit, message, wParam, lParam);
    if (--c->busy == 0 && c->dead)
        delete c;
    return r;
}

// ---- the combo box's own messages --------------------------------------------------------

// A drop-down's EDIT child, with the combo box's procedure put in front of the class's. False
// when it cannot be made.
bool CreateField(Combo& c, const CREATESTRUCT& cs)
{
    if (c.dropList)
        return true;
    DWORD style = WS_CHILD | WS_VISIBLE | ((cs.style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
    if (cs.style & WS_DISABLED)
        style |= WS_DISABLED;
    RECT r = TextRect(c);
    // The creation text becomes the edit's first text, unless it is a resource number in place of
    // a pointer.
    c.edit = CreateWindowEx(0, "EDIT", cs.lpszName && !IS_INTRESOURCE(cs.lpszName) ? cs.lpszName : "", style, r.left,
                            r.top, r.right - r.left, r.bottom - r.top, c.hwnd,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)), cs.hInstance, nullptr);
    if (!c.edit)
        return false;
    // Replaced after creation, so the messages of the creation itself still go to the EDIT class's
    // procedure.
    WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(c.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProc)));
    // A new EDIT starts with the procedure of its class, so the one found first serves all combo
    // boxes.
    if (!g_editProc)
        g_editProc = old;
    return true;
}

LRESULT CopyOut(const std::string& s, WPARAM size, LPARAM buffer)
{
    if (size == 0 || !buffer)
        return 0;
    // The size counts the terminator: "Hello" with a size of 4 gives "Hel" and the answer 3.
    size_t n = std::min(s.size(), static_cast<size_t>(size) - 1);
    std::memcpy(reinterpret_cast<char*>(buffer), s.data(), n);
    reinterpret_cast<char*>(buffer)[n] = 0;
    return static_cast<LRESULT>(n);
}

int ComboWidth(const Combo& c)
{
    RECT w;
    GetWindowRect(c.hwnd, &w);
    return w.right - w.left;
}

LRESULT OnComboMessage(Combo& c, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Passed through a signed type of pointer width, so that a WPARAM of -1 arrives as -1.
    const auto index = static_cast<int>(static_cast<intptr_t>(wParam));
    const char* str = reinterpret_cast<const char*>(lParam);
    switch (message) {
    case CB_ADDSTRING: {
        int i = c.model.Add(str ? str : "", 0);
        // An item put in at or before the highlight moves the highlighted one down by one, and hot
        // follows it.
        if (c.hot >= i && c.list)
            ++c.hot;
        RedrawList(c);
        return i;
    }
    case CB_INSERTSTRING: {
        int i = c.model.Insert(index, str ? str : "", 0);
        if (i < 0)
            return CB_ERR;
        if (c.hot >= i && c.list)
            ++c.hot;
        RedrawList(c);
        return i;
    }
    case CB_DELETESTRING: {
        // Asked before the deletion, after which the index may belong to another item.
        const bool wasSelected = index == c.model.Selection();
        int left = c.model.Delete(index);
        if (left < 0)
            return CB_ERR;
        // With item 5 highlighted, deleting item 3 makes it 4, and deleting item 5 itself leaves
        // no highlight.
        if (c.hot == index)
            c.hot = -1;
        else if (c.hot > index)
            --c.hot;
        if (wasSelected)
            InvalidateRect(c.hwnd, nullptr, TRUE);
        RedrawList(c);
        return left;
    }
    case CB_RESETCONTENT:
        c.model.Clear();
        c.hot = -1;
        if (!c.dropList)
            SetEditText(c, "");
        InvalidateRect(c.hwnd, nullptr, TRUE);
        RedrawList(c);
        return CB_OKAY;
    case CB_GETCOUNT:
        return c.model.Count();
    case CB_GETLBTEXT: {
        std::string s;
        if (!c.model.Text(index, s))
            return CB_ERR;
        // The message carries no buffer size: the caller must have room for the text and its
        // terminator, which CB_GETLBTEXTLEN helps to find. A null buffer just gets the length.
        if (lParam) {
            std::memcpy(reinterpret_cast<char*>(lParam), s.data(), s.size());
            reinterpret_cast<char*>(lParam)[s.size()] = 0;
        }
        return static_cast<LRESULT>(s.size());
    }
    case CB_GETLBTEXTLEN: {
        std::string s;
        return c.model.Text(index, s) ? static_cast<LRESULT>(s.size()) : CB_ERR;
    }
    case CB_SETCURSEL: {
        // An index of -1 clears the selection and still answers CB_ERR. A selection made by the
        // program sends no CBN_SELCHANGE.
        bool ok = c.model.Select(index) && index >= 0;
        c.hot = c.model.Selection();
        if (c.list && c.hot >= 0)
            c.rows.EnsureVisible(c.hot, ListRowsHeight(c));
        ShowSelection(c);
        RedrawList(c);
        return ok ? index : CB_ERR;
    }
    case CB_GETCURSEL:
        return c.model.Selection() < 0 ? CB_ERR : c.model.Selection();
    case CB_SETITEMDATA:
        return c.model.SetData(index, static_cast<intptr_t>(lParam)) ? CB_OKAY : CB_ERR;
    case CB_GETITEMDATA:
        if (index < 0 || index >= c.model.Count())
            return CB_ERR;
        return static_cast<LRESULT>(c.model.Data(index));
    case CB_FINDSTRING:
        return c.model.FindPrefix(index, str ? str : "");
    case CB_FINDSTRINGEXACT:
        return c.model.FindExact(index, str ? str : "");
    case CB_SELECTSTRING: {
        int i = c.model.FindPrefix(index, str ? str : "");
        if (i < 0)
            return CB_ERR;
        c.model.Select(i);
        c.hot = i;
        ShowSelection(c);
        RedrawList(c);
        return i;
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            Drop(c);
        else
            CloseUp(c, false, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c.list ? TRUE : FALSE;
    case CB_LIMITTEXT:
        if (c.dropList)
            return CB_ERR;
        SendMessage(c.edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_SETEDITSEL:
        if (c.dropList)
            return CB_ERR;
        // The two halves are read as signed 16 bit numbers: an end of 0xFFFF becomes -1, which
        // selects to the end of the text.
        SendMessage(c.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                    static_cast<LPARAM>(static_cast<short>(HIWORD(lParam))));
        return TRUE;
    case CB_GETEDITSEL:
        if (c.dropList)
            return CB_ERR;
        return SendMessage(c.edit, EM_GETSEL, wParam, lParam);
    case CB_SETDROPPEDWIDTH:
        if (index < 0)
            return CB_ERR;
        c.droppedWidth = index;
        return std::max(c.droppedWidth, ComboWidth(c));
    case CB_GETDROPPEDWIDTH:
        return std::max(c.droppedWidth, ComboWidth(c));
    case CB_SETITEMHEIGHT: {
        const int h = static_cast<int>(lParam);
        // Index -1 means the field. For the other indexes the number itself plays no part, as the
        // items share one height.
        if (h <= 0 || h > 255 || index < -1)
            return CB_ERR;
        if (index == -1) {
            c.fieldHeight = h;
            c.fieldHeightSet = true;
            FitField(c);
        } else {
            c.rows.SetItemHeight(h);
            c.itemHeightSet = true;
        }
        InvalidateRect(c.hwnd, nullptr, TRUE);
        return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
        return index == -1 ? c.fieldHeight : c.rows.ItemHeight();
    case CB_GETDROPPEDCONTROLRECT: {
        if (!lParam)
            return CB_ERR;
        RECT w;
        GetWindowRect(c.hwnd, &w);
        // The place of the field together with the greatest list below it. It does not follow a
        // list that is shorter or was opened above.
        w.right = w.left + std::max<int>(c.droppedWidth, w.right - w.left);
        w.bottom += c.listHeight;
        *reinterpret_cast<RECT*>(lParam) = w;
        return TRUE;
    }
    case CB_SETEXTENDEDUI:
        c.extendedUI = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return c.extendedUI ? TRUE : FALSE;
    case CB_GETTOPINDEX:
        return c.rows.Top();
    case CB_SETTOPINDEX:
        // Index 0 is accepted even in an empty list.
        if (index < 0 || (index >= c.model.Count() && index > 0))
            return CB_ERR;
        ScrollList(c, index);
        return CB_OKAY;
    case CB_INITSTORAGE:
        // Nothing is reserved here; the answer is the number of items there would be room for.
        return c.model.Count() + static_cast<LRESULT>(wParam);
    default:
        return 0;
    }
}

LRESULT Handle(Combo& c, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = c.hwnd;
    switch (message) {
    case WM_CREATE: {
        const auto& cs = *reinterpret_cast<const CREATESTRUCT*>(lParam);
        // The order matters: the font gives the field's height, what the creation height has
        // beyond it becomes the list's, and then the window is cut to the field. A client of 120
        // with a field of 24 leaves 96 for the list.
        UpdateMetrics(c);
        RECT cl;
        GetClientRect(hwnd, &cl);
        c.listHeight = std::max<int>(cl.bottom - c.fieldHeight, 0);
        FitField(c);
        if (!CreateField(c, cs))
            return -1;
        LayoutEdit(c);
        return 0;
    }
    case WM_SIZE:
        // A height other than the field's comes from outside and is again field and list together.
        // With the field's own height the width alone may have changed, and the list keeps its
        // height.
        if (!c.sizing && HIWORD(lParam) != c.fieldHeight) {
            c.listHeight = std::max(HIWORD(lParam) - c.fieldHeight, 0);
            FitField(c);
        } else {
            LayoutEdit(c);
        }
        return 0;
    case WM_DESTROY:
        if (c.list) {
            HWND list = c.list;
            // Cleared first, so that the messages of the list's destruction do not work on a combo
            // box that is going away.
            c.list = nullptr;
            DestroyWindow(list);
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        PaintField(c);
        return 0;
    case WM_SETFONT:
        c.font = reinterpret_cast<HFONT>(wParam);
        if (c.edit)
            SendMessage(c.edit, WM_SETFONT, wParam, FALSE);
        // The heights come from the new font, so they are worked out before the window is fitted
        // to them.
        UpdateMetrics(c);
        FitField(c);
        if (LOWORD(static_cast<DWORD_PTR>(lParam)))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(c.font);
    case WM_SETTEXT: {
        const char* p = reinterpret_cast<const char*>(lParam);
        const std::string s = p ? p : "";
        if (c.dropList) {
            // A drop-down list can show nothing but its items: the text selects the item equal to
            // it, and without one nothing changes.
            int i = c.model.FindExact(-1, s);
            if (i < 0)
                return CB_ERR;
            c.model.Select(i);
            c.hot = i;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        // Sets the text alone; the selected item stays as it was.
        SetEditText(c, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case WM_GETTEXT:
        return CopyOut(FieldText(c), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(FieldText(c).size());
    case WM_ENABLE:
        if (c.edit)
            EnableWindow(c.edit, static_cast<BOOL>(wParam));
        // A disabled combo box must not keep a list that holds the mouse.
        if (!wParam && c.list)
            CloseUp(c, false, true);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        if (c.list && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETFOCUS:
        // The edit's own WM_SETFOCUS then calls FocusIn for the whole.
        if (c.edit)
            SetFocus(c.edit);
        else
            FocusIn(c);
        return 0;
    case WM_KILLFOCUS:
        FocusOut(c, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != hwnd && !(c.edit && GetFocus() == c.edit)) {
            SetFocus(hwnd);
            if (c.dead)
                return 0;
        }
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT button = ButtonRect(c);
        // In a drop-down list the whole field opens the list, in a drop-down just the button.
        // Clicks while it is open arrive at the list through the capture.
        if (!c.list && (c.dropList || PtInRect(&button, p))) {
            Drop(c);
            if (!c.dead && c.list)
                c.openingPress = true;
        }
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (OnKey(c, static_cast<UINT>(wParam), message == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0))
            return 0;
        // System keys not taken here go on to the default handling, which Alt combinations such as
        // those for menus need.
        return message == WM_SYSKEYDOWN ? DefWindowProc(hwnd, message, wParam, lParam) : 0;
    case WM_CHAR: {
        const auto ch = static_cast<unsigned>(wParam);
        if (c.list && (ch == '\r' || ch == 0x1B))
            return 0;
        if (!c.dropList)
            return 0;
        // A printable character moves to an item beginning with it, searching from the current
        // one; control characters are left out.
        if (ch >= 0x20 && ch != 0x7F) {
            const int from = c.list ? c.hot : c.model.Selection();
            MoveSelection(c, c.model.FindPrefix(from, std::string(1, static_cast<char>(ch))));
        }
        return 0;
    }
    case WM_MOUSEWHEEL: {
        c.wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
        // Devices with fine steps send parts of a notch: two messages of 80 make 160, which is one
        // notch of 120 with 40 kept. The division cuts towards zero, so it works alike in both
        // directions.
        const int notches = c.wheelRest / WHEEL_DELTA;
        c.wheelRest -= notches * WHEEL_DELTA;
        if (notches == 0)
            return 0;
        if (c.list) {
            UINT lines = 3;
            // The 3 above is used when the setting cannot be read. A step is at most one page.
            SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
            const int page = c.rows.PageRows(ListRowsHeight(c));
            const int step = lines == WHEEL_PAGESCROLL ? page : std::min<int>(static_cast<int>(lines), page);
            ScrollList(c, c.rows.Top() - notches * step);
        } else if (c.focused && c.model.Count() > 0) {
            const int sel = c.model.Selection();
            // Turning the wheel away from the user gives positive notches and moves up. With
            // nothing selected the first item is taken, and the ends of the list hold.
            MoveSelection(c, std::clamp(sel < 0 ? 0 : sel - notches, 0, c.model.Count() - 1));
        }
        return 0;
    }
    case WM_COMMAND:
        // Changes made by SetEditText are passed over; what remains came from the edit itself.
        if (c.edit && reinterpret_cast<HWND>(lParam) == c.edit && !c.settingText) {
            if (HIWORD(wParam) == EN_UPDATE)
                Notify(c, CBN_EDITUPDATE);
            else if (HIWORD(wParam) == EN_CHANGE)
                OnUserEdit(c);
        }
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
        // The questions of the children are answered by the combo box's parent, so the edit gets
        // the same colours as the field.
        if (HWND parent = GetParent(hwnd))
            return SendMessage(parent, message, wParam, lParam);
        return DefWindowProc(hwnd, message, wParam, lParam);
    default:
        if (message >= CB_GETEDITSEL && message <= CB_INITSTORAGE)
            return OnComboMessage(c, message, wParam, lParam);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(new Combo(hwnd, static_cast<DWORD>(cs->style))));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    Combo* c = Get(hwnd);
    if (!c)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Cleared first, so that messages still to come find no state and get the default
        // handling.
        SetWindowLongPtr(hwnd, 0, 0);
        // The window is being destroyed from within one of its own calls, often a notice. That
        // call still uses the object, so freeing it is left to the last one to return.
        if (c->busy)
            c->dead = true;
        else
            delete c;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    ++c->busy;
    LRESULT r = Handle(*c, message, wParam, lParam);
    if (--c->busy == 0 && c->dead)
        delete c;
    return r;
}

} // namespace

void RegisterComboBoxClass()
{
    WNDCLASS wc;
    // The second press of a double click arrives as WM_LBUTTONDBLCLK, which the field treats as a
    // press.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ComboProc;
    // Room for the Combo pointer that Get reads; in the list class below the same place holds the
    // combo box's window handle.
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "COMBOBOX";
    RegisterClass(&wc);

    WNDCLASS list;
    list.style = CS_SAVEBITS;
    list.lpfnWndProc = ComboListProc;
    list.cbWndExtra = sizeof(void*);
    list.hCursor = LoadCursor(nullptr, IDC_ARROW);
    list.lpszClassName = kComboListClass;
    RegisterClass(&list);
}

} // namespace vt::win32
