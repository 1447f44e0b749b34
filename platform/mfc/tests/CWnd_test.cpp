// CWnd_test.cpp: the handle map, creation and subclassing, message maps (window messages,
// commands, notices, reflection, a derived map over its base) and the wrappers.
#include "platform/mfc/CWnd.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/win32/dialog.h"
#include "platform/win32/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The layout of the WM_NOTIFY header.
struct Header {
    // The order and types of the fields have to stay as they are: the test sends a Header as the
    // WM_NOTIFY lParam, and OnItemClick casts its NMHDR pointer back to one.
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

// Registers the window class on the first call and returns its name, so a test can ask for it
// wherever it creates a window. The static initialiser runs once, which matters because a class
// name cannot be registered twice.
const char* PlainClass()
{
    static bool once = [] {
        WNDCLASS wc;
        // The default procedure alone, so any other behaviour a test sees comes from the object
        // tied to the window.
        wc.lpfnWndProc = ::DefWindowProc;
        wc.lpszClassName = "VtMfcPlain";
        ::RegisterClass(&wc);
        return true;
    }();
    (void)once;
    return "VtMfcPlain";
}

class WndTest : public ::testing::Test {
protected:
    // Runs when the locals of the test body are already destroyed, so a window counted here has
    // outlived the object that should have taken it along.
    void TearDown() override { EXPECT_EQ(vt::win32::WindowCount(), 0u) << "a test left windows behind"; }
};

// The log that the handlers write to, in the order they are called. It is one list for the whole
// process, so a test has to clear it before it relies on what is in it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

UINT RegisteredPing() { return ::RegisterWindowMessage("VtMfcTestPing"); }
// The number of a registered message is known at run time alone, so the message map names this
// variable and not a constant.
const UINT g_ping = RegisteredPing();

// The lower level of the map chain. Its handlers log with "base" in the text, so the log tells
// which level took a message that both could handle.
class CBaseWnd : public CWnd {
public:
    int sized = 0;

protected:
    afx_msg void OnSize(UINT type, int cx, int cy)
    {
        Calls().push_back("base size " + std::to_string(cx) + "x" + std::to_string(cy));
        // Hands the message on to the default handling, as an override of a window message handler
        // should.
        CWnd::OnSize(type, cx, cy);
        ++sized;
    }
    afx_msg void OnApply() { Calls().push_back("base apply"); }
    afx_msg void OnHelp() { Calls().push_back("base help"); }
    DECLARE_MESSAGE_MAP()
};

// Id 10 is also in the map of CDerivedWnd and id 11 is not, which gives the test one entry that is
// replaced and one that is inherited.
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_WM_SIZE()
    ON_BN_CLICKED(10, &CBaseWnd::OnApply)
    ON_BN_CLICKED(11, &CBaseWnd::OnHelp)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
public:
    LRESULT custom = 0;

protected:
    afx_msg void OnApplyHere() { Calls().push_back("derived apply"); }
    afx_msg void OnNameChange() { Calls().push_back("name changed"); }
    afx_msg void OnRange(UINT id) { Calls().push_back("range " + std::to_string(id)); }
    afx_msg void OnItemClick(NMHDR* nm, LRESULT* result)
    {
        Calls().push_back("notify from " + std::to_string(reinterpret_cast<Header*>(nm)->idFrom));
        *result = 77;
    }
    afx_msg LRESULT OnCustom(WPARAM w, LPARAM l)
    {
        // Keeps the sum of both parameters to show that they arrived, apart from the 5 that is the
        // answer: 3 and 4 give 7.
        custom = static_cast<LRESULT>(w + static_cast<WPARAM>(l));
        return 5;
    }
    afx_msg LRESULT OnPing(WPARAM, LPARAM) { return 99; }
    DECLARE_MESSAGE_MAP()
};

// Looked up before the map of CBaseWnd, which the macro names as the next one. Both ends of the
// range 30 to 32 belong to it. There is no entry for id 11 or for WM_SIZE, so those go on to the
// base.
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
    ON_BN_CLICKED(10, &CDerivedWnd::OnApplyHere)
    ON_EN_CHANGE(20, &CDerivedWnd::OnNameChange)
    ON_COMMAND_RANGE(30, 32, &CDerivedWnd::OnRange)
    ON_NOTIFY(static_cast<UINT>(-2), 40, &CDerivedWnd::OnItemClick)
    ON_MESSAGE(WM_USER + 7, &CDerivedWnd::OnCustom)
    ON_REGISTERED_MESSAGE(g_ping, &CDerivedWnd::OnPing)
