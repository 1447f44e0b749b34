// CControlBar_test.cpp: control bars in a frame: dialog bars from templates found through the
// resource search, the frame's layout of dock bars around what is left, floating frames, the
// close box of a floating bar, cursors from a module, and the halftone brush.
#include "platform/mfc/CControlBar.h"
#include "platform/mfc/AfxExtensionModule.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CClientDC.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"
#include "testing/UiScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// A bar's template (120 x 60 units of an 8-point font) in a library's own resources.
const char* const kLibraryScript = R"(
40 DIALOGEX 0, 0, 120, 60
STYLE DS_SETFONT | WS_CHILD
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "Bar", 1, 4, 4, 40, 10
END
30980 CURSOR "split.cur"
)";
const char* const kProgramScript = R"(
STRINGTABLE
BEGIN
    1 "Frame"
END
)";

// The frame's remainder, as a frame derived for a view would place it.
class Frame : public CFrameWnd {
public:
    RECT rest{};

protected:
    void PlaceRemainder(const RECT& r) override { rest = r; }
};

class ControlBars : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        program = vt::win32::LoadResourceModuleFromText(kProgramScript, "program.rc", "", &error);
        library = vt::win32::LoadResourceModuleFromText(kLibraryScript, "library.rc", "", &error);
        ASSERT_TRUE(program && library) << error;
        saved = AfxGetResourceHandle();
        AfxSetResourceHandle(program);
        // The library takes part in the resource search as an extension library.
        ASSERT_TRUE(AfxInitExtensionModule(extension, reinterpret_cast<HMODULE>(library)));
        new CDynLinkLibrary(extension);
        RECT r{0, 0, 800, 600};
        ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_OVERLAPPED | WS_VISIBLE, r, nullptr, 0));
    }
    void TearDown() override
    {
        bars.clear();
        frame.DestroyWindow();
        AfxTermExtensionModule(extension);
        AfxSetResourceHandle(saved);
        FreeResourceModule(library);
        FreeResourceModule(program);
    }
    CDialogBar* Bar(UINT id)
    {
        bars.push_back(std::make_unique<CDialogBar>());
        EXPECT_TRUE(bars.back()->Create(&frame, 40, CBRS_ALIGN_TOP | CBRS_SIZE_DYNAMIC | WS_VISIBLE, id));
        bars.back()->EnableDocking(CBRS_ALIGN_ANY);
        return bars.back().get();
    }
    static RECT InParent(CWnd* w)
    {
        RECT r;
        w->GetWindowRect(&r);
        ::MapWindowPoints(nullptr, ::GetParent(w->m_hWnd), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    vt::testing::UiScript ui;
    HINSTANCE program = nullptr, library = nullptr, saved = nullptr;
    AFX_EXTENSION_MODULE extension;
    Frame frame;
    std::vector<std::unique_ptr<CDialogBar>> bars;
};

TEST_F(ControlBars, TheResourceSearchFindsALibrarysTemplateAndCursor)
{
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(40), RT_DIALOG), library);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(1), RT_STRING), program);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(41), RT_DIALOG), program) << "none has it: the current module";
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(AFX_IDC_HSPLITBAR), RT_GROUP_CURSOR), library);
    HCURSOR split = LoadCursor(library, MAKEINTRESOURCE(AFX_IDC_HSPLITBAR));
    EXPECT_NE(split, nullptr);
    EXPECT_EQ(LoadCursor(library, MAKEINTRESOURCE(AFX_IDC_HSPLITBAR)), split) << "one handle per module and id";
    EXPECT_EQ(LoadCursor(program, MAKEINTRESOURCE(AFX_IDC_HSPLITBAR)), nullptr);
    EXPECT_EQ(LoadCursor(library, MAKEINTRESOURCE(AFX_IDC_VSPLITBAR)), nullptr);

    CDialogBar missing;
    EXPECT_FALSE(missing.Create(&frame, 41, CBRS_ALIGN_TOP, 0xE830));
    EXPECT_EQ(missing.m_hWnd, nullptr);
}

