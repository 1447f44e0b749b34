// NotarborWindow_test.cpp: the docking keynote window in the CAD host's frame (run in the test
// process, with Notarbor's resource script as the current resource module): the splitter strip
// and its limits, the docking drag, floating, cursors, the child resizer, and the tree filled
// from keynote files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "keynotes/CChildResizer.h"
#include "keynotes/CNotarbor.h"
#include "keynotes/CQRVDockingWindow.h"
#include "keynotes/tests/KeynoteTreeFixtures.h"
#include "platform/host/Host.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/host/aced.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"
#include "platform/win32/sysparams.h"
#include "testing/TempDir.h"
#include "testing/UiScript.h"

namespace {

// With VT_KEEP_PNG set, a picture of the window is kept there under that name.
void KeepPicture(HWND window, const std::string& name)
{
    const char* keep = std::getenv("VT_KEEP_PNG");
    if (!keep) return;
    EXPECT_TRUE(vt::win32::SaveWindowPng(window, (std::filesystem::path(keep) / name).string())) << name;
}

using vt::win32::test::MouseInput;
using vt::win32::test::PumpMessages;

const UINT kStyle = 0x60000F04u;

// The keynote window's size without its tree, for the bar's own behaviour.
const char* const kBarScript = R"(
50 DIALOGEX 0, 0, 186, 90
STYLE DS_SETFONT | WS_CHILD
FONT 8, "MS Sans Serif"
BEGIN
END
)";

class DockingWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.start(options));
        resources = LoadResourceModule(VT_NOTARBOR_RC);
        ASSERT_NE(resources, nullptr);
        bare = vt::win32::LoadResourceModuleFromText(kBarScript, "bar.rc");
        ASSERT_NE(bare, nullptr);
        frame = acedGetAcadFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        bar.reset();
        host.stop();
        if (resources) FreeResourceModule(resources);
        if (bare) FreeResourceModule(bare);
    }
    // Makes a bar docked on a side and shown: the keynote window of template 22, or a bare
    // docking bar of template 50.
    template <class Bar = CQRVDockingWindow> Bar* Make(UINT dockBar)
    {
        auto made = std::make_unique<Bar>();
        const bool keynotes = std::is_base_of_v<CNotarbor, Bar>;
        made->m_hResource = keynotes ? resources : bare;
        const HINSTANCE previous = AfxGetResourceHandle();
        AfxSetResourceHandle(made->m_hResource);
        EXPECT_TRUE(made->Create(frame, keynotes ? 22 : 50, kStyle, 59425));
        AfxSetResourceHandle(previous);
        made->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(made.get(), dockBar);
        frame->ShowControlBar(made.get(), TRUE, FALSE);
        PumpMessages();
        Bar* raw = made.get();
        bar = std::move(made);
        return raw;
    }
    SIZE WindowSize() const
    {
        RECT r;
        bar->GetWindowRect(&r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    // A splitter drag of a left-docked bar by dx pixels, pressing on the strip.
    void DragStrip(int dx, UINT keys = 0)
    {
        RECT c;
        bar->GetClientRect(&c);
        const int x = c.right - 3, y = c.bottom / 2;
        // Apart in time, so that a press where the last one was is no double click.
        vt::win32::test::AdvanceClock(1000);
        MouseInput(bar->m_hWnd, WM_MOUSEMOVE, x, y, keys);
        PumpMessages();
        MouseInput(bar->m_hWnd, WM_LBUTTONDOWN, x, y, keys);
        PumpMessages();
        MouseInput(bar->m_hWnd, WM_MOUSEMOVE, x + dx / 2, y, keys);
        PumpMessages();
        MouseInput(bar->m_hWnd, WM_LBUTTONUP, x + dx, y, keys);
        PumpMessages();
    }

    vt::testing::UiScript ui;
    vt::host::HostOptions options;
    vt::host::Host host;
    HINSTANCE resources = nullptr, bare = nullptr;
    CFrameWnd* frame = nullptr;
    std::unique_ptr<CQRVDockingWindow> bar;
};

// Docked left at 200 wide, a drag to 10 leaves it at 200 and makes the next drag start from 6:
// 50 wider then gives 56, or the minimum tracking width when that is larger.
TEST_F(DockingWindow, ASplitterDragToAlmostNothingKeepsTheWidthAndRestartsFromSix)
{
    CQRVDockingWindow* b = Make(AFX_IDW_DOCKBAR_LEFT);
    const int start = b->m_sizeDefault.cx;
    EXPECT_EQ(b->GetCurrentSize().cx, start) << "the current size starts as the template's";
    DragStrip(200 - start);
    EXPECT_EQ(b->m_sizeDefault.cx, 200);
    EXPECT_EQ(WindowSize().cx, 200);
    EXPECT_FALSE(b->IsSplitterDragging());

    DragStrip(-190);
    EXPECT_EQ(b->m_sizeDefault.cx, 200);
    EXPECT_EQ(WindowSize().cx, 200);
    EXPECT_EQ(b->GetCurrentSize().cx, 6);

    DragStrip(50);
    const int expected = std::max(56, GetSystemMetrics(SM_CXMINTRACK));
    EXPECT_EQ(b->m_sizeDefault.cx, expected);
    EXPECT_EQ(WindowSize().cx, expected);
}

// Docked at the top the strip is the bottom edge and the drag sets the height, at least three
// minimum tracking heights.
TEST_F(DockingWindow, DockedAtTheTopTheDragSetsTheHeight)
{
    CQRVDockingWindow* b = Make(AFX_IDW_DOCKBAR_TOP);
    CRect strip;
    ASSERT_TRUE(b->GetSplitterRect(strip));
    RECT c;
    b->GetClientRect(&c);
    EXPECT_EQ(strip, CRect(0, c.bottom - 6, c.right, c.bottom));
    const int start = b->m_sizeDefault.cy, width = b->m_sizeDefault.cx;
    const int x = c.right / 2, y = c.bottom - 3;
    MouseInput(b->m_hWnd, WM_LBUTTONDOWN, x, y);
    PumpMessages();
    MouseInput(b->m_hWnd, WM_MOUSEMOVE, x + 40, y + 30); // only the drag axis counts
    PumpMessages();
    MouseInput(b->m_hWnd, WM_LBUTTONUP, x + 40, y + 60);
    PumpMessages();
    EXPECT_EQ(b->m_sizeDefault.cy, std::max(start + 60, 3 * GetSystemMetrics(SM_CYMINTRACK)));
    EXPECT_EQ(WindowSize().cy, b->m_sizeDefault.cy);
    EXPECT_EQ(b->m_sizeDefault.cx, width) << "the width stays";
}

// The strip is on the side facing the drawing, with the split cursor over it (the framework's
// own when a module has it, else the system's sizing arrows) and the arrow elsewhere.
TEST_F(DockingWindow, TheStripAndItsCursorFollowTheDockingSide)
{
    struct Case {
        UINT dockBar;
        DWORD edge;
        LPCSTR cursor;
    } cases[] = {{AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT, IDC_SIZEWE},
                 {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT, IDC_SIZEWE},
                 {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP, IDC_SIZENS},
                 {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM, IDC_SIZENS}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.edge);
        CQRVDockingWindow* b = Make(k.dockBar);
        CRect strip;
        ASSERT_TRUE(b->GetSplitterRect(strip));
        EXPECT_EQ(b->GetEdge(), k.edge);
        RECT c;
        b->GetClientRect(&c);
        const bool vertical = k.edge == CBRS_ALIGN_LEFT || k.edge == CBRS_ALIGN_RIGHT;
        EXPECT_EQ(vertical ? strip.Width() : strip.Height(), 6);
        EXPECT_EQ(vertical ? strip.Height() : strip.Width(), vertical ? c.bottom : c.right);
        EXPECT_EQ(strip.left == 0 && strip.top == 0, k.edge == CBRS_ALIGN_RIGHT || k.edge == CBRS_ALIGN_BOTTOM);
        const CPoint mid = strip.CenterPoint();
        MouseInput(b->m_hWnd, WM_MOUSEMOVE, mid.x, mid.y);
        PumpMessages();
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, k.cursor));
        // Inside, away from the strip and the tree: the arrow.
        MouseInput(b->m_hWnd, WM_MOUSEMOVE, vertical ? c.right / 2 : 2, vertical ? 2 : c.bottom / 2);
        PumpMessages();
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    }
}

