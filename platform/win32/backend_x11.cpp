// backend_x11.cpp: the X11 display: each shown top-level window gets an X window that shows
// its pixels; X input becomes the same queued messages the test API posts.
#include "platform/win32/backend.h"
#include "platform/win32/clipboard_shared.h"
#include "platform/win32/display.h"

#ifdef VT_HAVE_X11

#include "platform/win32/surface.h"
#include "platform/win32/sysparams.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>

namespace vt::win32::detail {

// Mirrors top-level windows into X windows and turns X input into mouse, key and window messages.
// The window code reports changes through calls such as shown, moved and pixelsChanged, which mark
// windows as dirty; pollEvents paints the dirty ones, handles the waiting events and paints again.
// Window updates and event reading are left to the thread that created the backend, and other
// threads return early from them. OpenX11Display installs the backend and shows the windows that
// are already visible, and CloseDisplay removes it. In a build without X11, opening a display and
// saving the screen just return false.
int CursorShapeId(HCURSOR c); // input.cpp

namespace {

// Maps an X key symbol to a virtual key code, or 0 when there is none. Upper and lower case give
// the same code because it names the key; the character itself travels separately through
// DeliverChar.
UINT VirtualKey(KeySym k)
{
    if (k >= XK_a && k <= XK_z)
        return static_cast<UINT>('A' + (k - XK_a));
    if (k >= XK_A && k <= XK_Z)
        return static_cast<UINT>('A' + (k - XK_A));
    if (k >= XK_0 && k <= XK_9)
        return static_cast<UINT>('0' + (k - XK_0));
    // The function key symbols are consecutive: XK_F5 is 4 above XK_F1 and gives VK_F1 + 4, which
    // is VK_F5.
    if (k >= XK_F1 && k <= XK_F24)
        return static_cast<UINT>(VK_F1 + (k - XK_F1));
    switch (k) {
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_Tab:
    // X reports Shift+Tab as this separate symbol; it is still the Tab key.
    case XK_ISO_Left_Tab:
        return VK_TAB;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_BackSpace:
        return VK_BACK;
    case XK_Delete:
        return VK_DELETE;
    case XK_Insert:
        return VK_INSERT;
    case XK_Home:
        return VK_HOME;
    case XK_End:
        return VK_END;
    case XK_Page_Up:
        return VK_PRIOR;
    case XK_Page_Down:
        return VK_NEXT;
    case XK_Left:
        return VK_LEFT;
    case XK_Right:
        return VK_RIGHT;
    case XK_Up:
        return VK_UP;
    case XK_Down:
        return VK_DOWN;
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
        return VK_MENU;
    case XK_space:
        return VK_SPACE;
    default:
        return 0;
    }
}

// Takes the id that CursorShapeId gives. An id not listed falls back to the arrow, so the pointer
// is never left without a shape.
unsigned XCursorShape(int id)
{
    switch (id) {
    case 32513:
        return XC_xterm;
    case 32514:
        return XC_watch;
    case 32515:
        return XC_crosshair;
    case 32644:
        return XC_sb_h_double_arrow;
    case 32645:
        return XC_sb_v_double_arrow;
    case 32646:
        return XC_fleur;
    case 32649:
        return XC_hand2;
    default:
        return XC_left_ptr;
    }
}

// Owns the display connection and every X window and cursor made on it. An X window is created the
// first time its HWND is shown and lasts until that HWND is destroyed or the backend goes.
class X11Backend final : public DisplayBackend {
public:
    // The constructing thread becomes the owner that mine() tests for, so the backend must be
    // created on the thread that will poll events.
    explicit X11Backend(Display* d) : m_display(d), m_owner(std::this_thread::get_id())
    {
        m_deleteAtom = XInternAtom(d, "WM_DELETE_WINDOW", False);
        m_channelAtom = XInternAtom(d, "_VELLUMTIDE_DROP_PROCESS", False);
        m_start = std::chrono::steady_clock::now();
    }
    ~X11Backend() override
    {
        // Windows and cursors are server resources reached through the connection, so they are
        // freed before it is closed.
        for (auto& [hwnd, win] : m_windows)
            XDestroyWindow(m_display, win);
        for (auto& [id, c] : m_cursors)
            XFreeCursor(m_display, c);
        XCloseDisplay(m_display);
    }
    bool headless() const override { return false; }
    // Counts from the backend's creation on a steady clock, so a change of the system time does
    // not disturb timers.
    uint64_t now() override
    {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count());
    }
    void shown(HWND h) override
    {
        if (!mine())
            return;
        Window w = windowOf(h);
        XStoreName(m_display, w, h->text.c_str());
        XMapRaised(m_display, w);
        // Only marks the window: its pixels reach the screen at the next present().
        m_dirty.insert(h);
        XFlush(m_display);
    }
    // The X window is unmapped but kept in the map, so showing it again reuses it.
    void hidden(HWND h) override
    {
        auto it = m_windows.find(h);
        if (it != m_windows.end() && mine()) {
            XUnmapWindow(m_display, it->second);
            XFlush(m_display);
        }
    }
    void moved(HWND h) override
    {
        auto it = m_windows.find(h);
        // While a ConfigureNotify is being handled the new size came from X itself, and sending it
        // back would echo the change.
        if (it == m_windows.end() || !mine() || m_configuring)
            return;
        const RECT& r = h->rect;
        // X refuses a window with zero width or height, so each is raised to at least 1.
        XMoveResizeWindow(m_display, it->second, r.left, r.top, static_cast<unsigned>(std::max<LONG>(r.right - r.left, 1)),
                          static_cast<unsigned>(std::max<LONG>(r.bottom - r.top, 1)));
        m_dirty.insert(h);
    }
    void destroyed(HWND h) override
    {
        // Done before the early return, so that no dead handle stays in the set even when the
        // window never had an X window.
        m_dirty.erase(h);
        auto it = m_windows.find(h);
        if (it == m_windows.end() || !mine())
            return;
        XDestroyWindow(m_display, it->second);
        m_windows.erase(it);
        XFlush(m_display);
    }
    void pixelsChanged(HWND h) override { m_dirty.insert(h); }
    void cursorChanged(HCURSOR c) override
    {
        if (!mine())
            return;
        int id = CursorShapeId(c);
        // One X cursor is made per shape id on first use and kept until the backend is destroyed.
        auto it = m_cursors.find(id);
        if (it == m_cursors.end())
            it = m_cursors.emplace(id, XCreateFontCursor(m_display, XCursorShape(id))).first;
        for (auto& [hwnd, win] : m_windows)
            XDefineCursor(m_display, win, it->second);
    }
    void pollEvents() override
    {
        if (!mine())
            return;
        // Painting first shows changes made since the last poll; the second call below shows what
        // the events themselves changed.
        present();
        // XNextEvent blocks on an empty queue, so it is called only while XPending reports events.
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
            handle(e);
        }
        present();
    }
    void wait(ThreadQueue& q, int64_t timeoutMs) override
    {
        {
            // The lock covers only this check. Holding it during the sleep would keep other
            // threads from posting.
            std::lock_guard<std::mutex> lock(q.m);
            if (!q.posted.empty() || !q.sent.empty() || q.quit)
                return;
        }
        // Short slices so that posts from other threads are seen soon.
        int slice = timeoutMs < 0 ? 20 : static_cast<int>(std::min<int64_t>(timeoutMs, 20));
        // The owner sleeps on the X socket, so input ends the wait at once, while a post from
        // another thread is noticed when the slice ends. A timeout of 5 gives a slice of 5, and
        // 500 or -1 gives 20. Other threads sleep on their queue's condition instead, and waking
        // early is allowed.
        if (mine()) {
            pollfd p{ConnectionNumber(m_display), POLLIN, 0};
            poll(&p, 1, slice);
        } else {
            std::unique_lock<std::mutex> lock(q.m);
            q.cv.wait_for(lock, std::chrono::milliseconds(slice));
        }
    }
    // Copies the root window, and so everything on the screen, into a memory image and writes that
    // as PNG. The result tells whether the file was written.
    bool saveScreen(const std::string& path)
    {
        int screen = DefaultScreen(m_display);
        Window root = RootWindow(m_display, screen);
        int w = DisplayWidth(m_display, screen), h = DisplayHeight(m_display, screen);
        cairo_surface_t* src = cairo_xlib_surface_create(m_display, root, DefaultVisual(m_display, screen), w, h);
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(img);
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        bool ok = cairo_surface_write_to_png(img, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(img);
        cairo_surface_destroy(src);
        return ok;
    }

private:
    bool mine() const { return std::this_thread::get_id() == m_owner; }

    // Gives the X window for `h`, creating it at the window's current rectangle if there is none.
    // A new one is not mapped here; shown() does that.
    Window windowOf(HWND h)
    {
        auto it = m_windows.find(h);
        if (it != m_windows.end())
            return it->second;
        int screen = DefaultScreen(m_display);
        const RECT& r = h->rect;
        Window w = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), r.left, r.top,
                                       static_cast<unsigned>(std::max<LONG>(r.right - r.left, 1)),
                                       static_cast<unsigned>(std::max<LONG>(r.bottom - r.top, 1)), 0,
                                       BlackPixel(m_display, screen), WhitePixel(m_display, screen));
        XSelectInput(m_display, w,
                     ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask |
                         StructureNotifyMask);
        // Without this protocol a window manager closes a window by cutting the client's
        // connection; with it, a message arrives that handle() can turn into WM_CLOSE.
        XSetWMProtocols(m_display, w, &m_deleteAtom, 1);
        XSizeHints hints{};
        // The position flags ask the window manager to keep the given place instead of choosing
        // one.
        hints.flags = PPosition | USPosition;
        hints.x = r.left;
        hints.y = r.top;
        XSetWMNormalHints(m_display, w, &hints);
        // Drops from other processes find this process's channel by it.
        const long pid = static_cast<long>(::getpid());
        // Xlib takes format 32 data as an array of long even where long has 64 bits, which is why
        // the process id is held in a long.
        XChangeProperty(m_display, w, m_channelAtom, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        m_windows[h] = w;
        return w;
    }

