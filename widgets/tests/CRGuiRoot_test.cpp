// CRGuiRoot_test.cpp: the root window: command dispatch and its defaults, commands posted from
// another thread, keys and characters to commands, mouse handler answers, clicks that clear
// the focus, the wheel, the paint guard, painting only what the update area meets, GDI objects
// over repaints, the font table and the line height, the dialog control it attaches to, and
// Escape handed to the dialog when no widget takes it.
#include "widgets/CRGuiRoot.h"

#include "widgets/CRGuiContVSB.h"
#include "widgets/CRGuiVScroll.h"
#include "widgets/tests/WidgetFixture.h"

#include "foundation/CRFont.h"
#include "platform/mfc/CDialog.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/sysparams.h"

#include <algorithm>
#include <thread>

namespace vt::widgets::test {
namespace {

// A handler that answers every event and command with fixed results and records commands.
class FixedHandler : public CRGuiMsHndlr {
public:
    // The first answer is given to mouse events and the second to commands. The target is passed
    // on to the base class.
    FixedHandler(CRGui* target, int mouse, int command) : CRGuiMsHndlr(target), m_mouse(mouse), m_command(command) {}
    int OnMouse(int, UINT, int, int) override { return m_mouse; }
    int OnCommand(int code, INT_PTR) override
    {
        // Recorded before the answer is given, so a command the handler declines is in the list
        // too.
        seen.push_back(code);
        return m_command;
    }
    int m_mouse, m_command;
    std::vector<int> seen;
};

// A field that records the mouse events that reach it.
class MouseField : public TestField {
public:
    MouseField() : TestField("mouse") {}
    BOOL OnMouse(int event, UINT, int, int) override
    {
        events.push_back(event);
        // Takes the event, so it ends at this field.
        return TRUE;
    }
    std::vector<int> events;
};

// With an empty tree and no focus, commands fall straight through to the root's own defaults. The
// return value tells whether a default exists or had something to act on: moving the focus counts
// as handled even with no tab stop to move to, while showing the focus does not. Code 25 has no
// default.
TEST_F(WidgetTest, RootDefaultsWithoutAFocusWidget)
{
    struct Case {
        int code;
        BOOL handled;
    } cases[] = {
        {RGC_DROPSELECT, TRUE},  {RGC_FOCUSDEFERRED, FALSE}, {RGC_SCROLLLINES, FALSE}, {RGC_FOCUSNEXT, TRUE},
        {RGC_FOCUSPREV, TRUE},   {RGC_REPAINT, TRUE},        {RGC_RELAYOUT, TRUE},     {RGC_REFRESH, TRUE},
        {RGC_SHOWFOCUS, FALSE},  {RGC_VALIDATE, TRUE},       {RGC_HDRAG, FALSE},       {RGC_HSCROLL, FALSE},
        {RGC_CANCEL, FALSE},     {RGC_COMMAND, FALSE},       {25, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Puts the codes on equal terms, whatever the one before did to the focus.
        root->ApplyFocus(nullptr);
        EXPECT_EQ(root->DispatchCommand(c.code, 0), c.handled);
    }
    EXPECT_TRUE(host.commands.empty()) << "RGC_COMMAND goes to the parent only from the tree";
}

// Follows one tree through the focus, refresh and validate defaults. The field a is no tab stop,
// so the focus moves between b and c only.
TEST_F(WidgetTest, RootDefaultsActOnTheTree)
{
    class Refreshing : public TestField {
    public:
        Refreshing() : TestField("r") {}
        BOOL Refresh(int) override
        {
            ++refreshes;
            return TRUE;
        }
        int refreshes = 0;
    };
    TestField* a = new TestField("a", 20, FALSE);
    Refreshing* b = new Refreshing;
    TestField* c = new TestField("c");
    root->Add(a);
    root->Add(b);
    root->Add(c);
    Layout();
    EXPECT_TRUE(root->DispatchCommand(RGC_FOCUSNEXT, 0));
    EXPECT_EQ(root->GetFocusWidget(), b) << "the first tab stop";
    // With -1 the field takes no command, so what it is offered goes on to the root's default.
    b->usesCommand = -1;
    EXPECT_TRUE(root->DispatchCommand(RGC_FOCUSNEXT, 0));
    EXPECT_EQ(root->GetFocusWidget(), c);
    EXPECT_TRUE(root->DispatchCommand(RGC_FOCUSPREV, 0));
    EXPECT_EQ(root->GetFocusWidget(), b);
    EXPECT_TRUE(root->DispatchCommand(RGC_REFRESH, 0));
    EXPECT_EQ(b->refreshes, 1);
    // Posts a command instead of moving the focus at once. The focus is still on b until messages
    // are pumped.
    root->SetFocusLater(c);
    EXPECT_EQ(root->GetFocusWidget(), b) << "deferred until the posted command arrives";
    PumpMessages();
    EXPECT_EQ(root->GetFocusWidget(), c);
    // Both would refuse, but validation asks just the widget with the focus, so the log has one
    // entry, from c. Its refusal does not change the TRUE that comes back.
    b->refuse = TRUE;
    c->refuse = TRUE;
    Log().clear();
    EXPECT_TRUE(root->DispatchCommand(RGC_VALIDATE, 0)) << "handled whatever the answer";
    EXPECT_EQ(Log(), std::vector<std::string>{"c can-lose"});
}

// A command goes to the mouse handler first, then to the focus widget, then to the root's default,
// and stops at the first one that uses it. The handler's answer carries two independent facts:
// whether the command is used up, and whether the handler is removed.
TEST_F(WidgetTest, DispatchAsksTheHandlerThenTheFocusChain)
{
    struct Case {
        const char* name;
        int handlerAnswer;
        // The command code the focus widget will take, or -1 for none.
        int focusUses;
        bool focusSees, handlerStays, defaultRuns;
    } cases[] = {
        {"used, keep", RGMR_USED, -1, false, true, false},
        {"used, remove", RGMR_USED_REMOVE, -1, false, false, false},
        {"not used, remove", RGMR_UNUSED_REMOVE, -1, true, false, true},
        {"not used, keep", RGMR_UNUSED, -1, true, true, true},
        {"focus widget takes it", RGMR_UNUSED, RGC_FOCUSNEXT, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->RemoveAll();
        TestField* a = new TestField("a");
        TestField* b = new TestField("b");
        root->Add(a);
        root->Add(b);
        Layout();
        ASSERT_TRUE(root->SetFocusWidget(a, FALSE));
        a->usesCommand = c.focusUses;
        FixedHandler* h = new FixedHandler(a, RGMR_UNUSED, c.handlerAnswer);
        root->SetMouseHandler(h);
        // The result is required to be TRUE only where the default runs. In the other cases the
        // right-hand side already makes the expression true, and the checks below decide.
        EXPECT_TRUE(root->DispatchCommand(RGC_FOCUSNEXT, 0) || !c.defaultRuns);
        EXPECT_EQ(!a->commands.empty(), c.focusSees);
        // Compares the address alone. The root may have deleted the handler by now, so h must not
        // be dereferenced.
        EXPECT_EQ(root->GetMouseHandler() == h, c.handlerStays);
        // The default of RGC_FOCUSNEXT is visible as the focus going from a to b, so this tells
        // whether the command got that far.
        EXPECT_EQ(root->GetFocusWidget() == b, c.defaultRuns) << "the default moves the focus on";
        root->SetMouseHandler(nullptr);
    }
}

// Commands posted from a worker thread are queued and handled later on the thread that owns the
// window, in the order they were posted.
TEST_F(WidgetTest, PostCommandFromAnotherThreadArrivesInOrder)
{
    class Recorder : public TestField {
    public:
        Recorder() : TestField("rec") {}
        BOOL OnCommand(int code, INT_PTR arg, INT_PTR) override
        {
            got.emplace_back(code, static_cast<int>(arg));
            return TRUE;
        }
        std::vector<std::pair<int, int>> got;
    };
    Recorder* rec = new Recorder;
    root->Add(rec);
    Layout();
    // Posted commands are delivered along the focus chain, so the recorder needs the focus to
    // receive them.
    ASSERT_TRUE(root->SetFocusWidget(rec, FALSE));
    std::thread worker([this] {
        for (int i = 0; i < 50; ++i)
            root->PostCommand(25 + i % 2, i);
    });
    // All fifty commands are queued before the first one is handled, because nothing is pumped
    // until the worker has ended.
    worker.join();
    PumpMessages();
    ASSERT_EQ(rec->got.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(rec->got[i].first, 25 + i % 2);
        EXPECT_EQ(rec->got[i].second, i);
    }
}

// A command's data climbs to the parent window whole: a pointer above 4 GiB (the catalogue
// hands its product nodes this way) and negative and small integers alike.
TEST_F(WidgetTest, CommandDataReachesTheParentWindowPointerSized)
{
    TestField* s = new TestField("sender");
    root->Add(s);
    Layout();
    // Values that a 32-bit step on the way would spoil: 0x100000010 would arrive as 0x10, and
    // 0x7FEDCBA987654320 would lose its upper half. -1 would come out as 4294967295 if it were
    // widened without its sign.
    const INT_PTR cases[] = {0, 7, -1, static_cast<INT_PTR>(0x7FEDCBA987654320LL), static_cast<INT_PTR>(0x100000010LL)};
    for (INT_PTR data : cases) {
        SCOPED_TRACE(static_cast<long long>(data));
        host.commands.clear();
        // Two routes lead to the parent: a widget's command climbing through the tree, and the
        // root posting one itself. Both have arrived after the pump, in the order they were made.
        EXPECT_TRUE(s->OnCommand(RGC_COMMAND, 33002, data)) << "the root hands it on";
        root->PostToParent(33003, data);
        PumpMessages();
        ASSERT_EQ(host.commands.size(), 2u);
        EXPECT_EQ(host.commands[0].first, 33002u);
        EXPECT_EQ(host.commands[0].second, data);
        EXPECT_EQ(host.commands[1].first, 33003u);
        EXPECT_EQ(host.commands[1].second, data);
    }
}

TEST_F(WidgetTest, KeysAndCharactersBecomeCommands)
{
    struct Case {
        const char* name;
        // A virtual key, or the character code itself if isChar is set.
        UINT vk;
        bool shift, isChar;
        int code;
    } cases[] = {
        {"Tab", VK_TAB, false, false, RGC_FOCUSNEXT}, {"Shift+Tab", VK_TAB, true, false, RGC_FOCUSPREV},
        {"Return", VK_RETURN, false, false, RGC_FOCUSNEXT}, {"Down", VK_DOWN, false, false, RGC_FOCUSNEXT},
        {"Up", VK_UP, false, false, RGC_FOCUSPREV}, {"Escape", VK_ESCAPE, false, false, RGC_CANCEL},
        {"character 3", 3, false, true, RGC_WMCOMMAND},
    };
    TestField* f = new TestField("f");
    root->Add(f);
    Layout();
    ::SetFocus(root->m_hWnd);
    PumpMessages();
    ASSERT_EQ(root->GetFocusWidget(), f) << "the first WM_SETFOCUS focuses the first tab stop";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->commands.clear();
        // The field takes the expected command, so the root's default does not move the focus away
        // or act on Escape.
        f->usesCommand = c.code;
        if (c.shift)
            KeyInput(VK_SHIFT, true);
        // Lets the Shift press be handled before the next key, which is read together with the
        // Shift state.
        PumpMessages();
        if (c.isChar) {
            CharInput(c.vk);
        } else {
            KeyInput(c.vk, true);
            PumpMessages();
            KeyInput(c.vk, false);
        }
        PumpMessages();
        if (c.shift)
            KeyInput(VK_SHIFT, false);
        PumpMessages();
        // Exactly one command per key: releasing the key, or pressing Shift by itself, must not
        // add another.
        EXPECT_EQ(f->commands, std::vector<int>{c.code});
    }
}

// The same four answers as for commands, here for a mouse move over the field. A used event does
// not reach the tree, and the two remove answers take the handler off the root.
TEST_F(WidgetTest, HandlerAnswersDecideWhereMouseEventsGo)
{
    struct Case {
        int answer;
        bool treeSees, stays;
    } cases[] = {{RGMR_USED, false, true}, {RGMR_USED_REMOVE, false, false}, {RGMR_UNUSED_REMOVE, true, false},
                 {RGMR_UNUSED, true, true}};
    MouseField* f = new MouseField;
    root->Add(f);
    Layout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        f->events.clear();
        // Only the mouse answer matters here. The command answer is the neutral one.
        FixedHandler* h = new FixedHandler(f, c.answer, RGMR_UNUSED);
        root->SetMouseHandler(h);
        Mouse(WM_MOUSEMOVE, 5, 5);
        EXPECT_EQ(!f->events.empty(), c.treeSees);
        EXPECT_EQ(root->GetMouseHandler() == h, c.stays);
        root->SetMouseHandler(nullptr);
    }
}

// The root owns its mouse handler and deletes the old one when another is set. A drag handler
// captures the mouse, so the capture must end with it, yet survive if its successor captures too.
TEST_F(WidgetTest, ReplacingAHandlerDeletesItAndItsCapture)
{
    TestField* f = new TestField("f");
    root->Add(f);
    Layout();
    RECT bar = {0, 0, 4, 20};
    root->SetMouseHandler(new CRGuiMsHndlrHDrag(f, &bar, RGC_HDRAG));
    EXPECT_EQ(::GetCapture(), root->m_hWnd);
    RECT r = {0, 0, 10, 10};
    root->SetMouseHandler(new CRGuiMsHndlrBtn(f, &r));
    EXPECT_EQ(::GetCapture(), nullptr) << "the button handler holds no capture";
    root->SetMouseHandler(new CRGuiMsHndlrHDrag(f, &bar, RGC_HDRAG));
    // One drag handler replaces another of the same kind. Should the old one release the capture
    // after the new one has taken it, the new drag would be left without mouse events from outside
    // the window.
    root->SetMouseHandler(new CRGuiMsHndlrHDrag(f, &bar, RGC_HDRAG));
    EXPECT_EQ(::GetCapture(), root->m_hWnd) << "the new drag handler keeps its capture";
    root->SetMouseHandler(nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
}

// A click that no widget receives clears the focus, but the focus widget is asked first and can
// keep it.
TEST_F(WidgetTest, ClickOnEmptySpaceClearsTheFocusUnlessRefused)
{
    struct Case {
        BOOL refuse;
        bool cleared;
    } cases[] = {{FALSE, true}, {TRUE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refuse);
        root->RemoveAll();
        TestField* f = new TestField("f");
        root->Add(f);
        Layout();
        ASSERT_TRUE(root->SetFocusWidget(f, FALSE));
        f->refuse = c.refuse;
        // Keeps the clicks of the two cases apart in time, so they do not merge into a double
        // click.
        AdvanceClock(1000);
        // The field is at the top of the root, so this point has no widget under it.
        Click(100, 150);
        EXPECT_EQ(root->GetFocusWidget() == nullptr, c.cleared);
        f->refuse = FALSE;
    }
}

// Fixture with two scrolling lists in one root, the first from y 0 to 100 and the second from 100
// to 200. It changes the system's wheel setting, so it saves the value first and puts it back at
// the end.
class WheelTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        ::SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &saved, 0);
        // Two lists of 100 pixels, one above the other.
        class Fixed : public CRGuiContVSB {
        public:
            // Ignores the height offered and stays at 100, so the y of a wheel event tells which
            // list is meant.
            void CalcSize(int cx, int) override { CRGuiContVSB::CalcSize(cx, 100); }
        };
        for (int i = 0; i < 2; ++i) {
            lists[i] = new Fixed;
            // Twenty rows of 20 pixels are 400 in a list of 100, so there are 300 to scroll. The
            // rows are no tab stops and do not take the focus.
            for (int j = 0; j < 20; ++j)
                lists[i]->Add(new TestField("row", 20, FALSE));
            root->Add(lists[i]);
        }
        Layout();
    }
    // The wheel setting belongs to the whole system, not to the window, and would otherwise leak
    // into later tests.
    void TearDown() override
    {
        ::SystemParametersInfo(SPI_SETWHEELSCROLLLINES, saved, nullptr, 0);
        WidgetTest::TearDown();
    }
    void Wheel(int delta, int x, int y)
    {
        WheelInput(root->m_hWnd, delta, x, y);
        PumpMessages();
    }
    UINT saved = 3;
    CRGuiContVSB* lists[2] = {};
};