// With Ctrl held, a press on the strip starts the docking drag: the bar moves (here it floats
// where it was let go) and keeps its size. Without Ctrl a drag from outside the strip docks it
// on the side it is let go at.
TEST_F(DockingWindow, CtrlOnTheStripMovesTheBarInsteadOfResizingIt)
{
    CQRVDockingWindow* b = Make(AFX_IDW_DOCKBAR_LEFT);
    const int width = b->m_sizeDefault.cx;
    RECT c;
    b->GetClientRect(&c);
    const int x = c.right - 3, y = 40;
    MouseInput(b->m_hWnd, WM_LBUTTONDOWN, x, y, MK_CONTROL);
    PumpMessages();
    MouseInput(b->m_hWnd, WM_MOUSEMOVE, x + 300, y + 100, MK_CONTROL);
    PumpMessages();
    MouseInput(b->m_hWnd, WM_LBUTTONUP, x + 300, y + 100, MK_CONTROL);
    PumpMessages();
    EXPECT_TRUE(b->IsFloating());
    EXPECT_EQ(b->m_sizeDefault.cx, width);
    EXPECT_TRUE(b->IsVisible());

    // Back: a press inside the floating bar, let go at the frame's right edge.
    const CRect area = frame->GetDockingArea();
    POINT edge{area.right - 5, (area.top + area.bottom) / 2};
    frame->ClientToScreen(&edge);
    b->ScreenToClient(&edge);
    MouseInput(b->m_hWnd, WM_LBUTTONDOWN, 2, 2);
    PumpMessages();
    MouseInput(b->m_hWnd, WM_LBUTTONUP, edge.x, edge.y);
    PumpMessages();
    EXPECT_FALSE(b->IsFloating());
    EXPECT_EQ(b->GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT);
    EXPECT_EQ(WindowSize().cx, width);
}

// A floating bar has no strip and shows the arrow over its client area; its floating frame's
// sizing border changes its size through the dynamic layout.
TEST_F(DockingWindow, AFloatingBarHasNoStripAndSizesThroughItsFrame)
{
    CQRVDockingWindow* b = Make(AFX_IDW_DOCKBAR_LEFT);
    frame->FloatControlBar(b, CPoint(100, 100), CBRS_ALIGN_TOP);
    PumpMessages();
    CRect strip;
    EXPECT_FALSE(b->GetSplitterRect(strip));
    RECT c;
    b->GetClientRect(&c);
    MouseInput(b->m_hWnd, WM_MOUSEMOVE, c.right - 2, c.bottom / 2);
    PumpMessages();
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));

    HWND floating = ::GetParent(b->m_hWnd);
    RECT outer, inner;
    ::GetWindowRect(floating, &outer);
    ::GetClientRect(floating, &inner);
    const int dx = (outer.right - outer.left) - inner.right, dy = (outer.bottom - outer.top) - inner.bottom;
    ::SetWindowPos(floating, nullptr, 0, 0, 320 + dx, 240 + dy, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();
    EXPECT_EQ(b->m_sizeDefault.cx, 320);
    EXPECT_EQ(b->m_sizeDefault.cy, 240);
    EXPECT_EQ(b->GetCurrentSize().cx, 320);
    EXPECT_EQ(WindowSize().cx, 320);
    EXPECT_EQ(WindowSize().cy, 240);

    // Dragging the frame's right border 40 pixels out, then its bottom border 30 pixels up.
    auto drag = [&](POINT from, int dx, int dy) {
        POINT c = from;
        ::ScreenToClient(floating, &c);
        vt::win32::test::AdvanceClock(1000);
        MouseInput(floating, WM_MOUSEMOVE, c.x, c.y);
        PumpMessages();
        MouseInput(floating, WM_LBUTTONDOWN, c.x, c.y);
        PumpMessages();
        MouseInput(floating, WM_MOUSEMOVE, c.x + dx / 2, c.y + dy / 2);
        PumpMessages();
        MouseInput(floating, WM_LBUTTONUP, c.x + dx, c.y + dy);
        PumpMessages();
    };
    ::GetWindowRect(floating, &outer);
    drag(POINT{outer.right - 2, (outer.top + outer.bottom) / 2}, 40, 0);
    EXPECT_EQ(b->m_sizeDefault.cx, 360);
    EXPECT_EQ(b->GetCurrentSize().cx, 360);
    EXPECT_EQ(WindowSize().cx, 360);
    ::GetWindowRect(floating, &outer);
    drag(POINT{(outer.left + outer.right) / 2, outer.bottom - 2}, 0, -30);
    EXPECT_EQ(b->m_sizeDefault.cy, 210);
    EXPECT_EQ(b->GetCurrentSize().cy, 210);
    EXPECT_EQ(WindowSize().cy, 210);
    EXPECT_EQ(WindowSize().cx, 360);
    KeepPicture(floating, "floating-bar-sized.png");
}