END_MESSAGE_MAP()

// A control object that handles its own click notice (reflection).
class CSelfClicking : public CWnd {
public:
    int clicks = 0;

protected:
    afx_msg void OnClicked() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

// The 0 is the notice code from the high word of wParam, which the test sends as MAKEWPARAM(10,
// 0).
BEGIN_MESSAGE_MAP(CSelfClicking, CWnd)
    ON_CONTROL_REFLECT(0, &CSelfClicking::OnClicked)
END_MESSAGE_MAP()

// A heap object that deletes itself when its window goes.
class CSelfDeleting : public CWnd {
public:
    // The flag belongs to the caller and has to outlive the object, since the destructor writes to
    // it.
    explicit CSelfDeleting(bool* gone) : m_gone(gone) {}
    ~CSelfDeleting() override { *m_gone = true; }

protected:
    // The last call the object gets for its window, so it may end itself here. The object has to
    // come from new, and nothing may use it after its window is destroyed.
    void PostNcDestroy() override { delete this; }

private:
    bool* m_gone;
};

// For a child window the menu parameter of CreateWindowEx carries the control id, hence the cast.
HWND MakeChild(HWND parent, int id)
{
    return ::CreateWindowEx(0, PlainClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, parent,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

} // namespace

TEST_F(WndTest, CreateTiesTheObjectToItsWindowUntilTheWindowGoes)
{
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, PlainClass(), "title", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr));
    HWND h = w.m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &w);
    EXPECT_EQ(CWnd::FromHandle(h), &w);
    CString text;
    w.GetWindowText(text);
    EXPECT_STREQ(text, "title");
    // Destroyed through the API and not through w, so the object has to learn of it from the
    // window's own messages.
    EXPECT_TRUE(::DestroyWindow(h));
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST_F(WndTest, CreateOfAClassThatDoesNotExistFailsAndLeavesNothingHooked)
{
    CWnd w;
    EXPECT_FALSE(w.CreateEx(0, "VtNoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(w.m_hWnd, nullptr);
    // The next window made is not taken by the failed object.
    HWND other = ::CreateWindowEx(0, PlainClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(other), nullptr);
    // Neither the handle map nor the window itself may hold on to the object whose creation
    // failed.
    EXPECT_EQ(vt::win32::GetWindowObject(other), nullptr);
    ::DestroyWindow(other);
}

TEST_F(WndTest, FromHandleGivesATemporaryObjectForAWindowWithoutOne)
{
    HWND h = ::CreateWindowEx(0, PlainClass(), "plain", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CWnd* temp = CWnd::FromHandle(h);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, h);
    // A second lookup gives the same temporary object and does not make another.
    EXPECT_EQ(CWnd::FromHandle(h), temp);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    CWnd attached;
    ASSERT_TRUE(attached.Attach(h));
    // The permanent object goes before the temporary one that was made for the same handle.
    EXPECT_EQ(CWnd::FromHandle(h), &attached);
    EXPECT_FALSE(CWnd().Attach(h)) << "a window has one permanent object";
    // Detach hands the window back without destroying it, so the test has to destroy it itself.
    EXPECT_EQ(attached.Detach(), h);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    ::DestroyWindow(h);
    // Drops the temporary objects first, so that the next lookup tests the dead handle and does
    // not find a leftover. From here temp must not be used.
    CWnd::DeleteTempMap();
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    // The calls that take another window pass no window on when given none.
    CWnd* none = nullptr;
    EXPECT_FALSE(attached.IsChild(none));
}

TEST_F(WndTest, TheObjectIsDestroyedWithItsWindowWhenItDeletesItself)
{
    // Kept outside the object, which can no longer be read once its window is destroyed.
    bool gone = false;
    auto* w = new CSelfDeleting(&gone);
    ASSERT_TRUE(w->CreateEx(0, PlainClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    w->DestroyWindow();
    EXPECT_TRUE(gone);
}

TEST_F(WndTest, DestroyingTheObjectDestroysItsWindow)
{
    HWND h;
    {
        CWnd w;
        ASSERT_TRUE(w.CreateEx(0, PlainClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        // Copied out because w is gone when the handle is checked.
        h = w.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(h));
}

TEST_F(WndTest, AMessageMapRoutesMessagesCommandsAndNoticesAndChainsToItsBase)
{
    Calls().clear();
    CDerivedWnd w;
    ASSERT_TRUE(w.CreateEx(0, PlainClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, nullptr, nullptr));
    HWND h = w.m_hWnd;
    // The sender is the same child window in all the cases, so the id and the code in wParam
    // decide who is called.
    HWND button = MakeChild(h, 10);
    // MAKEWPARAM puts the control id in the low word and the notice code in the high word. Id 20
    // comes with two codes, of which the edit change entry takes 0x0300 alone. Id 33 is the first
    // one past the range.
    struct Case {
        const char* name;
        WPARAM wParam;
        const char* expected; // "" when no handler takes it
    } cases[] = {
        {"a derived entry takes the place of its base's", MAKEWPARAM(10, 0), "derived apply"},
        {"a base entry the derived map lacks", MAKEWPARAM(11, 0), "base help"},
        {"an edit change notice", MAKEWPARAM(20, 0x0300), "name changed"},
        {"another notice of the same control", MAKEWPARAM(20, 0x0100), ""},
        {"a command inside a range", MAKEWPARAM(31, 0), "range 31"},
        {"a command past the range", MAKEWPARAM(33, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls().clear();
        ::SendMessage(h, WM_COMMAND, c.wParam, reinterpret_cast<LPARAM>(button));
        if (*c.expected) {
            // Exactly one entry, so a derived handler that takes a command keeps the base handler
            // for the same id from running as well.
            ASSERT_EQ(Calls().size(), 1u);
            EXPECT_EQ(Calls()[0], c.expected);
        } else {
            EXPECT_TRUE(Calls().empty());
        }
    }

    Calls().clear();
    Header nm{button, 40, static_cast<UINT>(-2)};
    EXPECT_EQ(::SendMessage(h, WM_NOTIFY, 40, reinterpret_cast<LPARAM>(&nm)), 77);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], "notify from 40");
    // No entry has id 41, so the answer is 0, which shows that the 77 above came from the handler.
    Header other{button, 41, static_cast<UINT>(-2)};
    EXPECT_EQ(::SendMessage(h, WM_NOTIFY, 41, reinterpret_cast<LPARAM>(&other)), 0);

    Calls().clear();
    ::MoveWindow(h, 0, 0, 120, 60, FALSE);
    ASSERT_FALSE(Calls().empty());
    // Just the last entry is compared, as more than one size message may come. A popup without a
    // border has a client area as large as its window, hence 120x60.
    EXPECT_EQ(Calls().back(), "base size 120x60");
    // A lower bound, since sizes reported while the window was created may count too.
    EXPECT_GE(w.sized, 1);

    EXPECT_EQ(::SendMessage(h, WM_USER + 7, 3, 4), 5);
    EXPECT_EQ(w.custom, 7);
    EXPECT_EQ(::SendMessage(h, g_ping, 0, 0), 99);
    EXPECT_EQ(::SendMessage(h, ::RegisterWindowMessage("vtmfctestPING"), 0, 0), 99) << "names without case";
    w.DestroyWindow();
}

TEST_F(WndTest, AControlObjectTakesItsOwnReflectedNoticeBeforeItsParent)
{
    Calls().clear();
    // This class has a handler of its own for id 10, so an empty log below means that the notice
    // was kept from it.
    CDerivedWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, PlainClass(), "", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr));
    CSelfClicking child;
    ASSERT_TRUE(child.Create(PlainClass(), "", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 10));
    EXPECT_EQ(child.GetDlgCtrlID(), 10);
    EXPECT_EQ(child.GetParent(), &parent);
    // The parent also logs its size messages, so anything from the creation is cleared before the
    // notice is sent.
    Calls().clear();
    ::SendMessage(parent.m_hWnd, WM_COMMAND, MAKEWPARAM(10, 0), reinterpret_cast<LPARAM>(child.m_hWnd));
    EXPECT_EQ(child.clicks, 1);
    EXPECT_TRUE(Calls().empty()) << "the parent's handler is not called for a notice its control took";
    parent.DestroyWindow();
    // Destroying the parent takes the child window along, and the child object has to let go of
    // its handle.
    EXPECT_EQ(child.m_hWnd, nullptr);
}

TEST_F(WndTest, SubclassingPassesUnhandledMessagesToTheObjectThatHadTheWindow)
{
    struct Inner : vt::win32::WindowObject {
        int seen = 0;
        LRESULT OnWindowMessage(HWND h, UINT m, WPARAM w, LPARAM l) override
        {
            if (m == WM_USER + 1)
                return ++seen;
            return vt::win32::CallOriginalProc(h, m, w, l);
        }
    } inner;
    HWND h = ::CreateWindowEx(0, PlainClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The inner object takes the window first and the CDerivedWnd is put on top of it, so messages
    // come to the CDerivedWnd first.
    vt::win32::SubclassWindow(h, &inner);
    {
        CDerivedWnd w;
        ASSERT_TRUE(w.SubclassWindow(h));
        EXPECT_EQ(::SendMessage(h, WM_USER + 7, 1, 1), 5) << "the object's own map";
        // The map has no entry for WM_USER + 1, so the message goes down to inner, which answers
        // its count of 1.
        EXPECT_EQ(::SendMessage(h, WM_USER + 1, 0, 0), 1) << "passed on to the object before it";
        // Has to come before w goes out of scope, because the destructor of a CWnd destroys the
        // window it still holds.
        EXPECT_EQ(w.UnsubclassWindow(), h);
    }
    // With the upper object gone, the window is back with the object that had it before.
    EXPECT_EQ(vt::win32::GetWindowObject(h), &inner);
    EXPECT_TRUE(::IsWindow(h)) << "an unsubclassed window outlives the object";
    ::DestroyWindow(h);
}

TEST_F(WndTest, WrappersReachTheWindow)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, PlainClass(), "", WS_POPUP | WS_VISIBLE, 10, 20, 200, 100, nullptr, nullptr));
    CWnd child;
    ASSERT_TRUE(child.Create(PlainClass(), "7", WS_VISIBLE | WS_TABSTOP, CRect(5, 6, 55, 26), &parent, 12));
    EXPECT_EQ(parent.GetDlgItem(12), &child);
    // The text of the child, "7", is what is read as a number.
    EXPECT_EQ(parent.GetDlgItemInt(12), 7u);
    // The value is passed as unsigned but written as signed by default, so the text is "-42" and
    // has three characters.
    parent.SetDlgItemInt(12, static_cast<UINT>(-42));
    CString text;
    EXPECT_EQ(parent.GetDlgItemText(12, text), 3);
    EXPECT_STREQ(text, "-42");
    BOOL ok = TRUE;
    parent.SetDlgItemText(12, "12x");
    // A 0 could also be a number that was read, so ok tells the failure; it starts as TRUE so that
    // the change shows.
    EXPECT_EQ(parent.GetDlgItemInt(12, &ok), 0u);
    EXPECT_FALSE(ok);

    CRect r;
    child.GetWindowRect(&r);
    // The parent's origin (10, 20) is added to both corners: (5, 6) becomes (15, 26) and (55, 26)
    // becomes (65, 46).
    EXPECT_EQ(r, CRect(15, 26, 65, 46));
    parent.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(5, 6, 55, 26));
    // The first argument names the styles to take away and the second those to add. The answer
    // tells whether the style changed, so adding WS_GROUP again below gives FALSE.
    EXPECT_TRUE(child.ModifyStyle(WS_TABSTOP, WS_GROUP));
    EXPECT_EQ(child.GetStyle() & (WS_TABSTOP | WS_GROUP), static_cast<DWORD>(WS_GROUP));
    EXPECT_FALSE(child.ModifyStyle(0, WS_GROUP)) << "no change";
    child.EnableWindow(FALSE);
    EXPECT_FALSE(child.IsWindowEnabled());
    child.ShowWindow(SW_HIDE);
    EXPECT_FALSE(child.IsWindowVisible());
    child.MoveWindow(1, 2, 30, 40);
    child.GetClientRect(&r);
    EXPECT_EQ(r.Width(), 30);
    parent.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &parent);

    CFont font;
    LOGFONT lf;
    // A negative height asks for the height of the characters, a positive one for that of the
    // whole cell.
    lf.lfHeight = -12;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    {
        CClientDC dc(&parent);
        EXPECT_NE(dc.m_hDC, nullptr);
    }
    parent.DestroyWindow();
    EXPECT_EQ(child.m_hWnd, nullptr);
}