TEST_F(WheelTest, LinesGoToTheScrollerUnderThePointer)
{
    ::SetFocus(root->m_hWnd);
    // With no focus widget, the pointer's position alone decides which list scrolls.
    root->ApplyFocus(nullptr);
    ::SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 2, nullptr, 0);
    // -120 is one notch towards the user, which scrolls down. At y 150 the pointer is over the
    // second list, so the first must stay at 0.
    Wheel(-120, 50, 150);
    EXPECT_EQ(lists[0]->m_offset, 0);
    // One notch is two lines by the setting above, so a line height of 17 gives an offset of 34.
    EXPECT_EQ(lists[1]->m_offset, 2 * root->m_metrics[RGM_LINEHEIGHT]);
    Wheel(120, 50, 150);
    EXPECT_EQ(lists[1]->m_offset, 0);
}

// The system setting has two special values: 0 turns wheel scrolling off, and WHEEL_PAGESCROLL
// asks for a page per notch instead of a number of lines.
TEST_F(WheelTest, ZeroLinesDoNothingAndAPageScrollMovesOnePage)
{
    ::SetFocus(root->m_hWnd);
    root->ApplyFocus(nullptr);
    ::SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 0, nullptr, 0);
    Wheel(-120, 50, 50);
    EXPECT_EQ(lists[0]->m_offset, 0);
    ::SystemParametersInfo(SPI_SETWHEELSCROLLLINES, WHEEL_PAGESCROLL, nullptr, 0);
    Wheel(-120, 50, 50);
    EXPECT_EQ(lists[0]->m_offset, lists[0]->m_scroll->m_page);
    // The page equals the list's height. With 300 pixels to scroll, the end of the list does not
    // cut the step short.
    EXPECT_EQ(lists[0]->m_offset, 100);
}