// Top and bottom bars take the whole width, left and right bars the height between them, each
// as thick as its layout asks; the frame keeps what is left.
TEST_F(ControlBars, TheFrameLaysDockBarsAlongItsEdges)
{
    frame.EnableDocking(CBRS_ALIGN_ANY);
    CDialogBar* top = Bar(0xE821);
    CDialogBar* left = Bar(0xE822);
    const SIZE size = top->m_sizeDefault;
    EXPECT_GT(size.cx, 120);
    EXPECT_EQ(top->GetDlgCtrlID(), 0xE821);
    EXPECT_EQ(frame.GetControlBar(0xE822), left);
    frame.DockControlBar(top, AFX_IDW_DOCKBAR_TOP);
    frame.DockControlBar(left, AFX_IDW_DOCKBAR_LEFT);
    RECT client;
    frame.GetClientRect(&client);
    RECT topDock = InParent(CWnd::FromHandle(::GetParent(top->m_hWnd)));
    EXPECT_EQ(topDock.top, 0);
    EXPECT_EQ(topDock.bottom, size.cy);
    EXPECT_EQ(topDock.right, client.right);
    RECT leftDock = InParent(CWnd::FromHandle(::GetParent(left->m_hWnd)));
    EXPECT_EQ(leftDock.top, size.cy);
    EXPECT_EQ(leftDock.right, size.cx);
    EXPECT_EQ(leftDock.bottom, client.bottom);
    EXPECT_EQ(frame.rest.left, size.cx);
    EXPECT_EQ(frame.rest.top, size.cy);
    EXPECT_EQ(frame.rest.right, client.right);
    EXPECT_EQ(InParent(left).bottom - InParent(left).top, client.bottom - size.cy) << "stretched along its side";

    frame.ShowControlBar(top, FALSE, FALSE);
    EXPECT_EQ(frame.rest.top, 0) << "a hidden bar takes no room";
    EXPECT_EQ(frame.GetDockBar(AFX_IDW_DOCKBAR_RIGHT) != nullptr, true);
}

// Floating: the bar sits in a pop-up owned by the frame at the point; the close box hides it;
// docking it again ends the floating frame.
TEST_F(ControlBars, AFloatingBarLivesInASmallFrameWhoseCloseBoxHidesIt)
{
    frame.EnableDocking(CBRS_ALIGN_LEFT);
    CDialogBar* bar = Bar(0xE821);
    frame.FloatControlBar(bar, CPoint(100, 120));
    ASSERT_TRUE(bar->IsFloating());
    CMiniDockFrameWnd* floating = bar->m_pFloatFrame;
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(::GetParent(bar->m_hWnd), floating->m_hWnd);
    EXPECT_EQ(::GetWindow(floating->m_hWnd, GW_OWNER), frame.m_hWnd);
    RECT r, c;
    floating->GetWindowRect(&r);
    floating->GetClientRect(&c);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(c.right, bar->m_sizeDefault.cx);
    EXPECT_EQ(c.bottom, bar->m_sizeDefault.cy);
    EXPECT_TRUE(floating->IsWindowVisible());

    floating->SendMessage(WM_CLOSE);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(floating->IsWindowVisible());

    frame.DockControlBar(bar);
    EXPECT_FALSE(bar->IsFloating());
    EXPECT_EQ(bar->m_pFloatFrame, nullptr);
    EXPECT_EQ(bar->GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT) << "the only side both allow";
}

// A bar whose floating layout takes the length it is asked for, down to 100 x 40, and records
// what it was asked.
class SizingBar : public CDialogBar {
public:
    std::vector<std::pair<int, DWORD>> asked;
    CSize CalcDynamicLayout(int nLength, DWORD nMode) override
    {
        asked.emplace_back(nLength, nMode);
        if (nMode == LM_HORZ)
            m_sizeDefault.cx = std::max(nLength, 100);
        else if (nMode == (LM_HORZ | LM_LENGTHY))
            m_sizeDefault.cy = std::max(nLength, 40);
        return CDialogBar::CalcDynamicLayout(nLength, nMode);
    }
};

