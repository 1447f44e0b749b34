// clipboard_x11.cpp: the clipboard text shared through the X11 CLIPBOARD selection, on a
// connection of its own with an unmapped window.
//
// Offering text takes the selection (with a time the server gave); a service thread answers
// other programs' requests for as long as this process holds it, as the system's clipboard
// would, whether or not the program's message loop runs: TARGETS, TIMESTAMP, and the text as
// UTF8_STRING or text/plain;charset=utf-8 (a text larger than one request of the server is
// refused).
//
// Reading asks the server who holds the selection at each look, and takes in a holder's text
// once for each time a program takes the selection (followed with the XFixes extension; without
// it, once per holder until this process offers its own). It asks for UTF8_STRING, else STRING
// (Latin-1, turned into UTF-8), and takes a reply sent in pieces (INCR). The whole fetch, every
// piece included, has one deadline and one cap (kMaxSharedText); past either the holder's text
// is taken as none, said once on stderr. The fetch runs on the service thread's event handling:
// the reader waits for its end without holding the connection, and it asks on a window of its
// own, destroyed at the end, so that a late or endless reply goes nowhere.
//
// Every use of the connection is under one lock; a caller that read events handles all of them
// before it lets go, so that none waits unseen in Xlib's queue while the service thread sleeps
// on the socket.
#include "platform/win32/clipboard_shared.h"

#ifdef VT_HAVE_X11

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vt::win32::detail {

namespace {

// How long this process waits for the server's own answer (its time).
constexpr int kServerTimeoutMs = 2000;
// How long a whole fetch of another program's text may take, every piece included.
constexpr auto kFetchDeadline = std::chrono::seconds(3);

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
        // Every change of the selection's holder is reported to this window.
        int eventBase = 0, errorBase = 0, major = 1, minor = 0;
        if (XFixesQueryExtension(d, &eventBase, &errorBase) && XFixesQueryVersion(d, &major, &minor) && major >= 1) {
            m_holderChangedEvent = eventBase + XFixesSelectionNotify;
            XFixesSelectSelectionInput(d, m_window, m_clipboard,
                                       XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                           XFixesSelectionClientCloseNotifyMask);
        }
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

    // True when the service thread runs (a fetch needs it).
    bool serving() const { return m_service.joinable(); }

    void publish(const SharedText& text) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const Time now = ServerTime();
        XSetSelectionOwner(m_display, m_clipboard, m_window, now);
        if (XGetSelectionOwner(m_display, m_clipboard) == m_window) {
            m_offered = text;
            m_since = now;
            m_taken = false; // the next holder's text is new, whoever it is
        }
        Drain();
    }

    bool changedElsewhere(SharedText& text) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The server's answer, not an event: a program whose copy has ended holds the selection
        // by now. Its answer comes after every holder change it reported before, so Drain
        // counts them all.
        const Window holder = XGetSelectionOwner(m_display, m_clipboard);
        Drain();
        // Held here, or by no one (its holder ended): what this process holds stays.
        if (holder == m_window || holder == None)
            return false;
        m_fetchEnded.wait(lock, [this] { return !m_fetch.active; }); // another thread's fetch
        const Holding now{holder, m_holderChanges};
        if (m_taken && now == m_takenFrom)
            return false; // taken in already, or found to offer none
        m_taken = true;
        m_takenFrom = now;
        text = Fetch(lock);
        return true;
    }