// While one root paints, a nested message loop delivers a paint to another root. Painting must not
// be entered twice, so the second root posts itself an RGC_REPAINT and paints later.
TEST_F(WidgetTest, APaintDuringAPaintPostsARepaint)
{
    // A widget of the first root runs a nested message loop while it draws.
    class Nesting : public TestField {
    public:
        Nesting() : TestField("nest") {}
        void Draw(const RECT* clip) override
        {
            // The field draws itself before the loop runs, so the first root is in the middle of
            // its paint when the second one's message arrives.
            TestField::Draw(clip);
            if (nest)
                PumpMessages();
        }
        BOOL nest = FALSE;
    };
    Nesting* n = new Nesting;
    root->Add(n);
    Layout();
    CRGuiRoot second;
    RECT r = {0, 100, 100, 200};
    ASSERT_TRUE(second.Create(&host, r, 101));
    TestField* probe = new TestField("probe");
    second.Add(probe);
    second.RecalcLayout();
    // The handler is used as a recorder. It declines what it sees, so the repaint command still
    // goes on to the root's default.
    FixedHandler* h = new FixedHandler(probe, RGMR_UNUSED, RGMR_UNUSED);
    second.SetMouseHandler(h);
    // Switched on after the layouts and the creation of the second root, so that nesting happens
    // only in the paint under test.
    n->nest = TRUE;
    // Both windows need a paint before messages are pumped. That way the second one's paint is
    // still pending when the first root's field runs its inner loop.
    second.InvalidateArea(nullptr);
    root->InvalidateArea(nullptr);
    PumpMessages();
    n->nest = FALSE;
    EXPECT_NE(std::find(h->seen.begin(), h->seen.end(), RGC_REPAINT), h->seen.end());
    // The guard is shared by all roots, so leaving it set would keep the others from painting as
    // well.
    EXPECT_FALSE(CRGuiRoot::IsPainting());
    // The handler and the window go before the local root leaves its scope.
    second.SetMouseHandler(nullptr);
    second.DestroyWindow();
}