// Each border of the floating frame: the pointer over it shows the sizing cursor; a drag asks
// the bar's layout for the width (or the height) the pointer asks for, and the frame and the bar
// follow with the size the layout answers, the opposite edge staying; the release commits.
TEST_F(ControlBars, AFloatingBarIsSizedByDraggingABorderOfItsFrame)
{
    frame.EnableDocking(CBRS_ALIGN_ANY);
    SizingBar bar;
    ASSERT_TRUE(bar.Create(&frame, 40, CBRS_ALIGN_TOP | CBRS_SIZE_DYNAMIC | WS_VISIBLE, 0xE821));
    frame.FloatControlBar(&bar, CPoint(100, 120));
    CMiniDockFrameWnd* mini = bar.m_pFloatFrame;
    ASSERT_NE(mini, nullptr);
    HWND h = mini->m_hWnd;
    // A press at a screen point, through the input queue as the pointer would.
    auto input = [&](UINT message, POINT screen) {
        POINT c = screen;
        ::ScreenToClient(h, &c);
        vt::win32::test::MouseInput(h, message, c.x, c.y);
        vt::win32::test::PumpMessages();
    };
    struct Case {
        const char* border;
        UINT hit;
        int dx, dy;
        LPCTSTR cursor;
        DWORD mode;
    } cases[] = {
        {"right, wider", HTRIGHT, 30, 7, IDC_SIZEWE, LM_HORZ},
        {"left, wider", HTLEFT, -20, 0, IDC_SIZEWE, LM_HORZ},
        {"bottom, taller", HTBOTTOM, 5, 25, IDC_SIZENS, LM_HORZ | LM_LENGTHY},
        {"top, lower", HTTOP, 0, 15, IDC_SIZENS, LM_HORZ | LM_LENGTHY},
        {"left, past the layout's minimum", HTLEFT, 400, 0, IDC_SIZEWE, LM_HORZ},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.border);
        RECT outer, was;
        ::GetWindowRect(h, &outer);
        bar.GetWindowRect(&was);
        const LONG midX = (outer.left + outer.right) / 2, midY = (outer.top + outer.bottom) / 2;
        POINT at{};
        switch (k.hit) {
        case HTLEFT: at = POINT{outer.left + 1, midY}; break;
        case HTRIGHT: at = POINT{outer.right - 2, midY}; break;
        case HTTOP: at = POINT{midX, outer.top + 1}; break;
        default: at = POINT{midX, outer.bottom - 2}; break;
        }
        vt::win32::test::AdvanceClock(1000);
        input(WM_MOUSEMOVE, at);
        EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, k.cursor));
        bar.asked.clear();
        input(WM_LBUTTONDOWN, at);
        EXPECT_EQ(mini->GetSizingEdge(), k.hit);
        EXPECT_EQ(::GetCapture(), h);
        input(WM_MOUSEMOVE, POINT{at.x + k.dx / 2, at.y + k.dy / 2});
        input(WM_LBUTTONUP, POINT{at.x + k.dx, at.y + k.dy});
        EXPECT_EQ(mini->GetSizingEdge(), 0u);
        EXPECT_EQ(::GetCapture(), nullptr);

        // What the layout makes of the pointer's length, with the opposite edge kept.
        RECT want = was;
        const bool sides = k.hit == HTLEFT || k.hit == HTRIGHT;
        if (sides) {
            const LONG w = std::max<LONG>(was.right - was.left + (k.hit == HTRIGHT ? k.dx : -k.dx), 100);
            if (k.hit == HTRIGHT)
                want.right = want.left + w;
            else
                want.left = want.right - w;
        } else {
            const LONG hgt = std::max<LONG>(was.bottom - was.top + (k.hit == HTBOTTOM ? k.dy : -k.dy), 40);
            if (k.hit == HTBOTTOM)
                want.bottom = want.top + hgt;
            else
                want.top = want.bottom - hgt;
        }
        RECT now;
        bar.GetWindowRect(&now);
        EXPECT_EQ(now.left, want.left);
        EXPECT_EQ(now.top, want.top);
        EXPECT_EQ(now.right, want.right);
        EXPECT_EQ(now.bottom, want.bottom);
        EXPECT_EQ(bar.m_sizeDefault.cx, want.right - want.left);
        EXPECT_EQ(bar.m_sizeDefault.cy, want.bottom - want.top);
        RECT around = want;
        ::AdjustWindowRectEx(&around, static_cast<DWORD>(::GetWindowLongPtr(h, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(::GetWindowLongPtr(h, GWL_EXSTYLE)));
        ::GetWindowRect(h, &outer);
        EXPECT_EQ(outer.left, around.left);
        EXPECT_EQ(outer.top, around.top);
        EXPECT_EQ(outer.right, around.right);
        EXPECT_EQ(outer.bottom, around.bottom);

        // One question per pointer position along the dragged length, then the commit.
        ASSERT_EQ(bar.asked.size(), 3u);
        EXPECT_EQ(bar.asked[0].second, k.mode);
        EXPECT_EQ(bar.asked[1].second, k.mode);
        EXPECT_EQ(bar.asked[2], std::make_pair(static_cast<int>(want.right - want.left), LM_HORZ | LM_COMMIT));
    }

    // A drag the frame loses the pointer in gives the bar back the size it had.
    RECT outer, was;
    ::GetWindowRect(h, &outer);
    bar.GetWindowRect(&was);
    const SIZE size = bar.m_sizeDefault;
    const POINT at{outer.right - 2, (outer.top + outer.bottom) / 2};
    vt::win32::test::AdvanceClock(1000);
    input(WM_MOUSEMOVE, at);
    input(WM_LBUTTONDOWN, at);
    input(WM_MOUSEMOVE, POINT{at.x + 60, at.y});
    EXPECT_EQ(bar.m_sizeDefault.cx, size.cx + 60);
    ::SetCapture(frame.m_hWnd);
    EXPECT_EQ(mini->GetSizingEdge(), 0u);
    EXPECT_EQ(bar.m_sizeDefault.cx, size.cx);
    EXPECT_EQ(bar.m_sizeDefault.cy, size.cy);
    RECT now;
    bar.GetWindowRect(&now);
    EXPECT_EQ(now.right - now.left, was.right - was.left);
    ::ReleaseCapture();

    // Inside the bar the pointer is the bar's: no border, no sizing.
    vt::win32::test::AdvanceClock(1000);
    input(WM_LBUTTONDOWN, POINT{(was.left + was.right) / 2, (was.top + was.bottom) / 2});
    EXPECT_EQ(mini->GetSizingEdge(), 0u);
    input(WM_LBUTTONUP, POINT{(was.left + was.right) / 2, (was.top + was.bottom) / 2});
    bar.DestroyWindow();
}

// PatBlt with PATINVERT through the halftone brush inverts every other pixel; a second one
// puts them back.
TEST_F(ControlBars, TheHalftoneBrushInvertsEveryOtherPixelAndASecondPassRestores)
{
    CClientDC dc(&frame);
    dc.FillSolidRect(0, 0, 16, 16, RGB(255, 255, 255));
    CBrush* old = dc.SelectObject(CDC::GetHalftoneBrush());
    dc.PatBlt(0, 0, 16, 16, PATINVERT);
    int black = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) black += dc.GetPixel(x, y) == RGB(0, 0, 0);
    EXPECT_EQ(black, 8);
    EXPECT_NE(dc.GetPixel(0, 0), dc.GetPixel(1, 0));
    EXPECT_NE(dc.GetPixel(0, 0), dc.GetPixel(0, 1));
    dc.PatBlt(0, 0, 16, 16, PATINVERT);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dc.GetPixel(x, y), RGB(255, 255, 255));
    dc.SelectObject(old);
}

} // namespace