class CPainter : public CWnd {
public:
    int painted = 0;

protected:
    afx_msg void OnPaint()
    {
        // The constructor begins the painting and the destructor ends it, which marks the area as
        // painted. Without it the window would keep asking for WM_PAINT.
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        CBrush red(RGB(255, 0, 0));
        dc.FillRect(&r, &red);
        ++painted;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPainter, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(WndTest, PaintingGoesThroughTheMapAndCPaintDC)
{
    CPainter w;
    ASSERT_TRUE(w.CreateEx(0, PlainClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
    w.Invalidate();
    // Sends the WM_PAINT at once, so the test needs no message loop before it looks at the count
    // and the pixel.
    w.UpdateWindow();
    EXPECT_EQ(w.painted, 1);
    EXPECT_EQ(vt::win32::GetWindowPixel(w.m_hWnd, 5, 5), RGB(255, 0, 0));
    w.DestroyWindow();
}

// A label that answers its own colours (the parent reflects WM_CTLCOLORSTATIC to it).
class CColouredLabel : public CWnd {
public:
    // A member because the control paints with the brush after CtlColor has returned, so the brush
    // has to live as long as the label.
    CBrush brush{RGB(200, 0, 0)};
    // No CTLCOLOR_ constant has the value 99, so another value shows that the handler ran.
    UINT kind = 99;

protected:
    afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor)
    {
        kind = ctlColor;
        dc->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(brush.m_hObject);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColouredLabel, CWnd)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

TEST_F(WndTest, AStaticControlTakesItsColoursFromItsOwnReflectedCtlColor)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, PlainClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr));
    HWND h = ::CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent.m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(5)), nullptr, nullptr);
    CColouredLabel label;
    // The static control exists already and keeps its own painting; the object joins it to answer
    // the colour question that is reflected to it.
    ASSERT_TRUE(label.SubclassWindow(h));
    parent.Invalidate();
    parent.UpdateWindow();
    // The label is a window of its own, and its paint message may still be waiting after the
    // parent has been updated.
    vt::win32::test::PumpMessages();
    EXPECT_EQ(label.kind, static_cast<UINT>(CTLCOLOR_STATIC));
    // The point is in the parent's coordinates and falls inside the label, which covers 10 to 60
    // across and 10 to 30 down.
    EXPECT_EQ(vt::win32::GetWindowPixel(parent.m_hWnd, 30, 20), RGB(200, 0, 0));
    parent.DestroyWindow();
}

