// window_move.cpp: moving a window with the mouse, as DefWindowProc starts it for a left press
// on the caption (WM_NCLBUTTONDOWN with HTCAPTION, also sent by a window to itself to be
// dragged by any point, becomes WM_SYSCOMMAND SC_MOVE | HTCAPTION, which a window may keep from
// DefWindowProc). The window takes the capture and follows the pointer so that the point where
// the left button went down stays under it, until the button is released, the capture goes to
// another window, Enter ends the move or Escape cancels it (the window goes back).
//
// The platform runs a loop of its own for this. Here the move is a state that the message
// retrieval of the moving window's thread feeds: while it lasts, the mouse and keyboard
// messages in that queue come here, in their order, instead of going to their windows (so a
// message loop of a test, a dialog or a thread drives it alike). The window gets
// WM_ENTERSIZEMOVE, then for each new pointer position WM_MOVING (screen rectangle, which it
// may change) and WM_MOVE, then WM_EXITSIZEMOVE.
#include "platform/win32/message.h"
#include "platform/win32/window_impl.h"

#include <atomic>

namespace vt::win32::detail {

POINT LeftButtonDownPoint(); // input.cpp

namespace {

struct MoveState {
    HWND hwnd = nullptr;
    RECT start{};   // the window rectangle on the screen when the move began
    POINT anchor{}; // where the left button went down
    POINT last{};   // the pointer position followed last
};

// The move in progress (one at most: it holds the capture). The state belongs to the moving
// window's thread; other threads only compare their queue with g_queue.
MoveState g_move;
std::atomic<ThreadQueue*> g_queue{nullptr};

bool IsInputMessage(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONUP) ||
           (message >= WM_KEYFIRST && message <= WM_KEYLAST);
}

// Puts the window where the pointer at `screen` takes it.
void Follow(POINT screen)
{
    HWND w = g_move.hwnd;
    if ((screen.x == g_move.last.x && screen.y == g_move.last.y) || !IsLive(w))
        return;
    g_move.last = screen;
    RECT r = g_move.start;
    const LONG dx = screen.x - g_move.anchor.x, dy = screen.y - g_move.anchor.y;
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    SendMessage(w, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    if (!IsLive(w) || g_move.hwnd != w)
        return;
    POINT to{r.left, r.top};
    if (w->parent)
        ScreenToClient(w->parent, &to);
    SetWindowPos(w, nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void EndMove(bool cancel)
{
    const MoveState m = g_move;
    g_move = MoveState{};
    g_queue.store(nullptr);
    if (!m.hwnd || !IsLive(m.hwnd))
        return;
    if (cancel) {
        POINT to{m.start.left, m.start.top};
        if (m.hwnd->parent)
            ScreenToClient(m.hwnd->parent, &to);
        SetWindowPos(m.hwnd, nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (GetCapture() == m.hwnd)
        ReleaseCapture();
    if (IsLive(m.hwnd) && !m.hwnd->destroying)
        SendMessage(m.hwnd, WM_EXITSIZEMOVE, 0, 0);
}

void TakeInput(const MSG& msg)
{
    switch (msg.message) {
    case WM_MOUSEMOVE:
        if (msg.wParam & MK_LBUTTON)
            Follow(msg.pt);
        else
            EndMove(false); // the button went up where no message told of it
        break;
    case WM_LBUTTONUP:
        Follow(msg.pt);
        EndMove(false);
        break;
    case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE)
            EndMove(true);
        else if (msg.wParam == VK_RETURN)
            EndMove(false);
        break;
    default:
        break; // other input waits for the end of the move in vain, as on the platform
    }
}

} // namespace

bool BeginWindowMove(HWND hwnd)
{
    if (!IsLive(hwnd) || g_move.hwnd || !(GetKeyState(VK_LBUTTON) & 0x8000))
        return false; // a move follows the held left button; one at a time
    MoveState m;
    m.hwnd = hwnd;
    GetWindowRect(hwnd, &m.start);
    m.anchor = LeftButtonDownPoint();
    m.last = m.anchor;
    g_move = m;
    g_queue.store(hwnd->queue.get());
    SetCapture(hwnd);
    SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    POINT now{};
    GetCursorPos(&now);
    if (g_move.hwnd == hwnd)
        Follow(now);
    return true;
}

void WindowMoveLostCapture(HWND previous)
{
    if (g_move.hwnd && previous == g_move.hwnd && GetCapture() != previous)
        EndMove(false);
}

bool WindowMoveActive() { return g_queue.load() != nullptr; }

void FeedWindowMove(ThreadQueue& q)
{
    while (g_queue.load() == &q) {
        MSG msg;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(q.m);
            for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
                if (IsInputMessage(it->message)) {
                    msg = *it;
                    q.posted.erase(it);
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            return;
        TakeInput(msg);
    }
}

} // namespace vt::win32::detail
