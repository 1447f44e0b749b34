// clipboard_x11.cpp: the clipboard text shared through the X11 CLIPBOARD selection, on a
// connection of its own with an unmapped window.
//
// Offering text takes the selection (with a time the server gave); a service thread answers
// other programs' requests for as long as this process holds it, as the system's clipboard
// would, whether or not the program's message loop runs: TARGETS, TIMESTAMP, and the text as
// UTF8_STRING or text/plain;charset=utf-8 (a text larger than one request of the server is
// refused). Reading asks the holder for UTF8_STRING, else STRING (Latin-1, turned into UTF-8),
// and takes a reply sent in pieces (INCR). Every use of the connection is under one lock; a
// caller that read events handles all of them before it lets go, so that none waits unseen in
// Xlib's queue while the service thread sleeps on the socket.
#include "platform/win32/clipboard_shared.h"

#ifdef VT_HAVE_X11

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vt::win32::detail {

namespace {

// How long a reader waits for each answer of the holder.
constexpr int kReplyTimeoutMs = 2000;

// The connections of the clipboard: errors on them (a requestor's window that went away)
// are dropped; errors on any other connection go to the handler that was there before.
std::mutex g_displaysLock;
std::vector<Display*>& ClipboardDisplays()
{
    static auto* displays = new std::vector<Display*>();
    return *displays;
}
XErrorHandler g_previousHandler = nullptr;

int OnXError(Display* d, XErrorEvent* e)
{
    {
        std::lock_guard<std::mutex> lock(g_displaysLock);
        for (Display* mine : ClipboardDisplays())
            if (mine == d)
                return 0;
    }
    return g_previousHandler ? g_previousHandler(d, e) : 0;
}

void AddDisplay(Display* d)
{
    std::lock_guard<std::mutex> lock(g_displaysLock);
    static bool installed = false;
    if (!installed) {
        g_previousHandler = XSetErrorHandler(OnXError);
        installed = true;
    }
    ClipboardDisplays().push_back(d);
}

void RemoveDisplay(Display* d)
{
    std::lock_guard<std::mutex> lock(g_displaysLock);
    auto& all = ClipboardDisplays();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == d) {
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

std::string Latin1ToUtf8(const unsigned char* p, size_t n)
{
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (p[i] < 0x80) {
            out += static_cast<char>(p[i]);
        } else {
            out += static_cast<char>(0xC0 | (p[i] >> 6));
            out += static_cast<char>(0x80 | (p[i] & 0x3F));
        }
    }
    return out;
}

class X11Clipboard final : public SharedClipboard {
public:
    explicit X11Clipboard(Display* d) : m_display(d), m_pid(::getpid())
    {
        AddDisplay(d);
        const int screen = DefaultScreen(d);
        m_window = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d, m_window, PropertyChangeMask);
        m_clipboard = XInternAtom(d, "CLIPBOARD", False);
        m_targets = XInternAtom(d, "TARGETS", False);
        m_timestamp = XInternAtom(d, "TIMESTAMP", False);
        m_utf8 = XInternAtom(d, "UTF8_STRING", False);
        m_plainUtf8 = XInternAtom(d, "text/plain;charset=utf-8", False);
        m_incr = XInternAtom(d, "INCR", False);
        m_property = XInternAtom(d, "_VELLUMTIDE_CLIPBOARD", False);
        m_stamp = XInternAtom(d, "_VELLUMTIDE_CLIPBOARD_TIME", False);
        // A request is at most this many bytes; leave room for the request's own fields.
        const long words = XExtendedMaxRequestSize(d) > 0 ? XExtendedMaxRequestSize(d) : XMaxRequestSize(d);
        m_maxBytes = static_cast<size_t>(words) * 4 - 256;
        XFlush(d);
        if (::pipe2(m_wake, O_CLOEXEC) == 0)
            m_service = std::thread([this] { Serve(); });
    }

    ~X11Clipboard() override
    {
        if (m_pid != ::getpid())
            return; // inherited through a fork: the connection and the thread are the parent's
        if (m_service.joinable()) {
            if (::write(m_wake[1], "x", 1) < 0) {
                // The thread reads the pipe's end too; a failed write leaves it to the close.
            }
            m_service.join();
        }
        for (int fd : m_wake)
            if (fd >= 0)
                ::close(fd);
        RemoveDisplay(m_display);
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }

    void publish(const SharedText& text) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const Time now = ServerTime();
        XSetSelectionOwner(m_display, m_clipboard, m_window, now);
        if (XGetSelectionOwner(m_display, m_clipboard) == m_window) {
            m_offered = text;
            m_since = now;
        }
        Drain();
    }

    bool changedElsewhere(SharedText& text) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The server's answer, not an event: a program whose copy has ended holds the selection
        // by now, and a SelectionClear still queued may be older than this process's last copy.
        const Window holder = XGetSelectionOwner(m_display, m_clipboard);
        if (holder == m_window) {
            Drain();
            return false;
        }
        text = SharedText{};
        if (holder != None)
            Fetch(text);
        Drain();
        return true;
    }

