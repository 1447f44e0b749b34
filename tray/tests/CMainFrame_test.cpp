// CMainFrame_test.cpp: the tray frame's pop-up menu as the resources define it, its commands
// reaching the frame's handlers, and a menu missing from the resources.
#include "tray/CMainFrame.h"

#include "platform/win32/display.h"
#include "platform/win32/error.h"
#include "platform/win32/message.h"
#include "platform/win32/window_menu.h"
#include "plugin/CRegVal.h"
#include "testing/UiScript.h"
#include "tray/tests/TrayFixture.h"

namespace {

using vt::testing::UiScript;

std::vector<std::string> NoticeTexts()
{
    std::vector<std::string> out;
    for (const auto& n : vt::win32::Notices())
        out.push_back(n.text);
    return out;
}

class TrayMenuTest : public vt::tray_testing::TrayTest {
protected:
    void TearDown() override
    {
        g_bDownloading = false;
        TrayTest::TearDown();
        DrainQuit();
    }
    // A right click on the tray icon, and everything it leads to.
    void RightClickIcon()
    {
        ASSERT_TRUE(vt::win32::ClickNotifyIcon(app->m_pFrame->m_hWnd, PLANSMITH_TRAY_ICON_ID, WM_RBUTTONDOWN));
        vt::win32::test::PumpMessages();
    }
    // Takes a quit message the program posted; answers whether there was one.
    static bool DrainQuit()
    {
        MSG msg;
        bool quit = false;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            quit = quit || msg.message == WM_QUIT;
        return quit;
    }
};

TEST_F(TrayMenuTest, TheMenuShowsTheResourceItemsEveryOneWithItsHandler)
{
    ASSERT_TRUE(Start());
    UiScript ui;
    ui.menuNone();
    RightClickIcon();
    ASSERT_EQ(ui.calls().size(), 1u);
    EXPECT_EQ(ui.calls()[0].kind, "menu");
    EXPECT_EQ(ui.calls()[0].text, "QRV|Configure|Qrv KeyNotes|Look for Updates|Force Reinstall|About|&Exit?");
    EXPECT_NE(app->m_pFrame, nullptr) << "dismissing the menu changes nothing";
}

TEST_F(TrayMenuTest, EachEnabledItemRunsItsHandlerThroughTheFramesMessageMap)
{
    // While a download runs the update and exit commands answer with a notice, which shows
    // that their handler ran without starting a download.
    struct Case {
        const char* item;
        std::vector<std::string> notices;
    } cases[] = {
        {"Look for Updates", {"Currently downloading..."}},
        {"Force Reinstall", {"Currently downloading..."}},
        {"Exit?", {"Please wait until downloading is completed."}},
        {"About", {}},
    };
    ASSERT_TRUE(Start());
    g_bDownloading = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        vt::win32::ClearNotices();
        UiScript ui;
        ui.menuChoice(c.item);
        RightClickIcon();
        EXPECT_EQ(NoticeTexts(), c.notices);
        EXPECT_NE(app->m_pFrame, nullptr);
    }
    g_bDownloading = false;

    // Configure opens the settings dialog with the frame as its owner.
    UiScript ui;
    HWND owner = nullptr;
    ui.menuChoice("Configure");
    ui.dialog(129, "Qorvane", [&](const vt::win32::ModalDialogRequest& r) {
        owner = ::GetWindow(r.window, GW_OWNER);
        ::SendDlgItemMessage(r.window, IDCANCEL, BM_CLICK, 0, 0);
    });
    RightClickIcon();
    EXPECT_EQ(owner, app->m_pFrame->m_hWnd);
}

TEST_F(TrayMenuTest, LookForUpdatesStartsTheCheck)
{
    // A plain http address is refused before any request: the check ran and said so.
    CRegVal::WriteValue(HKEY_LOCAL_MACHINE, PLANSMITH_REG_KEY, "versionUrl", "http://127.0.0.1:9/qrvcadver.txt", 0,
                        TRUE);
    ASSERT_TRUE(Start());
    UiScript ui;
    ui.menuChoice("Look for Updates");
    RightClickIcon();
    EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"Updates are only fetched from secure (https) addresses."});
}

