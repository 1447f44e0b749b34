// clipboard_x11_test.cpp: the clipboard shared with other X11 programs, one of which a client of
// the test plays on a private X server with a connection of its own: its text pasted here in
// each form such a program may offer it (UTF8_STRING, Latin-1 STRING only, in pieces), and this
// process's copy read by it (TARGETS, UTF8_STRING, text/plain;charset=utf-8).
#include "testing/Guard.h"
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
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using vt::win32::testing::Copy;
using vt::win32::testing::Paste;

// How the other program hands over its text when asked.
enum class Sends {
    Whole,     // in one reply
    InPieces,  // in pieces (INCR) of `piece` bytes, then an empty one
    Nothing,   // never answers
    Endlessly, // in pieces of `piece` bytes, one each `pause`, that never end
};

// Errors on the other programs' connections (a requestor's window that went away) are theirs to
// drop, as a program that hands over its text in pieces must; all others go to the handler that
// was there before.
std::mutex g_othersLock;
std::vector<Display*> g_others;
XErrorHandler g_beforeOthers = nullptr;

int OtherProgramError(Display* d, XErrorEvent* e)
{
    {
        std::lock_guard<std::mutex> lock(g_othersLock);
        if (std::find(g_others.begin(), g_others.end(), d) != g_others.end())
            return 0;
    }
    return g_beforeOthers ? g_beforeOthers(d, e) : 0;
}

// Another X program: a connection, a window, and the clipboard calls such a program makes.
class OtherProgram {
public:
    explicit OtherProgram(const std::string& display) : m_display(XOpenDisplay(display.c_str()))
    {
        if (!m_display)
            return;
        {
            std::lock_guard<std::mutex> lock(g_othersLock);
            static const bool installed = (g_beforeOthers = XSetErrorHandler(OtherProgramError), true);
            (void)installed;
            g_others.push_back(m_display);
        }
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(m_display, m_window, PropertyChangeMask);
        m_clipboard = Intern("CLIPBOARD");
        m_property = Intern("OTHER_PROGRAM_CLIPBOARD");
    }
    ~OtherProgram()
    {
        Stop();
        if (m_display) {
            XCloseDisplay(m_display);
            std::lock_guard<std::mutex> lock(g_othersLock);
            g_others.erase(std::find(g_others.begin(), g_others.end(), m_display));
        }
    }
    bool connected() const { return m_display != nullptr; }
    Atom Intern(const char* name) { return XInternAtom(m_display, name, False); }

