// ctl_tooltip.cpp: the tooltips_class32: the tool list, activation and the relayed mouse
// messages that choose the tool whose tip is shown.
#include "platform/win32/ctl_tooltip.h"

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <vector>

namespace vt::win32 {
namespace {

// Keeps, for each tooltip window, a heap-allocated ToolTip holding the tools and the index of the
// one shown, with its pointer in the window's extra bytes. ToolTipProc makes it on WM_NCCREATE and
// frees it on WM_NCDESTROY; in between, the TTM_ messages edit the tools, and relayed mouse
// messages go through Relay and ToolAt to choose the index. ToolTipShownText reads the same state
// from outside. RegisterToolTipClass has to run before a tooltip is created, since it reserves the
// bytes State reads.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    std::string text;
};

// `shown` is used as an index without a range check, so whatever shortens `tools` must correct it
// as well.
struct ToolTip {
    std::vector<Tool> tools;
    bool active = true;
    int shown = -1; // the tool whose tip is shown
};

ToolTip* State(HWND hwnd) { return reinterpret_cast<ToolTip*>(GetWindowLongPtr(hwnd, 0)); }

int FindTool(const ToolTip& t, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < t.tools.size(); ++i)
        if (t.tools[i].hwnd == hwnd && t.tools[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// The tool under a mouse message sent to `window` at client point `p`, or -1.
int ToolAt(const ToolTip& t, HWND window, POINT p)
{
    // The first match wins: where two rectangles overlap, the tool added earlier is shown.
    for (size_t i = 0; i < t.tools.size(); ++i) {
        const Tool& tool = t.tools[i];
        if (tool.flags & TTF_IDISHWND) {
            // Here `id` holds a window handle and the whole window counts, so neither the point
            // nor `rect` matters.
            if (reinterpret_cast<HWND>(tool.id) == window)
                return static_cast<int>(i);
        } else if (tool.hwnd == window && PtInRect(&tool.rect, p)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Relay(ToolTip& t, const MSG* msg)
{
    if (!msg || !t.active)
        return;
    switch (msg->message) {
    case WM_MOUSEMOVE: {
        // The casts to short keep the sign: a low word of 0xFFFF is -1, left of the client area,
        // and not 65535.
        POINT p{static_cast<short>(LOWORD(static_cast<DWORD_PTR>(msg->lParam))),
                static_cast<short>(HIWORD(static_cast<DWORD_PTR>(msg->lParam)))};
        t.shown = ToolAt(t, msg->hwnd, p);
        break;
    }
    // Releases clear the tip as presses do; the next relayed move over a tool brings it back.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        t.shown = -1;
        break;
    default:
        break;
    }
}

LRESULT CALLBACK ToolTipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ToolTip* t = State(hwnd);
    if (!t && message != WM_NCCREATE)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(new ToolTip));
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
        // Cleared before the delete, so a later message finds null and goes to DefWindowProc.
        SetWindowLongPtr(hwnd, 0, 0);
        delete t;
        return 0;
    case TTM_ACTIVATE:
        t->active = wParam != 0;
        if (!t->active)
            t->shown = -1;
        return 0;
    case TTM_ADDTOOL: {
        const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
        if (!info)
            return FALSE;
        Tool tool;
        tool.flags = info->uFlags;
        tool.hwnd = info->hwnd;
        tool.id = info->uId;
        tool.rect = info->rect;
        // LPSTR_TEXTCALLBACK is the pointer value -1, not a string, and copying from it would read
        // a bad address.
        if (info->lpszText && info->lpszText != LPSTR_TEXTCALLBACK)
            tool.text = info->lpszText;
        t->tools.push_back(tool);
        return TRUE;
    }
    case TTM_DELTOOL: {
        const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
        int i = info ? FindTool(*t, info->hwnd, info->uId) : -1;
        if (i >= 0) {
            t->tools.erase(t->tools.begin() + i);
            // Erasing moves later tools down by one. With 3 shown, deleting 1 makes it 2, deleting
            // 3 makes it -1, and deleting 5 leaves it at 3.
            t->shown = t->shown == i ? -1 : t->shown > i ? t->shown - 1 : t->shown;
        }
        return 0;
    }
    case TTM_RELAYEVENT:
        Relay(*t, reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(t->tools.size());
    case TTM_GETCURRENTTOOL: {
        if (t->shown < 0)
            return FALSE;
        // A null TOOLINFO still gets TRUE, so a caller can just ask whether a tip is shown.
        if (auto* info = reinterpret_cast<TOOLINFO*>(lParam)) {
            const Tool& tool = t->tools[static_cast<size_t>(t->shown)];
            info->uFlags = tool.flags;
            info->hwnd = tool.hwnd;
            info->uId = tool.id;
            info->rect = tool.rect;
        }
        return TRUE;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

std::string ToolTipShownText(HWND tooltip)
{
    ToolTip* t = IsWindow(tooltip) ? State(tooltip) : nullptr;
    return t && t->shown >= 0 ? t->tools[static_cast<size_t>(t->shown)].text : std::string();
}

void RegisterToolTipClass()
{
    WNDCLASS wc;
    wc.lpfnWndProc = ToolTipProc;
    wc.cbWndExtra = sizeof(ToolTip*);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = TOOLTIPS_CLASS;
    RegisterClass(&wc);
}

} // namespace vt::win32