private:
    // One time a program took the selection: its window, and how many holder changes the
    // server had reported by then (0 without XFixes).
    struct Holding {
        Window window = None;
        unsigned long changes = 0;
        bool operator==(const Holding& other) const { return window == other.window && changes == other.changes; }
    };

    // A fetch of the holder's text, moved on by the events it waits for.
    struct Transfer {
        bool active = false;
        bool ended = false;
        Window window = None;      // the requestor, a window of the fetch's own
        Atom target = None;        // the form asked for
        bool pieces = false;       // the reply comes in pieces
        std::string received;      // the pieces so far
        SharedText text;
        bool tooLarge = false;     // ended: the holder offers more than kMaxSharedText
        bool late = false;         // ended: the holder's answer came past the deadline
        std::chrono::steady_clock::time_point deadline;
    };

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
        try {
            Route(e);
        } catch (...) {
            // Out of memory: a fetch under way ends without text; a request goes unanswered.
            if (m_fetch.active && !m_fetch.ended) {
                m_fetch.received = std::string();
                m_fetch.text = SharedText{};
                End();
            }
        }
    }

    void Route(XEvent& e)
    {
        if (m_holderChangedEvent != 0 && e.type == m_holderChangedEvent) {
            if (reinterpret_cast<const XFixesSelectionNotifyEvent&>(e).selection == m_clipboard)
                ++m_holderChanges;
        } else if (e.type == SelectionRequest) {
            Answer(e.xselectionrequest);
        } else if (m_fetch.active && !m_fetch.ended) {
            // A holder that answers without pause keeps this thread busy: the deadline is kept
            // here too, not only by the waiting reader.
            if (std::chrono::steady_clock::now() >= m_fetch.deadline) {
                m_fetch.late = true;
                return End();
            }
            if (e.type == SelectionNotify && e.xselection.requestor == m_fetch.window &&
                e.xselection.selection == m_clipboard && !m_fetch.pieces) {
                Answered(e.xselection);
            } else if (e.type == PropertyNotify && e.xproperty.window == m_fetch.window &&
                       e.xproperty.atom == m_property && e.xproperty.state == PropertyNewValue && m_fetch.pieces) {
                Piece();
            }
        }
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
    // came within kServerTimeoutMs. Only for the server's own answers.
    bool WaitFor(const std::function<bool(const XEvent&)>& wanted, XEvent& found)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerTimeoutMs);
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

    // The text the holder offers, as UTF-8 (has == false: none), within kFetchDeadline and
    // kMaxSharedText. Waits with the connection's lock let go.
    SharedText Fetch(std::unique_lock<std::mutex>& lock)
    {
        m_fetch = Transfer{};
        m_fetch.active = true;
        m_fetch.deadline = std::chrono::steady_clock::now() + kFetchDeadline;
        m_fetch.window = XCreateSimpleWindow(m_display, m_window, 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(m_display, m_fetch.window, PropertyChangeMask);
        Ask(m_utf8);
        Drain();
        const bool ended =
            m_fetchEnded.wait_until(lock, m_fetch.deadline, [this] { return m_fetch.ended; }) && !m_fetch.late;
        // Whatever the holder still sends goes to a window that is gone.
        XDestroyWindow(m_display, m_fetch.window);
        XFlush(m_display);
        const long seconds = static_cast<long>(kFetchDeadline.count());
        if (!ended)
            std::fprintf(stderr, "clipboard: the program holding the X11 clipboard %s within %ld s; its text is "
                         "taken as none\n", m_fetch.pieces ? "did not finish sending its text" : "did not answer",
                         seconds);
        else if (m_fetch.tooLarge)
            std::fprintf(stderr, "clipboard: the program holding the X11 clipboard offers more than %zu MiB of text; "
                         "its text is taken as none\n", kMaxSharedText >> 20);
        SharedText text;
        if (ended)
            text = std::move(m_fetch.text);
        m_fetch = Transfer{};
        m_fetchEnded.notify_all();
        Drain();
        return text;
    }

    void Ask(Atom target)
    {
        m_fetch.target = target;
        XConvertSelection(m_display, m_clipboard, target, m_property, m_fetch.window, CurrentTime);
        XFlush(m_display);
    }

    // Ends the fetch: with the text taken (text.has), none offered, or more than the cap.
    void End(bool tooLarge = false)
    {
        m_fetch.ended = true;
        m_fetch.tooLarge = tooLarge;
        if (tooLarge)
            m_fetch.text = SharedText{};
        m_fetchEnded.notify_all();
    }

    // Reads and deletes the fetch's property, up to `limit` bytes; false when it is not there.
    // `over`: it holds more than `limit` bytes (it is then read only in part).
    bool TakeProperty(size_t limit, Atom& type, std::vector<unsigned char>& bytes, bool& over)
    {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        type = None;
        bytes.clear();
        // The length is counted in 32-bit units: one more than `limit` needs shows a longer one.
        const long units = static_cast<long>(limit / 4 + 1);
        if (XGetWindowProperty(m_display, m_fetch.window, m_property, 0, units, True, AnyPropertyType, &type,
                               &format, &count, &after, &data) != Success) {
            return false;
        }
        if (data) {
            const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
            bytes.assign(data, data + count * unit);
            XFree(data);
        }
        over = after > 0 || bytes.size() > limit;
        return type != None;
    }

    // The holder answered the request.
    void Answered(const XSelectionEvent& answer)
    {
        if (answer.property == None) {
            if (m_fetch.target == m_utf8)
                Ask(XA_STRING); // refused: ask for the older form
            else
                End();
            return;
        }
        Atom type = None;
        bool over = false;
        std::vector<unsigned char> bytes;
        if (!TakeProperty(kMaxSharedText, type, bytes, over))
            return End();
        if (type == m_incr) {
            // In pieces from now on; the holder names at least the size it will send.
            long announced = 0;
            if (bytes.size() >= sizeof announced)
                std::memcpy(&announced, bytes.data(), sizeof announced);
            if (static_cast<unsigned long>(announced) > kMaxSharedText)
                return End(true);
            m_fetch.pieces = true;
            return;
        }
        if (over)
            return End(true);
        Took(std::string(bytes.begin(), bytes.end()));
    }

    // A piece of a reply in pieces: each is a new value of the property (deleted once read)
    // until an empty one ends it.
    void Piece()
    {
        std::string& received = m_fetch.received;
        Atom type = None;
        bool over = false;
        std::vector<unsigned char> piece;
        if (!TakeProperty(kMaxSharedText - received.size(), type, piece, over))
            return; // deleted in between
        if (over)
            return End(true);
        if (piece.empty())
            return Took(std::move(received));
        received.append(piece.begin(), piece.end());
    }

    // The whole text as received, in the form asked for.
    void Took(std::string bytes)
    {
        m_fetch.text.has = true;
        m_fetch.text.text = m_fetch.target == XA_STRING
                                ? Latin1ToUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())
                                : std::move(bytes);
        End();
    }

    Display* m_display;
    Window m_window = 0;
    Atom m_clipboard = None, m_targets = None, m_timestamp = None, m_utf8 = None, m_plainUtf8 = None;
    Atom m_incr = None, m_property = None, m_stamp = None;
    int m_holderChangedEvent = 0; // the XFixes event of a holder change (0: no XFixes)
    size_t m_maxBytes = 0;
    pid_t m_pid;
    std::mutex m_lock;
    std::thread m_service;
    int m_wake[2] = {-1, -1};
    // What this process offers while it holds the selection, and since when.
    SharedText m_offered;
    Time m_since = CurrentTime;
    // The holder changes the server reported, and the holding whose text was taken in last.
    unsigned long m_holderChanges = 0;
    bool m_taken = false;
    Holding m_takenFrom;
    Transfer m_fetch;
    std::condition_variable m_fetchEnded;
};

} // namespace

std::unique_ptr<SharedClipboard> NewX11Clipboard(const char* name)
{
    Display* d = XOpenDisplay(name);
    if (!d)
        return nullptr;
    auto clipboard = std::make_unique<X11Clipboard>(d);
    if (!clipboard->serving())
        return nullptr;
    return clipboard;
}

} // namespace vt::win32::detail

#else // no X11 in this build

namespace vt::win32::detail {

std::unique_ptr<SharedClipboard> NewX11Clipboard(const char*) { return nullptr; }

} // namespace vt::win32::detail

#endif