TEST_F(WidgetTest, RepaintsKeepTheGdiObjectCountFlat)
{
    CRGuiContVSB* list = new CRGuiContVSB;
    list->m_childrenUnframed = TRUE;
    for (int i = 0; i < 30; ++i) {
        TestField* f = new TestField("row " + std::to_string(i));
        if (i < 3) // a few texts select fonts; more would only make the test slow
            f->m_text = "Row " + std::to_string(i);
        list->Add(f);
    }
    root->Add(list);
    Layout();
    root->SetFocusWidget(list->GetChild(2), FALSE);
    // The first paint comes before the count is taken, so fonts and other objects created on first
    // use are already in it.
    PumpMessages();
    // The count must be the same after a hundred full repaints. A single object left behind per
    // paint would show as a hundred more.
    const size_t before = vt::win32::GdiObjectCount();
    for (int i = 0; i < 100; ++i) {
        root->InvalidateArea(nullptr);
        PumpMessages();
    }
    EXPECT_EQ(vt::win32::GdiObjectCount(), before);
}

// Fonts are compared by their attributes, not by address: a copy of Arial 10 gets the index of the
// original, while the bold variant gets one of its own.
TEST_F(WidgetTest, EqualFontsShareAnEntry)
{
    CRFont arial;
    arial.face = "Arial";
    arial.ptSize = 10;
    CRFont same(arial);
    CRFont bold(arial);
    bold.bold = TRUE;
    const int a = root->AddFont(&arial);
    EXPECT_EQ(root->AddFont(&same), a);
    const int b = root->AddFont(&bold);
    EXPECT_NE(b, a);
    EXPECT_EQ(root->m_fonts.GetSize(), 3) << "entry 0, Arial 10, Arial 10 bold";
    // A font is selected into the paint DC, so the DC has to be held while SelectFont is tried.
    root->GetPaintDC();
    // An index outside the table on either side selects entry 0, so a bad index still gives a
    // usable font.
    root->SelectFont(-5);
    EXPECT_EQ(root->m_curFont, 0);
    root->SelectFont(99);
    EXPECT_EQ(root->m_curFont, 0) << "past the table: entry 0";
    root->SelectFont(b);
    EXPECT_EQ(root->m_curFont, b);
    root->ReleasePaintDC();
    // Releasing the last use of the DC ends the selection, and -1 marks that no font is selected.
    EXPECT_EQ(root->m_curFont, -1);
    EXPECT_EQ(root->m_dcUse, 0);
}

