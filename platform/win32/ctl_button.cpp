// ctl_button.cpp: the BUTTON: push, default, owner-drawn, check box, radio button and group box window class.
#include "platform/win32/ctl_button.h"

#include "platform/win32/gdi.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vt::win32 {
namespace {

// A dialog answers this with MAKELONG(default button id, kHasDefId).
constexpr UINT kGetDefId = WM_USER + 0;
// OwnerState takes the low word of the answer as an id when the high word has this value, so a
// parent that answers 0 marks no button as the default.
constexpr WORD kHasDefId = 0x534B;

// The tick in DrawCheckBox and the ring widths and dot in DrawRadio are fixed numbers fitted to 13
// pixels; with another size they have to be adjusted as well.
constexpr int kBox = 13; // the check box square and the radio button circle
constexpr int kGap = 4;  // between the box and the text

// The state of one button window, made at WM_NCCREATE, kept in the window's extra bytes and
// deleted at WM_NCDESTROY. Type and style are not copied here but read from the window for each
// message, so BM_SETSTYLE takes effect at the next one. The font and image handles belong to
// whoever sent them: the button deletes none of them.
struct Button {
    UINT check = BST_UNCHECKED;
    // The look alone. While the mouse is held, leaving the button clears this but keeps mouseDown,
    // and BM_SETSTATE sets it without a press, so it must not stand for "a click is under way".
    bool pushed = false;    // looks pushed (BST_PUSHED)
    bool focused = false;
    bool mouseDown = false; // pressed with the mouse: holds the capture until the release
    bool spaceDown = false; // pressed with the Space key
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
};

// Null before WM_NCCREATE and after WM_NCDESTROY, which is why the callers test the answer.
Button* State(HWND hwnd) { return reinterpret_cast<Button*>(GetWindowLongPtr(hwnd, 0)); }
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
// The types are numbers, not flags: BS_AUTO3STATE (6) shares bits with BS_RADIOBUTTON (4), so a
// type is compared with ==, not tested with &.
UINT TypeOf(DWORD style) { return style & BS_TYPEMASK; }

bool IsCheckBox(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsThreeState(UINT t) { return t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
// Also decides which types have a check to set or get: BM_SETCHECK does nothing for the others,
// and BM_GETCHECK and BM_GETSTATE report them unchecked.
bool HasCheck(UINT t) { return IsCheckBox(t) || IsRadio(t); }

HFONT FontOf(const Button& b)
{
    // WM_GETFONT answers the field itself, so it gives null while the text is drawn with the stock
    // font.
    return b.font ? b.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::string TextOf(HWND hwnd)
{
    // The length leaves out the terminator, so one more byte is reserved and then cut off again:
    // "OK" has length 2, is read into 3 bytes and ends as 2 characters.
    std::string text(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The parent handles the notice before this returns and may destroy the button in it; a caller
// that goes on has to ask IsWindow before it touches the state.
void Notify(HWND hwnd, int code)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// Asks the parent for the colours with `message`: answers the brush for the background and
// leaves the text colour and background mode on the DC. Without an answer: the button face and
// the button text colour. Disabled text is always grey.
HBRUSH Colours(HWND hwnd, HDC dc, UINT message)
{
    HWND parent = GetParent(hwnd);
    HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(
                                SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)))
                          : nullptr;
    // This also sets the text colour and mode, because a parent that answers no brush may have
    // left the DC as it was.
    if (!brush) {
        brush = GetSysColorBrush(COLOR_BTNFACE);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        SetBkMode(dc, TRANSPARENT);
    }
    // Comes after the parent's answer so that grey wins over a colour the parent has set.
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    return brush;
}

// --- owner drawing ---------------------------------------------------------------------------

UINT OwnerState(HWND hwnd, const Button& b)
{
    UINT state = 0;
    if (b.pushed)
        state |= ODS_SELECTED;
    if (b.focused)
        state |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd))
        state |= ODS_DISABLED;
    if (HWND parent = GetParent(hwnd)) {
        // Asked at each drawing, so a change of the default button shows the next time the button
        // is drawn. For a button with id 1 the matching answer is MAKELONG(1, kHasDefId).
        const LRESULT def = SendMessage(parent, kGetDefId, 0, 0);
        if (HIWORD(static_cast<DWORD>(def)) == kHasDefId && LOWORD(static_cast<DWORD>(def)) == GetDlgCtrlID(hwnd))
            state |= ODS_DEFAULT;
    }
    return state;
}

// Lets the parent draw the button, for a full paint as well as for a single change of state.
// Without a parent nothing is drawn.
void DrawOwner(HWND hwnd, HDC dc, UINT action)
{
    Button* b = State(hwnd);
    HWND parent = GetParent(hwnd);
    if (!b || !parent)
        return;
    // The parent may select its own objects and colours while it draws; RestoreDC undoes that,
    // together with the font selected here.
    const int saved = SaveDC(dc);
    SelectObject(dc, FontOf(*b));
    // The brush answered is not used: the message gives the parent the chance to set colours on
    // the DC before WM_DRAWITEM, and filling the background is left to the parent.
    SendMessage(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemAction = action;
    dis.itemState = OwnerState(hwnd, *b);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    GetClientRect(hwnd, &dis.rcItem);
    SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    RestoreDC(dc, saved);
}

// A change of the pushed or focus state: an owner-drawn button is drawn at once for that
// action, the others at the next paint.
void Redraw(HWND hwnd, UINT ownerAction)
{
    // Repainting later joins several changes into one paint. An owner-drawn button cannot wait,
    // since WM_PAINT would report ODA_DRAWENTIRE instead of the action that happened.
    if (TypeOf(StyleOf(hwnd)) != BS_OWNERDRAW) {
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    // A hidden button skips the single step; WM_PAINT draws its whole state when it is shown.
    if (!IsWindowVisible(hwnd))
        return;
    HDC dc = GetDC(hwnd);
    DrawOwner(hwnd, dc, ownerAction);
    ReleaseDC(hwnd, dc);
}

// --- painting --------------------------------------------------------------------------------

// Draws the text in `area` by the style's alignment (`defaultAlign` when it gives none),
// centred vertically unless BS_TOP / BS_BOTTOM, wrapped with BS_MULTILINE. Answers the
// rectangle the text takes.
RECT DrawLabel(HDC dc, const std::string& text, const RECT& area, DWORD style, UINT defaultAlign)
{
    UINT format = defaultAlign;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the masked value has four cases; 0 means the
    // style says nothing and keeps the default of the caller.
    switch (style & BS_CENTER) {
    case BS_LEFT:
        format = DT_LEFT;
        break;
    case BS_RIGHT:
        format = DT_RIGHT;
        break;
    case BS_CENTER:
        format = DT_CENTER;
        break;
    default:
        break;
    }
    format |= (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    RECT calc = area;
    // Measures without drawing. The height found here is needed to place the text, because wrapped
    // text has no centring of its own in DrawText.
    DrawText(dc, text.c_str(), -1, &calc, format | DT_CALCRECT);
    // The width reported is cut to the area: a text of 120 pixels in an area of 100 counts as 100,
    // so a focus rectangle built from it stays near the area.
    const int tw = std::min<int>(calc.right - calc.left, area.right - area.left);
    const int th = calc.bottom - calc.top;
    // An area 20 high with a text 13 high starts the text 3 pixels down. BS_VCENTER is both
    // vertical bits, so setting both or neither keeps this centred value.
    int top = area.top + (area.bottom - area.top - th) / 2;
    if ((style & BS_VCENTER) == BS_TOP)
        top = area.top;
    else if ((style & BS_VCENTER) == BS_BOTTOM)
        top = area.bottom - th;
    // Spans the full width of the area, as DrawText does the horizontal alignment itself within
    // it.
    RECT out{area.left, top, area.right, top + th};
    DrawText(dc, text.c_str(), -1, &out, format);
    // Works out the same alignment once more for the answer, since the measured rectangle gives
    // the size of the text and not its final place. DT_LEFT is 0 and falls through both tests.
    int left = area.left;
    if (format & DT_CENTER)
        left = area.left + (area.right - area.left - tw) / 2;
    else if (format & DT_RIGHT)
        left = area.right - tw;
    return RECT{left, top, left + tw, top + th};
}

// Draws at the bitmap's own size. One larger than the area sticks out equally on both sides: 32
// pixels in 20 start 6 to the left of it.
void DrawBitmapCentred(HDC dc, HBITMAP bitmap, const RECT& area)
{
    BITMAP bm;
    if (!GetObject(bitmap, sizeof bm, &bm))
        return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    const int x = area.left + (area.right - area.left - bm.bmWidth) / 2;
    const int y = area.top + (area.bottom - area.top - bm.bmHeight) / 2;
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // The bitmap is taken out before the memory DC goes, so that it can be selected into a DC
    // again at the next paint.
    SelectObject(mem, old);
    DeleteDC(mem);
}

// `pushed` is the look to draw, which Paint works out: a push-like check box that is checked looks
// pushed even when b.pushed is false.
void PaintPush(HWND hwnd, HDC dc, const Button& b, DWORD style, bool pushed)
{
    RECT r;
    GetClientRect(hwnd, &r);
    // Push buttons ask the parent like Windows' do, and keep the face and text colours of the
    // system as those do: the face covers the whole client area.
    FillRect(dc, &r, Colours(hwnd, dc, WM_CTLCOLORBTN));
    // The black frame takes the outermost pixel, and shrinking r moves the face, the edge and the
    // content inwards with it.
    if (TypeOf(style) == BS_DEFPUSHBUTTON) {
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&r, -1, -1);
    }
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (pushed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
        RECT edge = r;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    }
    // Two pixels for the raised edge and one of space. The content moves by one pixel with a
    // press, while the focus rectangle below is taken from r and stays in place.
    RECT content = r;
    InflateRect(&content, -3, -3);
    if (pushed)
        OffsetRect(&content, 1, 1);
    // Set again here because Colours may have left the parent's colour on the DC.
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    // BS_BITMAP without a bitmap falls back to the text, so the button is not blank before
    // BM_SETIMAGE.
    if ((style & BS_BITMAP) && b.bitmap)
        DrawBitmapCentred(dc, b.bitmap, content);
    else
        DrawLabel(dc, TextOf(hwnd), content, style, DT_CENTER);
    if (b.focused) {
        RECT focus = r;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

// LineTo leaves out its end point, so the pixel (x1, y1) is not drawn; the strokes of the tick
// count on that.
void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

void DrawCheckBox(HDC dc, RECT box, UINT check, bool pushed, bool enabled)
{
    // The indeterminate state is told from the checked one by the grey face and the grey tick, as
    // the shape is the same.
    const bool greyFace = pushed || !enabled || check == BST_INDETERMINATE;
    FillRect(dc, &box, GetSysColorBrush(greyFace ? COLOR_3DLIGHT : COLOR_WINDOW));
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
    if (check == BST_UNCHECKED)
        return;
    HPEN pen = CreatePen(PS_SOLID, 1,
                         GetSysColor(enabled && check == BST_CHECKED ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, pen);
    // A tick three pixels thick in the 9 x 9 inside.
    const int x = box.left + 3, y = box.top + 5;
    for (int i = 0; i < 3; ++i) {
        Line(dc, x, y + i, x + 2, y + 2 + i);
        Line(dc, x + 2, y + 2 + i, x + 7, y - 3 + i);
    }
    // The pen has to leave the DC before it is deleted: GDI does not delete an object that is
    // still selected.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawRadio(HDC dc, RECT box, bool checked, bool pushed, bool enabled)
{
    // A circle set pixel by pixel (the GDI layer has no ellipses): a shadowed outer ring, an
    // inner ring, the face and the dot.
    const double c = kBox / 2.0;
    const COLORREF face = GetSysColor(pushed || !enabled ? COLOR_3DLIGHT : COLOR_WINDOW);
    const COLORREF dot = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW);
    for (int y = 0; y < kBox; ++y) {
        for (int x = 0; x < kBox; ++x) {
            // Measured from the pixel's centre. With c = 6.5, pixel 0 of the middle row has dx =
            // -6 and lies in the circle; the corner pixel has d of about 8.5 and is skipped, which
            // leaves the background showing there.
            const double dx = x + 0.5 - c, dy = y + 0.5 - c;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > c)
                continue;
            const bool upperLeft = dx + dy < 0;
            COLORREF colour;
            // The tests run from the outside in. Along the middle row pixel 0 (d = 6) is outer
            // ring, 1 (d = 5) inner ring, 2 and 3 face, and 4 to 8 (d up to 2) the dot.
            if (d > c - 1.2)
                colour = GetSysColor(upperLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
            else if (d > c - 2.2)
                colour = GetSysColor(upperLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT);
            else if (checked && d <= 2.3)
                colour = dot;
            else
                colour = face;
            SetPixelV(dc, box.left + x, box.top + y, colour);
        }
    }
}

void PaintCheck(HWND hwnd, HDC dc, const Button& b, DWORD style)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Colours also leaves the text colour on the DC for DrawLabel further down, so it has to run
    // before the label is drawn.
    FillRect(dc, &rc, Colours(hwnd, dc, WM_CTLCOLORSTATIC));
    const bool leftText = (style & BS_LEFTTEXT) != 0;
    int top = (rc.bottom - kBox) / 2;
    if ((style & BS_VCENTER) == BS_TOP)
        top = 0;
    else if ((style & BS_VCENTER) == BS_BOTTOM)
        top = rc.bottom - kBox;
    const int left = leftText ? rc.right - kBox : 0;
    RECT box{left, top, left + kBox, top + kBox};
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    if (IsRadio(TypeOf(style)))
        DrawRadio(dc, box, b.check != BST_UNCHECKED, b.pushed, enabled);
    else
        DrawCheckBox(dc, box, b.check, b.pushed, enabled);
    // In a client 100 wide the box takes 0 to 13 and the text 17 to 100; with BS_LEFTTEXT the box
    // takes 87 to 100 and the text 0 to 83.
    RECT area = leftText ? RECT{0, 0, rc.right - kBox - kGap, rc.bottom} : RECT{kBox + kGap, 0, rc.right, rc.bottom};
    const std::string text = TextOf(hwnd);
    RECT label = DrawLabel(dc, text, area, style, DT_LEFT);
    if (b.focused) {
        // The focus rectangle surrounds the text by one pixel, or the whole client when there is
        // no text to surround, and is then cut to the client.
        RECT focus = text.empty() ? rc : label;
        if (!text.empty())
            InflateRect(&focus, 1, 1);
        IntersectRect(&focus, &focus, &rc);
        DrawFocusRect(dc, &focus);
    }
}

void PaintGroupBox(HWND hwnd, HDC dc, DWORD style)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH brush = Colours(hwnd, dc, WM_CTLCOLORSTATIC);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // The top line runs at half the text height, so it meets the middle of the text; the text's
    // background is painted over it afterwards.
    RECT frame{0, tm.tmHeight / 2, rc.right, rc.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    const std::string text = TextOf(hwnd);
    if (text.empty())
        return;
    RECT calc{0, 0, rc.right, tm.tmHeight};
    DrawText(dc, text.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    // Leaves 8 pixels on either side: in a box 100 wide the text gets at most 84.
    const int tw = std::min<int>(calc.right, rc.right - 16);
    int x = 8;
    if ((style & BS_CENTER) == BS_RIGHT)
        x = rc.right - 8 - tw;
    else if ((style & BS_CENTER) == BS_CENTER)
        x = (rc.right - tw) / 2;
    // Only the text's own background is filled: the inside belongs to the controls in it.
    RECT back{x - 2, 0, x + tw + 2, tm.tmHeight};
    FillRect(dc, &back, brush);
    RECT label{x, 0, x + tw, tm.tmHeight};
    DrawText(dc, text.c_str(), -1, &label, DT_SINGLELINE | DT_LEFT);
}

void Paint(HWND hwnd, HDC dc)
{
    Button* b = State(hwnd);
    if (!b)
        return;
    const DWORD style = StyleOf(hwnd);
    const UINT type = TypeOf(style);
    // Leaves before SaveDC because DrawOwner saves and restores the DC itself.
    if (type == BS_OWNERDRAW) {
        DrawOwner(hwnd, dc, ODA_DRAWENTIRE);
        return;
    }
    const int saved = SaveDC(dc);
    SelectObject(dc, FontOf(*b));
    if (type == BS_GROUPBOX)
        PaintGroupBox(hwnd, dc, style);
    else if (HasCheck(type) && !(style & BS_PUSHLIKE))
        PaintCheck(hwnd, dc, *b, style);
    else
        PaintPush(hwnd, dc, *b, style, b->pushed || (HasCheck(type) && b->check != BST_UNCHECKED));
    RestoreDC(dc, saved);
}

// --- state and clicks ------------------------------------------------------------------------

void SetPushed(HWND hwnd, bool pushed)
{
    Button* b = State(hwnd);
    // WM_MOUSEMOVE calls this for each move during a press. Without the test for a change an
    // owner-drawn button would send WM_DRAWITEM every time.
    if (!b || b->pushed == pushed)
        return;
    b->pushed = pushed;
    Redraw(hwnd, ODA_SELECT);
}

// Checks `hwnd` and clears every other radio button of its group: the siblings from the
// WS_GROUP control at or before it up to the next WS_GROUP control, in the parent's order.
void CheckInGroup(HWND hwnd)
{
    HWND first = hwnd;
    // Goes back to the start of the group, or to the first sibling when none has WS_GROUP. With A
    // (WS_GROUP), B, C, D (WS_GROUP), a click on C goes back to A, clears A and B if they are
    // radio buttons, and stops at D.
    while (!(StyleOf(first) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev)
            break;
        first = prev;
    }
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != first && (StyleOf(w) & WS_GROUP))
            break;
        // Asks the control what it is instead of looking at its class, since the group may hold
        // other kinds of controls.
        if (w != hwnd && (SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

// The single end of mouse, Space and BM_CLICK presses. The automatic types change their check
// first, so the parent reads the new state when BN_CLICKED arrives; for the other types only the
// notice is sent and the parent sets the check.
void Click(HWND hwnd)
{
    Button* b = State(hwnd);
    if (!b)
        return;
    switch (TypeOf(StyleOf(hwnd))) {
    case BS_AUTOCHECKBOX:
        SendMessage(hwnd, BM_SETCHECK, b->check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    case BS_AUTO3STATE: // unchecked -> checked -> indeterminate -> unchecked
        SendMessage(hwnd, BM_SETCHECK, (b->check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        CheckInGroup(hwnd);
        break;
    default:
        break;
    }
    // Changing the check sends messages to this button and, for a radio button, to its siblings,
    // so the window is tested once more.
    if (IsWindow(hwnd))
        Notify(hwnd, BN_CLICKED);
}

UINT DialogCode(UINT type)
{
    switch (type) {
    case BS_PUSHBUTTON:
    case BS_USERBUTTON:
    case BS_PUSHBOX:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default: // check boxes and owner-drawn buttons (never switched to the default look)
        return DLGC_BUTTON;
    }
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Button* b = State(hwnd);
    if (!b && message == BM_SETSTYLE) {
        // The style is the window's own: it may be set before the button is created.
        SetWindowLongPtr(hwnd, GWL_STYLE,
                         static_cast<LONG_PTR>((StyleOf(hwnd) & 0xFFFF0000u) | (static_cast<DWORD>(wParam) & 0xFFFFu)));
        return 0;
    }
    // Messages that arrive before the state exists or after it is deleted get the default
    // handling; WM_NCCREATE is let through because it makes the state.
    if (!b && message != WM_NCCREATE)
        return DefWindowProc(hwnd, message, wParam, lParam);
    const DWORD style = StyleOf(hwnd);
    const UINT type = TypeOf(style);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(new Button));
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
        // Cleared before the delete, so that a later message finds null and not a freed pointer.
        SetWindowLongPtr(hwnd, 0, 0);
        delete b;
        return 0;
    case WM_NCHITTEST:
        if (type == BS_GROUPBOX)
            return HTTRANSPARENT;
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DialogCode(type);
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT (a group box never paints its inside)
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Paint(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        HWND parent = GetParent(hwnd);
        if (type == BS_GROUPBOX && parent) {
            // The old text may be wider: the parent repaints what lies under the box.
            RECT rc;
            GetWindowRect(hwnd, &rc);
            // A RECT is two points in a row, so both corners are turned from screen into parent
            // coordinates in one call.
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
            InvalidateRect(parent, &rc, TRUE);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_SETFONT:
        b->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(static_cast<DWORD>(lParam)))
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(b->font);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
        b->focused = true;
        Redraw(hwnd, ODA_FOCUS);
        if (style & BS_NOTIFY)
            Notify(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        b->focused = false;
        // The release of the key will go to another window, so the press ends here, without a
        // click.
        if (b->spaceDown) {
            b->spaceDown = false;
            SetPushed(hwnd, false);
        }
        if (b->mouseDown && GetCapture() == hwnd)
            ReleaseCapture(); // WM_CAPTURECHANGED ends the press without a click
        Redraw(hwnd, ODA_FOCUS);
        if ((style & BS_NOTIFY) && IsWindow(hwnd))
            Notify(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDBLCLK:
        // These types report the double click and start no second press: a double click gives one
        // BN_CLICKED and one BN_DOUBLECLICKED. For the others the second press counts as a press
        // of its own, so a check box changes twice.
        if (IsRadio(type) || type == BS_OWNERDRAW || type == BS_USERBUTTON) {
            if (IsWindowEnabled(hwnd))
                Notify(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        if ((style & BS_NOTIFY) && IsWindowEnabled(hwnd) && type != BS_GROUPBOX) {
            Notify(hwnd, BN_DOUBLECLICKED);
            if (!IsWindow(hwnd))
                return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX || !IsWindowEnabled(hwnd))
            return 0;
        b->mouseDown = true;
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        // Moving the focus runs code of the parent. IsWindow is asked first because b is freed
        // with the window; a cleared mouseDown means the press was cancelled meanwhile.
        if (!IsWindow(hwnd) || !b->mouseDown)
            return 0;
        // From here moves and the release arrive even when the pointer is outside the button.
        SetCapture(hwnd);
        SetPushed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        if (b->mouseDown && GetCapture() == hwnd) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            SetPushed(hwnd, PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!b->mouseDown)
            return 0;
        // Cleared before ReleaseCapture, so that WM_CAPTURECHANGED finds no press to cancel.
        b->mouseDown = false;
        RECT rc;
        GetClientRect(hwnd, &rc);
        const bool inside = PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
        SetPushed(hwnd, false);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (inside && IsWindow(hwnd))
            Click(hwnd);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Something else took or released the capture, so the release of the mouse button may not
        // come here: the press ends without a click.
        if (b->mouseDown && reinterpret_cast<HWND>(lParam) != hwnd) {
            b->mouseDown = false;
            SetPushed(hwnd, false);
        }
        return 0;
    case WM_KEYDOWN:
        // A held key repeats WM_KEYDOWN; spaceDown keeps the repeats from starting another press,
        // and mouseDown keeps the two kinds of press apart.
        if (wParam == VK_SPACE && type != BS_GROUPBOX && !b->mouseDown && !b->spaceDown && IsWindowEnabled(hwnd)) {
            b->spaceDown = true;
            SetPushed(hwnd, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && b->spaceDown) {
            b->spaceDown = false;
            // Read before SetPushed clears it. If the look was taken away during the press, for
            // instance by BM_SETSTATE with 0, the release gives no click.
            const bool wasPushed = b->pushed;
            SetPushed(hwnd, false);
            if (wasPushed)
                Click(hwnd);
        }
        return 0;
    case BM_GETCHECK:
        return HasCheck(type) ? b->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        if (!HasCheck(type))
            return 0;
        UINT check = static_cast<UINT>(wParam);
        // Values out of range and BST_INDETERMINATE for a two-state type become BST_CHECKED: 2
        // sent to BS_AUTOCHECKBOX is stored as 1. Setting the check sends no notice to the parent.
        if (check > BST_INDETERMINATE || (check == BST_INDETERMINATE && !IsThreeState(type)))
            check = BST_CHECKED;
        if (check != b->check) {
            b->check = check;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case BM_GETSTATE:
        // The parts use separate bits: a checked button (1) that is pushed (4) and has the focus
        // (8) answers 13.
        return (HasCheck(type) ? b->check : 0) | (b->pushed ? BST_PUSHED : 0) | (b->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(hwnd, wParam != 0);
        return 0;
    case BM_SETSTYLE:
        // The high word holds the window's WS_ bits and stays. The low word is replaced whole, so
        // flags such as BS_NOTIFY are lost unless the sender passes them too.
        SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>((style & 0xFFFF0000u) | (static_cast<DWORD>(wParam) & 0xFFFFu)));
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        // A press and a release at the button's corner, as the mouse would give them.
        if (type == BS_GROUPBOX || !IsWindowEnabled(hwnd))
            return 0;
        // An lParam of 0 is the point (0, 0), which lies inside a client area that is not empty,
        // so the release counts as a click. The press takes the focus as a real one does.
        SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        if (IsWindow(hwnd))
            SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_GETIMAGE:
        if (wParam == IMAGE_BITMAP)
            return reinterpret_cast<LRESULT>(b->bitmap);
        if (wParam == IMAGE_ICON)
            return reinterpret_cast<LRESULT>(b->icon);
        return 0;
    case BM_SETIMAGE: {
        // The sender gets the previous handle back and decides what becomes of it. An unknown kind
        // stores nothing and answers 0.
        LRESULT old = 0;
        if (wParam == IMAGE_BITMAP) {
            old = reinterpret_cast<LRESULT>(b->bitmap);
            b->bitmap = reinterpret_cast<HBITMAP>(lParam);
        } else if (wParam == IMAGE_ICON) {
            old = reinterpret_cast<LRESULT>(b->icon);
            b->icon = reinterpret_cast<HICON>(lParam);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterButtonClass()
{
    WNDCLASS wc;
    // Without CS_DBLCLKS there would be no WM_LBUTTONDBLCLK. The two redraw flags repaint the
    // whole button on resizing, as centred and right-aligned parts move with the size.
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ButtonProc;
    // Room for the pointer that State reads at offset 0.
    wc.cbWndExtra = sizeof(Button*);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "BUTTON";
    RegisterClass(&wc);
}

} // namespace vt::win32