TEST_F(TrayMenuTest, ExitRemovesTheIconDestroysTheFrameAndEndsTheProgram)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(vt::win32::NotifyIcons().size(), 1u);
    HWND frame = app->m_pFrame->m_hWnd;
    UiScript ui;
    ui.menuChoice("Exit?");
    RightClickIcon();
    EXPECT_FALSE(::IsWindow(frame));
    EXPECT_EQ(app->m_pFrame, nullptr);
    EXPECT_TRUE(vt::win32::NotifyIcons().empty());
    EXPECT_TRUE(DrainQuit());
}

TEST_F(TrayMenuTest, QrvAndQrvKeyNotesRunTheirHandlers)
{
    // Without the data manager and without a keynote database, each says so.
    struct Case {
        UINT id;
        const char* said;
    } cases[] = {
        {32790, "Unable to Load tessacom.dll"},
        {32772, "Plansmith is unable to locate the file: '"},
    };
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        UiScript ui;
        ui.menuChoiceId(c.id);
        ui.messageBox(c.said, IDOK);
        RightClickIcon();
        EXPECT_NE(app->m_pFrame, nullptr);
    }
}

TEST_F(TrayMenuTest, ResourcesWithoutTheTrayMenuShowNothing)
{
    struct Case {
        const char* id;
        const char* script;
    } cases[] = {
        {"no menu 111", "101 MENU\nBEGIN\n    MENUITEM \"About\", 32792\nEND\n"},
        {"menu 111 without a pop-up", "111 MENU\nBEGIN\n    MENUITEM \"About\", 32792\nEND\n"},
    };
    ASSERT_TRUE(Start());
    HINSTANCE program = AfxGetResourceHandle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string error;
        HINSTANCE module = vt::win32::LoadResourceModuleFromText(c.script, "broken.rc", "", &error);
        ASSERT_NE(module, nullptr) << error;
        AfxSetResourceHandle(module);
        UiScript ui; // expects no menu
        SetLastError(0);
        EXPECT_FALSE(app->m_pFrame->ShowTrayMenu());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
        vt::win32::test::PumpMessages();
        EXPECT_NE(app->m_pFrame, nullptr);
        AfxSetResourceHandle(program);
        FreeResourceModule(module);
    }
}

TEST_F(TrayMenuTest, TheFramesMenuBarEnablesOnlyTheCommandsTheFrameHandles)
{
    ASSERT_TRUE(Start());
    HWND frame = app->m_pFrame->m_hWnd;
    HMENU bar = GetMenu(frame);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, app->m_pFrame->m_hMenuDefault);
    EXPECT_EQ(GetMenuItemCount(bar), 4);
    struct Case {
        int position;
        const char* shown;
    } cases[] = {
        {0, "(Setup QRV)|(User Settings)|(Exit Server)"},
        {1, "Keynote Database|(Launch Keynotes)"},
        {2, "Look for updates|Force Reinstall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        UiScript ui;
        ui.menuNone();
        vt::win32::OpenMenuBarItem(frame, c.position);
        vt::win32::test::PumpMessages();
        ASSERT_EQ(ui.calls().size(), 1u);
        EXPECT_EQ(ui.calls()[0].text, c.shown);
    }
    // "About" is a command of the bar itself: it runs its handler, which does nothing.
    EXPECT_EQ(vt::win32::OpenMenuBarItem(frame, 3), 32792u);
    vt::win32::test::PumpMessages();
    EXPECT_NE(app->m_pFrame, nullptr);
    // "Keynote Database" is the tray's "Configure": the settings dialog.
    UiScript ui;
    bool shown = false;
    ui.menuChoice("Keynote Database");
    ui.dialog(129, "Qorvane", [&](const vt::win32::ModalDialogRequest& r) {
        shown = true;
        ::SendDlgItemMessage(r.window, IDCANCEL, BM_CLICK, 0, 0);
    });
    vt::win32::OpenMenuBarItem(frame, 1);
    vt::win32::test::PumpMessages();
    EXPECT_TRUE(shown);
}

} // namespace
