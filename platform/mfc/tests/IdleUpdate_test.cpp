// IdleUpdate_test.cpp: the command-UI update of controls: which handler decides a control's
// state (the control's own, its window's, the target's, or none), and the idle pass of the
// message loop that brings the bars of every frame up to date once the queue is empty.
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CWinThread.h"
#include "platform/win32/controls.h"
#include "platform/win32/display.h"
#include "platform/win32/resources.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

enum : UINT {
    kNoHandler = 201,
    kAutoCheck = 202,
    kGroup = 203,
    kStatic = 204,
    kCommandOnly = 205,
    kTargetUpdate = 206,
    kPanelUpdate = 207,
    kOwnUpdate = 208,
};

// What the controls are updated from: a command handler and an update handler of its own.
class Target : public CCmdTarget {
public:
    afx_msg void OnCommand() {}
    afx_msg void OnUpdate(CCmdUI* ui)
    {
        ui->Enable(FALSE);
        ui->SetCheck(1);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Target, CCmdTarget)
    ON_COMMAND(kCommandOnly, &Target::OnCommand)
    ON_COMMAND(kPanelUpdate, &Target::OnCommand)
    ON_COMMAND(kOwnUpdate, &Target::OnCommand)
    ON_UPDATE_COMMAND_UI(kTargetUpdate, &Target::OnUpdate)
END_MESSAGE_MAP()

// The window holding the controls, with an update handler for one of them.
class Panel : public CWnd {
public:
    afx_msg void OnUpdateOwn(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Panel, CWnd)
    ON_UPDATE_COMMAND_UI(kPanelUpdate, &Panel::OnUpdateOwn)
END_MESSAGE_MAP()

// A button object that decides its own state.
class SelfUpdatingButton : public CWnd {
public:
    afx_msg void OnUpdateSelf(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SelfUpdatingButton, CWnd)
    ON_UPDATE_COMMAND_UI_REFLECT(&SelfUpdatingButton::OnUpdateSelf)
END_MESSAGE_MAP()

TEST(UpdateDialogControls, EachControlTakesTheStateOfTheFirstHandlerThatDecides)
{
    struct Case {
        UINT id;
        const char* cls;
        DWORD style;
        bool enabledWhenDisablingUnhandled;
        bool enabledWhenKeepingUnhandled;
        const char* why;
    } cases[] = {
        {kNoHandler, "Button", BS_PUSHBUTTON, false, true, "a push button without any handler"},
        {kAutoCheck, "Button", BS_AUTOCHECKBOX, true, true, "an automatic check box toggles itself"},
        {kGroup, "Button", BS_GROUPBOX, true, true, "a group box does nothing when clicked"},
        {kStatic, "Static", 0, true, true, "no button"},
        {kCommandOnly, "Button", BS_PUSHBUTTON, true, true, "the target has a command handler"},
        {kTargetUpdate, "Button", BS_AUTOCHECKBOX, false, false, "the target's update handler"},
        {kPanelUpdate, "Button", BS_PUSHBUTTON, false, false, "the window's own update handler first"},
        {kOwnUpdate, "Button", BS_PUSHBUTTON, false, false, "the control's own update handler first"},
    };
    Panel panel;
    ASSERT_TRUE(panel.CreateEx(0, AfxRegisterWndClass(0), "panel", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                               nullptr));
    std::vector<HWND> controls;
    SelfUpdatingButton self;
    for (const Case& c : cases) {
        HWND h = ::CreateWindowEx(0, c.cls, "x", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 40, 20, panel.m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(c.id)), nullptr, nullptr);
        ASSERT_NE(h, nullptr) << c.why;
        if (c.id == kOwnUpdate) {
            ASSERT_TRUE(self.SubclassWindow(h));
        }
        controls.push_back(h);
    }
    Target target;
    for (BOOL disable : {TRUE, FALSE}) {
        for (HWND h : controls) ::EnableWindow(h, TRUE);
        panel.UpdateDialogControls(&target, disable);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            const bool expected = disable ? c.enabledWhenDisablingUnhandled : c.enabledWhenKeepingUnhandled;
            EXPECT_EQ(::IsWindowEnabled(controls[i]) != FALSE, expected)
                << c.why << (disable ? " (disabling unhandled)" : " (keeping unhandled)");
        }
        EXPECT_EQ(::SendMessage(controls[5], BM_GETCHECK, 0, 0), BST_CHECKED) << "the target's handler checks it";
    }
    panel.DestroyWindow();
}

// A bar's template: a button whose state a frame handler decides, and one nobody handles.
const char* const kBarScript = R"(
60 DIALOGEX 0, 0, 120, 40
STYLE DS_SETFONT | WS_CHILD
FONT 8, "MS Sans Serif"
BEGIN
    PUSHBUTTON "Go", 301, 4, 4, 40, 14
    PUSHBUTTON "Other", 302, 50, 4, 40, 14
END
)";

const UINT kForbid = WM_APP + 1;

