// ctl_static.cpp: the STATIC: text labels, frames and bitmaps window class, and the frame
// that child controls draw around their client area.
#include "platform/win32/ctl_static.h"

#include "platform/win32/gdi.h"
#include "platform/win32/icon.h"
#include "platform/win32/resources.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

#include <cstdlib>
#include <string>

namespace vt::win32 {

// Runs the static control's window class and draws the border that child controls carry outside
// their client area. A per-window Static record is allocated at WM_NCCREATE, kept in the window's
// extra bytes and freed at WM_NCDESTROY; StaticProc fetches it for the messages in between and
// hands it to the painting and image helpers. State changes don't draw by themselves: they store
// the new value and invalidate, and WM_PAINT then reads the current style, text and image.
// Painting asks the parent for colours and ends by drawing the frame through the parent's DC.
void PaintControlFrame(HWND hwnd)
{
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
    const DWORD ex = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_EXSTYLE));
    if (!(style & WS_BORDER) && !(ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)))
        return;
    HWND parent = GetParent(hwnd);
    // Only a visible child is framed: the drawing lands on the parent's surface, so a hidden
    // control would leave a border there.
    if (!(style & WS_CHILD) || !parent || !IsWindowVisible(hwnd))
        return;
    RECT outer{}, inner{};
    GetWindowRect(hwnd, &outer);
    // A null source window means screen coordinates. Both rectangles end up in the parent's client
    // coordinates, the space its DC draws in.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&outer), 2);
    GetClientRect(hwnd, &inner);
    MapWindowPoints(hwnd, parent, reinterpret_cast<POINT*>(&inner), 2);
    HDC dc = GetDC(parent);
    if (!dc)
        return;
    // The clip becomes the ring between window and client rectangle, so the edges below cannot
    // overwrite the client area just painted, nor the parent beyond the control.
    IntersectClipRect(dc, outer.left, outer.top, outer.right, outer.bottom);
    ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    RECT r = outer;
    if (style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        // Each edge shrinks r so that the next one nests inside it: with all three styles the
        // border is outermost, then the client edge, then the static edge.
        InflateRect(&r, -1, -1);
    }
    if (ex & WS_EX_CLIENTEDGE)
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (ex & WS_EX_STATICEDGE)
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    ReleaseDC(parent, dc);
}