TEST_F(WidgetTest, LineHeightIsTheTextHeightPlusFour)
{
    EXPECT_EQ(root->m_metrics[RGM_TEXTHEIGHT], root->GetTextHeight(nullptr));
    EXPECT_EQ(root->m_metrics[RGM_LINEHEIGHT], root->m_metrics[RGM_TEXTHEIGHT] + 4);
    // The two equalities above would also hold for a text height of 0, so this makes sure that a
    // real font was measured.
    EXPECT_GT(root->m_metrics[RGM_TEXTHEIGHT], 8);
}

// The template places the root as a control of its own window class. The CRGuiRoot object then
// attaches to that window, lays its tree out in it, and has to behave like an ordinary control
// when Tab is pressed in the dialog.
TEST_F(WidgetTest, DialogControlBecomesARootAndTabEntersTheTree)
{
    const char* script = R"(
7001 DIALOGEX 0, 0, 200, 120
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
FONT 8, "MS Shell Dlg"
BEGIN
    EDITTEXT 1001, 5, 5, 100, 12
    CONTROL "", 5000, "RGuiRoot", WS_TABSTOP, 5, 25, 190, 60
END
)";
    std::string error;
    HINSTANCE module = vt::win32::LoadResourceModuleFromText(script, "test.rc", "", &error);
    ASSERT_NE(module, nullptr) << error;
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(module);
    // A dialog whose template names an unknown window class cannot be created, so the class has to
    // be registered before dlg.Create.
    ASSERT_TRUE(CRGuiRoot::RegisterWindowClass()) << "before any template places the class";
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(7001, nullptr));
    AfxSetResourceHandle(previous);
    CRGuiRoot attached;
    TestField* f = new TestField("inside");
    // The field is added while the root has no window yet. Attaching lays the tree out, so the
    // field has the control's width afterwards.
    attached.Add(f);
    ASSERT_TRUE(attached.AttachToControl(&dlg));
    EXPECT_TRUE(attached.m_ready);
    EXPECT_GT(attached.m_cx, 0);
    EXPECT_EQ(f->m_cx, attached.m_cx);
    HWND edit = ::GetDlgItem(dlg.m_hWnd, 1001);
    ::SetFocus(edit);
    PumpMessages();
    // Tab as the dialog's message loop gives it to the dialog manager.
    MSG tab{};
    tab.hwnd = edit;
    tab.message = WM_KEYDOWN;
    tab.wParam = VK_TAB;
    // The dialog manager moves the focus from the edit field to the next tab stop, the root's
    // window. On receiving it the root focuses its first tab stop, f.
    EXPECT_TRUE(::IsDialogMessage(dlg.m_hWnd, &tab));
    PumpMessages();
    EXPECT_EQ(::GetFocus(), attached.m_hWnd);
    EXPECT_EQ(attached.GetFocusWidget(), f);
    // The dialog is destroyed before the module that holds its template is freed.
    dlg.DestroyWindow();
    FreeResourceModule(module);
}

