// window_impl.h: the window stand-in's own structures (windows, classes, thread queues) and
// the calls its files share. Included only by platform/win32 .cpp files.
#pragma once

#include "platform/win32/region.h"
#include "platform/win32/window.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vt::win32::detail {

class Surface;

struct WindowClass {
    std::string name;
    WNDCLASS wc;
    std::string menuName;
};

// A message sent from another thread, waiting for the owner's answer.
struct SentCall {
    MSG msg;
    std::promise<LRESULT> result;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 1;
    uint64_t due = 0;
    TIMERPROC proc = nullptr;
};

struct ThreadQueue {
    std::mutex m;
    std::condition_variable cv;
    std::deque<MSG> posted;                      // guarded by m
    std::deque<std::shared_ptr<SentCall>> sent;  // guarded by m
    bool quit = false;                           // guarded by m
    int quitCode = 0;
    std::vector<Timer> timers;                   // owner thread only
    std::thread::id owner;
    DWORD threadId = 0;                          // GetCurrentThreadId of the owner
    LONG lastMessageTime = 0;
    POINT lastMessagePos{};                      // of the last mouse message taken
    UINT_PTR nextThreadTimerId = 0x7F00;
};

// The calling thread's queue (made on first use).
std::shared_ptr<ThreadQueue> CurrentQueue();

// The process-wide lock that guards the class table, the set of live windows and the list
// of top-level windows.
std::recursive_mutex& Lock();

} // namespace vt::win32::detail

struct HWND__ {
    std::shared_ptr<vt::win32::detail::WindowClass> cls;
    WNDPROC proc = nullptr;
    vt::win32::WindowObject* object = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children; // z-order, top first
    RECT rect;                  // window rectangle: parent client coordinates (top-level: screen)
    RECT normalRect;            // the rectangle when neither minimised nor maximised
    std::string text;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<char> extra;    // cbWndExtra bytes
    std::shared_ptr<vt::win32::detail::ThreadQueue> queue;
    vt::win32::Region update;   // invalid region, client coordinates
    bool erase = false;
    bool internalPaint = false;
    bool destroying = false;
    bool dead = false;
    int inUse = 0;              // deliveries in progress; the handle is freed at 0 once dead
    std::unique_ptr<vt::win32::detail::Surface> surface; // top-level windows: their pixels
};

namespace vt::win32::detail {

std::vector<HWND>& TopLevels(); // z-order, top first; guarded by Lock()
bool IsLive(HWND hwnd); // a window that exists (any thread)
// Calls the window's object or procedure; keeps the handle alive during the call.
LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

RECT NonClientInsets(const HWND__* w);
RECT ClientRectOf(const HWND__* w);           // (0, 0, width, height)
POINT ClientOriginOnScreen(const HWND__* w);
HWND TopLevelOf(HWND w);                      // the window itself for a top-level one
POINT ClientOriginInTopLevel(const HWND__* w); // client origin in the top-level surface
bool IsVisibleChain(const HWND__* w);         // WS_VISIBLE on it and every ancestor
// The pixels of the top-level surface that the window's client area shows: its client rect,
// cut by every ancestor's client area (and by children when it has WS_CLIPCHILDREN), in
// surface coordinates.
Region VisibleRegionInSurface(const HWND__* w, bool clipChildren);

// The first window of this queue that needs painting (parents before children).
HWND FindWindowToPaint(ThreadQueue& q);
// The window's class background brush handle (null: none).
HBRUSH ClassBrush(const HWND__* w);

// The calling thread's windows are done with painting into `top`'s surface.
void SurfaceChanged(HWND top);

// Input routing shared by the test API and the X11 backend: posts the messages into the
// target window's queue. `screen` is a screen point.
void DeliverMouse(UINT message, POINT screen, UINT extraKeys, int wheelDelta);
void DeliverKey(UINT vk, bool down);
void DeliverChar(UINT ch);

// A DC drawing into the window's client area, clipped to what is visible of it and, for
// painting, to `paintClip` (surface coordinates). Freed by ReleaseDC. (gdi_dc.cpp)
HDC CreateWindowDc(HWND hwnd, const Region* paintClip);
// Shows or hides without the ShowWindow bookkeeping of placement. (geometry.cpp)
void ShowWindowInternal(HWND hwnd, bool show, bool activate);

// Posts an input message with the screen point it happened at (MSG::pt). (message.cpp)
BOOL PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT screen);

// Moving a window with the mouse (window_move.cpp). BeginWindowMove starts a move of `hwnd`
// while the left button is held (false otherwise, or while another move runs);
// FeedWindowMove hands the move the input messages of queue `q` (called as messages are
// taken); WindowMoveLostCapture ends the move when `previous` was the moving window and the
// capture left it; WindowMoveActive answers whether a move runs.
bool BeginWindowMove(HWND hwnd);
void FeedWindowMove(ThreadQueue& q);
void WindowMoveLostCapture(HWND previous);
bool WindowMoveActive();

} // namespace vt::win32::detail
