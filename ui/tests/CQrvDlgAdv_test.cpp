// CQrvDlgAdv_test.cpp: the panel window on template 516: each kind's title and minimum size at
// opening, the minimum kept while the user drags any edge, the stored position (restored, moved
// back onto the screen, stored at a move), the root filling the client area, closing (a single
// window of a project destroyed and deleted once, a window whose editor keeps unsaved edits
// left open, the modal project list ended, the talk-back window told; Escape closing as the
// close box does), and the cursor question.
#include "ui/CQrvDlgAdv.h"
#include "ui/tests/UiFixture.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvDBaseProj.h"
#include "datastore/PrefKeys.h"
#include "foundation/CRPrefs.h"
#include "testing/UiScript.h"
#include "ui/CRGuiAskSave.h"
#include "ui/CRGuiVisitorQrv.h"
#include "widgets/CRGuiRoot.h"

#include "platform/win32/message.h"

#include <functional>

namespace vt::ui::test {
namespace {

// Raised by ~CountedWnd and set to 0 by each test that builds a CountedWnd. After a close the
// tests expect exactly 1: a 0 would be a window that leaked, a 2 one deleted twice.
int g_deleted = 0;

// A window that counts its deletions.
class CountedWnd : public CQrvDlgAdv {
public:
    // Root, title and minimum size are set before Create is called, and the root already exists
    // then, so a test can add widgets to m_root between the constructor and Create.
    explicit CountedWnd(CQrvProject* project = nullptr) : CQrvDlgAdv(project, nullptr)
    {
        m_root = new CRGuiRoot;
        m_title = "Counted";
        SetMinSize(6.0, 4.0);
    }
    ~CountedWnd() override { ++g_deleted; }
};

// A page editor as the close check sees it: agrees to close or not.
class EditorStub : public CRGuiCont, public CRGuiAskSave {
public:
    // Keeps the size it is given and lays nothing out, as the stub has no children of its own.
    void CalcSize(int cx, int cy) override
    {
        m_cx = cx;
        m_cy = cy;
    }
    void Accept(CRGuiVisitor* v) override { QrvAccept(v, this, &CRGuiVisitorQrv::VisitContProp); }
    // Counts every question as well as answering it, so a test can tell a close that was refused
    // from one that never asked. Changing `answer` between two closes lets the same window first
    // refuse and then agree.
    BOOL AskSave() override
    {
        ++asked;
        return answer;
    }
    BOOL answer = TRUE;
    int asked = 0;
};

// WM_QRV_WNDCLOSED messages received since the last reset. The test sets it to 0 at the start of
// each case, so a case sees its own messages alone.
int g_talkBack = 0;
// Counts the message only when both parameters are 0, so one sent with other values shows up as a
// missing count. Everything is still passed to DefWindowProc: without its answer to WM_NCCREATE,
// CreateWindowEx would return null.
LRESULT CALLBACK CountTalkBack(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_QRV_WNDCLOSED && wParam == 0 && lParam == 0)
        ++g_talkBack;
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

class QrvDlgAdv : public UiTest {
protected:
    // Outer rectangle in screen coordinates, frame and caption included. The minimum sizes and
    // stored positions are compared with this rectangle, not with the client area.
    static RECT WindowRect(CWnd& w)
    {
        RECT r;
        w.GetWindowRect(&r);
        return r;
    }
};

// No case has a project, a parent or a worksheet, so each factory must cope with null for all of
// them. The windows are modeless and are closed one by one, so no two cases share the screen.
TEST_F(QrvDlgAdv, EachKindOpensTitledAtLeastAtItsMinimum)
{
    struct Case {
        const char* title;
        std::function<CQrvDlgAdv*()> make;
        // Smallest outer size in pixels. With 0, 0 the two size comparisons below hold for any
        // window, so for those kinds the test proves just that no minimum is set.
        int minW, minH;
        // Preference key under which the position is stored. Both specification windows use the
        // same key, so they share one position whatever page they show.
        const char* key;
    } cases[] = {
        {"QRV Worksheet", [] { return CQrvDlgAdv::CreateWorksheet(nullptr, nullptr, nullptr); }, 576, 384,
         "DlgWksNMPos"},
        {"QRV Worksheets", [] { return CQrvDlgAdv::CreateWorksheets(nullptr, nullptr); }, 672, 480, "DlgWksMenuPos"},
        {"QRV Catalogue", [] { return CQrvDlgAdv::CreateCatalogue(nullptr, nullptr); }, 672, 480, "DlgCatMenuPos"},
        {"QRV Worksheet Schedules", [] { return CQrvDlgAdv::CreateWorksheetSchedules(nullptr, nullptr); }, 672,
         192, "DlgSchMenuPos"},
        {"QRV Schedule", [] { return CQrvDlgAdv::CreateSchedule(nullptr, nullptr, nullptr); }, 672, 144,
         "DlgSchNMPos"},
        {"QRV Specifications", [] { return CQrvDlgAdv::CreateSpecificationsMenu(nullptr, nullptr); }, 672, 480,
         "DlgSpecMenuPos"},
        {"QRV Specifications", [] { return CQrvDlgAdv::CreateSpecifications(nullptr, "", nullptr); }, 0, 0,
         "DlgSpecNMPos"},
        // The view loads the page while the window is open: a loopback port nothing listens on
        // (tests never reach another machine).
        {"QRV Specifications - http://127.0.0.1:9/a", [] {
             return CQrvDlgAdv::CreateSpecifications(nullptr, "http://127.0.0.1:9/a", nullptr);
         }, 0, 0, "DlgSpecNMPos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CQrvDlgAdv* w = c.make();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->m_hWnd, nullptr) << "modeless: the window exists when the factory returns";
        // Lets messages posted during creation run first, so that the caption, size and visibility
        // are read from a settled window.
        PumpMessages();
        CString caption;
        w->GetWindowText(caption);
        EXPECT_STREQ(caption.GetString(), c.title);
        EXPECT_STREQ(w->m_positionKey.GetString(), c.key);
        EXPECT_EQ(w->m_minWidth, c.minW);
        EXPECT_EQ(w->m_minHeight, c.minH);
        RECT r = WindowRect(*w);
        EXPECT_GE(r.right - r.left, c.minW);
        EXPECT_GE(r.bottom - r.top, c.minH);
        EXPECT_TRUE(w->IsWindowVisible());
        // The root fills the client area.
        RECT client, root;
        // The client rectangle is in client coordinates and the root's is in screen coordinates,
        // so the root's is converted before the two are compared. The comparison covers width and
        // height; an offset of the root would pass unnoticed.
        w->GetClientRect(&client);
        w->m_root->GetWindowRect(&root);
        w->ScreenToClient(&root);
        EXPECT_EQ(root.right - root.left, client.right - client.left);
        EXPECT_EQ(root.bottom - root.top, client.bottom - client.top);
        // Compared as std::string because == on two const char* would compare addresses. "QRV
        // Worksheets" does not match, so one picture is made.
        if (std::string(c.title) == "QRV Worksheet")
            SavePng(w->m_hWnd, "qrvdlgadv-worksheet");
        // w is not touched after this call; later checks would need the handle, not the object.
        w->DestroyWindow();
        PumpMessages();
    }
    // The project list reads the project database, which the user declines to name here.
    vt::testing::UiScript ui;
    // Queued before the factory is called: a file dialog is modal, so the test gets no chance to
    // answer once it is up.
    ui.cancelFileDialog("Open/Create a project information file");
    CQrvDlgAdv* list = CQrvDlgAdv::CreateProjectList(nullptr, nullptr);
    ProjDBaseFree();
    EXPECT_EQ(list->m_hWnd, nullptr) << "the project list is run modally by its caller";
    EXPECT_STREQ(list->m_title.GetString(), "QRV Project List");
    // No window was created for this object, so no window message can lead to its deletion and the
    // test must delete it.
    delete list;
}

// Windows sends WM_SIZING with the proposed rectangle during a drag. For left and top edges the
// handler still keeps left and top and pushes the opposite sides out, so one rule serves all eight
// edges.
TEST_F(QrvDlgAdv, DraggingAnyEdgeInwardsKeepsTheMinimumByMovingRightAndBottom)
{
    CQrvDlgAdv* w = CQrvDlgAdv::CreateWorksheet(nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    struct Case {
        UINT edge;
        const char* name;
    } cases[] = {{WMSZ_LEFT, "left"},         {WMSZ_RIGHT, "right"},          {WMSZ_TOP, "top"},
                 {WMSZ_TOPLEFT, "top-left"},  {WMSZ_TOPRIGHT, "top-right"},   {WMSZ_BOTTOM, "bottom"},
                 {WMSZ_BOTTOMLEFT, "bottom-left"}, {WMSZ_BOTTOMRIGHT, "bottom-right"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 100 wide and 50 high, under the minimum of 576 by 384 both ways. The answer must be
        // right = 300 + 576 = 876 and bottom = 200 + 384 = 584.
        RECT r = {300, 200, 400, 250};
        // lParam points at the rectangle and the handler changes it in place. SendMessage returns
        // after the handler has run, so r holds the result on the next line; a posted message
        // would find a pointer into a stack frame that may be gone.
        w->SendMessage(WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(r.left, 300);
        EXPECT_EQ(r.top, 200);
        EXPECT_EQ(r.right, 300 + 576);
        EXPECT_EQ(r.bottom, 200 + 384);
        // 1000 by 700, above the minimum both ways, so neither right nor bottom may move.
        RECT big = {10, 20, 1010, 720};
        w->SendMessage(WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&big));
        EXPECT_EQ(big.right, 1010) << "a size above the minimum is left alone";
        EXPECT_EQ(big.bottom, 720);
    }
    w->DestroyWindow();
    PumpMessages();
}

TEST_F(QrvDlgAdv, StoredPositionIsRestoredKeptOnTheScreenAndStoredAtAMove)
{
    // The last four numbers of a stored string are left, top, right and bottom. The second case is
    // 700 by 500 and ends up at 1280 - 700 = 580 and 984 - 500 = 484, so the expected values hold
    // on a screen whose usable area ends at 1280, 984. The third keeps its 700 by 500 and moves to
    // 0, 0. The fourth is 200 by 100 and grows to 100 + 576 = 676 and 60 + 384 = 444.
    struct Case {
        const char* stored;
        RECT want;
    } cases[] = {
        {"0;1;-1;-1;-1;-1;100;60;800;560", {100, 60, 800, 560}},
        {"0;1;-1;-1;-1;-1;3000;2000;3700;2500", {580, 484, 1280, 984}}, // off the screen: moved in
        {"0;1;-1;-1;-1;-1;-900;-400;-200;100", {0, 0, 700, 500}},
        {"0;1;-1;-1;-1;-1;100;60;300;160", {100, 60, 676, 444}}, // too small: enlarged to the minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Must be written before the window is made, because the position is restored while the
        // factory runs: the rectangle is read right after it, without pumping messages.
        PrefsGet()->Write("DlgWksNMPos", c.stored);
        CQrvDlgAdv* w = CQrvDlgAdv::CreateWorksheet(nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        RECT got = WindowRect(*w);
        EXPECT_EQ(got.left, c.want.left);
        EXPECT_EQ(got.top, c.want.top);
        EXPECT_EQ(got.right, c.want.right);
        EXPECT_EQ(got.bottom, c.want.bottom);
        // SWP_NOSIZE makes the two zeros for width and height be ignored, so this is a pure move.
        w->SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        CString stored;
        // Read while the window is still open, which proves that the move itself stores the
        // position and not the close.
        ASSERT_TRUE(PrefsGet()->Read("DlgWksNMPos", stored));
        WINDOWPLACEMENT wp{};
        ParseWindowPlacement(stored, wp);
        // rcNormalPosition is in workspace coordinates, which equal screen coordinates as long as
        // no taskbar sits at the top or left of the screen. The 40 and 30 rely on that.
        EXPECT_EQ(wp.rcNormalPosition.left, 40) << stored.GetString();
        EXPECT_EQ(wp.rcNormalPosition.top, 30);
        w->DestroyWindow();
        PumpMessages();
    }
}

TEST_F(QrvDlgAdv, ClosingASingleWindowDestroysAndDeletesItOnce)
{
    // Declared before the window and destroyed after it, since the window keeps a pointer to the
    // project until it closes.
    CQrvProject project;
    g_deleted = 0;
    auto* w = new CountedWnd(&project);
    ASSERT_TRUE(w->Create(QRV_DLGADV_TEMPLATE, nullptr));
    PumpMessages();
    // Copied out because the close deletes w. IsWindow can then be asked about the handle without
    // touching the dead object.
    const HWND hwnd = w->m_hWnd;
    ::SendMessage(hwnd, WM_CLOSE, 0, 0);
    PumpMessages();
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(g_deleted, 1);

    // One the project opened leaves its list as it goes.
    project.OpenWorksheetWnd(nullptr);
    // Exactly 1 also shows that the CountedWnd closed above left no entry behind in the project's
    // list.
    ASSERT_EQ(project.Windows().GetSize(), 1);
    // The handle is taken while the entry exists; after the close the list is empty and index 0
    // would be out of range.
    const HWND listed = project.Windows()[0]->m_hWnd;
    ::SendMessage(listed, WM_CLOSE, 0, 0);
    PumpMessages();
    EXPECT_FALSE(::IsWindow(listed));
    EXPECT_EQ(project.Windows().GetSize(), 0);
}

// Escape that no widget of the tree takes closes a window as its close box does: the tree is
// asked first, and a window of a project goes through the project.
TEST_F(QrvDlgAdv, EscapeClosesAsTheCloseBoxDoes)
{
    CQrvProject project;
    g_deleted = 0;
    auto* w = new CountedWnd(&project);
    // On the heap because the widget tree disposes of it with the window; a stack object would be
    // destroyed a second time at the end of the test.
    auto* editor = new EditorStub;
    editor->answer = FALSE;
    w->m_root->Add(editor);
    ASSERT_TRUE(w->Create(QRV_DLGADV_TEMPLATE, nullptr));
    const HWND hwnd = w->m_hWnd;
    PumpMessages();
    // Keyboard input goes to the window that has the focus. If the root did not have it, Escape
    // would miss the tree and the checks below would say nothing about closing.
    ASSERT_EQ(::GetFocus(), w->m_root->m_hWnd);
    Key(VK_ESCAPE);
    // Exactly one question per Escape: 0 would mean the unsaved edits were skipped, 2 that the key
    // was handled twice.
    EXPECT_EQ(editor->asked, 1);
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_TRUE(w->IsWindowVisible());
    EXPECT_EQ(g_deleted, 0);

    editor->answer = TRUE;
    Key(VK_ESCAPE); // the editor goes with the window
    // From here on hwnd and g_deleted are all that may be read, as both w and editor are gone.
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(g_deleted, 1);
}

TEST_F(QrvDlgAdv, UnsavedEditsTheUserKeepsKeepTheWindowOpen)
{
    CQrvProject project;
    g_deleted = 0;
    // Goes through WM_CLOSE where the Escape test uses the key. Both must reach the same question
    // and stop at a refusal.
    auto* w = new CountedWnd(&project);
    auto* editor = new EditorStub;
    editor->answer = FALSE;
    w->m_root->Add(editor);
    ASSERT_TRUE(w->Create(QRV_DLGADV_TEMPLATE, nullptr));
    const HWND hwnd = w->m_hWnd;
    ::SendMessage(hwnd, WM_CLOSE, 0, 0);
    PumpMessages();
    EXPECT_EQ(editor->asked, 1);
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_TRUE(w->IsWindowVisible());
    // w may still be read here because the refused close left it alive. The pointer must stay set,
    // or a later close could not go through the project.
    EXPECT_EQ(w->m_project, &project) << "the project is not told";
    EXPECT_EQ(g_deleted, 0);

    // A refusal must leave nothing behind that blocks the next attempt: the same window now closes
    // on the same message.
    editor->answer = TRUE;
    ::SendMessage(hwnd, WM_CLOSE, 0, 0);
    PumpMessages();
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(g_deleted, 1);
}

TEST_F(QrvDlgAdv, ProjectListClosedByItsCloseBoxOrEscapeEndsCancelledAndTellsTheTalkBackWindow)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = CountTalkBack;
    wc.lpszClassName = "UiTalkBack";
    ::RegisterClass(&wc);
    // Created without WS_VISIBLE and never shown; it exists to have a handle that can receive
    // messages.
    const HWND talkBack = ::CreateWindowEx(0, "UiTalkBack", "host", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(talkBack, nullptr);
    CQrvProject project;
    project.m_talkBack = talkBack;
    // A close by box and one by Escape must look the same from outside: 1 message when a project
    // supplies the talk-back handle, 0 when there is no project to take it from.
    struct Case {
        const char* name;
        CQrvProject* project;
        bool escape; // Escape in the widget tree instead of the close box
        int told;
    } cases[] = {{"without a project", nullptr, false, 0},
                 {"with the project", &project, false, 1},
                 {"Escape, without a project", nullptr, true, 0},
                 {"Escape, with the project", &project, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_talkBack = 0;
        vt::testing::UiScript ui;
        ui.cancelFileDialog("Open/Create a project information file");
        // The callback runs inside DoModal, which blocks until the dialog ends, so it has to be
        // registered before the list is created and run.
        ui.dialogAs<CQrvDlgAdv>(516, "QRV Project List", [&](CQrvDlgAdv& list) {
            EXPECT_TRUE(list.m_modal);
            if (c.escape) {
                // Lets the focus settle on the root before the key is sent. The close box branch
                // needs no such wait, because it addresses the window by handle.
                PumpMessages();
                EXPECT_EQ(::GetFocus(), list.m_root->m_hWnd);
                Key(VK_ESCAPE);
                // The window still exists at this point, since the callback runs within its modal
                // loop. ContinueModal turns false as soon as the loop has been told to end.
                EXPECT_FALSE(list.ContinueModal()) << "Escape ended it";
            } else {
                ::SendMessage(list.m_hWnd, WM_CLOSE, 0, 0);
            }
        });
        CQrvDlgAdv* list = CQrvDlgAdv::CreateProjectList(c.project, nullptr);
        EXPECT_EQ(list->DoModal(), IDCANCEL);
        EXPECT_EQ(list->m_project, c.project) << "a modal window keeps its project";
        EXPECT_EQ(g_talkBack, c.told);
        delete list; // its caller deletes it
        ProjDBaseFree();
    }
    // Cleared before the window is destroyed, so the project does not hold a dead handle until its
    // own destructor runs at the end of the test.
    project.m_talkBack = nullptr;
    ::DestroyWindow(talkBack);
    ::UnregisterClass("UiTalkBack", nullptr);
}

TEST_F(QrvDlgAdv, AnswersWhetherTheCursorIsInsideItsClientArea)
{
    CQrvDlgAdv* w = CQrvDlgAdv::CreateWorksheet(nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    RECT client;
    w->GetClientRect(&client);
    // Still in client coordinates here. The right and bottom of a RECT lie just outside it, so the
    // last pixel inside is one less on each axis: in a client area 500 wide it is column 499.
    POINT inside = {client.right / 2, client.bottom / 2}, corner = {client.right - 1, client.bottom - 1};
    w->ClientToScreen(&inside);
    w->ClientToScreen(&corner);
    // In screen coordinates, like the two converted points, because SetCursorPos takes screen
    // positions. Two pixels below the frame's top is within the window but outside its client
    // area; five beyond its right edge is outside the window.
    RECT frame = WindowRect(*w);
    struct Case {
        const char* name;
        POINT at;
        LRESULT want;
    } cases[] = {{"middle", inside, 1},
                 {"last pixel", corner, 1},
                 {"caption", {(frame.left + frame.right) / 2, frame.top + 2}, 0},
                 {"beside", {frame.right + 5, inside.y}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::SetCursorPos(c.at.x, c.at.y);
        // The message carries no position and is answered from where the cursor really is, so the
        // cursor has to be moved first in each case.
        EXPECT_EQ(w->SendMessage(WM_QRV_CURSORINSIDE, 0, 0), c.want);
    }
    w->DestroyWindow();
    PumpMessages();
}

} // namespace
} // namespace vt::ui::test
