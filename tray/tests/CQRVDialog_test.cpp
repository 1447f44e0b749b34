// CQRVDialog_test.cpp: the main panel opened and hidden by clicks on the tray icon, against the
// recording data manager and against the Tessacom library itself; its buttons following the
// data manager's state; the notice when the product is not installed; closing only hides it;
// its picture.
#include "tray/CQRVDialog.h"

#include <cstdlib>

#include "platform/com/ServerRegistration.h"
#include "platform/com/runtime.h"
#include "platform/win32/ctl_static.h"
#include "platform/win32/path_map.h"
#include "platform/win32/window_menu.h"
#include "testing/UiScript.h"
#include "tray/tests/PanelFixture.h"

namespace {

using vt::testing::UiScript;
using vt::tray_testing::kNoDataManager;

// Adds nothing; TEST_F needs a plain class name, which the qualified fixture name is not.
class PanelTest : public vt::tray_testing::PanelTest {};

TEST_F(PanelTest, TheFirstClickConnectsHandsOverTheFrameAndShowsThePanelTheSecondHidesIt)
{
    // Registered before the click, because the first click is what creates the data manager.
    RegisterRecorder();
    ASSERT_TRUE(Start());
    UiScript ui; // no prompt expected
    ClickIcon();
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(registration->factory.creations, 1);
    // Fatal, because the next line reads calls[0]. The order counts: the frame's window is handed
    // over before the buttons ask for their state.
    ASSERT_EQ(doorway.Dispids(), (std::vector<int>{25, 17})) << "the talk-back window, then the buttons' state";
    EXPECT_EQ(doorway.calls[0].number, static_cast<long>(reinterpret_cast<intptr_t>(Frame())));
    HWND panel = Panel()->m_hWnd;
    EXPECT_EQ(::GetWindow(panel, GW_OWNER), Frame());
    EXPECT_TRUE(::GetWindowLongPtr(panel, GWL_EXSTYLE) & WS_EX_TOPMOST);
    char caption[32] = {};
    ::GetWindowText(panel, caption, sizeof caption);
    EXPECT_STREQ(caption, "Qorvane");
    EXPECT_NE(::GetMenu(panel), nullptr) << "menu 101";

    ClickIcon();
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Panel()->m_hWnd, panel) << "hidden, not destroyed";
    // A double click is a press and a double-click message: each toggles, so nothing changes.
    ClickIcon(WM_LBUTTONDOWN);
    ClickIcon(WM_LBUTTONDBLCLK);
    // The panel was hidden before the pair: the press shows it and the double-click message hides
    // it again.
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(registration->factory.creations, 1) << "the connection is kept";
}

TEST_F(PanelTest, AgainstTheTessacomLibraryTheClicksOpenAndHideThePanelWithItsWindowsOff)
{
    ASSERT_EQ(S_OK, vt::com::RunServerRegistration(VT_TESSACOM, false));
    // The registration takes the POSIX path, while the loaded check takes the Windows form.
    const std::string library = vt::win32::PosixToWindowsPath(VT_TESSACOM);
    ASSERT_TRUE(Start());
    UiScript ui;
    ClickIcon();
    ASSERT_TRUE(PanelShown());
    EXPECT_TRUE(vt::com::IsServerLoaded(library));
    ASSERT_TRUE(app->m_pFrame->HasDataManager());
    // No project is open in the data manager: only Project can be used.
    EXPECT_TRUE(ButtonEnabled(PANEL_BUTTON_PROJECT));
    // Enabled buttons here would mean that the panel does not ask the real library, or misreads
    // its answer.
    for (int id : {PANEL_BUTTON_WORKSHEETS, PANEL_BUTTON_CATALOGUE, PANEL_BUTTON_SCHEDULE, PANEL_BUTTON_SPECIFICATIONS})
        EXPECT_FALSE(ButtonEnabled(id)) << id;
    ClickIcon();
    EXPECT_FALSE(PanelShown());
    // The program must end before the last check, because the frame holds the data manager until
    // then and its library stays loaded.
    End();
    EXPECT_FALSE(vt::com::IsServerLoaded(library)) << "the frame released the data manager when it went";
}

TEST_F(PanelTest, WithoutTheDataManagerEveryClickSaysSoAndNoPanelOpens)
{
    ASSERT_TRUE(Start());
    // Two clicks, to show that the failure is not remembered: the second one tries again and gives
    // the same message.
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        // A new script for each click, so that the count of one call below holds for that click
        // alone.
        UiScript ui;
        ui.messageBox(kNoDataManager, IDOK);
        ClickIcon();
        ASSERT_EQ(ui.calls().size(), 1u);
        EXPECT_NE(ui.calls()[0].detail.find("MB_ICONINFORMATION"), std::string::npos) << ui.calls()[0].detail;
        EXPECT_EQ(Panel(), nullptr);
    }
}