// Each anchor set on a child 10..50 of a parent that grows from 100 to 200 pixels.
TEST(ChildResizer, AnchorsDecideHowAChildFollowsItsParent)
{
    struct Case {
        UINT flags;
        long nearEdge, farEdge;
    } cases[] = {
        {0, 20, 100},                                                    // scaled with the parent
        {CChildResizer::kKeepNear, 10, 100},                             // near edge kept, far scaled
        {CChildResizer::kKeepNear | CChildResizer::kFollowFar, 10, 150}, // stretched
        {CChildResizer::kKeepSize, 20, 60},                              // moved by the scale, size kept
        {CChildResizer::kKeepSize | CChildResizer::kFollowFar, 110, 150}, // moved with the far edge
        {CChildResizer::kFollowFar, 20, 150},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.flags);
        CWnd parent;
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
        CWnd child;
        ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE, CRect(10, 10, 50, 50), &parent, 7));
        CChildResizer resizer;
        resizer.Attach(&parent);
        EXPECT_FALSE(resizer.SetAnchors(8, 0, 0)) << "no child of that id";
        ASSERT_TRUE(resizer.SetAnchors(7, k.flags, k.flags));
        parent.MoveWindow(0, 0, 200, 200);
        resizer.Resize();
        RECT r;
        child.GetWindowRect(&r);
        parent.ScreenToClient(&r);
        EXPECT_EQ(r.left, k.nearEdge);
        EXPECT_EQ(r.right, k.farEdge);
        EXPECT_EQ(r.top, k.nearEdge);
        EXPECT_EQ(r.bottom, k.farEdge);
        parent.DestroyWindow();
    }
}

// ---- the tree ------------------------------------------------------------------------------------

class KeynoteWindow : public DockingWindow {
protected:
    CNotarbor* MakeWindow()
    {
        CNotarbor* w = Make<CNotarbor>(AFX_IDW_DOCKBAR_LEFT);
        return w;
    }
    vt::testing::TempDir files;
};

// Division headings show DIV and TITLE, sections and keynotes MFORMAT and TITLE; the same key
// and title in two divisions are two items, each under its own division's section; a keynote
// whose first text is NOTMAPPED in any case shows image 4.
TEST_F(KeynoteWindow, TextsAndImagesPerLevel)
{
    const std::string path = vt::testing::WriteKeynoteFile(
        files, "Office.mdb",
        {{"01", "01 00 00", true, false, "GENERAL REQUIREMENTS"},
         {"01", "01 10 00", false, true, "SUMMARY"},
         {"01", "X1", false, false, "Verify dimensions"},
         {"02", "02 00 00", true, false, "EXISTING CONDITIONS"},
         {"02", "02 10 00", false, true, "SURVEYS"},
         {"02", "X1", false, false, "Verify dimensions"}});
    vt::testing::SetKeynoteDatabase(path);
    CNotarbor* w = MakeWindow();
    EXPECT_EQ(w->m_dbPath.str(), path);
    EXPECT_EQ(vt::testing::TreeLines(w->m_tree.m_hWnd),
              (std::vector<std::string>{"0|01 - GENERAL REQUIREMENTS|0|0", "1|01 10 00 - SUMMARY|1|1",
                                        "2|X1 - Verify dimensions|2|3", "0|02 - EXISTING CONDITIONS|0|0",
                                        "1|02 10 00 - SURVEYS|1|1", "2|X1 - Verify dimensions|2|3"}));
    EXPECT_EQ(w->m_tree.GetImageList(TVSIL_NORMAL)->GetImageCount(), 5);

    HTREEITEM a = w->InsertKeynote("NotMapped", "K", "T", &w->m_tree, 2);
    HTREEITEM b = w->InsertKeynote("notmapped", "H", "T", &w->m_tree, 0);
    int image = 0, selected = 0;
    for (HTREEITEM item : {a, b}) {
        ASSERT_TRUE(w->m_tree.GetItemImage(item, image, selected));
        EXPECT_EQ(image, 4);
        EXPECT_EQ(selected, 4);
    }
    EXPECT_EQ(w->m_tree.GetItemText(b).str(), "notmapped - T") << "a division heading shows its first text";
}