    // The process a window (or, below a window manager's frame, a window inside it) names.
    bool processOf(Window w, int& pid, int depth)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A window without the property gives type None and no items, so type, format and count
        // are all checked before the data is read as a long.
        const bool found = XGetWindowProperty(m_display, w, m_channelAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                              &count, &after, &data) == Success &&
                           type == XA_CARDINAL && format == 32 && count == 1 && data;
        if (found)
            pid = static_cast<int>(*reinterpret_cast<long*>(data));
        // Xlib may hand back a buffer even when the checks above fail, so it is freed on either
        // outcome.
        if (data)
            XFree(data);
        // The depth bounds the search: starting from 2 it covers the window, its children and its
        // grandchildren.
        if (found || depth == 0)
            return found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        bool inner = false;
        if (XQueryTree(m_display, w, &root, &parent, &children, &n)) {
            // XQueryTree lists children from bottom to top, so counting down tries the topmost
            // first. With n at 0 the body never runs.
            for (unsigned int i = n; i-- > 0 && !inner;)
                inner = processOf(children[i], pid, depth - 1);
            if (children)
                XFree(children);
        }
        return inner;
    }

public:
    bool foreignWindowAt(POINT pt, int& pid) override
    {
        if (!mine())
            return false;
        Window root = RootWindow(m_display, DefaultScreen(m_display));
        Window child = 0;
        int x = 0, y = 0;
        // Translating from the root to itself leaves the point as it is; the call is made for
        // `child`, the root's direct child under the point, which is 0 over bare background.
        if (!XTranslateCoordinates(m_display, root, root, pt.x, pt.y, &x, &y, &child) || !child)
            return false;
        for (auto& [hwnd, win] : m_windows)
            if (win == child)
                return false; // one of ours
        // Under a window manager the child may be a frame around one of our own windows, which the
        // loop above cannot match; the comparison of process ids rules that out. `pid` may be set
        // even when the result is false, so it counts only with true.
        return processOf(child, pid, 2) && pid != static_cast<int>(::getpid());
    }