// Escape in a dialog's tree: a focus widget that reverts an edit takes it and the dialog stays;
// with no focus widget, or one with nothing to revert, the root hands Escape to its dialog,
// which gets IDCANCEL as from a cancel button it does not have.
TEST_F(WidgetTest, EscapeThatNoWidgetTakesCancelsTheDialog)
{
    const char* script = R"(
7002 DIALOGEX 0, 0, 200, 120
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
FONT 8, "MS Shell Dlg"
BEGIN
    CONTROL "", 5000, "RGuiRoot", WS_TABSTOP, 5, 5, 190, 80
END
)";
    class CancelCounter : public CDialog {
    public:
        // Counts and does not call the base class, so the dialog stays open and a second cancel
        // would be counted too.
        void OnCancel() override { ++cancels; }
        int cancels = 0;
    };
    std::string error;
    HINSTANCE module = vt::win32::LoadResourceModuleFromText(script, "test.rc", "", &error);
    ASSERT_NE(module, nullptr) << error;
    struct Case {
        const char* name;
        bool field;
        BOOL reverts;
        int cancels;
    } cases[] = {{"no focus widget", false, FALSE, 1},
                 {"a focus widget with nothing to revert", true, FALSE, 1},
                 {"a focus widget that reverts its edit", true, TRUE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HINSTANCE previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        CancelCounter dlg;
        ASSERT_TRUE(dlg.Create(7002, nullptr));
        AfxSetResourceHandle(previous);
        CRGuiRoot attached;
        TestField* f = nullptr;
        if (c.field) {
            f = new TestField("inside");
            f->reverts = c.reverts;
            attached.Add(f);
        }
        ASSERT_TRUE(attached.AttachToControl(&dlg));
        // The dialog is shown so that its control can take the keyboard focus and the key input
        // below arrives there.
        dlg.ShowWindow(SW_SHOW);
        ::SetFocus(attached.m_hWnd);
        if (f)
            attached.SetFocusWidget(f, TRUE);
        PumpMessages();
        // In the first case f is null, so this also confirms that an empty tree has no focus
        // widget.
        EXPECT_EQ(attached.GetFocusWidget(), f);
        KeyInput(VK_ESCAPE, true);
        KeyInput(VK_ESCAPE, false);
        PumpMessages();
        EXPECT_EQ(dlg.cancels, c.cancels);
        if (f) {
            const auto& seen = f->commands;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<int>(RGC_CANCEL)), 1)
                << "the focus widget is offered the cancel first";
        }
        // Destroyed and pumped within the loop, so no message from this dialog is left for the
        // next case.
        dlg.DestroyWindow();
        PumpMessages();
    }
    FreeResourceModule(module);
}

} // namespace
} // namespace vt::widgets::test