namespace {

// One per window. font, bitmap and icon are borrowed handles that must outlive their use here;
// only a handle also held in loaded is deleted with the window.
struct Static {
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr; // not owned, unless it is `loaded`
    HICON icon = nullptr;     // not owned
    HBITMAP loaded = nullptr; // the bitmap its text named, owned until STM_SETIMAGE hands it back
};

// Null before WM_NCCREATE and after WM_NCDESTROY, so callers must check it.
Static* StateOf(HWND hwnd) { return reinterpret_cast<Static*>(GetWindowLongPtr(hwnd, 0)); }
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
DWORD TypeOf(HWND hwnd) { return StyleOf(hwnd) & SS_TYPEMASK; }

// Sends nothing without SS_NOTIFY. The control id goes in the low word and the code in the high
// word, so id 5 with STN_DBLCLK gives wParam 0x00010005. The send is synchronous: the parent's
// handler runs before this returns.
void Notify(HWND hwnd, int code)
{
    if (!(StyleOf(hwnd) & SS_NOTIFY))
        return;
    HWND parent = GetParent(hwnd);
    if (parent && IsWindow(parent))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// Builds the DrawText flags in layers: alignment by type, then the modifiers, which may take word
// wrapping away again. The order matters, since the later steps clear DT_WORDBREAK set by the
// switch.
UINT TextFormat(DWORD style, const std::string& text)
{
    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_SIMPLE:
        // Assigns rather than adds, so SS_SIMPLE also drops tab expansion.
        format = DT_SINGLELINE;
        break;
    case SS_LEFTNOWORDWRAP:
        break;
    default:
        format |= DT_WORDBREAK;
        break;
    }
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    if (style & SS_EDITCONTROL)
        format |= DT_EDITCONTROL;
    if (style & SS_ELLIPSISMASK) {
        format &= ~DT_WORDBREAK;
        DWORD e = style & SS_ELLIPSISMASK;
        // The ellipsis styles are values of a two-bit field, not separate flags: SS_WORDELLIPSIS
        // (0xC000) contains both other bits, so the masked value must be compared whole.
        format |= e == SS_ENDELLIPSIS ? DT_END_ELLIPSIS : e == SS_PATHELLIPSIS ? DT_PATH_ELLIPSIS : DT_WORD_ELLIPSIS;
    }
    // DT_VCENTER works only together with DT_SINGLELINE, so text containing a newline keeps its
    // lines and stays at the top.
    if ((style & SS_CENTERIMAGE) && text.find('\n') == std::string::npos)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    return format;
}

// Draws nothing for a null bitmap or one whose size cannot be read. Centring takes precedence over
// stretching when both styles are set.
void DrawBitmap(HDC dc, HBITMAP bitmap, const RECT& client, DWORD style)
{
    BITMAP bm{};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm))
        return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    // SelectObject fails when the bitmap is already selected into another DC; the copy is then
    // skipped.
    if (old) {
        const int cw = client.right - client.left, ch = client.bottom - client.top;
        // A 40-pixel bitmap in a 100-pixel client starts at (100 - 40) / 2 = 30. One of 140 pixels
        // starts at -20 and is cropped on both sides.
        if (style & SS_CENTERIMAGE)
            BitBlt(dc, (cw - bm.bmWidth) / 2, (ch - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        else if (style & SS_REALSIZECONTROL)
            StretchBlt(dc, 0, 0, cw, ch, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        else
            BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
    }
    DeleteDC(mem);
}

// The icon in the system's icon size, at the corner or centred (SS_CENTERIMAGE), blended over
// the background.
void DrawStaticIcon(HDC dc, HICON icon, const RECT& client, DWORD style)
{
    if (!icon)
        return;
    const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    int x = 0, y = 0;
    if (style & SS_CENTERIMAGE) {
        x = (client.right - client.left - cx) / 2;
        y = (client.bottom - client.top - cy) / 2;
    }
    DrawIconEx(dc, x, y, icon, cx, cy, 0, nullptr, DI_NORMAL);
}

// Rectangles, frames and etched lines use system colours without asking the parent; the default
// branch serves text, bitmaps and icons, which do ask.
void Paint(HWND hwnd, Static& s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r{};
    GetClientRect(hwnd, &r);
    const DWORD style = StyleOf(hwnd), type = style & SS_TYPEMASK;
    switch (type) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        // Rectangles and frames run in the same black, gray, white order, so the remainder picks
        // the colour: SS_GRAYFRAME gives (8 - 4) % 3 = 1, the shadow colour.
        int index = (type - SS_BLACKRECT) % 3;
        HBRUSH brush = GetSysColorBrush(index == 0 ? COLOR_3DDKSHADOW : index == 1 ? COLOR_3DSHADOW : COLOR_3DHIGHLIGHT);
        if (type < SS_BLACKFRAME)
            FillRect(dc, &r, brush);
        else
            FrameRect(dc, &r, brush);
        break;
    }
    case SS_ETCHEDHORZ:
        DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
        break;
    case SS_ETCHEDVERT:
        DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
        break;
    case SS_ETCHEDFRAME:
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
        break;
    case SS_OWNERDRAW:
        break;
    default: {
        // The font and default colours go in before WM_CTLCOLORSTATIC is sent, so that the parent
        // can replace them on the DC.
        HGDIOBJ oldFont = SelectObject(dc, s.font ? static_cast<HGDIOBJ>(s.font) : GetStockObject(DEFAULT_GUI_FONT));
        const bool disabled = !IsWindowEnabled(hwnd);
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        SetBkMode(dc, OPAQUE);
        HBRUSH brush = nullptr;
        HWND parent = GetParent(hwnd);
        if (parent && IsWindow(parent))
            brush = reinterpret_cast<HBRUSH>(
                SendMessage(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
        // The parent's handler may have destroyed this control, which frees s, so s must not be
        // touched after that.
        if (!IsWindow(hwnd))
            return;
        FillRect(dc, &r, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        // Set again after the parent's answer: a disabled control stays gray whatever text colour
        // the parent chose.
        if (disabled)
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        if (style & SS_SUNKEN)
            DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        if (type == SS_BITMAP) {
            DrawBitmap(dc, s.bitmap, r, style);
        } else if (type == SS_ICON) {
            DrawStaticIcon(dc, s.icon, r, style);
        } else {
            int length = GetWindowTextLength(hwnd);
            // The extra byte is for the terminator. The second resize cuts the string to what was
            // actually copied, so a 5-character text uses a 6-byte buffer and ends at size 5.
            std::string text(static_cast<size_t>(length) + 1, '\0');
            text.resize(static_cast<size_t>(GetWindowText(hwnd, text.data(), length + 1)));
            DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, TextFormat(style, text));
        }
        SelectObject(dc, oldFont);
        break;
    }
    }
    EndPaint(hwnd, &ps);
    // Comes after EndPaint because it needs the parent's DC, not the one BeginPaint clipped to
    // this client area.
    PaintControlFrame(hwnd);
}

// STM_SETIMAGE with a bitmap: the control takes the bitmap's size unless it centres or
// stretches it.
LRESULT SetBitmap(HWND hwnd, Static& s, HBITMAP bitmap)
{
    HBITMAP old = s.bitmap;
    if (old && old == s.loaded)
        s.loaded = nullptr; // handed back: the caller frees it now
    s.bitmap = bitmap;
    const DWORD style = StyleOf(hwnd);
    BITMAP bm{};
    if (bitmap && !(style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) && GetObject(bitmap, sizeof bm, &bm)) {
        RECT w{}, c{};
        GetWindowRect(hwnd, &w);
        GetClientRect(hwnd, &c);
        // The room the frame takes, added so that the client area, not the window, matches the
        // bitmap: a window 104 wide with a 100-wide client gives 4, so a 32-pixel bitmap makes the
        // window 36 wide.
        int fx = (w.right - w.left) - c.right, fy = (w.bottom - w.top) - c.bottom;
        SetWindowPos(hwnd, nullptr, 0, 0, bm.bmWidth + fx, bm.bmHeight + fy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

// Works like SetBitmap, but sizes the client to the system icon metrics rather than the icon's own
// dimensions. A null icon clears the image and leaves the size alone.
LRESULT SetIcon(HWND hwnd, Static& s, HICON icon)
{
    HICON old = s.icon;
    s.icon = icon;
    if (icon && !(StyleOf(hwnd) & (SS_CENTERIMAGE | SS_REALSIZECONTROL))) {
        RECT w{}, c{};
        GetWindowRect(hwnd, &w);
        GetClientRect(hwnd, &c);
        const int fx = (w.right - w.left) - c.right, fy = (w.bottom - w.top) - c.bottom;
        SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXICON) + fx, GetSystemMetrics(SM_CYICON) + fy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // Must precede any use of the record; messages arriving earlier find a null slot and go to
        // DefWindowProc.
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(new Static));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    Static* s = StateOf(hwnd);
    if (!s)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: {
        // An icon static names its icon by its text ("#101" from a template's ICON 101), in
        // the module it is created for.
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (TypeOf(hwnd) == SS_ICON && cs && cs->lpszName && *cs->lpszName)
            if (HICON icon = LoadIcon(cs->hInstance, cs->lpszName))
                SetIcon(hwnd, *s, icon);
        // A bitmap static names its bitmap the same way ("#145" from a template's CONTROL 145);
        // the control owns that one.
        if (TypeOf(hwnd) == SS_BITMAP && cs && cs->lpszName && cs->lpszName[0] == '#') {
            // Skips the '#' and reads decimal digits: "#145" gives 145, while "#" alone gives 0
            // and is rejected below. Resource ids fit in 16 bits, hence the upper limit.
            const unsigned long id = std::strtoul(cs->lpszName + 1, nullptr, 10);
            std::string path;
            if (id > 0 && id <= 0xFFFF && FindResourceBitmap(cs->hInstance, static_cast<UINT>(id), path))
                if (HBITMAP bitmap = LoadPngBitmap(path)) {
                    SetBitmap(hwnd, *s, bitmap);
                    // Marks the bitmap as owned, so WM_NCDESTROY deletes it unless SetBitmap has
                    // handed it back by then.
                    s->loaded = bitmap;
                }
        }
        return 0;
    }
    case WM_NCDESTROY:
        // The slot is cleared before the record is freed, so a later message cannot reach it
        // through StateOf.
        SetWindowLongPtr(hwnd, 0, 0);
        if (s->loaded)
            DeleteObject(s->loaded);
        delete s;
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PAINT:
        Paint(hwnd, *s);
        return 0;
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT: {
        // The default handler stores the text first; the repaint then reads the new one back.
        LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam is the sender's redraw flag.
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        if (!(StyleOf(hwnd) & SS_NOTIFY))
            return HTTRANSPARENT;
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        Notify(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        Notify(hwnd, STN_DBLCLK);
        return 0;
    case STM_SETIMAGE:
        if (wParam == IMAGE_BITMAP)
            return TypeOf(hwnd) == SS_BITMAP ? SetBitmap(hwnd, *s, reinterpret_cast<HBITMAP>(lParam)) : 0;
        if (wParam == IMAGE_ICON || wParam == IMAGE_CURSOR)
            return TypeOf(hwnd) == SS_ICON ? SetIcon(hwnd, *s, reinterpret_cast<HICON>(lParam)) : 0;
        return 0;
    case STM_GETIMAGE:
        if (wParam == IMAGE_BITMAP)
            return reinterpret_cast<LRESULT>(s->bitmap);
        if (wParam == IMAGE_ICON || wParam == IMAGE_CURSOR)
            return reinterpret_cast<LRESULT>(s->icon);
        return 0;
    case STM_SETICON:
        // STM_SETICON carries the handle in wParam, whereas STM_SETIMAGE has the kind there and
        // the handle in lParam.
        return TypeOf(hwnd) == SS_ICON ? SetIcon(hwnd, *s, reinterpret_cast<HICON>(wParam)) : 0;
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(s->icon);
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterStaticClass()
{
    WNDCLASS wc;
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and STN_DBLCLK would not be
    // sent.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = StaticProc;
    // Reserves the slot at offset 0 that holds the Static pointer.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "STATIC";
    RegisterClass(&wc);
}

} // namespace vt::win32