    // Takes the clipboard offering `bytes` as `type` (None: no text at all), handed over as
    // `sends` says; answers requests on a thread of its own from then on. Returns once the
    // server made it the holder, as a program's copy command does: a paste from then on finds
    // its text. A program that copies again takes the clipboard anew with the same window.
    bool Offer(Atom type, const std::string& bytes, Sends sends = Sends::Whole, size_t piece = 0,
               std::chrono::milliseconds pause = std::chrono::milliseconds(0))
    {
        Stop();
        m_stop = false;
        XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
        const bool holds = XGetSelectionOwner(m_display, m_clipboard) == m_window;
        m_server = std::thread([this, type, bytes, sends, piece, pause] { Serve(type, bytes, sends, piece, pause); });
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

    // Requests for its text it was sent (TARGETS aside), and the bytes of pieces a requestor
    // took (each piece is sent once the requestor deleted the one before).
    int textRequests() const { return m_textRequests; }
    size_t piecesTaken() const { return m_piecesTaken; }

private:
    // An endless sender stops here all the same, so that a reader that never stops ends.
    static constexpr size_t kEndlessLimit = size_t{64} << 20;
    static constexpr auto kEndlessTime = std::chrono::seconds(15);

    void Stop()
    {
        m_stop = true;
        if (m_server.joinable())
            m_server.join();
    }

    template <class Wanted>
    bool Next(XEvent& e, Wanted wanted)
    {
        const auto until = vt::testing::GuardDeadline();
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

    void Serve(Atom type, const std::string& bytes, Sends sends, size_t piece, std::chrono::milliseconds pause)
    {
        const Atom targets = Intern("TARGETS"), incr = Intern("INCR");
        while (!m_stop) {
            XEvent e;
            if (!Next(e, [](const XEvent& ev) { return ev.type == SelectionRequest; }))
                continue;
            const XSelectionRequestEvent& r = e.xselectionrequest;
            if (r.target != targets)
                ++m_textRequests;
            if (sends == Sends::Nothing)
                continue;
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
            } else if (type != None && r.target == type && sends == Sends::Whole) {
                XChangeProperty(m_display, r.requestor, r.property, type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
                reply.property = r.property;
            } else if (type != None && r.target == type) {
                XSelectInput(m_display, r.requestor, PropertyChangeMask);
                const long size = static_cast<long>(sends == Sends::Endlessly ? piece : bytes.size());
                XChangeProperty(m_display, r.requestor, r.property, incr, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                reply.property = r.property;
                pieces = true;
            }
            XSendEvent(m_display, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
            XFlush(m_display);
            if (pieces && sends == Sends::Endlessly)
                SendEndlessly(r.requestor, r.property, type, piece, pause);
            else if (pieces)
                SendPieces(r.requestor, r.property, type, bytes, piece);
        }
    }

    // Waits until the requestor deleted `property` (took the piece before); false when it
    // did not within 5 seconds, or the program ends.
    bool Deleted(Window requestor, Atom property)
    {
        XEvent e;
        return Next(e, [&](const XEvent& ev) {
            return ev.type == PropertyNotify && ev.xproperty.window == requestor && ev.xproperty.atom == property &&
                   ev.xproperty.state == PropertyDelete;
        });
    }

    // Each piece once the requestor deleted the one before; an empty piece ends.
    void SendPieces(Window requestor, Atom property, Atom type, const std::string& bytes, size_t piece)
    {
        for (size_t at = 0;; at += piece) {
            if (!Deleted(requestor, property))
                return;
            const size_t n = at < bytes.size() ? std::min(piece, bytes.size() - at) : 0;
            XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data() + std::min(at, bytes.size())),
                            static_cast<int>(n));
            XFlush(m_display);
            m_piecesTaken += n;
            if (n == 0)
                return;
        }
    }

    // Pieces of `piece` bytes, one each `pause` once the requestor took the one before, with
    // no end (up to kEndlessLimit bytes or kEndlessTime).
    void SendEndlessly(Window requestor, Atom property, Atom type, size_t piece, std::chrono::milliseconds pause)
    {
        const std::string bytes(piece, 'e');
        const auto until = std::chrono::steady_clock::now() + kEndlessTime;
        while (m_piecesTaken < kEndlessLimit && std::chrono::steady_clock::now() < until) {
            if (!Deleted(requestor, property))
                return;
            std::this_thread::sleep_for(pause);
            XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
            XFlush(m_display);
            m_piecesTaken += piece;
        }
    }

    Display* m_display;
    Window m_window = 0;
    Atom m_clipboard = None, m_property = None;
    std::thread m_server;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_textRequests{0};
    std::atomic<size_t> m_piecesTaken{0};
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
        Sends sends;
        size_t piece;
        std::string pasted;
    };
    const std::string big(300 * 1024, 'p');
    const Case cases[] = {
        {"UTF-8", "UTF8_STRING", "Stra\xC3\x9F" "e\r\n\xE2\x9C\x93", Sends::Whole, 0, "Stra\xC3\x9F" "e\r\n\xE2\x9C\x93"},
        {"Latin-1 only", "STRING", "Stra\xDF" "e", Sends::Whole, 0, "Stra\xC3\x9F" "e"},
        {"in pieces", "UTF8_STRING", big, Sends::InPieces, 64 * 1024, big},
        {"no text", nullptr, "", Sends::Whole, 0, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Copy("mine");
        OtherProgram other(server.Name());
        ASSERT_TRUE(other.connected());
        ASSERT_TRUE(other.Offer(c.type ? other.Intern(c.type) : None, c.bytes, c.sends, c.piece));
        const std::string pasted = Paste();
        EXPECT_EQ(pasted.size(), c.pasted.size());
        EXPECT_TRUE(pasted == c.pasted) << pasted.substr(0, 40);
    }
}

// Its text is taken in once each time it copies: looks in between neither ask it again nor
// empty what was taken in, and what it copied stays once it ended.
TEST_F(ClipboardX11, EachCopyOfAnotherProgramIsTakenInOnce)
{
    Copy("mine", "1,2\r\n");
    const UINT csv = RegisterClipboardFormat("CSV");
    {
        OtherProgram other(server.Name());
        ASSERT_TRUE(other.connected());
        const Atom utf8 = other.Intern("UTF8_STRING");
        ASSERT_TRUE(other.Offer(utf8, "one"));
        EXPECT_EQ(Paste(), "one");
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
            EXPECT_FALSE(IsClipboardFormatAvailable(csv));
            EXPECT_EQ(CountClipboardFormats(), 1);
            EXPECT_EQ(GetClipboardOwner(), nullptr);
        }
        EXPECT_EQ(Paste(), "one");
        EXPECT_EQ(other.textRequests(), 1);
        ASSERT_TRUE(other.Offer(utf8, "two")); // the same window copies again
        EXPECT_EQ(Paste(), "two");
        EXPECT_EQ(Paste(), "two");
        EXPECT_EQ(other.textRequests(), 2) << "asked once for each copy";
    }
    EXPECT_EQ(Paste(), "two") << "what another program copied outlives it";
    Copy("mine again");
    EXPECT_EQ(Paste(), "mine again");
}

namespace {

// The reader's deadline for a whole fetch of another program's text, and its cap.
constexpr auto kFetchDeadline = std::chrono::seconds(3);
constexpr size_t kFetchCap = size_t{16} << 20;
// A bound on the time a fetch takes that only a stalled machine passes: the bounds on what the
// holder was asked for, which hold however slow the machine is, show what the deadline does.
constexpr double kReturnsWithin = std::chrono::duration<double>(kFetchDeadline).count() + 10;

// Seconds since `start`.
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// How often the clipboard told on stderr that it took a holder's text as none.
int TimesToldNone(const std::string& said)
{
    int n = 0;
    for (size_t at = said.find("its text is taken as none"); at != std::string::npos;
         at = said.find("its text is taken as none", at + 1))
        ++n;
    return n;
}

} // namespace

// The reader takes the pieces of an endless text up to its deadline or its cap, whichever comes
// first: the holder sends a piece only once the one before was taken, so what it sent bounds
// what the reader took in. A trickle of a piece each 20 ms sends at most 150 pieces in 3 s.
TEST_F(ClipboardX11, AnEndlessTextEndsAtTheDeadlineOrTheCap)
{
    struct Case {
        const char* name;
        size_t piece;
        std::chrono::milliseconds pause; // between pieces
        size_t most;                     // bytes sent at most, the last piece untaken included
    };
    const Case cases[] = {
        {"a trickle that never reaches the cap", 4096, std::chrono::milliseconds(20), (3000 / 20 + 2) * 4096},
        {"a flood past the cap", size_t{1} << 20, std::chrono::milliseconds(0), kFetchCap + (size_t{1} << 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Copy("mine");
        OtherProgram other(server.Name());
        ASSERT_TRUE(other.connected());
        ASSERT_TRUE(other.Offer(other.Intern("UTF8_STRING"), "", Sends::Endlessly, c.piece, c.pause));
        ::testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        const std::string pasted = Paste();
        const double seconds = SecondsSince(start);
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(pasted, "<none>");
        EXPECT_LE(other.piecesTaken(), c.most) << "bytes the reader took";
        EXPECT_LT(seconds, kReturnsWithin);
        EXPECT_EQ(TimesToldNone(said), 1) << said;
        EXPECT_EQ(other.textRequests(), 1);
    }
}

TEST_F(ClipboardX11, AProgramThatNeverAnswersCostsOneDeadlineForAllLooks)
{
    Copy("mine");
    OtherProgram other(server.Name());
    ASSERT_TRUE(other.connected());
    ASSERT_TRUE(other.Offer(other.Intern("UTF8_STRING"), "never sent", Sends::Nothing));
    ::testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> looks;
    for (int i = 0; i < 10; ++i) {
        switch (i % 4) {
        case 0: looks.push_back(IsClipboardFormatAvailable(CF_TEXT) ? "text" : "no text"); break;
        case 1: looks.push_back(std::to_string(CountClipboardFormats()) + " formats"); break;
        case 2: looks.push_back(GetClipboardOwner() ? "an owner" : "no owner"); break;
        default: looks.push_back(Paste()); break;
        }
    }
    const double seconds = SecondsSince(start);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(other.textRequests(), 1) << "one request, so one deadline at most, for all the looks";
    EXPECT_LT(seconds, kReturnsWithin);
    EXPECT_EQ(TimesToldNone(said), 1) << said;
    const std::vector<std::string> expected{"no text", "0 formats", "no owner", "<none>", "no text",
                                            "0 formats", "no owner", "<none>", "no text", "0 formats"};
    EXPECT_EQ(looks, expected);

    // This process's own copy: looks keep it, and the silent program is not asked again.
    Copy("mine again", "1,2\r\n");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_EQ(Paste(), "mine again");
    EXPECT_EQ(other.textRequests(), 1);
}

// While one thread waits on a program that does not answer, another thread's clipboard calls
// that need nothing of it go on.
TEST_F(ClipboardX11, AWaitOnAnotherProgramHoldsNoOtherThreadUp)
{
    Copy("mine");
    OtherProgram other(server.Name());
    ASSERT_TRUE(other.connected());
    ASSERT_TRUE(other.Offer(other.Intern("UTF8_STRING"), "never sent", Sends::Nothing));
    std::atomic<bool> pasted{false};
    std::thread paster([&] {
        Paste();
        pasted = true;
    });
    // The paster waits on the other program once that program has the request.
    const auto until = vt::testing::GuardDeadline();
    while (other.textRequests() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(other.textRequests(), 1);
    const UINT rows = RegisterClipboardFormat("Rows while waiting");
    char name[64] = {};
    GetClipboardFormatName(rows, name, sizeof name);
    EXPECT_FALSE(pasted) << "the calls waited for the paste";
    EXPECT_STREQ(name, "Rows while waiting");
    paster.join();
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