private:
    // Gives null for an X window that is not in the map or whose HWND is no longer live, and
    // handle() then drops the event.
    HWND hwndOf(Window w)
    {
        for (auto& [hwnd, win] : m_windows)
            if (win == w)
                return IsLive(hwnd) ? hwnd : nullptr;
        return nullptr;
    }

    void present()
    {
        for (HWND h : m_dirty) {
            auto it = m_windows.find(h);
            // Windows without an X window or a surface are skipped and still leave the set below;
            // shown() marks a window again when it appears.
            if (it == m_windows.end() || !IsLive(h) || !h->surface)
                continue;
            Surface& s = *h->surface;
            s.flush();
            int screen = DefaultScreen(m_display);
            cairo_surface_t* xs = cairo_xlib_surface_create(m_display, it->second, DefaultVisual(m_display, screen),
                                                            s.width(), s.height());
            cairo_t* cr = cairo_create(xs);
            cairo_set_source_surface(cr, s.cairo(), 0, 0);
            // SOURCE replaces the pixels on the screen, where the default operator would blend
            // them with what was there.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_destroy(xs);
        }
        if (!m_dirty.empty())
            XFlush(m_display);
        m_dirty.clear();
    }

    // The screen point of a pointer event on window `h`. While a window moves with the mouse,
    // events read in one batch were measured against where the window was before the moves
    // the batch makes, so the root position is taken (without a window manager, as under
    // Xvfb, the two agree).
    static POINT PointerPoint(HWND h, int x, int y, int rootX, int rootY)
    {
        if (WindowMoveActive())
            return POINT{rootX, rootY};
        // Event coordinates are relative to the window: x = 5 in a window whose left edge is at
        // 100 gives screen x 105.
        return POINT{h->rect.left + x, h->rect.top + y};
    }

    void handle(XEvent& e)
    {
        HWND h = hwndOf(e.xany.window);
        if (!h)
            return;
        switch (e.type) {
        case Expose:
            m_dirty.insert(h);
            break;
        case ButtonPress:
        case ButtonRelease: {
            POINT p = PointerPoint(h, e.xbutton.x, e.xbutton.y, e.xbutton.x_root, e.xbutton.y_root);
            bool down = e.type == ButtonPress;
            switch (e.xbutton.button) {
            case Button1:
                DeliverMouse(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, p, 0, 0);
                break;
            case Button2:
                DeliverMouse(down ? WM_MBUTTONDOWN : WM_MBUTTONUP, p, 0, 0);
                break;
            case Button3:
                DeliverMouse(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, p, 0, 0);
                break;
            case Button4:
            case Button5:
                // X reports a wheel notch as a press and a release of button 4 or 5. Only the
                // press counts, so one notch moves by one WHEEL_DELTA.
                if (down)
                    DeliverMouse(WM_MOUSEWHEEL, p, 0, e.xbutton.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA);
                break;
            default:
                break;
            }
            break;
        }
        case MotionNotify:
            DeliverMouse(WM_MOUSEMOVE, PointerPoint(h, e.xmotion.x, e.xmotion.y, e.xmotion.x_root, e.xmotion.y_root), 0,
                         0);
            break;
        case KeyPress:
        case KeyRelease: {
            char text[8] = {};
            KeySym sym = 0;
            int n = XLookupString(&e.xkey, text, sizeof text - 1, &sym, nullptr);
            UINT vk = VirtualKey(sym);
            // The key message goes out before the character. A key that VirtualKey does not know,
            // such as the full stop, sends no key message but still delivers its character.
            if (vk)
                DeliverKey(vk, e.type == KeyPress);
            // The Delete key yields byte 127 in X, while Windows sends no character for it, so
            // that byte is held back.
            if (e.type == KeyPress && n == 1 && static_cast<unsigned char>(text[0]) != 127)
                DeliverChar(static_cast<unsigned char>(text[0]));
            break;
        }
        case ConfigureNotify: {
            RECT& r = h->rect;
            // Only a changed size is taken over. Events that merely report a move, or a size this
            // program set itself, stop here.
            if (e.xconfigure.width != r.right - r.left || e.xconfigure.height != r.bottom - r.top) {
                // Set around SetWindowPos so that a moved() call it causes does not send the size
                // back to X.
                m_configuring = true;
                SetWindowPos(h, nullptr, r.left, r.top, e.xconfigure.width, e.xconfigure.height,
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
                m_configuring = false;
            }
            break;
        }
        case ClientMessage:
            // The request is posted as WM_CLOSE, so the window decides; its X window stays until
            // destroyed() is called.
            if (static_cast<Atom>(e.xclient.data.l[0]) == m_deleteAtom)
                PostMessage(h, WM_CLOSE, 0, 0);
            break;
        default:
            break;
        }
    }

    Display* m_display;
    std::thread::id m_owner;
    Atom m_deleteAtom;
    Atom m_channelAtom;
    std::chrono::steady_clock::time_point m_start;
    // Holds hidden windows as well; an entry leaves only in destroyed().
    std::map<HWND, Window> m_windows;
    // Windows whose pixels must be copied to X at the next present().
    std::set<HWND> m_dirty;
    std::map<int, Cursor> m_cursors;
    bool m_configuring = false;
};