class GoFrame : public CFrameWnd {
public:
    BOOL allowGo = TRUE;
    afx_msg void OnUpdateGo(CCmdUI* ui) { ui->Enable(allowGo); }
    afx_msg LRESULT OnForbid(WPARAM, LPARAM)
    {
        allowGo = FALSE;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(GoFrame, CFrameWnd)
    ON_UPDATE_COMMAND_UI(301, &GoFrame::OnUpdateGo)
    ON_MESSAGE(kForbid, &GoFrame::OnForbid)
END_MESSAGE_MAP()

// The loop of the test's thread: records each idle call and what the bars' buttons showed
// right after it, and ends the loop at the first idle time once the frame forbids "Go".
class Loop : public CWinThread {
public:
    GoFrame* frame = nullptr;
    std::vector<HWND> watched;
    std::vector<LONG> counts;
    std::vector<std::vector<bool>> enabledAfterIdle;
    BOOL OnIdle(LONG count) override
    {
        const BOOL more = CWinThread::OnIdle(count);
        counts.push_back(count);
        std::vector<bool> now;
        for (HWND h : watched) now.push_back(::IsWindowEnabled(h) != FALSE);
        enabledAfterIdle.push_back(now);
        if (!frame->allowGo) ::PostQuitMessage(0);
        return more;
    }
};

class IdlePass : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = vt::win32::LoadResourceModuleFromText(kBarScript, "bars.rc");
        ASSERT_NE(module, nullptr);
        saved = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        RECT r{0, 0, 800, 600};
        ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_OVERLAPPED | WS_VISIBLE, r, nullptr, 0));
        frame.EnableDocking(CBRS_ALIGN_ANY);
    }
    void TearDown() override
    {
        for (auto& b : bars) b->DestroyWindow();
        frame.DestroyWindow();
        bars.clear();
        AfxSetResourceHandle(saved);
        FreeResourceModule(module);
    }
    CDialogBar* Bar(UINT id, bool visible)
    {
        bars.push_back(std::make_unique<CDialogBar>());
        EXPECT_TRUE(bars.back()->Create(&frame, 60, CBRS_ALIGN_TOP | (visible ? WS_VISIBLE : 0), id));
        bars.back()->EnableDocking(CBRS_ALIGN_ANY);
        return bars.back().get();
    }

    HINSTANCE module = nullptr, saved = nullptr;
    GoFrame frame;
    std::vector<std::unique_ptr<CDialogBar>> bars;
};

// The frame forbids "Go" while handling a message; once the queue is empty the idle pass has
// greyed "Go" in the docked and the floating bar (the floating frame is a frame of the thread
// too), and "Other", which no handler takes; a hidden bar is left for when it shows.
TEST_F(IdlePass, AHandlersStateReachesTheBarsControlsOnceTheQueueIsEmpty)
{
    CDialogBar* docked = Bar(0xE821, true);
    CDialogBar* floating = Bar(0xE822, true);
    CDialogBar* hidden = Bar(0xE823, false);
    frame.DockControlBar(docked, AFX_IDW_DOCKBAR_TOP);
    frame.DockControlBar(hidden, AFX_IDW_DOCKBAR_LEFT);
    frame.FloatControlBar(floating, CPoint(200, 200));
    ASSERT_TRUE(floating->m_pFloatFrame && floating->m_pFloatFrame->IsWindowVisible());

    Loop loop;
    loop.frame = &frame;
    loop.watched = {::GetDlgItem(docked->m_hWnd, 301), ::GetDlgItem(floating->m_hWnd, 301),
                    ::GetDlgItem(hidden->m_hWnd, 301), ::GetDlgItem(docked->m_hWnd, 302)};
    for (HWND h : loop.watched) ASSERT_TRUE(h && ::IsWindowEnabled(h));
    frame.PostMessage(kForbid);
    EXPECT_EQ(loop.RunMessageLoop(), 0);

    ASSERT_FALSE(loop.enabledAfterIdle.empty());
    EXPECT_EQ(loop.counts.back(), 0) << "the first idle call after the message";
    EXPECT_EQ(loop.enabledAfterIdle.back(), (std::vector<bool>{false, false, true, false}))
        << "docked Go, floating Go, hidden Go, docked Other";

    // Allowed again and the hidden bar shown: the next pass enables Go everywhere it shows.
    frame.allowGo = TRUE;
    frame.ShowControlBar(hidden, TRUE, FALSE);
    ::EnableWindow(loop.watched[2], FALSE);
    loop.OnIdle(0);
    EXPECT_EQ(loop.enabledAfterIdle.back(), (std::vector<bool>{true, true, true, false}));
}

// While the queue stays empty the idle calls count up until one answers FALSE; a message
// starts them again from 0.
TEST_F(IdlePass, IdleCallsCountUpUntilAMessageArrives)
{
    class Counting : public CWinThread {
    public:
        std::vector<LONG> counts;
        BOOL OnIdle(LONG count) override
        {
            counts.push_back(count);
            if (count == 2) {
                if (!posted) {
                    posted = true;
                    ::PostMessage(target, WM_NULL, 0, 0);
                    return FALSE;
                }
                ::PostQuitMessage(7);
                return FALSE;
            }
            return TRUE;
        }
        HWND target = nullptr;
        bool posted = false;
    } loop;
    loop.target = frame.m_hWnd;
    vt::win32::test::PumpMessages();
    EXPECT_EQ(loop.RunMessageLoop(), 7);
    EXPECT_EQ(loop.counts, (std::vector<LONG>{0, 1, 2, 0, 1, 2}));
}

} // namespace