// A reload reads the changed file. Items of the earlier load are never parents again: a
// keynote that comes before any heading goes at the root.
TEST_F(KeynoteWindow, AReloadReadsTheChangedFileAndAnOrphanKeynoteGoesAtTheRoot)
{
    const std::string path = vt::testing::WriteKeynoteFile(files, "Office.mdb",
                                                           {{"01", "01 00 00", true, false, "GENERAL"},
                                                            {"01", "01 10 00", false, true, "SUMMARY"},
                                                            {"01", "01 10 00.A1", false, false, "Verify"}});
    vt::testing::SetKeynoteDatabase(path);
    CNotarbor* w = MakeWindow();
    EXPECT_EQ(vt::testing::TreeLines(w->m_tree.m_hWnd).size(), 3u);

    vt::testing::WriteKeynoteFile(files, "Office.mdb", {{"03", "03 10 00.B", false, false, "Orphan"}});
    EXPECT_TRUE(w->LoadTree());
    EXPECT_EQ(vt::testing::TreeLines(w->m_tree.m_hWnd), (std::vector<std::string>{"0|03 10 00.B - Orphan|2|3"}));
}

// A keynote window whose tree an update handler of its own greys while treeAllowed is off.
class GreyableNotarbor : public CNotarbor {
public:
    BOOL treeAllowed = TRUE;
    afx_msg void OnUpdateTree(CCmdUI* ui) { ui->Enable(treeAllowed); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(GreyableNotarbor, CNotarbor)
    ON_UPDATE_COMMAND_UI(IDC_KEYNOTE_TREE, &GreyableNotarbor::OnUpdateTree)
END_MESSAGE_MAP()

// Waiting for the next command is the host's idle time: the tree takes the state its update
// handler gives it; a push button no handler takes stays enabled, since the keynote window
// does not disable controls for lack of a handler (the frame would otherwise grey it).
TEST_F(KeynoteWindow, BetweenCommandsTheControlsTakeTheirUpdateHandlersState)
{
    const std::string path = vt::testing::WriteKeynoteFile(
        files, "Office.mdb", {{"01", "01 00 00", true, false, "GENERAL"}, {"01", "01 10 00", false, true, "SUMMARY"}});
    vt::testing::SetKeynoteDatabase(path);
    GreyableNotarbor* w = Make<GreyableNotarbor>(AFX_IDW_DOCKBAR_LEFT);
    HWND unhandled = ::CreateWindowEx(0, "Button", "Unhandled", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 4, 4, 60, 20,
                                      w->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(4242)), nullptr, nullptr);
    ASSERT_NE(unhandled, nullptr);
    host.feed("REDRAW\n");
    ASSERT_TRUE(w->m_tree.IsWindowEnabled());

    w->treeAllowed = FALSE;
    EXPECT_TRUE(w->m_tree.IsWindowEnabled()) << "nothing changes before the host is idle";
    host.feed("REDRAW\n");
    EXPECT_FALSE(w->m_tree.IsWindowEnabled());
    EXPECT_TRUE(::IsWindowEnabled(unhandled));
    KeepPicture(w->m_hWnd, "keynote-window-tree-greyed.png");

    // A hidden window is brought up to date when it shows again.
    w->treeAllowed = TRUE;
    frame->ShowControlBar(w, FALSE, FALSE);
    host.feed("REDRAW\n");
    EXPECT_FALSE(w->m_tree.IsWindowEnabled());
    frame->ShowControlBar(w, TRUE, FALSE);
    host.feed("REDRAW\n");
    EXPECT_TRUE(w->m_tree.IsWindowEnabled());
    EXPECT_TRUE(::IsWindowEnabled(unhandled));
}

} // namespace