private:
    // ---- the holder's side ------------------------------------------------------------------

    void Serve()
    {
        const int fd = ConnectionNumber(m_display);
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                Drain();
            }
            pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
        }
    }

    // Handles every event that arrived (under the lock).
    void Drain()
    {
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
            Handle(e);
        }
    }

    void Handle(XEvent& e)
    {
        if (e.type == SelectionRequest)
            Answer(e.xselectionrequest);
    }

    // The server sends a request only to the selection's holder; one made since this process
    // took it is answered with what it offered then.
    void Answer(const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = m_display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        // A requestor of the old kind names no property: the target is the property then.
        const Atom property = request.property != None ? request.property : request.target;
        const bool current = request.time == CurrentTime || request.time >= m_since;
        if (request.owner == m_window && request.selection == m_clipboard && current) {
            const Atom target = request.target;
            if (target == m_targets) {
                std::vector<Atom> offered{m_targets, m_timestamp};
                if (m_offered.has) {
                    offered.push_back(m_utf8);
                    offered.push_back(m_plainUtf8);
                }
                XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
                reply.property = property;
            } else if (target == m_timestamp) {
                const long since = static_cast<long>(m_since);
                XChangeProperty(m_display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&since), 1);
                reply.property = property;
            } else if ((target == m_utf8 || target == m_plainUtf8) && m_offered.has &&
                       m_offered.text.size() <= m_maxBytes) {
                XChangeProperty(m_display, request.requestor, property, target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(m_offered.text.data()),
                                static_cast<int>(m_offered.text.size()));
                reply.property = property;
            }
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(m_display);
    }

    // ---- the reader's side ------------------------------------------------------------------

    // Waits for an event `wanted` picks, handling every other one meanwhile; false when none
    // came within kReplyTimeoutMs.
    bool WaitFor(const std::function<bool(const XEvent&)>& wanted, XEvent& found)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
        for (;;) {
            while (XPending(m_display)) {
                XNextEvent(m_display, &found);
                if (wanted(found))
                    return true;
                Handle(found);
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left));
        }
    }

    // The server's time now: the time of a change to a property of our window.
    Time ServerTime()
    {
        XChangeProperty(m_display, m_window, m_stamp, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
        XFlush(m_display);
        XEvent e;
        const bool got = WaitFor(
            [this](const XEvent& ev) {
                return ev.type == PropertyNotify && ev.xproperty.window == m_window && ev.xproperty.atom == m_stamp;
            },
            e);
        return got ? e.xproperty.time : CurrentTime;
    }

    // Reads and deletes our property; false when it is not there.
    bool TakeProperty(Atom& type, std::vector<unsigned char>& bytes)
    {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, m_window, m_property, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success) {
            return false;
        }
        if (data) {
            const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
            bytes.assign(data, data + count * unit);
            XFree(data);
        }
        return type != None;
    }

    bool NewValue(const XEvent& e) const
    {
        return e.type == PropertyNotify && e.xproperty.window == m_window && e.xproperty.atom == m_property &&
               e.xproperty.state == PropertyNewValue;
    }

    // The text the holder offers, as UTF-8; text.has stays false when it offers none.
    void Fetch(SharedText& text)
    {
        for (const Atom target : {m_utf8, static_cast<Atom>(XA_STRING)}) {
            XDeleteProperty(m_display, m_window, m_property);
            XConvertSelection(m_display, m_clipboard, target, m_property, m_window, CurrentTime);
            XFlush(m_display);
            XEvent e;
            const bool answered = WaitFor(
                [this](const XEvent& ev) {
                    return ev.type == SelectionNotify && ev.xselection.requestor == m_window &&
                           ev.xselection.selection == m_clipboard;
                },
                e);
            if (!answered)
                return; // a holder that does not answer offers nothing
            if (e.xselection.property == None)
                continue; // refused: try the next form
            Atom type = None;
            std::vector<unsigned char> bytes;
            if (!TakeProperty(type, bytes))
                return;
            if (type == m_incr && !TakeIncrements(bytes))
                return;
            text.has = true;
            text.text = target == XA_STRING ? Latin1ToUtf8(bytes.data(), bytes.size())
                                            : std::string(bytes.begin(), bytes.end());
            return;
        }
    }

    // A reply in pieces: each piece is a new value of our property (deleted once read) until
    // an empty one ends it.
    bool TakeIncrements(std::vector<unsigned char>& bytes)
    {
        bytes.clear();
        for (;;) {
            XEvent e;
            if (!WaitFor([this](const XEvent& ev) { return NewValue(ev); }, e))
                return false;
            Atom type = None;
            std::vector<unsigned char> piece;
            if (!TakeProperty(type, piece))
                continue; // a property deleted in between
            if (piece.empty())
                return true;
            bytes.insert(bytes.end(), piece.begin(), piece.end());
        }
    }

    Display* m_display;
    Window m_window = 0;
    Atom m_clipboard = None, m_targets = None, m_timestamp = None, m_utf8 = None, m_plainUtf8 = None;
    Atom m_incr = None, m_property = None, m_stamp = None;
    size_t m_maxBytes = 0;
    pid_t m_pid;
    std::mutex m_lock;
    std::thread m_service;
    int m_wake[2] = {-1, -1};
    // What this process offers while it holds the selection, and since when.
    SharedText m_offered;
    Time m_since = CurrentTime;
};

} // namespace

std::unique_ptr<SharedClipboard> NewX11Clipboard(const char* name)
{
    Display* d = XOpenDisplay(name);
    if (!d)
        return nullptr;
    return std::make_unique<X11Clipboard>(d);
}

} // namespace vt::win32::detail

#else // no X11 in this build

namespace vt::win32::detail {

std::unique_ptr<SharedClipboard> NewX11Clipboard(const char*) { return nullptr; }

} // namespace vt::win32::detail

#endif