// A second pointer to the installed backend, which SetBackend owns; it gives SaveScreenPng access
// to saveScreen and is null while no X11 display is open.
X11Backend* g_x11 = nullptr;

} // namespace

} // namespace vt::win32::detail

namespace vt::win32 {

bool OpenX11Display(const char* name)
{
    using namespace detail;
    // With a null name Xlib takes the display from the DISPLAY environment variable.
    Display* d = XOpenDisplay(name);
    if (!d)
        return false;
    // The notification area, maximised windows and menus keep to the real screen.
    const int screen = DefaultScreen(d);
    SetScreenSize(SIZE{DisplayWidth(d, screen), DisplayHeight(d, screen)});
    auto* backend = new X11Backend(d);
    g_x11 = backend;
    SetBackend(backend);
    // Windows shown before the display was opened have no X window yet. The list is copied under
    // the lock, and the visible ones are then shown after it is released.
    std::vector<HWND> tops;
    {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        tops = TopLevels();
    }
    for (HWND t : tops)
        if (t->style & WS_VISIBLE)
            backend->shown(t);
    ClipboardDisplayOpened(name);
    return true;
}

void CloseDisplay()
{
    detail::ClipboardDisplayClosed();
    // Cleared before SetBackend deletes the backend, so that the pointer does not outlive its
    // object.
    detail::g_x11 = nullptr;
    detail::SetBackend(nullptr);
    SetScreenSize(SIZE{0, 0});
}

bool SaveScreenPng(const std::string& path) { return detail::g_x11 && detail::g_x11->saveScreen(path); }

} // namespace vt::win32

#else // no X11 in this build

namespace vt::win32 {

// The false result leaves the current backend in place, by default the headless one.
bool OpenX11Display(const char*) { return false; }
void CloseDisplay()
{
    detail::ClipboardDisplayClosed();
    detail::SetBackend(nullptr);
}
bool SaveScreenPng(const std::string&) { return false; }

} // namespace vt::win32

#endif
