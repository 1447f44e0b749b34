// clipboard_x11_test.cpp: the clipboard shared with other X11 programs, one of which a client of
// the test plays on a private X server with a connection of its own: its text pasted here in
// each form such a program may offer it (UTF8_STRING, Latin-1 STRING only, in pieces), and this
// process's copy read by it (TARGETS, UTF8_STRING, text/plain;charset=utf-8).
#include "platform/win32/clipboard.h"

#include "ClipboardText.h"
#include "platform/win32/display.h"
#include "testing/XvfbDisplay.h"

#include <gtest/gtest.h>

#ifdef VT_HAVE_X11

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using vt::win32::testing::Copy;
using vt::win32::testing::Paste;

// Another X program: a connection, a window, and the clipboard calls such a program makes.
class OtherProgram {
public:
    explicit OtherProgram(const std::string& display) : m_display(XOpenDisplay(display.c_str()))
    {
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(m_display, m_window, PropertyChangeMask);
        m_clipboard = Intern("CLIPBOARD");
        m_property = Intern("OTHER_PROGRAM_CLIPBOARD");
    }
    ~OtherProgram()
    {
        m_stop = true;
        if (m_server.joinable())
            m_server.join();
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool connected() const { return m_display != nullptr; }
    Atom Intern(const char* name) { return XInternAtom(m_display, name, False); }

    // Takes the clipboard offering `bytes` as `type` (None: no text at all), sent in pieces of
    // `piece` bytes when it is not 0; answers requests on a thread of its own from then on.
    // Returns once the server made it the holder, as a program's copy command does: a paste
    // from then on finds its text.
    bool Offer(Atom type, const std::string& bytes, size_t piece)
    {
        XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
        const bool holds = XGetSelectionOwner(m_display, m_clipboard) == m_window;
        m_server = std::thread([this, type, bytes, piece] { Serve(type, bytes, piece); });
        return holds;
    }

    // Asks the clipboard's holder for `target`; false when it refused or did not answer.
    bool Read(Atom target, Atom& type, std::string& bytes)
    {
        XConvertSelection(m_display, m_clipboard, target, m_property, m_window, CurrentTime);
        XFlush(m_display);
        XEvent e;
        if (!Next(e, [](const XEvent& ev) { return ev.type == SelectionNotify; }) || e.xselection.property == None)
            return false;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_display, m_window, m_property, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format,
                           &count, &after, &data);
        const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
        bytes.assign(reinterpret_cast<const char*>(data), count * unit);
        if (data)
            XFree(data);
        return true;
    }

    // The atoms a TARGETS answer named.
    std::vector<std::string> Names(const std::string& atoms)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i + sizeof(long) <= atoms.size(); i += sizeof(long)) {
            long atom = 0;
            std::memcpy(&atom, atoms.data() + i, sizeof atom);
            char* name = XGetAtomName(m_display, static_cast<Atom>(atom));
            names.emplace_back(name ? name : "?");
            if (name)
                XFree(name);
        }
        return names;
    }

