// ctl_datetime.cpp: the SysDateTimePick32 window class.
#include "platform/win32/ctl_datetime.h"

#include <cstdio>
#include <string>

#include "platform/win32/gdi.h"
#include "platform/win32/sysparams.h"
#include "platform/win32/window.h"

namespace vt::win32 {
namespace {

// Draws a small date or time field, changes it from the keyboard and answers the DTM messages.
// PickerProc allocates the state at WM_NCCREATE, keeps its pointer in the window's extra bytes and
// frees it at WM_NCDESTROY. The Up and Down keys go through Step, which edits the value, asks for
// a redraw and then tells the parent; DTM_SETSYSTEMTIME checks a value and stores it without
// telling. Painting and DateTimePickText use the same formatting, so both give the same string.
struct Picker {
    SYSTEMTIME st;
    int field = 0; // 0 hours (or day), 1 minutes, 2 seconds
};

Picker* State(HWND hwnd) { return reinterpret_cast<Picker*>(GetWindowLongPtr(hwnd, 0)); }
// Either bit of the mask is enough: DTS_UPDOWN is 1 and DTS_TIMEFORMAT is 9, while the long date
// format (4) leaves both clear.
bool ShowsTime(HWND hwnd) { return (GetWindowLongPtr(hwnd, GWL_STYLE) & (DTS_TIMEFORMAT | DTS_UPDOWN)) != 0; }

int DaysIn(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The month test must come before DaysIn, which indexes its table with month - 1; the && chain
// stops at month 0 or 13.
bool Valid(const SYSTEMTIME& t)
{
    return t.wHour <= 23 && t.wMinute <= 59 && t.wSecond <= 59 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= DaysIn(t.wYear, t.wMonth);
}

std::string Text(HWND hwnd, const Picker& p)
{
    // Three WORDs of at most five digits and two separators take 17 characters, so the buffer
    // holds even odd values.
    char buf[32];
    if (ShowsTime(hwnd))
        std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", p.st.wHour, p.st.wMinute, p.st.wSecond);
    else
        std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", p.st.wYear, p.st.wMonth, p.st.wDay);
    return buf;
}

void Notify(HWND hwnd, const Picker& p)
{
    NMDATETIMECHANGE n;
    n.nmhdr.hwndFrom = hwnd;
    n.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    n.nmhdr.code = DTN_DATETIMECHANGE;
    n.st = p.st;
    SendMessage(GetParent(hwnd), WM_NOTIFY, n.nmhdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

void Step(HWND hwnd, Picker& p, int delta)
{
    if (ShowsTime(hwnd)) {
        WORD* f = p.field == 0 ? &p.st.wHour : p.field == 1 ? &p.st.wMinute : &p.st.wSecond;
        // Adding the limit before the modulo keeps the sum from going negative: hour 0 stepped
        // down gives (0 - 1 + 24) % 24 = 23. No carry reaches the other fields.
        const int limit = p.field == 0 ? 24 : 60;
        *f = static_cast<WORD>((*f + delta + limit) % limit);
    } else {
        const int days = DaysIn(p.st.wYear, p.st.wMonth);
        // Days count from 1, so the sum is done from 0. On the 31st of a 31-day month, up gives
        // (30 + 1 + 31) % 31 + 1 = 1; the month stays.
        p.st.wDay = static_cast<WORD>((p.st.wDay - 1 + delta + days) % days + 1);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, p);
}

LRESULT CALLBACK PickerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Picker* p = State(hwnd);
    // Without state, messages other than WM_NCCREATE take the default path, so the cases below may
    // dereference p.
    if (!p && message != WM_NCCREATE)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE: {
        auto* state = new Picker;
        GetLocalTime(&state->st);
        state->st.wMilliseconds = 0;
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case WM_NCDESTROY:
        // The slot is emptied before the delete, so a later State call finds null, not a freed
        // object.
        SetWindowLongPtr(hwnd, 0, 0);
        delete p;
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
        RECT edge = rc;
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        std::string t = Text(hwnd, *p);
        RECT text = rc;
        InflateRect(&text, -3, 0);
        DrawText(dc, t.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, oldFont);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP: Step(hwnd, *p, 1); return 0;
        case VK_DOWN: Step(hwnd, *p, -1); return 0;
        case VK_LEFT: p->field = p->field > 0 ? p->field - 1 : 0; return 0;
        case VK_RIGHT: p->field = p->field < 2 ? p->field + 1 : 2; return 0;
        default: return DefWindowProc(hwnd, message, wParam, lParam);
        }
    case DTM_GETSYSTEMTIME:
        if (auto* out = reinterpret_cast<SYSTEMTIME*>(lParam))
            *out = p->st;
        return GDT_VALID;
    case DTM_SETSYSTEMTIME: {
        auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
        // GDT_NONE is refused too: this picker has no empty state.
        if (wParam != GDT_VALID || !in || !Valid(*in))
            return FALSE;
        p->st = *in;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterDateTimePickClass()
{
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = PickerProc;
    wc.cbWndExtra = sizeof(Picker*);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = DATETIMEPICK_CLASS;
    RegisterClass(&wc);
}

std::string DateTimePickText(HWND picker)
{
    Picker* p = State(picker);
    return p ? Text(picker, *p) : std::string();
}

} // namespace vt::win32