TEST_F(PanelTest, TheDataManagerButtonsFollowWhetherItIsActivated)
{
    // S_FALSE is a success code, so a plain SUCCEEDED test would enable the buttons with no
    // project open. Only S_OK may do so.
    struct Case {
        const char* id;
        HRESULT answer;
        bool enabled;
    } cases[] = {
        {"activated", S_OK, true},
        {"no project", S_FALSE, false},
        {"an error answer", E_UNEXPECTED, false},
    };
    RegisterRecorder();
    ASSERT_TRUE(Start());
    UiScript ui;
    ClickIcon();
    ASSERT_TRUE(PanelShown());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Changes the recorder's answer to dispid 17. The panel does not notice by itself, so
        // UpdateButtons is called to ask again.
        doorway.answers[17] = c.answer;
        Panel()->UpdateButtons();
        EXPECT_TRUE(ButtonEnabled(PANEL_BUTTON_PROJECT));
        for (int id :
             {PANEL_BUTTON_WORKSHEETS, PANEL_BUTTON_CATALOGUE, PANEL_BUTTON_SCHEDULE, PANEL_BUTTON_SPECIFICATIONS})
            EXPECT_EQ(ButtonEnabled(id), c.enabled) << id;
    }
}

// The product folder is removed before Start, because the missing product is already noted in
// m_bNotInstalled when Start returns. The message waits for the first opening of the panel.
TEST_F(PanelTest, WhenTheProductIsNotInstalledTheFirstOpeningSaysSoAndAsksForTheInstaller)
{
    RegisterRecorder();
    ::rmdir(ProductFolder().c_str());
    ASSERT_TRUE(Start());
    ASSERT_TRUE(app->m_bNotInstalled);
    MSG msg;
    // Throws away what the start has posted, without running it, so that the count below begins
    // with the click.
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    UiScript ui;
    ui.messageBox("It appears the QRV Cad system has not yet been installed on this system.\n"
                  "Attempting to download the system for installation now.",
                  IDOK);
    // The click, with the thread's own messages kept aside instead of run (the installer's
    // download is the updater's business).
    ASSERT_TRUE(vt::win32::ClickNotifyIcon(Frame(), PLANSMITH_TRAY_ICON_ID, WM_LBUTTONDOWN));
    int fetches = 0;
    for (int round = 0; round < 2; ++round) {
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message posted to the thread has no window. It is counted if it asks for the
            // installer and then dropped; window messages are dispatched as usual, so the panel
            // still works.
            if (!msg.hwnd) {
                fetches += msg.message == WM_PLANSMITH_FETCH_MSI;
                continue;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        // The second click comes only after the messages of the first are drained. Round 0 thus
        // handles the opening and round 1 the hiding, and a second fetch request would bring the
        // count to 2.
        if (round == 0) {
            ASSERT_TRUE(vt::win32::ClickNotifyIcon(Frame(), PLANSMITH_TRAY_ICON_ID, WM_LBUTTONDOWN));
        }
    }
    EXPECT_EQ(fetches, 1) << "the second click only hides the panel";
    EXPECT_FALSE(PanelShown());
}

TEST_F(PanelTest, ClosingThePanelOnlyHidesItAndTheNextClickShowsItAgain)
{
    RegisterRecorder();
    ASSERT_TRUE(Start());
    UiScript ui;
    ClickIcon();
    CQRVDialog* panel = Panel();
    ASSERT_TRUE(PanelShown());
    // WM_CLOSE is the window's close box, and WM_COMMAND with IDOK is what a dialog gets for the
    // Enter key. Both must leave the panel object alive.
    for (UINT message : {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(WM_COMMAND)}) {
        SCOPED_TRACE(message);
        ::SendMessage(panel->m_hWnd, message, message == WM_COMMAND ? IDOK : 0, 0);
        vt::win32::test::PumpMessages();
        EXPECT_FALSE(PanelShown());
        ClickIcon();
        EXPECT_TRUE(PanelShown());
        // The same object comes back, so the pointer taken before the loop stays valid in both
        // rounds.
        EXPECT_EQ(Panel(), panel);
    }
}

TEST_F(PanelTest, ThePanelShowsItsFiveButtonsUnderTheirPictures)
{
    OpenPanel();
    HWND panel = Panel()->m_hWnd;
    // Left to right, each button under its picture.
    const int order[5] = {PANEL_BUTTON_PROJECT, PANEL_BUTTON_CATALOGUE, PANEL_BUTTON_WORKSHEETS, PANEL_BUTTON_SCHEDULE,
                          PANEL_BUTTON_SPECIFICATIONS};
    const char* texts[5] = {"Project", "Catalogue", "WorkSheets", "Schedule", "Specifications"};
    // Each left edge must lie strictly to the right of the one before; -1 lets the first button
    // sit at screen position 0.
    int lastLeft = -1;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(texts[i]);
        HWND button = ::GetDlgItem(panel, order[i]);
        char text[32] = {};
        ::GetWindowText(button, text, sizeof text);
        EXPECT_STREQ(text, texts[i]);
        RECT r{};
        ::GetWindowRect(button, &r);
        EXPECT_GT(r.left, lastLeft);
        lastLeft = r.left;
        EXPECT_TRUE(ButtonEnabled(order[i]));
    }
    int pictures = 0;
    // Goes through the panel's direct children and counts those that answer STM_GETIMAGE with a
    // bitmap. Controls without a picture answer 0 and are passed over.
    for (HWND child = ::GetWindow(panel, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::SendMessage(child, STM_GETIMAGE, IMAGE_BITMAP, 0))
            ++pictures;
    EXPECT_EQ(pictures, 5) << "bitmaps 145 to 149 from the template";
    // The picture is kept in the folder named by VT_KEEP_PNG, or in the test's own folder if that
    // is unset or empty.
    const char* keep = std::getenv("VT_KEEP_PNG");
    const std::string folder = keep && *keep ? keep : dir.path();
    EXPECT_TRUE(vt::win32::SaveWindowPng(panel, folder + "/plansmith_panel.png"));
}

} // namespace