private:
    template <class Wanted>
    bool Next(XEvent& e, Wanted wanted)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until && !m_stop) {
            while (XPending(m_display)) {
                XNextEvent(m_display, &e);
                if (wanted(e))
                    return true;
            }
            pollfd p{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&p, 1, 20);
        }
        return false;
    }

    void Serve(Atom type, const std::string& bytes, size_t piece)
    {
        const Atom targets = Intern("TARGETS"), incr = Intern("INCR");
        while (!m_stop) {
            XEvent e;
            if (!Next(e, [](const XEvent& ev) { return ev.type == SelectionRequest; }))
                continue;
            const XSelectionRequestEvent& r = e.xselectionrequest;
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.requestor = r.requestor;
            reply.selection = r.selection;
            reply.target = r.target;
            reply.time = r.time;
            reply.property = None;
            bool pieces = false;
            if (r.target == targets) {
                const long offered[] = {static_cast<long>(targets), static_cast<long>(type)};
                XChangeProperty(m_display, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), type == None ? 1 : 2);
                reply.property = r.property;
            } else if (type != None && r.target == type && piece == 0) {
                XChangeProperty(m_display, r.requestor, r.property, type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
                reply.property = r.property;
            } else if (type != None && r.target == type) {
                XSelectInput(m_display, r.requestor, PropertyChangeMask);
                const long size = static_cast<long>(bytes.size());
                XChangeProperty(m_display, r.requestor, r.property, incr, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                reply.property = r.property;
                pieces = true;
            }
            XSendEvent(m_display, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
            XFlush(m_display);
            if (pieces)
                SendPieces(r.requestor, r.property, type, bytes, piece);
        }
    }

    // Each piece once the requestor deleted the one before; an empty piece ends.
    void SendPieces(Window requestor, Atom property, Atom type, const std::string& bytes, size_t piece)
    {
        for (size_t at = 0;; at += piece) {
            XEvent e;
            auto deleted = [&](const XEvent& ev) {
                return ev.type == PropertyNotify && ev.xproperty.window == requestor && ev.xproperty.atom == property &&
                       ev.xproperty.state == PropertyDelete;
            };
            if (!Next(e, deleted))
                return;
            const size_t n = at < bytes.size() ? std::min(piece, bytes.size() - at) : 0;
            XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data() + std::min(at, bytes.size())),
                            static_cast<int>(n));
            XFlush(m_display);
            if (n == 0)
                return;
        }
    }

    Display* m_display;
    Window m_window = 0;
    Atom m_clipboard = None, m_property = None;
    std::thread m_server;
    std::atomic<bool> m_stop{false};
};

struct ClipboardX11 : ::testing::Test {
    vt::testing::XvfbDisplay server;
    void SetUp() override
    {
        std::string why;
        if (!server.Start(why))
            GTEST_SKIP() << why;
        ASSERT_TRUE(vt::win32::OpenX11Display(server.Name().c_str()));
    }
    void TearDown() override
    {
        vt::win32::ResetClipboard();
        vt::win32::CloseDisplay();
    }
};

} // namespace

TEST_F(ClipboardX11, TextAnotherProgramOffersIsPastedHere)
{
    struct Case {
        const char* name;
        const char* type; // what it offers the text as (null: no text)
        std::string bytes;
        size_t piece;     // sent in pieces of this size (0: whole)
        std::string pasted;
    };
    const std::string big(300 * 1024, 'p');
    const Case cases[] = {
        {"UTF-8", "UTF8_STRING", "Stra\xC3\x9F" "e\r\n\xE2\x9C\x93", 0, "Stra\xC3\x9F" "e\r\n\xE2\x9C\x93"},
        {"Latin-1 only", "STRING", "Stra\xDF" "e", 0, "Stra\xC3\x9F" "e"},
        {"in pieces", "UTF8_STRING", big, 64 * 1024, big},
        {"no text", nullptr, "", 0, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Copy("mine");
        OtherProgram other(server.Name());
        ASSERT_TRUE(other.connected());
        ASSERT_TRUE(other.Offer(c.type ? other.Intern(c.type) : None, c.bytes, c.piece));
        const std::string pasted = Paste();
        EXPECT_EQ(pasted.size(), c.pasted.size());
        EXPECT_TRUE(pasted == c.pasted) << pasted.substr(0, 40);
    }
}

TEST_F(ClipboardX11, AnotherProgramReadsWhatThisOneCopied)
{
    const std::string text = "Wand 1\tT\xC3\xBCr 2\r\n";
    Copy(text.c_str());

    OtherProgram other(server.Name());
    ASSERT_TRUE(other.connected());
    Atom type = None;
    std::string bytes;
    ASSERT_TRUE(other.Read(other.Intern("TARGETS"), type, bytes));
    EXPECT_EQ(type, static_cast<Atom>(XA_ATOM));
    const std::vector<std::string> targets = other.Names(bytes);
    for (const char* wanted : {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8"})
        EXPECT_NE(std::find(targets.begin(), targets.end(), wanted), targets.end()) << wanted;
    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8"}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(other.Read(other.Intern(target), type, bytes));
        EXPECT_EQ(type, other.Intern(target));
        EXPECT_EQ(bytes, text);
    }
    EXPECT_FALSE(other.Read(other.Intern("image/png"), type, bytes)) << "only text is offered";
}

#else

TEST(ClipboardX11, NeedsAnX11Build) { GTEST_SKIP() << "this build has no X11 support"; }

#endif