namespace {

const UINT g_threadPing = ::RegisterWindowMessage("VtMfcThreadPing");

// A command target without a window, since thread messages carry no window handle. The one handler
// logs wParam and the other lParam, so the log shows that both parameters arrive.
class CThreadTarget : public CCmdTarget {
public:
    std::vector<std::string> seen;

protected:
    afx_msg void OnPlain(WPARAM w, LPARAM) { seen.push_back("plain " + std::to_string(w)); }
    afx_msg void OnPing(WPARAM, LPARAM l) { seen.push_back("ping " + std::to_string(l)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThreadTarget, CCmdTarget)
    ON_THREAD_MESSAGE(WM_APP + 1, &CThreadTarget::OnPlain)
    ON_REGISTERED_THREAD_MESSAGE(g_threadPing, &CThreadTarget::OnPing)
END_MESSAGE_MAP()

} // namespace

TEST_F(WndTest, ThreadMessagesReachTheirHandlersThroughTheMap)
{
    // Messages posted to a null window go into the queue of the calling thread, where the loop
    // below finds them.
    CThreadTarget target;
    ::PostMessage(nullptr, WM_APP + 1, 7, 0);
    ::PostMessage(nullptr, g_threadPing, 0, 9);
    ::PostMessage(nullptr, WM_APP + 2, 0, 0);
    MSG msg;
    int unhandled = 0;
    // PeekMessage does not wait, so the loop ends when the queue is empty. WM_APP + 2 has no entry
    // in the map, which makes it the one message counted as unhandled.
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!target.DispatchThreadMessageEx(&msg))
            ++unhandled;
    EXPECT_EQ(target.seen, (std::vector<std::string>{"plain 7", "ping 9"}));
    EXPECT_EQ(unhandled, 1);
}
